// Loading: decoding by content, turning the file's transparency into a mask with white
// under it, and the requested depth.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "foundation/PictureFileInfo.h"
#include "platform/GlobalMemory.h"
#include "platform/RegularFile.h"
#include "plugins/pixlane/Pixlane.h"

namespace kv::pixlane {

namespace {

bool DecodeByFormat(Bytes data, const DecodeHints& hints, Raster& out);
Loaded LoadWithinBudget(Bytes data, LoadMode mode, int bitsPerPixel);

bool ValidDepth(int bits) {
  return bits == 0 || bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

uint8_t IndexAt(const Raster& r, int x, int y) {
  const uint8_t* row = r.Row(y);
  switch (r.BitCount()) {
    case 1: return (row[x >> 3] >> (7 - (x & 7))) & 1;
    case 4: return (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0x0F;
    default: return row[x];
  }
}

void SetIndex(Raster& r, int x, int y, uint8_t v) {
  uint8_t* row = r.Row(y);
  switch (r.BitCount()) {
    case 1:
      if (v) row[x >> 3] |= uint8_t(0x80 >> (x & 7));
      else row[x >> 3] &= uint8_t(~(0x80 >> (x & 7)));
      break;
    case 4:
      row[x >> 1] = (x & 1) ? uint8_t((row[x >> 1] & 0xF0) | v) : uint8_t((row[x >> 1] & 0x0F) | (v << 4));
      break;
    default:
      row[x] = v;
  }
}

// A 1-bit black-and-white picture of the raster's size; `clear(x, y)` marks black.
template <typename Clear>
std::unique_ptr<CPictureInfo> TwoToneMask(const Raster& r, int bits, Clear clear) {
  Raster m;
  if (!m.Allocate(r.Width(), r.Height(), bits, 1 << bits)) return nullptr;
  // Index 0 black, every other entry white, so deeper masks read the same.
  for (int i = 0; i < (1 << bits); ++i) m.Colors()[i] = i ? RGBQUAD{255, 255, 255, 0} : RGBQUAD{0, 0, 0, 0};
  for (int y = 0; y < r.Height(); ++y)
    for (int x = 0; x < r.Width(); ++x)
      if (!clear(x, y)) SetIndex(m, x, y, 1);
  return m.ToPicture();
}

// Alpha channel: the mask carries the opacity as grey, and the picture is blended onto
// white, so fully transparent pixels are white and half-transparent ones pale.
std::unique_ptr<CPictureInfo> MaskFromAlpha(Raster& r) {
  bool anyClear = false;
  for (int y = 0; y < r.Height() && !anyClear; ++y)
    for (int x = 0; x < r.Width(); ++x)
      if (r.Row(y)[4 * x + 3] != 255) {
        anyClear = true;
        break;
      }
  std::unique_ptr<CPictureInfo> mask;
  Raster m;
  // The picture goes onto white also when its budget has no room for the mask (a program
  // that shows it on white, as it prints, keeps none): the colours of transparent pixels
  // are no part of the picture.
  const bool keep = anyClear && m.Allocate(r.Width(), r.Height(), 8, 256);
  if (anyClear) {
    for (int i = 0; keep && i < 256; ++i) m.Colors()[i] = RGBQUAD{uint8_t(i), uint8_t(i), uint8_t(i), 0};
    for (int y = 0; y < r.Height(); ++y) {
      uint8_t* px = r.Row(y);
      uint8_t* dst = keep ? m.Row(y) : nullptr;
      for (int x = 0; x < r.Width(); ++x, px += 4) {
        const int a = px[3];
        if (dst) dst[x] = uint8_t(a);
        for (int c = 0; c < 3; ++c) px[c] = uint8_t((px[c] * a + 255 * (255 - a) + 127) / 255);
      }
    }
    if (keep) mask = m.ToPicture();
  }
  // The fourth byte of a plain 32-bit picture is reserved.
  for (int y = 0; y < r.Height(); ++y)
    for (int x = 0; x < r.Width(); ++x) r.Row(y)[4 * x + 3] = 0;
  return mask;
}

// An icon's mask over an indexed or 24-bit picture. Transparent pixels become white: a
// white palette entry when there is one, else the picture goes to 24 bits.
std::unique_ptr<CPictureInfo> MaskFromIcon(Raster& r) {
  const int w = r.Width(), h = r.Height();
  auto clear = [&](int x, int y) { return r.andMask[size_t(y) * size_t(w) + size_t(x)] != 0; };
  auto mask = TwoToneMask(r, 1, clear);
  if (!mask) return nullptr;
  int white = -1;
  for (int i = 0; r.BitCount() <= 8 && i < r.NumColors(); ++i) {
    const RGBQUAD& q = r.Colors()[i];
    if (q.rgbRed == 255 && q.rgbGreen == 255 && q.rgbBlue == 255) {
      white = i;
      break;
    }
  }
  if (r.BitCount() <= 8 && white < 0) {
    Raster deep;
    if (!deep.Allocate(w, h, 24)) return nullptr;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const RGBQUAD& q = r.Colors()[std::min<int>(IndexAt(r, x, y), r.NumColors() - 1)];
        uint8_t* px = deep.Row(y) + 3 * x;
        px[0] = q.rgbBlue, px[1] = q.rgbGreen, px[2] = q.rgbRed;
      }
    deep.format = r.format;
    deep.andMask = std::move(r.andMask);
    r = std::move(deep);
  }
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if (!clear(x, y)) continue;
      if (r.BitCount() == 24) {
        std::fill_n(r.Row(y) + 3 * x, 3, uint8_t(255));
      } else {
        SetIndex(r, x, y, uint8_t(white));
      }
    }
  return mask;
}

// The one transparent palette entry: white in the picture; the mask is a copy of the
// picture whose table is black at that entry and white everywhere else.
std::unique_ptr<CPictureInfo> MaskFromPalette(Raster& r) {
  const int index = r.transparentIndex;
  bool used = false;
  for (int y = 0; y < r.Height() && !used; ++y)
    for (int x = 0; x < r.Width(); ++x)
      if (IndexAt(r, x, y) == index) {
        used = true;
        break;
      }
  if (!used) return nullptr;
  Raster m;
  if (!m.Allocate(r.Width(), r.Height(), r.BitCount(), r.NumColors())) return nullptr;
  for (int y = 0; y < r.Height(); ++y) std::copy_n(r.Row(y), r.Stride(), m.Row(y));
  for (int i = 0; i < r.NumColors(); ++i)
    m.Colors()[i] = i == index ? RGBQUAD{0, 0, 0, 0} : RGBQUAD{255, 255, 255, 0};
  r.Colors()[index] = RGBQUAD{255, 255, 255, 0};
  return m.ToPicture();
}

}  // namespace

bool ReadPictureFile(const std::string& path, FileBytes& bytes) {
  constexpr size_t kProbe = 16;
  constexpr std::streamoff kMaxFile = std::streamoff(1) << 31;
  kv::RegularFileStream in(path);
  if (!in) return false;
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  if (size > kMaxFile) NoteDecodeTooLarge();
  if (size <= 0 || size > kMaxFile) return false;
  in.seekg(0);
  char probe[kProbe];
  const size_t head = std::min<size_t>(kProbe, size_t(size));
  if (!in.read(probe, std::streamsize(head))) return false;
  if (kv::DetectPictureFormat(probe, head) == kFileFormatUnknown) return false;
  bytes.data.reset(static_cast<uint8_t*>(kv::BudgetMalloc(size_t(size))));
  if (!bytes.data) {
    NoteDecodeTooLarge();
    return false;
  }
  kv::PreferLargePages(bytes.data.get(), size_t(size));
  bytes.size = size_t(size);
  std::memcpy(bytes.data.get(), probe, head);
  auto* rest = reinterpret_cast<char*>(bytes.data.get() + head);
  if (size_t(size) > head && !in.read(rest, std::streamsize(size_t(size) - head))) {
    bytes = FileBytes();
    return false;
  }
  return true;
}

bool DecodeAny(Bytes data, const DecodeHints& hints, Raster& out) {
  ClearDecodeRefusal();
  const kv::PictureReadScope read;
  read.Budget().SetFileBytes(data.size());
  try {
    return DecodeByFormat(data, hints, out);
  } catch (const kv::PictureTooLarge&) {
    out = Raster();
    NoteDecodeTooLarge();
    return false;
  }
}

namespace {

bool DecodeByFormat(Bytes data, const DecodeHints& hints, Raster& out) {
  const int format = kv::DetectPictureFormat(data.data(), data.size());
  // Formats whose pixel data is the file less its headers are read at their own depth and
  // held to the cost their file may buy here. The others' readers know where their pixel
  // data lies and what they decode to: JPEG, PNG and TIFF decoders, and a GIF's, whose
  // header states a screen its reader does not make when a small frame lies on a large
  // one, hold their pictures to it themselves.
  PictureFileInfo info;
  if ((format == kFileFormatBmp || format == kFileFormatPcx || format == kFileFormatIco || format == kFileFormatCur) &&
      GetPictureFileInfo(data.data(), data.size(), info) && info.width > 0 && info.height > 0 &&
      !Affordable(uint64_t(info.width), uint64_t(info.height), info.bitsPerPixel, 0, hints.resultBits, data.size()))
    return false;
  switch (format) {
    case kFileFormatBmp: return DecodeBmp(data, out);
    case kFileFormatJpeg: return DecodeJpeg(data, hints, out);
    case kFileFormatPng: return DecodePng(data, hints, out);
    case kFileFormatGif: return DecodeGif(data, hints, out);
    case kFileFormatPcx: return DecodePcx(data, out);
    case kFileFormatTiff: return DecodeTiff(data, hints, out);
    case kFileFormatIco:
    case kFileFormatCur: return DecodeIcon(data, out);
    default: return false;
  }
}

}  // namespace

Loaded LoadPicture(Bytes data, LoadMode mode, int bitsPerPixel) {
  ClearDecodeRefusal();
  if (!ValidDepth(bitsPerPixel)) return {};
  const kv::PictureReadScope read;
  try {
    Loaded result = LoadWithinBudget(data, mode, bitsPerPixel);
    // The program makes its copies of what it read: they must still fit.
    const uint64_t copies = uint64_t(std::max(read.Budget().Rule().copies, 0));
    if (result.picture && !read.Budget().HasRoomFor(copies * uint64_t(result.picture->GetSize()))) {
      read.Budget().NoteRefused();
      result = {};
    }
    if (!result.picture && read.Budget().Refused()) NoteDecodeTooLarge();
    return result;
  } catch (const kv::PictureTooLarge&) {
    NoteDecodeTooLarge();
    return {};
  }
}

namespace {

// Whether the budget has room to bring a picture to another depth and to keep the program's
// copies of the result: the conversion holds both pictures at once, and afterwards the
// result and its copies stay where the picture was. Told before the conversion is made, so
// a picture that could not be kept costs no conversion of its whole.
bool RoomToConvert(const CPictureInfo& picture, int bitsPerPixel) {
  const auto budget = kv::CurrentPictureBudget();
  if (!budget) return true;
  const uint64_t width = uint64_t(std::max(picture.GetWidth(), 0));
  const uint64_t height = uint64_t(std::abs(picture.GetHeight()));
  const uint64_t converted = RasterBytes(width, height, bitsPerPixel);
  const uint64_t used = budget->Used(), limit = budget->Limit();
  const uint64_t kept = used - std::min<uint64_t>(used, uint64_t(std::max(picture.GetSize(), 0)));
  const uint64_t copies = uint64_t(std::max(budget->Rule().copies, 0));
  if (used + converted <= limit && kept + converted * (1 + copies) <= limit) return true;
  budget->NoteRefused();
  return false;
}

Loaded LoadWithinBudget(Bytes data, LoadMode mode, int bitsPerPixel) {
  if (mode == LoadMode::Memory) bitsPerPixel = 24;
  Raster r;
  DecodeHints hints;
  hints.resultBits = bitsPerPixel;
  if (!DecodeAny(data, hints, r)) return {};
  if (mode == LoadMode::As && r.hasAlpha) bitsPerPixel = 32;

  Loaded result;
  if (r.hasAlpha) {
    result.mask = MaskFromAlpha(r);
  } else if (!r.andMask.empty()) {
    result.mask = MaskFromIcon(r);
  } else if (r.transparentIndex >= 0 && mode == LoadMode::File) {
    result.mask = MaskFromPalette(r);
  }
  result.picture = r.ToPicture();
  if (!result.picture) return {};
  if (bitsPerPixel && bitsPerPixel != result.picture->GetBitCount()) {
    if (!RoomToConvert(*result.picture, bitsPerPixel)) return {};
    result.picture = result.picture->Trim(CRect(0, 0, result.picture->GetWidth(), result.picture->GetHeight()),
                                          bitsPerPixel);
    if (!result.picture) return {};
  }
  return result;
}

}  // namespace

int CountColors(Bytes data) {
  Raster r;
  if (!DecodeAny(data, {}, r)) return -1;
  auto picture = r.ToPicture();
  PictureView view;
  if (!picture || !ViewOf(*picture, view)) return -1;
  std::vector<uint64_t> seen(size_t(1) << 18, 0);  // one bit per 24-bit colour
  int count = 0;
  auto mark = [&](uint32_t c) {
    uint64_t& word = seen[c >> 6];
    const uint64_t bit = uint64_t(1) << (c & 63);
    if (!(word & bit)) {
      word |= bit;
      ++count;
    }
  };
  for (int y = 0; y < view.height; ++y) {
    if (view.bitCount == 24) {
      const uint8_t* row = view.Row(y);
      for (int x = 0; x < view.width; ++x)
        mark((uint32_t(row[3 * x + 2]) << 16) | (uint32_t(row[3 * x + 1]) << 8) | row[3 * x]);
    } else {
      for (int x = 0; x < view.width; ++x) mark(PixelAt(view, x, y) & 0xFFFFFF);
    }
  }
  return count;
}

}  // namespace kv::pixlane

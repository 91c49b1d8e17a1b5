/*
 * Turns .bmp bytes into a checked header block, a row block and a palette, and writes them back as
 * a file image. Archive and memory input both end in LoadFile, which empties the object first and
 * fills it once the header and the row size have passed their checks; output goes through
 * SaveFile. The size, colour and palette methods read the header through GetInfo, whose null
 * result stands for the empty bitmap.
 */
#include "foundation/GlobalBitmap.h"

#include <cstring>

#include "foundation/BmpFile.h"
#include "foundation/Dib.h"

IMPLEMENT_SERIAL(CDib, CObject, 1)

namespace {

constexpr size_t kFileHeader = sizeof(BITMAPFILEHEADER);

// An explicit biClrUsed wins; zero means the full table of the depth, so 8 bits with biClrUsed 0
// gives 256 entries, while depths above 8 bits get no table.
int ColorCountOf(const BITMAPINFOHEADER& h) {
  if (h.biClrUsed != 0) return int(h.biClrUsed);
  switch (h.biBitCount) {
    case 1: return 2;
    case 4: return 16;
    case 8: return 256;
    default: return 0;
  }
}

// Everything a bitmap file's header region must satisfy before its rows are trusted.
bool HeaderUsable(const BITMAPINFOHEADER& h) {
  if (h.biSize != sizeof(BITMAPINFOHEADER) || h.biPlanes != 1) return false;
  switch (h.biBitCount) {
    case 1: case 4: case 8: case 16: case 24: case 32: break;
    default: return false;
  }
  // Each run-length method is tied to its own depth, so BI_RLE8 in a 4-bit header is refused.
  const bool rle = (h.biCompression == BI_RLE8 && h.biBitCount == 8) || (h.biCompression == BI_RLE4 && h.biBitCount == 4);
  const bool fields = h.biCompression == BI_BITFIELDS && (h.biBitCount == 16 || h.biBitCount == 32);
  if (h.biCompression != BI_RGB && !rle && !fields) return false;
  // A negative height marks rows stored top to bottom and is accepted within the same limit; the
  // width must be positive, and zero is refused for both.
  if (h.biWidth <= 0 || h.biWidth > kv::kMaxPictureSide || h.biHeight == 0 || h.biHeight < -kv::kMaxPictureSide ||
      h.biHeight > kv::kMaxPictureSide)
    return false;
  // Above 8 bits a table is only a display hint; it is still bounded.
  return h.biClrUsed <= (h.biBitCount > 8 ? 256u : (1u << h.biBitCount));
}

bool IsRle(const BITMAPINFOHEADER& h) { return h.biCompression == BI_RLE8 || h.biCompression == BI_RLE4; }

// Compressed rows have no length that follows from width and height, so the header's own figure
// counts. For the others the height is widened before its sign is dropped and the product is
// formed in 64 bits. LoadFile calls this after HeaderUsable has bounded the sides.
uint64_t ImageSizeOf(const BITMAPINFOHEADER& h) {
  if (IsRle(h)) return h.biSizeImage;
  return uint64_t(DibLineBytes(h.biWidth, h.biBitCount)) * uint64_t(h.biHeight < 0 ? -int64_t(h.biHeight) : h.biHeight);
}

}  // namespace

CDib::~CDib() { Release(); }

void CDib::Release() {
  m_info.Free();
  m_bits.Free();
  m_pPalette.reset();
}

const BITMAPINFOHEADER* CDib::GetInfo() const {
  return m_info.IsNull() ? nullptr : reinterpret_cast<const BITMAPINFOHEADER*>(m_info.Data());
}

int CDib::GetWidth() const { return GetInfo() ? GetInfo()->biWidth : 0; }

// The sign is kept: a bitmap stored top to bottom answers a negative height.
int CDib::GetHeight() const { return GetInfo() ? GetInfo()->biHeight : 0; }

int CDib::GetColorCount() const { return GetInfo() ? ColorCountOf(*GetInfo()) : 0; }

// Needs a loaded bitmap, since the header is read without a null test; SaveFile checks GetInfo
// first.
size_t CDib::HeaderRegionSize() const {
  const BITMAPINFOHEADER* h = GetInfo();
  // The masks of BI_BITFIELDS belong to the header region too: without them the file
  // would name bit fields it does not contain.
  return h->biSize + size_t(GetColorTableSize()) + (h->biCompression == BI_BITFIELDS ? 12 : 0);
}

bool CDib::BuildPalette() {
  const BITMAPINFOHEADER* h = GetInfo();
  if (!h) return false;
  // The old palette goes before the count is looked at, so a bitmap without a table never keeps
  // colours of an earlier one.
  m_pPalette.reset();
  const int count = GetColorCount();
  if (count == 0) return true;
  auto palette = std::make_unique<kv::LogPalette>();
  // The entries are read right behind the header. HeaderUsable limits the count to 256, so at most
  // 1024 bytes are touched, which is the extra zeroed room LoadFile allocates; a short table
  // therefore yields black entries at its end.
  const auto* table = reinterpret_cast<const RGBQUAD*>(m_info.Data() + h->biSize);
  for (int i = 0; i < count; ++i) palette->entries.push_back(PALETTEENTRY{table[i].rgbRed, table[i].rgbGreen, table[i].rgbBlue, 0});
  m_pPalette = std::move(palette);
  return true;
}

size_t CDib::SaveFile(std::string& out) const {
  if (!GetInfo()) return 0;
  // Works on a copy, because the method is const and the size field may have to be filled in:
  // uncompressed bitmaps may carry 0 there.
  BITMAPINFOHEADER h = *GetInfo();
  const uint64_t image = ImageSizeOf(h);
  if (!IsRle(h)) h.biSizeImage = uint32_t(image);
  const size_t region = HeaderRegionSize();
  // Both blocks are measured before the first append, so a failure leaves `out` as it was.
  if (m_bits.Size() < image || m_info.Size() < region) return 0;
  BITMAPFILEHEADER fh{};
  fh.bfType = kBmpFileType;
  fh.bfSize = uint32_t(kFileHeader + region + image);
  fh.bfOffBits = uint32_t(kFileHeader + region);
  const size_t start = out.size();
  out.append(reinterpret_cast<const char*>(&fh), kFileHeader);
  out.append(reinterpret_cast<const char*>(&h), sizeof h);
  // The header came from the adjusted copy; what follows it is taken from the block unchanged.
  out.append(reinterpret_cast<const char*>(m_info.Data()) + sizeof h, region - sizeof h);
  out.append(reinterpret_cast<const char*>(m_bits.Data()), size_t(image));
  return out.size() - start;
}

size_t CDib::LoadFile(std::string_view file) {
  Release();
  kv::BmpFileHeaders headers;
  if (!kv::ReadBmpFileHeaders(reinterpret_cast<const uint8_t*>(file.data()), file.size(), headers) ||
      !headers.DataWithin(file.size()))
    return 0;
  // Every header version becomes the 40-byte one, with its masks and colour table.
  const std::string region = kv::BmpInfoRegion(headers, file);
  // Copied out of the byte string, which promises no alignment for the structure.
  BITMAPINFOHEADER h;
  if (region.size() < sizeof h) return 0;
  std::memcpy(&h, region.data(), sizeof h);
  // Whatever follows the pixel offset is kept, including bytes behind the last row; SaveFile later
  // writes just the computed image size.
  const size_t image = file.size() - headers.pixelsAt;
  if (!HeaderUsable(h) || image < ImageSizeOf(h)) return 0;
  // Room for a full colour table behind the header, as the drawing code expects.
  m_info = kv::GlobalMemory::Allocate(region.size() + 1024, true);
  m_bits = kv::GlobalMemory::CopyOf(file.data() + headers.pixelsAt, image);
  // Either allocation can fail alone, so both blocks are dropped together and the object ends up
  // empty.
  if (m_info.IsNull() || m_bits.IsNull()) {
    Release();
    return 0;
  }
  std::memcpy(m_info.Data(), region.data(), region.size());
  BuildPalette();
  return file.size();
}

kv::GlobalMemory CDib::SaveToMemory() const {
  std::string bytes;
  if (SaveFile(bytes) == 0) return {};
  return kv::GlobalMemory::CopyOf(bytes);
}

size_t CDib::LoadFromMemory(const kv::GlobalMemory& memory) {
  if (memory.IsNull()) {
    Release();
    return 0;
  }
  std::string_view data = memory.View();
  // A block may be larger than the file it holds; the file header tells its length.
  if (data.size() >= kFileHeader) {
    BITMAPFILEHEADER fh;
    std::memcpy(&fh, data.data(), kFileHeader);
    // A 4096-byte block whose header says 3000 is cut to its first 3000 bytes. A length below the
    // header size or beyond the block is ignored, and the whole block goes to LoadFile.
    if (fh.bfSize >= kFileHeader && fh.bfSize < data.size()) data = data.substr(0, fh.bfSize);
  }
  return LoadFile(data);
}

void CDib::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    std::string bytes;
    SaveFile(bytes);
    ar.Write(bytes.data(), bytes.size());
    return;
  }
  // The archive carries no separate length: the 14-byte file header is read first and its bfSize
  // tells how much follows.
  Release();
  std::string bytes(kFileHeader, '\0');
  if (ar.Read(bytes.data(), kFileHeader) != kFileHeader) throw kv::ArchiveError("Bitmap reicht über das Ende des Archivs");
  BITMAPFILEHEADER fh;
  std::memcpy(&fh, bytes.data(), kFileHeader);
  // The lower bound must be tested before the subtraction, which is unsigned and would wrap for a
  // bfSize below the header size. The comparison with the remaining bytes comes before the resize,
  // so a false length cannot cause a huge allocation.
  if (fh.bfType != kBmpFileType || fh.bfSize < kFileHeader || fh.bfSize - kFileHeader > ar.BytesLeft())
    throw kv::ArchiveError("Beschädigtes Bitmap im Archiv");
  // Growing the string keeps the header bytes already read, so LoadFile receives one complete file
  // image.
  bytes.resize(fh.bfSize);
  ar.Read(bytes.data() + kFileHeader, fh.bfSize - kFileHeader);
  LoadFile(bytes);
}

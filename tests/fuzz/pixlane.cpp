// Every decoder of the raster plug-in, linked in directly, on arbitrary bytes and on the
// front half of them (a cut file); what decodes is counted, thumbnailed and, when small,
// written in every format and read back. The decoders keep the program's own limits, so
// a small input that makes them slow or greedy is a finding (pixlane.args sets the time
// each input may take).
#include <cstdint>
#include <cstdlib>
#include <string>

#include "foundation/PictureBudget.h"
#include "foundation/PictureFileInfo.h"
#include "plugins/pixlane/Pixlane.h"

namespace {

using namespace kv::pixlane;

// Each decoder as a read runs it: within a picture budget of the program's rule, whose
// refusal may end the decode with kv::PictureTooLarge.
template <typename Decode>
void WithinBudget(Bytes data, Decode decode) {
  const kv::PictureReadScope read;
  read.Budget().SetFileBytes(data.size());
  Raster r;
  try {
    decode(r);
  } catch (const kv::PictureTooLarge&) {
  }
}

void Decoders(Bytes data) {
  WithinBudget(data, [&](Raster& r) { DecodeBmp(data, r); });
  WithinBudget(data, [&](Raster& r) { DecodeJpeg(data, {}, r); });
  WithinBudget(data, [&](Raster& r) { DecodeJpeg(data, DecodeHints{40, 30}, r); });
  WithinBudget(data, [&](Raster& r) { DecodePng(data, r); });
  WithinBudget(data, [&](Raster& r) { DecodeGif(data, r); });
  WithinBudget(data, [&](Raster& r) { DecodePcx(data, r); });
  WithinBudget(data, [&](Raster& r) { DecodeTiff(data, {}, r); });
  WithinBudget(data, [&](Raster& r) { DecodeTiff(data, DecodeHints{40, 30}, r); });
  WithinBudget(data, [&](Raster& r) { DecodeIcon(data, r); });
}

// Formats written only are not read back here.
bool ReadsBack(const CExt& format) {
  for (const CExt& readable : ReadingFormats())
    if (readable.m_nFormat == format.m_nFormat) return true;
  return false;
}

void WriteAndReadBack(const CPictureInfo& picture, const CPictureInfo* mask) {
  for (const CExt& format : WritingFormats()) {
    if (!ReadsBack(format)) continue;
    std::string out;
    if (EncodePicture(picture, mask, format, 0, 40, out) != kv::plugin::kSaveOk) continue;
    const Bytes written(reinterpret_cast<const uint8_t*>(out.data()), out.size());
    if (!LoadPicture(written, LoadMode::File, 0).picture) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Bytes all(data, size);
  Decoders(all);
  Decoders(all.first(size / 2));

  kv::PictureFileInfo info;
  kv::GetPictureFileInfo(data, size, info);
  CountColors(all);
  MakeThumbnail(all, CSize(32, 24), 0x00FF00, true, true);
  MakeThumbnail(all, CSize(7, 50), 0, false, false);
  for (LoadMode mode : {LoadMode::File, LoadMode::As, LoadMode::Memory}) {
    Loaded loaded = LoadPicture(all, mode, mode == LoadMode::File ? 0 : 8);
    if (!loaded.picture) continue;
    if (loaded.mask && (loaded.mask->GetWidth() != loaded.picture->GetWidth() ||
                        loaded.mask->GetHeight() != loaded.picture->GetHeight()))
      std::abort();
    if (mode == LoadMode::File && uint64_t(loaded.picture->GetWidth()) * std::abs(loaded.picture->GetHeight()) <= 4096)
      WriteAndReadBack(*loaded.picture, loaded.mask.get());
  }
  return 0;
}

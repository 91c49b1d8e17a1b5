// Saving: choose the depth, bring the picture to it and hand it to the format's encoder.
#include <algorithm>

#include "foundation/PictureFileInfo.h"
#include "plugins/pixlane/Pixlane.h"

namespace kv::pixlane {

namespace {

// Depth 0 keeps the picture's own depth when the format can write it; otherwise the
// deepest depth of the format up to 24 bits.
int TargetDepth(const CExt& format, int requested, int own) {
  if (requested) return format.CanWriteDepth(requested) ? requested : 0;
  if (format.CanWriteDepth(own)) return own;
  int best = 0;
  for (const CColorDepth& d : format.m_colorDepths)
    if (d.m_nBitsPerPixel <= 24) best = std::max(best, d.m_nBitsPerPixel);
  return best;
}

}  // namespace

int EncodePicture(const CPictureInfo& picture, const CPictureInfo* mask, const CExt& format, int bitsPerPixel,
                  int qualityFactor, std::string& out) {
  PictureView view;
  if (!ViewOf(picture, view)) return kv::plugin::kSaveBadPicture;
  PictureView maskView;
  if (mask && (!ViewOf(*mask, maskView) || maskView.width != view.width || maskView.height != view.height))
    return kv::plugin::kSaveBadPicture;
  const int depth = TargetDepth(format, bitsPerPixel, view.bitCount);
  if (!depth) return kv::plugin::kSaveBadDepth;

  std::unique_ptr<CPictureInfo> converted;
  if (depth != view.bitCount) {
    // Readers of 1-bit PCX files take them as black and white whatever their palette says.
    const bool blackAndWhite = depth == 1 && format.m_nFormat == kFileFormatPcx;
    converted = depth <= 8 ? ReduceColors(view, depth, blackAndWhite)
                           : picture.Trim(CRect(0, 0, view.width, view.height), depth);
    if (!converted || !ViewOf(*converted, view)) return kv::plugin::kSaveBadPicture;
  }
  const PictureView* maskPtr = mask ? &maskView : nullptr;
  switch (format.m_nFormat) {
    case kFileFormatBmp: return EncodeBmp(view, out);
    case kFileFormatJpeg: return EncodeJpeg(view, qualityFactor, out);
    case kFileFormatPcx: return EncodePcx(view, out);
    case kFileFormatPng: return EncodePng(view, maskPtr, out);
    case kFileFormatGif: return EncodeGif(view, maskPtr, out);
    case kFileFormatTiff: return EncodeTiff(view, out);
    case kFileFormatCur: return EncodeCursor(view, maskPtr, out);
    default: return kv::plugin::kSaveNoFormat;
  }
}

}  // namespace kv::pixlane

// The format table. The order is the order of the file dialogs' entries and of every
// search by extension.
#include <png.h>


#include "foundation/PictureFileInfo.h"
#include "plugins/pixlane/Pixlane.h"

namespace kv::pixlane {

// Built on the first call and shared from then on, so references to its entries stay valid. An
// entry holds one extension, which is why JPEG appears twice with the same format.
const CExtList& ReadingFormats() {
  static const CExtList list = {
      CExt("bitmap Dateien", "bmp", kFileFormatBmp),   CExt("JPEG Dateien", "jpg", kFileFormatJpeg),
      CExt("JPEG Dateien", "jpeg", kFileFormatJpeg),   CExt("pcx Dateien", "pcx", kFileFormatPcx),
      CExt("png Dateien", "png", kFileFormatPng),      CExt("GIF Dateien", "gif", kFileFormatGif),
      CExt("icons Dateien", "ico", kFileFormatIco),    CExt("cursors Dateien", "cur", kFileFormatCur),
      CExt("TIFF Dateien", "tif", kFileFormatTiff),
  };
  return list;
}

const CExtList& WritingFormats() {
  // The lambda runs once, on the first call. Each chain of settings ends before the next entry is
  // added, so no reference to an entry is held while the list grows.
  static const CExtList list = [] {
    CExtList l;
    l.emplace_back("bitmap Dateien", "bmp", kFileFormatBmp)
        .AddColorDepth("8-bit", 8)
        .AddColorDepth("16-bit", 16)
        .AddColorDepth("24-bit", 24)
        .AddColorDepth("32-bit", 32)
        .AddColorDepth("4-bit", 4)
        .AddColorDepth("1-bit", 1);
    // Keep this entry and the jpeg one below alike; otherwise the same format would offer
    // different settings depending on the extension.
    l.emplace_back("JPEG Dateien", "jpg", kFileFormatJpeg)
        .AddColorDepth("24-bit", 24)
        .SetQualityRange(kv::plugin::kSmallestFileFactor, kv::plugin::kBestQualityFactor);
    l.emplace_back("JPEG Dateien", "jpeg", kFileFormatJpeg)
        .AddColorDepth("24-bit", 24)
        .SetQualityRange(kv::plugin::kSmallestFileFactor, kv::plugin::kBestQualityFactor);
    l.emplace_back("pcx Dateien", "pcx", kFileFormatPcx)
        .AddColorDepth("1-bit", 1)
        .AddColorDepth("4-bit", 4)
        .AddColorDepth("8-bit", 8)
        .AddColorDepth("24-bit", 24);
    l.emplace_back("png Dateien", "png", kFileFormatPng)
        .AddColorDepth("1-bit", 1)
        .AddColorDepth("4-bit", 4)
        .AddColorDepth("8-bit", 8)
        .AddColorDepth("24-bit", 24);
    // EncodeGif refuses any depth but 8 with kSaveBadDepth, so no other may be offered here.
    l.emplace_back("GIF Dateien", "gif", kFileFormatGif).AddColorDepth("8-bit", 8);
    // EncodeTiff takes 24-bit pictures only.
    l.emplace_back("TIFF Dateien", "tif", kFileFormatTiff).AddColorDepth("24-bit", 24);
    l.emplace_back("Cursor Dateien", "cur", kFileFormatCur)
        .AddColorDepth("1-bit", 1)
        .AddColorDepth("4-bit", 4)
        .AddColorDepth("8-bit", 8)
        .AddColorDepth("24-bit", 24);
    return l;
  }();
  return list;
}

// libpng packs its version as major * 10000 + minor * 100 + release. Dividing by 100 drops the
// release, so every 1.6 library gives 106 and passes together with 1.6 headers, while another
// minor or major version fails.
bool PngLibraryWorks() {
  // The run-time library must be the release series the plug-in was built against.
  return png_access_version_number() / 100 == PNG_LIBPNG_VER / 100;
}

// failed may be null when only the answer matters. It is written on failure alone, with the first
// library that did not pass.
bool CheckCodecLibraries(std::string* failed) {
  if (!JpegLibraryWorks()) {
    if (failed) *failed = "libjpeg.so.62";
    return false;
  }
  if (!PngLibraryWorks()) {
    if (failed) *failed = "libpng16.so.16";
    return false;
  }
  return true;
}

}  // namespace kv::pixlane

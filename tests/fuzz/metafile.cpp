// Feeds arbitrary bytes to the metafile player: as a Windows or enhanced metafile read
// from memory, played into a small picture at two sizes (one mirrored), and through
// CMetafile's reader with its picture and mask. Truncated files come from the fuzzer's
// shortening of the seed files.
#include "foundation/Metafile.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "foundation/DrawSurface.h"
#include "foundation/MetafilePlayer.h"
#include "foundation/PictureInfo.h"
#include "platform/GlobalMemory.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  if (auto image = kv::MetafileImage::FromBytes(bytes)) {
    kv::pic::DrawSurface surface;
    if (surface.Create(48, 36)) {
      surface.Fill(RGB(255, 255, 255));
      kv::PlayMetafile(surface.Dc(), *image, CRect(0, 0, 48, 36));
      kv::PlayMetafile(surface.Dc(), *image, CRect(40, 30, 4, 2));
      (void)surface.TakePicture(24);
    }
  }

  CMetafile metafile;
  kv::GlobalMemory block = kv::GlobalMemory::CopyOf(bytes);
  if (metafile.LoadFromMemory(&block, static_cast<unsigned long>(size))) {
    (void)metafile.CreateMaskDib(CRect(0, 0, 20, 14));
    (void)metafile.CreateDib(CSize(-12, 9), RGB(0, 0, 255));
  }
  return 0;
}

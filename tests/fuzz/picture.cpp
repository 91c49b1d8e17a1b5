// Feeds arbitrary bytes to every way a picture enters the program: packed blocks, .bmp
// files, .bmp file images in memory, archive forms, ZIP entries and the two-block bitmap,
// plus the header helpers of every version. Whatever loads is then put through a few
// pixel operations, which must cope with every picture the checks let through.
#include <unistd.h>
#include <zip.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "foundation/BitmapConversion.h"
#include "foundation/Dib.h"
#include "foundation/GlobalBitmap.h"
#include "foundation/PictureInfo.h"
#include "foundation/TransPicture.h"
#include "platform/Archive.h"
#include "platform/AtomicFile.h"

namespace {

void Exercise(const CPictureInfo& p) {
  if (!p.IsValid()) return;
  const int w = p.GetWidth(), h = std::abs(p.GetHeight());
  if (int64_t(w) * h > 64 * 64) return;  // keeps every run fast
  (void)p.GetPixel(CPoint(w / 2, h / 2));
  (void)p.Crop(CRect(1, 1, w - 1, h - 1));
  (void)p.Rotate(450, 0xFFFFFF);
  CTransPicture t;
  p.RotateWithMask(300, &t);
  (void)p.Flip(1);
  (void)p.FlipIndexed(2);
  (void)p.Scale(CSize(-7, 5), 0, 4);
  (void)p.Scale(CSize(5, 3), 8, 0);
  (void)p.RotateWithFill(200, 0, 1, 1);
  (void)p.ExtractChannel(1);
  auto copy = p.Clone();
  copy->Invert();
  copy->MakeGrayscale();
  copy->NormalizeGrayPalette();
  copy->AdjustBrightness(20);
  (void)p.Combine(copy.get(), CRect(0, 0, w, h), CPictureInfo::kCombineAnd);
  (void)ConvertDib(p.GetInfoHeader(), size_t(p.GetSize()), 0, 4, CRect(0, 0, w, h), 5, 4, nullptr, 1, 0, 0, 0xFFFFFF);
}

const std::filesystem::path& ScratchFile() {
  static const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("kv-fuzz-picture-" + std::to_string(::getpid()) + ".bmp");
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);

  // A packed block as a plug-in or an operation would hand it over.
  {
    CPictureInfo p;
    std::unique_ptr<uint8_t[]> block(new uint8_t[size ? size : 1]);
    if (size) std::memcpy(block.get(), data, size);
    if (p.SetBlock(std::move(block), int(size))) Exercise(p);
  }
  // The same bytes as a memory block without and with the file header.
  {
    kv::GlobalMemory memory = kv::GlobalMemory::CopyOf(data, size);
    if (auto p = CPictureInfo::FromGlobalDib(memory, false)) Exercise(*p);
    CPictureInfo q;
    if (q.SetFromGlobalBmpFile(memory, int(size))) Exercise(q);
  }
  // A .bmp file on disk.
  if (kv::WriteFileAtomically(ScratchFile(), bytes)) {
    CPictureInfo p;
    if (p.LoadBmpFile(ScratchFile())) {
      Exercise(p);
      // Parked pixels read back from the same file.
      p.DropBlock();
      (void)p.GetDib(ScratchFile());
    }
  }
  // The archive form.
  try {
    CArchive ar(bytes);
    CPictureInfo p;
    p.Serialize(ar);
    Exercise(p);
  } catch (const kv::ArchiveError&) {
  }
  // A ZIP archive in memory and its first entry.
  {
    zip_error_t error;
    zip_error_init(&error);
    if (zip_source_t* source = zip_source_buffer_create(data, size, 0, &error)) {
      if (zip_t* archive = zip_open_from_source(source, ZIP_RDONLY, &error)) {
        if (zip_get_num_entries(archive, 0) > 0) {
          const char* name = zip_get_name(archive, 0, 0);
          CPictureInfo p;
          if (name && p.LoadFromZip(name, archive)) Exercise(p);
        }
        zip_close(archive);
      } else {
        zip_source_free(source);
      }
    }
    zip_error_fini(&error);
  }
  // The two-block bitmap through bytes, memory and an archive.
  {
    CDib dib;
    if (dib.LoadFile(bytes) > 0) {
      dib.BuildPalette();
      std::string saved;
      dib.SaveFile(saved);
    }
    kv::GlobalMemory memory = kv::GlobalMemory::CopyOf(data, size);
    (void)dib.LoadFromMemory(memory);
    try {
      CArchive ar(bytes);
      dib.Serialize(ar);
    } catch (const kv::ArchiveError&) {
    }
  }
  // Conversions of an unchecked block are checked first.
  (void)GetConvertedColorCount(reinterpret_cast<const BITMAPINFOHEADER*>(bytes.data()), size, nullptr, 0);
  {
    std::string copy = bytes;
    SharpenDib(reinterpret_cast<BITMAPINFOHEADER*>(copy.data()), copy.size(), 0, 4, 1.0f, 2);
  }
  // Header helpers of every version read a header of the size it states.
  {
    alignas(8) uint8_t header[sizeof(BITMAPV5HEADER)] = {};
    std::memcpy(header, data, std::min(size, sizeof header));
    (void)DibTotalSize(header);
    (void)DibBitsOffset(header);
    BITMAPFILEHEADER fh;
    (void)DibFillFileHeader(header, &fh);
    int w, h;
    (void)DibDimensions(header, &w, &h);
    (void)DibFixHeight(header, size, size & 1);
  }
  return 0;
}

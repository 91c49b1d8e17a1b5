// The exports of pixlane.phl. Only these names leave the library; everything else is
// hidden so that two plug-ins never see each other's code.
#include <string>

#include "foundation/TransPicture.h"
#include "platform/AtomicFile.h"
#include "platform/MessageBox.h"
#include "platform/Text.h"
#include "plugins/PluginExports.h"
#include "plugins/pixlane/Pixlane.h"

using namespace kv::pixlane;
namespace plugin = kv::plugin;

namespace {

// Every read draws from one picture budget: the caller's when it opened one, else one of
// the program's rule opened here. A read its budget refused is told as too large.
template <typename Body>
auto WithinBudget(Body&& body) {
  // Opened before the body runs, so the file read and the decoding both fall under it, and still
  // alive below when its budget is asked about a refusal.
  const kv::PictureReadScope read;
  auto result = body();
  // A null result alone does not tell a damaged file from one that was too costly. The note is
  // made only when both hold, so a load that succeeds is not marked even if the budget turned
  // something down on the way.
  if (!result && read.Budget().Refused()) NoteDecodeTooLarge();
  return result;
}

// When the file cannot be read, this returns before HandOver, so mask keeps the value the caller
// gave it.
CPictureInfo* LoadPath(const std::string& path, LoadMode mode, int bitsPerPixel, CPictureInfo*& mask) {
  return WithinBudget([&]() -> CPictureInfo* {
    FileBytes bytes;
    if (!ReadPictureFile(path, bytes)) return nullptr;
    // LoadPicture gets only a view, so bytes has to stay in scope until it returns.
    return plugin::HandOver(LoadPicture(bytes.View(), mode, bitsPerPixel), mask);
  });
}

// Dereferences picture, so callers check it for null first; a null mask means an opaque picture.
int SaveToPath(const CPictureInfo* picture, const CPictureInfo* mask, const std::string& path, int bitsPerPixel,
               int quality) {
  const std::string extension = plugin::GetPathExtension(path);
  const int factor = plugin::MapQuality(WritingFormats(), extension, quality);
  const CExt* format = plugin::FindFormat(WritingFormats(), extension);
  if (!format) return plugin::kSaveNoFormat;
  std::string encoded;
  // The whole file is built in memory first. A failed encode returns here before the path is
  // touched, so a file already there survives.
  const int result = EncodePicture(*picture, mask, *format, bitsPerPixel, factor, encoded);
  if (result != plugin::kSaveOk) return result;
  return kv::WriteFileAtomically(path, encoded) ? plugin::kSaveOk : plugin::kSaveWriteFailed;
}

}  // namespace

bool LoadLibraries() {
  return plugin::Guarded(false, [] {
    LoadDecodePixelLimit();
    std::string failed;
    // CheckCodecLibraries stops at the first library that fails, so the message names one even
    // when both are unusable.
    if (CheckCodecLibraries(&failed)) return true;
    kv::ShowMessage(kv::Format("LoadLibrary failed %s", failed.c_str()));
    return false;
  });
}

void GetOpenExtensionsAvailable(plugin::StringList& extensions, plugin::StringList& descriptions) {
  plugin::Guarded([&] { plugin::AppendExtensions(ReadingFormats(), extensions, descriptions); });
}

// Comes from a table of its own, as reading and writing differ: ico files can be opened but not
// saved.
void GetSaveExtensionsAvailable(plugin::StringList& extensions, plugin::StringList& descriptions) {
  plugin::Guarded([&] { plugin::AppendExtensions(WritingFormats(), extensions, descriptions); });
}

// The extension only decides whether the file is accepted. Neither it nor the table entry is
// passed on to LoadPicture, which gets the bytes, the mode and the depth.
CPictureInfo* LoadFile(const std::string& path, int bitsPerPixel, CPictureInfo*& mask) {
  return plugin::Guarded<CPictureInfo*>(nullptr, [&]() -> CPictureInfo* {
    // Comes before the extension check, so that GetLastLoadError after an early return does not
    // report the refusal of a previous load.
    ClearDecodeRefusal();
    if (!plugin::FindFormat(ReadingFormats(), plugin::GetPathExtension(path))) return nullptr;
    return LoadPath(path, LoadMode::File, bitsPerPixel, mask);
  });
}

// The caller's format takes the place of the path's extension in the check, so a file with an
// unlisted or missing extension can still be loaded.
CPictureInfo* LoadFileAs(const std::string& path, const std::string& format, int bitsPerPixel, CPictureInfo*& mask) {
  return plugin::Guarded<CPictureInfo*>(nullptr, [&]() -> CPictureInfo* {
    ClearDecodeRefusal();
    if (!plugin::FindFormat(ReadingFormats(), format)) return nullptr;
    return LoadPath(path, LoadMode::As, bitsPerPixel, mask);
  });
}

CPictureInfo* LoadFromMemory(const kv::GlobalMemory* data, unsigned long size, const std::string& format,
                             CPictureInfo*& mask) {
  return plugin::Guarded<CPictureInfo*>(nullptr, [&]() -> CPictureInfo* {
    ClearDecodeRefusal();
    if (!data || data->IsNull() || !plugin::FindFormat(ReadingFormats(), format)) return nullptr;
    // The smaller of the two sizes counts: a stated 5000 bytes on a block of 4096 gives a view of
    // 4096, while a stated 1000 leaves the rest of the block unread.
    const Bytes bytes(data->Data(), std::min<size_t>(size, data->Size()));
    // There is no depth parameter here; the load always asks for 24 bits.
    return WithinBudget([&] { return plugin::HandOver(LoadPicture(bytes, LoadMode::Memory, 24), mask); });
  });
}

int SaveFile(const CPictureInfo* picture, const std::string& path, int bitsPerPixel, int quality) {
  return plugin::Guarded<int>(plugin::kSaveEncodeFailed, [&]() -> int {
    if (!picture) return plugin::kSaveNullPicture;
    return SaveToPath(picture, nullptr, path, bitsPerPixel, quality);
  });
}

int SaveTransPicture(const CTransPicture* picture, const std::string& path, int bitsPerPixel, int quality) {
  return plugin::Guarded<int>(plugin::kSaveEncodeFailed, [&]() -> int {
    if (!picture) return plugin::kSaveNullPicture;
    // Both halves must be present; a picture without its mask is reported as bad and not saved as
    // opaque.
    if (!picture->m_pImage || !picture->m_pMask) return plugin::kSaveBadPicture;
    return SaveToPath(picture->m_pImage.get(), picture->m_pMask.get(), path, bitsPerPixel, quality);
  });
}

// Takes a quality factor and passes it to the encoder as it is, whereas SaveToPath first maps its
// quality through the format table. Every failure comes back as a plain false, without the save
// code.
bool SaveFileInMemory(const CPictureInfo* picture, const std::string& format, int bitsPerPixel, int qualityFactor,
                      kv::GlobalMemory& data, unsigned long& size) {
  return plugin::Guarded(false, [&] {
    if (!picture) return false;
    const CExt* ext = plugin::FindFormat(WritingFormats(), format);
    if (!ext) return false;
    std::string encoded;
    if (EncodePicture(*picture, nullptr, *ext, bitsPerPixel, qualityFactor, encoded) != plugin::kSaveOk) return false;
    // Copied into a local block first, so data and size change only once nothing can fail any more
    // and keep their old values otherwise.
    kv::GlobalMemory block = kv::GlobalMemory::CopyOf(encoded);
    if (block.IsNull()) return false;
    data = std::move(block);
    size = static_cast<unsigned long>(encoded.size());
    return true;
  });
}

// Unlike LoadFile, this does not look at the extension, so any readable file is tried.
CPictureInfo* CreateThumbnailForFile(const std::string& path, const CSize& box, unsigned long background,
                                     int fillBox, int smooth) {
  return plugin::Guarded<CPictureInfo*>(nullptr, [&]() -> CPictureInfo* {
    ClearDecodeRefusal();
    return WithinBudget([&]() -> CPictureInfo* {
      FileBytes bytes;
      if (!ReadPictureFile(path, bytes)) return nullptr;
      // release() passes ownership of the thumbnail to the caller; null means it could not be
      // made.
      return MakeThumbnail(bytes.View(), box, COLORREF(background), fillBox != 0, smooth != 0).release();
    });
  });
}

void GetColorDepthsForExtension(plugin::ColorDepthList& list, const std::string& extension) {
  plugin::Guarded([&] { plugin::AppendColorDepths(WritingFormats(), extension, list); });
}

bool ExtensionHasQuality(const std::string& extension) {
  return plugin::Guarded(false, [&] { return plugin::HasQuality(WritingFormats(), extension); });
}

// Failure is -1 here, not null. WithinBudget would not recognise it, since it tests !result and -1
// counts as true.
int CountColorsUsed(const kv::GlobalMemory* data, unsigned long size, const std::string& format) {
  return plugin::Guarded(-1, [&] {
    if (!data || data->IsNull() || !plugin::FindFormat(ReadingFormats(), format)) return -1;
    return CountColors(Bytes(data->Data(), std::min<size_t>(size, data->Size())));
  });
}

int CountColorsUsedInFile(const std::string& path) {
  return plugin::Guarded(-1, [&] {
    if (!plugin::FindFormat(ReadingFormats(), plugin::GetPathExtension(path))) return -1;
    const kv::PictureReadScope read;
    FileBytes bytes;
    if (!ReadPictureFile(path, bytes)) return -1;
    return CountColors(bytes.View());
  });
}

// Meaningful only after a load returned null: whatever was not too large reads as kLoadFailed,
// even a success. The next load clears the state, so ask before starting one.
int GetLastLoadError() { return LastDecodeTooLarge() ? plugin::kLoadTooLarge : plugin::kLoadFailed; }

void SetLoadCancelFlag(const std::atomic<bool>* flag) { SetDecodeCancelFlag(flag); }

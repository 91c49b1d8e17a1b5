/*
 * Turns resource names into bitmaps, icons and cursors. A file is read whole under a size limit,
 * its header is checked, and only then is it decoded. Cursors are cached by name and icons by file
 * content, both under a mutex and until the program ends, while a bitmap is built anew for each
 * caller. A cursor handle is a plain number that FindProgramCursor turns back into the QCursor.
 */
#include "platform/ui/Resources.h"

#include <QBuffer>
#include <QByteArray>
#include <QCursor>
#include <QPixmap>
#include <QImageReader>

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

#include "platform/DibFormat.h"
#include "platform/Paths.h"
#include "platform/RegularFile.h"
#include "platform/gfx/GdiObjects.h"
#include "platform/ui/PictureReader.h"
#include "platform/ui/WindowCore.h"

namespace kv {

namespace {

constexpr int32_t kMaxSide = 16384;
constexpr size_t kMaxFile = 64u << 20;

// Checks a .bmp file image and answers its header and pixel rows, or false.
bool CheckBmp(const std::vector<uint8_t>& file, const BITMAPINFO** info, const uint8_t** bits) {
  if (file.size() < sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER)) return false;
  BITMAPFILEHEADER fh;
  // Copied out rather than cast, because the records need not lie aligned in the byte vector.
  std::memcpy(&fh, file.data(), sizeof(fh));
  if (fh.bfType != kBmpFileType) return false;
  BITMAPINFOHEADER ih;
  std::memcpy(&ih, file.data() + sizeof(fh), sizeof(ih));
  if (ih.biSize < sizeof(BITMAPINFOHEADER) || ih.biSize > file.size() - sizeof(fh)) return false;
  // A negative height marks a top-down picture. With both sides at most 16384 and 32 bits a pixel,
  // the rows take at most 65536 * 16384 bytes, so the size arithmetic below cannot overflow.
  if (ih.biWidth <= 0 || ih.biWidth > kMaxSide || ih.biHeight == 0 || ih.biHeight > kMaxSide ||
      ih.biHeight < -kMaxSide)
    return false;
  if (ih.biPlanes != 1) return false;
  const int bpp = ih.biBitCount;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return false;
  if (ih.biCompression != BI_RGB && ih.biCompression != BI_BITFIELDS) return false;
  if (ih.biCompression == BI_BITFIELDS && bpp != 16 && bpp != 32) return false;
  // A zero biClrUsed stands for the full palette: 16 entries at 4 bits, 256 at 8 bits.
  const size_t colors = bpp <= 8 ? (ih.biClrUsed ? ih.biClrUsed : (1u << bpp)) : 0;
  if (colors > 256) return false;
  // The three 4-byte colour masks follow the header only when it has the basic size; a longer
  // header holds them itself.
  const size_t masks = ih.biCompression == BI_BITFIELDS && ih.biSize == sizeof(BITMAPINFOHEADER) ? 12 : 0;
  const size_t headerEnd = sizeof(fh) + ih.biSize + masks + colors * 4;
  if (headerEnd > file.size() || fh.bfOffBits < headerEnd || fh.bfOffBits > file.size()) return false;
  // Rows are padded to 4 bytes: 10 pixels at 24 bits are 240 bits, (240 + 31) / 32 = 8 words, so
  // 32 bytes.
  const size_t stride = ((size_t(ih.biWidth) * size_t(bpp) + 31) / 32) * 4;
  const size_t rows = size_t(ih.biHeight < 0 ? -int64_t(ih.biHeight) : ih.biHeight);
  if (stride * rows > file.size() - fh.bfOffBits) return false;
  *info = reinterpret_cast<const BITMAPINFO*>(file.data() + sizeof(fh));
  *bits = file.data() + fh.bfOffBits;
  return true;
}

// Icons are small; a larger picture is no icon of ours.
constexpr int kMaxIconSide = 1024;
constexpr size_t kMaxIconFile = 4u << 20;

// The file of resource `name` with extension `ext`, read whole; false when the name
// could leave the resource folder or the file is missing, empty or too large.
bool ReadResourceFile(const std::string& name, const char* ext, size_t maxSize, std::vector<uint8_t>* file,
                      const char* folder = "res") {
  if (name.empty() || name.find('/') != std::string::npos || name.find("..") != std::string::npos) return false;
  const fs::path path = DataPathForReading(fs::path(folder) / (name + ext));
  RegularFileStream in(path);
  if (!in) return false;
  in.seekg(0, std::ios::end);
  const auto size = in.tellg();
  // A failed tellg gives -1, which must be caught before the cast to an unsigned size.
  if (size <= 0 || size_t(size) > maxSize) return false;
  in.seekg(0);
  file->resize(static_cast<size_t>(size));
  return bool(in.read(reinterpret_cast<char*>(file->data()), size));
}

// Decodes a PNG file image after checking its signature and its size; null otherwise.
QImage DecodeIcon(const std::vector<uint8_t>& file) {
  static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (file.size() < sizeof(kSignature) || std::memcmp(file.data(), kSignature, sizeof(kSignature)) != 0)
    return {};
  // No copy is made here, so the file vector must outlive the buffer and the reader.
  QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(file.data()), qsizetype(file.size()));
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  ui::ReadOnlyFormat(reader, "png");
  // The size comes from the header, so an oversized picture is refused before its pixels are
  // decoded.
  const QSize size = reader.size();
  if (!size.isValid() || size.width() <= 0 || size.height() <= 0 || size.width() > kMaxIconSide ||
      size.height() > kMaxIconSide)
    return {};
  QImage image;
  if (!reader.read(&image) || image.size() != size) return {};
  return image.convertToFormat(QImage::Format_ARGB32);
}

}  // namespace

namespace {

// The loaded program cursors; handle = kFirstProgramCursor + index.
constexpr HCURSOR kFirstProgramCursor = 0x10000;

// The lock guards both containers. Cursors are only appended, which keeps handles and the pointers
// given out valid.
struct ProgramCursors {
  std::mutex lock;
  std::map<std::string, HCURSOR> byName;
  std::vector<std::unique_ptr<QCursor>> cursors;
};

ProgramCursors& LoadedCursors() {
  static ProgramCursors loaded;
  return loaded;
}

// A missing or non-numeric entry gives 0; others are moved inside the picture, so 40 in a picture
// 32 wide becomes 31.
int HotspotValue(const QImage& image, const char* key, int limit) {
  bool ok = false;
  const int value = image.text(key).toInt(&ok);
  if (!ok) return 0;
  return std::clamp(value, 0, limit - 1);
}

}  // namespace

// The lock is held during loading, so two threads cannot load one name twice. Failures are not
// remembered; the next call tries the file again.
HCURSOR LoadCursorResource(const std::string& name) {
  ProgramCursors& loaded = LoadedCursors();
  std::lock_guard g(loaded.lock);
  auto it = loaded.byName.find(name);
  if (it != loaded.byName.end()) return it->second;
  std::vector<uint8_t> file;
  if (!ReadResourceFile(name, ".png", kMaxIconFile, &file, "res/cursors")) return 0;
  const QImage image = DecodeIcon(file);
  if (image.isNull()) return 0;
  auto cursor = std::make_unique<QCursor>(QPixmap::fromImage(image), HotspotValue(image, "HotspotX", image.width()),
                                          HotspotValue(image, "HotspotY", image.height()));
  // Taken before the push, so the first cursor gets 0x10000 and the second 0x10001.
  const HCURSOR handle = kFirstProgramCursor + loaded.cursors.size();
  loaded.cursors.push_back(std::move(cursor));
  loaded.byName.emplace(name, handle);
  return handle;
}

HCURSOR LoadCursorResource(unsigned id) { return LoadCursorResource(std::to_string(id)); }

namespace ui {
const QCursor* FindProgramCursor(HCURSOR cursor) {
  ProgramCursors& loaded = LoadedCursors();
  std::lock_guard g(loaded.lock);
  // The lower bound is tested first, so the subtraction cannot go below zero.
  if (cursor < kFirstProgramCursor || cursor - kFirstProgramCursor >= loaded.cursors.size()) return nullptr;
  return loaded.cursors[cursor - kFirstProgramCursor].get();
}
}  // namespace ui

HICON LoadIconResource(const std::string& name) {
  std::vector<uint8_t> file;
  if (!ReadResourceFile(name, ".png", kMaxIconFile, &file)) return nullptr;
  // Shared like the icons of a resource module: the same file gives the same handle,
  // and handles stay valid to the end of the program.
  static std::mutex lock;
  // The key is the file's content: two names with equal bytes share one icon, and a file changed
  // on disk gives a new handle.
  static std::map<std::vector<uint8_t>, std::unique_ptr<HICON__>> loaded;
  std::lock_guard g(lock);
  auto it = loaded.find(file);
  if (it != loaded.end()) return it->second.get();
  QImage image = DecodeIcon(file);
  if (image.isNull()) return nullptr;
  auto icon = std::make_unique<HICON__>();
  icon->image = std::move(image);
  return loaded.emplace(std::move(file), std::move(icon)).first->second.get();
}

std::unique_ptr<CBitmap> LoadBitmapResource(const std::string& name) {
  std::vector<uint8_t> file;
  if (!ReadResourceFile(name, ".bmp", kMaxFile, &file)) return nullptr;
  const BITMAPINFO* info = nullptr;
  const uint8_t* bits = nullptr;
  if (!CheckBmp(file, &info, &bits)) return nullptr;
  // The packed bitmap behind the 14-byte file header, in a block of its own so that
  // its records lie aligned.
  const size_t headerSize = sizeof(BITMAPFILEHEADER);
  // Rounded up to whole 32-bit words: 70 bytes need (70 + 3) / 4 = 18 words.
  std::vector<uint32_t> packed((file.size() - headerSize + 3) / 4);
  std::memcpy(packed.data(), file.data() + headerSize, file.size() - headerSize);
  const auto* base = reinterpret_cast<const uint8_t*>(packed.data());
  auto bmp = std::make_unique<CBitmap>();
  // The pixel offset is counted from the file's start, so the file header is taken off: 54 becomes
  // 40.
  if (!bmp->CreateFromDib(reinterpret_cast<const BITMAPINFO*>(base), base + (bits - file.data() - headerSize)))
    return nullptr;
  return bmp;
}

std::unique_ptr<CBitmap> LoadBitmapResource(unsigned id) { return LoadBitmapResource(std::to_string(id)); }

}  // namespace kv

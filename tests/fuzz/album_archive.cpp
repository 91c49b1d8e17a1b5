// Feeds random bytes to the album reader. The first byte chooses the form: the raw bytes
// as the album archive, or an archive built from three NUL-separated parts (the index,
// one item's XML and its thumbnail). Damaged archives, item files and thumbnails must be
// dropped with a message, never crash or allocate without bound.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "albums/KVAlbum.h"
#include "albums/TextAlbum.h"
#include "platform/MessageBox.h"
#include "tests/fuzz/FuzzScratchFiles.h"

namespace {

const std::filesystem::path& Folder() {
  static const std::filesystem::path folder = [] {
    auto f = std::filesystem::temp_directory_path() / "kv-fuzz-album";
    std::filesystem::create_directories(f);
    return f;
  }();
  return folder;
}

std::vector<std::string> Split(const std::string& text, size_t parts) {
  std::vector<std::string> out;
  size_t start = 0;
  while (out.size() + 1 < parts) {
    const size_t end = text.find('\0', start);
    if (end == std::string::npos) break;
    out.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  out.push_back(text.substr(std::min(start, text.size())));
  while (out.size() < parts) out.emplace_back();
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static kv::MessageRecorder messages;
  if (size < 1) return 0;
  const std::filesystem::path zip = Folder() / "album0.zip";
  const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
  std::error_code ec;
  std::filesystem::remove(zip, ec);
  if (data[0] & 1) {
    if (!kv::fuzz::WriteScratchFile(zip, rest)) return 0;
  } else {
    const auto parts = Split(rest, 3);
    if (!kv::fuzz::WriteScratchZip(zip, {{"index.xml", parts[0]}, {"a.xml", parts[1]}, {"a.bmp", parts[2]}})) return 0;
  }
  CKVTextAlbum album;
  album.SetTypeFolder(Folder());
  album.SetFileName("\\album0.zip");
  int count = 0;
  album.Load(count);
  if (album.LoadObjects(nullptr, nullptr)) album.LoadThumbnails(nullptr, nullptr);
  album.DeleteObjects();
  messages.Clear();
  return 0;
}

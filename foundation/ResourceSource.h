#pragma once
// Where the named entries of a skin come from: the skin's ZIP archive, or a folder of
// files laid out like one (the default data set before it is packed). Entry names come
// from the skin description and are outside input.
#include <cstddef>
#include <filesystem>
#include <string>

typedef struct zip zip_t;

namespace kv {

class ResourceSource {
 public:
  // Largest entry read; a larger one counts as damaged. Skin pictures are screen-sized
  // bitmaps of a few megabytes.
  static constexpr size_t kMaxEntrySize = size_t{64} << 20;

  virtual ~ResourceSource() = default;
  virtual bool IsOpen() const = 0;
  // The bytes of the entry (found ignoring letter case when the exact name is absent);
  // false when it is missing, unreadable or too large.
  virtual bool ReadEntry(const std::string& name, std::string& bytes) const = 0;
};

// Entries of a ZIP archive opened (and closed) by the caller; a null archive is closed.
class ZipResourceSource final : public ResourceSource {
 public:
  explicit ZipResourceSource(zip_t* archive) : archive_(archive) {}
  bool IsOpen() const override { return archive_ != nullptr; }
  bool ReadEntry(const std::string& name, std::string& bytes) const override;

 private:
  zip_t* archive_;
};

// Files below a folder; names are relative paths with "/" and never leave the folder.
class FolderResourceSource final : public ResourceSource {
 public:
  explicit FolderResourceSource(std::filesystem::path folder) : folder_(std::move(folder)) {}
  bool IsOpen() const override;
  bool ReadEntry(const std::string& name, std::string& bytes) const override;

 private:
  std::filesystem::path folder_;
};

}  // namespace kv

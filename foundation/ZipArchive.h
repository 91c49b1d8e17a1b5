#pragma once
// ZIP archives as whole files: opening one for reading, and writing one safely. Type
// archives, skins and project files are read entry by entry and always written anew:
// the new archive is written as it is made into a temporary file beside the old one and
// replaces it atomically, so a failed write leaves the old archive as it was.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

typedef struct zip zip_t;

namespace kv {

// An archive opened read-only; closed with the object. A missing, unreadable or damaged
// file gives a closed reader.
class ZipReader {
 public:
  ZipReader() = default;
  explicit ZipReader(const std::filesystem::path& path);
  ~ZipReader();
  ZipReader(const ZipReader&) = delete;
  ZipReader& operator=(const ZipReader&) = delete;

  bool IsOpen() const { return archive_ != nullptr; }
  // The file as it was named, for messages.
  const std::filesystem::path& Path() const { return path_; }
  zip_t* Handle() const { return archive_; }
  // Names are found exactly first, then without regard to letter case.
  bool HasEntry(const std::string& name) const;
  // The entry's bytes; false when it is missing, damaged or larger than `maxSize`.
  bool ReadEntry(const std::string& name, std::string& bytes, uint64_t maxSize) const;
  // The entry's bytes a block at a time as they are inflated, never held whole; false as
  // ReadEntry, or when `take` answers false.
  bool ReadEntryInPieces(const std::string& name, uint64_t maxSize,
                         const std::function<bool(std::string_view piece)>& take) const;
  // The names of all entries in archive order.
  std::vector<std::string> EntryNames() const;

 private:
  zip_t* archive_ = nullptr;
  std::filesystem::path path_;
};

struct ZipEntryData {
  std::string name;
  std::string bytes;
};

// Writes an archive holding `entries` in their order (deflated). With `keepFrom`, the
// entries of that archive whose names `entries` does not hold (compared without regard
// to letter case) come first, in their old order; `keepFrom` may be the target itself.
// The target is replaced only when the whole new archive could be made; on failure
// `error`, when given, receives a German description of what went wrong, which leaves
// naming the target to the caller.
bool WriteZipArchive(const std::filesystem::path& target, const std::vector<ZipEntryData>& entries,
                     const std::filesystem::path& keepFrom = {}, std::string* error = nullptr);

// The same with the old archive already open: its entries named neither in `entries`
// nor in `dropped` are kept. Kept entries are copied as they are stored, compressed, so
// a write needs memory for the new entries only, whatever the old ones unpack to. An
// entry that turns out damaged refuses the write; its name goes to `damagedEntry`.
bool WriteZipArchive(const std::filesystem::path& target, const std::vector<ZipEntryData>& entries,
                     const ZipReader& keep, const std::vector<std::string>& dropped, std::string* error,
                     std::string* damagedEntry = nullptr);

}  // namespace kv

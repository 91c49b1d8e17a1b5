#pragma once
// Reading files that come from outside (pictures, projects, templates, albums, skins, MP3
// files, workbooks, fonts): only regular files are read. A named pipe would hold the open
// or the first read for ever, a device or a file of /proc has no end or no true size. The
// file is opened without blocking, and its kind is checked on the opened descriptor, so
// nothing can be put in its place between the check and the reading.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <istream>
#include <memory>

namespace kv {

// The error number of a path that names something else than a regular file (a folder
// gives EISDIR).
constexpr int kNotARegularFile = 19;  // ENODEV

// A regular file opened for reading; the destructor closes it.
class RegularFile {
 public:
  RegularFile() = default;
  explicit RegularFile(const std::filesystem::path& path);
  ~RegularFile();
  RegularFile(RegularFile&& other) noexcept;
  RegularFile& operator=(RegularFile&& other) noexcept;
  RegularFile(const RegularFile&) = delete;
  RegularFile& operator=(const RegularFile&) = delete;

  bool IsOpen() const { return fd_ >= 0; }
  int Descriptor() const { return fd_; }
  // The size when opened.
  uint64_t Size() const { return size_; }
  // Why it did not open: the system's error number, kNotARegularFile or EISDIR.
  int Error() const { return error_; }
  // Hands the descriptor over to a library that closes it itself.
  int Release();

 private:
  int fd_ = -1;
  uint64_t size_ = 0;
  int error_ = 0;
};

// The same as a C stream (for libraries that read one); null for anything else, with errno
// set. The caller closes it with fclose.
std::FILE* OpenRegularFileStream(const std::filesystem::path& path);

// An input stream over a regular file, in place of std::ifstream for files from outside:
// for anything else it fails as an ifstream does that cannot open its file.
class RegularFileStream : public std::istream {
 public:
  explicit RegularFileStream(const std::filesystem::path& path);
  ~RegularFileStream() override;
  bool is_open() const { return buffer_ != nullptr; }

 private:
  std::unique_ptr<std::streambuf> buffer_;
};

}  // namespace kv

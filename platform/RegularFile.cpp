#include "platform/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ext/stdio_filebuf.h>

namespace kv {

static_assert(kNotARegularFile == ENODEV);

RegularFile::RegularFile(const std::filesystem::path& path) {
  if (path.empty()) {
    error_ = ENOENT;
    return;
  }
  // O_NONBLOCK: opening a named pipe that nobody writes to returns at once.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    error_ = errno;
    return;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    error_ = S_ISDIR(st.st_mode) ? EISDIR : kNotARegularFile;
    ::close(fd);
    errno = error_;
    return;
  }
  // Reads of a regular file never block; the libraries the descriptor is handed to
  // expect an ordinary one.
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  fd_ = fd;
  size_ = uint64_t(st.st_size);
}

RegularFile::~RegularFile() {
  if (fd_ >= 0) ::close(fd_);
}

RegularFile::RegularFile(RegularFile&& other) noexcept : fd_(other.fd_), size_(other.size_), error_(other.error_) {
  other.fd_ = -1;
}

RegularFile& RegularFile::operator=(RegularFile&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.fd_;
    size_ = other.size_;
    error_ = other.error_;
    other.fd_ = -1;
  }
  return *this;
}

int RegularFile::Release() {
  const int fd = fd_;
  fd_ = -1;
  return fd;
}

std::FILE* OpenRegularFileStream(const std::filesystem::path& path) {
  RegularFile file(path);
  if (!file.IsOpen()) return nullptr;
  std::FILE* stream = ::fdopen(file.Descriptor(), "rb");
  if (stream) file.Release();
  return stream;
}

RegularFileStream::RegularFileStream(const std::filesystem::path& path) : std::istream(nullptr) {
  RegularFile file(path);
  if (file.IsOpen()) {
    // The buffer closes the descriptor when it goes.
    buffer_ = std::make_unique<__gnu_cxx::stdio_filebuf<char>>(file.Release(), std::ios::in | std::ios::binary);
    rdbuf(buffer_.get());
  } else {
    setstate(std::ios::failbit);
  }
}

RegularFileStream::~RegularFileStream() { rdbuf(nullptr); }

}  // namespace kv

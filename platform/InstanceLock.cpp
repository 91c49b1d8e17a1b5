#include "platform/InstanceLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/Paths.h"

namespace kv {

InstanceLock::~InstanceLock() { Release(); }

std::filesystem::path InstanceLock::Folder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && *runtime && std::filesystem::is_directory(runtime)) return runtime;
  return TempFolder();
}

InstanceLock::Result InstanceLock::Acquire(const std::string& name) {
  Release();
  std::string fileName;
  for (char c : name) fileName += (c == '/' || c == '\0') ? '_' : c;
  // The temporary folder is shared by all users: the user id keeps the names apart.
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (!(runtime && *runtime && std::filesystem::is_directory(runtime))) fileName += "-" + std::to_string(::getuid());
  file_ = Folder() / (fileName + ".lock");
  // Not O_TRUNC and never unlinked: another copy may hold the same file open.
  const int fd = ::open(file_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return Result::Failed;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    ::close(fd);
    return error == EWOULDBLOCK ? Result::HeldElsewhere : Result::Failed;
  }
  fd_ = fd;
  return Result::Acquired;
}

void InstanceLock::Release() {
  if (fd_ < 0) return;
  ::flock(fd_, LOCK_UN);
  ::close(fd_);
  fd_ = -1;
}

}  // namespace kv

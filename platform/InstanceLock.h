#pragma once
// One running copy of a program per user: a lock file in the user's runtime folder
// ($XDG_RUNTIME_DIR, else the temporary folder) held with flock for the life of the
// object. The lock goes with the process, so a crashed copy never blocks the next start.
#include <filesystem>
#include <string>

namespace kv {

class InstanceLock {
 public:
  InstanceLock() = default;
  ~InstanceLock();
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  enum class Result { Acquired, HeldElsewhere, Failed };
  // Takes the lock named after `name` (characters a file name cannot hold are replaced).
  Result Acquire(const std::string& name);
  void Release();
  bool IsHeld() const { return fd_ >= 0; }
  const std::filesystem::path& File() const { return file_; }

  // The folder the locks live in.
  static std::filesystem::path Folder();

 private:
  int fd_ = -1;
  std::filesystem::path file_;
};

}  // namespace kv

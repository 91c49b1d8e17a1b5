#pragma once
// Helpers shared by the test programs.
#include <filesystem>
#include <string>
#include <string_view>

namespace kv::test {

namespace fs = std::filesystem;

// A fresh folder that is removed with the object.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const fs::path& Path() const { return path_; }
  fs::path operator/(const fs::path& rel) const { return path_ / rel; }

 private:
  fs::path path_;
};

// Every test program runs with its own HOME and XDG folders below this root.
const fs::path& SandboxRoot();

std::string ReadFile(const fs::path& path);
void WriteFile(const fs::path& path, std::string_view bytes);
// Runs a shell command and returns its standard output; `status` gets the exit code.
std::string RunCommand(const std::string& command, int* status = nullptr);
bool HaveCommand(const std::string& name);
// Puts the source and target paths for the markers "SRC" and "DST" of a command recipe in
// one pass, so a path that happens to contain a marker is never replaced again.
std::string FillInPaths(std::string_view recipe, const std::string& src, const std::string& dst);

}  // namespace kv::test

#pragma once
// Helpers shared by the test programs.
#include <sys/types.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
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

// A fresh folder that TMPDIR names while the object lives, for code that keeps files in
// fixed places below the temporary folder, which test programs running at once share.
class PrivateTempFolder {
 public:
  PrivateTempFolder() : had_(std::getenv("TMPDIR") != nullptr), old_(had_ ? std::getenv("TMPDIR") : "") {
    ::setenv("TMPDIR", folder_.Path().c_str(), 1);
  }
  ~PrivateTempFolder() {
    if (had_)
      ::setenv("TMPDIR", old_.c_str(), 1);
    else
      ::unsetenv("TMPDIR");
  }
  PrivateTempFolder(const PrivateTempFolder&) = delete;
  PrivateTempFolder& operator=(const PrivateTempFolder&) = delete;
  const fs::path& Path() const { return folder_.Path(); }
  fs::path operator/(const fs::path& rel) const { return folder_ / rel; }

 private:
  TempDir folder_;
  bool had_;
  std::string old_;
};

// Every test program runs with its own HOME and XDG folders below this root.
const fs::path& SandboxRoot();

std::string ReadFile(const fs::path& path);
// How often `part` stands in `text` (a line of a log, say).
size_t CountOf(std::string_view text, std::string_view part);
void WriteFile(const fs::path& path, std::string_view bytes);
// Runs a shell command and returns its standard output; `status` gets the exit code.
std::string RunCommand(const std::string& command, int* status = nullptr);
bool HaveCommand(const std::string& name);
// How many letters must be inserted, removed or replaced to turn `a` into `b`: how far a
// word that OCR read is from the one printed.
size_t EditDistance(const std::string& a, const std::string& b);
// Puts the source and target paths for the markers "SRC" and "DST" of a command recipe in
// one pass, so a path that happens to contain a marker is never replaced again.
std::string FillInPaths(std::string_view recipe, const std::string& src, const std::string& dst);

// Runs `work` in a forked child and returns once the child has begun, so that a kill the
// caller sends after it falls into the work; -1 when no child could be made. The child
// ends with 0 when `work` answers true, else 3.
pid_t ForkWhenReady(const std::function<bool()>& work);

// Waits until the child `pid` has made `report` (a server writes its port there once it
// listens, by renaming it into place) or has ended; true when the file is there. A child
// that ended is reaped and `pid` set to -1. A loaded machine only makes the wait longer:
// nothing but the child's own end stops it.
bool WaitForReport(pid_t& pid, const fs::path& report);

// The German number format (decimal comma) of the C library while the object lives, from
// the locale the build made with localedef (found through LOCPATH); the process's number
// locale and LOCPATH come back at the end.
class GermanNumbers {
 public:
  GermanNumbers();
  ~GermanNumbers();
  GermanNumbers(const GermanNumbers&) = delete;
  GermanNumbers& operator=(const GermanNumbers&) = delete;
  // False when the build could not make the locale (no localedef or no locale sources).
  static bool Available();
  // The folder for LOCPATH that holds "de_DE.UTF-8"; empty when it was not made.
  static fs::path Folder();
  bool Active() const { return active_; }

 private:
  std::string numeric_;
  std::string locpath_;
  bool hadLocpath_ = false;
  bool active_ = false;
};

}  // namespace kv::test

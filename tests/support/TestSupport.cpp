/*
 * Gives tests throwaway folders below one sandbox root, along with file and shell helpers, text
 * measures, a switchable number locale and control of forked children. Each TempDir takes its
 * folder from SandboxRoot, which makes the root on first use. GermanNumbers changes process-wide
 * state, the C number locale and LOCPATH, and its destructor puts both back, so nested objects
 * must end in reverse order. ForkWhenReady and WaitForReport synchronise a test with a child
 * process, the first through a pipe and the second by polling for a file.
 */
#include "tests/support/TestPaths.h"
#include "tests/support/TestSupport.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>
#include <stdexcept>

namespace kv::test {

namespace {

fs::path MakeUniqueDir(const fs::path& parent, const std::string& prefix) {
  // mkdtemp writes the folder's final name over the six X in place, so it needs a writable string
  // of its own.
  std::string tmpl = (parent / (prefix + "XXXXXX")).string();
  if (!::mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  return fs::path(tmpl);
}

}  // namespace

const fs::path& SandboxRoot() {
  // Made once per process: a later change of TMPDIR does not move the root.
  static const fs::path root = [] {
    fs::path base = fs::temp_directory_path();
    return MakeUniqueDir(base, "kvtest-");
  }();
  return root;
}

TempDir::TempDir() { path_ = MakeUniqueDir(SandboxRoot(), "t-"); }

TempDir::~TempDir() {
  std::error_code ec;
  // Read-only files and folders made by a test must not stop the clean-up.
  for (auto it = fs::recursive_directory_iterator(path_, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec))
    fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(path_, ec);
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Matches do not overlap: "aa" stands twice in "aaaa". An empty part is turned away first because
// the search would never advance past it.
size_t CountOf(std::string_view text, std::string_view part) {
  size_t count = 0;
  if (part.empty()) return 0;
  for (size_t at = text.find(part); at != std::string_view::npos; at = text.find(part, at + part.size())) ++count;
  return count;
}

void WriteFile(const fs::path& path, std::string_view bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string RunCommand(const std::string& command, int* status) {
  std::string output;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) {
    if (status) *status = -1;
    return output;
  }
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0) output.append(buf, n);
  int rc = ::pclose(pipe);
  // A shell ended by a signal has no exit code and reports -1, the same as a pipe that could not
  // be opened.
  if (status) *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  return output;
}

bool HaveCommand(const std::string& name) {
  int status = 0;
  RunCommand("command -v " + name + " >/dev/null 2>&1", &status);
  return status == 0;
}

// Keeps one row of the distance table, where row[j] is the distance from the first i bytes of a to
// the first j of b. For "ab" and "b" the row goes 0 1, then 1 1, then 2 1, giving 1. It compares
// bytes, so a UTF-8 umlaut read as a plain vowel costs 2.
size_t EditDistance(const std::string& a, const std::string& b) {
  std::vector<size_t> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    size_t diagonal = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      // Saved before it is overwritten, as the next column needs it as its diagonal.
      const size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

std::string FillInPaths(std::string_view recipe, const std::string& src, const std::string& dst) {
  std::string out;
  for (size_t i = 0; i < recipe.size();) {
    if (recipe.substr(i, 3) == "SRC") {
      out += src;
      i += 3;
    } else if (recipe.substr(i, 3) == "DST") {
      out += dst;
      i += 3;
    } else {
      out += recipe[i++];
    }
  }
  return out;
}

namespace {
const char* LocaleFolder() { return kv::test::TestLocales().c_str(); }
}  // namespace

bool GermanNumbers::Available() {
  std::error_code ec;
  return *LocaleFolder() && fs::exists(fs::path(LocaleFolder()) / "de_DE.UTF-8" / "LC_NUMERIC", ec);
}

fs::path GermanNumbers::Folder() { return Available() ? fs::path(LocaleFolder()) : fs::path(); }

GermanNumbers::GermanNumbers() {
  const char* numeric = std::setlocale(LC_NUMERIC, nullptr);
  // Copied, since a later setlocale call may overwrite the string it returned.
  numeric_ = numeric ? numeric : "C";
  if (const char* locpath = std::getenv("LOCPATH")) {
    hadLocpath_ = true;
    locpath_ = locpath;
  }
  if (!Available()) return;
  ::setenv("LOCPATH", LocaleFolder(), 1);
  active_ = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr && std::strcmp(std::localeconv()->decimal_point, ",") == 0;
}

GermanNumbers::~GermanNumbers() {
  // LOCPATH first: the earlier locale may live in the machine's own folder.
  if (hadLocpath_)
    ::setenv("LOCPATH", locpath_.c_str(), 1);
  else
    ::unsetenv("LOCPATH");
  std::setlocale(LC_NUMERIC, numeric_.c_str());
}

pid_t ForkWhenReady(const std::function<bool()>& work) {
  int ready[2];
  if (::pipe(ready) != 0) return -1;
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(ready[0]);
    const char go = 'g';
    if (::write(ready[1], &go, 1) != 1) ::_exit(2);
    ::_exit(work() ? 0 : 3);
  }
  ::close(ready[1]);
  char go = 0;
  // Blocks until the child's byte arrives. With the parent's own write end closed, a child that
  // dies first gives end of file instead of a hang.
  const bool begun = child > 0 && ::read(ready[0], &go, 1) == 1;
  ::close(ready[0]);
  return begun ? child : -1;
}

bool WaitForReport(pid_t& pid, const fs::path& report) {
  std::error_code error;
  while (!fs::exists(report, error)) {
    // A child that ended (or was never made) will not write it any more.
    if (pid <= 0) return false;
    if (::waitpid(pid, nullptr, WNOHANG) != 0) {
      pid = -1;
      // Looks once more, because the child may have made the report between the last look and its
      // end.
      return fs::exists(report, error);
    }
    ::usleep(20000);
  }
  return true;
}

}  // namespace kv::test

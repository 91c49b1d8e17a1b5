#include "platform/ShellRun.h"

#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

#include "platform/MessageBox.h"
#include "platform/Text.h"

extern char** environ;

namespace kv {

namespace {

std::mutex& ShellRunMutex() {
  static std::mutex mutex;
  return mutex;
}
ShellRunHandlers& ShellRunOverride() {
  static ShellRunHandlers handlers;
  return handlers;
}

// The program path as given, or found along PATH when it has no slash.
std::string FindExecutable(const std::string& program) {
  if (program.empty()) return {};
  if (program.find('/') != std::string::npos) return access(program.c_str(), X_OK) == 0 ? program : std::string();
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "/usr/bin:/bin");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    const std::string candidate = (dir.empty() ? std::string(".") : dir) + "/" + program;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return {};
}

// Starts the program detached (a grandchild, so no zombie stays behind), in `folder`
// when one is given.
bool SpawnDetached(const std::string& executable, const std::vector<std::string>& args,
                   const std::string& folder = {}) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(executable.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) {
    pid_t grandchild = 0;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    const int rc = posix_spawn(&grandchild, executable.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    _exit(rc == 0 ? 0 : 1);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The desktop's opener ends with a non-zero status when no program takes the document (no
// browser for a page, no word processor for rich text), but a program it starts may run as
// its child for as long as the document is shown. So a watcher awaits its answer for a
// while and ends with it; an opener still running then is showing the document. Nobody
// waits for the watcher on the spot, so the time may be generous.
constexpr int kOpenerAnswerMs = 10000;

// The watcher's id, or -1 when it could not be started.
pid_t StartOpener(const std::string& opener, const std::string& path) {
  char* argv[] = {const_cast<char*>(opener.c_str()), const_cast<char*>(path.c_str()), nullptr};
  const pid_t child = fork();
  if (child != 0) return child;
  // Only calls that are safe after a fork of a threaded program from here on.
  pid_t grandchild = 0;
  if (posix_spawn(&grandchild, opener.c_str(), nullptr, nullptr, argv, environ) != 0) _exit(1);
  const int fd = static_cast<int>(syscall(SYS_pidfd_open, grandchild, 0));
  if (fd >= 0) {
    pollfd ready{fd, POLLIN, 0};
    poll(&ready, 1, kOpenerAnswerMs);
  }
  int status = 0;
  if (waitpid(grandchild, &status, WNOHANG) != grandchild) _exit(0);  // still showing it
  _exit(WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 1);
}

}  // namespace

void SetShellRunHandlersForTesting(ShellRunHandlers handlers) {
  std::lock_guard lock(ShellRunMutex());
  ShellRunOverride() = std::move(handlers);
}

int StartShellOpenDocument(const std::string& path, pid_t& watcher) {
  watcher = -1;
  {
    std::lock_guard lock(ShellRunMutex());
    if (ShellRunOverride().open) return ShellRunOverride().open(path);
  }
  std::error_code ec;
  if (path.empty() || !std::filesystem::exists(path, ec)) return kShellFileNotFound;
  const std::string opener = FindExecutable("xdg-open");
  if (opener.empty()) return kShellNoAssociation;
  watcher = StartOpener(opener, path);
  return watcher < 0 ? kShellNoAssociation : 0;
}

int ShellOpenAnswer(int waitStatus) {
  return WIFEXITED(waitStatus) && WEXITSTATUS(waitStatus) == 0 ? kShellStarted : kShellNoAssociation;
}

int ShellStartProgram(const std::string& program, const std::string& argument) {
  {
    std::lock_guard lock(ShellRunMutex());
    if (ShellRunOverride().start) return ShellRunOverride().start(program, argument);
  }
  const std::string executable = FindExecutable(program);
  if (executable.empty()) return kShellFileNotFound;
  return SpawnDetached(executable, {argument}) ? kShellStarted : kShellFileNotFound;
}

int ShellStartProgramIn(const std::string& program, const std::string& folder) {
  {
    std::lock_guard lock(ShellRunMutex());
    if (ShellRunOverride().start) return ShellRunOverride().start(program, {});
  }
  const std::string executable = FindExecutable(program);
  if (executable.empty()) return kShellFileNotFound;
  return SpawnDetached(executable, {}, folder) ? kShellStarted : kShellFileNotFound;
}

}  // namespace kv

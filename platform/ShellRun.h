#pragma once
// Handing files to other programs: a document to the desktop's program for its type,
// or a file to a named program as its one argument. No shell is involved, so names
// with blanks or quotes reach the program unchanged. Results follow the old shell
// convention: above 32 started, 2 file not found, 3 path not found, 31 no program for
// the file type.
#include <functional>
#include <string>

namespace kv {

constexpr int kShellFileNotFound = 2;
constexpr int kShellPathNotFound = 3;
constexpr int kShellNoAssociation = 31;
constexpr int kShellStarted = 42;

// The desktop's opener is watched after it started: when it gives up on the file later
// (no program for its type, or that program failed), a message naming the file says so.
int ShellOpenDocument(const std::string& path);
int ShellStartProgram(const std::string& program, const std::string& argument);
// Starts a program without arguments with `folder` as its current folder; the caller's
// own current folder stays. A test's start handler gets the program and no argument.
int ShellStartProgramIn(const std::string& program, const std::string& folder);

// Replaces both calls (tests); empty functions restore the real ones.
struct ShellRunHandlers {
  std::function<int(const std::string& path)> open;
  std::function<int(const std::string& program, const std::string& argument)> start;
};
void SetShellRunHandlersForTesting(ShellRunHandlers handlers);

}  // namespace kv

#pragma once
// Handing files to other programs: a document to the desktop's program for its type,
// or a file to a named program as its one argument. No shell is involved, so names
// with blanks or quotes reach the program unchanged. Results follow the old shell
// convention: above 32 started, 2 file not found, 3 path not found, 31 no program for
// the file type.
#include <sys/types.h>

#include <functional>
#include <string>

namespace kv {

constexpr int kShellFileNotFound = 2;
constexpr int kShellPathNotFound = 3;
constexpr int kShellNoAssociation = 31;
constexpr int kShellStarted = 42;

// The first half of opening a document with the desktop's program for its type, which
// waits for nothing: answers a result known at once (the file is missing, no opener is
// installed, a test's handler answered), or 0 with `watcher` set to a child process that
// ends within some seconds with the opener's answer, read from its wait status by
// ShellOpenAnswer: 31 when no program takes the document, else started (one still running
// then has shown the document). Windows open documents through OpenDocumentOnDesktop,
// which hears the answer in the event loop.
int StartShellOpenDocument(const std::string& path, pid_t& watcher);
int ShellOpenAnswer(int waitStatus);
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

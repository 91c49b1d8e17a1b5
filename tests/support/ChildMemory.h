#pragma once
// How much memory a piece of work takes: it runs in a child process, whose resident
// memory is compared before and at its peak, so allocations of the parent, of the test
// framework and of other tests count for nothing.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

namespace kv::test {

// The resident memory now, in KB.
inline long ResidentKb() {
  long pages = 0, resident = 0;
  if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// Runs `work` (returning bool) in a child; the child's answer, false when it died. `grownMb`
// gets how far the child's peak resident memory rose above what it had at its start.
template <typename Fn>
bool RunInChild(Fn work, double& grownMb) {
  grownMb = 0;
  int fds[2];
  if (pipe(fds) != 0) return false;
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child < 0) {
    close(fds[0]);
    close(fds[1]);
    return false;
  }
  if (child == 0) {
    close(fds[0]);
    const long start = ResidentKb();
    const bool done = work();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const long grown = usage.ru_maxrss - start;
    if (write(fds[1], &grown, sizeof grown) != sizeof grown) _exit(2);
    _exit(done ? 0 : 1);
  }
  close(fds[1]);
  long grown = 0;
  if (read(fds[0], &grown, sizeof grown) != sizeof grown) grown = 0;
  close(fds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  grownMb = double(grown) / 1024.0;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace kv::test

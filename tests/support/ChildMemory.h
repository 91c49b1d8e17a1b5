#pragma once
// How much memory a piece of work takes: it runs in a child process, whose resident
// memory is compared before and at its peak, so allocations of the parent, of the test
// framework and of other tests count for nothing. Or, in the test's own process, the
// processor time of all its threads and how far its peak resident size grew.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>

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

// The peak resident memory of the process so far, in KB.
inline long PeakResidentKb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// Runs `work` (returning bool) in a child; the child's answer, false when it died. `grownMb`
// gets how far the child's peak resident memory rose above what it had at its start,
// `cpuSeconds` (when given) the processor time of all its threads.
template <typename Fn>
bool RunInChild(Fn work, double& grownMb, double* cpuSeconds = nullptr) {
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
    const long grown = PeakResidentKb() - start;
    if (write(fds[1], &grown, sizeof grown) != sizeof grown) _exit(2);
    _exit(done ? 0 : 1);
  }
  close(fds[1]);
  long grown = 0;
  if (read(fds[0], &grown, sizeof grown) != sizeof grown) grown = 0;
  close(fds[0]);
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  if (cpuSeconds)
    *cpuSeconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                  double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  grownMb = double(grown) / 1024.0;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A field of /proc/self/status in KB, -1 when it is not there.
inline long StatusKb(const char* field) {
  long kb = -1;
  if (std::FILE* f = std::fopen("/proc/self/status", "r")) {
    char line[256];
    while (std::fgets(line, sizeof line, f))
      if (std::strncmp(line, field, std::strlen(field)) == 0) kb = std::atol(line + std::strlen(field));
    std::fclose(f);
  }
  return kb;
}

// Processor time of all the process's threads so far, in seconds.
inline double ProcessCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

struct Cost {
  double cpuSeconds = 0;
  long peakGrowthMb = -1;  // -1 when the system cannot reset the peak
};

// Processor time of the whole process (pictures are decoded on several threads, and the
// caller's share depends on how the others are scheduled) and the growth of the peak
// resident size while `call` runs.
inline Cost Measure(const std::function<void()>& call) {
  std::FILE* clear = std::fopen("/proc/self/clear_refs", "w");
  const bool peakReset = clear && std::fputs("5", clear) >= 0 && std::fclose(clear) == 0;
  if (clear && !peakReset) std::fclose(clear);
  const long base = StatusKb("VmRSS:");
  const double start = ProcessCpuSeconds();
  call();
  Cost cost;
  cost.cpuSeconds = ProcessCpuSeconds() - start;
  if (peakReset) cost.peakGrowthMb = (StatusKb("VmHWM:") - base) / 1024;
  return cost;
}

}  // namespace kv::test

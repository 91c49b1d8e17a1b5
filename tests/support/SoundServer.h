#pragma once
// A sound server of the test's own whose only output is a null sink, and a recorder of
// what that sink plays: a program started with PULSE_SERVER = Address() plays there, and
// the recording shows whether it was heard.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/LittleEndian.h"
#include "tests/support/TestSupport.h"

namespace kv::test {

class NullSinkServer {
 public:
  static constexpr const char* kSink = "kvnull";

  NullSinkServer() {
    // A short folder: the server's socket path must fit a socket address.
    folder_ = fs::temp_directory_path() / ("kv-pulse-" + std::to_string(::getpid()));
    fs::create_directories(folder_);
    const std::string f = folder_.string();
    const std::string command = "env HOME=" + f + " XDG_RUNTIME_DIR=" + f +
                                " pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no"
                                " --load='module-native-protocol-unix socket=" + f + "/native auth-anonymous=1'"
                                " --load='module-null-sink sink_name=" + kSink + "' >" + f + "/log 2>&1 & echo $! >" +
                                f + "/pid";
    started_ = std::system(command.c_str()) == 0;
    for (int i = 0; i < 100 && started_ && !fs::exists(folder_ / "native"); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    started_ = started_ && fs::exists(folder_ / "native");
  }
  ~NullSinkServer() {
    StopRecording();
    const std::string pid = ReadFile(folder_ / "pid");
    if (!pid.empty()) std::system(("kill " + pid).c_str());
    std::error_code error;
    fs::remove_all(folder_, error);
  }
  NullSinkServer(const NullSinkServer&) = delete;
  NullSinkServer& operator=(const NullSinkServer&) = delete;

  static bool Available() { return HaveCommand("pulseaudio") && HaveCommand("parec"); }
  bool Started() const { return started_; }
  std::string Address() const { return "unix:" + (folder_ / "native").string(); }
  const fs::path& Folder() const { return folder_; }

  // Records the sink as 16-bit mono at 22050 samples a second into `raw`, once the
  // recorder writes (it writes the sink's silence from its start); false when it does not.
  bool StartRecording(const fs::path& raw) {
    StopRecording();
    raw_ = raw;
    const std::string record = "env PULSE_SERVER=" + Address() + " parec --latency-msec=10 -d " + kSink +
                               ".monitor --raw --format=s16le --channels=1 --rate=22050 >" + raw.string() +
                               " 2>/dev/null & echo $! >" + (folder_ / "parec").string();
    recording_ = std::system(record.c_str()) == 0;
    return recording_ && GrownBy(0, 4410, 3000);
  }
  // Waits until `bytes` more than `from` have been recorded, for up to `timeoutMs`.
  bool GrownBy(uintmax_t from, uintmax_t bytes, int timeoutMs) const {
    for (int waited = 0;; waited += 10) {
      std::error_code error;
      if (fs::file_size(raw_, error) >= from + bytes && !error) return true;
      if (waited >= timeoutMs) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  // What the recorder still holds (0.3 s more) reaches its file before it ends.
  void StopRecording() {
    if (!recording_) return;
    std::error_code error;
    GrownBy(fs::file_size(raw_, error), 13230, 3000);
    std::system(("kill " + ReadFile(folder_ / "parec")).c_str());
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    recording_ = false;
  }

 private:
  fs::path folder_;
  fs::path raw_;
  bool started_ = false;
  bool recording_ = false;
};

// The loudest of the 16-bit samples of a recording, for how many samples from the first to
// the last one louder than 1000 the sound lasted, and how many were recorded after it.
struct RecordedLevel {
  int peak = 0;
  int span = 0;
  int after = 0;
};

inline RecordedLevel LevelOf(const std::string& bytes) {
  RecordedLevel level;
  int first = -1, last = -1;
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const int sample = std::abs(int(kv::LeI16(&bytes[i])));
    level.peak = std::max(level.peak, sample);
    if (sample > 1000) {
      if (first < 0) first = int(i / 2);
      last = int(i / 2);
    }
  }
  level.span = first < 0 ? 0 : last - first;
  level.after = int(bytes.size() / 2) - 1 - last;
  return level;
}

}  // namespace kv::test

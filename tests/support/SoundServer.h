#pragma once
// A sound server of the test's own whose outputs are null sinks, and recorders of what
// they play: a program started with PULSE_SERVER = Address() plays there, and the
// recordings show whether and where it was heard.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/LittleEndian.h"
#include "tests/support/TestSupport.h"

namespace kv::test {

class NullSinkServer {
 public:
  static constexpr const char* kSink = "kvnull";

  // The server with the null sink kSink as its default output and the null sinks
  // `moreSinks` beside it.
  explicit NullSinkServer(const std::vector<std::string>& moreSinks = {}) {
    // A short folder: the server's socket path must fit a socket address.
    folder_ = fs::temp_directory_path() / ("kv-pulse-" + std::to_string(::getpid()));
    fs::create_directories(folder_);
    const std::string f = folder_.string();
    std::string sinks = " --load='module-null-sink sink_name=" + std::string(kSink) + "'";
    for (const std::string& sink : moreSinks) sinks += " --load='module-null-sink sink_name=" + sink + "'";
    const std::string command = "env HOME=" + f + " XDG_RUNTIME_DIR=" + f +
                                " pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no"
                                " --load='module-native-protocol-unix socket=" + f + "/native auth-anonymous=1'" +
                                sinks + " >" + f + "/log 2>&1 & echo $! >" + f + "/pid";
    started_ = std::system(command.c_str()) == 0;
    for (int i = 0; i < 100 && started_ && !fs::exists(folder_ / "native"); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    started_ = started_ && fs::exists(folder_ / "native");
    // Among sinks alike the server's choice of a default is its own. The default input is
    // set too: else it is the monitor of the default output, and a new default output
    // would move the recorders of the monitors there.
    if (started_ && !moreSinks.empty())
      started_ = SetDefaultSink(kSink) && Pactl(Address(), "set-default-source " + std::string(kSink) + ".monitor");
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

  static bool Available() { return HaveCommand("pulseaudio") && HaveCommand("parec") && HaveCommand("pactl"); }
  bool Started() const { return started_; }
  std::string Address() const { return "unix:" + (folder_ / "native").string(); }
  const fs::path& Folder() const { return folder_; }

  // Makes `sink` the default output of the server at `address`, as the user does in the
  // sound settings; false when the server does not name it its default afterwards.
  static bool SetDefaultSink(const std::string& address, const std::string& sink) {
    std::string now;
    return Pactl(address, "set-default-sink " + sink) && Pactl(address, "get-default-sink", &now) && now == sink + "\n";
  }
  bool SetDefaultSink(const std::string& sink) const { return SetDefaultSink(Address(), sink); }

  // Records `sink` as 16-bit mono at 22050 samples a second into `raw`, once the recorder
  // writes (it writes the sink's silence from its start); false when it does not. Several
  // sinks can be recorded at once, each into its own file.
  bool StartRecording(const fs::path& raw, const std::string& sink = kSink) {
    const fs::path pid = folder_ / ("parec-" + sink);
    const std::string record = "env PULSE_SERVER=" + Address() + " parec --latency-msec=10 -d " + sink +
                               ".monitor --raw --format=s16le --channels=1 --rate=22050 >" + raw.string() +
                               " 2>/dev/null & echo $! >" + pid.string();
    if (std::system(record.c_str()) != 0) return false;
    recordings_.push_back({raw, pid});
    return GrownBy(raw, 0, 4410, 3000);
  }
  // What the recorders still hold (0.3 s more) reaches their files before they end.
  void StopRecording() {
    for (const Recording& recording : recordings_) {
      std::error_code error;
      GrownBy(recording.raw, fs::file_size(recording.raw, error), 13230, 3000);
    }
    for (const Recording& recording : recordings_) std::system(("kill " + ReadFile(recording.pid)).c_str());
    if (!recordings_.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    recordings_.clear();
  }

 private:
  // Runs pactl with `arguments` on the server at `address`; true when it succeeds.
  static bool Pactl(const std::string& address, const std::string& arguments, std::string* output = nullptr) {
    int status = -1;
    const std::string said = RunCommand("env PULSE_SERVER=" + address + " pactl " + arguments + " 2>/dev/null", &status);
    if (output) *output = said;
    return status == 0;
  }

  struct Recording {
    fs::path raw;
    fs::path pid;  // the file holding the recorder's process id
  };

  // Waits until `bytes` more than `from` have been recorded into `raw`, for up to `timeoutMs`.
  static bool GrownBy(const fs::path& raw, uintmax_t from, uintmax_t bytes, int timeoutMs) {
    for (int waited = 0;; waited += 10) {
      std::error_code error;
      if (fs::file_size(raw, error) >= from + bytes && !error) return true;
      if (waited >= timeoutMs) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }

  fs::path folder_;
  std::vector<Recording> recordings_;
  bool started_ = false;
};

// The loudest of the 16-bit samples of a recording, for how many samples from the first to
// the last one louder than 1000 the sound lasted, how many were recorded after it, and how
// many sounds it holds.
struct RecordedLevel {
  int peak = 0;
  int span = 0;
  int after = 0;
  int sounds = 0;  // runs of such samples with at least 0.1 s of quiet between them
};

inline RecordedLevel LevelOf(const std::string& bytes) {
  RecordedLevel level;
  int first = -1, last = -1;
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const int sample = std::abs(int(kv::LeI16(&bytes[i])));
    level.peak = std::max(level.peak, sample);
    if (sample > 1000) {
      if (first < 0 || int(i / 2) - last > 2205) ++level.sounds;
      if (first < 0) first = int(i / 2);
      last = int(i / 2);
    }
  }
  level.span = first < 0 ? 0 : last - first;
  level.after = int(bytes.size() / 2) - 1 - last;
  return level;
}

}  // namespace kv::test

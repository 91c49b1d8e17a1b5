/*
 * Runs a separate helper program for the scanner work and turns the records it writes into device
 * lists, option lists and RGB pictures. Each request starts one helper run; its bytes go through
 * RecordReader, which cuts them into records, and each record goes to a function of the request.
 * For a scan that is PageCollector, which gathers frames, checks them against their description
 * and hands over each finished page. A request succeeds only when the helper sends its closing
 * record; on every other way out the run's destructor still ends the process.
 */
#include "platform/Scanner.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <chrono>
#include <cstring>
#include <mutex>

#include "platform/Paths.h"

// Passed to posix_spawn, so that the helper gets this program's environment.
extern char** environ;

namespace kv::scan {

namespace {

// The sample of a pixel in a line, scaled to 8 bits; gray 1-bit samples are inverted.
uint8_t ScanSampleAt(const uint8_t* line, int index, int depth, bool grayBit) {
  switch (depth) {
    case 1: {
      // The leftmost pixel is the highest bit of its byte.
      const bool set = (line[index / 8] >> (7 - index % 8)) & 1;
      // A set bit is black (0) in a gray line but full intensity (255) in a colour one.
      return (set != grayBit) ? 255 : 0;
    }
    case 8: return line[index];
    default: {
      uint16_t value;
      // Copied bytewise because the sample need not be aligned. It is read in the machine's own
      // byte order, and the high byte is kept: 0xABCD gives 0xAB.
      std::copy_n(line + size_t(index) * 2, 2, reinterpret_cast<uint8_t*>(&value));
      return uint8_t(value >> 8);
    }
  }
}

// Bytes a line of `samples` samples needs at the depth.
int64_t ScanLineBytesNeeded(int64_t samples, int depth) { return depth == 1 ? (samples + 7) / 8 : samples * depth / 8; }

// How many lines the frame holds; 0 when its description does not fit its data.
int ScanFrameLines(const Frame& frame, int samplesPerPixel) {
  // The conversion indexes the frame's bytes without further tests, so everything that keeps it in
  // bounds is checked here.
  const FrameParams& p = frame.params;
  if (p.depth != 1 && p.depth != 8 && p.depth != 16) return 0;
  if (p.pixelsPerLine <= 0 || p.bytesPerLine <= 0) return 0;
  // A line may be longer than its samples need, but not shorter: 100 RGB pixels at 8 bits need 300
  // bytes, 10 one-bit pixels need 2.
  if (ScanLineBytesNeeded(int64_t(p.pixelsPerLine) * samplesPerPixel, p.depth) > p.bytesPerLine) return 0;
  // Only whole lines count. A frame with fewer lines than announced is cut to those that came, and
  // a negative count means as many as there are.
  const int64_t available = int64_t(frame.bytes.size()) / p.bytesPerLine;
  const int64_t lines = p.lines < 0 ? available : std::min<int64_t>(p.lines, available);
  if (lines <= 0 || lines * p.pixelsPerLine > kMaxScanPixels) return 0;
  return int(lines);
}

}  // namespace

// Returns an empty picture whenever the frames do not fit together. Everything is checked in a
// first loop, before memory for the picture is taken.
RgbImage FramesToRgb(const std::vector<Frame>& frames) {
  RgbImage image;
  if (frames.empty()) return image;
  const FrameParams& first = frames.front().params;
  const bool singlePass = first.kind == FrameParams::kGray || first.kind == FrameParams::kRgb;
  // A gray or RGB picture is one frame; any other kind must come as three, one for each colour.
  if (singlePass && frames.size() != 1) return image;
  if (!singlePass && frames.size() != 3) return image;
  int height = -1;
  // Three passes: each colour once, all of one width; the picture has the lines they all have.
  bool channelSeen[3] = {false, false, false};
  for (const Frame& frame : frames) {
    const int kind = frame.params.kind;
    if (frame.params.pixelsPerLine != first.pixelsPerLine) return image;
    if (!singlePass) {
      // The range test comes first, since the kind then serves as index into channelSeen; three
      // frames without a repeat are the three colours.
      if (kind < FrameParams::kRed || kind > FrameParams::kBlue || channelSeen[kind - FrameParams::kRed]) return image;
      channelSeen[kind - FrameParams::kRed] = true;
    }
    const int lines = ScanFrameLines(frame, kind == FrameParams::kRgb ? 3 : 1);
    if (lines == 0) return image;
    height = height < 0 ? lines : std::min(height, lines);
  }
  image.width = first.pixelsPerLine;
  image.height = height;
  image.rgb.assign(size_t(image.width) * size_t(image.height) * 3, 0);
  for (const Frame& frame : frames) {
    const FrameParams& p = frame.params;
    for (int y = 0; y < image.height; ++y) {
      // Steps by the frame's own line length, which may include padding and may differ between
      // passes.
      const uint8_t* line = frame.bytes.data() + size_t(y) * size_t(p.bytesPerLine);
      uint8_t* out = image.rgb.data() + size_t(y) * size_t(image.width) * 3;
      for (int x = 0; x < image.width; ++x) {
        switch (p.kind) {
          case FrameParams::kGray: out[x * 3] = out[x * 3 + 1] = out[x * 3 + 2] = ScanSampleAt(line, x, p.depth, true); break;
          case FrameParams::kRgb:
            for (int c = 0; c < 3; ++c) out[x * 3 + c] = ScanSampleAt(line, x * 3 + c, p.depth, false);
            break;
          // A colour pass fills only its own channel, red 0, green 1, blue 2; the other two come
          // from the other passes.
          default: out[x * 3 + (p.kind - FrameParams::kRed)] = ScanSampleAt(line, x, p.depth, false); break;
        }
      }
    }
  }
  return image;
}

// ---- the helper's stream ---------------------------------------------------------------------

namespace wire {

namespace {

// Any other kind byte means that the stream has lost its record boundaries.
bool KnownScanRecordKind(uint8_t kind) {
  switch (kind) {
    case kDevice:
    case kChoice:
    case kRange:
    case kArea:
    case kResolution:
    case kFrame:
    case kBytes:
    case kPageEnd:
    case kFailure:
    case kDone: return true;
    default: return false;
  }
}

// Number `index` of a record, little-endian as WriteRecord's callers and lengths use it; 0 when
// the record is too short to hold it.
int32_t ScanNumberAt(const std::vector<uint8_t>& bytes, size_t index) {
  const size_t at = index * 4;
  if (bytes.size() < at + 4) return 0;
  return int32_t(uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
                 uint32_t(bytes[at + 3]) << 24);
}

}  // namespace

// Takes pieces of any size, cut anywhere; Next gives out a record once all of it has come. After a
// damaged header further bytes are ignored.
void RecordReader::Feed(const uint8_t* data, size_t size) {
  if (broken_ || size == 0) return;
  // What was taken already goes before the buffer grows.
  if (start_ > 0 && start_ >= pending_.size() / 2) {
    // Erasing only when at least half the buffer is used up keeps the cost of moving the rest
    // small.
    pending_.erase(pending_.begin(), pending_.begin() + std::ptrdiff_t(start_));
    start_ = 0;
  }
  pending_.insert(pending_.end(), data, data + size);
}

// False means either that more bytes are needed or that the stream is broken; Broken tells which.
bool RecordReader::Next(Record& record) {
  if (broken_ || pending_.size() - start_ < 5) return false;
  const uint8_t* head = pending_.data() + start_;
  const uint32_t length = uint32_t(head[1]) | uint32_t(head[2]) << 8 | uint32_t(head[3]) << 16 | uint32_t(head[4]) << 24;
  // Checked before the record is complete, because a wrong length would otherwise have the reader
  // collect up to 4 GiB. There is no way to find the next record, so the reader stays broken.
  if (!KnownScanRecordKind(head[0]) || length > kMaxRecordBytes) {
    broken_ = true;
    pending_.clear();
    start_ = 0;
    return false;
  }
  if (pending_.size() - start_ - 5 < length) return false;
  record.kind = head[0];
  // The bytes are copied, so the record stays usable when a later Feed moves the buffer.
  record.bytes.assign(head + 5, head + 5 + length);
  start_ += 5 + length;
  return true;
}

// Ends the collection with `result`. It returns false so that Take can pass that on and stop the
// run; pages handed over earlier are not taken back.
bool PageCollector::Fail(ScanResult result) {
  finished_ = true;
  result_ = result;
  frames_.clear();
  return false;
}

// Expects a frame record, its bytes and a page end, once or three times for each page, and the
// closing record after the last page. Once finished it refuses everything.
bool PageCollector::Take(const Record& record) {
  if (finished_) return false;
  switch (record.kind) {
    // Holds for all following pages until another resolution comes.
    case kResolution: dpi_ = std::max(0, ScanNumberAt(record.bytes, 0)); return true;
    case kFrame: {
      // The exact size matters, since ScanNumberAt would read missing numbers as 0.
      if (inFrame_ || record.bytes.size() != 24 || frames_.size() >= 3) return Fail(ScanResult::kDamaged);
      Frame frame;
      frame.params = {ScanNumberAt(record.bytes, 0), ScanNumberAt(record.bytes, 1) != 0, ScanNumberAt(record.bytes, 2),
                      ScanNumberAt(record.bytes, 3), ScanNumberAt(record.bytes, 4), ScanNumberAt(record.bytes, 5)};
      const FrameParams& p = frame.params;
      if (p.bytesPerLine <= 0 || p.pixelsPerLine <= 0) return Fail(ScanResult::kDamaged);
      // 100 lines of 300 bytes make 30000 expected bytes. Without a positive line count the size
      // is unknown, -1, and only the general limit applies.
      expected_ = p.lines > 0 ? int64_t(p.lines) * p.bytesPerLine : -1;
      if (expected_ > kMaxFrameBytes) return Fail(ScanResult::kTooLarge);
      // At most 4 MiB are set aside on the strength of the announcement; beyond that the buffer
      // grows with the bytes that really come.
      if (expected_ > 0) frame.bytes.reserve(size_t(std::min<int64_t>(expected_, int64_t(1) << 22)));
      frames_.push_back(std::move(frame));
      inFrame_ = true;
      lastPercent_ = -1;
      return true;
    }
    case kBytes: {
      if (!inFrame_) return Fail(ScanResult::kDamaged);
      std::vector<uint8_t>& bytes = frames_.back().bytes;
      const int64_t limit = expected_ > 0 ? expected_ : kMaxFrameBytes;
      // More bytes than announced is damage; with no announced size it means that the picture is
      // too large.
      if (int64_t(bytes.size() + record.bytes.size()) > limit)
        return Fail(expected_ > 0 ? ScanResult::kDamaged : ScanResult::kTooLarge);
      bytes.insert(bytes.end(), record.bytes.begin(), record.bytes.end());
      // Progress needs a known size and is reported only when the whole percentage changes: 15000
      // of 30000 bytes give 50. Starting from -1 lets 0 through as well.
      if (progress_ && expected_ > 0) {
        const int percent = int(int64_t(bytes.size()) * 100 / expected_);
        if (percent != lastPercent_) progress_(lastPercent_ = percent);
      }
      return true;
    }
    // Closes the running frame, so one comes after every colour pass; only the one after a frame
    // marked as the last builds the picture.
    case kPageEnd: {
      inFrame_ = false;
      if (frames_.empty()) return Fail(ScanResult::kDamaged);
      if (!frames_.back().params.lastFrame) return true;  // the next pass follows
      RgbImage image = FramesToRgb(frames_);
      // Emptied before the page goes out, so that the next page starts afresh and the closing
      // record finds nothing left over.
      frames_.clear();
      if (image.Empty()) return Fail(ScanResult::kDamaged);
      if (++pages_ > kMaxScanPages) return Fail(ScanResult::kTooLarge);
      image.dpi = dpi_;
      if (page_) page_(std::move(image));
      return true;
    }
    case kFailure: {
      const int32_t code = ScanNumberAt(record.bytes, 0);
      // A failure record carrying the code of success or an unknown number counts as a read
      // failure, so it can never end as kDone. The test needs kDone to stay the lowest and
      // kHelperLost the highest code.
      const bool known = code > int32_t(ScanResult::kDone) && code <= int32_t(ScanResult::kHelperLost);
      return Fail(known ? ScanResult(code) : ScanResult::kReadFailed);
    }
    case kDone:
      // The helper may not finish in the middle of a page.
      if (inFrame_ || !frames_.empty()) return Fail(ScanResult::kDamaged);
      finished_ = true;
      result_ = ScanResult::kDone;
      return true;
    default: return Fail(ScanResult::kDamaged);
  }
}

}  // namespace wire

// ---- the helper process ----------------------------------------------------------------------

namespace {

struct ScanHelperState {
  std::mutex lock;
  std::filesystem::path program;
};

// Never destroyed: a lookup still running when the program ends may read it.
ScanHelperState& ScanHelper() {
  static ScanHelperState* state = new ScanHelperState;
  return *state;
}

// One run of the helper: its standard input and output are our end of a socket pair, so
// that writing to a helper that has gone never raises a signal here.
class ScanHelperRun {
 public:
  // When anything fails the object is left not started, and Stop then has nothing to do.
  explicit ScanHelperRun(const std::vector<std::string>& args) {
    const std::filesystem::path program = HelperProgram();
    if (::access(program.c_str(), X_OK) != 0) return;
    int ends[2];
    // Both ends close on exec; the copies made below for descriptors 0 and 1 do not, so the helper
    // holds just those. Our copy of its end is closed after the start, otherwise the end of its
    // output would never be seen here.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], 0);
    posix_spawn_file_actions_adddup2(&actions, ends[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> all{program.string()};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // These pointers lead into the strings of `all`, which must not change or go before
    // posix_spawn returns.
    for (std::string& arg : all) argv.push_back(arg.data());
    argv.push_back(nullptr);
    const int spawned = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(ends[1]);
    if (spawned != 0) {
      // The value is unspecified after a failed start, and Stop would wait for or kill whatever
      // process it names.
      pid_ = -1;
      ::close(ends[0]);
      return;
    }
    fd_ = ends[0];
  }
  ~ScanHelperRun() { Stop(); }
  ScanHelperRun(const ScanHelperRun&) = delete;
  ScanHelperRun& operator=(const ScanHelperRun&) = delete;

  bool Started() const { return fd_ >= 0; }

  // Waits up to `waitMs` for bytes and hands them to `reader`; false when the helper has
  // closed its end (or the wait failed), true otherwise (also when nothing came).
  bool Read(wire::RecordReader& reader, int waitMs) {
    if (fd_ < 0) return false;
    pollfd wait{fd_, POLLIN, 0};
    const int ready = ::poll(&wait, 1, waitMs);
    // An interrupted wait is no failure; the caller simply tries again.
    if (ready < 0) return errno == EINTR;
    if (ready == 0) return true;
    uint8_t buffer[64 * 1024];
    const ssize_t got = ::recv(fd_, buffer, sizeof buffer, 0);
    if (got < 0) return errno == EINTR || errno == EAGAIN;
    // Zero bytes from a stream socket mean that the other end is closed.
    if (got == 0) return false;
    reader.Feed(buffer, size_t(got));
    return true;
  }

  // Asks the helper to stop (a byte and the end of its input), gives it a moment to
  // cancel its device, then ends it.
  void Stop() {
    if (fd_ >= 0) {
      const char stop = 'x';
      (void)::send(fd_, &stop, 1, MSG_NOSIGNAL | MSG_DONTWAIT);
      ::shutdown(fd_, SHUT_WR);
    }
    // Takes up to 1.5 seconds for a helper that does not leave by itself. A second call does
    // nothing, since both members are reset.
    if (pid_ > 0) {
      const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
      int status = 0;
      pid_t done = 0;
      while ((done = ::waitpid(pid_, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < until) {
        // Its last records are read away so that it never blocks writing them.
        uint8_t sink[64 * 1024];
        // Sleeps 2 ms only when nothing was there to read, so a helper with much to write is
        // drained without delay.
        if (fd_ < 0 || ::recv(fd_, sink, sizeof sink, MSG_DONTWAIT) <= 0) ::usleep(2000);
      }
      // Still running: it is killed, and the second, blocking wait collects it so that no zombie
      // remains.
      if (done == 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, &status, 0);
      }
      pid_ = -1;
    }
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  pid_t pid_ = -1;
  int fd_ = -1;
};

// Runs the helper with `args` and hands every record to `take` until the helper's "done",
// a failure, `take` returning false, the helper ending or `timeoutMs` (<0: none) passing.
// True when the helper said it was done.
bool RunScanHelper(const std::vector<std::string>& args, int timeoutMs, const std::function<bool(const wire::Record&)>& take,
               const std::atomic<bool>* cancel = nullptr, bool* cancelled = nullptr) {
  ScanHelperRun run(args);
  if (!run.Started()) return false;
  wire::RecordReader reader;
  wire::Record record;
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
  for (;;) {
    // Everything already received is handled before cancelling or the time limit is looked at, so
    // a "done" that has arrived wins over both.
    while (reader.Next(record)) {
      // `take` has the last word: a collector that finds a page incomplete turns the helper's
      // "done" into false.
      if (record.kind == wire::kDone) return take(record);
      if (!take(record) || record.kind == wire::kFailure) return false;
    }
    if (reader.Broken()) return false;
    if (cancel && cancel->load()) {
      if (cancelled) *cancelled = true;
      return false;
    }
    if (timeoutMs >= 0 && std::chrono::steady_clock::now() >= until) return false;
    // Waiting in steps of 50 ms sets how soon a cancel or the time limit is noticed.
    if (!run.Read(reader, 50)) {
      // The last bytes before the end are still to be taken.
      while (reader.Next(record)) {
        if (record.kind == wire::kDone) return take(record);
        if (!take(record) || record.kind == wire::kFailure) return false;
      }
      // The helper closed its end without a closing record.
      return false;
    }
  }
}

// Each zero byte ends a part, so empty parts are kept and an unfinished tail is dropped: a 0 0 b 0
// c gives "a", "" and "b".
std::vector<std::string> ScanZeroSeparated(const std::vector<uint8_t>& bytes) {
  std::vector<std::string> parts;
  std::string current;
  for (uint8_t byte : bytes) {
    if (byte == 0) {
      parts.push_back(std::move(current));
      current.clear();
    } else {
      current.push_back(char(byte));
    }
  }
  return parts;
}

}  // namespace

void SetHelperProgram(const std::filesystem::path& program) {
  std::lock_guard guard(ScanHelper().lock);
  ScanHelper().program = program;
}

// An empty setting means the helper beside the executable. ProgramFolder takes its own lock while
// this one is held, which cannot deadlock because the path functions never ask for this one.
std::filesystem::path HelperProgram() {
  std::lock_guard guard(ScanHelper().lock);
  return ScanHelper().program.empty() ? kv::ProgramFolder() / "kolvane-scan" : ScanHelper().program;
}

bool IsAvailable() {
  // What the probe reports does not matter, only that it finishes within 15 seconds without a
  // failure.
  return RunScanHelper({"probe"}, 15000, [](const wire::Record&) { return true; });
}

// All or nothing: on failure `devices` is emptied, and devices already read are dropped.
bool ListDevices(std::vector<DeviceInfo>& devices, int timeoutMs) {
  std::vector<DeviceInfo> found;
  const bool done = RunScanHelper({"list"}, timeoutMs, [&found](const wire::Record& record) {
    if (record.kind != wire::kDevice) return record.kind == wire::kDone;
    std::vector<std::string> parts = ScanZeroSeparated(record.bytes);
    // Vendor, model and type may be empty, but not the name, by which the device is addressed
    // later. One bad record refuses the whole list.
    if (parts.size() != 4 || parts[0].empty()) return false;
    found.push_back({parts[0], parts[1], parts[2], parts[3]});
    return true;
  });
  devices = done ? std::move(found) : std::vector<DeviceInfo>();
  return done;
}

// `choices` is replaced only on success and otherwise keeps what it held.
bool ReadChoices(const std::string& device, DeviceChoices& choices) {
  DeviceChoices read;
  const bool done = RunScanHelper({"choices", device}, 15000, [&read](const wire::Record& record) {
    if (record.kind == wire::kChoice) {
      std::vector<std::string> parts = ScanZeroSeparated(record.bytes);
      if (parts.empty()) return false;
      std::vector<std::string> values(parts.begin() + 1, parts.end());
      // The first part is the option's name, the rest its values; names other than these two are
      // passed over.
      if (parts[0] == "mode") read.modes = std::move(values);
      if (parts[0] == "source") read.sources = std::move(values);
      return true;
    }
    if (record.kind == wire::kRange) {
      read.minResolution = wire::ScanNumberAt(record.bytes, 0);
      read.maxResolution = wire::ScanNumberAt(record.bytes, 1);
      read.resolution = wire::ScanNumberAt(record.bytes, 2);
      return true;
    }
    if (record.kind == wire::kArea) {
      // In the order of the numbers in the record; negative ones become 0.
      int* const fields[] = {&read.areaWidth, &read.areaHeight, &read.areaLeft,
                             &read.areaTop,   &read.areaRight,  &read.areaBottom};
      for (size_t i = 0; i < 6; ++i) *fields[i] = std::max(0, wire::ScanNumberAt(record.bytes, i));
      return true;
    }
    return record.kind == wire::kDone;
  });
  if (done) choices = std::move(read);
  return done;
}

bool IsFeederSource(const std::string& source) {
  std::string lower(source);
  // tolower is undefined for negative values, hence the unsigned char for letters outside ASCII.
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  // Looks for a part of the name: "ADF Duplex" and "Document Feeder" are feeders, "Flatbed" is
  // not.
  return lower.find("feeder") != std::string::npos || lower.find("adf") != std::string::npos;
}

namespace {
// Tenths of a millimetre as the helper reads millimetres, whatever the program's locale.
std::string Millimetres(int tenths) {
  // The sign is set separately because -5 / 10 is 0 and would lose it: -5 gives "-0.5", 2159 gives
  // "215.9".
  const int whole = std::abs(tenths);
  return (tenths < 0 ? "-" : "") + std::to_string(whole / 10) + "." + std::to_string(whole % 10);
}
}  // namespace

// Empty or zero settings are left out, so the helper is told nothing about them.
ScanRequest MakeScanRequest(const std::string& device, const ScanSettings& settings) {
  ScanRequest request;
  request.device = device;
  if (!settings.mode.empty()) request.options.emplace_back("mode", settings.mode);
  if (!settings.source.empty()) request.options.emplace_back("source", settings.source);
  if (settings.resolution > 0) request.options.emplace_back("resolution", std::to_string(settings.resolution));
  // The area is sent whole or not at all. Left 100 and width 2000 give "10.0" for tl-x and "210.0"
  // for br-x.
  if (settings.width > 0 && settings.height > 0) {
    // The corners as the device names them: top left first, so that the bottom right is
    // never set left of or above it.
    request.options.emplace_back("tl-x", Millimetres(settings.left));
    request.options.emplace_back("tl-y", Millimetres(settings.top));
    request.options.emplace_back("br-x", Millimetres(settings.left + settings.width));
    request.options.emplace_back("br-y", Millimetres(settings.top + settings.height));
  }
  request.feeder = IsFeederSource(settings.source);
  return request;
}

// Blocks until the scan is over; `page` and `progress` are called on the calling thread. Pages
// delivered before a failure or a cancel remain with the caller.
ScanResult Scan(const ScanRequest& request, const std::function<void(RgbImage&&)>& page,
                const std::function<void(int)>& progress, const std::atomic<bool>* cancel) {
  std::vector<std::string> args{"scan", request.device, request.feeder ? "feeder" : "single"};
  for (const auto& [name, value] : request.options) args.push_back(name + "=" + value);
  wire::PageCollector pages(page, progress);
  bool cancelled = false;
  // Tested here because RunScanHelper's plain false would make a missing helper look like a lost
  // one.
  if (::access(HelperProgram().c_str(), X_OK) != 0) return ScanResult::kNoScanner;
  // No time limit, as a scan may take long; only the helper itself or `cancel` ends it. The return
  // value is not needed, since the collector knows the outcome.
  RunScanHelper(args, -1, [&pages](const wire::Record& record) { return pages.Take(record); }, cancel, &cancelled);
  // Asked first, because a cancelled run leaves the collector unfinished and would be reported as
  // a lost helper.
  if (cancelled) return ScanResult::kCancelled;
  if (!pages.Finished()) return ScanResult::kHelperLost;
  return pages.Result();
}

// The text for the user; empty for success and for a value outside the enumeration.
std::string ScanResultText(ScanResult result) {
  switch (result) {
    case ScanResult::kDone: return {};
    case ScanResult::kNoScanner: return "Der Scanner-Treiber kann nicht geladen werden.";
    case ScanResult::kOpenFailed: return "Der Scanner kann nicht geöffnet werden.";
    case ScanResult::kStartFailed: return "Der Scanner kann nicht mit dem Einlesen beginnen.";
    case ScanResult::kNoFormat: return "Der Scanner meldet kein Bildformat.";
    case ScanResult::kReadFailed: return "Das Bild konnte nicht vom Scanner gelesen werden.";
    case ScanResult::kTooLarge: return "Das Bild des Scanners ist zu groß.";
    case ScanResult::kDamaged: return "Das Bild des Scanners ist beschädigt.";
    case ScanResult::kCancelled: return "Das Einlesen wurde abgebrochen.";
    case ScanResult::kHelperLost: return "Die Verbindung zum Scanner ist abgebrochen.";
  }
  return {};
}

}  // namespace kv::scan

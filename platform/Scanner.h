#pragma once
// Scanners through SANE, for every program of the suite. SANE itself is only ever loaded
// by our helper program "kolvane-scan" beside the programs: it lists the devices, reads a
// device's choices and scans, and streams what it gets over a socket as records (a kind
// byte, a 32-bit length, the bytes). The programs read that stream with bounds and turn
// the frames into 24-bit RGB pictures, whatever the device delivers (gray or colour, 1, 8
// or 16 bits per sample, one frame or three separate passes). No thread of SANE ever runs
// inside a program: a cancelled scan ends the helper, and a helper that dies ends its scan.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/ScanWire.h"

namespace kv::scan {

// One frame as the device describes it.
struct FrameParams {
  enum Kind : int { kGray = 0, kRgb = 1, kRed = 2, kGreen = 3, kBlue = 4 };
  int kind = kGray;
  bool lastFrame = true;
  int bytesPerLine = 0;
  int pixelsPerLine = 0;
  int lines = 0;  // negative: unknown before the end, as many as the data hold
  int depth = 8;  // bits per sample: 1, 8 or 16
};

struct Frame {
  FrameParams params;
  std::vector<uint8_t> bytes;
};

// A picture with rows top-down and the samples red, green, blue of each pixel packed.
struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;
  int dpi = 0;  // the device's resolution, 0 when it has none
  bool Empty() const { return width <= 0 || height <= 0; }
};

// The largest picture taken from a device, in pixels.
constexpr int64_t kMaxScanPixels = int64_t(1) << 28;
// The bytes one frame may hold: three 16-bit samples per pixel of the largest picture.
constexpr int64_t kMaxFrameBytes = kMaxScanPixels * 6;
// Pages read off one feeder at most: a feeder that never reports itself empty ends here.
constexpr int kMaxScanPages = 500;

// The frames of one picture as 24-bit RGB: a gray frame or one RGB frame alone, or a
// red, a green and a blue frame of one size. Gray and colour samples of 1 bit are black
// or white (a set gray bit is black, a set colour bit full intensity); 16-bit samples in
// the machine's byte order keep their high byte. Empty for frames that describe no such
// picture (unknown kind or depth, lines longer than their bytes, missing or mismatched
// passes, too large).
RgbImage FramesToRgb(const std::vector<Frame>& frames);

struct DeviceInfo {
  std::string name;
  std::string vendor;
  std::string model;
  std::string type;
};

// What a device offers for a scan dialog.
struct DeviceChoices {
  std::vector<std::string> modes;
  std::vector<std::string> sources;
  int minResolution = 0, maxResolution = 0;  // 0: the device has no resolution option
  int resolution = 0;                          // its current resolution
  // The size of the glass and the corners of the area set now, in tenths of a
  // millimetre; all 0 when the device sets no area in millimetres.
  int areaWidth = 0, areaHeight = 0;
  int areaLeft = 0, areaTop = 0, areaRight = 0, areaBottom = 0;
};

// The settings of one scan as the user chose them; an empty or zero field keeps the
// device's own.
struct ScanSettings {
  std::string mode;    // "Color", "Gray", ... as the device names them
  std::string source;  // "Flatbed", "Automatic Document Feeder", ...
  int resolution = 0;  // dots per inch
  // The part of the glass to scan, in tenths of a millimetre from its top left corner;
  // a width or height of 0 scans the whole glass.
  int left = 0, top = 0, width = 0, height = 0;
};

struct ScanRequest {
  std::string device;
  // Options by name and value as the device names them ("mode", "source", "resolution",
  // ...), set in this order; one the device does not have is left out.
  std::vector<std::pair<std::string, std::string>> options;
  // Every page until the feeder is empty (kMaxScanPages at most), else one page.
  bool feeder = false;
};

enum class ScanResult {
  kDone,
  kNoScanner,   // no helper program, or SANE cannot be started
  kOpenFailed,  // the device cannot be opened
  kStartFailed,
  kNoFormat,
  kReadFailed,
  kTooLarge,
  kDamaged,     // frames that make no picture
  kCancelled,
  kHelperLost,  // the helper ended in the middle of the scan
};

// A request for `device` with `settings` as the device's options, in the order mode,
// source, resolution, area; a feeder source reads every page.
ScanRequest MakeScanRequest(const std::string& device, const ScanSettings& settings);
// Whether a source name stands for a document feeder ("Automatic Document Feeder", "ADF").
bool IsFeederSource(const std::string& source);

// The helper program; by default "kolvane-scan" in the program's folder.
void SetHelperProgram(const std::filesystem::path& program);
std::filesystem::path HelperProgram();

// Whether SANE can be used at all: the helper runs and starts SANE.
bool IsAvailable();
// The devices SANE offers; false when the helper fails or does not answer within
// `timeoutMs` (then the list is empty).
bool ListDevices(std::vector<DeviceInfo>& devices, int timeoutMs = 15000);
// A device's modes, sources and resolutions; false when it cannot be opened.
bool ReadChoices(const std::string& device, DeviceChoices& choices);
// Scans the request, handing each finished page to `page` and the share of the current
// page read (0..100) to `progress`, both on the calling thread. `cancel` set from any
// thread ends the scan (kCancelled) within a fraction of a second.
ScanResult Scan(const ScanRequest& request, const std::function<void(RgbImage&&)>& page,
                const std::function<void(int)>& progress = {}, const std::atomic<bool>* cancel = nullptr);
// The German reason for a result other than kDone.
std::string ScanResultText(ScanResult result);

namespace wire {

struct Record {
  uint8_t kind = 0;
  std::vector<uint8_t> bytes;
};

// Cuts a stream into records. Feed adds bytes; Next gives the next whole record. A
// record longer than kMaxRecordBytes or of an unknown kind makes the stream broken.
class RecordReader {
 public:
  void Feed(const uint8_t* data, size_t size);
  bool Next(Record& record);
  bool Broken() const { return broken_; }

 private:
  std::vector<uint8_t> pending_;
  size_t start_ = 0;
  bool broken_ = false;
};

// Collects the pages of a scan from its records, with the bounds of one frame
// (kMaxFrameBytes, or its own lines) and of one feeder (kMaxScanPages).
class PageCollector {
 public:
  explicit PageCollector(std::function<void(RgbImage&&)> page, std::function<void(int)> progress = {})
      : page_(std::move(page)), progress_(std::move(progress)) {}
  // Takes one record; false ends the scan with Result().
  bool Take(const Record& record);
  bool Finished() const { return finished_; }
  ScanResult Result() const { return result_; }
  int Pages() const { return pages_; }

 private:
  bool Fail(ScanResult result);
  std::function<void(RgbImage&&)> page_;
  std::function<void(int)> progress_;
  std::vector<Frame> frames_;
  bool inFrame_ = false;
  int64_t expected_ = -1;
  int dpi_ = 0;
  int pages_ = 0;
  int lastPercent_ = -1;
  bool finished_ = false;
  ScanResult result_ = ScanResult::kHelperLost;
};
}  // namespace wire

}  // namespace kv::scan

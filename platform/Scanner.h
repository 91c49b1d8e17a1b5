#pragma once
// Scanners through SANE: the devices SANE offers and one picture acquired from one of
// them, as 24-bit RGB whatever frames the device delivers (gray or colour, 1, 8 or 16
// bits per sample, one frame or three separate passes).
#include <cstdint>
#include <string>
#include <vector>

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
  bool Empty() const { return width <= 0 || height <= 0; }
};

// The largest picture taken from a device, in pixels.
constexpr int64_t kMaxScanPixels = int64_t(1) << 28;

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

// SANE's devices; one session at a time is enough for the program.
class Session {
 public:
  Session();
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  bool IsOpen() const { return open_; }
  // The devices SANE offers now (local ones only).
  std::vector<DeviceInfo> ListDevices();
  // One picture from the named device with its current settings; false (and an empty
  // picture) when the device cannot be opened or the scan fails or is empty.
  bool Acquire(const std::string& deviceName, RgbImage& picture);

 private:
  bool open_ = false;
};

}  // namespace kv::scan

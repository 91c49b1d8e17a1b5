#include "platform/Scanner.h"

#include <sane/sane.h>

#include <algorithm>

namespace kv::scan {

namespace {

// The sample of a pixel in a line, scaled to 8 bits; gray 1-bit samples are inverted.
uint8_t ScanSampleAt(const uint8_t* line, int index, int depth, bool grayBit) {
  switch (depth) {
    case 1: {
      const bool set = (line[index / 8] >> (7 - index % 8)) & 1;
      return (set != grayBit) ? 255 : 0;
    }
    case 8: return line[index];
    default: {
      uint16_t value;
      std::copy_n(line + size_t(index) * 2, 2, reinterpret_cast<uint8_t*>(&value));
      return uint8_t(value >> 8);
    }
  }
}

// Bytes a line of `samples` samples needs at the depth.
int64_t ScanLineBytesNeeded(int64_t samples, int depth) { return depth == 1 ? (samples + 7) / 8 : samples * depth / 8; }

// How many lines the frame holds; 0 when its description does not fit its data.
int ScanFrameLines(const Frame& frame, int samplesPerPixel) {
  const FrameParams& p = frame.params;
  if (p.depth != 1 && p.depth != 8 && p.depth != 16) return 0;
  if (p.pixelsPerLine <= 0 || p.bytesPerLine <= 0) return 0;
  if (ScanLineBytesNeeded(int64_t(p.pixelsPerLine) * samplesPerPixel, p.depth) > p.bytesPerLine) return 0;
  const int64_t available = int64_t(frame.bytes.size()) / p.bytesPerLine;
  const int64_t lines = p.lines < 0 ? available : std::min<int64_t>(p.lines, available);
  if (lines <= 0 || lines * p.pixelsPerLine > kMaxScanPixels) return 0;
  return int(lines);
}

}  // namespace

RgbImage FramesToRgb(const std::vector<Frame>& frames) {
  RgbImage image;
  if (frames.empty()) return image;
  const FrameParams& first = frames.front().params;
  const bool singlePass = first.kind == FrameParams::kGray || first.kind == FrameParams::kRgb;
  if (singlePass && frames.size() != 1) return image;
  if (!singlePass && frames.size() != 3) return image;
  int height = -1;
  // Three passes: each colour once, all of one width; the picture has the lines they all have.
  bool channelSeen[3] = {false, false, false};
  for (const Frame& frame : frames) {
    const int kind = frame.params.kind;
    if (frame.params.pixelsPerLine != first.pixelsPerLine) return image;
    if (!singlePass) {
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
      const uint8_t* line = frame.bytes.data() + size_t(y) * size_t(p.bytesPerLine);
      uint8_t* out = image.rgb.data() + size_t(y) * size_t(image.width) * 3;
      for (int x = 0; x < image.width; ++x) {
        switch (p.kind) {
          case FrameParams::kGray: out[x * 3] = out[x * 3 + 1] = out[x * 3 + 2] = ScanSampleAt(line, x, p.depth, true); break;
          case FrameParams::kRgb:
            for (int c = 0; c < 3; ++c) out[x * 3 + c] = ScanSampleAt(line, x * 3 + c, p.depth, false);
            break;
          default: out[x * 3 + (p.kind - FrameParams::kRed)] = ScanSampleAt(line, x, p.depth, false); break;
        }
      }
    }
  }
  return image;
}

Session::Session() {
  SANE_Int version = 0;
  open_ = sane_init(&version, nullptr) == SANE_STATUS_GOOD;
}

Session::~Session() {
  if (open_) sane_exit();
}

std::vector<DeviceInfo> Session::ListDevices() {
  std::vector<DeviceInfo> devices;
  const SANE_Device** list = nullptr;
  if (!open_ || sane_get_devices(&list, SANE_TRUE) != SANE_STATUS_GOOD || !list) return devices;
  for (int i = 0; list[i]; ++i) {
    const SANE_Device* device = list[i];
    auto text = [](const char* s) { return s ? std::string(s) : std::string(); };
    devices.push_back({text(device->name), text(device->vendor), text(device->model), text(device->type)});
  }
  return devices;
}

bool Session::Acquire(const std::string& deviceName, RgbImage& picture) {
  picture = RgbImage();
  SANE_Handle handle = nullptr;
  if (!open_ || sane_open(deviceName.c_str(), &handle) != SANE_STATUS_GOOD) return false;
  std::vector<Frame> frames;
  bool ok = true;
  int64_t total = 0;
  // Frames come one after another until the device marks the last one; three passes at most.
  while (ok && frames.size() < 3) {
    if (sane_start(handle) != SANE_STATUS_GOOD) {
      ok = false;
      break;
    }
    SANE_Parameters params{};
    if (sane_get_parameters(handle, &params) != SANE_STATUS_GOOD) {
      ok = false;
      break;
    }
    Frame frame;
    frame.params = {int(params.format), params.last_frame != SANE_FALSE, params.bytes_per_line,
                    params.pixels_per_line, params.lines, params.depth};
    SANE_Byte buffer[32768];
    for (;;) {
      SANE_Int length = 0;
      const SANE_Status status = sane_read(handle, buffer, SANE_Int(sizeof buffer), &length);
      if (status == SANE_STATUS_EOF) break;
      if (status != SANE_STATUS_GOOD) {
        ok = false;
        break;
      }
      total += length;
      // A device that never ends would fill the memory: three full passes at most.
      if (total > kMaxScanPixels * 6) {
        ok = false;
        break;
      }
      frame.bytes.insert(frame.bytes.end(), buffer, buffer + length);
    }
    const bool last = frame.params.lastFrame;
    frames.push_back(std::move(frame));
    if (last) break;
  }
  sane_cancel(handle);
  sane_close(handle);
  if (!ok) return false;
  picture = FramesToRgb(frames);
  return !picture.Empty();
}

}  // namespace kv::scan

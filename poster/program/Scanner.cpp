/*
 * Connects the poster program to the scanner functions in kv::scan and converts their types to
 * Qt's. InitSession must have succeeded first: until then Devices gives an empty list, ReadChoices
 * gives false and Acquire gives the text for no scanner. During a scan each finished page is
 * turned into a QImage and passed on at once, and the outcome comes back as text.
 */
#include "poster/program/Scanner.h"

#include <unistd.h>

#include <cmath>

namespace kv::poster {

CScanner::CScanner(std::string helper) : helper_(std::move(helper)) {}

CScanner::~CScanner() = default;

// The first answer is kept in started_, failure included, so later calls neither test the helper
// nor ask again.
bool CScanner::InitSession() {
  if (!started_) {
    if (!helper_.empty()) {
      // A helper that cannot be executed is never handed on; the assignment stores the failure and
      // returns it in one step.
      if (::access(helper_.c_str(), X_OK) != 0) return *(started_ = false);
      kv::scan::SetHelperProgram(helper_);
    }
    started_ = kv::scan::IsAvailable();
  }
  return *started_;
}

std::vector<ScanDevice> CScanner::Devices() {
  std::vector<ScanDevice> devices;
  std::vector<kv::scan::DeviceInfo> found;
  if (!IsDriverLoaded() || !kv::scan::ListDevices(found)) return devices;
  for (const kv::scan::DeviceInfo& d : found) devices.push_back({d.name, d.vendor + " " + d.model});
  return devices;
}

bool CScanner::ReadChoices(const std::string& device, ScanChoices& choices) {
  kv::scan::DeviceChoices read;
  // On failure `choices` is left as the caller passed it.
  if (!IsDriverLoaded() || !kv::scan::ReadChoices(device, read)) return false;
  const auto toList = [](const std::vector<std::string>& values) {
    QStringList list;
    for (const std::string& value : values) list << QString::fromStdString(value);
    return list;
  };
  choices.modes = toList(read.modes);
  choices.sources = toList(read.sources);
  choices.minResolution = read.minResolution;
  choices.maxResolution = read.maxResolution;
  choices.resolution = read.resolution;
  return true;
}

QImage CScanner::ToImage(const kv::scan::RgbImage& picture) {
  if (picture.Empty()) return {};
  QImage image(picture.width, picture.height, QImage::Format_RGB32);
  if (image.isNull()) return {};
  for (int y = 0; y < picture.height; ++y) {
    // Input rows are packed at 3 bytes a pixel without padding: at 100 pixels wide, row 2 starts
    // at byte 600. The size_t factors keep the product from overflowing an int.
    const uint8_t* in = picture.rgb.data() + size_t(y) * size_t(picture.width) * 3;
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < picture.width; ++x) row[x] = qRgb(in[x * 3], in[x * 3 + 1], in[x * 3 + 2]);
  }
  if (picture.dpi > 0) {
    // Qt stores dots per metre: 300 dpi / 0.0254 is 11811.02, rounded to 11811.
    image.setDotsPerMeterX(int(std::lround(picture.dpi / 0.0254)));
    image.setDotsPerMeterY(int(std::lround(picture.dpi / 0.0254)));
  }
  return image;
}

std::string CScanner::Acquire(const ScanRequest& request, const std::function<void(const QImage&)>& page,
                              const std::function<void(int)>& progress, const std::atomic<bool>& cancel) {
  if (!IsDriverLoaded()) return kv::scan::ScanResultText(kv::scan::ScanResult::kNoScanner);
  kv::scan::ScanSettings settings;
  settings.mode = request.mode;
  settings.source = request.source;
  settings.resolution = request.resolution;
  kv::scan::ScanRequest scan = kv::scan::MakeScanRequest(request.device, settings);
  // The caller's further options go behind those made from the settings.
  scan.options.insert(scan.options.end(), request.options.begin(), request.options.end());
  const kv::scan::ScanResult result = kv::scan::Scan(
      scan,
      [&page](kv::scan::RgbImage&& picture) {
        // An empty `page` handler is allowed; the pictures are then dropped.
        if (page) page(ToImage(picture));
      },
      progress, &cancel);
  return kv::scan::ScanResultText(result);
}

}  // namespace kv::poster

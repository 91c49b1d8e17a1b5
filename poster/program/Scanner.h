#pragma once
// The scanner connection of the poster program: the suite's scanner helper
// (platform/Scanner.h) asked for the devices, the choices a device offers, and one page
// or every page of a document feeder, as pictures for the view.
#include <QImage>
#include <QStringList>

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/Scanner.h"

namespace kv::poster {

struct ScanDevice {
  std::string name;   // "test:0"
  std::string label;  // maker and model as the device tells them
};

// What a device offers for the scan dialog.
struct ScanChoices {
  QStringList modes;
  QStringList sources;
  int minResolution = 0, maxResolution = 0;  // 0: the device has no resolution option
  int resolution = 0;                          // its current resolution
};

struct ScanRequest {
  std::string device;
  std::string mode;     // empty: the device's own
  int resolution = 0;   // 0: the device's own
  std::string source;   // empty: the device's own
  // Further options by name and value, as the device names them.
  std::vector<std::pair<std::string, std::string>> options;
};

// Pages read off one feeder at most: a feeder that never reports itself empty ends here.
inline constexpr int kMaxScanPages = kv::scan::kMaxScanPages;

class CScanner {
 public:
  // `helper`: the scanner helper program to use; empty: the suite's own.
  explicit CScanner(std::string helper = {});
  ~CScanner();
  CScanner(const CScanner&) = delete;
  CScanner& operator=(const CScanner&) = delete;

  // Whether the helper runs and SANE starts; asked once.
  bool InitSession();
  bool IsDriverLoaded() const { return started_.value_or(false); }
  std::vector<ScanDevice> Devices();
  bool ReadChoices(const std::string& device, ScanChoices& choices);

  // Reads the pages of a request (with a feeder source every page until the feeder is
  // empty), handing each finished picture to `page` and the share of the current page read
  // (0..100) to `progress`; both are called on the calling thread, which may be any one.
  // Empty on success, else the German reason the scan ended.
  std::string Acquire(const ScanRequest& request, const std::function<void(const QImage&)>& page,
                      const std::function<void(int)>& progress, const std::atomic<bool>& cancel);

  // A scanned picture as the view shows it, with the scan's resolution.
  static QImage ToImage(const kv::scan::RgbImage& picture);

 private:
  std::string helper_;
  std::optional<bool> started_;
};

}  // namespace kv::poster

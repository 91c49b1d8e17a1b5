#pragma once
// A SANE configuration of the tests' own: SANE_CONFIG_DIR points at a folder whose
// "dll.conf" names only the backends a test gives (SANE's test backend, or none) and
// whose "test.conf" sets the test backend's options, so that no real device is ever
// touched. The scanner helper reads them anew at each start; when a test ends, no
// backend is left.
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "platform/Scanner.h"
#include "tests/support/TestSupport.h"

namespace kv::test {

class SaneTestConfig {
 public:
  SaneTestConfig() {
    ::setenv("SANE_CONFIG_DIR", Folder().c_str(), 1);
    Configure("", "");
  }
  ~SaneTestConfig() { Configure("", ""); }
  SaneTestConfig(const SaneTestConfig&) = delete;
  SaneTestConfig& operator=(const SaneTestConfig&) = delete;

  // "test" or nothing as the backends; the test backend's settings after a small colour
  // pattern (20 by 25 mm at 50 dpi) of `devices` devices.
  void Configure(const std::string& backends, const std::string& settings, int devices = 1) const {
    std::ofstream(Folder() / "dll.conf") << backends;
    std::ofstream(Folder() / "test.conf")
        << "number_of_devices " << devices << "\nresolution 50.0\ntl_x 0.0\ntl_y 0.0\nbr_x 20.0\nbr_y 25.0\n"
           "test-picture \"Color pattern\"\n"
        << settings;
  }
  static const std::filesystem::path& Folder() {
    static const TempDir folder;
    return folder.Path();
  }
};

// Scans the request and cancels it from another thread after `delayMs`.
inline kv::scan::ScanResult ScanCancelledAfter(const kv::scan::ScanRequest& request, int delayMs) {
  std::atomic<bool> cancel{false};
  std::thread canceller([&cancel, delayMs] {
    std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
    cancel = true;
  });
  const kv::scan::ScanResult result = kv::scan::Scan(request, {}, {}, &cancel);
  canceller.join();
  return result;
}

}  // namespace kv::test

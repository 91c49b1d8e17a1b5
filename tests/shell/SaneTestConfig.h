#pragma once
// A SANE configuration of the tests' own: SANE_CONFIG_DIR points at a folder whose
// "dll.conf" names only the backends a test gives (SANE's test backend, or none) and
// whose "test.conf" sets the test backend's options, so that no real device is ever
// touched. The scanner helper reads them anew at each start; when a test ends, no
// backend is left.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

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

}  // namespace kv::test

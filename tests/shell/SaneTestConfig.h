#pragma once
// A SANE configuration of the tests' own: SANE_CONFIG_DIR points at a folder whose
// "dll.conf" names only the backends a test gives (SANE's test backend, or none) and
// whose "test.conf" sets the test backend's options, so that no real device is ever
// touched. SANE looks its configuration folder up once per process, so every test uses
// the same folder and only rewrites the files; when a test ends, no backend is left.
#include <dlfcn.h>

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
    KeepTestBackendLoaded();
  }
  ~SaneTestConfig() { Configure("", ""); }
  SaneTestConfig(const SaneTestConfig&) = delete;
  SaneTestConfig& operator=(const SaneTestConfig&) = delete;

  // "test" or nothing as the backends; the test backend's settings after a small colour
  // pattern (20 by 25 mm at 50 dpi) of one device.
  void Configure(const std::string& backends, const std::string& settings) const {
    std::ofstream(Folder() / "dll.conf") << backends;
    std::ofstream(Folder() / "test.conf")
        << "number_of_devices 1\nresolution 50.0\ntl_x 0.0\ntl_y 0.0\nbr_x 20.0\nbr_y 25.0\n"
           "test-picture \"Color pattern\"\n"
        << settings;
  }
  // The test backend keeps a little memory it never frees; SANE unloads it at every
  // exit, after which the leak checker cannot tell whose memory it was. Kept loaded, it
  // stays known and its leaks are suppressed like those of the other system libraries.
  static void KeepTestBackendLoaded() {
    static const bool kept = [] {
      void* sane = dlopen("libsane.so.1", RTLD_LAZY | RTLD_NOLOAD);
      void* init = sane ? dlsym(sane, "sane_init") : nullptr;
      Dl_info info{};
      if (!init || !dladdr(init, &info) || !info.dli_fname) return false;
      const std::filesystem::path backend =
          std::filesystem::path(info.dli_fname).parent_path() / "sane" / "libsane-test.so.1";
      return dlopen(backend.c_str(), RTLD_NOW | RTLD_NODELETE) != nullptr;
    }();
    (void)kept;
  }
  static const std::filesystem::path& Folder() {
    static const TempDir folder;
    return folder.Path();
  }
};

}  // namespace kv::test

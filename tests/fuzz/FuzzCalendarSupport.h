/*
 * Sets up the process on the first call of CalendarFuzzFolder, which redirects the XDG folders,
 * the program folder and the message presenter together. Call it before code that looks up a path
 * or shows a message; later calls return the same folder. The two file helpers copy raw bytes and
 * do not trigger that set-up.
 */
#pragma once
// Shared set-up of the calendar's fuzz targets: a program folder and user folders of
// their own, and message boxes that go nowhere.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/MessageBox.h"
#include "platform/Paths.h"

namespace kv::fuzz {

class SilentMessages : public kv::MessagePresenter {
 public:
  int Show(const kv::MessageRequest& request) override { return kv::DefaultAnswer(request.type); }
};

inline const std::filesystem::path& CalendarFuzzFolder() {
  static const std::filesystem::path folder = [] {
    const auto dir = std::filesystem::temp_directory_path() / ("kv-fuzz-calendar-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "program" / "dictionaries");
    for (const char* sub : {"data", "config"}) std::filesystem::create_directories(dir / sub);
    ::setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    kv::SetProgramFolder(dir / "program");
    // Static because the presenter is handed over by address and must outlive this lambda.
    static SilentMessages silent;
    kv::SetMessagePresenter(&silent);
    return dir;
  }();
  return folder;
}

inline void WriteFuzzFile(const std::filesystem::path& path, const uint8_t* data, size_t size) {
  // Truncating keeps the tail of a longer earlier input out of a shorter one.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

inline std::string ReadFuzzFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace kv::fuzz

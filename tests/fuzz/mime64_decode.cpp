// Decodes arbitrary text as a mail with Base64 sections; whatever the sections name, the
// files land in the work folder, which is emptied after each input.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "output/mail/Mime64Convert.h"

namespace {
char g_folder[64];

void RemoveWorkFolder() { std::filesystem::remove_all(g_folder); }

std::filesystem::path WorkFolder() {
  if (!g_folder[0]) {
    std::snprintf(g_folder, sizeof g_folder, "/tmp/fuzz-mime64-XXXXXX");
    if (!::mkdtemp(g_folder) || ::chdir(g_folder) != 0) std::abort();
    std::atexit(RemoveWorkFolder);
  }
  return std::filesystem::path(g_folder);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::filesystem::path folder = WorkFolder();
  const std::string input = (folder / "mail.txt").string();
  std::FILE* file = std::fopen(input.c_str(), "wb");
  if (!file) std::abort();
  if (size && std::fwrite(data, 1, size, file) != size) std::abort();
  std::fclose(file);
  const char* arguments[] = {"mime64", input.c_str()};
  const int result = Mime64Convert(2, arguments);
  if (result < 0 || result > 3) std::abort();
  // Nothing may land outside the work folder: it is the current folder and names lose
  // their folders.
  for (const auto& entry : std::filesystem::directory_iterator(folder)) std::filesystem::remove_all(entry.path());
  return 0;
}

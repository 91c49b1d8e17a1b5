// Reads arbitrary bytes as an initialisation file, then writes a key into a new section:
// the key must read back and every value readable before must stay as it was.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/Ini.h"

namespace {

std::string g_folder;

void RemoveFolder() {
  std::filesystem::remove_all(g_folder);
}

const std::string& FilePath() {
  static const std::string path = [] {
    std::string folder = (std::filesystem::temp_directory_path() / "kvfuzz-ini-XXXXXX").string();
    if (!::mkdtemp(folder.data())) std::abort();
    g_folder = folder;
    std::atexit(RemoveFolder);
    return folder + "/fuzz.ini";
  }();
  return path;
}

struct Entry {
  std::string section, key, value;
};

std::vector<Entry> Snapshot(const CIni& ini) {
  std::vector<Entry> entries;
  std::vector<std::string> sections, keys;
  ini.ListSections(sections);
  // Names with NUL bytes cannot be asked for through the C-string interface.
  auto askable = [](const std::string& name) { return name.find('\0') == std::string::npos; };
  for (const auto& section : sections) {
    if (!askable(section)) continue;
    ini.ListKeys(section.c_str(), keys);
    for (const auto& key : keys)
      if (askable(key))
        entries.push_back({section, key, ini.GetString(section.c_str(), key.c_str(), "\x01missing")});
  }
  return entries;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& path = FilePath();
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) std::abort();
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);

  CIni ini(path.c_str());
  const std::vector<Entry> before = Snapshot(ini);
  for (const Entry& e : before)
    if (e.value == "\x01missing" || !ini.HasKey(e.section.c_str(), e.key.c_str())) std::abort();

  const char* section = "Fuzz Neu";
  if (ini.HasSection(section)) return 0;
  if (!ini.WriteString(section, "Schlüssel", " Wert ")) std::abort();
  if (ini.GetString("FUZZ NEU", "schlüssel") != "Wert") std::abort();
  for (const Entry& e : before)
    if (ini.GetString(e.section.c_str(), e.key.c_str(), "\x01missing") != e.value) std::abort();
  if (!ini.RemoveSection(section) || ini.HasSection(section)) std::abort();
  return 0;
}

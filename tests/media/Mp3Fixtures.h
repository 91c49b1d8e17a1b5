#pragma once
// MP3 files made on the spot from a tone by sox and lame: 3.7 s of 440 Hz with tags in
// several forms. Empty when either program is missing.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"

namespace kv::test {

inline bool HaveMp3Tools() { return HaveCommand("sox") && HaveCommand("lame"); }

// Into `folder`: "01 Grüße.mp3" (ID3v2 only), "02 Abend.mp3" (ID3v1 only), "03 Bild.mp3"
// (a cover picture of 60 KB), "04 ohne Tag.mp3", "05 Variabel.mp3" (VBR), and in
// "Zugabe/" two more ("06 Zugabe.mp3", "07 Schluss.mp3"); all of album "Äpfel" by
// "Künstlerin" where tagged. False when a file could not be made.
inline bool MakeMp3Folder(const std::filesystem::path& folder) {
  namespace fs = std::filesystem;
  fs::create_directories(folder / "Zugabe");
  const fs::path tone = folder.parent_path() / "tone.wav";
  const fs::path cover = folder.parent_path() / "cover.jpg";
  {
    std::string bytes = "\xFF\xD8\xFF\xE0";
    for (int i = 0; i < 60000; ++i) bytes += char((i * 7919) & 0xFF);
    bytes += "\xFF\xD9";
    WriteFile(cover, bytes);
  }
  int status = -1;
  RunCommand("sox -n -r 44100 -c 1 '" + tone.string() + "' synth 3.7 sine 440 2>&1", &status);
  if (status != 0) return false;
  const std::string tags = " --ta 'Künstlerin' --tl 'Äpfel' ";
  const std::vector<std::pair<std::string, fs::path>> files = {
      {"--id3v2-only --tt 'Grüße'" + tags, folder / "01 Grüße.mp3"},
      {"--id3v1-only --tt 'Abend'" + tags, folder / "02 Abend.mp3"},
      {"--ti '" + cover.string() + "' --tt 'Bild'" + tags, folder / "03 Bild.mp3"},
      {"", folder / "04 ohne Tag.mp3"},
      {"-V 4 --tt 'Variabel'" + tags, folder / "05 Variabel.mp3"},
      {"--tt 'Zugabe'" + tags, folder / "Zugabe" / "06 Zugabe.mp3"},
      {"--tt 'Schluss'" + tags, folder / "Zugabe" / "07 Schluss.mp3"},
  };
  for (const auto& [options, file] : files) {
    RunCommand("lame --quiet " + options + " '" + tone.string() + "' '" + file.string() + "' 2>&1", &status);
    if (status != 0 || !fs::is_regular_file(file)) return false;
  }
  return true;
}

}  // namespace kv::test

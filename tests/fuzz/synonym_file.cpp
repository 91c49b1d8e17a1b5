// Feeds random bytes to the page mapping as "Synonymous.dat" and looks names up in it.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "output/PrinterMapping.h"

// Each input overwrites one file in the temp folder and goes through a fresh list, which is then
// asked for two fixed names, the empty name and the input's own first twelve bytes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::filesystem::path file = [] {
    auto folder = std::filesystem::temp_directory_path() / "kv-fuzz-synonyms";
    std::filesystem::create_directories(folder);
    return folder / "Synonymous.dat";
  }();
  {
    // The inner block closes the stream, so the bytes are written out before the list loads the
    // file.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
  }
  CPrinterMappingList list;
  list.LoadSynonyms(file);
  const std::string probe(reinterpret_cast<const char*>(data), std::min<size_t>(size, 12));
  for (const char* name : {"A4", "us letter ", ""}) list.FindSynonyms(name);
  list.FindSynonyms(probe);
  return 0;
}

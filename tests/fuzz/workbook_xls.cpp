// Feeds random bytes as a binary ".xls" workbook to the workbook reader. Damaged files
// must give false with a German text, never a crash, and what is read keeps its bounds.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "tests/fuzz/FuzzWorkbook.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = "/tmp/kv-fuzz-workbook-" + std::to_string(getpid()) + ".xls";
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
  }
  FuzzReadWorkbook(path);
  return 0;
}

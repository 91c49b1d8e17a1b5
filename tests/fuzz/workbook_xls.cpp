// Feeds random bytes as a binary ".xls" workbook to the workbook reader. Damaged files
// must give false with a German text, never a crash, and what is read keeps its bounds.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "foundation/Workbook.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = "/tmp/kv-fuzz-workbook-" + std::to_string(getpid()) + ".xls";
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
  }
  std::vector<kv::WorkSheet> sheets;
  std::string error;
  if (!kv::ReadWorkbook(path, sheets, error) && error.empty()) __builtin_trap();
  for (const kv::WorkSheet& sheet : sheets) {
    if (sheet.rows.size() > kv::kWorkbookMaxRows) __builtin_trap();
    for (const auto& row : sheet.rows)
      if (row.size() > kv::kWorkbookMaxColumns) __builtin_trap();
  }
  return 0;
}

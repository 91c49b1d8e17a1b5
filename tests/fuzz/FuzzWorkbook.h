#pragma once
// Reads a workbook file as the fuzz targets of the workbook reader do: a failure must
// come with a German text, and what is read must keep the sheets' bounds.
#include <string>
#include <vector>

#include "foundation/Workbook.h"

inline void FuzzReadWorkbook(const std::string& path) {
  std::vector<kv::WorkSheet> sheets;
  std::string error;
  if (!kv::ReadWorkbook(path, sheets, error) && error.empty()) __builtin_trap();
  for (const kv::WorkSheet& sheet : sheets) {
    if (sheet.rows.size() > kv::kWorkbookMaxRows) __builtin_trap();
    for (const auto& row : sheet.rows)
      if (row.size() > kv::kWorkbookMaxColumns) __builtin_trap();
  }
}

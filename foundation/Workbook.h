#pragma once
// Spreadsheet workbooks as tables of text: the older binary ".xls" workbooks (read only)
// and Office Open XML workbooks (read and written). Which kind a file is follows from its
// first bytes, not its name. Every cell comes back as text: numbers in their shortest
// form with a point, dates as "YYYY-MM-DD". Sheets hold at most 65536 rows of 256
// columns (A1:IV65536); cells beyond are left out, so a damaged or hostile file can
// neither exhaust memory nor crash the reader.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace kv {

constexpr size_t kWorkbookMaxRows = 65536;
constexpr size_t kWorkbookMaxColumns = 256;

struct WorkSheet {
  std::string name;
  // Row by row; a row ends with its last non-empty cell, trailing empty rows are left out.
  std::vector<std::vector<std::string>> rows;
};

enum class WorkbookKind { None, Binary, OpenXml };

// The kind by the file's first bytes; None for a missing file or any other content.
WorkbookKind WorkbookKindOf(const std::filesystem::path& path);

// Reads every sheet of the workbook in its order. On failure `error` receives a German
// description and the result is false.
bool ReadWorkbook(const std::filesystem::path& path, std::vector<WorkSheet>& sheets, std::string& error);

// The binary reader runs in a child process with these bounds: processor time, address
// space beyond what the program already holds, and wall-clock time after which the
// program ends it. A child that passes one is ended and its workbook reported as damaged.
struct BinaryWorkbookReaderBounds {
  int cpuSeconds = 20;
  int wallSeconds = 30;
  uint64_t extraAddressSpace = uint64_t(1) << 30;
  // Runs in the child before the workbook is read; null in the program.
  void (*beforeReading)() = nullptr;
};
BinaryWorkbookReaderBounds GetBinaryWorkbookReaderBounds();
void SetBinaryWorkbookReaderBounds(const BinaryWorkbookReaderBounds& bounds);

// Writes the sheets as an Office Open XML workbook, every cell as text. The target is
// replaced only when the whole workbook could be written. Sheet names must be unique,
// at most 31 characters and free of []:*?/\ .
bool WriteWorkbook(const std::filesystem::path& path, const std::vector<WorkSheet>& sheets, std::string& error);

// A cell as a text column of a database takes it: at most 255 characters.
std::string CutToCellText(const std::string& value);

// The sheet of that name (letter case ignored), or null.
const WorkSheet* FindWorkSheet(const std::vector<WorkSheet>& sheets, const std::string& name);

}  // namespace kv

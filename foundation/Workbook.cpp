#include "foundation/Workbook.h"

#include <freexl.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <chrono>
#include <limits>
#include <mutex>

#include "foundation/ZipArchive.h"
#include "platform/AtomicFile.h"
#include "platform/RegularFile.h"
#include "platform/Text.h"

// Present only in programs built with a sanitizer.
extern "C" void __sanitizer_set_death_callback(void (*callback)(void)) __attribute__((weak));

namespace kv {

namespace {

// All cell text of one workbook together; more is taken as a damaged file.
constexpr size_t kMaxWorkbookText = size_t(64) << 20;
// One part of an Office Open XML workbook, unpacked.
constexpr uint64_t kMaxPartBytes = uint64_t(64) << 20;
constexpr size_t kMaxSheets = 256;

const char* const kNotAWorkbook = "Die Datei ist keine Excel-Arbeitsmappe oder sie ist beschädigt.";
const char* const kTooLarge = "Die Excel-Arbeitsmappe ist zu groß.";
const char* const kReadTooLong =
    "Das Lesen der Excel-Arbeitsmappe dauerte zu lange und wurde abgebrochen. Die Datei ist vermutlich beschädigt.";

std::mutex g_boundsMutex;
BinaryWorkbookReaderBounds g_bounds;

// Cells go into the sheet through here, which keeps the bounds.
class SheetFiller {
 public:
  SheetFiller(WorkSheet& sheet, size_t& total) : sheet_(sheet), total_(total) {}
  // False when the workbook grows beyond its bound.
  bool Set(size_t row, size_t column, std::string text) {
    if (text.empty() || row >= kWorkbookMaxRows || column >= kWorkbookMaxColumns) return true;
    total_ += text.size() + 1;
    if (total_ > kMaxWorkbookText) return false;
    if (sheet_.rows.size() <= row) sheet_.rows.resize(row + 1);
    auto& cells = sheet_.rows[row];
    if (cells.size() <= column) cells.resize(column + 1);
    cells[column] = std::move(text);
    return true;
  }

 private:
  WorkSheet& sheet_;
  size_t& total_;
};

std::string NumberText(double value) {
  if (!std::isfinite(value)) return {};
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  if (result.ec != std::errc()) return {};
  return std::string(buffer, result.ptr);
}

// ---- binary workbooks ------------------------------------------------------------------

bool ReadBinaryHere(const std::filesystem::path& path, std::vector<WorkSheet>& sheets, std::string& error) {
  const void* handle = nullptr;
  if (freexl_open(path.c_str(), &handle) != FREEXL_OK) {
    if (handle) freexl_close(handle);
    error = kNotAWorkbook;
    return false;
  }
  struct Closer {
    const void* handle;
    ~Closer() { freexl_close(handle); }
  } closer{handle};
  unsigned int protectedSheets = 0;
  if (freexl_get_info(handle, FREEXL_BIFF_PASSWORD, &protectedSheets) == FREEXL_OK &&
      protectedSheets == FREEXL_BIFF_PASSWORD) {
    error = "Die Excel-Arbeitsmappe ist mit einem Kennwort geschützt.";
    return false;
  }
  unsigned int count = 0;
  if (freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK) {
    error = kNotAWorkbook;
    return false;
  }
  size_t total = 0;
  for (unsigned int index = 0; index < count && index < kMaxSheets; ++index) {
    WorkSheet sheet;
    const char* name = nullptr;
    if (freexl_get_worksheet_name(handle, (unsigned short)index, &name) == FREEXL_OK && name) sheet.name = name;
    unsigned int rows = 0;
    unsigned short columns = 0;
    if (freexl_select_active_worksheet(handle, (unsigned short)index) != FREEXL_OK ||
        freexl_worksheet_dimensions(handle, &rows, &columns) != FREEXL_OK) {
      error = kNotAWorkbook;
      return false;
    }
    SheetFiller filler(sheet, total);
    const unsigned int lastRow = std::min<unsigned int>(rows, kWorkbookMaxRows);
    const unsigned short lastColumn = (unsigned short)std::min<size_t>(columns, kWorkbookMaxColumns);
    for (unsigned int row = 0; row < lastRow; ++row)
      for (unsigned short column = 0; column < lastColumn; ++column) {
        FreeXL_CellValue cell{};
        if (freexl_get_cell_value(handle, row, column, &cell) != FREEXL_OK) continue;
        std::string text;
        switch (cell.type) {
          case FREEXL_CELL_INT: text = std::to_string(cell.value.int_value); break;
          case FREEXL_CELL_DOUBLE: text = NumberText(cell.value.double_value); break;
          case FREEXL_CELL_TEXT:
          case FREEXL_CELL_SST_TEXT:
          case FREEXL_CELL_DATE:
          case FREEXL_CELL_DATETIME:
          case FREEXL_CELL_TIME:
            if (cell.value.text_value) text = cell.value.text_value;
            break;
          default: break;
        }
        if (!filler.Set(row, column, std::move(text))) {
          error = kTooLarge;
          return false;
        }
      }
    sheets.push_back(std::move(sheet));
  }
  return true;
}

// The binary reader runs in a child process: the library has faults on some damaged
// files (reads and writes outside its buffers), which must not reach the program. The
// child sends the sheets through a pipe, each string with its length before it.
void PutNumber(std::string& out, uint32_t value) { out.append(reinterpret_cast<const char*>(&value), sizeof value); }
void PutText(std::string& out, const std::string& text) {
  PutNumber(out, uint32_t(text.size()));
  out += text;
}

class Taker {
 public:
  explicit Taker(const std::string& bytes) : bytes_(bytes) {}
  bool Number(uint32_t& value) {
    if (bytes_.size() - pos_ < sizeof value) return false;
    std::memcpy(&value, bytes_.data() + pos_, sizeof value);
    pos_ += sizeof value;
    return true;
  }
  bool Text(std::string& text) {
    uint32_t size = 0;
    if (!Number(size) || bytes_.size() - pos_ < size) return false;
    text.assign(bytes_, pos_, size);
    pos_ += size;
    return true;
  }

 private:
  const std::string& bytes_;
  size_t pos_ = 0;
};

// The address space the process holds now, from the kernel's count of its pages.
uint64_t AddressSpaceInUse() {
  unsigned long long pages = 0;
  if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(statm, "%llu", &pages) != 1) pages = 0;
    std::fclose(statm);
  }
  return uint64_t(pages) * uint64_t(sysconf(_SC_PAGESIZE));
}

// In the child: processor time and address space are bounded, so that a damaged workbook
// that sends the library into a loop or a runaway allocation ends the child.
void LimitReaderChild(const BinaryWorkbookReaderBounds& bounds) {
  if (bounds.cpuSeconds > 0) {
    const rlimit cpu{rlim_t(bounds.cpuSeconds), rlim_t(bounds.cpuSeconds) + 1};
    setrlimit(RLIMIT_CPU, &cpu);
  }
  if (bounds.extraAddressSpace > 0) {
    const rlim_t limit = rlim_t(AddressSpaceInUse() + bounds.extraAddressSpace);
    const rlimit space{limit, limit};
    setrlimit(RLIMIT_AS, &space);
  }
}

// Reads the child's output until it closes the pipe; false when the deadline passed first.
bool ReadUntilClosed(int fd, std::chrono::steady_clock::time_point deadline, std::string& bytes, bool& tooMuch) {
  char buffer[65536];
  while (true) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd ready{fd, POLLIN, 0};
    const int polled = poll(&ready, 1, int(std::min<int64_t>(left.count(), 60000)));
    if (polled < 0 && errno == EINTR) continue;
    if (polled < 0) return true;
    if (polled == 0) continue;
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return true;
    if (bytes.size() > 2 * kMaxWorkbookText + (size_t(16) << 20)) tooMuch = true;
    if (!tooMuch) bytes.append(buffer, size_t(got));
  }
}

bool ReadBinary(const std::filesystem::path& path, std::vector<WorkSheet>& sheets, std::string& error) {
  const BinaryWorkbookReaderBounds bounds = GetBinaryWorkbookReaderBounds();
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) {
    error = kNotAWorkbook;
    return false;
  }
  const pid_t child = fork();
  if (child < 0) {
    close(fds[0]);
    close(fds[1]);
    error = kNotAWorkbook;
    return false;
  }
  if (child == 0) {
    close(fds[0]);
    // A fault in the child is the parent's "damaged file", not a crash of the process a
    // sanitizer or fuzzer watches.
    if (__sanitizer_set_death_callback) __sanitizer_set_death_callback(nullptr);
    LimitReaderChild(bounds);
    if (bounds.beforeReading) bounds.beforeReading();
    std::vector<WorkSheet> read;
    std::string message;
    const bool ok = ReadBinaryHere(path, read, message);
    std::string out;
    PutNumber(out, ok ? 1 : 0);
    PutText(out, message);
    PutNumber(out, uint32_t(read.size()));
    for (const WorkSheet& sheet : read) {
      PutText(out, sheet.name);
      PutNumber(out, uint32_t(sheet.rows.size()));
      for (const auto& row : sheet.rows) {
        PutNumber(out, uint32_t(row.size()));
        for (const std::string& cell : row) PutText(out, cell);
      }
    }
    for (size_t done = 0; done < out.size();) {
      const ssize_t written = write(fds[1], out.data() + done, out.size() - done);
      if (written <= 0) _exit(1);
      done += size_t(written);
    }
    _exit(0);
  }
  close(fds[1]);
  std::string bytes;
  bool tooMuch = false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(std::max(bounds.wallSeconds, 1));
  const bool closed = ReadUntilClosed(fds[0], deadline, bytes, tooMuch);
  // A child still busy at the deadline is ended.
  if (!closed) kill(child, SIGKILL);
  close(fds[0]);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (!closed || (WIFSIGNALED(status) && WTERMSIG(status) == SIGXCPU)) {
    error = kReadTooLong;
    return false;
  }
  if (tooMuch || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    error = kNotAWorkbook;
    return false;
  }
  Taker take(bytes);
  uint32_t ok = 0, count = 0;
  if (!take.Number(ok) || !take.Text(error) || !take.Number(count) || count > kMaxSheets) {
    error = kNotAWorkbook;
    return false;
  }
  if (!ok) {
    if (error.empty()) error = kNotAWorkbook;
    return false;
  }
  for (uint32_t s = 0; s < count; ++s) {
    WorkSheet sheet;
    uint32_t rows = 0;
    if (!take.Text(sheet.name) || !take.Number(rows) || rows > kWorkbookMaxRows) {
      error = kNotAWorkbook;
      return false;
    }
    sheet.rows.resize(rows);
    for (auto& row : sheet.rows) {
      uint32_t cells = 0;
      if (!take.Number(cells) || cells > kWorkbookMaxColumns) {
        error = kNotAWorkbook;
        return false;
      }
      row.resize(cells);
      for (std::string& cell : row)
        if (!take.Text(cell)) {
          error = kNotAWorkbook;
          return false;
        }
    }
    sheets.push_back(std::move(sheet));
  }
  return true;
}

// ---- Office Open XML workbooks ------------------------------------------------------------

struct XmlDoc {
  xmlDocPtr doc = nullptr;
  ~XmlDoc() {
    if (doc) xmlFreeDoc(doc);
  }
};

bool ParseXml(const std::string& bytes, XmlDoc& out) {
  if (bytes.size() > size_t(std::numeric_limits<int>::max())) return false;
  // No network, no entities from outside, no DTD loading.
  out.doc = xmlReadMemory(bytes.data(), int(bytes.size()), nullptr, nullptr,
                          XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  return out.doc && xmlDocGetRootElement(out.doc);
}

bool IsElement(xmlNodePtr node, const char* name) {
  return node && node->type == XML_ELEMENT_NODE && node->name &&
         std::strcmp(reinterpret_cast<const char*>(node->name), name) == 0;
}

std::string Attribute(xmlNodePtr node, const char* name) {
  // Attributes are matched by their local name, whatever their prefix.
  for (xmlAttrPtr attr = node->properties; attr; attr = attr->next)
    if (attr->name && std::strcmp(reinterpret_cast<const char*>(attr->name), name) == 0) {
      xmlChar* value = xmlNodeListGetString(node->doc, attr->children, 1);
      std::string text = value ? reinterpret_cast<const char*>(value) : "";
      xmlFree(value);
      return text;
    }
  return {};
}

xmlNodePtr Child(xmlNodePtr node, const char* name) {
  for (xmlNodePtr child = node ? node->children : nullptr; child; child = child->next)
    if (IsElement(child, name)) return child;
  return nullptr;
}

// The text of every <t> below the node (rich text runs are joined), without phonetic runs.
void CollectText(xmlNodePtr node, std::string& out, size_t limit) {
  for (xmlNodePtr child = node->children; child && out.size() < limit; child = child->next) {
    if (child->type != XML_ELEMENT_NODE) continue;
    if (IsElement(child, "rPh")) continue;
    if (IsElement(child, "t")) {
      xmlChar* value = xmlNodeGetContent(child);
      if (value) out += reinterpret_cast<const char*>(value);
      xmlFree(value);
    } else {
      CollectText(child, out, limit);
    }
  }
}

std::string NodeText(xmlNodePtr node) {
  xmlChar* value = node ? xmlNodeGetContent(node) : nullptr;
  std::string text = value ? reinterpret_cast<const char*>(value) : "";
  xmlFree(value);
  return text;
}

// "B7" gives column 1 and row 6; false for anything else.
bool ParseCellReference(const std::string& ref, size_t& row, size_t& column) {
  size_t i = 0, col = 0;
  while (i < ref.size() && std::isalpha(static_cast<unsigned char>(ref[i]))) {
    col = col * 26 + size_t(std::toupper(static_cast<unsigned char>(ref[i])) - 'A' + 1);
    if (col > 100000) return false;
    ++i;
  }
  if (i == 0 || i == ref.size()) return false;
  size_t r = 0;
  for (; i < ref.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(ref[i]))) return false;
    r = r * 10 + size_t(ref[i] - '0');
    if (r > 10000000) return false;
  }
  if (r == 0) return false;
  row = r - 1;
  column = col - 1;
  return true;
}

// "worksheets/sheet1.xml" relative to "xl/", or "/xl/worksheets/sheet1.xml".
std::string PartName(const std::string& target) {
  if (!target.empty() && target[0] == '/') return target.substr(1);
  return "xl/" + target;
}

bool ReadOpenXml(const std::filesystem::path& path, std::vector<WorkSheet>& sheets, std::string& error) {
  ZipReader zip(path);
  std::string workbookXml, relsXml;
  XmlDoc workbook, rels;
  if (!zip.IsOpen() || !zip.ReadEntry("xl/workbook.xml", workbookXml, kMaxPartBytes) ||
      !zip.ReadEntry("xl/_rels/workbook.xml.rels", relsXml, kMaxPartBytes) || !ParseXml(workbookXml, workbook) ||
      !ParseXml(relsXml, rels)) {
    error = kNotAWorkbook;
    return false;
  }
  std::vector<std::pair<std::string, std::string>> targets;  // id, part
  for (xmlNodePtr node = xmlDocGetRootElement(rels.doc)->children; node; node = node->next)
    if (IsElement(node, "Relationship")) targets.emplace_back(Attribute(node, "Id"), Attribute(node, "Target"));

  size_t total = 0;
  std::vector<std::string> shared;
  std::string sharedXml;
  if (zip.HasEntry("xl/sharedStrings.xml")) {
    XmlDoc strings;
    if (!zip.ReadEntry("xl/sharedStrings.xml", sharedXml, kMaxPartBytes) || !ParseXml(sharedXml, strings)) {
      error = kNotAWorkbook;
      return false;
    }
    for (xmlNodePtr node = xmlDocGetRootElement(strings.doc)->children; node; node = node->next)
      if (IsElement(node, "si")) {
        std::string text;
        CollectText(node, text, kMaxPartBytes);
        total += text.size() + 1;
        if (total > kMaxWorkbookText) {
          error = kTooLarge;
          return false;
        }
        shared.push_back(std::move(text));
      }
    total = 0;
  }

  xmlNodePtr sheetList = Child(xmlDocGetRootElement(workbook.doc), "sheets");
  for (xmlNodePtr node = sheetList ? sheetList->children : nullptr; node; node = node->next) {
    if (!IsElement(node, "sheet")) continue;
    if (sheets.size() >= kMaxSheets) break;
    WorkSheet sheet;
    sheet.name = Attribute(node, "name");
    const std::string id = Attribute(node, "id");
    std::string part;
    for (const auto& [key, target] : targets)
      if (key == id) part = PartName(target);
    std::string sheetXml;
    XmlDoc doc;
    if (part.empty() || !zip.ReadEntry(part, sheetXml, kMaxPartBytes) || !ParseXml(sheetXml, doc)) {
      error = kNotAWorkbook;
      return false;
    }
    SheetFiller filler(sheet, total);
    size_t nextRow = 0;
    xmlNodePtr data = Child(xmlDocGetRootElement(doc.doc), "sheetData");
    for (xmlNodePtr row = data ? data->children : nullptr; row; row = row->next) {
      if (!IsElement(row, "row")) continue;
      size_t rowIndex = nextRow;
      const std::string r = Attribute(row, "r");
      if (!r.empty()) {
        size_t parsed = 0;
        if (!std::all_of(r.begin(), r.end(), [](char c) { return c >= '0' && c <= '9'; }) || r.size() > 8 ||
            (parsed = size_t(std::stoul(r))) == 0) {
          error = kNotAWorkbook;
          return false;
        }
        rowIndex = parsed - 1;
      }
      nextRow = rowIndex + 1;
      if (rowIndex >= kWorkbookMaxRows) continue;
      size_t nextColumn = 0;
      for (xmlNodePtr cell = row->children; cell; cell = cell->next) {
        if (!IsElement(cell, "c")) continue;
        size_t cellRow = rowIndex, column = nextColumn;
        const std::string ref = Attribute(cell, "r");
        if (!ref.empty() && !ParseCellReference(ref, cellRow, column)) {
          error = kNotAWorkbook;
          return false;
        }
        nextColumn = column + 1;
        const std::string type = Attribute(cell, "t");
        std::string text;
        if (type == "inlineStr") {
          if (xmlNodePtr is = Child(cell, "is")) CollectText(is, text, kMaxPartBytes);
        } else {
          text = NodeText(Child(cell, "v"));
          if (type == "s") {
            char* end = nullptr;
            const unsigned long index = std::strtoul(text.c_str(), &end, 10);
            text = !text.empty() && end && *end == 0 && index < shared.size() ? shared[index] : std::string();
          } else if (type == "b") {
            text = text == "1" ? "TRUE" : text == "0" ? "FALSE" : text;
          }
        }
        if (!filler.Set(cellRow, column, std::move(text))) {
          error = kTooLarge;
          return false;
        }
      }
    }
    sheets.push_back(std::move(sheet));
  }
  if (sheets.empty()) {
    error = kNotAWorkbook;
    return false;
  }
  return true;
}

void TrimSheet(WorkSheet& sheet) {
  for (auto& row : sheet.rows)
    while (!row.empty() && row.back().empty()) row.pop_back();
  while (!sheet.rows.empty() && sheet.rows.back().empty()) sheet.rows.pop_back();
}

}  // namespace

WorkbookKind WorkbookKindOf(const std::filesystem::path& path) {
  RegularFileStream in(path);
  unsigned char head[8] = {};
  if (!in || !in.read(reinterpret_cast<char*>(head), sizeof head)) return WorkbookKind::None;
  static const unsigned char kCompound[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  if (std::memcmp(head, kCompound, sizeof kCompound) == 0) return WorkbookKind::Binary;
  if (head[0] == 'P' && head[1] == 'K' && head[2] == 3 && head[3] == 4) return WorkbookKind::OpenXml;
  return WorkbookKind::None;
}

BinaryWorkbookReaderBounds GetBinaryWorkbookReaderBounds() {
  std::lock_guard<std::mutex> lock(g_boundsMutex);
  return g_bounds;
}

void SetBinaryWorkbookReaderBounds(const BinaryWorkbookReaderBounds& bounds) {
  std::lock_guard<std::mutex> lock(g_boundsMutex);
  g_bounds = bounds;
}

bool ReadWorkbook(const std::filesystem::path& path, std::vector<WorkSheet>& sheets, std::string& error) {
  sheets.clear();
  error.clear();
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) {
    error = "Die Excel-Datei wurde nicht gefunden.";
    return false;
  }
  // The readers open the file by name: they get the name of the descriptor checked here, so
  // that nothing else can take the file's place in between.
  const RegularFile file(path);
  if (!file.IsOpen()) {
    error = kNotAWorkbook;
    return false;
  }
  const std::filesystem::path checked = "/proc/self/fd/" + std::to_string(file.Descriptor());
  bool ok = false;
  switch (WorkbookKindOf(checked)) {
    case WorkbookKind::Binary: ok = ReadBinary(checked, sheets, error); break;
    case WorkbookKind::OpenXml: ok = ReadOpenXml(checked, sheets, error); break;
    default: error = kNotAWorkbook; break;
  }
  if (!ok) {
    sheets.clear();
    return false;
  }
  for (WorkSheet& sheet : sheets) TrimSheet(sheet);
  return true;
}

std::string CutToCellText(const std::string& value) {
  constexpr size_t kMaxCellCharacters = 255;
  size_t pos = 0, characters = 0;
  while (pos < value.size() && characters < kMaxCellCharacters) {
    DecodeUtf8(value, pos);
    ++characters;
  }
  return value.substr(0, pos);
}

const WorkSheet* FindWorkSheet(const std::vector<WorkSheet>& sheets, const std::string& name) {
  for (const WorkSheet& sheet : sheets)
    if (EqualsNoCase(sheet.name, name)) return &sheet;
  return nullptr;
}

bool WriteWorkbook(const std::filesystem::path& path, const std::vector<WorkSheet>& sheets, std::string& error) {
  error.clear();
  const char* const kCannotWrite = "Die Excel-Datei konnte nicht geschrieben werden.";
  // The writer needs a file of its own; it goes to the temporary folder and its bytes
  // then replace the target in one step.
  std::error_code ec;
  std::string pattern = (std::filesystem::temp_directory_path(ec) / "kv-workbook-XXXXXX").string();
  if (ec) pattern = "/tmp/kv-workbook-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back(0);
  const int fd = mkstemp(name.data());
  if (fd < 0) {
    error = kCannotWrite;
    return false;
  }
  close(fd);
  const std::string temp(name.data());
  struct Remover {
    const std::string& file;
    ~Remover() { std::remove(file.c_str()); }
  } remover{temp};

  lxw_workbook* book = workbook_new(temp.c_str());
  if (!book) {
    error = kCannotWrite;
    return false;
  }
  bool ok = true;
  for (const WorkSheet& sheet : sheets) {
    lxw_worksheet* ws = workbook_add_worksheet(book, sheet.name.c_str());
    if (!ws) {
      ok = false;
      break;
    }
    for (size_t r = 0; r < sheet.rows.size() && r < kWorkbookMaxRows && ok; ++r)
      for (size_t c = 0; c < sheet.rows[r].size() && c < kWorkbookMaxColumns; ++c) {
        if (sheet.rows[r][c].empty()) continue;
        if (worksheet_write_string(ws, lxw_row_t(r), lxw_col_t(c), sheet.rows[r][c].c_str(), nullptr) !=
            LXW_NO_ERROR) {
          ok = false;
          break;
        }
      }
  }
  if (workbook_close(book) != LXW_NO_ERROR) ok = false;
  std::string bytes;
  if (!ok || !ReadWholeFile(temp, bytes) || !WriteFileAtomically(path, bytes)) {
    error = kCannotWrite;
    return false;
  }
  return true;
}

}  // namespace kv

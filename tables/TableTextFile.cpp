// The cell texts of a table as a text file: one record per row, each field followed by
// the separator and enclosed in the qualifier when one is given. Files are UTF-8 with CR LF
// line ends; a file that is not valid UTF-8 is read as Windows-1252.
#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/FileError.h"
#include "platform/MessageBox.h"
#include "platform/RegularFile.h"
#include "platform/StringTable.h"
#include "platform/Text.h"
#include "tables/TableContent.h"

namespace {

constexpr unsigned kIdsQualifierInText = 62002;
constexpr unsigned kIdsSeparatorInText = 62003;
constexpr unsigned kIdsLineEndInText = 62004;

const kv::StringEntry kTableTextFileTexts[] = {
    {kIdsQualifierInText,
     "Der Text in einer Zelle enthält ein Zeichen das für die Verwendung als Trennzeichen reserviert ist. Dies "
     "kann zu Problemen führen, wenn Sie den Tabellen-Inhalt in Ihr Textfeld einfügen.\n Möchten Sie den "
     "Tabellen-Text trotzdem in den Textrahmen exportieren?"},
    {kIdsSeparatorInText,
     "Der Text in einer Zelle enthält ein Zeichen das für die Verwendung als Spalten-Trennzeichen reserviert ist. "
     "Dies kann zu Problemen führen, wenn Sie den Tabellen-Inhalt in Ihr Textfeld einfügen.\n Möchten Sie den "
     "Tabellen-Text trotzdem in den Textrahmen exportieren?"},
    {kIdsLineEndInText,
     "Der Text in einer Zelle enthält eine neue Zeile und es fehlt das Sonderzeichen, das als Text-Trennzeichen "
     "verwendet werden muß. Dies kann zu Problemen führen, wenn Sie den Tabellen-Inhalt in Ihr Textfeld "
     "einfügen.\n Möchten Sie den Tabellen-Text trotzdem in den Textrahmen exportieren?"},
    {62007, "Sie müssen ein Trennzeichen ausgewählt!"},
};
const kv::StringRegistrar kTableTextFileRegistrar(kTableTextFileTexts);

// Line ends as a text-mode file writes them.
std::string WithCrLf(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// The fields of one record: a separator outside qualified text ends a field; a qualifier
// opens or closes qualified text and is dropped, two of them inside it are one literal.
StringList SplitRecord(const std::string& record, char separator, const char* qualifier, bool& lastEnded) {
  StringList fields;
  std::string field;
  bool quoted = false;
  lastEnded = false;
  for (size_t i = 0; i < record.size(); ++i) {
    const char c = record[i];
    if (qualifier && c == *qualifier) {
      if (quoted && i + 1 < record.size() && record[i + 1] == c) {
        field += c;
        ++i;
      } else {
        quoted = !quoted;
      }
      lastEnded = false;
      continue;
    }
    if (c == separator && !quoted) {
      fields.push_back(field);
      field.clear();
      lastEnded = true;
      continue;
    }
    field += c;
    lastEnded = false;
  }
  return fields;
}

}  // namespace

bool CTableContent::ExportText(const std::string& path, char separator, const char* qualifier) const {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  if (!file) {
    kv::ReportFileError(path, errno);
    return false;
  }
  bool warnQualifier = qualifier != nullptr, warnSeparator = true, warnLineEnd = true;
  const auto ask = [&](bool& armed, unsigned id) {
    if (kv::ShowMessage(id, kv::MB_YESNO) != kv::IDYES) return false;
    armed = false;
    return true;
  };
  std::string out;
  for (const auto& row : m_rows) {
    if (!row) continue;
    std::string line;
    for (const auto& cell : row->GetCells()) {
      if (!cell) continue;
      const std::string& text = cell->GetText();
      bool ok = true;
      if (warnQualifier && text.find(*qualifier) != std::string::npos) ok = ask(warnQualifier, kIdsQualifierInText);
      if (ok && warnSeparator && (!qualifier || *qualifier == separator) && text.find(separator) != std::string::npos)
        ok = ask(warnSeparator, kIdsSeparatorInText);
      if (ok && warnLineEnd && !qualifier && text.find_first_of("\r\n") != std::string::npos)
        ok = ask(warnLineEnd, kIdsLineEndInText);
      if (!ok) {
        file.close();
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
        return false;
      }
      if (qualifier) {
        line += *qualifier;
        // A qualifier inside the text is doubled, so that reading it back keeps it.
        for (char c : text) {
          if (c == *qualifier) line += c;
          line += c;
        }
        line += *qualifier;
      } else {
        line += text;
      }
      line += separator;
    }
    out += line + '\n';
  }
  file << WithCrLf(out);
  file.close();
  if (!file) {
    kv::ReportFileError(path, errno);
    return false;
  }
  return true;
}

bool CTableContent::ImportText(const std::string& path, char separator, const char* qualifier) {
  kv::RegularFileStream file(path);
  if (!file) {
    kv::ReportFileError(path, errno);
    return false;
  }
  std::ostringstream buffer;
  buffer << file.rdbuf();
  if (file.bad()) {
    kv::ReportFileError(path, errno);
    return false;
  }
  std::string bytes = buffer.str();
  bytes = kv::TextFileToUtf8(bytes);

  // Lines as a text-mode read gives them.
  StringList lines;
  {
    std::string line;
    for (size_t i = 0; i < bytes.size(); ++i) {
      const char c = bytes[i];
      if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
      if (c == '\n') {
        lines.push_back(line);
        line.clear();
      } else {
        line += c;
      }
    }
    if (!line.empty()) lines.push_back(line);
  }
  // A record goes on over further lines until its qualifiers pair up and it ends with the
  // separator.
  StringList records;
  for (size_t i = 0; i < lines.size();) {
    std::string record = lines[i++];
    for (;;) {
      const auto count = qualifier ? std::count(record.begin(), record.end(), *qualifier) : 0;
      if (count % 2 == 0 && !record.empty() && record.back() == separator) break;
      if (i >= lines.size()) break;
      record += '\n';
      record += lines[i++];
    }
    records.push_back(record);
  }
  std::vector<StringList> table;
  size_t columns = 0;
  for (const std::string& record : records) {
    bool ended = false;
    table.push_back(SplitRecord(record, separator, qualifier, ended));
    columns = std::max(columns, table.back().size());
  }
  if (columns < 1) return false;
  SetSize(0, int(columns));
  for (const StringList& fields : table) {
    AddRow(nullptr);
    CTableRowContent* row = m_rows.back().get();
    for (size_t c = 0; c < fields.size(); ++c) row->GetAt(int(c))->SetText(fields[c]);
  }
  return true;
}

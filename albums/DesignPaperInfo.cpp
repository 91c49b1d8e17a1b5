/*
 * Finds the product data of one design paper by comparing its url with the lines of a
 * semicolon-separated text. ReadDesignPaperFile loads the file and converts it to UTF-8,
 * ReadDesignPaperLines cuts it into lines, and DpReadLine matches and fills until one line is
 * complete.
 */
#include "albums/DesignPaperInfo.h"

#include "document/ProductServices.h"
#include "platform/AtomicFile.h"
#include "platform/Text.h"

namespace kv::albums {

namespace {

// Cuts the last field off `rest`; false when there is no separator left.
bool DpTakeLastField(std::string_view& rest, std::string& field) {
  const size_t separator = rest.rfind(';');
  if (separator == std::string_view::npos) return false;
  field = std::string(rest.substr(separator + 1));
  rest = rest.substr(0, separator);
  return true;
}

// True when all 13 front fields were taken.
bool DpReadLine(std::string_view line, const std::string& url, DesignPaperInfo& info) {
  std::string_view rest = line;
  std::string extension, name, folder;
  // Taken from the back, so the match does not depend on the number of fields in front:
  // "a;b;Wood;oak;jpg" gives jpg, oak and Wood and matches the url "Wood\oak.jpg".
  if (!DpTakeLastField(rest, extension) || !DpTakeLastField(rest, name) || !DpTakeLastField(rest, folder)) return false;
  if (!kv::EqualsNoCase(folder + "\\" + name + "." + extension, url)) return false;
  // Set before the front fields are read, so it stays true when this line runs short and the
  // search goes on.
  info.found = true;
  info.extension = extension;
  info.name = name;
  info.folder = folder;
  size_t start = 0;
  for (std::string& field : info.fields) {
    // Each field needs a separator behind it, so a complete line has at least 13.
    const size_t separator = line.find(';', start);
    if (separator == std::string_view::npos) return false;
    field = std::string(line.substr(start, separator - start));
    start = separator + 1;
  }
  return true;
}

}  // namespace

void ReadDesignPaperLines(std::string_view text, const std::string& url, DesignPaperInfo& info) {
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (DpReadLine(line, url, info)) return;
    start = end + 1;
  }
}

bool ReadDesignPaperFile(const std::string& dataPath, const std::string& url, DesignPaperInfo& info) {
  const std::filesystem::path path = kv::DataFileForReading(dataPath + "\\DPBackgrounds\\DPB_Info.txt");
  std::string bytes;
  if (path.empty() || !kv::ReadWholeFile(path, bytes)) return false;
  ReadDesignPaperLines(kv::TextFileToUtf8(bytes), url, info);
  return true;
}

}  // namespace kv::albums

#pragma once
// Reading back the files the PDF writer makes: objects found through the file's own
// cross-reference table, and the Debian PDF tools as oracles.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "tests/support/TestSupport.h"

namespace kv::test {

struct PdfFile {
  std::string bytes;
  std::vector<std::pair<unsigned long, char>> xref;  // offset and n/f, by object number
  std::string trailer;

  // The text of object `number` from "N 0 obj" to its "endobj".
  std::string Object(unsigned number) const {
    if (number >= xref.size()) return {};
    const size_t start = xref[number].first;
    const size_t end = bytes.find("endobj", start);
    return end == std::string::npos ? std::string() : bytes.substr(start, end + 6 - start);
  }
};

// Parses the cross-reference table at the file's startxref.
inline PdfFile ReadPdf(const fs::path& path) {
  PdfFile pdf;
  pdf.bytes = ReadFile(path);
  const size_t sx = pdf.bytes.rfind("startxref\r");
  if (sx == std::string::npos) return pdf;
  const size_t at = std::stoul(pdf.bytes.substr(sx + 10));
  if (pdf.bytes.compare(at, 5, "xref\r") != 0) return pdf;
  size_t pos = pdf.bytes.find('\r', at + 5);
  const unsigned count = unsigned(std::stoul(pdf.bytes.substr(at + 7, pos - at - 7)));
  pos += 1;
  for (unsigned i = 0; i < count && pos + 20 <= pdf.bytes.size(); ++i, pos += 20)
    pdf.xref.emplace_back(std::stoul(pdf.bytes.substr(pos, 10)), pdf.bytes[pos + 17]);
  pdf.trailer = pdf.bytes.substr(pos);
  return pdf;
}

inline std::string Quote(const fs::path& path) { return "'" + path.string() + "'"; }

// Output of a tool run on a file; the exit status must be 0.
inline std::string Tool(const std::string& command) {
  int status = -1;
  std::string out = RunCommand(command + " 2>&1", &status);
  EXPECT_EQ(status, 0) << command << "\n" << out;
  return out;
}

inline void ExpectQpdfCheckPasses(const fs::path& path, const std::string& password = {}) {
  int status = -1;
  const std::string option = password.empty() ? "" : "--password=" + password + " ";
  const std::string out = RunCommand("qpdf --check " + option + Quote(path) + " 2>&1", &status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_NE(out.find("No syntax or stream encoding errors found"), std::string::npos) << out;
}

// The value of a "Key: value" line of pdfinfo.
inline std::string PdfInfoField(const std::string& info, const std::string& key) {
  const size_t at = info.find(key + ":");
  if (at == std::string::npos) return {};
  size_t start = info.find_first_not_of(' ', at + key.size() + 1);
  return info.substr(start, info.find('\n', start) - start);
}

// A small JPEG made by ImageMagick: a width x height picture of one colour.
inline std::string MakeJpeg(int width, int height, const std::string& color) {
  TempDir dir;
  const fs::path file = dir / "p.jpg";
  Tool("convert -size " + std::to_string(width) + "x" + std::to_string(height) + " xc:'" + color + "' " + Quote(file));
  return ReadFile(file);
}

}  // namespace kv::test

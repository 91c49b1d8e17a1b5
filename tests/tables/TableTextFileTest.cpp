// Table texts exported to and imported from text files, with Python's csv module as the
// reader of the qualified files.
#include <gtest/gtest.h>

#include "platform/MessageBox.h"
#include "tables/TableContent.h"
#include "tests/support/TestSupport.h"

using kv::test::ReadFile;
using kv::test::TempDir;
using kv::test::WriteFile;

namespace {

// Writes small grids of text to files, reads them back and compares the cells, with and without a
// qualifier character. Grid builds a content from nested lists and Texts turns one back into such
// lists, so a round trip is a single comparison. Grid takes the column count from the first row,
// so no later row may be longer. A MessageRecorder stands in for the user: it collects the message
// boxes and supplies queued answers, and has to exist before the export or import that may ask.
std::unique_ptr<CTableContent> Grid(const std::vector<std::vector<std::string>>& rows) {
  auto content = std::make_unique<CTableContent>(int(rows.size()), int(rows.empty() ? 0 : rows[0].size()));
  content->Rebuild();
  for (size_t r = 0; r < rows.size(); ++r)
    for (size_t c = 0; c < rows[r].size(); ++c) content->GetCell(int(r), int(c))->SetText(rows[r][c]);
  return content;
}

std::vector<std::vector<std::string>> Texts(const CTableContent& content) {
  std::vector<std::vector<std::string>> out;
  for (int r = 0; r < content.GetRowCount(); ++r) {
    out.emplace_back();
    for (int c = 0; c < content.GetColumnCount(); ++c) out.back().push_back(content.GetCell(r, c)->GetText());
  }
  return out;
}

}  // namespace

TEST(TableTextFile, PlainExportWithCrLfAndImportBack) {
  TempDir dir;
  const auto path = (dir / "t.txt").string();
  kv::MessageRecorder boxes;
  const auto content = Grid({{"a", "b"}, {"c", "dä"}});
  ASSERT_TRUE(content->ExportText(path, ';', nullptr));
  // Every field is followed by the separator, the last one too, so a record of two cells has two
  // semicolons before its CR LF.
  EXPECT_EQ(ReadFile(path), "a;b;\r\nc;dä;\r\n");
  EXPECT_TRUE(boxes.Messages().empty());
  CTableContent read;
  ASSERT_TRUE(read.ImportText(path, ';', nullptr));
  EXPECT_EQ(Texts(read), Texts(*content));

  // Shorter records keep the default text; a file without separator changes nothing.
  WriteFile(path, "x;y;z;\r\nw;\r\n");
  ASSERT_TRUE(read.ImportText(path, ';', nullptr));
  // The separator at the end opens no fourth column. The record "w" fills only its first cell, and
  // the former 2 by 2 grid is replaced.
  EXPECT_EQ(Texts(read), (std::vector<std::vector<std::string>>{{"x", "y", "z"}, {"w", "Hier bitte Text eingeben",
                                                                                   "Hier bitte Text eingeben"}}));
  WriteFile(path, "kein Trenner\r\n");
  EXPECT_FALSE(read.ImportText(path, ';', nullptr));
  EXPECT_EQ(read.GetRowCount(), 2);
  // Windows-1252 bytes are read as such.
  WriteFile(path, "\xe4;\r\n");
  ASSERT_TRUE(read.ImportText(path, ';', nullptr));
  EXPECT_EQ(read.GetCell(0, 0)->GetText(), "ä");
  // Missing files are reported.
  EXPECT_FALSE(read.ImportText((dir / "fehlt.txt").string(), ';', nullptr));
  EXPECT_FALSE(content->ExportText((dir / "kein/ordner.txt").string(), ';', nullptr));
  // One box for each of the two missing paths; the file without a separator was refused silently.
  EXPECT_EQ(boxes.Messages().size(), 2u);
}

TEST(TableTextFile, QuestionsAreAskedOnceAndDecliningDeletesTheFile) {
  TempDir dir;
  const auto path = (dir / "t.txt").string();
  const char quote = '"';
  {
    kv::MessageRecorder boxes;
    const auto content = Grid({{"a\"b", "c\"d"}});
    ASSERT_TRUE(content->ExportText(path, ',', &quote));
    // Two cells contain the qualifier, but the question comes once for the whole export.
    ASSERT_EQ(boxes.Messages().size(), 1u);
    EXPECT_NE(boxes.Messages()[0].text.find("als Trennzeichen reserviert"), std::string::npos);
  }
  {
    kv::MessageRecorder boxes;
    // With the comma as both separator and qualifier, the one cell "a,b" raises both questions.
    const char comma = ',';
    ASSERT_TRUE(Grid({{"a,b"}})->ExportText(path, ',', &comma));
    EXPECT_EQ(boxes.Messages().size(), 2u);  // qualifier, then separator
  }
  {
    kv::MessageRecorder boxes;
    boxes.QueueAnswer(kv::IDNO);
    EXPECT_FALSE(Grid({{"zwei\nZeilen"}})->ExportText(path, ';', nullptr));
    // The exports above left a file at this path, so it is gone only if declining really deletes
    // it.
    EXPECT_FALSE(std::filesystem::exists(path));
  }
}

TEST(TableTextFile, QualifiedTextKeepsSeparatorsLineEndsAndQualifiers) {
  TempDir dir;
  const auto path = (dir / "t.txt").string();
  const char quote = '"';
  kv::MessageRecorder boxes;
  const auto content = Grid({{"a;b", "zwei\nZeilen", "sagt \"hallo\""}, {"", "x", "y"}});
  ASSERT_TRUE(content->ExportText(path, ';', &quote));
  CTableContent read;
  ASSERT_TRUE(read.ImportText(path, ';', &quote));
  EXPECT_EQ(Texts(read), Texts(*content));
  // Python's csv, reading the file in text mode, finds the same cells (the field after
  // the last separator is empty).
  if (!kv::test::HaveCommand("python3")) GTEST_SKIP() << "python3 missing";
  // r[:-1] drops the empty field behind the last separator, and "~" replaces line ends inside
  // cells so that the output stays on one line.
  const std::string script =
      "import csv,sys\n"
      "rows=list(csv.reader(open(sys.argv[1],encoding='utf-8'),delimiter=';',quotechar='\"'))\n"
      "print('|'.join('/'.join(r[:-1]) for r in rows).replace('\\n','~'))\n";
  WriteFile(dir / "read.py", script);
  // Starts at -1 so that a status that is never set cannot pass for success.
  int status = -1;
  const std::string out = kv::test::RunCommand("python3 '" + (dir / "read.py").string() + "' '" + path + "'", &status);
  EXPECT_EQ(status, 0);
  // "|" parts the rows and "/" the cells; the second row starts with "/" because its first cell is
  // empty.
  EXPECT_EQ(out, "a;b/zwei~Zeilen/sagt \"hallo\"|/x/y\n");
}

// Tables of text cells in delimited text files and spreadsheet workbooks: reading with
// and without quotes, rows added past the end, column letters, the backups, conversion,
// and workbooks that another spreadsheet reader sees as we wrote them.
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/SpreadSheet.h"
#include "foundation/Workbook.h"
#include "platform/AtomicFile.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TestSupport.h"

namespace {

using kv::test::TempDir;
using Row = std::vector<std::string>;

// Rows count from 1. A failed read is recorded with its row number but does not stop the test, so
// the caller's comparison still runs on what came back.
Row ReadRowOf(CSpreadSheet& table, int row) {
  Row values;
  EXPECT_TRUE(table.ReadRow(values, row)) << row;
  return values;
}

// Gives the file's content as one string, so the comparisons cover the quotes, the separators and
// the CR LF line ends and not just the parsed cells.
std::string ReadText(const fs::path& path) {
  std::string bytes;
  kv::ReadWholeFile(path, bytes);
  return bytes;
}

}  // namespace

TEST(SpreadSheet, TextTablesReadWithAndWithoutQuotes) {
  TempDir dir;
  // The contents are raw bytes, while the expected cells are UTF-8. The e of the third content is
  // spelled \x65 because a plain e behind \xDF would be read as one more hex digit of that escape.
  const struct {
    const char* content;
    std::vector<Row> rows;
  } cases[] = {
      {"\"a\",\"b\"\r\na,b\r\n", {{"a", "b"}, {"a", "b"}}},
      {"\"eins\"\r\nzwei\r\n", {{"eins"}, {"zwei"}}},
      // Not UTF-8: read as Windows-1252.
      {"Gr\xFC\xDF\x65,x\n", {{"Grüße", "x"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.content);
    kv::test::WriteFile(dir / "t.csv", c.content);
    CSpreadSheet table((dir / "t.csv").string(), ",", false);
    // The header line counts as a row like the others. The row reads below rely on this number, so
    // a wrong one ends the test here.
    ASSERT_EQ(table.GetTotalRows(), int(c.rows.size()));
    for (size_t r = 0; r < c.rows.size(); ++r) EXPECT_EQ(ReadRowOf(table, int(r) + 1), c.rows[r]);
    Row none;
    // One row past the end is an error, not an empty row. The error text ends in a newline, which
    // the comparison includes.
    EXPECT_FALSE(table.ReadRow(none, int(c.rows.size()) + 1));
    EXPECT_EQ(table.GetLastError(), "Desired row is greater than total number of rows in spreadsheet\n");
  }
}

TEST(SpreadSheet, RowsPastTheEndColumnLettersAndTheBackup) {
  TempDir dir;
  const fs::path file = dir / "liste.txt";
  kv::test::WriteFile(file, "\"Text\";\"Template\"\r\n\"a\";\"b\"\r\n");
  // Opening the table already makes the backup, which is why it is compared before anything is
  // changed.
  CSpreadSheet table(file.string(), ";");
  EXPECT_EQ(ReadText(dir / "liste.txt.bak"), "\"Text\";\"Template\"\r\n\"a\";\"b\"\r\n");
  // The table has two rows, so writing row 5 fills rows 3 and 4 with empty quoted cells, one for
  // each column. Outside a transaction the file is rewritten at once.
  ASSERT_TRUE(table.AddRow({"x", "y"}, 5));
  EXPECT_EQ(table.GetTotalRows(), 5);
  EXPECT_EQ(ReadText(file), "\"Text\";\"Template\"\r\n\"a\";\"b\"\r\n\"\";\"\"\r\n\"\";\"\"\r\n\"x\";\"y\"\r\n");

  // With true the name is read as column letters in either case, counting from 1: "iv" is 9 * 26 +
  // 22 = 256. With false it is looked up in the header row. Three letters are refused, and 0 is
  // the failure value because no column has that number.
  EXPECT_EQ(table.ColumnFromName("a", true), 1);
  EXPECT_EQ(table.ColumnFromName("iv", true), 256);
  EXPECT_EQ(table.ColumnFromName("Template", false), 2);
  EXPECT_EQ(table.ColumnFromName("abc", true), 0);
  EXPECT_EQ(table.GetLastError(), "Invalid field name or column alphabet\n");
  Row column;
  // The column comes back with its header cell first and with an empty string for each of the two
  // filler rows.
  ASSERT_TRUE(table.ReadColumnByName(column, "Template"));
  EXPECT_EQ(column, (Row{"Template", "b", "", "", "y"}));
  std::string cell;
  // The column comes before the row in the arguments, so this asks for column 0 of row 2.
  EXPECT_FALSE(table.ReadCell(cell, 0, 2));
  EXPECT_EQ(table.GetLastError(), "Column cannot be zero\n");

  // A transaction writes nothing until Commit; RollBack reads the file again.
  table.BeginTransaction();
  // Column 1 of row 2. The change is visible to reads of the same table before it is committed.
  ASSERT_TRUE(table.AddCell("neu", 1, 2));
  EXPECT_EQ(ReadRowOf(table, 2), (Row{"neu", "b"}));
  ASSERT_TRUE(table.RollBack());
  EXPECT_EQ(ReadRowOf(table, 2), (Row{"a", "b"}));
  // Row 5 was written before the transaction began, so reading the file again keeps it.
  EXPECT_EQ(table.GetTotalRows(), 5);
  EXPECT_FALSE(table.ReplaceRows({"c"}, {"a"}));
  EXPECT_EQ(table.GetLastError(), "Function not available for text delimited file\n");
}

// What a damaged workbook can make the reading child do: spin, hang, or take memory.
void Spin() {
  // The volatile counter gives the loop a side effect, so the compiler may not drop it. It burns
  // processor time until the CPU bound ends it.
  for (volatile unsigned n = 0;; n = n + 1) {
  }
}
void Hang() {
  // A sleeping process uses no CPU time, so only the wall clock bound can end this one. The loop
  // goes back to sleep if a handled signal wakes it.
  for (;;) pause();
}
// If the mapping succeeds, the function simply returns and the workbook is read normally, so the
// case passes only where the memory is refused. The cast makes the shift happen in size_t, since 4
// << 30 does not fit an int.
void TakeFourGigabytes() {
  // Untouched, the block costs nothing; only a bounded address space refuses it.
  if (mmap(nullptr, size_t(4) << 30, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0) ==
      MAP_FAILED)
    std::abort();
}

// A reader that runs away is ended by its bounds and its workbook reported, and the next
// workbook reads as before.
TEST(SpreadSheet, ARunawayBinaryReaderIsEndedAndReported) {
  const fs::path xls = kv::test::Fixtures() / "papierformate.xls";
  // The bounds stay set from one call to the next, so they are kept here and put back before the
  // last read.
  const kv::BinaryWorkbookReaderBounds defaults = kv::GetBinaryWorkbookReaderBounds();
  struct Case {
    const char* what;
    void (*runaway)();
    int cpuSeconds, wallSeconds;
    const char* error;
  };
  // Each case leaves one bound tight and the others at ten minutes, so the test shows which bound
  // ended the reader. A refused allocation is reported as a damaged file, not as taking too long.
  const Case cases[] = {
      {"spins", &Spin, 1, 600,
       "Das Lesen der Excel-Arbeitsmappe dauerte zu lange und wurde abgebrochen. Die Datei ist vermutlich beschädigt."},
      {"hangs", &Hang, 600, 1,
       "Das Lesen der Excel-Arbeitsmappe dauerte zu lange und wurde abgebrochen. Die Datei ist vermutlich beschädigt."},
      {"takes memory", &TakeFourGigabytes, 600, 600,
       "Die Datei ist keine Excel-Arbeitsmappe oder sie ist beschädigt."},
  };
  for (const Case& c : cases) {
    kv::BinaryWorkbookReaderBounds bounds = defaults;
    bounds.cpuSeconds = c.cpuSeconds;
    bounds.wallSeconds = c.wallSeconds;
    bounds.beforeReading = c.runaway;
    kv::SetBinaryWorkbookReaderBounds(bounds);
    std::vector<kv::WorkSheet> sheets;
    std::string error;
    // The workbook itself is sound, as the last read shows, so the failure comes from the runaway
    // function alone.
    EXPECT_FALSE(kv::ReadWorkbook(xls, sheets, error)) << c.what;
    EXPECT_EQ(error, c.error) << c.what;
    EXPECT_TRUE(sheets.empty()) << c.what;
  }
  // This also removes the runaway function, which would otherwise run before the next read too.
  kv::SetBinaryWorkbookReaderBounds(defaults);
  std::vector<kv::WorkSheet> sheets;
  std::string error;
  EXPECT_TRUE(kv::ReadWorkbook(xls, sheets, error)) << error;
}

TEST(SpreadSheet, BinaryWorkbooksReadAsTextAndChangesGoBesideThem) {
  TempDir dir;
  const fs::path xls = dir / "papierformate.xls";
  // Works on a copy, because the changes are written to a new file in the same directory.
  fs::copy_file(kv::test::Fixtures() / "papierformate.xls", xls);
  const std::string original = ReadText(xls);
  CSpreadSheet table(xls.string(), "tabela1");
  ASSERT_EQ(table.GetTotalRows(), 3);
  Row names;
  table.GetFieldNames(names);
  EXPECT_EQ(names, (Row{"Text", "Template"}));
  EXPECT_EQ(ReadRowOf(table, 2), (Row{"Grüße", "Karte's"}));
  // Reading again gives the same table.
  ASSERT_TRUE(table.RollBack());
  EXPECT_EQ(table.GetTotalRows(), 3);

  // A quote in a value and a duplicate header.
  ASSERT_TRUE(table.ReplaceRows({"Grüße", "O'Brien"}, {"Grüße", "Karte's"}));
  EXPECT_EQ(ReadText(xls), original);
  // After the first change the table stands for the new .xlsx file, and the .xls keeps its bytes.
  EXPECT_EQ(table.GetFileName(), (dir / "papierformate.xlsx").string());
  // Row 1 holds the field names, which must differ. The refused row leaves the old header in
  // place, as the converted text below shows.
  EXPECT_FALSE(table.AddRow({"Text", "Text"}, 1, true));
  EXPECT_EQ(table.GetLastError(), "Duplicate header row field:Text\n");

  std::vector<kv::WorkSheet> sheets;
  std::string error;
  ASSERT_TRUE(kv::ReadWorkbook(dir / "papierformate.xlsx", sheets, error)) << error;
  const kv::WorkSheet* written = kv::FindWorkSheet(sheets, "tabela1");
  ASSERT_NE(written, nullptr);
  // The sheet's rows count from 0, so rows[1] is what ReadRow calls row 2.
  EXPECT_EQ(written->rows[1], (Row{"Grüße", "O'Brien"}));
  ASSERT_NE(kv::FindWorkSheet(sheets, "Tabelle1"), nullptr);  // the other sheets stay
  // Copied, because sheets is filled again below and the pointer into it may then no longer hold.
  const auto writtenRows = written->rows;

  // Opened again with a backup, the workbook gains the backup sheet.
  CSpreadSheet again((dir / "papierformate.xlsx").string(), "tabela1");
  ASSERT_TRUE(kv::ReadWorkbook(dir / "papierformate.xlsx", sheets, error));
  ASSERT_NE(kv::FindWorkSheet(sheets, "CSpreadSheetBackup"), nullptr);
  EXPECT_EQ(kv::FindWorkSheet(sheets, "CSpreadSheetBackup")->rows, writtenRows);

  // Conversion to a text table, refused when the target holds data.
  ASSERT_TRUE(again.Convert(","));
  EXPECT_EQ(ReadText(dir / "papierformate.csv"), "\"Text\",\"Template\"\r\n\"Grüße\",\"O'Brien\"\r\n\"\",\"leer\"\r\n");
  EXPECT_FALSE(again.Convert(","));
}

TEST(SpreadSheet, WrittenWorkbooksHoldTextCellsForOtherReaders) {
  if (!kv::test::HaveCommand("/usr/bin/python3")) GTEST_SKIP() << "python3";
  TempDir dir;
  const fs::path book = dir / "bericht.xlsx";
  {
    CSpreadSheet table(book.string(), "tabela1");
    ASSERT_TRUE(table.AddHeaders({"Text", "Template"}));
    // The leading zero would be lost if the cell were stored as a number.
    ASSERT_TRUE(table.AddRow({"Karte's", "0815"}));
    ASSERT_TRUE(table.AddRow({std::string(300, 'y'), "x"}));
  }
  const fs::path script = dir / "lies.py";
  kv::test::WriteFile(script,
                      "import openpyxl,sys\n"
                      "ws = openpyxl.load_workbook(sys.argv[1])['tabela1']\n"
                      "for row in ws.iter_rows():\n"
                      "  print('|'.join('%s:%s' % (c.data_type, c.value) for c in row))\n");
  const std::string out = kv::test::RunCommand("/usr/bin/python3 '" + script.string() + "' '" + book.string() + "'");
  // The type s marks a text cell, for 0815 as well. The cell of 300 characters arrives cut to 255.
  EXPECT_EQ(out, "s:Text|s:Template\ns:Karte's|s:0815\ns:" + std::string(255, 'y') + "|s:x\n");
}

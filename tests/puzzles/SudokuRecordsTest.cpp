// Sudoku records and lists, their XML and archive forms, and the binding of the engine
// (the real one and stand-ins with fixed answers).
#include <gtest/gtest.h>

#include "foundation/Base64.h"
#include "platform/DynamicLibrary.h"
#include "platform/LittleEndian.h"
#include "platform/MessageBox.h"
#include "puzzles/Sudoku.h"
#include "puzzles/SudokuManager.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TestSupport.h"

namespace {

// Each mode's library lies in a folder of its own, under the file name the manager looks for.
std::filesystem::path StubFolder(int mode) { return kv::test::SudokuStubs() / std::to_string(mode); }

// `what` names an export that takes nothing and returns int. -1 stands for a library that did not
// open or lacks it, so a 0 really means no call.
int StubCalls(int mode, const char* what = "StubGenerateCalls") {
  kv::DynamicLibrary stub;  // the same library the manager holds, so the same counter
  if (!stub.Open(StubFolder(mode) / CSudokuManager::kEngineFile)) return -1;
  auto calls = stub.Function<int (*)()>(what);
  return calls ? calls() : -1;
}

// A record with a 9 × 9 grid of one row pattern and the given cells listed.
std::unique_ptr<tSUDOKU> Record(int level, std::vector<int> given, bool withGivens = true) {
  auto r = std::make_unique<tSUDOKU>();
  r->size = 9;
  r->level = level;
  r->cellCount = 81;
  // Row r, column c gets (4c + r) % 9 + 1, so row 0 reads 1 5 9 4 8 3 7 2 6. Rows and columns hold
  // 1 to 9 once, but boxes repeat numbers: enough for storage tests, not meant as a puzzle.
  for (int i = 0; i < 81; ++i) r->solution.push_back(static_cast<uint8_t>((i * 4 + i / 9) % 9 + 1));
  // Without givens the optional stays empty, which is not the same as 81 zeros.
  if (withGivens) {
    r->givens = std::vector<uint8_t>(81, 0);
    for (int i : given) (*r->givens)[i] = r->solution[i];
  }
  return r;
}

// Undoes the "indexes" text: Base64 over 4-byte little-endian signed numbers. Left-over bytes are
// dropped, so 10 bytes give two indexes.
std::vector<int32_t> DecodeIndexes(const std::string& text) {
  const std::string bytes = [&] {
    size_t n = 0;
    kv::GlobalMemory out = Base64DecodeGlobal(kv::GlobalMemory::CopyOf(text), text.size(), n);
    return std::string(reinterpret_cast<const char*>(out.Data()), n);
  }();
  std::vector<int32_t> indexes;
  for (size_t k = 0; k + 4 <= bytes.size(); k += 4) indexes.push_back(kv::LeI32(bytes.data() + k));
  return indexes;
}

// The stub offers box sizes 2 to 5, so the refusals below come from the binding and not from the
// engine's range.
TEST(SudokuEngineBinding, OnlyNineAndSixteenSquareGridsReachTheEngine) {
  CSudokuManager manager(StubFolder(1));
  ASSERT_TRUE(manager.LoadEngine());
  uint8_t minBox = 0, maxBox = 0;
  ASSERT_TRUE(manager.GetSizeRange(&minBox, &maxBox));
  EXPECT_EQ(minBox, 2);
  EXPECT_EQ(maxBox, 5);

  CSudokuObject list;
  EXPECT_FALSE(list.AddDefault());  // side 4
  for (uint8_t side : {4, 25, 10, 0}) EXPECT_FALSE(list.AddNew(side, 1)) << int(side);
  // Refused before the engine is asked to generate, and the list stays as it was.
  EXPECT_EQ(StubCalls(1), 0);
  EXPECT_EQ(list.GetCount(), 0);
  EXPECT_EQ(list.GetCurrentIndex(), -1);

  ASSERT_TRUE(list.AddNew(9, 2));
  ASSERT_TRUE(list.AddNew(16, 3));
  EXPECT_EQ(StubCalls(1), 2);
  EXPECT_EQ(StubCalls(1, "StubLastCellCount"), 256);
  EXPECT_EQ(list.GetCount(), 2);
  EXPECT_EQ(list.GetCurrentIndex(), 1);
  const tSUDOKU* big = list.GetCurrent();
  EXPECT_EQ(big->cellCount, 256);
  EXPECT_EQ(big->GetSize(), 16);
  EXPECT_EQ(big->GetLevel(), 3);
  // Mode 1 gives the cells 255, 252, 249 and so on, so 255 is given and 254 is not.
  EXPECT_EQ(big->GetGivenValue(255), big->GetSolutionValue(255));
  EXPECT_EQ(big->GetGivenValue(254), 0);
}

// Mode 2 puts a 1 in the first two cells; mode 3 names cell 81, one past the last. The engine
// itself reports success in both, so the binding must check the answer.
TEST(SudokuEngineBinding, BrokenAnswersGiveNoRecord) {
  // 2: two equal numbers in a row; 3: a given index past the grid; 5: the engine fails.
  for (int mode : {2, 3, 5}) {
    CSudokuManager manager(StubFolder(mode));
    ASSERT_TRUE(manager.LoadEngine()) << mode;
    CSudokuObject list;
    ASSERT_TRUE(list.AddNew(9, 0) == false) << mode;
    EXPECT_EQ(list.GetCount(), 0) << mode;
    // Calling Generate directly shows that a rejected answer leaves no solution behind in the
    // record, whose `cellCount` the caller sets beforehand.
    tSUDOKU record;
    record.cellCount = 81;
    EXPECT_FALSE(manager.Generate(&record, 1)) << mode;
    EXPECT_TRUE(record.solution.empty()) << mode;
  }
}

TEST(SudokuEngineBinding, WithoutEngineThereIsNoRecordAndNoMessage) {
  // Has to exist before the manager to catch a message box from the loading.
  kv::MessageRecorder messages;
  kv::test::TempDir empty;
  CSudokuManager manager(empty.Path());
  EXPECT_FALSE(manager.LoadEngine());
  uint8_t minBox = 0, maxBox = 0;
  EXPECT_FALSE(manager.GetSizeRange(&minBox, &maxBox));
  CSudokuObject list;
  EXPECT_FALSE(list.AddDefault());
  EXPECT_FALSE(list.AddNew(9, 0));
  EXPECT_EQ(list.GetCount(), 0);
  EXPECT_TRUE(messages.Messages().empty());

  // A library without the exports is not bound either.
  CSudokuManager wrong(empty.Path());
  // Same folder as before, but now with a file under the engine's name, so a missing file is no
  // longer what makes LoadEngine fail.
  std::filesystem::copy_file(kv::test::BinDir() / "libImagelib.so", empty / CSudokuManager::kEngineFile);
  EXPECT_FALSE(wrong.LoadEngine());
  EXPECT_FALSE(wrong.GetSizeRange(&minBox, &maxBox));
}

TEST(SudokuEngineBinding, RealEngineFillsTheDefaultPuzzle) {
  CSudokuManager manager(kv::test::BinDir());
  ASSERT_TRUE(manager.LoadEngine());
  CSudokuObject list;
  // The real engine's smallest box is 3, so the default is a 9 × 9 puzzle, here at level 0.
  ASSERT_TRUE(list.AddDefault());
  const tSUDOKU* record = list.GetCurrent();
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->cellCount, 81);
  EXPECT_EQ(record->GetLevel(), 0);
  int given = 0;
  for (int i = 0; i < 81; ++i) {
    ASSERT_GE(record->GetSolutionValue(i), 1);
    ASSERT_LE(record->GetSolutionValue(i), 9);
    if (record->GetGivenValue(i)) {
      EXPECT_EQ(record->GetGivenValue(i), record->GetSolutionValue(i));
      ++given;
    }
  }
  // 17 givens are the known minimum for a unique 9 × 9 solution; the test asks for at least 18.
  EXPECT_GT(given, 17);
  EXPECT_LT(given, 81);
}

TEST(SudokuRecordXml, IndexesAreWrittenAscendingAndReadBack) {
  CSudokuManager manager(StubFolder(1));  // hands its indexes out in descending order
  ASSERT_TRUE(manager.LoadEngine());
  tSUDOKU record;
  record.size = 9;
  record.cellCount = 81;
  ASSERT_TRUE(manager.Generate(&record, 2));

  XmlDocument doc;
  ASSERT_TRUE(CreateXmlDocument(doc));
  XmlElement element = record.WriteXml(doc, 0);
  std::string data, indexes;
  ASSERT_TRUE(GetAttribute(element, "data", data));
  ASSERT_TRUE(GetAttribute(element, "indexes", indexes));
  EXPECT_EQ(data.substr(data.size() - 2), "\r\n");
  const std::vector<int32_t> decoded = DecodeIndexes(indexes);
  // 81 / 3 = 27 indexes, which the stub hands out as 80, 77 and so on down to 2; the ascending
  // order is made on this side of the binding.
  ASSERT_EQ(decoded.size(), 27u);
  EXPECT_TRUE(std::is_sorted(decoded.begin(), decoded.end()));

  tSUDOKU back;
  back.ReadXml(element);
  EXPECT_EQ(back, record);
  // Checked apart, since the comparison above ignores the level.
  EXPECT_EQ(back.GetLevel(), 2);
}

TEST(SudokuRecordXml, AbsentEmptyAndDamagedForms) {
  XmlDocument doc;
  ASSERT_TRUE(CreateXmlDocument(doc));

  // No given cell from the engine: no "indexes" at all, read back the same.
  CSudokuManager manager(StubFolder(4));
  ASSERT_TRUE(manager.LoadEngine());
  tSUDOKU none;
  none.cellCount = 81;
  ASSERT_TRUE(manager.Generate(&none, 0));
  // A count of 0 leaves the optional empty instead of filling it with zeros.
  EXPECT_FALSE(none.givens.has_value());
  XmlElement element = none.WriteXml(doc, 0);
  std::string text;
  EXPECT_FALSE(GetAttribute(element, "indexes", text));
  tSUDOKU back;
  back.ReadXml(element);
  EXPECT_EQ(back, none);

  // Givens present but all zero: "indexes" written empty, read back without givens.
  auto zero = Record(1, {});
  element = zero->WriteXml(doc, 0);
  ASSERT_TRUE(GetAttribute(element, "indexes", text));
  EXPECT_EQ(text, "");
  tSUDOKU zeroBack;
  zeroBack.ReadXml(element);
  EXPECT_EQ(zeroBack.cellCount, 81);
  // So this form does not survive a round trip unchanged: present zeros come back as absent.
  EXPECT_FALSE(zeroBack.givens.has_value());

  // No "data": nothing to draw. "data" of a length that is no 9 × 9 or 16 × 16 grid, or
  // indexes past the grid: an empty record, or the index left out.
  struct Case {
    std::string data, indexes;
    int cellCount;
    int givenCells;
  };
  const std::string grid80 = EncodeBase64Text(std::string(80, '\x01'));
  // All cells are 2: reading checks the length of the grid, not the sudoku rules.
  const std::string grid81 = EncodeBase64Text(std::string(81, '\x02'));
  std::string farIndexes;
  // Of these, 80 alone lies within 0 to 80, hence the one given cell expected below.
  for (int32_t i : {-1, 80, 81, 1000000}) kv::PutLe32(farIndexes, static_cast<uint32_t>(i));
  for (const Case& c : {Case{"", "", 0, 0}, Case{grid80, "", 0, 0}, Case{grid81 + "%%", "", 81, 0},
                        Case{EncodeBase64Text(std::string(1000, '\x03')), "", 0, 0},
                        Case{grid81, EncodeBase64Text(farIndexes) + "AA", 81, 1}}) {
    XmlElement e = CreateElement(doc, XMLELEMTYPE_ELEMENT, "sudoku");
    SetAttributeInt(e, "size", 9);
    if (!c.data.empty()) SetAttribute(e, "data", c.data);
    if (!c.indexes.empty()) SetAttribute(e, "indexes", c.indexes);
    tSUDOKU r;
    r.ReadXml(e);
    EXPECT_EQ(r.cellCount, c.cellCount) << c.data.size();
    EXPECT_EQ(static_cast<int>(r.solution.size()), c.cellCount);
    int given = 0;
    for (int i = 0; i < r.cellCount; ++i) given += r.GetGivenValue(i) ? 1 : 0;
    EXPECT_EQ(given, c.givenCells);
    // The size comes from its own attribute and is kept even when the data are refused.
    EXPECT_EQ(r.GetSize(), 9);
  }
}

TEST(SudokuList, XmlAndArchiveRoundTrip) {
  CSudokuObject list;
  list.GetList().push_back(Record(0, {0, 40, 80}));
  list.GetList().push_back(Record(3, {5}, false));
  list.GetList().push_back(std::make_unique<tSUDOKU>());
  list.SetCurrentIndex(1);

  XmlDocument doc;
  ASSERT_TRUE(CreateXmlDocument(doc));
  XmlElement element = list.WriteXml(doc, 0);
  EXPECT_EQ(GetTagName(element), "sudokulist");
  CSudokuObject fromXml;
  fromXml.GetList().push_back(Record(2, {1}));  // replaced by what is read
  fromXml.ReadXml(element);
  EXPECT_EQ(fromXml, list);

  std::string bytes;
  {
    CArchive out(&bytes);
    list.Serialize(out);
  }
  CSudokuObject fromArchive;
  CArchive in(bytes);
  fromArchive.Serialize(in);
  // The archive writes absent givens as zero bytes; they come back present and zero.
  ASSERT_EQ(fromArchive.GetCount(), 3);
  EXPECT_EQ(*fromArchive.GetAt(0), *list.GetAt(0));
  EXPECT_EQ(fromArchive.GetAt(1)->solution, list.GetAt(1)->solution);
  EXPECT_EQ(fromArchive.GetAt(1)->GetGivenValue(5), 0);
  EXPECT_EQ(fromArchive.GetAt(2)->cellCount, 0);
  EXPECT_EQ(fromArchive.GetCurrentIndex(), 1);
}

TEST(SudokuList, DamagedArchivesAreRefused) {
  // An archive starts with the current index and the record count, each a 4-byte little-endian
  // number.
  auto header = [](int32_t current, int32_t count) {
    std::string b;
    kv::PutLe32(b, static_cast<uint32_t>(current));
    kv::PutLe32(b, static_cast<uint32_t>(count));
    return b;
  };
  // The cell bytes stand for solution and givens, two per cell: 100 cells come with their full
  // 200, so it is the grid size that is refused, while 256 cells would need 512 and get 300.
  auto record = [](int32_t cellCount, size_t cellBytes) {
    std::string b;
    kv::PutLe32(b, 1);
    b += '\x09';
    kv::PutLe32(b, static_cast<uint32_t>(cellCount));
    return b + std::string(cellBytes, '\x01');
  };
  const std::vector<std::string> damaged = {
      header(0, 1) + record(100, 200),       // no 9 × 9 or 16 × 16 grid
      header(0, 1) + record(-81, 0),         // negative count
      header(0, 1) + record(256, 300),       // fewer bytes than the grid needs
      header(0, 0x7FFFFFFF) + record(0, 0),  // more records than bytes
      header(0, -3),
  };
  for (const std::string& bytes : damaged) {
    CSudokuObject list;
    CArchive in(bytes);
    // Another exception type, such as one from a failed allocation, would not pass.
    EXPECT_THROW(list.Serialize(in), kv::ArchiveError);
  }
}

TEST(SudokuList, EqualityCopyAndRemoval) {
  CSudokuObject a, b;
  for (int k = 0; k < 2; ++k) {
    a.GetList().push_back(Record(k, {k}));
    b.GetList().push_back(Record(k, {k}));
  }
  b.GetAt(1)->level = 3;
  EXPECT_TRUE(a == b);  // the level is not compared
  // The current index, unlike the level, counts in the comparison.
  b.SetCurrentIndex(1);
  EXPECT_TRUE(a != b);

  // Two onto five: two left, overwritten in place.
  CSudokuObject five;
  for (int k = 0; k < 5; ++k) five.GetList().push_back(Record(2, {10 + k}));
  // Kept to prove that CopyFrom reuses the records: pointers to the ones that remain stay valid.
  const tSUDOKU* first = five.GetAt(0);
  const tSUDOKU* second = five.GetAt(1);
  five.CopyFrom(&b);
  ASSERT_EQ(five.GetCount(), 2);
  EXPECT_EQ(five.GetAt(0), first);
  EXPECT_EQ(five.GetAt(1), second);
  EXPECT_EQ(five, b);
  // The level is copied too, which the comparison above would not notice.
  EXPECT_EQ(five.GetAt(1)->GetLevel(), 3);
  CSudokuObject empty;
  empty.CopyFrom(&b);
  EXPECT_EQ(empty, b);
  EXPECT_EQ(*b.Clone(), b);
  empty.CopyFrom(nullptr);
  EXPECT_EQ(empty.GetCount(), 2);

  // Removing the current last record moves to the new last; the only one leaves -1.
  five.SetCurrentIndex(1);
  // An index past the end removes nothing.
  five.RemoveIndex(7);
  // This record equals the first one of `five` but belongs to `a`: Remove goes by address, not by
  // content.
  five.Remove(a.GetAt(0));
  EXPECT_EQ(five.GetCount(), 2);
  five.RemoveIndex(1);
  EXPECT_EQ(five.GetCurrentIndex(), 0);
  five.RemoveAt(five.GetList().begin());
  EXPECT_EQ(five.GetCurrentIndex(), -1);
  EXPECT_EQ(five.GetCurrent(), nullptr);

  // Starts non-zero to show that saving an empty list sets the handle to 0.
  uint32_t handle = 7;
  uint64_t offset = 0;
  EXPECT_TRUE(five.SaveToPool(handle, offset));
  EXPECT_EQ(handle, 0u);
}

}  // namespace

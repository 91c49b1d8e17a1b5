// The table records: cell contents, content, layout and backgrounds with their archive,
// pool and XML forms.
#include <gtest/gtest.h>

#include "foundation/MemMgr.h"
#include "tables/TableContent.h"
#include "tables/TableLayoutInfo.h"
#include "tests/editor/EditorTestSupport.h"
#include "tests/tables/TableTestSupport.h"

using kv::test::ArchiveBytes;
using kv::test::Attr;
using kv::test::LoadArchive;
using kv::test::XmlFixture;

namespace {

// Checks that table contents, layouts and backgrounds come back intact, or in a known simpler
// form, after a trip through the archive, the memory pool or XML. Parking with SaveToPool empties
// the record and moves the offset forward, so the tests set the offset back to 0 before
// LoadFromPool and free the handle themselves afterwards. ArchiveBytes turns a record into a byte
// string, which lets whole records be compared without a getter for each field. The remaining
// checks deal with index limits, default sizes, spans and tiling.
constexpr const char* kDefaultText = "Hier bitte Text eingeben";

// SaveToPool and LoadFromPool take no pool argument, yet their handles are freed in this pool, so
// it has to be initialised before a record is parked. If Init fails, the ASSERT in SetUp keeps the
// test body from running.
class TableRecords : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(pool.Init()); }
  CMemMgr pool;
};

}  // namespace

TEST_F(TableRecords, CellContentsArchiveParkAndShareTheirBackgrounds) {
  // A calendar cell archives text, value and kind; parked it comes back as a plain cell.
  CCalendarCellContent calendar;
  calendar.SetText("Mo");
  calendar.SetKind(2);
  calendar.SetValue(1);
  const std::string bytes = ArchiveBytes(calendar);
  // Text, the table cell's background (type 0, no colour, no path, no tiling), value, kind.
  EXPECT_EQ(bytes, std::string("\x02Mo\0\0\0\0\0\0\0\xFF\0\0\0\x01\0\0\0\x02\0\0\0", 22));
  CCalendarCellContent read;
  ASSERT_TRUE(LoadArchive(read, bytes));
  EXPECT_EQ(read.GetText(), "Mo");
  EXPECT_EQ(read.GetKind(), 2);
  EXPECT_EQ(read.GetValue(), 1);

  CTableContent content(1, 2);
  content.Rebuild();
  // Rebuild has filled the grid with plain cells; one is replaced by the derived type so that the
  // load below can show that the type is lost.
  content.GetRows()[0]->GetCells()[0] = std::make_unique<CCalendarCellContent>();
  content.GetCell(0, 0)->SetText("");
  // Taken before parking, because parking drops the cells that the size depends on. It is an upper
  // limit for the bytes written, not their exact number.
  const uint32_t size = content.GetStoredSize();
  uint32_t handle = 0;
  uint64_t offset = 0;
  ASSERT_TRUE(content.SaveToPool(handle, offset));
  EXPECT_LE(offset, size);
  // The cells are gone while the row count stays, so code that walks a parked content by its
  // counts must expect null cells.
  EXPECT_EQ(content.GetCell(0, 0), nullptr);
  EXPECT_EQ(content.GetRowCount(), 1);
  offset = 0;
  ASSERT_TRUE(content.LoadFromPool(handle, offset));
  pool.Free(handle);
  EXPECT_EQ(content.GetCell(0, 0)->GetText(), "");
  EXPECT_EQ(dynamic_cast<CCalendarCellContent*>(content.GetCell(0, 0)), nullptr);
  EXPECT_EQ(content.GetCell(0, 1)->GetText(), kDefaultText);

  // A shared background survives parking and destruction of the cells sharing it.
  CTableBackground shared;
  shared.SetColor(0x123456);
  {
    // Both cells end with this block, and the colour of the shared background is read once more
    // after it. A cell that deleted a background it doesn't own would show up there.
    CTableCellContent cell;
    cell.SetBackground(&shared, false);
    CTableCellContent copy;
    copy.CopyFrom(cell);
    EXPECT_EQ(copy.GetBackground(), &shared);
    EXPECT_FALSE(copy.OwnsBackground());
    handle = 0;
    offset = 0;
    ASSERT_TRUE(cell.SaveToPool(handle, offset));
    EXPECT_EQ(cell.GetBackground(), nullptr);
    offset = 0;
    ASSERT_TRUE(cell.LoadFromPool(handle, offset));
    pool.Free(handle);
    // The pool holds the background's data, not its address. Loading therefore builds a new object
    // that belongs to the cell, and the sharing ends.
    EXPECT_TRUE(cell.OwnsBackground());
    EXPECT_NE(cell.GetBackground(), &shared);
    EXPECT_EQ(cell.GetBackground()->GetColor(), 0x123456u);
  }
  EXPECT_EQ(shared.GetColor(), 0x123456u);
  // An owned background is copied, not shared.
  CTableCellContent owner;
  owner.GetBackground()->SetColor(0xFF);
  CTableCellContent copy;
  copy.CopyFrom(owner);
  EXPECT_TRUE(copy.OwnsBackground());
  EXPECT_NE(copy.GetBackground(), owner.GetBackground());
  EXPECT_EQ(copy.GetBackground()->GetColor(), 0xFFu);
}

TEST_F(TableRecords, ContentGridCloneAndStoredForms) {
  CTableContent content(3, 2);
  content.Rebuild();
  StringList texts;
  EXPECT_TRUE(content.GetTexts(texts));
  // Three rows of two columns give six texts, all still the default that Rebuild put in.
  EXPECT_EQ(texts, StringList(6, kDefaultText));
  EXPECT_FALSE(content.InsertRow(3, nullptr));
  EXPECT_EQ(content.GetRowCount(), 3);
  EXPECT_EQ(content.GetCell(-1, 0), nullptr);
  EXPECT_EQ(content.GetCell(0, 2), nullptr);
  // Two columns shrink to one, so index 1, valid a moment ago, is now out of range and the second
  // call must refuse it.
  EXPECT_TRUE(content.RemoveColumn(0));
  EXPECT_FALSE(content.RemoveColumn(1));
  for (const auto& row : content.GetRows()) EXPECT_EQ(row->GetCount(), 1);

  // Clones keep calendar cells; archive, pool and XML make plain ones.
  content.SetSize(1, 1);
  content.GetRows()[0]->GetCells()[0] = std::make_unique<CCalendarCellContent>();
  EXPECT_NE(dynamic_cast<CCalendarCellContent*>(content.Clone()->GetCell(0, 0)), nullptr);
  CTableContent fromArchive;
  const std::string bytes = ArchiveBytes(content);
  ASSERT_TRUE(LoadArchive(fromArchive, bytes));
  EXPECT_EQ(dynamic_cast<CCalendarCellContent*>(fromArchive.GetCell(0, 0)), nullptr);
  XmlFixture xml;
  XmlElement table = content.WriteXml(xml.doc);
  CTableContent fromXml;
  fromXml.ReadXml(table);
  ASSERT_NE(fromXml.GetCell(0, 0), nullptr);
  EXPECT_EQ(dynamic_cast<CCalendarCellContent*>(fromXml.GetCell(0, 0)), nullptr);

  // Counts beyond the archive's bytes fail cleanly.
  std::string damaged = bytes;
  // Bytes 0 and 3 are the lowest and highest of a leading little-endian 32-bit count, which turns
  // from 1 into 0x7F00007F, more than two billion. LoadArchive returns false only for an
  // ArchiveError; another exception, such as one from a huge allocation, would escape and fail the
  // test.
  damaged[0] = '\x7f';
  damaged[3] = '\x7f';
  CTableContent refused;
  EXPECT_FALSE(LoadArchive(refused, damaged));
}

TEST_F(TableRecords, ContentCountsFollowTheRowsAndCellsInItsElement) {
  XmlFixture xml;
  XmlElement table = CreateElement(xml.doc, XMLELEMTYPE_ELEMENT, "table");
  // The attributes claim 9 by 9, but the element holds only two rows with two cells and one cell.
  // The counts must come from the children.
  SetAttribute(table, "rows", "9");
  SetAttribute(table, "columns", "9");
  XmlElement rows = CreateElement(xml.doc, XMLELEMTYPE_ELEMENT, "rows");
  AddChild(table, rows, -1);
  for (int cells : {2, 1}) {
    XmlElement row = CreateElement(xml.doc, XMLELEMTYPE_ELEMENT, "rowobject");
    for (int c = 0; c < cells; ++c) {
      XmlElement cell = CreateElement(xml.doc, XMLELEMTYPE_ELEMENT, "cellobject");
      SetAttribute(cell, "text", "x");
      AddChild(row, cell, -1);
    }
    AddChild(rows, row, -1);
  }
  CTableContent content;
  content.ReadXml(table);
  EXPECT_EQ(content.GetRowCount(), 2);
  EXPECT_EQ(content.GetColumnCount(), 2);
  // The second row has one cell in the XML; the missing one is filled in with the default text so
  // that the grid stays rectangular.
  EXPECT_EQ(content.GetCell(1, 1)->GetText(), kDefaultText);
  // A cell element without a background leaves the pointer null, unlike a newly constructed cell,
  // so callers have to check it.
  EXPECT_EQ(content.GetCell(1, 0)->GetBackground(), nullptr);
}

TEST_F(TableRecords, LayoutDefaultsSpansAlignmentsAndWidths) {
  CDrawTableObjectInfo layout;
  layout.SetSize(2, 3);
  int width = 0, height = 0;
  for (int c = 0; c < 3; ++c) {
    ASSERT_TRUE(layout.GetColumnWidth(c, width));
    EXPECT_EQ(width, 770);
  }
  ASSERT_TRUE(layout.GetRowHeight(1, height));
  EXPECT_EQ(height, 67);
  const LOGPEN pen = layout.GetCellInfo(1, 2)->GetBorder(CDrawTableCellInfo::kBottom);
  // Style 5 is PS_NULL in the Windows API: a default border has a width of 1 but draws nothing.
  EXPECT_EQ(pen.lopnStyle, 5u);
  EXPECT_EQ(pen.lopnWidth.x, 1);
  // There is no side 5; the answer is a pen of width 0, not the default pen of width 1.
  EXPECT_EQ(layout.GetCellInfo(0, 0)->GetBorder(5).lopnWidth.x, 0);

  // Column 2 is the last one, so a span of 2 reaches past the right edge. Only existing columns
  // are added up, which leaves 770.
  layout.GetCellInfo(0, 2)->SetColSpan(2);
  ASSERT_TRUE(layout.GetCellWidth(0, 2, width));
  EXPECT_EQ(width, 770);
  // Column 2 plus this span exceeds the int range, so the end column must be limited without
  // forming that sum in an int.
  layout.GetCellInfo(0, 2)->SetColSpan(0x7fffffff);
  ASSERT_TRUE(layout.GetCellWidth(0, 2, width));
  EXPECT_EQ(width, 770);

  // Each setter keeps only its own bits of 0x0F: the vertical alignment 0x0C, the horizontal one
  // 0x03.
  ASSERT_TRUE(layout.SetRowVAlign(0, 0x0F));
  ASSERT_TRUE(layout.SetColumnHAlign(1, 0x0F));
  EXPECT_EQ(layout.GetCellInfo(0, 0)->GetVAlign(), 0x0C);
  EXPECT_EQ(layout.GetCellInfo(1, 1)->GetHAlign(), 3);

  const struct {
    std::vector<int32_t> before;
    bool insert;
    int index;
    std::vector<int32_t> after;
  } cases[] = {
      {{100, 200, 300, 400}, false, 1, {100, 300, 400}},
      {{100, 200}, true, 1, {100, 770, 200}},
  };
  for (const auto& c : cases) {
    CDrawTableObjectInfo widths;
    widths.SetSize(1, int(c.before.size()));
    // Sizes of width blocks are in bytes, not columns: four widths are passed as 16.
    // GetColumnWidths also reports bytes, hence the division by 4 below.
    widths.SetColumnWidths(c.before.data(), uint32_t(c.before.size() * 4));
    ASSERT_TRUE(c.insert ? widths.InsertColumn(c.index) : widths.RemoveColumn(c.index));
    const int32_t* block = nullptr;
    uint32_t size = 0;
    widths.GetColumnWidths(block, size);
    // Removing column 1 closes the gap left by 200; inserting at 1 moves 200 to the right and
    // gives the new column the default 770.
    EXPECT_EQ(std::vector<int32_t>(block, block + size / 4), c.after);
    EXPECT_EQ(widths.GetRows()[0]->GetCount(), int(c.after.size()));
  }
  // A larger block copies only the layout's own widths.
  const int32_t four[] = {1, 2, 3, 4};
  // The layout has three columns, so 16 bytes yield 1 + 2 + 3 = 6; the fourth value is ignored.
  layout.SetColumnWidths(four, sizeof four);
  EXPECT_EQ(layout.GetTotalWidth(), 6);
}

TEST_F(TableRecords, LayoutParksAndArchivesEveryFormat) {
  CDrawTableObjectInfo layout;
  layout.SetSize(2, 2);
  layout.GetCellInfo(1, 0)->SetBorder(CDrawTableCellInfo::kLeft, LOGPEN{0, {3, 0}, 0xFF});
  layout.GetCellInfo(1, 0)->SetOverlap(true);
  layout.GetCellInfo(1, 1)->SetColSpan(2);
  layout.GetCellInfo(0, 1)->SetLinesStyle(7);
  layout.SetRowHeight(1, 120);
  layout.SetColumnWidth(0, 300);
  layout.SetCurrentFormatId(4);
  auto format = std::make_unique<CTextFormat>();
  format->TypeId = 4;
  layout.AddTextFormat(std::move(format));
  // Reference bytes of the untouched layout. The pool trip and the archive trip are both measured
  // against them.
  const std::string before = ArchiveBytes(layout);

  uint32_t handle = 0;
  uint64_t offset = 0;
  ASSERT_TRUE(layout.SaveToPool(handle, offset));
  EXPECT_EQ(layout.GetCellInfo(0, 0), nullptr);
  EXPECT_EQ(layout.GetTotalWidth(), 0);
  // Text formats stay in the object while cells and widths are parked, so FindTextFormat works on
  // a parked layout too.
  EXPECT_NE(layout.FindTextFormat(4), nullptr);
  offset = 0;
  ASSERT_TRUE(layout.LoadFromPool(handle, offset));
  pool.Free(handle);
  EXPECT_EQ(ArchiveBytes(layout), before);

  CDrawTableObjectInfo read;
  ASSERT_TRUE(LoadArchive(read, before));
  EXPECT_EQ(ArchiveBytes(read), before);
  // Equal bytes alone would not reveal a field that is left out of the archive, so some values are
  // also read back directly. Side 1 is kLeft, set to width 3 above.
  EXPECT_EQ(read.GetCellInfo(1, 0)->GetBorder(1).lopnWidth.x, 3);
  EXPECT_TRUE(read.GetCellInfo(1, 0)->GetOverlap());
  EXPECT_EQ(read.FindTextFormat(4)->TypeId, 4);
  EXPECT_EQ(read.GetCurrentFormatId(), 4);
  // A copy keeps its own lines style.
  CDrawTableCellInfo target;
  target.SetLinesStyle(3);
  target.CopyFrom(*layout.GetCellInfo(0, 1));
  EXPECT_EQ(target.GetLinesStyle(), 3);
}

TEST_F(TableRecords, AFailedParkingKeepsTheWholeRecord) {
  CTableContent content(2, 2);
  content.Rebuild();
  CDrawTableObjectInfo layout;
  layout.SetSize(2, 2);
  // Blocks one byte short of the records: nothing may be dropped.
  for (auto save : {+[](CTableContent& c, CDrawTableObjectInfo&, uint32_t& h, uint64_t& o) { return c.SaveToPool(h, o); },
                    +[](CTableContent&, CDrawTableObjectInfo& l, uint32_t& h, uint64_t& o) { return l.SaveToPool(h, o); }}) {
    const uint32_t need = std::max(content.GetStoredSize(), layout.GetStoredSize());
    uint32_t handle = pool.Alloc(need, false);
    // The block is large enough for either record, but writing starts at its last byte. With a
    // handle already given, the save has to fit behind the offset, and it must find out that it
    // doesn't before it releases anything.
    uint64_t offset = need - 1;
    EXPECT_FALSE(save(content, layout, handle, offset));
    pool.Free(handle);
  }
  EXPECT_NE(content.GetCell(1, 1), nullptr);
  EXPECT_NE(layout.GetCellInfo(1, 1), nullptr);
  // Both default widths are still there: 2 × 770 = 1540.
  EXPECT_EQ(layout.GetTotalWidth(), 1540);
}

TEST_F(TableRecords, BackgroundXmlPoolAndTurnedTiles) {
  XmlFixture xml;
  CTableBackground background;
  XmlElement element = background.WriteXml(xml.doc);
  AddChild(xml.root, element, -1);
  // The colour is written as a signed number: 0xFF000000 becomes -16777216. An empty path and
  // unset tiling produce no attributes.
  EXPECT_NE(xml.SaveAndLint().find("<background type=\"0\" color=\"-16777216\"/>"), std::string::npos);

  EXPECT_EQ(background.GetStoredSize(), 26u);
  uint32_t handle = 0;
  uint64_t offset = 0;
  ASSERT_TRUE(background.SaveToPool(handle, offset));
  // Only 22 of the 26 bytes announced are used, so the end of a record must be taken from the
  // offset and not from GetStoredSize.
  EXPECT_EQ(offset, 22u);
  pool.Free(handle);

  // 100 × 80, left half red, right half blue, tiled across 250 × 100 and turned by 90°.
  CTableBackground tiled;
  tiled.SetType(1);
  tiled.SetHTile(true);
  tiled.SetPicture(kv::test::MakePicture(100, 80, [](int x, int) { return x < 50 ? 0x0000FFu : 0xFF0000u; }));
  // Angles are in tenths of a degree, so 900 is a quarter turn and the result is 100 wide and 250
  // high.
  ASSERT_TRUE(tiled.BuildScaledPicture(CRect(0, 0, 250, 100), 900));
  const CPictureInfo* turned = tiled.GetScaledPicture();
  ASSERT_NE(turned, nullptr);
  EXPECT_EQ(turned->GetWidth(), 100);
  EXPECT_EQ(turned->GetHeight(), 250);
  // Turned counter-clockwise: the rectangle's right end is now at the top.
  for (auto [x, colour] : {std::pair{10, 0x0000FFu}, {60, 0xFF0000u}, {210, 0x0000FFu}, {240, 0x0000FFu}})
    EXPECT_EQ(turned->GetPixel(CPoint(50, 249 - x)), colour) << x;
  // Parking and loading restore the same pictures.
  const std::string picture(reinterpret_cast<const char*>(tiled.GetPicture()->GetInfoHeader()),
                            size_t(tiled.GetPicture()->GetSize()));
  handle = 0;
  offset = 0;
  ASSERT_TRUE(tiled.SaveToPool(handle, offset));
  // Parking releases the picture, which is why its header and pixels were copied into a string
  // first.
  EXPECT_EQ(tiled.GetPicture(), nullptr);
  offset = 0;
  ASSERT_TRUE(tiled.LoadFromPool(handle, offset));
  pool.Free(handle);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(tiled.GetPicture()->GetInfoHeader()),
                        size_t(tiled.GetPicture()->GetSize())),
            picture);
  ASSERT_NE(tiled.GetScaledPicture(), nullptr);

  // A picture that reads 0 wide is no picture; an unturned object gets no copy.
  EXPECT_TRUE(tiled.BuildScaledPicture(CRect(0, 0, 250, 100), 3600));
  EXPECT_EQ(tiled.GetScaledPicture(), nullptr);
  // A width of 0 must not be divided by: the grid falls back to one column across all 250.
  // Downwards, 100 over tiles of 60 rounds up to 2 rows.
  const kv::TileGrid grid = kv::ComputeTileGrid(CSize(250, 100), CSize(0, 60), true, true);
  EXPECT_EQ(grid.columns, 1);
  EXPECT_EQ(grid.tileWidth, 250);
  EXPECT_EQ(grid.rows, 2);
}

// Backgrounds of tables and cells go through the archive (the clipboard's form).
TEST_F(TableRecords, BackgroundsOfTablesAndCellsSurviveTheArchive) {
  CDrawTable table(CRect(0, 0, 400, 200), 1, 2);
  table.GetBackground()->SetColor(0x00FF00);
  CTableCellContent* cell = table.GetContent()->GetCell(0, 1);
  CTableBackground* background = cell->GetBackground();
  if (!background) {
    // The true hands the new background to the cell, which then has to delete it.
    cell->SetBackground(new CTableBackground, true);
    background = cell->GetBackground();
  }
  background->SetType(1);
  // No picture exists at this path. Loading must still succeed and keep the path, with only the
  // picture left null.
  background->SetFilePath("/nicht/da.png");
  background->SetHTile(true);
  const std::string bytes = ArchiveBytes(table);
  CDrawTable read;
  ASSERT_TRUE(LoadArchive(read, bytes));
  EXPECT_EQ(read.GetBackground()->GetType(), 0);
  EXPECT_EQ(read.GetBackground()->GetColor(), 0x00FF00u);
  const CTableBackground* readCell = read.GetContent()->GetCell(0, 1)->GetBackground();
  ASSERT_NE(readCell, nullptr);
  EXPECT_EQ(readCell->GetType(), 1);
  EXPECT_EQ(readCell->GetFilePath(), "/nicht/da.png");
  EXPECT_TRUE(readCell->GetHTile());
  EXPECT_FALSE(readCell->GetVTile());
  EXPECT_EQ(readCell->GetPicture(), nullptr) << "a picture that is not there stays unloaded";
  // Archiving the loaded table again gives the same bytes, so nothing was lost or changed because
  // of the absent picture.
  EXPECT_EQ(ArchiveBytes(read), bytes);
}

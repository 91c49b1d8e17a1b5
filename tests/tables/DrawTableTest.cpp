// The table page object: its parts, grid editing, copies, stored forms, cell geometry,
// drawing, printing and mask.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/MemMgr.h"
#include "foundation/TextHelpers.h"
#include "pageobjects/Geometry.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/GdiObjects.h"
#include "platform/gfx/PaintTarget.h"
#include "platform/gfx/Region.h"
#include "tables/CellFontFit.h"
#include "tables/DrawTable.h"
#include "tests/editor/EditorTestSupport.h"
#include "tests/tables/TableTestSupport.h"

using kv::test::ArchiveBytes;
using kv::test::LoadArchive;
using kv::test::TableCanvas;
using kv::test::XmlFixture;

namespace {

// A table without any text, so that only backgrounds and borders paint.
std::unique_ptr<CDrawTable> BlankTable(const CRect& frame, int rows, int columns) {
  auto table = std::make_unique<CDrawTable>(frame, rows, columns);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c) table->GetContent()->GetCell(r, c)->SetText("");
  return table;
}

}  // namespace

TEST(DrawTable, PartsRowsColumnsAndCopies) {
  CDrawTable empty;
  int rows = -1, columns = -1;
  empty.GetRowCount(rows);
  empty.GetColumnCount(columns);
  EXPECT_EQ(rows, 0);
  EXPECT_EQ(columns, 0);
  ASSERT_NE(empty.GetBackground(), nullptr);
  EXPECT_EQ(empty.GetBackground()->GetColor(), 0xFF000000u);
  EXPECT_FALSE(empty.HasBackground());

  CDrawTable table(CRect(0, 0, 1000, 500), 3, 3);
  table.GetBackground()->SetColor(0xFFFFFF);
  EXPECT_FALSE(table.HasBackground());
  table.GetContent()->GetCell(1, 1)->GetBackground()->SetType(1);
  table.GetContent()->GetCell(1, 1)->GetBackground()->SetPicture(
      kv::test::MakePicture(4, 4, [](int, int) { return 0u; }));
  EXPECT_TRUE(table.HasBackground());

  table.GetContent()->GetCell(1, 0)->SetText("alt 1");
  ASSERT_TRUE(table.InsertRow(1, nullptr));
  table.GetRowCount(rows);
  EXPECT_EQ(rows, 4);
  EXPECT_EQ(table.GetObjectInfo()->GetRowCount(), 4);
  EXPECT_EQ(table.GetContent()->GetCell(1, 0)->GetText(), "Hier bitte Text eingeben");
  EXPECT_EQ(table.GetContent()->GetCell(2, 0)->GetText(), "alt 1");
  int height = 0;
  ASSERT_TRUE(table.GetRowHeight(1, height));
  EXPECT_EQ(height, 67);
  EXPECT_FALSE(table.RemoveColumn(5));
  EXPECT_EQ(table.GetObjectInfo()->GetColumnCount(), 3);

  // A width change marks only that column's picture backgrounds, the frame stays.
  for (int c = 0; c < 2; ++c) table.GetContent()->GetCell(0, c)->GetBackground()->SetType(1);
  ASSERT_TRUE(table.SetColumnWidth(0, 400));
  EXPECT_TRUE(table.GetContent()->GetCell(0, 0)->GetBackground()->IsModified());
  EXPECT_FALSE(table.GetContent()->GetCell(0, 1)->GetBackground()->IsModified());
  EXPECT_EQ(table.GetRect(), CRect(0, 0, 1000, 500));

  // Clones have no mat; a clone without background removes one on copying back.
  std::unique_ptr<CDrawObj> clone = table.Clone();
  auto* copy = static_cast<CDrawTable*>(clone.get());
  EXPECT_FALSE(copy->HasFrameItem());
  EXPECT_EQ(copy->GetContent()->GetCell(2, 0)->GetText(), "alt 1");
  copy->SetBackground(nullptr);
  table.CopyFrom(copy);
  EXPECT_EQ(table.GetBackground(), nullptr);
  EXPECT_FALSE(table.ContainsAnyKeyword({"alt"}, true, true, true));
}

TEST(DrawTable, ArchiveAndXmlKeepContentAndLayout) {
  CMemMgr pool;
  ASSERT_TRUE(pool.Init());
  CDrawTable table(CRect(100, 200, 500, 400), 4, 3);
  auto* info = table.GetObjectInfo();
  info->GetCellInfo(0, 0)->SetColSpan(2);
  info->GetCellInfo(1, 2)->SetBorder(CDrawTableCellInfo::kTop, LOGPEN{0, {3, 0}, 0x00FF00});
  info->GetCellInfo(2, 1)->SetOverlap(true);
  info->SetColumnWidth(1, 333);
  info->SetRowHeight(3, 99);
  auto format = std::make_unique<CTextFormat>();
  format->TypeId = 7;
  info->AddTextFormat(std::move(format));
  table.GetContent()->GetCell(3, 2)->SetText("Zwei\nZeilen");
  table.GetBackground()->SetColor(0x0000FF);

  const std::string bytes = ArchiveBytes(table);
  CDrawTable read;
  ASSERT_TRUE(LoadArchive(read, bytes));
  EXPECT_EQ(ArchiveBytes(read), bytes);
  // Content and layout that disagree in their counts are refused.
  std::string mixed;
  {
    CArchive out(&mixed);
    CDrawObj base(CRect(0, 0, 100, 100));
    base.Serialize(out);
    out << uint8_t(0) << uint8_t(1);
    CTableContent content(1, 1);
    content.Rebuild();
    content.Serialize(out);
    CDrawTableObjectInfo layout;
    layout.SetSize(2, 1);
    layout.Serialize(out);
  }
  CDrawTable refused;
  EXPECT_FALSE(LoadArchive(refused, mixed));

  XmlFixture xml;
  XmlElement element = table.WriteXml(xml.doc);
  AddChild(xml.root, element, -1);
  const std::string text = xml.SaveAndLint();
  const size_t tablePos = text.find("<table "), propsPos = text.find("<properties"),
               layoutPos = text.find("<tablelayout");
  ASSERT_NE(layoutPos, std::string::npos);
  EXPECT_LT(tablePos, propsPos);
  EXPECT_LT(propsPos, layoutPos);
  CDrawTable fromXml;
  fromXml.ReadXml(element);
  EXPECT_EQ(ArchiveBytes(fromXml), bytes);

  // An old element without our layout gets defaults sized to its content.
  XmlElement layout = GetChildElement(element, "tablelayout");
  RemoveChild(element, layout);
  CDrawTable old;
  old.ReadXml(element);
  EXPECT_EQ(old.GetObjectInfo()->GetRowCount(), 4);
  EXPECT_EQ(old.GetObjectInfo()->GetColumnCount(), 3);
  EXPECT_EQ(old.GetObjectInfo()->GetTotalWidth(), 3 * 770);
}

TEST(DrawTable, CellWalkTurningAndOutlineAgreeWithPython) {
  if (!kv::test::HaveCommand("python3")) GTEST_SKIP() << "python3 missing";
  // Python's math turns the centre of a cell 300 right of and 100 below the layout's centre
  // (an unturned table moves nothing), and the corners of the turned outline of
  // (0, 0, 100, 50).
  const std::string script =
      "import math\n"
      "for a in (0, 450, 900, 905, 1800, 2700):\n"
      "    t = math.radians(int(-a / 10))\n"
      "    d = int(math.hypot(300, 100)); p = math.atan2(100, 300)\n"
      "    cx = 500 + int(d * math.cos(t + p)); cy = 500 + int(d * math.sin(t + p))\n"
      "    if a == 0: cx, cy = 800, 600\n"
      "    hw, hh = 50.0, 25.0; r = math.hypot(hw, hh); b = math.atan(hw / hh) * 1800 / math.pi\n"
      "    pts = []\n"
      "    for k in (b + 1800 + a, 1800 - b + a, b + a, 3600 - b + a):\n"
      "        pts.append((int(math.sin(k * math.pi / 1800) * r + 50 + 0.5), int(math.cos(k * math.pi / 1800) * r + 25 + 0.5)))\n"
      "    print(a, cx, cy, *[v for pt in pts for v in pt])\n";
  kv::test::TempDir dir;
  kv::test::WriteFile(dir / "turn.py", script);
  int status = -1;
  std::istringstream lines(kv::test::RunCommand("python3 '" + (dir / "turn.py").string() + "'", &status));
  ASSERT_EQ(status, 0);
  int count = 0;
  for (std::string line; std::getline(lines, line); ++count) {
    std::istringstream in(line);
    int angle = 0, cx = 0, cy = 0;
    in >> angle >> cx >> cy;
    const CRect moved = kv::TurnCellRect(CRect(0, 0, 1000, 1000), CRect(750, 550, 850, 650), angle);
    EXPECT_EQ(moved.CenterPoint(), CPoint(cx, cy)) << angle;
    EXPECT_EQ(moved.Width(), 100);
    POINT corners[4];
    GetRotatedRectOutline(CRect(0, 0, 100, 50), angle, corners);
    for (const POINT& corner : corners) {
      int x = 0, y = 0;
      in >> x >> y;
      EXPECT_EQ(CPoint(corner), CPoint(x, y)) << angle;
    }
  }
  EXPECT_EQ(count, 6);
  // Angle 900: right of the centre moves above it.
  EXPECT_LT(kv::TurnCellRect(CRect(0, 0, 1000, 1000), CRect(750, 450, 850, 550), 900).CenterPoint().y, 500);

  // The walk: widths 100, 200, 300 give three cells; a colspan of 2 covers the second
  // column, puts the second cell in the third column and leaves the last cell out.
  auto table = BlankTable(CRect(0, 0, 600, 100), 1, 3);
  const int widths[] = {100, 200, 300};
  table->GetObjectInfo()->SetColumnWidths(widths, sizeof widths);
  table->GetObjectInfo()->SetRowHeight(0, 100);
  for (int c = 0; c < 3; ++c)
    table->GetObjectInfo()->GetCellInfo(0, c)->SetBorder(CDrawTableCellInfo::kLeft, LOGPEN{0, {1, 0}, 0});
  const auto leftEdges = [&] {
    TableCanvas canvas(700, 120);
    table->DrawContent(&canvas.dc, false, table->GetRect(), CRect(0, 0, 700, 120), false);
    std::vector<int> edges;
    for (int x = 0; x < 700; ++x)
      if (canvas.At(x, 50) == 0) edges.push_back(x);
    return edges;
  };
  EXPECT_EQ(leftEdges(), (std::vector<int>{0, 100, 300}));
  table->GetObjectInfo()->GetCellInfo(0, 0)->SetColSpan(2);
  EXPECT_EQ(leftEdges(), (std::vector<int>{0, 300}));
  std::unique_ptr<CRgn> outline = table->CreateRotatedRgn(nullptr, CRect(0, 0, 100, 50), false);
  CRect box;
  outline->GetRgnBox(&box);
  EXPECT_EQ(box, CRect(0, 0, 100, 50));
}

// Sizes of a damaged file: stored as they came, measured and drawn within the coordinate
// range (the sums would overflow).
TEST(DrawTable, HugeStoredSizesStayWithinTheCoordinateRange) {
  auto table = BlankTable(CRect(0, 0, 600, 100), 2, 3);
  const int widths[] = {2000000000, 2000000000, -2000000000};
  table->GetObjectInfo()->SetColumnWidths(widths, sizeof widths);
  table->GetObjectInfo()->SetRowHeight(0, 2000000000);
  table->GetObjectInfo()->SetRowHeight(1, 2000000000);
  EXPECT_EQ(table->GetObjectInfo()->GetTotalHeight(), kv::kMaxCoordinate);
  int width = 0;
  table->GetObjectInfo()->GetColumnWidth(0, width);
  EXPECT_EQ(width, kv::kMaxCoordinate);
  table->RecalcLayout(true);
  TableCanvas canvas(100, 100);
  table->DrawContent(&canvas.dc, false, table->GetRect(), CRect(0, 0, 100, 100), false);
  table->DrawContent(&canvas.dc, false, table->GetRect(), CRect(0, 0, 1, 1), true);
}

TEST(DrawTable, TrackerResizeRescalesAndScaledOutputHasNoBackground) {
  auto table = BlankTable(CRect(0, 0, 300, 100), 2, 3);
  table->GetBackground()->SetColor(0x0000FF);
  table->TrackResize(CRect(0, 0, 600, 200));
  table->CommitTrackRect();
  EXPECT_EQ(table->GetObjectInfo()->GetTotalWidth(), 600);
  EXPECT_EQ(table->GetObjectInfo()->GetTotalHeight(), 200);
  EXPECT_EQ(table->GetRect(), CRect(0, 0, 600, 200));
  table->GetObjectInfo()->GetCellInfo(0, 0)->SetBorder(CDrawTableCellInfo::kTop, LOGPEN{0, {1, 0}, 0});
  TableCanvas canvas(400, 200);
  table->Scale(&canvas.dc, 0.5f, 0.5f);
  EXPECT_EQ(canvas.Count(CRect(0, 0, 400, 200), 0x0000FF), 0);
  EXPECT_EQ(canvas.At(50, 0), 0u);
}

TEST(DrawTable, RescalingWidthsAndHeights) {
  const struct {
    std::vector<int32_t> widths;
    int target;
    std::vector<int32_t> expected;  // empty: only the sum is checked
  } cases[] = {
      {{100, 300}, 200, {50, 150}},
      {{100, 100, 100}, 200, {}},
      {{100, 100, 100}, 300, {100, 100, 100}},
      {{0, 0, 0}, 30, {10, 10, 10}},
      {{100, 100, 100}, 20, {}},
      {{100, 100, 100}, 2, {}},
  };
  for (const auto& c : cases) {
    CDrawTable table(CRect(0, 0, 300, 67), 1, int(c.widths.size()));
    table.SeedScaleRandom(5);
    table.GetObjectInfo()->SetColumnWidths(c.widths.data(), uint32_t(c.widths.size() * 4));
    table.ScaleCellsToRect(CRect(0, 0, c.target, 67));
    std::vector<int32_t> got;
    int sum = 0;
    for (int i = 0; i < int(c.widths.size()); ++i) {
      int w = 0;
      table.GetColumnWidth(i, w);
      got.push_back(w);
      sum += w;
      EXPECT_GE(w, c.target >= 3 ? 1 : 0);
    }
    EXPECT_EQ(sum, c.target);
    if (!c.expected.empty()) EXPECT_EQ(got, c.expected);
  }
}

TEST(DrawTable, FittingFontsStopsAtFiveAndSkipsHeightZero) {
  CDrawTable table(CRect(0, 0, 10, 10), 1, 2);
  table.GetObjectInfo()->GetCellInfo(0, 0)->GetLogFont()->lfHeight = -6;
  table.GetObjectInfo()->GetCellInfo(0, 1)->GetLogFont()->lfHeight = 0;
  const int widths[] = {2, 2};
  table.GetObjectInfo()->SetColumnWidths(widths, sizeof widths);
  table.GetContent()->GetCell(0, 0)->SetText("Zu langer Text");
  table.FitFontsToCells();
  EXPECT_EQ(table.GetObjectInfo()->GetCellInfo(0, 0)->GetLogFont()->lfHeight, -5);
  EXPECT_EQ(table.GetObjectInfo()->GetCellInfo(0, 1)->GetLogFont()->lfHeight, 0);
}

// The fit halves the range of sizes; it must land where lowering one unit at a time lands.
TEST(DrawTable, FittingFontsGivesTheSizesOfTheStepDown) {
  CDC desktop;
  ASSERT_TRUE(desktop.CreateCompatibleDC(nullptr));
  const auto stepDown = [&](LOGFONT font, const std::string& text, int w, int h, unsigned flags) {
    const auto fits = [&] {
      CFont made;
      made.CreateFontIndirect(&font);
      CFont* old = desktop.SelectObject(&made);
      CRect box(0, 0, w, h);
      desktop.DrawText(text, &box, flags | DT_CALCRECT);
      desktop.SelectObject(old);
      return box.Width() <= w && box.Height() <= h;
    };
    bool fit = fits();
    while (!fit) {
      font.lfHeight += font.lfHeight < 0 ? 1 : -1;
      if (std::abs(font.lfHeight) <= 5) break;
      fit = fits();
    }
    return font.lfHeight;
  };
  struct Case {
    const char* text;
    int width, height, from;
  };
  const Case cases[] = {
      {"", 100, 67, -160},
      {"Herzlichen Glückwunsch zum Geburtstag", 300, 200, -160},
      {"Herzlichen Glückwunsch zum Geburtstag", 300, 200, 160},
      {"Ein Wort", 900, 60, -50},
      {"Zeile eins\nZeile zwei\nZeile drei", 500, 400, -200},
      {"Weihnachten", 40, 40, -120},
      {"passt", 2000, 2000, -30},
      {"Donaudampfschifffahrtsgesellschaft", 200, 300, -90},
      {"A", 8, 8, -7},
  };
  for (const Case& c : cases) {
    // The second cell holds the same text with centred lines.
    CDrawTable table(CRect(0, 0, 2 * c.width, c.height), 1, 2);
    const int widths[] = {c.width, c.width};
    table.GetObjectInfo()->SetColumnWidths(widths, sizeof widths);
    table.GetObjectInfo()->SetRowHeight(0, c.height);
    std::vector<int> expected;
    for (int col = 0; col < 2; ++col) {
      CDrawTableCellInfo* format = table.GetObjectInfo()->GetCellInfo(0, col);
      format->GetLogFont()->lfHeight = c.from;
      if (col == 1) format->SetHAlign(DT_CENTER);
      table.GetContent()->GetCell(0, col)->SetText(c.text);
      const unsigned flags = unsigned(format->GetVAlign() | format->GetHAlign()) | DT_WORDBREAK;
      expected.push_back(stepDown(*format->GetLogFont(), c.text, c.width, c.height, flags));
    }
    table.FitFontsToCells();
    for (int col = 0; col < 2; ++col)
      EXPECT_EQ(table.GetObjectInfo()->GetCellInfo(0, col)->GetLogFont()->lfHeight, expected[size_t(col)])
          << c.text << " in " << c.width << " x " << c.height << " from " << c.from;
  }
}

TEST(DrawTable, StepDownFontHeightEndsAtFiveAndKeepsTheSmallest) {
  struct Case {
    int from, largestFitting, expected;
  };
  const Case cases[] = {
      {-400, 60, -60}, {400, 60, 60},   {-30, 100, -30}, {-400, 4, -5}, {-400, 6, -6}, {-7, 6, -6},
      {-6, 2, -5},     {-3, 1, -2},     {3, 1, 2},       {-1, 0, -1},   {0, 0, 0},     {-1000000, 999999, -999999},
  };
  for (const Case& c : cases) {
    // A hint (the last cell's size) changes where the search starts, never what it finds;
    // a right one or one off by a unit is settled with at most three questions.
    const int sign = c.from < 0 ? -1 : 1;
    for (const int hint : {0, c.expected, c.expected + sign, c.expected - sign, c.from / 2, 7 * sign, -c.expected,
                           c.from}) {
      int asked = 0;
      const int got = kv::StepDownFontHeight(
          c.from,
          [&](int h) {
            ++asked;
            return std::abs(h) <= c.largestFitting;
          },
          hint);
      EXPECT_EQ(got, c.expected) << c.from << " fitting up to " << c.largestFitting << ", hint " << hint;
      EXPECT_LE(asked, 24) << "the range is halved, not walked";
      if ((hint == c.expected || hint == c.expected + sign) && std::abs(hint) < std::abs(c.from))
        EXPECT_LE(asked, 3) << c.from << " fitting up to " << c.largestFitting << ", hint " << hint;
    }
  }
}


TEST(DrawTable, BackgroundsFillTheTurnedOutlineAndTileToTheEdges) {
  {
    TableCanvas canvas(300, 200);
    auto table = BlankTable(CRect(20, 20, 220, 120), 1, 1);
    table->DrawContent(&canvas.dc, false, table->GetRect(), CRect(0, 0, 300, 200), false);
    EXPECT_EQ(canvas.Count(CRect(0, 0, 300, 200), 0xFFFFFF), 300 * 200);
    table->GetBackground()->SetColor(0x0000FF);
    table->SetAngle(900);
    table->DrawContent(&canvas.dc, false, table->GetRect(), CRect(0, 0, 300, 200), false);
    // Turned by 90° about (120, 70): 100 wide and 200 high, nothing outside it.
    EXPECT_EQ(canvas.At(120, 70), 0x0000FFu);
    EXPECT_EQ(canvas.At(120, 0 + 1), 0x0000FFu);
    EXPECT_EQ(canvas.At(30, 70), 0xFFFFFFu);
    const int red = canvas.Count(CRect(0, 0, 300, 200), 0x0000FF);
    EXPECT_NEAR(red, 100 * 170, 400);  // rows -30 to 170, the top cut by the canvas
    CRgn clip;
    EXPECT_EQ(canvas.dc.GetClipRgn(&clip), 0);
  }
  // 100 × 60 tiles over 250 × 100: 3 × 2, cut at 50 and 40.
  TableCanvas canvas(300, 200);
  auto table = BlankTable(CRect(0, 0, 250, 100), 1, 1);
  table->GetBackground()->SetType(1);
  table->GetBackground()->SetHTile(true);
  table->GetBackground()->SetVTile(true);
  table->GetBackground()->SetPicture(kv::test::MakePicture(
      100, 60, [](int x, int y) { return x < 50 ? (y < 30 ? 0x0000FFu : 0x00FF00u) : 0xFF0000u; }));
  table->DrawContent(&canvas.dc, false, table->GetRect(), CRect(0, 0, 300, 200), false);
  EXPECT_EQ(canvas.At(210, 10), 0x0000FFu);
  EXPECT_EQ(canvas.At(249, 10), 0x0000FFu);
  EXPECT_EQ(canvas.At(250, 10), 0xFFFFFFu);
  EXPECT_EQ(canvas.At(160, 70), 0xFF0000u);
  EXPECT_EQ(canvas.At(10, 99), 0x00FF00u);
  EXPECT_EQ(canvas.At(10, 100), 0xFFFFFFu);
}

TEST(DrawTable, BordersAndMaskAndPrinting) {
  TableCanvas canvas(300, 200);
  auto table = BlankTable(CRect(10, 10, 110, 60), 1, 1);
  table->GetObjectInfo()->SetColumnWidth(0, 100);
  table->GetObjectInfo()->SetRowHeight(0, 50);
  CDrawTableCellInfo* format = table->GetObjectInfo()->GetCellInfo(0, 0);
  for (int side = 1; side <= 4; ++side) format->SetBorder(side, LOGPEN{0, {3, 0}, 0xFF0000});
  table->DrawContent(&canvas.dc, false, table->GetRect(), CRect(0, 0, 300, 200), false);
  for (int x : {10, 11, 12}) EXPECT_EQ(canvas.At(x, 30), 0xFF0000u) << x;
  EXPECT_EQ(canvas.At(13, 30), 0xFFFFFFu);
  for (int x : {107, 108, 109}) EXPECT_EQ(canvas.At(x, 30), 0xFF0000u) << x;
  EXPECT_EQ(canvas.At(110, 30), 0xFFFFFFu);
  EXPECT_EQ(canvas.At(60, 59), 0xFF0000u);
  EXPECT_EQ(canvas.At(60, 60), 0xFFFFFFu);

  // The mask of an empty table is all black.
  auto empty = BlankTable(CRect(0, 0, 50, 40), 1, 1);
  std::unique_ptr<CPictureInfo> mask = empty->CreateMaskForRect(false, empty->GetRect());
  ASSERT_NE(mask, nullptr);
  for (int y = 0; y < 40; y += 7)
    for (int x = 0; x < 50; x += 7) EXPECT_EQ(mask->GetPixel(CPoint(x, y)), 0u);

  // Print at 300 dpi: frame top 1000 puts the first row on pixel 1181; at 600 dpi a
  // 1-unit border is 2 pixels.
  for (int dpi : {300, 600}) {
    auto printed = BlankTable(CRect(0, 1000, 254, 1100), 1, 1);
    printed->GetObjectInfo()->SetColumnWidth(0, 254);
    printed->GetObjectInfo()->GetCellInfo(0, 0)->SetBorder(2, LOGPEN{0, {1, 0}, 0});
    const int top = 1000 * dpi / 254;
    TableCanvas paper(dpi + 20, top + 200, dpi);
    const CRect target(0, int(1000 * dpi / 254.0 + 0.5), dpi, int(1100 * dpi / 254.0 + 0.5));
    printed->PrintContent(&paper.dc, &target, 0, 0, 1, 1, CRect(), 0);
    const int row = int(1000 * dpi / 254.0 + 0.5);
    if (dpi == 300) EXPECT_EQ(row, 1181);
    EXPECT_EQ(paper.At(dpi / 2, row - 1), 0xFFFFFFu);
    EXPECT_EQ(paper.At(dpi / 2, row), 0u);
    EXPECT_EQ(paper.At(dpi / 2, row + 1), dpi == 600 ? 0u : 0xFFFFFFu);
    CRgn clip;
    EXPECT_EQ(paper.dc.GetClipRgn(&clip), 0);
  }
}

// On the screen at every zoom a table shows all four lines of its frame: the right and
// bottom lines lie one unit inside the edge, which below 100 % lands on the pixel of the
// edge itself, and the table's outline must not cut that pixel off.
TEST(DrawTable, TheClosingLinesShowAtEveryZoomBelowFullSize) {
  for (int zoom : {19, 27, 33, 37, 50, 67, 75, 100}) {
    SCOPED_TRACE(zoom);
    const CRect frame(101, 103, 1389, 1291);
    auto table = BlankTable(frame, 3, 4);
    for (int c = 0; c < 4; ++c) table->GetObjectInfo()->SetColumnWidth(c, 322);
    for (int r = 0; r < 3; ++r) table->GetObjectInfo()->SetRowHeight(r, 396);
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 4; ++c)
        for (int side = CDrawTableCellInfo::kLeft; side <= CDrawTableCellInfo::kBottom; ++side)
          table->GetObjectInfo()->GetCellInfo(r, c)->SetBorder(side, LOGPEN{PS_SOLID, {1, 0}, 0xFF0000});
    TableCanvas screen(1500 * zoom / 100, 1400 * zoom / 100);
    screen.dc.SetMapMode(MM_ANISOTROPIC);
    screen.dc.SetWindowExt(100, 100);
    screen.dc.SetViewportExt(zoom, zoom);
    table->Draw(&screen.dc, CRect(0, 0, 1500, 1400), false);
    // The device box of the frame: the outermost pixels of each line.
    POINT corners[2] = {{frame.left, frame.top}, {frame.right - 1, frame.bottom - 1}};
    screen.dc.LPtoDP(corners, 2);
    screen.dc.SetMapMode(MM_TEXT);
    const CRect inside(corners[0].x + 2, corners[0].y + 2, corners[1].x - 1, corners[1].y - 1);
    const auto inked = [&](int x0, int y0, int x1, int y1) {
      int count = 0;
      for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) count += screen.At(x, y) == 0xFF0000u;
      return count;
    };
    EXPECT_EQ(inked(inside.left, corners[0].y, inside.right, corners[0].y), inside.Width() + 1) << "top";
    EXPECT_EQ(inked(inside.left, corners[1].y, inside.right, corners[1].y), inside.Width() + 1) << "bottom";
    EXPECT_EQ(inked(corners[0].x, inside.top, corners[0].x, inside.bottom), inside.Height() + 1) << "left";
    EXPECT_EQ(inked(corners[1].x, inside.top, corners[1].x, inside.bottom), inside.Height() + 1) << "right";
  }
}

namespace {

// The reach of one line of ink: its leftmost and rightmost ink column (right exclusive).
struct LineOfInk {
  int left, right;
};

// The lines of the paragraph in `cell` (page units) drawn top-aligned in `font` on the
// canvas, one line height below the other. Each is taken from the middle of its line box:
// at a small size a descender's edge may reach into the box below.
std::vector<LineOfInk> LinesOfInk(TableCanvas& canvas, const CRect& cell, const LOGFONT& font) {
  CFont made;
  made.CreateFontIndirect(&font);
  CFont* old = canvas.dc.SelectObject(&made);
  TEXTMETRIC metrics{};
  canvas.dc.GetTextMetrics(&metrics);
  canvas.dc.SelectObject(old);
  canvas.dc.Flush();
  std::vector<LineOfInk> lines;
  for (int top = cell.top; metrics.tmHeight > 0 && top + metrics.tmHeight <= cell.bottom; top += metrics.tmHeight) {
    CRect box(cell.left, top + metrics.tmHeight * 15 / 100, cell.right, top + metrics.tmHeight * 85 / 100);
    canvas.dc.LPtoDP(&box);
    LineOfInk line{box.right, box.left};
    for (int y = box.top; y < box.bottom; ++y)
      for (int x = box.left; x < box.right; ++x)
        if (canvas.bitmap.GetPixel(x, y) != 0xFFFFFFu) {
          line.left = std::min(line.left, x);
          line.right = std::max(line.right, x + 1);
        }
    if (line.left >= line.right) break;
    lines.push_back(line);
  }
  return lines;
}

}  // namespace

// In the editor below full size the lines of a cell's paragraph keep the widths their
// breaking measured, in every alignment and in the shipped fonts: the font's own advances
// at the small size, each a whole pixel, made a line wider than measured, and the cell's
// clip cut it at the edge. As the clip hides what runs over, each line is held against the
// same line at full size, where it is as wide as measured: at z % it reaches no further
// out than z % of its reach there, give or take the rounding of a pixel or two.
TEST(DrawTable, CellLinesKeepTheirMeasuredWidthsAtAReducedZoom) {
  struct Face {
    const char* name;
    bool italic;
  };
  const Face faces[] = {{"Liberation Serif", false}, {"Liberation Serif", true}, {"Liberation Sans", false},
                        {"Liberation Mono", false}, {"DejaVu Sans", false}};
  const std::string paragraph =
      "Im Herbst wanderten wir durch die Weinberge über dem Fluss, sammelten Nüsse am Wegrand und "
      "rasteten mittags in einem kleinen Gasthof, wo es frischen Zwiebelkuchen und jungen Wein gab; "
      "erst spät am Abend fuhren wir müde heim.";
  const int rows = int(std::size(faces)), width = 900, height = 360;
  const CRect frame(100, 100, 100 + 3 * width, 100 + rows * height);
  CDrawTable table(frame, rows, 3);
  CDrawTableObjectInfo& info = *table.GetObjectInfo();
  for (int c = 0; c < 3; ++c) info.SetColumnWidth(c, width);
  for (int r = 0; r < rows; ++r) {
    info.SetRowHeight(r, height);
    for (int c = 0; c < 3; ++c) {
      table.GetContent()->GetCell(r, c)->SetText(paragraph);
      CDrawTableCellInfo& format = *info.GetCellInfo(r, c);
      LOGFONT& font = *format.GetLogFont();
      std::snprintf(font.lfFaceName, sizeof(font.lfFaceName), "%s", faces[r].name);
      font.lfHeight = -42;
      font.lfItalic = faces[r].italic;
      format.SetHAlign(c);
      format.SetVAlign(0);
      format.SetFillColor(0);
    }
  }
  const CRect page(0, 0, frame.right + 100, frame.bottom + 100);
  const auto drawAt = [&](int zoom) {
    auto canvas = std::make_unique<TableCanvas>(page.Width() * zoom / 100, page.Height() * zoom / 100);
    canvas->dc.SetMapMode(MM_ANISOTROPIC);
    canvas->dc.SetWindowExt(100, 100);
    canvas->dc.SetViewportExt(zoom, zoom);
    table.Draw(&canvas->dc, page, false);
    return canvas;
  };
  const auto cellOf = [&](int r, int c) {
    return CRect(frame.left + c * width, frame.top + r * height, frame.left + (c + 1) * width,
                 frame.top + (r + 1) * height);
  };
  const std::unique_ptr<TableCanvas> full = drawAt(100);
  for (const int zoom : {27, 37, 50, 75}) {
    const std::unique_ptr<TableCanvas> reduced = drawAt(zoom);
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < 3; ++c) {
        SCOPED_TRACE(testing::Message() << zoom << " %, " << faces[r].name << (faces[r].italic ? " italic" : "")
                                        << ", alignment " << c);
        const LOGFONT& font = *info.GetCellInfo(r, c)->GetLogFont();
        const std::vector<LineOfInk> measured = LinesOfInk(*full, cellOf(r, c), font);
        const std::vector<LineOfInk> shown = LinesOfInk(*reduced, cellOf(r, c), font);
        ASSERT_GE(measured.size(), 4u) << "a paragraph of several lines";
        ASSERT_EQ(shown.size(), measured.size());
        for (size_t i = 0; i < shown.size(); ++i) {
          POINT reach[2] = {{measured[i].left, 0}, {measured[i].right, 0}};
          reduced->dc.LPtoDP(reach, 2);
          if (c != 2) EXPECT_LE(shown[i].right, reach[1].x + 2) << "line " << i << " runs over on the right";
          if (c != 0) EXPECT_GE(shown[i].left, reach[0].x - 2) << "line " << i << " runs over on the left";
        }
      }
  }
}

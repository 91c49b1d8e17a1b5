// The outline object over real outline items: tracing small black-and-white drawings into
// numbered areas (ImageMagick's connected components as the oracle), colouring, drawing,
// mirroring and the stored forms (a Python struct fixture, xmllint).
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "albums/OutlineItems.h"
#include "foundation/MemMgr.h"
#include "pageobjects/DrawOutline.h"
#include "platform/MessageBox.h"
#include "platform/ui/Wnd.h"
#include "tests/albums/AlbumObjectFixture.h"
#include "tests/albums/PictureTestSupport.h"
#include "tests/pageobjects/PageObjectTestSupport.h"
#include "tests/pageobjects/ShapeTestSupport.h"

namespace {

using Drawing = std::vector<std::string>;

// '#' black, anything else white; 1 bit per pixel as the drawings are shipped.
std::unique_ptr<CPictureInfo> DrawingPicture(const Drawing& rows, int bits = 1) {
  // The width comes from the first row, so a drawing needs at least one row and all its rows must
  // be equally long.
  const int w = int(rows[0].size()), h = int(rows.size());
  auto painted = kv::test::PaintedPicture(w, h, [&](int x, int y) {
    return rows[size_t(y)][size_t(x)] == '#' ? RGB(0, 0, 0) : RGB(255, 255, 255);
  });
  // Scaling to the same size changes only the colour depth, from the painted picture to `bits` per
  // pixel.
  return painted->Scale(CSize(w, h), bits, 0);
}

// An outline whose frame has one unit per pixel of the drawing, traced.
std::unique_ptr<CDrawOutline> TracedOutline(const Drawing& rows, CPoint at = CPoint(0, 0)) {
  auto item = std::make_unique<COutlineKVObj>();
  item->SetPersistent(false);
  item->SetUrl("\\ausmalen\\bild.bmp");
  item->SetImage(DrawingPicture(rows));
  const CRect frame(at.x, at.y, at.x + int(rows[0].size()), at.y + int(rows.size()));
  auto outline = std::make_unique<CDrawOutline>(frame, std::move(item));
  // An ASSERT cannot be used in a function that returns a value. A failed tracing is recorded
  // here, and the test still receives the outline.
  EXPECT_TRUE(outline->PrepareContent());
  return outline;
}

// Numbers 2 and up that hold a shape.
int NumberedAreas(const CDrawOutline& outline) {
  int count = 0;
  const RgnTable& table = *outline.GetRegionTable();
  // Number 1 is the line, so counting starts at 2. The background has a number as well, but it has
  // no blocks and is not counted.
  for (size_t i = 2; i < table.size(); ++i) count += !table[i].blocks.empty();
  return count;
}

// The 8-bit mask's value at (x, y) counted from the top.
int MaskValue(const CPictureInfo& mask, int x, int y) {
  // A positive biHeight means that the bitmap's rows are stored from the bottom up. In a mask 5
  // rows high, y = 0 is then stored row 4.
  const bool bottomUp = mask.GetInfoHeader()->biHeight > 0;
  const int row = bottomUp ? mask.GetHeight() - 1 - y : y;
  return mask.GetBits()[size_t(row) * size_t(mask.GetBytesPerLine()) + size_t(x)];
}

// The stored size of a block: 4 bytes for its length, then the block itself with a 32-byte header
// and 16 bytes per run. A block with one run takes 4 + 48 = 52 bytes.
int BlockBytes(const RgnBlock& block) { return 4 + block.GetLength(); }

// The inside of the left box is (2, 2) and (3, 2), that of the right box only (7, 2). With the
// surrounding white this makes three white components, hence two numbered areas. The drawing is
// symmetric from top to bottom, so a vertical flip leaves these points in place.
const Drawing kTwoBoxes = {
    "..........",
    ".####.###.",
    ".#..#.#.#.",
    ".####.###.",
    "..........",
};

class OutlineObjectTest : public kv::test::AlbumObjectFixture {
 protected:
  OutlineObjectTest() : AlbumObjectFixture({"Outline"}) { kv::EnsureUiApplication(); }

  // For each drawing, its components of `color` ("gray(255)" or "gray(0)") as ImageMagick
  // finds them with 4-connectivity, in one run; empty without ImageMagick.
  std::vector<int> ImageMagickComponents(const std::vector<std::pair<const Drawing*, std::string>>& drawings) {
    // The caller takes an empty result as "no oracle" and then skips only the comparison of
    // counts.
    if (!kv::test::HaveCommand("convert")) return {};
    std::string files;
    for (size_t i = 0; i < drawings.size(); ++i) {
      const Drawing& rows = *drawings[i].first;
      // Plain PBM: the header holds width and height, and a 1 stands for a black pixel.
      std::string pbm = "P1\n" + std::to_string(rows[0].size()) + " " + std::to_string(rows.size()) + "\n";
      for (const std::string& row : rows) {
        for (char c : row) pbm += c == '#' ? "1 " : "0 ";
        pbm += "\n";
      }
      const auto file = dir_ / ("zeichnung" + std::to_string(i) + ".pbm");
      kv::test::WriteFile(file, pbm);
      files += "'" + file.string() + "' ";
    }
    const std::string out = kv::test::RunCommand(
        "convert " + files + "-define connected-components:verbose=true -connected-components 4 null: 2>&1");
    std::vector<int> counts;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
      // The verbose listing begins each image with a line starting "Objects". It opens a new
      // count, and the component lines that follow belong to that image.
      if (line.rfind("Objects", 0) == 0) {
        counts.push_back(0);
        continue;
      }
      // With no count opened yet the subtraction wraps round to a huge value. The empty() test
      // comes first in the condition, so it is not used as an index.
      const size_t image = counts.size() - 1;
      if (!counts.empty() && image < drawings.size() && line.find(drawings[image].second) != std::string::npos)
        ++counts.back();
    }
    return counts;
  }
};

TEST_F(OutlineObjectTest, AreasAreTheConnectedComponentsOfTheColourAtTheBottomLeftCorner) {
  // The corner is black here, so black is the area colour and the white windows are the line. All
  // black pixels are connected and form the background, which leaves no numbered area.
  const Drawing swapped = {
      "##########",
      "#..#######",
      "#..##.#..#",
      "######...#",
      "##########",
  };
  // Cells that touch only at their corners stay separate. White has seven components: six become
  // areas, and the single pixel at the bottom left is the background.
  const Drawing diagonal = {
      "#.#.",
      ".#.#",
      "#.#.",
      ".#..",
  };
  const struct {
    const Drawing* rows;
    const char* areaColor;  // the colour of the bottom-left pixel
  } cases[] = {{&kTwoBoxes, "gray(255)"}, {&swapped, "gray(0)"}, {&diagonal, "gray(255)"}};
  std::vector<std::pair<const Drawing*, std::string>> drawings;
  for (const auto& c : cases) drawings.emplace_back(c.rows, c.areaColor);
  const std::vector<int> components = ImageMagickComponents(drawings);
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Drawing& rows = *cases[i].rows;
    auto outline = TracedOutline(rows);
    ASSERT_TRUE(outline->IsBuilt());
    // The background is one of them and holds no shape.
    if (!components.empty()) {
      ASSERT_EQ(components.size(), std::size(cases));
      EXPECT_EQ(NumberedAreas(*outline) + 1, components[i]) << rows[0];
    }
    const int background = outline->GetBackgroundIndex();
    // The background takes a number from the same range as the areas, 2 and up, but its entry
    // stays without blocks. That is why a point in it gives -1.
    EXPECT_GE(background, 2);
    EXPECT_TRUE((*outline->GetRegionTable())[size_t(background)].blocks.empty());
    const int h = int(rows.size());
    EXPECT_EQ(outline->FindRegionAt(CPoint(0, h - 1)), -1) << "the corner lies in the background";
    // Every pixel of the other colour is the line.
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < int(rows[0].size()); ++x) {
        // The bottom-left pixel decides which colour forms areas; pixels of the other colour must
        // give number 1.
        const bool areaColor = (rows[size_t(y)][size_t(x)] == '#') == (rows[size_t(h - 1)][0] == '#');
        if (!areaColor) EXPECT_EQ(outline->FindRegionAt(CPoint(x, y)), 1) << x << "," << y;
      }
  }
}

TEST_F(OutlineObjectTest, PointsOnARunsRightEdgeBelongToItAndTheLowerNumberWins) {
  const Drawing rows = {
      "#######",
      "#..#...",
      "#######",
      ".......",
  };
  auto outline = TracedOutline(rows);
  // Row 1 has line runs from 0 to 1 and from 3 to 4, the left area from 1 to 3 and the right area
  // from 4 to 7. Columns 2 and 5 lie inside their runs, away from the shared edges.
  const int left = outline->FindRegionAt(CPoint(2, 1));
  const int right = outline->FindRegionAt(CPoint(5, 1));
  ASSERT_GE(left, 2);
  ASSERT_GE(right, 2);
  EXPECT_NE(left, right);
  // A run's right edge is the column after its last pixel and still counts as a hit, so
  // neighbouring runs overlap there and the lower number is taken. The bottom edge does not count:
  // (2, 3) lies directly under a line run and is background.
  const struct {
    CPoint point;
    int number;
  } cases[] = {
      {CPoint(3, 1), 1},      // the left area's right edge is also the line: 1 is lower
      {CPoint(4, 1), 1},      // the line run's right edge
      {CPoint(7, 1), right},  // the right area's right edge, past the last pixel
      {CPoint(8, 1), -1},     {CPoint(2, 3), -1},  // background
  };
  for (const auto& c : cases) EXPECT_EQ(outline->FindRegionAt(c.point), c.number) << c.point.x << "," << c.point.y;
}

TEST_F(OutlineObjectTest, ThePaintBucketFillsAreasAndAsksBeforeRecolouringTheLine) {
  kv::MessageRecorder messages;
  kv::test::CountingSheet sheet;
  // The frame starts at (100, 50). FillOutlineAt and ClearRegionAt take points on the sheet, while
  // GetRgnInfoAt counts from the frame's corner, so (103, 52) and (3, 2) are the same pixel.
  auto outline = TracedOutline(kTwoBoxes, CPoint(100, 50));
  outline->AttachToSheet(&sheet);
  const COLORREF red = RGB(255, 0, 0), blue = RGB(0, 0, 255);
  EXPECT_EQ(kv::FillOutlineAt(*outline, CPoint(103, 52), red), kv::OutlineFill::Filled);
  EXPECT_EQ(kv::FillOutlineAt(*outline, CPoint(100, 50), red), kv::OutlineFill::Nothing) << "background";
  EXPECT_TRUE(messages.Messages().empty());
  // The answers are used in order: the first click on the line is declined and changes nothing,
  // the second is accepted. Filling an area or clicking the background must not use one up.
  messages.QueueAnswer(kv::IDNO);
  messages.QueueAnswer(kv::IDYES);
  EXPECT_EQ(kv::FillOutlineAt(*outline, CPoint(101, 51), blue), kv::OutlineFill::Nothing);
  EXPECT_EQ(kv::FillOutlineAt(*outline, CPoint(101, 51), blue), kv::OutlineFill::LineColor);
  ASSERT_EQ(messages.Texts().size(), 2u);
  EXPECT_EQ(messages.Texts()[0], "Sie haben eine Konturlinie ausgewählt. Möchten Sie die Farbe dieser Linie ändern?");
  EXPECT_EQ(outline->GetOutlineColor(), blue);
  EXPECT_TRUE(sheet.modified);

  const RgnInfo filled = outline->GetRgnInfoAt(CPoint(3, 2));
  EXPECT_TRUE(filled.fill);
  EXPECT_EQ(filled.color, red);
  // The background has no entry of its own to report, and the colour -1 says so.
  EXPECT_EQ(outline->GetRgnInfoAt(CPoint(0, 0)).color, COLORREF(-1));
  EXPECT_TRUE(outline->ClearRegionAt(CPoint(103, 52)));
  EXPECT_FALSE(outline->GetRgnInfoAt(CPoint(3, 2)).fill);
  EXPECT_FALSE(outline->ClearRegionAt(CPoint(100, 50)));
  // The area is filled again because the drawing checks below need a colour that can be seen or
  // hidden.
  EXPECT_EQ(kv::FillOutlineAt(*outline, CPoint(103, 52), red), kv::OutlineFill::Filled);

  // On screen, scaled and in the mask; "only the line" hides the fill everywhere.
  for (bool lineOnly : {false, true}) {
    outline->SetDrawOutlineOnly(lineOnly);
    kv::test::MemoryCanvas canvas(120, 60);
    outline->DrawContent(&canvas.dc, false, outline->GetRect(), CRect(0, 0, 120, 60), false);
    EXPECT_EQ(canvas.Pixel(101, 51), blue);
    EXPECT_EQ(canvas.Pixel(103, 52), lineOnly ? kv::test::kWhite : red);
    EXPECT_EQ(canvas.Pixel(100, 50), kv::test::kWhite);
    kv::test::MemoryCanvas scaled(250, 130);
    // At double size the frame starts at (200, 100). Pixel (203, 103) falls on drawing pixel (1,
    // 1), the line; (207, 105) falls on (3, 2), the filled area; and (201, 101) falls on (0, 0),
    // the background.
    outline->Scale(&scaled.dc, 2.0f, 2.0f);
    EXPECT_EQ(scaled.Pixel(203, 103), blue);
    EXPECT_EQ(scaled.Pixel(207, 105), lineOnly ? kv::test::kWhite : red);
    EXPECT_EQ(scaled.Pixel(201, 101), kv::test::kWhite);
    // The mask has to be made again after the switch, since "only the line" also takes the filled
    // area out of it.
    outline->UpdateMask();
    const CPictureInfo* mask = kv::test::MadeMask(*outline);
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(MaskValue(*mask, 1, 1), 0xFF);
    EXPECT_EQ(MaskValue(*mask, 3, 2), lineOnly ? 0 : 0xFF);
    EXPECT_EQ(MaskValue(*mask, 0, 0), 0);
  }
  EXPECT_TRUE(outline->GetRgnInfoAt(CPoint(3, 2)).fill) << "the fill stays stored";
}

TEST_F(OutlineObjectTest, AResizeThatAddsANumberAsksAndYesClearsTheColouring) {
  kv::MessageRecorder messages;
  // At half size the one-pixel window of the right box closes.
  const Drawing rows = {
      "................", "................", ".#########.###..", ".#########.#.#..", ".#.......#.###..",
      ".#.......#......", ".#.......#......", ".#########......", ".#########......", "................",
  };
  auto outline = TracedOutline(rows);
  // At full size there are two areas, the large inside of the left box and the single pixel at
  // (12, 3).
  const int full = NumberedAreas(*outline);
  const CRect half(0, 0, 8, 5);
  outline->SetRect(half);
  outline->OnResized();
  ASSERT_LT(NumberedAreas(*outline), full);
  CPoint inside(-1, -1);
  // Where the lines fall after halving is not fixed here, so the test searches for an interior
  // point and keeps the last one it finds.
  for (int y = 0; y < half.Height(); ++y)
    for (int x = 0; x < half.Width(); ++x)
      if (outline->HitTestInterior(CPoint(x, y))) inside = CPoint(x, y);
  ASSERT_TRUE(outline->SetRgnInfoAt(inside, RgnInfo{RGB(0, 200, 0), true, {}}));
  // A size that keeps the numbers asks nothing.
  EXPECT_TRUE(outline->CanResizeTo(half));
  EXPECT_TRUE(messages.Messages().empty());

  // Going back to 16 by 10 reopens the small window. The numbering would change and the stored
  // colour could end up on another area, hence the question.
  const CRect whole(0, 0, 16, 10);
  messages.QueueAnswer(kv::IDNO);
  // The answer No makes the call return false, and the frame stays at half size. Only the second
  // question, answered with Yes, is followed by a resize.
  EXPECT_FALSE(outline->CanResizeTo(whole));
  ASSERT_EQ(messages.Texts().size(), 1u);
  EXPECT_EQ(messages.Texts()[0],
            "Die ausgemalten Bereiche wurden verändert. Die Färbung geht dabei verloren. Möchten Sie fortfahren?\n");
  messages.QueueAnswer(kv::IDYES);
  EXPECT_TRUE(outline->CanResizeTo(whole));
  outline->SetRect(whole);
  outline->OnResized();
  EXPECT_EQ(NumberedAreas(*outline), full);
  const RgnTable& table = *outline->GetRegionTable();
  for (size_t i = 2; i < table.size(); ++i) EXPECT_FALSE(table[i].fill) << i;
}

TEST_F(OutlineObjectTest, MirroringTwiceGivesTheSameTableAndAnUnloadedItemOnlyTogglesTheFlag) {
  auto outline = TracedOutline(kTwoBoxes);
  // Writes the region table into the pool and reads it back as a string. The offset starts at 0
  // and is moved on by the write, so it ends as the number of bytes. The handle is freed each
  // time.
  auto tableBytes = [&] {
    uint32_t handle = 0;
    uint64_t offset = 0;
    EXPECT_TRUE(outline->WriteRegionsBlock(handle, offset));
    std::string bytes(size_t(offset), '\0');
    EXPECT_TRUE(pool_.Read(handle, bytes.data(), offset, 0));
    pool_.Free(handle);
    return bytes;
  };
  const std::string before = tableBytes();
  const int leftBox = outline->FindRegionAt(CPoint(3, 2));
  ASSERT_GE(leftBox, 2);
  // The left inside covers columns 2 and 3. In a width of 10 these become 7 and 6, so (7, 2) must
  // now give the number that (3, 2) gave before: the number travels with the shape.
  outline->FlipHorizontal();
  EXPECT_NE(tableBytes(), before);
  EXPECT_EQ(outline->FindRegionAt(CPoint(7, 2)), leftBox) << "the box moved to the other side";
  outline->FlipHorizontal();
  outline->FlipVertical();
  outline->FlipVertical();
  // Comparing whole tables also catches changes in numbering, colours or the order of runs, which
  // single points would miss.
  EXPECT_EQ(tableBytes(), before);
  EXPECT_FALSE(outline->IsFlippedHorizontal());

  kv::test::CountingSheet sheet;
  auto unloaded = std::make_unique<COutlineKVObj>();
  CDrawOutline bare(CRect(0, 0, 10, 5), std::move(unloaded));
  bare.AttachToSheet(&sheet);
  // Attaching may already have marked the sheet as modified, so the counter is reset to measure
  // the flip alone.
  sheet.modifiedCalls = 0;
  bare.FlipVertical();
  EXPECT_TRUE(bare.IsFlippedVertical());
  EXPECT_EQ(sheet.modifiedCalls, 0);
  // Nothing was traced for an item without a picture, so the last number is still 0.
  EXPECT_EQ(bare.GetLastRegionIndex(), 0);
}

TEST_F(OutlineObjectTest, AnAreaOfManyRunsFillsSeveralBlocksAndTheDataBlockSizeFollows) {
  // A box 1100 rows tall: its inside has 1100 runs, the line 2202.
  Drawing rows = {".####."};
  // One box row per step. With the top, the bottom and the blank last row the drawing has 1103
  // rows, and the line has 2 * 1100 + 2 = 2202 runs.
  for (int i = 0; i < 1100; ++i) rows.push_back(".#..#.");
  rows.push_back(".####.");
  rows.push_back("......");
  auto outline = TracedOutline(rows);
  const int inside = outline->FindRegionAt(CPoint(3, 500));
  ASSERT_GE(inside, 2);
  const RgnTable& table = *outline->GetRegionTable();
  // A block holds a limited number of runs, and a further one is started when it is full.
  ASSERT_EQ(table[size_t(inside)].blocks.size(), 2u);
  ASSERT_EQ(table[1].blocks.size(), 3u);
  int sum = 0;
  for (const RgnInfo& entry : table)
    for (const RgnBlock& block : entry.blocks) {
      EXPECT_EQ(block.GetLength(), 32 + 16 * block.GetCount());
      sum += BlockBytes(block);
    }
  // Five blocks cost 4 + 32 bytes each, together 180. The 3302 runs at 16 bytes add 52832, which
  // makes 53012.
  EXPECT_EQ(sum, 5 * 36 + 16 * (1100 + 2202));
  // The fixed part is 10000 entries of 12 bytes, present whether or not a number has a shape.
  EXPECT_EQ(outline->GetRegionTableSize(), uint32_t(120000 + sum));
  EXPECT_EQ(outline->GetLastRegionIndex(), inside);

  kv::test::XmlScratch scratch;
  const std::string text = scratch.Text(outline->WriteXml(scratch.doc));
  EXPECT_TRUE(WellFormed(text)) << text;
  size_t regions = 0;
  for (size_t at = 0; (at = text.find("<region ", at)) != std::string::npos; ++at) ++regions;
  EXPECT_EQ(regions, 2u) << "the line and the inside, once each";
  EXPECT_NE(text.find("idx=\"" + std::to_string(inside) + "\""), std::string::npos);

  // Parked and brought back: the table, its handles and the picture.
  const uint64_t size = outline->GetDataBlockSize();
  // Writing moves the content out of the object: afterwards the table is gone and the item's data
  // are unloaded. The size must therefore be taken before the call, and the final offset has to
  // match it.
  uint32_t handle = 0;
  uint64_t offset = 0;
  ASSERT_TRUE(outline->WriteDataBlock(handle, offset));
  EXPECT_EQ(offset, size);
  EXPECT_EQ(pool_.GetSize(handle), size);
  EXPECT_EQ(outline->GetRegionTable(), nullptr);
  EXPECT_FALSE(outline->GetItem()->IsDataLoaded());
  // A header that does not match its block (type 2 for the line's first block) fails.
  const int32_t badType = 2, goodType = 1;
  // The type field lies at byte 40: 8 leading bytes, 12 each for the entries of numbers 0 and 1, 4
  // for the block length and 4 for the header's own size.
  ASSERT_TRUE(pool_.Write(handle, &badType, 4, 4 + 4 + 12 + 12 + 4 + 4));
  uint64_t damagedOffset = 0;
  // The failed read gets an offset of its own. It must leave the handle intact, because the same
  // block is repaired and read again below.
  EXPECT_FALSE(outline->ReadDataBlock(handle, damagedOffset));
  ASSERT_TRUE(pool_.Write(handle, &goodType, 4, 4 + 4 + 12 + 12 + 4 + 4));
  uint64_t readOffset = 0;
  ASSERT_TRUE(outline->ReadDataBlock(handle, readOffset));
  EXPECT_EQ(readOffset, size);
  EXPECT_EQ(outline->FindRegionAt(CPoint(3, 500)), inside);
  EXPECT_TRUE(outline->GetItem()->IsDataLoaded());
  EXPECT_EQ(outline->GetRegionTableSize(), uint32_t(120000 + sum));
  // Reading leaves the block in the pool, so the caller has to free it.
  pool_.Free(handle);
}

TEST_F(OutlineObjectTest, XmlKeepsTheColouringByNumberAndTheFirstTracingKeepsIt) {
  auto outline = TracedOutline(kTwoBoxes);
  outline->SetOutlineColor(RGB(10, 20, 30));
  outline->FlipVertical();
  ASSERT_TRUE(outline->SetRgnInfoAt(CPoint(3, 2), RgnInfo{RGB(200, 0, 0), true, {}}));
  const int area = outline->FindRegionAt(CPoint(3, 2));
  kv::test::XmlScratch scratch;
  // The stored outline colour puts red in the lowest byte: 10 + 20 * 256 + 30 * 65536 = 1971210.
  const std::string text = scratch.Text(outline->WriteXml(scratch.doc));
  EXPECT_TRUE(WellFormed(text)) << text;
  EXPECT_NE(text.find("<outline path=\"\\ausmalen\\bild.bmp\" relpath=\"false\" fliphorizontal=\"false\" "
                      "flipvertical=\"true\" drawoutlineonly=\"false\" outlinecolor=\"1971210\""),
            std::string::npos)
      << text;

  CDrawOutline read;
  read.ReadXml(kv::test::XmlScratch::ParseElement(text));
  ASSERT_NE(read.GetItem(), nullptr);
  EXPECT_EQ(read.GetItem()->GetItemUrl(), "\\ausmalen\\bild.bmp");
  EXPECT_TRUE(read.IsFlippedVertical());
  EXPECT_EQ(read.GetOutlineColor(), RGB(10, 20, 30));
  // The object just read has not been traced, so the colouring is checked in the table by number
  // instead of at a point.
  EXPECT_TRUE((*read.GetRegionTable())[size_t(area)].fill);
  EXPECT_EQ((*read.GetRegionTable())[size_t(area)].color, RGB(200, 0, 0));

  // "idx" missing: the position counts; outside the table: ignored.
  XmlDocument doc;
  CDrawOutline positional;
  positional.ReadXml(kv::test::ParseElement(
      R"(<object type="outline"><properties><outline path="" outlinecolor="255"><regions>)"
      R"(<region fill="true" color="1"/><region fill="true" color="2"/><region idx="-1" fill="true" color="3"/>)"
      R"(<region idx="10000" fill="true" color="4"/><region idx="9999" color="5"/></regions></outline></properties></object>)",
      doc));
  // The valid numbers are 0 to 9999. The first two regions take their positions 0 and 1, the
  // indexes -1 and 10000 are dropped, and 9999 is the last one accepted.
  const RgnTable& table = *positional.GetRegionTable();
  EXPECT_EQ(positional.GetItem(), nullptr);
  EXPECT_EQ(positional.GetOutlineColor(), 255u);
  EXPECT_TRUE(table[0].fill && table[1].fill);
  EXPECT_EQ(table[1].color, 2u);
  EXPECT_EQ(table[9999].color, 5u);
  // This region has no "fill" attribute, which counts as false even though its colour was stored.
  EXPECT_FALSE(table[9999].fill);

  // A copy (or an object read back) keeps its colouring at its first tracing, whatever
  // numbers that tracing gives.
  const std::unique_ptr<CDrawObj> clone = outline->Clone();
  auto* copy = static_cast<CDrawOutline*>(clone.get());
  EXPECT_FALSE(copy->IsBuilt());
  EXPECT_EQ(copy->GetOutlineColor(), RGB(10, 20, 30));
  // The clone brings its shapes along, so a point already finds its area although IsBuilt is still
  // false.
  EXPECT_EQ(copy->FindRegionAt(CPoint(3, 2)), area);
  // The new size makes the first tracing produce different shapes. The fill must stay at its
  // number all the same, unlike in a later resize that changes the numbering.
  copy->SetRect(CRect(0, 0, 5, 3));
  copy->RebuildRegions();
  EXPECT_TRUE((*copy->GetRegionTable())[size_t(area)].fill);
}

TEST_F(OutlineObjectTest, TheArchiveMatchesItsPublishedLayout) {
  if (!kv::test::HaveCommand("python3")) GTEST_SKIP() << "python3 not installed";
  // The white window is the line here (the corner is black): one run at (1, 1)-(3, 2).
  auto outline = TracedOutline({"####", "#..#", "####"});
  // The point lies on the line, number 1, so this stores a colour in the only entry that has a
  // block.
  ASSERT_TRUE(outline->SetRgnInfoAt(CPoint(1, 1), RgnInfo{0x123456, true, {}}));
  outline->SetDrawOutlineOnly(true);
  const int background = outline->GetBackgroundIndex();
  // The outline is stored without its item, so the expected bytes hold no item data.
  outline->DetachItem();
  const std::string bytes = kv::test::StoreObject(*outline);

  const auto script = dir_ / "layout.py";
  // The script builds the layout independently of the C++ code, in little-endian order and without
  // padding: 20 bytes of leading integers, 10000 entries of 12 bytes, the one block with 4 + 48
  // bytes after entry 1, and a closing integer. That is 120076 bytes.
  kv::test::WriteFile(script, "import struct, sys\n"
                              "bg = int(sys.argv[1])\n"
                              "out = bytearray(struct.pack('<5i', 0, 0, 1, bg, 1))\n"
                              "for i in range(10000):\n"
                              "    if i == 1:\n"
                              "        out += struct.pack('<3i', 1, 0x123456, 1)\n"
                              "        out += struct.pack('<i', 48)\n"
                              "        out += struct.pack('<4I4i', 32, 1, 1, 0, 1, 1, 3, 2)\n"
                              "        out += struct.pack('<4i', 1, 1, 3, 2)\n"
                              "    else:\n"
                              "        out += struct.pack('<3i', 0, 0, 0)\n"
                              "out += struct.pack('<i', 0)\n"
                              "open(sys.argv[2], 'wb').write(out)\n");
  const auto expected = dir_ / "layout.bin";
  int status = -1;
  // The system's interpreter starts fastest; any other on the path does as well.
  const std::string python = std::filesystem::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
  kv::test::RunCommand(python + " '" + script.string() + "' " + std::to_string(background) + " '" +
                           expected.string() + "'",
                       &status);
  ASSERT_EQ(status, 0);
  const std::string fixture = kv::test::ReadFile(expected);
  // Other stored data come before this part, so only the tail of the archive is compared with the
  // fixture.
  ASSERT_GT(bytes.size(), fixture.size());
  EXPECT_TRUE(bytes.compare(bytes.size() - fixture.size(), fixture.size(), fixture) == 0);

  // Read back: the same bytes again; damaged forms fail cleanly.
  CDrawOutline read;
  kv::test::LoadObject(read, bytes);
  EXPECT_EQ(kv::test::StoreObject(read), bytes);
  // Skips the five leading integers, 5 * 4 = 20 bytes, to reach the entry of number 0.
  const size_t tableStart = bytes.size() - fixture.size() + 20;
  const struct {
    size_t at;
    char value;
  } damages[] = {
      {tableStart + 12 + 8, '\x7f'},        // block count of number 0: beyond the bytes left
      {tableStart + 12 + 12 + 4, '\x31'},   // block length of number 1: not its header's
      {tableStart + 12 + 12 + 8 + 4, '\x02'},  // header type 2
  };
  for (const auto& d : damages) {
    // Each round changes one byte in a fresh copy and loads it into a new object, so every failure
    // has a single cause.
    std::string damaged = bytes;
    damaged[d.at] = d.value;
    CDrawOutline target;
    EXPECT_THROW(kv::test::LoadObject(target, damaged), kv::ArchiveError) << d.at;
  }
}

TEST_F(OutlineObjectTest, ADrawingWithMoreAreasThanTheTableLeavesTheRestUnnumbered) {
  Drawing rows;
  // A chessboard of 150 by 150 has 11250 white cells, each a component of its own. The table
  // offers only 9998 numbers from 2 up, the background's included.
  for (int y = 0; y < 150; ++y) {
    std::string row;
    for (int x = 0; x < 150; ++x) row += (x + y + 1) % 2 ? '#' : '.';
    rows.push_back(row);
  }
  auto outline = TracedOutline(rows);
  EXPECT_EQ(outline->GetLastRegionIndex(), CDrawOutline::kRegionCount - 1);
  // The top rows are labelled last: their cells are no areas. (Cells right of a line
  // pixel are the line's right edge; those at the left border are their own.)
  EXPECT_EQ(outline->FindRegionAt(CPoint(0, 1)), -1);
  EXPECT_EQ(kv::FillOutlineAt(*outline, CPoint(0, 1), 0x00FF00), kv::OutlineFill::Nothing);
  EXPECT_EQ(outline->FindRegionAt(CPoint(1, 1)), 1);
  // (0, 147) is a white cell in the third row from the bottom, numbered early, and can therefore
  // be filled.
  EXPECT_EQ(kv::FillOutlineAt(*outline, CPoint(0, 147), 0x00FF00), kv::OutlineFill::Filled);
}

}  // namespace

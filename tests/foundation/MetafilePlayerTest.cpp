// The metafile player: Windows metafiles drawn like libwmf's renderer draws them,
// enhanced metafiles with world transforms and paths, and damaged files.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "foundation/Metafile.h"
#include "foundation/MetafilePlayer.h"
#include "tests/foundation/DrawTestSupport.h"
#include "tests/foundation/MetafileTestSupport.h"

namespace kv::test {
namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255), kBlack = RGB(0, 0, 0), kRed = RGB(255, 0, 0), kGreen = RGB(0, 160, 0),
                   kBlue = RGB(0, 0, 255);

class MetafilePlayerTest : public ::testing::Test {
 protected:
  void SetUp() override { EnsureDrawingApplication(); }

  // Our rendering of the bytes at width x height on white.
  std::unique_ptr<CPictureInfo> Render(const std::string& bytes, int width, int height,
                                       CMetafile::LoadRule rule = CMetafile::LoadRule::WindowsMetafile,
                                       const char* name = "picture.wmf") {
    const fs::path path = dir_ / name;
    WriteFile(path, bytes);
    CMetafile metafile(path.string(), rule);
    EXPECT_TRUE(metafile.IsValid());
    return metafile.CreateDib(CSize(width, height), kWhite);
  }

  TempDir dir_;
};

// ---- Windows metafiles against libwmf

struct OracleCase {
  const char* name;
  Libwmf renderer;
  std::string (*build)();
};

// A window of 400 x 300 from `org`, with y upwards when `flipped`. libwmf fits the box
// the drawing covers rather than the window, so a frame too light to count as ink marks
// the window's edges. Its pen and brush take the first two slots and are deleted again.
WmfBuilder Window400x300(POINT org = {0, 0}, bool flipped = false) {
  WmfBuilder b;
  b.WindowOrg(org.x, org.y).WindowExt(400, flipped ? -300 : 300);
  b.Pen(0, 0, RGB(235, 235, 235)).Select(0).HollowBrush().Select(1);
  b.Rectangle(org.x, org.y, org.x + 400, flipped ? org.y - 300 : org.y + 300);
  b.Delete(0).Delete(1);
  return b;
}

// Each fixture is drawn at 200 x 150. libwmf's arcs, clipping and open polylines differ
// from the old interface's (it draws chords as whole ellipses, ignores clip rectangles
// and fills polylines), so those are checked on their own further down.
const OracleCase kOracleCases[] = {
    {"filled shapes", Libwmf::Vector,
     [] {
       auto b = Window400x300();
       b.SolidBrush(kRed).Select(0).NullPen().Select(1);
       b.Rectangle(20, 20, 180, 120).Ellipse(220, 20, 380, 140).RoundRect(20, 160, 180, 280, 60, 60);
       b.Polygon({{300, 160}, {380, 280}, {220, 280}});
       return b.Bytes();
     }},
    {"outlines with a wide pen", Libwmf::Vector,
     [] {
       auto b = Window400x300();
       b.Pen(0, 12, kBlue).Select(0).HollowBrush().Select(1);
       b.Rectangle(30, 30, 170, 130).Polygon({{220, 40}, {380, 40}, {300, 140}}).Ellipse(40, 170, 180, 280);
       b.MoveTo(220, 200).LineTo(360, 270);
       return b.Bytes();
     }},
    {"poly-polygon with a hole", Libwmf::Vector,
     [] {
       auto b = Window400x300();
       b.SolidBrush(kBlue).Select(0).NullPen().Select(1).PolyFillMode(ALTERNATE);
       b.PolyPolygon({{{40, 40}, {360, 40}, {360, 260}, {40, 260}}, {{120, 100}, {280, 100}, {280, 200}, {120, 200}}});
       return b.Bytes();
     }},
    {"moved and flipped window", Libwmf::Vector,
     [] {
       // y grows upwards: the window runs from (-100, 200) at the top left to (300, -100).
       auto b = Window400x300({-100, 200}, true);
       b.SolidBrush(kBlack).Select(0).NullPen().Select(1);
       b.Rectangle(-80, 180, 20, 120);   // top left
       b.Rectangle(200, -40, 280, -90);  // bottom right
       b.Ellipse(60, 100, 180, 0);
       return b.Bytes();
     }},
    {"bitmap stretched", Libwmf::Raster,
     [] {
       auto b = Window400x300();
       // A black L (left column and bottom row of 32-pixel blocks) and a grey block at the
       // top right: a bitmap stored upside down or mirrored would not match. libwmf
       // blurs between pixels, so the blocks are large against a pixel.
       const std::string dib = PackedDib24(128, 96, [](int x, int y) {
         if (x < 32 || y >= 64) return RGB(0, 0, 0);
         return x >= 96 && y < 32 ? RGB(60, 60, 60) : RGB(255, 255, 255);
       });
       b.StretchDib(40, 30, 320, 240, 128, 96, dib);
       return b.Bytes();
     }},
};

class MetafileOracleTest : public MetafilePlayerTest, public ::testing::WithParamInterface<OracleCase> {};

TEST_P(MetafileOracleTest, DrawsWhatLibwmfDraws) {
  ASSERT_TRUE(HaveCommand("wmf2svg") && HaveCommand("wmf2gd") && HaveCommand("rsvg-convert") && HaveCommand("convert"))
      << "libwmf-bin, librsvg2-bin and ImageMagick are needed";
  constexpr int kW = 200, kH = 150;
  const std::string bytes = GetParam().build();
  auto ours = Render(bytes, kW, kH);
  ASSERT_TRUE(ours);
  const auto mine = InkOf(*ours);
  const auto theirs = LibwmfInk(dir_ / "picture.wmf", kW, kH, GetParam().renderer);
  ASSERT_EQ(mine.size(), theirs.size());
  // libwmf draws smooth edges, so an edge may fall one pixel further in or out; a pixel
  // counts as different only when the other picture has nothing alike next to it.
  auto near = [&](const std::vector<bool>& ink, int x, int y, bool value) {
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) {
        const int nx = x + dx, ny = y + dy;
        if (nx >= 0 && ny >= 0 && nx < kW && ny < kH && ink[size_t(ny * kW + nx)] == value) return true;
      }
    return false;
  };
  size_t inkTheirs = 0, differ = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const size_t i = size_t(y * kW + x);
      inkTheirs += theirs[i];
      differ += !near(theirs, x, y, mine[i]) || !near(mine, x, y, theirs[i]);
    }
  ASSERT_GT(inkTheirs, 300u) << "the fixture should draw something";
  EXPECT_LT(double(differ), 0.01 * double(inkTheirs))
      << GetParam().name << ": " << differ << " of " << inkTheirs << " ink pixels differ";
}

INSTANTIATE_TEST_SUITE_P(Fixtures, MetafileOracleTest, ::testing::ValuesIn(kOracleCases),
                         [](const ::testing::TestParamInfo<OracleCase>& info) {
                           std::string name;
                           for (const char* c = info.param.name; *c; ++c)
                             if (std::isalnum(uint8_t(*c))) name += *c;
                           return name;
                         });

// ---- Windows metafiles, details

TEST_F(MetafilePlayerTest, ArcsRunCounterClockwiseFromStartToEnd) {
  auto b = Window400x300();
  b.SolidBrush(kGreen).Select(0).NullPen().Select(1);
  // Pie from the right (0 degrees) to the top (90 degrees): the upper right quarter.
  b.ArcLike(0x081A, 0, 0, 200, 200, 200, 100, 100, 0);
  // Chord from the lower right to the upper left: the half above the diagonal.
  b.ArcLike(0x0830, 200, 0, 400, 200, 400, 200, 200, 0);
  // Arc from the right to the left end: the upper half of the outline only.
  b.Pen(0, 8, kBlack).Select(2).ArcLike(0x0817, 100, 200, 300, 300, 300, 250, 100, 250);
  auto p = Render(b.Bytes(), 400, 300);
  EXPECT_EQ(PixelAt(*p, 140, 60), kGreen);   // pie: upper right
  EXPECT_EQ(PixelAt(*p, 60, 60), kWhite);    // upper left
  EXPECT_EQ(PixelAt(*p, 140, 140), kWhite);  // lower right
  EXPECT_EQ(PixelAt(*p, 340, 60), kGreen);   // chord: above the diagonal
  EXPECT_EQ(PixelAt(*p, 260, 140), kWhite);  // below it
  EXPECT_EQ(PixelAt(*p, 200, 202), kBlack);  // arc: its top
  EXPECT_EQ(PixelAt(*p, 200, 298), kWhite);  // no lower half
  EXPECT_EQ(PixelAt(*p, 200, 250), kWhite);  // and no fill
}

TEST_F(MetafilePlayerTest, ClipRectanglesLastUntilTheStateIsRestored) {
  auto b = Window400x300();
  b.SolidBrush(kRed).Select(0).NullPen().Select(1);
  b.Save().IntersectClip(0, 0, 200, 300).Ellipse(40, 40, 360, 260).Restore(-1);
  b.Rectangle(300, 200, 380, 280);
  auto p = Render(b.Bytes(), 400, 300);
  EXPECT_EQ(PixelAt(*p, 150, 150), kRed);
  EXPECT_EQ(PixelAt(*p, 250, 150), kWhite);  // clipped away
  EXPECT_EQ(PixelAt(*p, 340, 270), kRed);    // drawn after the restore
}

TEST_F(MetafilePlayerTest, RunLengthCodedBitmapsAreDecoded) {
  // 4 x 2 pixels at 8 bits, table red and blue. Bottom row: a run of four blue pixels;
  // top row: the literal pixels red, red, blue, blue.
  std::string dib;
  for (int v : {40, 4, 2}) PutLe32(dib, uint32_t(v));
  PutLe16(dib, 1);
  PutLe16(dib, 8);
  for (int v : {int(BI_RLE8), 0, 0, 0, 2, 0}) PutLe32(dib, uint32_t(v));
  PutLe32(dib, 0x00FF0000);  // red (blue, green, red, 0)
  PutLe32(dib, 0x000000FF);  // blue
  dib += std::string("\x04\x01\x00\x00\x00\x04\x00\x00\x01\x01\x00\x01", 12);
  WmfBuilder b;
  b.WindowExt(40, 20).StretchDib(0, 0, 40, 20, 4, 2, dib);
  auto p = Render(b.Bytes(), 40, 20);
  EXPECT_EQ(PixelAt(*p, 5, 5), kRed);
  EXPECT_EQ(PixelAt(*p, 35, 5), kBlue);
  EXPECT_EQ(PixelAt(*p, 5, 15), kBlue);
}

TEST_F(MetafilePlayerTest, PolylinesAreNotFilled) {
  auto b = Window400x300();
  b.SolidBrush(kRed).Select(0).Pen(0, 6, kBlue).Select(1);
  b.Polyline({{40, 40}, {360, 40}, {200, 260}});
  auto p = Render(b.Bytes(), 400, 300);
  EXPECT_EQ(PixelAt(*p, 200, 40), kBlue);
  EXPECT_EQ(PixelAt(*p, 200, 100), kWhite);
}

TEST_F(MetafilePlayerTest, TextIsDrawnInTheSelectedFontAndColour) {
  auto b = Window400x300();
  b.Font(-80, "Arial", 700).Select(0).TextColor(kBlue).BkMode(TRANSPARENT);
  b.TextOut(20, 100, "Hallo");
  auto picture = Render(b.Bytes(), 400, 300);
  int blue = 0, top = 300, bottom = 0;
  for (int y = 0; y < 300; ++y)
    for (int x = 0; x < 400; ++x)
      if (PixelAt(*picture, x, y) == kBlue) {
        ++blue;
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
  EXPECT_GT(blue, 1000);
  // The reference point is the top of the text cell; capitals of an 80-unit font.
  EXPECT_GE(top, 100);
  EXPECT_LE(bottom, 190);
}

TEST_F(MetafilePlayerTest, ObjectsAreFoundByTheSlotsTheyWereMadeIn) {
  // Slot 0 red, slot 1 blue; deleting slot 0 frees it for the green brush.
  auto b = Window400x300();
  b.SolidBrush(kRed).SolidBrush(kBlue).NullPen().Select(2);
  b.Select(1).Rectangle(0, 0, 100, 100);
  b.Delete(0).SolidBrush(kGreen).Select(0).Rectangle(100, 0, 200, 100);
  b.Select(1).Rectangle(200, 0, 300, 100);
  auto picture = Render(b.Bytes(), 400, 300);
  EXPECT_EQ(PixelAt(*picture, 50, 50), kBlue);
  EXPECT_EQ(PixelAt(*picture, 150, 50), kGreen);
  EXPECT_EQ(PixelAt(*picture, 250, 50), kBlue);
}

TEST_F(MetafilePlayerTest, PlainMetafileWithoutWindowIsFittedByWhatItDraws) {
  WmfBuilder b;
  b.SolidBrush(kRed).Select(0).NullPen().Select(1).Rectangle(100, 50, 300, 150);
  const auto image = MetafileImage::FromBytes(b.Bytes());
  ASSERT_TRUE(image);
  EXPECT_EQ(image->GetSizePx(), CSize(200, 100));
  auto picture = Render(b.Bytes(), 40, 20);
  EXPECT_EQ(PixelAt(*picture, 1, 1), kRed);
  EXPECT_EQ(PixelAt(*picture, 38, 18), kRed);
}

TEST_F(MetafilePlayerTest, PlayingKeepsTheContextsMappingClipAndObjects) {
  WmfBuilder b;
  b.WindowExt(100, 100).SolidBrush(kRed).Select(0).NullPen().Select(1).Rectangle(0, 0, 100, 100);
  auto image = MetafileImage::FromBytes(b.Bytes());
  ASSERT_TRUE(image);
  DrawCanvas canvas(100, 100);
  // Tenths of a millimetre with y upwards; the clip keeps the left half.
  canvas.dc.SetMapMode(MM_ANISOTROPIC);
  canvas.dc.SetWindowExt(200, 200);
  canvas.dc.SetViewportExt(100, -100);
  canvas.dc.SetViewportOrg(0, 100);
  canvas.dc.IntersectClipRect(0, 0, 100, 200);
  CPen* pen = canvas.dc.GetCurrentPen();
  // The logical rectangle (20, 180)-(180, 20) is device (10, 10)-(90, 90).
  EXPECT_TRUE(PlayMetafile(canvas.dc, *image, CRect(20, 180, 180, 20)));
  EXPECT_EQ(canvas.At(15, 15), kRed);
  EXPECT_EQ(canvas.At(60, 50), kWhite);  // outside the caller's clip
  EXPECT_EQ(canvas.At(5, 5), kWhite);
  EXPECT_EQ(canvas.dc.GetMapMode(), MM_ANISOTROPIC);
  EXPECT_EQ(canvas.dc.GetViewportOrg(), CPoint(0, 100));
  EXPECT_EQ(canvas.dc.GetCurrentPen(), pen);
  CRgn clip;
  ASSERT_EQ(canvas.dc.GetClipRgn(&clip), 1);
  EXPECT_TRUE(clip.PtInRegion(49, 50));
  EXPECT_FALSE(clip.PtInRegion(51, 50));
}

// ---- damaged Windows metafiles

TEST_F(MetafilePlayerTest, DamagedRecordsPlayWhatIsSoundAndStop) {
  struct Case {
    const char* name;
    std::string damage;
    bool secondDrawn;
  };
  std::string tooManyPoints;  // a polygon claiming 30000 points with three present
  PutLe32(tooManyPoints, 3 + 7);
  PutLe16(tooManyPoints, 0x0324);
  PutLe16(tooManyPoints, 30000);
  for (int v : {0, 0, 10, 10, 0, 10}) PutLe16(tooManyPoints, uint16_t(v));
  std::string hugeRecord;  // a record larger than the file
  PutLe32(hugeRecord, 0x7FFFFFFF);
  PutLe16(hugeRecord, 0x041B);
  std::string zeroRecord;  // a size that would never advance
  PutLe32(zeroRecord, 0);
  PutLe16(zeroRecord, 0x041B);
  std::string badSlot;  // selecting and drawing with objects that do not exist
  PutLe32(badSlot, 4);
  PutLe16(badSlot, 0x012D);
  PutLe16(badSlot, 0xFFFF);
  std::string badRegion;  // a region whose scans run past the record
  PutLe32(badRegion, 3 + 14);
  PutLe16(badRegion, 0x06FF);
  for (int v : {0, 6, 0, 0, 40, 5000, 0, 0, 0, 100, 100, 9999, 0, 10}) PutLe16(badRegion, uint16_t(v));
  std::string badDib;  // a bitmap header claiming far more rows than the record holds
  {
    std::string dib = PackedDib24(2, 2, [](int, int) { return RGB(0, 0, 0); });
    dib[8] = char(0x10), dib[9] = char(0x27);  // 10000 rows
    WmfBuilder w;
    w.StretchDib(0, 0, 100, 100, 2, 2, dib);
    badDib = w.Bytes().substr(18, std::string::npos);
    badDib.resize(badDib.size() - 6);  // without the end record
  }
  const Case cases[] = {
      {"polygon with too many points", tooManyPoints, true},
      {"record larger than the file", hugeRecord, false},
      {"record of size zero", zeroRecord, false},
      {"object slot out of range", badSlot, true},
      {"region with broken scans", badRegion, true},
      {"bitmap larger than its record", badDib, true},
  };
  for (const Case& c : cases) {
    auto b = Window400x300();
    b.SolidBrush(kRed).Select(0).NullPen().Select(1).Rectangle(0, 0, 100, 100);
    b.RawRecord(c.damage);
    b.Rectangle(300, 200, 400, 300);
    auto picture = Render(b.Bytes(), 400, 300);
    ASSERT_TRUE(picture) << c.name;
    EXPECT_EQ(PixelAt(*picture, 50, 50), kRed) << c.name;
    EXPECT_EQ(PixelAt(*picture, 350, 250), c.secondDrawn ? kRed : kWhite) << c.name;
  }
}

TEST_F(MetafilePlayerTest, CutFilesDrawTheirCompleteRecords) {
  auto b = Window400x300();
  b.SolidBrush(kRed).Select(0).NullPen().Select(1).Rectangle(0, 0, 100, 100).Rectangle(300, 200, 400, 300);
  const std::string whole = b.Bytes();
  // Cut inside the last rectangle record: the first rectangle still shows.
  const std::string cut = whole.substr(0, whole.size() - 6 - 4);
  auto picture = Render(cut, 400, 300);
  ASSERT_TRUE(picture);
  EXPECT_EQ(PixelAt(*picture, 50, 50), kRed);
  EXPECT_EQ(PixelAt(*picture, 350, 250), kWhite);
  // Every shorter cut loads or is refused without harm.
  for (size_t n = 0; n < whole.size(); n += 3) {
    auto image = MetafileImage::FromBytes(std::string_view(whole).substr(0, n));
    if (!image) continue;
    DrawCanvas canvas(40, 30);
    PlayMetafile(canvas.dc, *image, CRect(0, 0, 40, 30));
  }
}

// ---- enhanced metafiles

TEST_F(MetafilePlayerTest, EnhancedMetafileMapsItsFrameOntoTheRectangle) {
  EmfBuilder e(CRect(0, 0, 200, 100));
  e.SolidBrush(1, kRed).Select(1).SelectStock(NULL_PEN).Rectangle(100, 0, 200, 50);
  auto picture = Render(e.Bytes(), 100, 50, CMetafile::LoadRule::ByExtension, "picture.emf");
  ASSERT_TRUE(picture);
  EXPECT_EQ(PixelAt(*picture, 75, 10), kRed);
  EXPECT_EQ(PixelAt(*picture, 25, 10), kWhite);
  EXPECT_EQ(PixelAt(*picture, 75, 40), kWhite);
}

TEST_F(MetafilePlayerTest, WorldTransformTurnsAndMovesShapes) {
  // A square of 40 turned by 45 degrees about the origin, then moved to (100, 100): a
  // diamond whose corners lie 28 pixels from the centre (100, 128).
  EmfBuilder e(CRect(0, 0, 200, 200));
  const float c = 0.70710678f;
  e.WorldTransform(c, c, -c, c, 100, 100);
  e.SolidBrush(1, kBlue).Select(1).SelectStock(NULL_PEN).Rectangle(0, 0, 40, 40);
  auto picture = Render(e.Bytes(), 200, 200, CMetafile::LoadRule::ByExtension, "turned.emf");
  ASSERT_TRUE(picture);
  EXPECT_EQ(PixelAt(*picture, 100, 128), kBlue);  // centre
  EXPECT_EQ(PixelAt(*picture, 100, 104), kBlue);  // near the top corner
  EXPECT_EQ(PixelAt(*picture, 80, 110), kWhite);  // beside it: a diamond, not a square
  EXPECT_EQ(PixelAt(*picture, 120, 110), kWhite);
  EXPECT_EQ(PixelAt(*picture, 75, 128), kBlue);  // left corner
  EXPECT_EQ(PixelAt(*picture, 100, 5), kWhite);
}

TEST_F(MetafilePlayerTest, MappingModeWithYUpwardsAndWorldScale) {
  // Tenths of a millimetre with y upwards on a 96 dpi device, scaled by 2 in the world.
  EmfBuilder e(CRect(0, 0, 200, 200));
  e.MapMode(MM_LOMETRIC).WindowOrg(0, 0).ViewportOrg(0, 200);
  e.WorldTransform(2, 0, 0, 2, 0, 0);
  e.SolidBrush(1, kGreen).Select(1).SelectStock(NULL_PEN);
  e.Rectangle(0, 0, 127, 127);  // 12.7 mm = 48 px, doubled: 96 px from the bottom left
  auto picture = Render(e.Bytes(), 200, 200, CMetafile::LoadRule::ByExtension, "metric.emf");
  ASSERT_TRUE(picture);
  EXPECT_EQ(PixelAt(*picture, 5, 195), kGreen);
  EXPECT_EQ(PixelAt(*picture, 90, 110), kGreen);
  EXPECT_EQ(PixelAt(*picture, 100, 195), kWhite);
  EXPECT_EQ(PixelAt(*picture, 5, 100), kWhite);
}

TEST_F(MetafilePlayerTest, PathsAreFilledAndStroked) {
  EmfBuilder e(CRect(0, 0, 200, 200));
  e.SolidBrush(1, kRed).Select(1).Pen(2, PS_SOLID, 6, kBlue).Select(2);
  // A triangle made of a line and a curve, filled and stroked.
  e.BeginPath().MoveTo(20, 180).LineTo(100, 20).Poly(5, {{140, 60}, {180, 120}, {180, 180}}).CloseFigure().EndPath();
  e.StrokeAndFillPath();
  // A figure only stroked: no fill inside.
  e.BeginPath().MoveTo(150, 10).LineTo(190, 10).LineTo(190, 50).LineTo(150, 50).CloseFigure().EndPath();
  e.StrokePath();
  auto picture = Render(e.Bytes(), 200, 200, CMetafile::LoadRule::ByExtension, "paths.emf");
  ASSERT_TRUE(picture);
  EXPECT_EQ(PixelAt(*picture, 100, 140), kRed);   // inside the closed figure
  EXPECT_EQ(PixelAt(*picture, 100, 180), kBlue);  // on its closing edge
  EXPECT_EQ(PixelAt(*picture, 170, 30), kWhite);  // inside the stroked-only square
  EXPECT_EQ(PixelAt(*picture, 190, 30), kBlue);   // its right edge
  EXPECT_EQ(PixelAt(*picture, 30, 40), kWhite);
}

TEST_F(MetafilePlayerTest, DamagedEnhancedRecordsAreSkippedOrEndPlayback) {
  EmfBuilder e(CRect(0, 0, 100, 100));
  e.SolidBrush(1, kRed).Select(1).SelectStock(NULL_PEN).Rectangle(0, 0, 50, 50);
  e.Record(3, {0, 0, 0, 0, 0x7FFFFFFF, 1, 1});          // polygon claiming 2^31 points
  e.SolidBrush(70000, kBlue).Select(70000).Select(-5);  // slots beyond the table
  e.WorldTransform(0, 0, 0, 0, 1, 1);                   // cannot be inverted: ignored
  e.Record(81, {0, 0, 0, 0, 50, 50, 0, 0, 1, 1, 4000, 40, 4000, 4, 0, 0xCC0020, 50, 50});  // bitmap outside
  e.Record(84, {0, 0, 0, 0, 1, 0, 0, 10, 10, 1000000, 0x7FFFFFF0, 0});                     // text past the record
  e.Rectangle(50, 50, 100, 100);
  auto picture = Render(e.Bytes(), 100, 100, CMetafile::LoadRule::ByExtension, "damaged.emf");
  ASSERT_TRUE(picture);
  EXPECT_EQ(PixelAt(*picture, 25, 25), kRed);
  EXPECT_EQ(PixelAt(*picture, 75, 75), kRed);
}

}  // namespace
}  // namespace kv::test

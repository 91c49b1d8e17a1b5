/*
 * Takes CXMLWndData from skin XML through loading, resizing, hit testing, drawing and the region
 * left by a transparent colour, and checks the layout functions on their own at the end. Tests
 * with bitmaps first pack them into a zip in a temporary program folder and make that the current
 * skin, since the units find their pictures there. The usual order is SetSkinNode, SetSize,
 * LoadZones, then ResizeZones: the base size has to be known before a resize can work out how far
 * units and hot spots move, and the region is read after that resize.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "foundation/DrawSurface.h"
#include "foundation/PictureInfo.h"
#include "foundation/Xml.h"
#include "foundation/ZipArchive.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/Text.h"
#include "platform/ui/WindowDefs.h"
#include "tests/support/TestSupport.h"
#include "ui/Skin.h"
#include "ui/SkinLayout.h"
#include "ui/XMLWndData.h"

namespace {

namespace fs = std::filesystem;

// A BMP file image: left half white, right half `right` (0x00BBGGRR), `width` x `height`.
std::string TwoColourBmp(int width, int height, COLORREF right) {
  kv::pic::DrawSurface surface;
  EXPECT_TRUE(surface.Create(width, height));
  surface.Fill(RGB(255, 255, 255));
  // With an odd width the right part gets the extra column: 13 wide gives 6 white and 7 coloured
  // columns.
  surface.Dc().FillSolidRect(width / 2, 0, width - width / 2, height, right);
  std::unique_ptr<CPictureInfo> picture = surface.TakePicture();
  int size = 0;
  kv::GlobalMemory file = picture->CreateGlobalBmpFile(&size);
  // The size reported by the picture, not the length of the memory block, decides where the file
  // image ends.
  return std::string(file.View().substr(0, size_t(size)));
}

// The caller keeps the document in keep for as long as it works with the returned element.
XmlElement Parse(const std::string& xml, XmlDocument& keep) {
  kv::GlobalMemory block = kv::GlobalMemory::CopyOf(xml);
  keep = LoadXmlDocumentFromMemory(block, xml.size());
  return GetRootElement(keep);
}

// A skin folder with one current skin holding the given entries.
class SkinFixture : public ::testing::Test {
 protected:
  // The program folder has to point at the temporary one before LoadSkins, which finds the zip
  // there; the skin's name is the zip's name without its extension.
  void UseSkin(std::vector<kv::ZipEntryData> entries) {
    // Remembered before the change, so that TearDown can put the folder back for the tests that
    // follow.
    old_ = kv::ProgramFolder();
    kv::SetProgramFolder(dir_.Path());
    ASSERT_TRUE(kv::WriteZipArchive(dir_.Path() / "test.zip", entries));
    mgr_ = std::make_unique<CSkinMgr>();
    mgr_->SetCurrentSkinName("test");
    ASSERT_TRUE(mgr_->LoadSkins());
    ASSERT_TRUE(mgr_->SelectCurrentSkin());
  }
  void TearDown() override {
    // The manager goes before the folder is switched back. An empty old_ means that UseSkin never
    // ran and there is nothing to restore.
    mgr_.reset();
    if (!old_.empty()) kv::SetProgramFolder(old_);
  }
  // As a member it lasts beyond TearDown, so the zip exists for as long as the manager does.
  kv::test::TempDir dir_;
  fs::path old_;
  std::unique_ptr<CSkinMgr> mgr_;
};

// One zone with units of several kinds, partly with mixed-case or unknown names, and a small one
// with controls. The fourth unit has neither function attributes nor parentsize, and control 8
// lacks its layoutfn. The first two border units overlap in x 80 to 99, y 50 to 59.
const char* const kWindow = R"(<window class="main">
  <ZONES>
    <zone width="100" height="60">
      <unit type="COLOR" src="255" left="0" top="0" width="100" height="20" zonedll="layout" zonefn="StretchWidth"/>
      <unit type="resource" src="nothere" parentsize="true"/>
      <unit type="odd" src="back.bmp" left="0" top="20" width="20" height="10" zonedll="layout" zonefn="keepposition"/>
      <unit type="color" src="0" left="0" top="0" width="5" height="5"/>
      <unit type="text" src="Hallo" left="0" top="40" width="100" height="20" zonedll="layout" zonefn="AnchorBottom">
        <PROPERTIES halign="center"><FONT color="16711680"/></PROPERTIES>
      </unit>
      <borderunit src="back.bmp" left="80" top="40" width="20" height="20" hotspot="9" zonedll="layout" zonefn="AnchorRightBottom"/>
      <borderunit left="0" top="50" width="100" height="10" hotspot="8" zonedll="layout" zonefn="AnchorBottom"/>
      <borderunit left="40" top="0" width="10" height="10" hotspot="3" zonedll="layout" zonefn="NoSuchFunction"/>
    </zone>
    <small width="50" height="30">
      <control id="7" left="1" top="1" width="10" height="10" layoutdll="layout" layoutfn="KeepPosition"/>
      <control id="8" left="1" top="1" width="10" height="10" layoutdll="layout"/>
    </small>
  </ZONES>
</window>)";

TEST_F(SkinFixture, ZonesLoadUnitsHotSpotsAndControls) {
  // The entry is written Back.BMP while the units ask for back.bmp, so the picture is found only
  // if the lookup ignores case.
  UseSkin({{"index.xml", "<skin/>"}, {"Back.BMP", TwoColourBmp(20, 10, RGB(0, 0, 255))}});
  kv::MessageRecorder messages;
  XmlDocument doc;
  CXMLWndData data;
  data.SetSkinNode(Parse(kWindow, doc));
  data.SetSize(100, 60);
  EXPECT_TRUE(data.LoadZones());
  ASSERT_EQ(data.GetZoneCount(), 2u);
  EXPECT_EQ(data.GetCurrentZoneIndex(), 0);
  // The unit without zone function attributes is skipped with the skin's message, and
  // so is the control without a layout function.
  EXPECT_EQ(messages.Texts(),
            (std::vector<std::string>{"error at XMLGetAttribute zone dll", "error at XMLGetAttribute zone fn"}));

  CXMLZone* zone = data.GetZone(0);
  // Five units are written and one is dropped, so the text unit, fifth in the XML, has index 3.
  ASSERT_EQ(zone->units.size(), 4u);
  EXPECT_EQ(zone->units[0]->type, CZoneUnit::kColor);
  EXPECT_EQ(zone->units[0]->fillColor, 255u);
  EXPECT_EQ(zone->units[1]->type, CZoneUnit::kResource);
  // A resource that does not exist leaves the unit in place without a picture, and LoadZones still
  // succeeded above.
  EXPECT_EQ(zone->units[1]->GetPicture(), nullptr);
  // With parentsize the unit needs no rectangle of its own and takes the full 100 x 60.
  EXPECT_EQ(zone->units[1]->skin, CRect(0, 0, 100, 60));
  // The unknown type "odd" falls back to a file, and its picture is loaded from the skin.
  EXPECT_EQ(zone->units[2]->type, CZoneUnit::kFile);
  ASSERT_NE(zone->units[2]->GetPicture(), nullptr);
  EXPECT_EQ(zone->units[2]->GetPicture()->GetWidth(), 20);
  EXPECT_EQ(zone->units[3]->type, CZoneUnit::kText);
  EXPECT_EQ(zone->units[3]->text->horizontal, unsigned(DT_CENTER));
  EXPECT_EQ(zone->units[3]->text->color, 16711680u);
  // The border unit with the unknown function is kept as well; it simply will not move.
  EXPECT_EQ(zone->hotSpots.size(), 3u);
  EXPECT_EQ(data.GetZone(1)->size, CSize(50, 30));
  ASSERT_EQ(data.GetZone(1)->controls.size(), 1u);
  EXPECT_EQ(data.GetZone(1)->controls[0]->id, 7);

  // Hot spots: the earlier one wins where they overlap; outside them the caption.
  EXPECT_EQ(data.HitTestZone(CPoint(90, 55)), HTBOTTOMRIGHT);
  // This point lies left of the first hot spot and so meets just the second.
  EXPECT_EQ(data.HitTestZone(CPoint(10, 55)), HTBOTTOM);
  // The number 3 stands for no sizing edge and answers HTERROR, not the caption.
  EXPECT_EQ(data.HitTestZone(CPoint(45, 5)), HTERROR);
  EXPECT_EQ(data.HitTestZone(CPoint(10, 10)), HTCAPTION);

  // Resizing moves units and hot spots by their functions; an unknown function keeps the
  // rectangle; 0 x 0 changes nothing.
  data.ResizeZones(0, 0);
  EXPECT_EQ(zone->units[0]->current, CRect(0, 0, 100, 20));
  // The growth is measured from the base of 100 x 60, so it is 50 across and 20 down. The text
  // anchored at the bottom moves from 40 to 60, and the first hot spot from (80, 40) to (130, 60).
  data.ResizeZones(150, 80);
  EXPECT_EQ(zone->units[0]->current, CRect(0, 0, 150, 20));
  EXPECT_EQ(zone->units[1]->current, CRect(0, 0, 150, 80));
  EXPECT_EQ(zone->units[3]->current, CRect(0, 60, 100, 80));
  EXPECT_EQ(zone->hotSpots[0]->current, CRect(130, 60, 150, 80));
  EXPECT_EQ(zone->hotSpots[2]->current, CRect(40, 0, 50, 10));
  EXPECT_EQ(data.GetZoneRegion(), nullptr);  // no transparent colour, no region
  EXPECT_EQ(data.GetSize(), CSize(100, 60));

  // A new base size moves the skin rectangles of units, not hot spots or the current ones.
  data.ChangeBaseSize(120, 70);
  EXPECT_EQ(data.GetSize(), CSize(120, 70));
  EXPECT_EQ(zone->units[0]->skin, CRect(0, 0, 120, 20));
  EXPECT_EQ(zone->units[1]->skin, CRect(0, 0, 120, 70));
  EXPECT_EQ(zone->units[0]->current, CRect(0, 0, 150, 20));
  EXPECT_EQ(zone->hotSpots[0]->skin, CRect(80, 40, 100, 60));

  // There are two zones, so index 5 is ignored and the current zone stays.
  data.SelectZone(5, false);
  EXPECT_EQ(data.GetCurrentZoneIndex(), 0);
  data.SelectZone(1, false);
  EXPECT_EQ(data.GetCurrentZoneIndex(), 1);
  // The same point was a corner in the first zone; the small zone has no hot spots, so it is the
  // caption now.
  EXPECT_EQ(data.HitTestZone(CPoint(90, 55)), HTCAPTION);
}

TEST_F(SkinFixture, MissingOrEmptyZonesAndDamagedBitmaps) {
  UseSkin({{"index.xml", "<skin/>"}, {"bad.bmp", "BM not a bitmap at all, just some bytes...."}});
  XmlDocument doc;
  CXMLWndData data;
  EXPECT_FALSE(data.LoadZones());  // no node
  data.SetSkinNode(Parse("<window><ZONES/></window>", doc));
  EXPECT_FALSE(data.LoadZones());
  EXPECT_EQ(data.GetZoneCount(), 0u);
  EXPECT_EQ(data.HitTestZone(CPoint(1, 1)), HTCAPTION);
  // Without a zone the call has to return before it uses the device context, which is null here.
  data.DrawZone(nullptr, CRect(0, 0, 10, 10));

  XmlDocument doc2;
  CXMLWndData bad;
  bad.SetSkinNode(Parse(R"(<w><ZONES><z width="10" height="10">
      <unit src="bad.bmp" left="0" top="0" width="10" height="10" zonedll="a" zonefn="KeepPosition" transparentcolor="1"/>
      <unit src="missing.bmp" left="0" top="0" width="10" height="10" zonedll="a" zonefn="KeepPosition"/>
    </z></ZONES></w>)",
                        doc2));
  bad.SetSize(10, 10);
  // The failed bitmaps turn the result to false, yet the zone and both units remain, so callers
  // can go on with units that have no picture.
  EXPECT_FALSE(bad.LoadZones());
  ASSERT_EQ(bad.GetZoneCount(), 1u);
  ASSERT_EQ(bad.GetZone(0)->units.size(), 2u);
  EXPECT_EQ(bad.GetZone(0)->units[0]->GetPicture(), nullptr);
  EXPECT_EQ(bad.GetZone(0)->units[1]->GetPicture(), nullptr);
  bad.ResizeZones(20, 20);  // units without picture add nothing to the region
  // The transparent colour 1 is not zero, so a region is made, although no picture adds anything
  // to it.
  ASSERT_NE(bad.GetZoneRegion(), nullptr);
  RECT box;
  bad.GetZoneRegion()->GetRgnBox(&box);
  EXPECT_TRUE(CRect(box).IsRectEmpty());
}

TEST_F(SkinFixture, NumbersBeyondTheScreenCountAsDamaged) {
  UseSkin({{"index.xml", "<skin/>"}});
  kv::MessageRecorder messages;
  XmlDocument doc;
  CXMLWndData data;
  // Numbers from -65536 to 65536 are accepted: -65537 drops the second unit, while the third uses
  // both limits and stays. The control's width does not even fit into 32 bits.
  data.SetSkinNode(Parse(R"(<w><ZONES><z width="2147483647" height="40">
      <unit type="color" src="255" left="10" top="2147483647" width="5" height="2147483647" zonedll="a" zonefn="KeepPosition"/>
      <unit type="color" src="255" left="-65537" top="0" width="5" height="5" zonedll="a" zonefn="KeepPosition"/>
      <unit type="color" src="255" left="65536" top="-65536" width="65536" height="65536" zonedll="a" zonefn="StretchBoth"/>
      <borderunit left="1" top="1" width="2147483647" height="3" hotspot="4" zonedll="a" zonefn="KeepPosition"/>
      <control id="7" left="0" top="0" width="99999999999" height="1" layoutdll="a" layoutfn="KeepPosition"/>
    </z></ZONES></w>)",
                         doc));
  data.SetSize(40, 40);
  data.LoadZones();
  ASSERT_EQ(data.GetZoneCount(), 1u);
  const CXMLZone& zone = *data.GetZone(0);
  // Only the unit within the range is kept, with its rectangle as written.
  EXPECT_EQ(zone.size, CSize(0, 40));
  ASSERT_EQ(zone.units.size(), 1u);
  // Right is 65536 + 65536 = 131072 and bottom is -65536 + 65536 = 0; the limit applies to the
  // written numbers, not to the sums.
  EXPECT_EQ(zone.units[0]->skin, CRect(65536, -65536, 131072, 0));
  EXPECT_TRUE(zone.hotSpots.empty());
  EXPECT_TRUE(zone.controls.empty());
  data.ResizeZones(80, 60);
  // StretchBoth from 40 x 40 to 80 x 60 adds 40 to the right edge and 20 to the bottom, while left
  // and top stay.
  EXPECT_EQ(zone.units[0]->current, CRect(65536, -65536, 131112, 20));
}

// The transparent colour's low byte is blue; each channel is cut out from its value up to
// 16 above it.
bool IsCut(COLORREF pixel, int key) {
  const int r = GetRValue(pixel), g = GetGValue(pixel), b = GetBValue(pixel);
  const int kb = key & 0xFF, kg = (key >> 8) & 0xFF, kr = (key >> 16) & 0xFF;
  // Both ends belong to the range, and it stops at 255: a channel value of 250 covers 250 to 255.
  auto in = [](int v, int k) { return v >= k && v <= std::min(k + 16, 255); };
  return in(r, kr) && in(g, kg) && in(b, kb);
}

TEST_F(SkinFixture, TransparentColourRegionMatchesPixelScan) {
  // Right half pure red (R=200, G=10, B=0): written as blue-low 0x00C80A00 minus a bit of
  // tolerance on green so only the red half is cut.
  const COLORREF red = RGB(200, 10, 0);
  // White has 255 in red, above 206, so the left half of the bitmap stays in the region.
  const int key = (190 << 16) | (0 << 8) | 0;  // red 190..206, green 0..16, blue 0..16
  UseSkin({{"index.xml", "<skin/>"}, {"shape.bmp", TwoColourBmp(13, 7, red)}});
  XmlDocument doc;
  CXMLWndData data;
  data.SetSkinNode(Parse(kv::Format(R"(<w><ZONES><z width="13" height="7">
      <unit src="shape.bmp" left="3" top="2" width="13" height="7" zonedll="a" zonefn="StretchBoth" transparentcolor="%d"/>
    </z></ZONES></w>)",
                                    key),
                         doc));
  // The base is where the unit ends, 3 + 13 by 2 + 7, so the growth of 17 x 6 goes wholly into the
  // unit.
  data.SetSize(16, 9);
  data.LoadZones();
  data.ResizeZones(16 + 17, 9 + 6);  // unit stretched to 30 x 13
  CRgn* region = data.GetZoneRegion();
  ASSERT_NE(region, nullptr);

  const CZoneUnit& unit = *data.GetZone(0)->units[0];
  ASSERT_EQ(unit.current, CRect(3, 2, 33, 15));
  kv::pic::DrawSurface scan;
  ASSERT_TRUE(scan.Create(30, 13));
  // This mode drops or repeats pixels and does not blend them, so the stretched picture holds just
  // the two original colours, with no mixed ones at the border between them.
  scan.Dc().SetStretchBltMode(COLORONCOLOR);
  unit.GetPicture()->Draw(&scan.Dc(), CRect(0, 0, 30, 13), SRCCOPY, false);
  CRgn expected;
  // CombineRgn needs an existing region as its target, so the sum starts as an empty one.
  expected.CreateRectRgn(0, 0, 0, 0);
  int kept = 0;
  for (int y = 0; y < 13; ++y)
    for (int x = 0; x < 30; ++x)
      if (!IsCut(scan.Dc().GetPixel(x, y), key)) {
        CRgn pixel;
        // The scan starts at 0, 0 while the unit sits at 3, 2, so the offset is added. Right and
        // bottom are exclusive: pixel (0, 0) becomes the rectangle 3, 2, 4, 3.
        pixel.CreateRectRgn(3 + x, 2 + y, 4 + x, 3 + y);
        expected.CombineRgn(&expected, &pixel, RGN_OR);
        ++kept;
      }
  // Some pixels must be kept and some cut; if the scan found one kind alone, the comparison would
  // say little about the colour test.
  EXPECT_GT(kept, 0);
  EXPECT_LT(kept, 30 * 13);
  EXPECT_TRUE(region->EqualRgn(&expected));

  // Black cannot be transparent: colour 0 makes no region at all.
  XmlDocument doc2;
  CXMLWndData plain;
  plain.SetSkinNode(Parse(R"(<w><ZONES><z><unit src="shape.bmp" left="0" top="0" width="13" height="7"
      zonedll="a" zonefn="StretchBoth" transparentcolor="0"/></z></ZONES></w>)",
                          doc2));
  plain.SetSize(13, 7);
  plain.LoadZones();
  plain.ResizeZones(20, 20);
  EXPECT_EQ(plain.GetZoneRegion(), nullptr);
}

TEST_F(SkinFixture, ZonesDrawColourTextAndStretchedBitmaps) {
  UseSkin({{"index.xml", "<skin/>"}, {"back.bmp", TwoColourBmp(4, 2, RGB(0, 0, 255))}});
  XmlDocument doc;
  CXMLWndData data;
  data.SetSkinNode(Parse(R"(<w><ZONES><z width="40" height="40">
      <unit type="color" src="65280" left="0" top="0" width="40" height="10" zonedll="a" zonefn="StretchWidth"/>
      <unit src="back.bmp" left="0" top="10" width="40" height="10" zonedll="a" zonefn="KeepPosition"/>
      <unit type="text" src="WWWW" left="0" top="20" width="40" height="20" zonedll="a" zonefn="KeepPosition">
        <PROPERTIES><FONT color="255"/></PROPERTIES></unit>
      <unit type="text" src="Name" left="0" top="0" width="1" height="1" zonedll="a" zonefn="KeepPosition">
        <PROPERTIES type="variable"/></unit>
    </z></ZONES></w>)",
                         doc));
  data.SetSize(40, 40);
  data.LoadZones();
  EXPECT_EQ(data.GetZone(0)->units[3]->text->GetText(), "");

  kv::pic::DrawSurface target;
  ASSERT_TRUE(target.Create(40, 40));
  // Black is used by none of the units, so a pixel that is still black was not drawn.
  target.Fill(RGB(0, 0, 0));
  // The clip leaves the right 10 pixels out: the colour fill stops there.
  data.DrawZone(&target.Dc(), CRect(0, 0, 30, 40));
  CDC& dc = target.Dc();
  EXPECT_EQ(dc.GetPixel(5, 5), RGB(0, 255, 0));
  EXPECT_EQ(dc.GetPixel(35, 5), RGB(0, 0, 0));
  // The 4 x 2 bitmap stretched to 40 x 10: white left half, blue right half.
  EXPECT_EQ(dc.GetPixel(2, 15), RGB(255, 255, 255));
  // The 4 source columns become 10 pixels wide each, so the colours change at x = 20; 19 and 21
  // check both sides of that border.
  EXPECT_EQ(dc.GetPixel(19, 12), RGB(255, 255, 255));
  EXPECT_EQ(dc.GetPixel(21, 18), RGB(0, 0, 255));
  // This column lies beyond the clip's right edge at 30: unlike the colour fill, the bitmap is
  // drawn past it.
  EXPECT_EQ(dc.GetPixel(38, 12), RGB(0, 0, 255));
  int textPixels = 0;
  // These rows belong to the "WWWW" unit alone, so neither the fill nor the bitmap above adds to
  // the count.
  for (int y = 20; y < 40; ++y)
    for (int x = 0; x < 40; ++x)
      if (dc.GetPixel(x, y) != RGB(0, 0, 0)) ++textPixels;
  EXPECT_GT(textPixels, 0);  // text drawn, transparently, in its colour
}

TEST(SkinLayoutTest, BuiltInFunctionsAndUnknownNames) {
  // The rectangle is 20 x 20, and the window grows from 100 x 100 to 150 x 200, so anchored edges
  // move by 50 across and 100 down. CenterHorizontal ignores the old position: (150 - 20) / 2 =
  // 65.
  const RECT skin{10, 20, 30, 40};
  struct Case {
    const char* name;
    RECT expected;
  } cases[] = {
      {"KeepPosition", {10, 20, 30, 40}},      {"anchorright", {60, 20, 80, 40}},
      {"AnchorBottom", {10, 120, 30, 140}},    {"AnchorRightBottom", {60, 120, 80, 140}},
      {"StretchWidth", {10, 20, 80, 40}},      {"StretchHeight", {10, 20, 30, 140}},
      {"StretchBoth", {10, 20, 80, 140}},      {"CenterHorizontal", {65, 20, 85, 40}},
      // Two panes of one column: the 100 pixels more go to the lower one.
      {"StretchHeightUpperHalf", {10, 20, 30, 40}}, {"StretchHeightLowerHalf", {10, 20, 30, 140}},
  };
  for (const Case& c : cases) {
    RECT out;
    ASSERT_TRUE(kv::ApplySkinLayout("layout.dll", c.name, 100, 100, 150, 200, skin, out)) << c.name;
    EXPECT_EQ(CRect(out), CRect(c.expected)) << c.name;
  }
  // 60 pixels less they share: 30 each, the lower one moving up by the upper one's share.
  const RECT tall{10, 20, 30, 140};
  // The height falls from 200 to 140. The upper pane's bottom goes from 140 to 110; the lower one
  // moves up from 20 to -10 and ends at 140 - 60 = 80, so both are 90 high.
  for (const Case& c : {Case{"StretchHeightUpperHalf", {10, 20, 30, 110}}, Case{"StretchHeightLowerHalf", {10, -10, 30, 80}}}) {
    RECT out;
    ASSERT_TRUE(kv::ApplySkinLayout("layout.dll", c.name, 100, 200, 100, 140, tall, out)) << c.name;
    EXPECT_EQ(CRect(out), CRect(c.expected)) << c.name;
  }
  RECT out;
  // The function name decides here: the zone tests above pass "a" as the library and their
  // functions still apply, but DllMain is not among the built-in names.
  EXPECT_FALSE(kv::ApplySkinLayout("evil.dll", "DllMain", 100, 100, 150, 200, skin, out));
  // A refused call still fills the output with the unchanged rectangle, so the caller never reads
  // an unset one.
  EXPECT_EQ(CRect(out), CRect(skin));
  EXPECT_FALSE(kv::ApplySkinLayout("", "KeepPosition", 1, 1, 2, 2, skin, out));
}

}  // namespace

// Skin menus: the menu look with its zones, owner-drawn menus through all levels, the
// skin's fonts and mouse-leave tracking.
#include <gtest/gtest.h>

#include <list>
#include <string>

#include "foundation/DrawSurface.h"
#include "foundation/Xml.h"
#include "platform/ui/Menu.h"
#include "platform/ui/UiTest.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/SkinMenu.h"

namespace {

// The document goes into the caller's `keep`, declared in the tests before the menu data that uses
// the returned root element, so it is destroyed after that data.
XmlElement Parse(const std::string& xml, XmlDocument& keep) {
  kv::GlobalMemory block = kv::GlobalMemory::CopyOf(xml);
  keep = LoadXmlDocumentFromMemory(block, xml.size());
  return GetRootElement(keep);
}

// Zones: normal white, highlighted blue, separator grey line, checked green, checked and
// highlighted red.
const char* const kMenu = R"(<menu id="Standard" width="120" height="20" separatorheight="6">
  <ZONES>
    <z><unit type="color" src="16777215" parentsize="true"/></z>
    <z><unit type="color" src="16711680" parentsize="true"/></z>
    <z><unit type="color" src="0" parentsize="true"/>
       <unit type="color" src="8421504" left="0" top="2" width="120" height="2" zonedll="l" zonefn="StretchWidth"/></z>
    <z><unit type="color" src="65280" parentsize="true"/></z>
    <z><unit type="color" src="255" parentsize="true"/></z>
  </ZONES></menu>)";

// Covers both ends: a complete menu element, and one with a bad width and nothing else, where the
// values given to the constructor have to survive.
TEST(SkinMenuDataTest, LoadsSizesAndZones) {
  XmlDocument doc;
  CMenuData data;
  data.SetSkinNode(Parse(kMenu, doc));
  data.SetSize(120, 20);
  data.Load();
  EXPECT_EQ(data.GetId(), "Standard");
  EXPECT_EQ(data.width, 120);
  EXPECT_EQ(data.ItemHeight(false), 20);
  // A separator has its own height, 6, taken from `separatorheight`; without that attribute it is
  // 0, as `plain` shows below.
  EXPECT_EQ(data.ItemHeight(true), 6);
  EXPECT_EQ(data.GetZoneCount(), 5u);

  XmlDocument bare;
  CMenuData plain("x", 10, 12);
  plain.SetSkinNode(Parse(R"(<menu width="abc"/>)", bare));
  plain.Load();
  EXPECT_EQ(plain.width, 10);  // not numeric: kept
  EXPECT_EQ(plain.separatorHeight, 0);
  EXPECT_EQ(plain.GetZoneCount(), 0u);
  kv::pic::DrawSurface s;
  ASSERT_TRUE(s.Create(20, 20));
  // An unusual fill colour, so that any drawing at all would show up at the probed pixel.
  s.Fill(RGB(1, 2, 3));
  plain.DrawItemBackground(&s.Dc(), CRect(0, 0, 20, 20), false, false, false);
  EXPECT_EQ(s.Dc().GetPixel(5, 5), RGB(1, 2, 3));  // no zones: no background
}

// The items are 150 wide but the look is 120, so the probes at x 140 and 145 also prove that the
// zones stretch to the item's rectangle.
TEST(SkinMenuDataTest, ItemBackgroundsUseTheStateZones) {
  XmlDocument doc;
  CMenuData data;
  data.SetSkinNode(Parse(kMenu, doc));
  data.SetSize(120, 20);
  data.Load();
  kv::pic::DrawSurface s;
  ASSERT_TRUE(s.Create(150, 60));
  // The four rectangles are stacked without gaps at y 0, 20, 26 and 46, in the order normal,
  // separator, checked, and checked with highlight.
  data.DrawItemBackground(&s.Dc(), CRect(0, 0, 150, 20), false, false, false);
  data.DrawItemBackground(&s.Dc(), CRect(0, 20, 150, 26), true, false, false);
  data.DrawItemBackground(&s.Dc(), CRect(0, 26, 150, 46), false, true, false);
  data.DrawItemBackground(&s.Dc(), CRect(0, 46, 150, 60), false, true, true);
  CDC& dc = s.Dc();
  EXPECT_EQ(dc.GetPixel(140, 10), RGB(255, 255, 255));
  EXPECT_EQ(dc.GetPixel(140, 20), RGB(0, 0, 0));        // separator background
  // The line starts 2 pixels below the separator's top: 20 + 2 = 22. The colour 8421504 is
  // 0x808080, or 128 in each channel.
  EXPECT_EQ(dc.GetPixel(145, 22), RGB(128, 128, 128));  // its line, stretched to the item
  EXPECT_EQ(dc.GetPixel(5, 30), RGB(0, 255, 0));
  EXPECT_EQ(dc.GetPixel(5, 50), RGB(255, 0, 0));
  // The zones follow the order in the XML: normal 0, highlighted 1, separator 2, checked 3,
  // checked and highlighted 4.
  EXPECT_EQ(CMenuData::ZoneForItem(false, false, true), 1u);
}

TEST(SkinMenuTest, MakeOwnerDrawConvertsEveryLevel) {
  CMyMenu menu;
  ASSERT_TRUE(menu.CreatePopupMenu());
  CMenu sub;
  ASSERT_TRUE(sub.CreatePopupMenu());
  sub.AppendMenu(MF_STRING, 11, "Eins");
  sub.AppendMenu(MF_STRING, 12, "Zwei");
  // The popup's id argument carries the address of the CMenu object itself. The item keeps that
  // pointer, so `sub` is converted in place and can be inspected directly afterwards.
  menu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(&sub), "Mehr");
  menu.AppendMenu(MF_SEPARATOR);
  menu.AppendMenu(MF_STRING | MF_CHECKED, 20, "Drei");
  std::list<std::string> texts;
  menu.MakeOwnerDraw(texts);
  // The texts are collected depth first: a submenu's entries follow its own title before the next
  // item of the parent, and a separator adds an empty string.
  EXPECT_EQ(texts, (std::list<std::string>{"Mehr", "Eins", "Zwei", "", "Drei"}));
  const auto& items = menu.Items();
  ASSERT_EQ(items.size(), 3u);
  for (const auto& item : items) EXPECT_TRUE(item.flags & MF_OWNERDRAW);
  EXPECT_EQ(items[0].submenu, &sub);
  EXPECT_TRUE(items[1].flags & MF_SEPARATOR);
  EXPECT_EQ(items[2].id, 20u);
  EXPECT_TRUE(items[2].flags & MF_CHECKED);  // the check mark stays
  // An owner-drawn item no longer holds its text; its data is a pointer to a std::string. That
  // string has to stay alive for as long as the menu can be drawn.
  EXPECT_EQ(*reinterpret_cast<const std::string*>(items[2].data), "Drei");
  EXPECT_TRUE(sub.Items()[1].flags & MF_OWNERDRAW);
  EXPECT_EQ(*reinterpret_cast<const std::string*>(sub.Items()[1].data), "Zwei");
  EXPECT_EQ(sub.Items()[1].id, 12u);
}

// Measures and draws the items of its menus with the skin's menu look.
class MenuOwner : public CWnd {
 public:
  CMenuData* look = nullptr;
  std::vector<UINT> measured;
  std::vector<std::pair<std::string, unsigned>> drawn;

 protected:
  // Called for the items when the menu opens. `look` must be set before that, as both handlers use
  // it unchecked. An item id of 0 is taken to mean a separator, so commands need other ids.
  void OnMeasureItem(int, LPMEASUREITEMSTRUCT m) override {
    m->itemWidth = UINT(look->width);
    m->itemHeight = UINT(look->ItemHeight(m->itemID == 0));
    measured.push_back(m->itemHeight);
  }
  // Records the text and the zone along with the drawing, so a test can check which look was
  // chosen without reading pixels from the screen.
  void OnDrawItem(int, LPDRAWITEMSTRUCT d) override {
    const bool separator = d->itemID == 0, checked = d->itemState & ODS_CHECKED,
               hot = d->itemState & ODS_SELECTED;
    look->DrawItemBackground(d->hDC, d->rcItem, separator, checked, hot);
    drawn.push_back({*reinterpret_cast<const std::string*>(d->itemData), CMenuData::ZoneForItem(separator, checked, hot)});
  }
};

class SkinMenuOpenTest : public kv::test::UiFixture {};

TEST_F(SkinMenuOpenTest, OpenedMenuUsesTheSkinForSeparatorsAndCheckedItems) {
  XmlDocument doc;
  CMenuData look;
  look.SetSkinNode(Parse(kMenu, doc));
  look.SetSize(120, 20);
  look.Load();
  MenuOwner owner;
  owner.look = &look;
  ASSERT_TRUE(owner.CreateEx(0, nullptr, "Besitzer", WS_POPUP | WS_VISIBLE, CRect(100, 100, 300, 300), nullptr, 0));
  CMyMenu menu;
  ASSERT_TRUE(menu.CreatePopupMenu());
  menu.AppendMenu(MF_STRING, 10, "Oben");
  menu.AppendMenu(MF_SEPARATOR);
  menu.AppendMenu(MF_STRING | MF_CHECKED, 20, "Drei");
  std::list<std::string> texts;
  menu.MakeOwnerDraw(texts);

  std::vector<std::string> shown;
  // TrackPopupMenu does not return until the menu is closed, so the inspection has to be
  // registered beforehand. It pumps messages to let the items be drawn and then closes the menu,
  // which lets the test go on.
  kv::uitest::WhenModal([&] {
    shown = kv::uitest::ShownMenuItems();
    kv::uitest::Pump();
    kv::uitest::CloseMenus();
  });
  menu.TrackPopupMenu(TPM_RETURNCMD, 120, 120, &owner);
  EXPECT_EQ(shown.size(), 3u);
  // Measured in menu order: text 20, separator 6, text 20.
  EXPECT_EQ(owner.measured, (std::vector<UINT>{20, 6, 20}));
  EXPECT_FALSE(owner.drawn.empty());
  // An item may be drawn more than once, so the zone is checked per drawing and not by count.
  // "Drei" may be highlighted or not, depending on where the mouse is.
  for (const auto& [text, zone] : owner.drawn) {
    if (text.empty()) EXPECT_EQ(zone, unsigned(CMenuData::kSeparator));
    if (text == "Drei") EXPECT_TRUE(zone == CMenuData::kChecked || zone == CMenuData::kCheckedHighlighted);
  }
  owner.DestroyWindow();
}

TEST_F(SkinMenuOpenTest, FontsAndMouseLeaveTracking) {
  CSkinFontResource font("Titel", "DejaVu Sans", 14, true);
  EXPECT_EQ(font.GetId(), "Titel");
  EXPECT_NE(font.GetFont(), nullptr);
  CSkinFontResource none;
  // A default-built resource has no font, so callers must be ready for null.
  EXPECT_EQ(none.GetFont(), nullptr);

  struct Hover : CWnd {
    int left = 0;
    void OnMouseLeave() override { ++left; }
  } wnd;
  ASSERT_TRUE(wnd.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, CRect(200, 200, 250, 250), nullptr, 0));
  EXPECT_TRUE(g_MouseContext.IsTrackingAvailable());
  kv::uitest::MouseMove(CPoint(220, 220));
  // Tracking is requested while the mouse is inside the window (200 to 250). The move to 400 then
  // has to produce exactly one leave call.
  EXPECT_TRUE(g_MouseContext.TrackLeave(&wnd));
  kv::uitest::MouseMove(CPoint(400, 400));
  kv::uitest::Pump();
  EXPECT_EQ(wnd.left, 1);
  // A null window is refused with false instead of being tracked.
  EXPECT_FALSE(g_MouseContext.TrackLeave(nullptr));
  wnd.DestroyWindow();
}

}  // namespace

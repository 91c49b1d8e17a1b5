// The test skin staged with the program: read through the skin manager and built into
// windows, menus and bitmaps; damaged copies of it fail cleanly.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "foundation/BmpRes.h"
#include "foundation/ZipArchive.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/ui/UiTest.h"
#include "tests/support/TestSupport.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/Skin.h"
#include "ui/SkinMenu.h"
#include "ui/XMLDibWnd.h"

namespace {

namespace fs = std::filesystem;

// Builds real objects from the skin named TEST and compares them with fixed expectations. The
// fixture loads and selects the skin; the first test reads its index document, makes bitmaps and
// menus from the resources element, and installs a finder for those bitmaps before it creates,
// resizes, hit-tests and paints the window. The second test hands four unusable archives straight
// to CSkin. The lookup helper here gives an empty element when the parent has no children, so
// callers test the result before using it.
XmlElement ChildByClass(const XmlElement& parent, const std::string& cls) {
  XmlCollection children = GetChildren(parent);
  return children ? FindChildByAttribute(children, "class", cls) : XmlElement();
}

// Converts from screen to the parent's client coordinates, so the expected rectangles don't depend
// on where the window stands. The window must have a parent.
CRect ChildRect(CWnd* wnd) {
  CRect r;
  wnd->GetWindowRect(&r);
  wnd->GetParent()->ScreenToClient(&r);
  return r;
}

class TestSkinTest : public kv::test::UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    mgr_.SetSkinDataPath("\\skins");
    mgr_.SetCurrentSkinName("TEST");
    ASSERT_TRUE(mgr_.LoadSkins());
    ASSERT_TRUE(mgr_.SelectCurrentSkin());
  }
  void TearDown() override {
    // The finder set by a test captures its local bitmap list by reference, so it must not stay
    // installed once the test is over.
    CXMLWndData::SetSkinBitmapFinder(nullptr);
    UiFixture::TearDown();
  }
  CSkinMgr mgr_;
};

TEST_F(TestSkinTest, MainWindowMenusAndBitmapsFromTheSkin) {
  XmlDocument doc;
  ASSERT_TRUE(mgr_.GetCurrentSkin()->ReadIndexDocument(doc));
  XmlElement root = GetRootElement(doc);

  // Resources: the bitmap and the menu look.
  XmlElement resources = GetChildItemByName(GetChildren(root), "resources");
  ASSERT_TRUE(resources);
  std::vector<std::unique_ptr<CBmpRes>> bitmaps;
  std::vector<std::unique_ptr<CMenuData>> menus;
  XmlCollection items = GetChildren(resources);
  for (long i = 0; i < GetChildCount(items); ++i) {
    XmlElement e = GetChildItem(items, i);
    std::string id, base, ext;
    GetAttribute(e, "id", id);
    if (GetTagName(e) == "bitmap") {
      GetAttribute(e, "base", base);
      GetAttribute(e, "ext", ext);
      auto res = std::make_unique<CBmpRes>(id, base, ext);
      res->Load(mgr_.GetCurrentSkin()->GetResourceSource());
      bitmaps.push_back(std::move(res));
    } else if (GetTagName(e) == "menu") {
      auto menu = std::make_unique<CMenuData>();
      menu->SetSkinNode(e);
      menu->Load();
      menus.push_back(std::move(menu));
    }
  }
  ASSERT_EQ(bitmaps.size(), 1u);
  ASSERT_NE(FindBmpResPicture(bitmaps, "LOGO"), nullptr);
  EXPECT_EQ(FindBmpResPicture(bitmaps, "LOGO")->GetWidth(), 16);
  ASSERT_EQ(menus.size(), 1u);
  EXPECT_EQ(menus[0]->GetId(), "Standard");
  EXPECT_EQ(menus[0]->GetZoneCount(), 5u);
  EXPECT_EQ(menus[0]->ItemHeight(true), 6);
  CXMLWndData::SetSkinBitmapFinder([&](const std::string& name) -> const CPictureInfo* {
    return FindBmpResPicture(bitmaps, name);
  });

  // The main window.
  XmlElement main = ChildByClass(root, "mainwnd");
  ASSERT_TRUE(main);
  auto* wnd = new CXMLDibWnd;
  wnd->SetSkinNode(main);
  wnd->SetSize(320, 200);
  ASSERT_TRUE(wnd->CreateEx(0, nullptr, "Kolvane", WS_POPUP | WS_VISIBLE, CRect(10, 10, 330, 210), nullptr, 0));
  EXPECT_EQ(wnd->GetChildList().size(), 2u);  // the unknown element builds nothing
  ASSERT_EQ(wnd->GetZoneCount(), 2u);
  const CXMLZone* zone = wnd->GetZone(0);
  ASSERT_EQ(zone->units.size(), 4u);
  ASSERT_NE(zone->units[0]->GetPicture(), nullptr);
  EXPECT_EQ(zone->units[0]->GetPicture()->GetWidth(), 64);
  EXPECT_EQ(zone->units[3]->GetPicture(), FindBmpResPicture(bitmaps, "logo"));

  // The window grows from 320 x 200 to 400 x 260, and the rectangles below are the children's
  // places at the new size.
  wnd->MoveWindow(10, 10, 400, 260, TRUE);
  EXPECT_EQ(ChildRect(wnd->FindChildById(1001)), CRect(8, 32, 158, 192));
  EXPECT_EQ(ChildRect(wnd->FindChildById(1002)), CRect(250, 32, 390, 132));
  // The cut-out corners of the background leave the window's region.
  ASSERT_NE(wnd->GetZoneRegion(), nullptr);
  EXPECT_FALSE(wnd->GetZoneRegion()->PtInRegion(0, 0));
  // (399, 259) is the last pixel of a 400 x 260 window.
  EXPECT_FALSE(wnd->GetZoneRegion()->PtInRegion(399, 259));
  EXPECT_TRUE(wnd->GetZoneRegion()->PtInRegion(200, 130));

  auto hit = [&](CPoint client) {
    // WM_NCHITTEST carries screen coordinates packed into lParam, so the client point is converted
    // first.
    CPoint s = kv::uitest::ToScreen(wnd, client);
    return int(wnd->SendMessage(WM_NCHITTEST, 0, MAKELPARAM(s.x, s.y)));
  };
  // At 400 x 260 the point (390, 250) is 10 pixels from both edges and counts as the corner; (100,
  // 255) is near the bottom edge alone. HTCAPTION in the middle lets Windows drag the window from
  // there.
  EXPECT_EQ(hit(CPoint(390, 250)), HTBOTTOMRIGHT);
  EXPECT_EQ(hit(CPoint(100, 255)), HTBOTTOM);
  EXPECT_EQ(hit(CPoint(50, 10)), HTERROR);
  EXPECT_EQ(hit(CPoint(200, 130)), HTCAPTION);

  wnd->Invalidate(FALSE);
  kv::uitest::Pump();
  const kv::uitest::Picture picture = kv::uitest::Grab(wnd);
  ASSERT_TRUE(picture.Valid());
  EXPECT_EQ(picture.At(200, 10), RGB(40, 50, 70));  // title bar colour
  // The zone units point at pictures owned by the local bitmap list, so the window is destroyed
  // while that list still lives.
  wnd->DestroyWindow();
}

TEST_F(TestSkinTest, DamagedOrIncompleteSkinsFailWithoutCrash) {
  kv::test::TempDir dir;
  const std::string whole = kv::test::ReadFile(mgr_.GetCurrentSkin()->GetPath());
  // A zip archive keeps its central directory at the end, so the first half lacks it.
  kv::test::WriteFile(dir / "cut.zip", whole.substr(0, whole.size() / 2));
  ASSERT_TRUE(kv::WriteZipArchive(dir / "noindex.zip", {{"back.bmp", "BM"}}));
  // The mainwnd element is never closed, so this text is not well-formed XML.
  ASSERT_TRUE(kv::WriteZipArchive(dir / "broken.zip", {{"index.xml", "<skin><mainwnd class=\"mainwnd\"></skin>"}}));
  ASSERT_TRUE(kv::WriteZipArchive(dir / "empty.zip", {{"index.xml", ""}}));

  kv::MessageRecorder messages;
  for (const char* name : {"cut.zip", "noindex.zip", "empty.zip", "broken.zip"}) {
    CSkin skin(dir / name, "x");
    XmlDocument doc;
    EXPECT_FALSE(skin.ReadIndexDocument(doc)) << name;
    // After a failed read the document has to be empty as well, not half filled.
    EXPECT_FALSE(doc) << name;
  }
  // Only the malformed description says why (the parser's report).
  EXPECT_FALSE(messages.Texts().empty());
}

}  // namespace

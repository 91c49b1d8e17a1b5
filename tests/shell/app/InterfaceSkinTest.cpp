// The interface manager over a skin made in the test: the index and its resources, the
// main window, window classes by name, plain skinned windows and dialog classes, and
// skins it cannot read.
#include <gtest/gtest.h>

#include <memory>

#include "foundation/PictureInfo.h"
#include "platform/MessageBox.h"
#include "platform/ui/UiTest.h"
#include "shell/app/InterfaceMgr.h"
#include "shell/app/MainWnd.h"
#include "shell/app/SplashWnd.h"
#include "shell/editing/DrawToolWnd.h"
#include "tests/shell/support/InterfaceTestSkin.h"
#include "tests/support/HostileXml.h"
#include "tests/support/TestPaths.h"
#include "ui/SkinMenu.h"
#include "ui/XMLDialog.h"
#include "ui/XMLDibWnd.h"
#include "ui/XMLScrollView.h"

namespace {

const char* kIndex = R"(<?xml version="1.0" encoding="UTF-8"?>
<skin name="Mini">
  <frame class="MainWnd" width="640" height="480" minX="400" minY="300" title="Kolvane">
    <ZONES><normal width="640" height="480"><unit type="color" src="16777215" parentsize="true"/>
      <borderunit left="624" top="464" width="16" height="16" hotspot="9"/></normal></ZONES>
    <window id="1001" left="8" top="32" width="150" height="100"/>
    <window id="1002" left="600" top="0" width="20" height="20" visible="false"/>
    <window id="1005" left="600" top="0" width="20" height="20"/>
  </frame>
  <wndclasses>
    <window class="toolwnd" type="toolwnd" width="120" height="80">
      <ZONES><zone width="120" height="80"><unit type="resource" src="LOGO" parentsize="true"/></zone></ZONES>
    </window>
    <window class="SplashWnd" type="custom" width="10" height="10"/>
    <window class="historywnd" type="plain" width="90" height="70"/>
    <window class="Mystery" type="custom" width="50" height="50"/>
    <window class="drawtoolwnd" type="CUSTOM" width="50" height="50"/>
    <window class="popupholder" width="300" height="200">
      <window id="7" child="false" left="30" top="40" width="60" height="50"/>
    </window>
    <dialog CLASS="DLG_OPTIONS" type="dialog"/>
    <dialog class="DLG_LOWER" type="dialog"/>
  </wndclasses>
  <resources>
    <menu id="Standard" width="160" height="20" separatorheight="6">
      <ZONES><normal><unit type="color" src="16777215" parentsize="true"/></normal></ZONES>
    </menu>
    <bitmap id="Logo" base="logo" ext="bmp"/>
    <bitmap id="Missing" base="nothing" ext="bmp"/>
    <font id="Big"/>
  </resources>
</skin>
)";

class InterfaceSkinTest : public kv::test::SkinFixture {
 protected:
  void SetUp() override {
    SkinFixture::SetUp();
    WriteSkin("Mini", kIndex, {{"logo.bmp", kv::test::MakeBmp(16, 8, RGB(0, 128, 255))}});
    ASSERT_TRUE(Start("mini"));
  }
};

TEST_F(InterfaceSkinTest, ReadsTheIndexAndTheSharedResources) {
  EXPECT_TRUE(intf_->GetRootElement());
  EXPECT_TRUE(intf_->GetWindowClassesElement());
  EXPECT_EQ(g_pInterfaceMgr, intf_.get());

  // Menus and bitmaps by name without regard to case; other resource tags are skipped.
  EXPECT_EQ(intf_->GetMenuCount(), 1u);
  EXPECT_EQ(intf_->GetBitmapCount(), 2u);
  ASSERT_NE(intf_->FindSkinMenu("STANDARD"), nullptr);
  EXPECT_EQ(intf_->FindSkinMenu("standard")->ItemHeight(true), 6);
  EXPECT_EQ(intf_->FindSkinMenu("Other"), nullptr);
  CPictureInfo* logo = intf_->FindSkinBitmap("logo");
  ASSERT_NE(logo, nullptr);
  EXPECT_EQ(logo->GetWidth(), 16);
  EXPECT_EQ(intf_->FindSkinBitmap("nope"), nullptr);
  EXPECT_EQ(intf_->FindSkinFont("Big"), nullptr);

  // Skinned windows find the named bitmap through the manager: a "resource" unit.
  CXMLDibWnd* tool = intf_->CreateSkinWindow("toolwnd");
  ASSERT_NE(tool, nullptr);
  ASSERT_TRUE(tool->CreateEx(0, nullptr, "", WS_POPUP, CRect(0, 0, 120, 80), nullptr, 0));
  ASSERT_EQ(tool->GetZoneCount(), 1u);
  EXPECT_EQ(tool->GetZone(0)->units[0]->GetPicture(), logo);
  tool->DestroyWindow();

  // Reading the index again rebuilds the lists instead of adding to them.
  ASSERT_TRUE(intf_->LoadSkinIndex());
  EXPECT_EQ(intf_->GetMenuCount(), 1u);
  EXPECT_EQ(intf_->GetBitmapCount(), 2u);
}

TEST_F(InterfaceSkinTest, WindowClassesByName) {
  // Plain classes: a skinned window with the class element and its size, no window yet.
  CXMLDibWnd* tool = intf_->CreateSkinWindow("toolwnd");
  ASSERT_NE(tool, nullptr);
  EXPECT_EQ(tool->GetSafeHwnd(), nullptr);
  EXPECT_EQ(tool->GetSize(), CSize(120, 80));
  EXPECT_EQ(kv::skin::TextAttr(tool->GetSkinNode(), "class"), "toolwnd");
  delete tool;

  // A type other than "custom" makes a plain window whatever the class says.
  CXMLDibWnd* history = intf_->CreateSkinWindow("historywnd");
  ASSERT_NE(history, nullptr);
  EXPECT_EQ(typeid(*history), typeid(CXMLDibWnd));
  delete history;

  // Class names are matched exactly.
  EXPECT_EQ(intf_->CreateSkinWindow("ToolWnd"), nullptr);
  EXPECT_EQ(intf_->CreateSkinWindow("splashwnd"), nullptr);
  EXPECT_EQ(intf_->CreateSkinWindow("nowhere"), nullptr);
  // "custom" with a class the program has no window for gives nothing, not a plain window.
  EXPECT_EQ(intf_->CreateSkinWindow("Mystery"), nullptr);
  // The draw-tool window is one, whatever case the type is written in.
  CXMLDibWnd* drawTools = intf_->CreateSkinWindow("drawtoolwnd");
  EXPECT_NE(dynamic_cast<CDrawToolWnd*>(drawTools), nullptr);
  delete drawTools;
  // The custom table compares the class without regard to case.
  CXMLDibWnd* splash = intf_->CreateSkinWindow("SplashWnd");
  ASSERT_NE(splash, nullptr);
  EXPECT_NE(dynamic_cast<CSplashWnd*>(splash), nullptr);
  EXPECT_EQ(splash->GetSize(), CSize(10, 10));
  delete splash;

  EXPECT_EQ(intf_->CreateWindowFromClassNode(XmlElement()), nullptr);
  EXPECT_EQ(intf_->CreateViewByName("keineansicht"), nullptr);
  // The selection views are known by name, whatever the case.
  for (const char* name : {"selecttype", "SelectTpl", "selectfamily"}) {
    std::unique_ptr<CXMLScrollView> view(intf_->CreateViewByName(name));
    EXPECT_NE(view, nullptr) << name;
  }
}

TEST_F(InterfaceSkinTest, MainWindowAtTheSavedRectangle) {
  std::filesystem::create_directories(dir_ / "res");
  std::filesystem::copy_file(kv::test::SourceDir() / "data" / "res" / "ICON_APP.png",
                             dir_ / "res" / "ICON_APP.png");
  intf_->SetWindowRect(CRect(100, 50, 740, 530));
  CMainWnd* main = intf_->CreateMainWnd();
  ASSERT_NE(main, nullptr);
  // Its class carries the program's icon.
  EXPECT_EQ(kv::uitest::ShownWindowIcon(main).width, 256);
  EXPECT_EQ(intf_->GetMainWnd(), main);
  CRect rect;
  main->GetWindowRect(&rect);
  EXPECT_EQ(rect, CRect(100, 50, 740, 530));
  // The window carries the program's title whatever the skin calls it.
  EXPECT_EQ(main->GetWindowText(), "Kolvane Lunavel 2008");
  EXPECT_EQ(main->GetSize(), CSize(640, 480));
  EXPECT_EQ(main->GetMinTrackSize(), CSize(400, 300));
  EXPECT_TRUE(main->GetExStyle() & WS_EX_APPWINDOW);
  EXPECT_TRUE(main->GetStyle() & WS_THICKFRAME);
  // The skin's "window" element without type became a plain skinned child.
  CWnd* child = main->FindChildById(1001);
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(typeid(*child), typeid(CXMLDibWnd));

  main->ShowWindow(SW_SHOW);
  // Closing keeps whether it was maximised and that it is gone.
  bool destroyed = false;
  main->SetDestroyedHandler([&] { destroyed = true; });
  intf_->SetMaximized(true);
  main->SendMessage(WM_CLOSE);
  kv::PumpUiEvents();
  EXPECT_TRUE(destroyed);
  EXPECT_FALSE(intf_->IsMaximized());
  EXPECT_EQ(intf_->GetMainWnd(), nullptr);
}

TEST_F(InterfaceSkinTest, MainWindowRemembersItsRestoredPlacement) {
  intf_->SetWindowRect(CRect(10, 10, 650, 490));
  CMainWnd* main = intf_->CreateMainWnd();
  ASSERT_NE(main, nullptr);
  main->ShowWindow(SW_SHOW);
  main->MoveWindow(40, 30, 700, 500);
  kv::PumpUiEvents();
  EXPECT_EQ(intf_->GetWindowRect(), CRect(40, 30, 740, 530));
  main->DestroyWindow();
}

TEST_F(InterfaceSkinTest, CaptionButtonsAndHotSpotsOfTheMainWindow) {
  intf_->SetWindowRect(CRect(0, 0, 640, 480));
  CMainWnd* main = intf_->CreateMainWnd();
  ASSERT_NE(main, nullptr);
  main->ShowWindow(SW_SHOW);
  auto hit = [&](CPoint client) {
    CPoint s = client;
    main->ClientToScreen(&s);
    return int(main->SendMessage(WM_NCHITTEST, 0, MAKELPARAM(s.x, s.y)));
  };
  EXPECT_EQ(hit(CPoint(630, 470)), HTBOTTOMRIGHT);
  EXPECT_EQ(hit(CPoint(300, 10)), HTCAPTION);

  // Restore takes the place of maximise while maximised.
  auto shown = [&](int id) { return main->FindChildById(id)->IsWindowVisible() != FALSE; };
  main->SendMessage(WM_COMMAND, CMainWnd::kCmdMaximize);
  EXPECT_TRUE(main->IsZoomed());
  EXPECT_TRUE(shown(1002));
  EXPECT_FALSE(shown(1005));
  main->SendMessage(WM_COMMAND, CMainWnd::kCmdRestore);
  EXPECT_FALSE(main->IsZoomed());
  EXPECT_FALSE(shown(1002));
  EXPECT_TRUE(shown(1005));
  EXPECT_EQ(intf_->GetWindowRect(), CRect(0, 0, 640, 480));
  main->SendMessage(WM_COMMAND, CMainWnd::kCmdMinimize);
  EXPECT_TRUE(main->IsIconic());
  main->SendMessage(WM_COMMAND, CMainWnd::kCmdRestore);

  const HWND hwnd = main->GetSafeHwnd();
  main->SendMessage(WM_COMMAND, CMainWnd::kCmdClose);
  EXPECT_TRUE(IsWindow(hwnd));  // posted: the close comes with the event loop
  kv::PumpUiEvents();
  EXPECT_FALSE(IsWindow(hwnd));
}

TEST_F(InterfaceSkinTest, PlainSkinnedWindowsAsChildOrPopup) {
  CWnd host;
  ASSERT_TRUE(host.CreateEx(0, nullptr, "Host", WS_POPUP | WS_VISIBLE, CRect(200, 100, 600, 400), nullptr, 0));
  CXMLDibWnd* holder = intf_->CreateSkinWindow("popupholder");
  ASSERT_NE(holder, nullptr);
  XmlElement element = GetChildItem(GetChildren(holder->GetSkinNode()), 0);
  delete holder;

  // "child" false: a pop-up owned by the parent, at the element's rectangle.
  CXMLDibWnd* popup = intf_->CreateGenericWindow(element, &host);
  ASSERT_NE(popup, nullptr);
  EXPECT_TRUE(popup->GetStyle() & WS_POPUP);
  EXPECT_EQ(popup->GetOwner(), &host);
  EXPECT_EQ(popup->GetDlgCtrlID(), 0);
  EXPECT_EQ(popup->GetSize(), CSize(60, 50));
  popup->DestroyWindow();

  // Without the attribute: a visible child with the element's id.
  SetAttribute(element, "child", "true");
  CXMLDibWnd* child = intf_->CreateGenericWindow(element, &host);
  ASSERT_NE(child, nullptr);
  EXPECT_TRUE(child->GetStyle() & WS_CHILD);
  EXPECT_TRUE(child->IsWindowVisible());
  EXPECT_EQ(child->GetDlgCtrlID(), 7);
  CRect rect;
  child->GetWindowRect(&rect);
  host.ScreenToClient(&rect);
  EXPECT_EQ(rect, CRect(30, 40, 90, 90));
  host.DestroyWindow();
}

TEST_F(InterfaceSkinTest, DialogClassesAreFoundByTheirUpperCaseAttribute) {
  kv::MessageRecorder messages;
  CWnd parent;
  ASSERT_TRUE(parent.CreateEx(0, nullptr, "", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
  std::unique_ptr<CXMLDialog> found(intf_->CreateSkinDialog("DLG_OPTIONS", &parent));
  ASSERT_NE(found, nullptr);
  EXPECT_TRUE(found->GetSkinNode());
  EXPECT_TRUE(messages.Messages().empty());
  // Described with "class" instead of "CLASS": not found, and the user is told.
  EXPECT_EQ(intf_->CreateSkinDialog("DLG_LOWER", &parent), nullptr);
  EXPECT_EQ(intf_->CreateSkinDialog("dlg_options", &parent), nullptr);
  ASSERT_EQ(messages.Texts().size(), 2u);
  EXPECT_EQ(messages.Texts()[0], "Class DLG_LOWER not found in current skin");
  EXPECT_EQ(messages.Texts()[1], "Class dlg_options not found in current skin");
}

// ---- skins that cannot be used

class InterfaceBadSkinTest : public kv::test::SkinFixture {};

TEST_F(InterfaceBadSkinTest, IndexThatCannotBeReadEndsStartUp) {
  struct Case {
    const char* what;
    std::string index;
    std::vector<kv::ZipEntryData> entries;
  };
  const Case cases[] = {
      {"no index entry", "", {{"other.xml", "<skin/>"}}},
      {"no XML", "this is not < xml", {}},
      {"cut short", "<skin><wndclasses><window class=\"a\"", {}},
      {"empty entry", " ", {}},
  };
  kv::MessageRecorder messages;  // the parser's own reports
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteSkin("Bad", c.index, c.entries);
    EXPECT_FALSE(Start("bad"));
    EXPECT_EQ(intf_->CreateMainWnd(), nullptr);
    EXPECT_EQ(intf_->CreateSkinWindow("a"), nullptr);
  }
}

TEST_F(InterfaceBadSkinTest, HostileIndexIsRefusedQuickly) {
  kv::MessageRecorder messages;
  for (const kv::test::HostileXml& hostile : kv::test::HostileIndexes("skin")) {
    SCOPED_TRACE(hostile.what);
    WriteSkin("Hostile", hostile.text);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(Start("hostile"));
    EXPECT_LT(std::chrono::steady_clock::now() - start, kv::test::kHostileRefusalBound);
    EXPECT_FALSE(intf_->GetRootElement());
  }
}

TEST_F(InterfaceBadSkinTest, DamagedArchiveOrNoCurrentSkin) {
  std::filesystem::create_directories(dir_ / "skins");
  kv::test::WriteFile(dir_ / "skins" / "Broken.zip", "PK\x03\x04 damaged beyond repair");
  EXPECT_FALSE(Start("broken"));

  // No skin manager at all.
  intf_.reset();
  skins_.reset();
  CInterfaceMgr alone;
  EXPECT_FALSE(alone.LoadSkinIndex());
}

TEST_F(InterfaceBadSkinTest, SkinWithoutWindowClasses) {
  WriteSkin("Bare", R"(<skin><frame class="mainwnd" width="300" height="200"/></skin>)");
  ASSERT_TRUE(Start("Bare"));
  EXPECT_FALSE(intf_->GetWindowClassesElement());
  EXPECT_EQ(intf_->CreateSkinWindow("toolwnd"), nullptr);
  kv::MessageRecorder messages;
  EXPECT_EQ(intf_->CreateSkinDialog("DLG_ABOUT", nullptr), nullptr);
  EXPECT_TRUE(messages.Messages().empty());
  // No resources either; the main window still comes.
  EXPECT_EQ(intf_->GetMenuCount(), 0u);
  CMainWnd* main = intf_->CreateMainWnd();
  ASSERT_NE(main, nullptr);
  // Nothing saved yet: centred on the screen, never smaller than its minimum (the
  // window's own 1024 by 768 here, as the skin names none).
  CRect rect;
  main->GetWindowRect(&rect);
  EXPECT_EQ(main->GetMinTrackSize(), CSize(1024, 768));
  EXPECT_GE(rect.Width(), 1024);
  EXPECT_GE(rect.Height(), 768);
  EXPECT_NEAR(rect.CenterPoint().x, GetSystemMetrics(SM_CXSCREEN) / 2, 1);
  EXPECT_NEAR(rect.CenterPoint().y, GetSystemMetrics(SM_CYSCREEN) / 2, 1);
  main->DestroyWindow();
}

TEST_F(InterfaceBadSkinTest, SkinWithoutMainWindow) {
  WriteSkin("Nomain", R"(<skin><frame class="main" width="300" height="200"/><wndclasses/></skin>)");
  ASSERT_TRUE(Start("nomain"));
  EXPECT_EQ(intf_->CreateMainWnd(), nullptr);
}

}  // namespace

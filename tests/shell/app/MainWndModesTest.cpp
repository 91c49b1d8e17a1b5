// The main window as the hub of the application modes: its group windows from the skin,
// the layout of each mode (groups, navigation buttons, backdrop), the idle update of the
// navigation buttons, the blank-paper settings and the save question on closing.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "document/XmlSheet.h"
#include "platform/MessageBox.h"
#include "platform/Settings.h"
#include "platform/StringTable.h"
#include "platform/Text.h"
#include "platform/ui/EventLoop.h"
#include "platform/ui/UiTest.h"
#include "shell/app/InterfaceMgr.h"
#include "shell/app/MainWnd.h"
#include "shell/app/PavrinoApp.h"
#include "shell/editing/TemplatesView.h"
#include "shell/panes/EditTplProjGroupWnd.h"
#include "shell/photo/EditPictureGroupWnd.h"
#include "templates/analysis/CheckMonthFontDlg.h"
#include "templates/selection/SelectionPane.h"
#include "tests/document/ProjectFileTestSupport.h"
#include "tests/shell/support/InterfaceTestSkin.h"
#include "ui/SkinControls.h"
#include "ui/XMLAniButton.h"
#include "ui/XMLGroupWnd.h"
#include "ui/XMLMenuButton.h"
#include "ui/XMLScrollView.h"
#include "ui/XMLToolbar.h"
#include "undo/SelectionCommands.h"
#include "undo/UndoManager.h"

namespace {

// Backdrops: zone 0 white (the selection screens), zone 1 grey (wizard and editing).
// Every group has one pane of its own colour at the same place, child id 100 + group id,
// and a frame with a view that notes the keys and wheel turns it gets (frame id 110 +
// group id); group 5 also has a toolbar (id 1047). The navigation buttons sit in one radio group.
const char* kModesSkin = R"(<?xml version="1.0" encoding="UTF-8"?>
<skin name="Modes">
  <frame class="mainwnd" width="400" height="300" minX="320" minY="240" title="Modes">
    <ZONES>
      <selection width="400" height="300"><unit type="color" src="16777215" parentsize="true"/></selection>
      <editing width="400" height="300"><unit type="color" src="8421504" parentsize="true"/></editing>
    </ZONES>
    <radiowndgroup>
      <aniradiobutton id="1008" left="0" top="0" width="20" height="20"/>
      <aniradiobutton id="1009" left="20" top="0" width="20" height="20"/>
      <aniradiobutton id="1010" left="40" top="0" width="20" height="20"/>
      <aniradiobutton id="1011" left="60" top="0" width="20" height="20"/>
      <aniradiobutton id="1012" left="80" top="0" width="20" height="20"/>
    </radiowndgroup>
    <wndgroup id="1"><window id="111" type="frame" class="scrollviewframe" left="300" top="200" width="40" height="40"><scrollview class="recordingview"/></window>
      <window id="101" left="100" top="100" width="50" height="50">
      <ZONES><z><unit type="color" src="255" parentsize="true"/></z></ZONES></window></wndgroup>
    <wndgroup id="2"><window id="112" type="frame" class="scrollviewframe" left="300" top="200" width="40" height="40"><scrollview class="recordingview"/></window>
      <window id="102" left="100" top="100" width="50" height="50">
      <ZONES><z><unit type="color" src="65280" parentsize="true"/></z></ZONES></window></wndgroup>
    <wndgroup id="3"><window id="113" type="frame" class="scrollviewframe" left="300" top="200" width="40" height="40"><scrollview class="recordingview"/></window>
      <window id="103" left="100" top="100" width="50" height="50">
      <ZONES><z><unit type="color" src="16711680" parentsize="true"/></z></ZONES></window></wndgroup>
    <wndgroup id="4"><window id="114" type="frame" class="scrollviewframe" left="300" top="200" width="40" height="40"><scrollview class="recordingview"/></window>
      <window id="104" left="100" top="100" width="50" height="50">
      <ZONES><z><unit type="color" src="65535" parentsize="true"/></z></ZONES></window></wndgroup>
    <wndgroup id="5"><window id="115" type="frame" class="scrollviewframe" left="300" top="200" width="40" height="40"><scrollview class="recordingview"/></window>
      <window id="105" left="100" top="100" width="50" height="50">
      <ZONES><z><unit type="color" src="16711935" parentsize="true"/></z></ZONES></window>
      <window id="1047" class="toolbar" left="0" top="250" width="400" height="30"/></wndgroup>
    <wndgroup id="6"><window id="116" type="frame" class="scrollviewframe" left="300" top="200" width="40" height="40"><scrollview class="recordingview"/></window>
      <window id="106" left="100" top="100" width="50" height="50">
      <ZONES><z><unit type="color" src="16776960" parentsize="true"/></z></ZONES></window></wndgroup>
    <wndgroup id="9"><window id="109" left="0" top="0" width="5" height="5"/></wndgroup>
    <window id="120" class="selecttpl" left="0" top="0" width="5" height="5"/>
    <window id="1002" left="350" top="0" width="20" height="20" visible="false"/>
    <window id="1005" left="350" top="0" width="20" height="20"/>
    <menubutton id="1201" title="Vorlage" left="200" top="0" width="40" height="20" menuid="WINDOW"/>
    <menubutton id="1210" title="Datei" left="250" top="0" width="40" height="20" menuid="FILE"/>
  </frame>
</skin>
)";

// Keys and wheel turns that reached a view: (view id, message, wParam, lParam).
using ModeViewInput = std::tuple<int, UINT, WPARAM, LPARAM>;
std::vector<ModeViewInput>& ModeViewInputs() {
  static std::vector<ModeViewInput> inputs;
  return inputs;
}

// Leaves the wheel to its parents, as a view that does not scroll with it would.
class InputNotingModeView : public CXMLScrollView {
 protected:
  BOOL OnMouseWheel(UINT flags, short delta, CPoint screenPoint) override {
    return CWnd::OnMouseWheel(flags, delta, screenPoint);
  }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_KEYDOWN || message == WM_MOUSEWHEEL)
      ModeViewInputs().emplace_back(GetDlgCtrlID(), message, wParam, lParam);
    return CXMLScrollView::WindowProc(message, wParam, lParam);
  }
};

class MainWndModesTest : public kv::test::SkinFixture {
 protected:
  void SetUp() override {
    SkinFixture::SetUp();
    CInterfaceMgr::RegisterView("recordingview", [] { return new InputNotingModeView; });
    // A quit of the program's loop asked for while no loop ran (an earlier test closing
    // the program's main window) would end the first menu or dialog here at once: one
    // short run of the loop takes it.
    kv::RunUiEventLoop([](long) {
      kv::QuitUiEventLoop(0);
      return false;
    });
    kv::RegisterSkinnedControls();
    WriteSkin("Modes", kModesSkin);
    ASSERT_TRUE(Start("Modes"));
    intf_->SetWindowRect(CRect(0, 0, 400, 300));
  }
  void TearDown() override {
    if (main_ && IsWindow(hwnd_)) main_->DestroyWindow();
    CInterfaceMgr::UnregisterView("recordingview");
    SkinFixture::TearDown();
  }
  CMainWnd* Create() {
    main_ = intf_->CreateMainWnd();
    hwnd_ = main_ ? main_->GetSafeHwnd() : nullptr;
    if (main_) main_->ShowWindow(SW_SHOW);
    return main_;
  }
  void EnterMode(app_mode mode) {
    intf_->SetAppMode(mode);
    main_->UpdateLayoutForMode();
    kv::PumpUiEvents();
  }
  bool Shown(int id) const {
    CWnd* child = main_->FindChildById(id);
    return child && child->IsWindowVisible();
  }
  bool Enabled(int id) const {
    CWnd* child = main_->FindChildById(id);
    return child && child->IsWindowEnabled();
  }
  int Selected(int id) const {
    auto* radio = dynamic_cast<CXMLAniRadioButton*>(main_->FindChildById(id));
    return radio ? radio->GetSelected() : -1;
  }

  CMainWnd* main_ = nullptr;
  HWND hwnd_ = nullptr;
};

TEST_F(MainWndModesTest, GroupsComeFromTheSkinAndOnlyKnownClassesMakeWindows) {
  ASSERT_NE(Create(), nullptr);
  for (int id = 1; id <= 6; ++id) {
    SCOPED_TRACE(id);
    CXMLGroupWnd* group = main_->GetGroupWnd(id);
    ASSERT_NE(group, nullptr);
    // Every mode has a pane of its own.
    if (id <= 4)
      EXPECT_NE(dynamic_cast<CSelectionPane*>(group), nullptr);
    else if (id == 5)
      EXPECT_NE(dynamic_cast<CEditTplProjGroupWnd*>(group), nullptr);
    else
      EXPECT_NE(dynamic_cast<CEditPictureGroupWnd*>(group), nullptr);
  }
  EXPECT_EQ(main_->GetGroupWnd(9), nullptr);
  EXPECT_EQ(main_->GetGroupWnd(0), nullptr);
  EXPECT_EQ(main_->GetSelTypeGroupWnd(), main_->GetGroupWnd(1));
  EXPECT_EQ(main_->GetEditPictureGroupWnd(), main_->GetGroupWnd(6));
  EXPECT_EQ(main_->FindChildById(109), nullptr);
  // A view class that the program does not have yet builds nothing and is no error.
  EXPECT_EQ(main_->FindChildById(120), nullptr);
  // With more than one (here: no) project type the type button is selected.
  EXPECT_EQ(Selected(1008), 1);
  EXPECT_EQ(Selected(1009), 0);
  EXPECT_EQ(main_->GetWindowText(), "Kolvane Lunavel 2008");
}

TEST_F(MainWndModesTest, EachModeShowsItsGroupButtonsAndBackdrop) {
  ASSERT_NE(Create(), nullptr);
  struct Row {
    app_mode mode;
    int group;    // the one group shown (skin id)
    int buttons;  // 1 shown, 0 hidden, -1 as the mode before left them
    int zone;
  };
  // Picture editing follows project editing, as in the program.
  const Row rows[] = {
      {APPMODE_SELECT_TYPE, 1, -1, 0}, {APPMODE_SELECT_TEMPLATE, 2, 1, 0}, {APPMODE_SELECT_FAMILY, 3, 1, 0},
      {APPMODE_WIZARD, 4, 1, 1},       {APPMODE_SELECT_TYPE, 1, 1, 0},     {APPMODE_EDIT_PROJECT, 5, 1, 1},
      {APPMODE_EDIT_PICTURE, 6, 0, 1}, {APPMODE_SELECT_TYPE, 1, 0, 0},
  };
  const COLORREF paneColors[] = {RGB(255, 0, 0),   RGB(0, 255, 0),   RGB(0, 0, 255),
                                 RGB(255, 255, 0), RGB(255, 0, 255), RGB(0, 255, 255)};
  const COLORREF backdrops[] = {RGB(255, 255, 255), RGB(128, 128, 128)};
  for (const Row& row : rows) {
    SCOPED_TRACE(int(row.mode));
    EnterMode(row.mode);
    for (int id = 1; id <= 6; ++id) {
      EXPECT_EQ(main_->GetGroupWnd(id)->IsShown(), id == row.group) << id;
      EXPECT_EQ(Shown(100 + id), id == row.group) << id;
    }
    if (row.buttons >= 0)
      for (int id = 1008; id <= 1012; ++id) EXPECT_EQ(Shown(id), row.buttons == 1) << id;
    EXPECT_EQ(main_->GetCurrentZoneIndex(), row.zone);
    EXPECT_EQ(Shown(1047), row.group == 5);

    const kv::uitest::Picture picture = kv::uitest::Grab(main_);
    ASSERT_TRUE(picture.Valid());
    EXPECT_EQ(picture.At(125, 125), paneColors[row.group - 1]);
    EXPECT_EQ(picture.At(300, 50), backdrops[row.zone]);
    kv::uitest::SavePng(picture, kv::uitest::ArtefactFolder() / ("mainwnd-mode" + std::to_string(int(row.mode)) + "-" +
                                                                 std::to_string(row.group) + ".png"));
  }
  // Project editing selects its navigation button within the radio group.
  EnterMode(APPMODE_EDIT_PROJECT);
  EXPECT_EQ(Selected(1012), 1);
  EXPECT_EQ(Selected(1008), 0);
  EXPECT_TRUE(Enabled(1008));
  EXPECT_TRUE(Enabled(1011));
}

TEST_F(MainWndModesTest, KeysAndTheWheelGoToTheViewOfTheMode) {
  ASSERT_NE(Create(), nullptr);
  struct Row {
    app_mode mode;
    int keyView, wheelView;  // 0: none gets it
  };
  const Row rows[] = {
      {APPMODE_SELECT_TYPE, 0, 111}, {APPMODE_SELECT_TEMPLATE, 112, 112}, {APPMODE_SELECT_FAMILY, 113, 113},
      {APPMODE_WIZARD, 0, 114},      {APPMODE_EDIT_PROJECT, 115, 115},    {APPMODE_EDIT_PICTURE, 0, 0},
  };
  const WPARAM wheel = MAKEWPARAM(MK_LBUTTON, WORD(short(-120)));
  const LPARAM cursor = MAKELPARAM(130, 140);
  const LPARAM keyFlags = MAKELPARAM(1, 0x4D);
  for (const Row& row : rows) {
    SCOPED_TRACE(int(row.mode));
    EnterMode(row.mode);
    ModeViewInputs().clear();
    main_->SendMessage(WM_KEYDOWN, VK_RIGHT, keyFlags);
    EXPECT_EQ(main_->SendMessage(WM_MOUSEWHEEL, wheel, cursor), TRUE);
    std::vector<ModeViewInput> expected;
    if (row.keyView) expected.emplace_back(row.keyView, WM_KEYDOWN, VK_RIGHT, keyFlags);
    if (row.wheelView) expected.emplace_back(row.wheelView, WM_MOUSEWHEEL, wheel, cursor);
    EXPECT_EQ(ModeViewInputs(), expected);
  }
}

TEST_F(MainWndModesTest, NavigationButtonsAtIdle) {
  ASSERT_NE(Create(), nullptr);
  EnterMode(APPMODE_SELECT_TYPE);
  main_->UpdateNavigationButtons();
  EXPECT_FALSE(Enabled(1010));
  EXPECT_FALSE(Enabled(1011));
  EXPECT_FALSE(Enabled(1012));
  EXPECT_TRUE(Enabled(1008));
  EXPECT_TRUE(Enabled(1009));

  // The wizard and project editing enable wizard and editing; the family button keeps
  // its state while no family screen tells otherwise.
  for (app_mode mode : {APPMODE_WIZARD, APPMODE_EDIT_PROJECT}) {
    SCOPED_TRACE(int(mode));
    EnterMode(APPMODE_SELECT_TYPE);
    main_->UpdateNavigationButtons();
    EnterMode(mode);
    main_->UpdateNavigationButtons();
    EXPECT_TRUE(Enabled(1011));
    EXPECT_TRUE(Enabled(1012));
  }
  // Picture editing leaves the buttons alone.
  EnterMode(APPMODE_SELECT_TYPE);
  main_->UpdateNavigationButtons();
  EnterMode(APPMODE_EDIT_PICTURE);
  main_->UpdateNavigationButtons();
  EXPECT_FALSE(Enabled(1011));
}

TEST_F(MainWndModesTest, AuthoringModeDisablesTheWizardButton) {
  kv::SettingsStore::Instance().WriteProfileString("Settings", "ST", "1");
  ASSERT_NE(Create(), nullptr);
  EXPECT_FALSE(Enabled(1011));
  EnterMode(APPMODE_EDIT_PROJECT);
  EXPECT_FALSE(Enabled(1011));
  EXPECT_TRUE(Enabled(1010));
}

TEST_F(MainWndModesTest, MenusShowUnhandledCommandsDisabled) {
  ASSERT_NE(Create(), nullptr);
  auto* file = dynamic_cast<CXMLMenuTextButton*>(main_->FindChildById(1210));
  ASSERT_NE(file, nullptr);
  UINT exitState = 0, newState = 0;
  const std::vector<std::string> shown = kv::uitest::OpenMenuOfButton(file, [&] {
    exitState = file->GetPopupMenu()->GetMenuState(CMainWnd::kCmdExit, MF_BYCOMMAND);
    // Sending by e-mail is not offered yet.
    newState = file->GetPopupMenu()->GetMenuState(784, MF_BYCOMMAND);
  });
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.front(), "Neu");
  EXPECT_EQ(shown.back(), "Beenden");
  EXPECT_EQ(exitState & (MF_GRAYED | MF_DISABLED), 0u);
  EXPECT_NE(newState & (MF_GRAYED | MF_DISABLED), 0u);
}

TEST_F(MainWndModesTest, MonthsCheckOnlyInAuthoringModeWhileEditing) {
  struct Row {
    bool authoring;
    app_mode mode;
    bool check;
  };
  const Row rows[] = {
      {true, APPMODE_EDIT_PROJECT, true}, {true, APPMODE_SELECT_TEMPLATE, false}, {false, APPMODE_EDIT_PROJECT, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.authoring << " " << int(row.mode));
    kv::SettingsStore::Instance().WriteProfileString("Settings", "ST", row.authoring ? "1" : "");
    ASSERT_NE(Create(), nullptr);
    EnterMode(row.mode);
    CWnd* button = main_->FindChildById(1201);
    ASSERT_NE(button, nullptr);
    const std::vector<std::string> shown = kv::uitest::OpenMenuOfButton(button, [] {});
    EXPECT_EQ(std::count(shown.begin(), shown.end(), "Check months"), row.check ? 1 : 0);
    // The guide objects have a switch of their own, beside the workspace submenu.
    EXPECT_EQ(std::count(shown.begin(), shown.end(), "Hilfsobjekte anzeigen"), 1);
    EXPECT_EQ(std::count(shown.begin(), shown.end(), "Arbeitsbereich"), 1);
    // The command opens one dialog and, closed, shows the same one again.
    auto* group = dynamic_cast<CEditTplProjGroupWnd*>(main_->GetEditTplProjGroupWnd());
    if (row.check) {
      ASSERT_NE(group, nullptr);
      main_->SendMessage(WM_COMMAND, CMainWnd::kCmdCheckMonths, 0);
      CCheckMonthFontDlg* dialog = group->GetMonthFontDlg();
      ASSERT_NE(dialog, nullptr);
      EXPECT_TRUE(dialog->IsWindowVisible());
      dialog->SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
      EXPECT_FALSE(dialog->IsWindowVisible());
      main_->SendMessage(WM_COMMAND, CMainWnd::kCmdCheckMonths, 0);
      EXPECT_EQ(group->GetMonthFontDlg(), dialog);
      EXPECT_TRUE(dialog->IsWindowVisible());
    }
    main_->DestroyWindow();
    main_ = nullptr;
    intf_->SetAppMode(APPMODE_SELECT_TYPE);
  }
}

// A window that counts the idle updates of its command states.
class IdleCountingWnd : public CWnd {
 public:
  int updates = 0;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_IDLEUPDATECMDUI) ++updates;
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

TEST_F(MainWndModesTest, SizeLimitsAndIdleUpdatesOfModalWindows) {
  ASSERT_NE(Create(), nullptr);
  MINMAXINFO info{};
  main_->SendMessage(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
  EXPECT_EQ(info.ptMinTrackSize.x, 320);
  EXPECT_EQ(info.ptMinTrackSize.y, 240);
  CRect window;
  main_->GetWindowRect(&window);
  const CRect work = GetWorkAreaAt(window.CenterPoint());
  ASSERT_GT(work.Width(), 0);
  EXPECT_EQ(info.ptMaxPosition.x, work.left);
  EXPECT_EQ(info.ptMaxPosition.y, work.top);
  EXPECT_EQ(info.ptMaxSize.x, work.Width());
  EXPECT_EQ(info.ptMaxSize.y, work.Height());
  EXPECT_EQ(info.ptMaxTrackSize.x, work.Width());

  // A modal loop's window that idles, and its children, refresh their command states;
  // a hidden one is left alone.
  IdleCountingWnd dialog;
  ASSERT_TRUE(dialog.CreateEx(0, nullptr, "Dialog", WS_POPUP | WS_VISIBLE, CRect(0, 0, 100, 80), main_, 0));
  IdleCountingWnd child;
  ASSERT_TRUE(child.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), &dialog, 5));
  main_->SendMessage(WM_ENTERIDLE, 0, reinterpret_cast<LPARAM>(dialog.GetSafeHwnd()));
  EXPECT_EQ(dialog.updates, 1);
  EXPECT_EQ(child.updates, 1);
  dialog.ShowWindow(SW_HIDE);
  main_->SendMessage(WM_ENTERIDLE, 0, reinterpret_cast<LPARAM>(dialog.GetSafeHwnd()));
  EXPECT_EQ(dialog.updates, 1);
  main_->SendMessage(WM_ENTERIDLE, 0, 0);
  child.DestroyWindow();
  dialog.DestroyWindow();
}

TEST_F(MainWndModesTest, SizeAndMoveMessagesKeepButtonsAndPlacement) {
  ASSERT_NE(Create(), nullptr);
  main_->MoveWindow(10, 20, 400, 300);
  kv::PumpUiEvents();
  CRect window;
  main_->GetWindowRect(&window);
  const CRect sentinel(1, 2, 3, 4);
  struct Row {
    UINT type;
    bool restoreShown, maximizeShown;  // 1002 and 1005 afterwards
    bool stores;
  };
  // Minimised and the other kinds change nothing of what the one before left.
  const Row rows[] = {
      {SIZE_MAXIMIZED, true, false, false},
      {SIZE_MINIMIZED, true, false, false},
      {3 /* another window restored */, true, false, false},
      {SIZE_RESTORED, false, true, true},
      {SIZE_MINIMIZED, false, true, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.type);
    intf_->SetWindowRect(sentinel);
    main_->SendMessage(WM_SIZE, row.type, MAKELPARAM(400, 300));
    EXPECT_EQ(Shown(1002), row.restoreShown);
    EXPECT_EQ(Shown(1005), row.maximizeShown);
    EXPECT_EQ(intf_->GetWindowRect(), row.stores ? window : sentinel);
  }
  // Moves are remembered, except while the window is minimised.
  main_->SendMessage(WM_MOVE, 0, MAKELPARAM(10, 20));
  EXPECT_EQ(intf_->GetWindowRect(), window);
  main_->ShowWindow(SW_MINIMIZE);
  intf_->SetWindowRect(sentinel);
  main_->SendMessage(WM_MOVE, 0, MAKELPARAM(10, 20));
  EXPECT_EQ(intf_->GetWindowRect(), sentinel);
  main_->ShowWindow(SW_RESTORE);
}

TEST_F(MainWndModesTest, DisplayChanges) {
  ASSERT_NE(Create(), nullptr);
  kv::MessageRecorder messages;
  // A screen the program can use: the window fills it.
  EXPECT_EQ(main_->SendMessage(WM_DISPLAYCHANGE, 32, MAKELPARAM(1280, 1024)), 0);
  CRect rect;
  main_->GetWindowRect(&rect);
  EXPECT_EQ(rect, CRect(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)));
  // Minimised: nothing but -1.
  main_->ShowWindow(SW_MINIMIZE);
  EXPECT_EQ(main_->SendMessage(WM_DISPLAYCHANGE, 32, MAKELPARAM(1600, 1200)), -1);
  main_->ShowWindow(SW_RESTORE);
  EXPECT_TRUE(messages.Messages().empty());
  main_->DestroyWindow();
  // Too small or too few colours: the screen test's message, then the window closes.
  for (auto [bits, width, height] : {std::tuple{32, 1000, 768}, std::tuple{8, 1024, 768}}) {
    SCOPED_TRACE(testing::Message() << bits << " " << width << "x" << height);
    ASSERT_NE(Create(), nullptr);
    messages.Clear();
    EXPECT_EQ(main_->SendMessage(WM_DISPLAYCHANGE, WPARAM(bits), MAKELPARAM(width, height)), -1);
    EXPECT_EQ(messages.Messages().size(), 1u);
    EXPECT_TRUE(IsWindow(hwnd_));  // posted: the close comes with the event loop
    kv::PumpUiEvents();
    EXPECT_FALSE(IsWindow(hwnd_));
  }
  // The screen reports its change: a screen too small closes the window, one large
  // enough gets filled.
  ASSERT_NE(Create(), nullptr);
  main_->SetWindowPos(nullptr, 10, 10, 400, 300, SWP_NOZORDER);
  messages.Clear();
  const CRect screen(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
  const bool fits = screen.Width() >= 1024 && screen.Height() >= 768;
  kv::uitest::ReportScreenGeometryChange();
  EXPECT_EQ(messages.Messages().size(), fits ? 0u : 1u);
  kv::PumpUiEvents();
  EXPECT_EQ(IsWindow(hwnd_) != FALSE, fits);
  if (fits) {
    main_->GetWindowRect(&rect);
    EXPECT_EQ(rect, screen);
  }
}

TEST(MainWndSettings, BlankPaperModeFromTheThreeSwitches) {
  kv::EnsureUiApplication();
  struct Row {
    int firstCategory, showBlanko, showDesign;
    int blanko;
  };
  const Row rows[] = {
      {0, 1, 1, 1},
      {1, 1, 1, 0},
      {0, 0, 1, 0},
      // Offering neither kind of paper offers blank paper after all, from its start.
      {0, 0, 0, 1},
      {1, 0, 0, 1},
  };
  kv::SettingsStore& store = kv::SettingsStore::Instance();
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.firstCategory << row.showBlanko << row.showDesign);
    kv::test::ClearProfileSettings();
    store.WriteProfileInt("Settings", "First_Category", row.firstCategory);
    store.WriteProfileInt("Settings", "Show_BlankoPaper", row.showBlanko);
    store.WriteProfileInt("Settings", "Show_DesignPaper", row.showDesign);
    CMainWnd main;
    EXPECT_EQ(main.GetBlankoMode(), row.blanko);
  }
  kv::test::ClearProfileSettings();
}

// Closing with a modified project: the question comes in every mode.
class MainWndCloseTest : public MainWndModesTest {
 protected:
  void SetUp() override {
    MainWndModesTest::SetUp();
    ASSERT_FALSE(shipped_.Categories().empty()) << "the data are staged by the build target kv_data";
    category_ = shipped_.Categories().front();
    app_ = std::make_unique<CPavrinoApp>();
    std::unique_ptr<CXmlProject> project = category_->CreateProject();
    kv::test::FillWithShapes(*project);
    project_ = project.get();
    app_->SetCurrentProject(project.release());
    ASSERT_TRUE(project_->IsModified());
    ASSERT_NE(Create(), nullptr);
    main_->SetCurrentPrjType(category_->GetPrjType());
  }
  void TearDown() override {
    MainWndModesTest::TearDown();
    app_.reset();
  }
  bool Closed() {
    main_->SendMessage(WM_CLOSE);
    kv::PumpUiEvents();
    return !IsWindow(hwnd_);
  }

  kv::test::ShippedTypes shipped_;
  CKVCategory* category_ = nullptr;
  std::unique_ptr<CPavrinoApp> app_;
  CXmlProject* project_ = nullptr;
  kv::test::TempDir dir_files_;
};

TEST_F(MainWndCloseTest, LeavingEditingEmptiesTheSelectionOnlyWhileTheEditingPaneShows) {
  // The frames' views are editing views this time; selections go through the undo
  // manager to the editing view.
  UndoRedo::CManager undo;
  CTemplatesView::Register();
  CInterfaceMgr::RegisterView("recordingview", [] { return new CTemplatesView; });
  main_->DestroyWindow();
  ASSERT_NE(Create(), nullptr);
  EnterMode(APPMODE_EDIT_PROJECT);
  auto* view = dynamic_cast<CTemplatesView*>(main_->GetModeView(APPMODE_EDIT_PROJECT));
  ASSERT_NE(view, nullptr);
  CDrawObj* shape = CTemplatesView::GetCurrentSheet() ? CTemplatesView::GetCurrentSheet()->GetObjectAt(0) : nullptr;
  ASSERT_NE(shape, nullptr);
  struct Row {
    app_mode mode;
    bool layout;  // the mode's panes shown, or only the mode set
    bool cleared;
  };
  const Row rows[] = {
      {APPMODE_EDIT_PROJECT, true, true},
      {APPMODE_WIZARD, false, true},
      {APPMODE_SELECT_TEMPLATE, false, false},  // the editing pane still shows, in another mode
      {APPMODE_WIZARD, true, false},            // the wizard's own pane hides it
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << int(row.mode) << " " << row.layout);
    EnterMode(APPMODE_EDIT_PROJECT);
    view->SelectDrawObj(shape, false);
    ASSERT_EQ(view->GetSelectedCount(), 1);
    intf_->SetAppMode(row.mode);
    if (row.layout) main_->UpdateLayoutForMode();
    main_->ClearEditorSelection();
    EXPECT_EQ(view->GetSelectedCount(), row.cleared ? 0 : 1);
  }
  UndoRedo::SetSelectionTargetLookup(nullptr);
}

TEST_F(MainWndCloseTest, CancelOrACancelledDialogKeepsTheWindowOpenInEveryMode) {
  kv::MessageRecorder messages;
  for (app_mode mode : {APPMODE_WIZARD, APPMODE_EDIT_PROJECT, APPMODE_EDIT_PICTURE}) {
    SCOPED_TRACE(int(mode));
    EnterMode(mode);
    messages.Clear();
    messages.QueueAnswer(IDCANCEL);
    EXPECT_FALSE(Closed());
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_EQ(messages.Messages()[0].text.rfind("Sie beenden nun das Programm.", 0), 0u);
    // One sentence runs on: no blank doubled or left before a forced line break.
    EXPECT_NE(messages.Messages()[0].text.find("in Ihrem aktuellen Dokument verloren"), std::string::npos);
    EXPECT_EQ(messages.Messages()[0].type & 0xF, unsigned(kv::MB_YESNOCANCEL));
  }
  // Yes, then cancelling the save dialog.
  messages.Clear();
  messages.QueueAnswer(IDYES);
  kv::uitest::WhenModal([] { kv::uitest::AnswerFileDialog(false); });
  EXPECT_FALSE(Closed());
  EXPECT_TRUE(project_->IsModified());
}

TEST_F(MainWndCloseTest, YesWritesAProjectThatReopensEqual) {
  EnterMode(APPMODE_WIZARD);
  kv::MessageRecorder messages;
  messages.QueueAnswer(IDYES);
  const std::string path = (dir_files_ / "Abschied.kvp").string();
  const std::string content = kv::test::ProjectContent(*project_);
  kv::uitest::WhenModal([&] { kv::uitest::AnswerFileDialog(true, path); });
  EXPECT_TRUE(Closed());
  std::unique_ptr<CXmlProject> loaded = category_->CreateEmptyProject();
  ASSERT_TRUE(loaded->Load(path, false, true));
  EXPECT_EQ(kv::test::ProjectContent(*loaded), content);
  EXPECT_EQ(messages.Messages().size(), 1u);
}

// A project saved under a name of its own and changed since: "Ja" saves it over its file,
// without a save dialog. When another copy of the program saved over that file meanwhile,
// the user is asked first: "Abbrechen" keeps the window and the other save, "Ja"
// overwrites it.
TEST_F(MainWndCloseTest, YesSavesAProjectOverItsOwnFileWithoutADialog) {
  const std::string path =
      (dir_files_ / ("Sudoku Blatt." + category_->GetPrjType()->GetProjectExtension())).string();
  const struct {
    const char* story;
    bool otherSave;
    std::vector<int> answers;
    bool closed;
  } cases[] = {
      {"file as saved", false, {IDYES}, true},
      {"another copy saved, Abbrechen", true, {IDYES, IDCANCEL}, false},
      {"another copy saved, overwritten", true, {IDYES, IDYES}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.story);
    if (!IsWindow(hwnd_)) ASSERT_NE(Create(), nullptr);
    EnterMode(APPMODE_EDIT_PROJECT);
    ASSERT_TRUE(project_->SaveAs(path, true, false));
    project_->SetTitle(std::string("Geändert: ") + c.story);
    ASSERT_TRUE(project_->IsModified());
    const std::string ours = kv::test::ProjectContent(*project_);
    std::string theirs;
    if (c.otherSave) {
      std::unique_ptr<CXmlProject> other = category_->CreateEmptyProject();
      ASSERT_TRUE(other->Load(path, false, true));
      other->SetTitle("Von nebenan");
      ASSERT_TRUE(other->Save(false, false));
      theirs = kv::test::ReadFile(path);
    }
    kv::MessageRecorder messages;
    for (int answer : c.answers) messages.QueueAnswer(answer);
    bool dialog = false;
    kv::uitest::WhenModal([&] {
      dialog = true;
      kv::uitest::AnswerFileDialog(false);
    });
    EXPECT_EQ(Closed(), c.closed);
    EXPECT_FALSE(dialog) << "a save dialog";
    kv::uitest::DropModalActions();
    // The questions (the test program has no picture plug-ins: the previews' complaint
    // comes too).
    std::vector<std::string> questions;
    for (const kv::MessageRequest& message : messages.Messages())
      if ((message.type & 0xF) != kv::MB_OK) questions.push_back(message.text);
    ASSERT_EQ(questions.size(), c.answers.size()) << testing::PrintToString(messages.Texts());
    if (c.otherSave)
      EXPECT_NE(questions.back().find("wurde seit dem Öffnen oder letzten Speichern geändert"), std::string::npos);
    if (c.closed) {
      std::unique_ptr<CXmlProject> saved = category_->CreateEmptyProject();
      ASSERT_TRUE(saved->Load(path, false, true));
      EXPECT_EQ(kv::test::ProjectContent(*saved), ours);
      EXPECT_FALSE(project_->IsModified());
    } else {
      EXPECT_EQ(kv::test::ReadFile(path), theirs);
      EXPECT_TRUE(project_->IsModified());
    }
  }
}

TEST_F(MainWndCloseTest, AFailedSaveSaysSoAndStaysOpen) {
  // In authoring mode Yes saves the project to its own path, here a read-only file.
  kv::SettingsStore::Instance().WriteProfileString("Settings", "ST", "1");
  EnterMode(APPMODE_EDIT_PROJECT);
  const std::filesystem::path target = dir_files_ / "Schreibgeschuetzt.kvp";
  kv::test::WriteFile(target, "alt");
  std::filesystem::permissions(target, std::filesystem::perms::owner_read);
  project_->SetPathName(target.string());
  kv::MessageRecorder messages;
  messages.QueueAnswer(IDYES);
  EXPECT_FALSE(Closed());
  const std::vector<std::string> texts = messages.Texts();
  ASSERT_FALSE(texts.empty());
  // The save says why, once.
  EXPECT_EQ(texts.back(), kv::Format(kv::LoadString(172).c_str(), target.c_str()));
  EXPECT_EQ(std::count(texts.begin(), texts.end(), texts.back()), 1);
  EXPECT_EQ(kv::test::ReadFile(target), "alt");
  EXPECT_TRUE(project_->IsModified());
  std::filesystem::permissions(target, std::filesystem::perms::owner_all);
}

TEST_F(MainWndCloseTest, NoClosesWithoutSaving) {
  EnterMode(APPMODE_SELECT_TEMPLATE);
  kv::MessageRecorder messages;
  messages.QueueAnswer(IDNO);
  EXPECT_TRUE(Closed());
  EXPECT_EQ(messages.Messages().size(), 1u);
}

TEST_F(MainWndCloseTest, AnUnmodifiedProjectClosesWithoutAQuestion) {
  project_->SetModified(false);
  kv::MessageRecorder messages;
  EXPECT_TRUE(Closed());
  EXPECT_TRUE(messages.Messages().empty());
}

}  // namespace

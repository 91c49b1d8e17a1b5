// Command tables: one table routes a window's commands and answers, before a menu shows,
// which of its items can be chosen and which are checked; menus carry data of their
// creator.
#include <gtest/gtest.h>

#include <vector>

#include "platform/ui/CmdUI.h"
#include "platform/ui/Menu.h"
#include "platform/ui/UiTest.h"

namespace {

// Routes menu commands through one table in a popup window and checks both directions: WM_COMMAND
// runs a handler, and UpdateMenuCommandUI asks the same table about menu items. The window notes
// run commands in ran and queries in asked, so a test can tell the two apart. Each test gets a
// fresh window from the fixture. The ids matter: kRecent to kLast form a range under one table
// entry, and kNoHandler is in no entry.
constexpr UINT kNew = 101, kGrid = 102, kNoHandler = 103, kRecent = 110, kLast = 111;

class CommandWnd : public CWnd {
 public:
  std::vector<UINT> ran;
  std::vector<UINT> asked;
  bool gridOn = true;

  // The table is tried first; the base class sees the message only when no entry took it.
  BOOL OnCmdMsg(UINT id, int code, CCmdUI* cmdUI, bool probe) override {
    return kv::RouteCommand(this, kCommands, id, code, cmdUI, probe) || CWnd::OnCmdMsg(id, code, cmdUI, probe);
  }
  void Run(UINT id) { ran.push_back(id); }
  // Disabling and checking are independent, so the grid item can be grey and checked at once.
  void UpdateGrid(CCmdUI* ui) {
    asked.push_back(ui->m_nID);
    ui->Enable(FALSE);
    ui->SetCheck(gridOn);
  }
  // The first time, the one entry of the recent list becomes three.
  void UpdateRecent(CCmdUI* ui) {
    asked.push_back(ui->m_nID);
    // Four is the length of the menu as the test builds it; with six items the guard fails and
    // nothing more is inserted. Both inserts use the same position, so the order becomes eins,
    // drei, zwei.
    if (ui->m_nID == kRecent && ui->m_pMenu->GetMenuItemCount() == 4) {
      ui->m_pMenu->InsertMenu(ui->m_nIndex + 1, MF_BYPOSITION | MF_STRING, kRecent, "zwei");
      ui->m_pMenu->InsertMenu(ui->m_nIndex + 1, MF_BYPOSITION | MF_STRING, kRecent, "drei");
    }
  }

  static const kv::CommandEntry<CommandWnd> kCommands[3];
};

// Each entry holds first id, last id, run handler and update handler. A null update handler, as
// for kNew, still leaves the item enabled.
const kv::CommandEntry<CommandWnd> CommandWnd::kCommands[3] = {
    {kNew, kNew, &CommandWnd::Run, nullptr},
    {kGrid, kGrid, &CommandWnd::Run, &CommandWnd::UpdateGrid},
    {kRecent, kLast, &CommandWnd::Run, &CommandWnd::UpdateRecent},
};

class CommandUpdateTest : public testing::Test {
 protected:
  void SetUp() override {
    kv::EnsureUiApplication();
    // A fatal failure here keeps the test body from running without a window.
    ASSERT_TRUE(wnd_.CreateEx(0, nullptr, "Befehle", WS_POPUP | WS_VISIBLE, CRect(10, 10, 110, 110), nullptr, 0));
  }
  CommandWnd wnd_;
};

TEST_F(CommandUpdateTest, CommandsRunFromTheTableAndOnlyPlainCommandsOrClicksReachIt) {
  wnd_.SendMessage(WM_COMMAND, kNew, 0);
  wnd_.SendMessage(WM_COMMAND, kNoHandler, 0);
  wnd_.SendMessage(WM_COMMAND, MAKEWPARAM(kLast, 1), 0);  // accelerator
  // The high word is the notification code and the last argument the control; code 5 is no click,
  // so kGrid must not appear in ran.
  wnd_.SendMessage(WM_COMMAND, MAKEWPARAM(kGrid, 5), LPARAM(wnd_.m_hWnd));  // a control's right click
  EXPECT_EQ(wnd_.ran, (std::vector<UINT>{kNew, kLast}));
}

TEST_F(CommandUpdateTest, ItemsAreSetByTheTableAndThoseWithoutHandlerAreDisabled) {
  CMenu sub;
  sub.CreatePopupMenu();
  sub.AppendMenu(MF_STRING, kNoHandler, "innen");
  CMenu menu;
  menu.CreatePopupMenu();
  // Greyed at the start, so that finding it enabled later proves the update did it.
  menu.AppendMenu(MF_STRING | MF_GRAYED, kNew, "&Neu");
  menu.AppendMenu(MF_SEPARATOR);
  menu.AppendMenu(MF_STRING, kGrid, "Gitter");
  menu.AppendMenu(MF_STRING, kNoHandler, "Aus");
  // Positions count the separator: this submenu is 4, the system command 5 and the second submenu
  // 6.
  menu.AppendMenu(MF_POPUP, UINT_PTR(&sub), "Mehr");
  menu.AppendMenu(MF_STRING, 0xF060, "Schließen");
  CMenu gridSub;
  gridSub.CreatePopupMenu();
  gridSub.AppendMenu(MF_STRING, kGrid, "Gitter");
  menu.AppendMenu(MF_POPUP, UINT_PTR(&gridSub), "Ansicht");

  UpdateMenuCommandUI(&menu, &wnd_);
  auto enabled = [&](UINT position) {
    return !(menu.GetMenuState(position, MF_BYPOSITION) & (MF_DISABLED | MF_GRAYED));
  };
  EXPECT_TRUE(enabled(0)) << "a command with a handler can be chosen";
  EXPECT_FALSE(enabled(2)) << "its update handler disabled it";
  EXPECT_TRUE(menu.GetMenuState(2, MF_BYPOSITION) & MF_CHECKED);
  EXPECT_FALSE(enabled(3)) << "nobody handles it";
  EXPECT_TRUE(enabled(4)) << "a submenu is not disabled for want of a handler";
  EXPECT_TRUE(enabled(5)) << "system commands are not the window's";
  EXPECT_FALSE(enabled(6)) << "a submenu follows the update of its first command";
  EXPECT_TRUE(wnd_.ran.empty()) << "asking runs nothing";

  wnd_.gridOn = false;
  // Changing gridOn alone does not touch the menu; only this second pass clears the check mark.
  UpdateMenuCommandUI(&menu, &wnd_);
  EXPECT_FALSE(menu.GetMenuState(2, MF_BYPOSITION) & MF_CHECKED);
}

TEST_F(CommandUpdateTest, AnUpdateThatAddsItemsIsNotAskedAgainForThem) {
  CMenu menu;
  menu.CreatePopupMenu();
  menu.AppendMenu(MF_STRING, kNew, "Neu");
  menu.AppendMenu(MF_STRING, kRecent, "eins");
  menu.AppendMenu(MF_SEPARATOR);
  menu.AppendMenu(MF_STRING, kLast, "Ende");
  UpdateMenuCommandUI(&menu, &wnd_);
  EXPECT_EQ(menu.GetMenuItemCount(), 6);
  // The inserted items carry kRecent too, so asking them would add more entries of 110. kNew is
  // missing because it has no update handler.
  EXPECT_EQ(wnd_.asked, (std::vector<UINT>{kRecent, kLast}));
}

TEST_F(CommandUpdateTest, AMenuCarriesItsCreatorsDataUntilItIsMadeAgain) {
  CMenu menu;
  MENUINFO info{sizeof(MENUINFO), MIM_MENUDATA, 0, 0, nullptr, 0, 1012};
  EXPECT_FALSE(menu.SetMenuInfo(&info)) << "no menu yet";
  menu.CreatePopupMenu();
  ASSERT_TRUE(menu.SetMenuInfo(&info));
  MENUINFO read{sizeof(MENUINFO), MIM_MENUDATA, 0, 0, nullptr, 0, 0};
  ASSERT_TRUE(menu.GetMenuInfo(&read));
  EXPECT_EQ(read.dwMenuData, 1012u);
  // A mask without the menu data leaves it alone.
  MENUINFO other{sizeof(MENUINFO), 0, 0, 0, nullptr, 0, 5};
  // The mask is 0, so the 5 in the structure is ignored and 1012 stays.
  menu.SetMenuInfo(&other);
  menu.GetMenuInfo(&read);
  EXPECT_EQ(read.dwMenuData, 1012u);
  menu.CreatePopupMenu();
  menu.GetMenuInfo(&read);
  EXPECT_EQ(read.dwMenuData, 0u);
}

}  // namespace

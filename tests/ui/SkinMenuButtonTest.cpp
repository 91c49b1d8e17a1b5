// The skinned menu button: opens the first submenu of its program menu drawn in the
// skin's menu look and passes commands 100 to 40000 chosen in it to its parent.
#include <functional>

#include "platform/Text.h"
#include "platform/ui/CmdUI.h"
#include "platform/ui/Menu.h"
#include "tests/support/TestPaths.h"
#include "tests/ui/SkinControlsFixture.h"
#include "ui/XMLMenuButton.h"

namespace {

constexpr UINT kFileMenu = 9100;
const std::vector<MenuItemTemplate> kFileItems = {
    {MF_POPUP, 0, "&Datei",
     {{MF_STRING, 101, "&Neu"},
      {MF_SEPARATOR, 0, nullptr},
      {MF_STRING | MF_CHECKED, 102, "Gitter"},
      {MF_STRING, 50000, "Hoch"},
      {MF_STRING | MF_GRAYED, 103, "Aus"}}},
};
kv::MenuTemplateRegistration g_file(kFileMenu, kFileItems);

class SkinMenuButtonTest : public kv::test::SkinControlsFixture {
 protected:
  void SetUp() override {
    CXMLMenuTextButton::RegisterMenuName("FILE", kFileMenu);
    XmlElement resources = GetChildItemByName(GetChildren(GetRootElement(LoadDoc())), "resources");
    look_.SetSkinNode(FindChildByAttribute(GetChildren(resources), "id", "Standard"));
    look_.Load();
    CXMLMenuTextButton::SetMenuDataFinder([this](const std::string& id) -> CMenuData* {
      return kv::EqualsNoCase(id, look_.GetId()) ? &look_ : nullptr;
    });
    SkinControlsFixture::SetUp();
  }
  void TearDown() override {
    SkinControlsFixture::TearDown();
    CXMLMenuTextButton::SetMenuDataFinder(nullptr);
  }
  XmlDocument LoadDoc() {
    // Runs before the fixture's own set-up, which points the program folder at the
    // staged data; the skins are read from there.
    kv::SetProgramFolder(kv::test::BinDir());
    CSkinMgr mgr;
    mgr.SetSkinDataPath("\\skins");
    mgr.SetCurrentSkinName("TEST");
    mgr.LoadSkins();
    mgr.SelectCurrentSkin();
    if (CSkin* skin = mgr.GetCurrentSkin()) skin->ReadIndexDocument(lookDoc_);
    return lookDoc_;
  }
  // Opens the button's menu, lets `whileOpen` act on it and closes it; answers the items
  // shown (owner-drawn items show no text of their own, separators "-").
  std::vector<std::string> Open(CWnd* button, const std::function<void()>& whileOpen) {
    return kv::uitest::OpenMenuOfButton(button, whileOpen);
  }

  XmlDocument lookDoc_;
  CMenuData look_;
};

TEST_F(SkinMenuButtonTest, ChosenCommandsInRangeReachTheParent) {
  auto* button = dynamic_cast<CXMLMenuTextButton*>(wnd_->FindChildById(212));
  ASSERT_NE(button, nullptr);
  ASSERT_EQ(button->GetMenuData(), &look_);

  // The menu's commands come to the button while it is open; those in range go on.
  const std::vector<std::string> shown = Open(button, [&] {
    for (UINT id : {101u, 50000u, 99u, 40000u}) button->SendMessage(WM_COMMAND, id, 0);
  });
  EXPECT_EQ(shown.size(), 5u);
  std::vector<std::pair<WPARAM, LPARAM>> got;
  for (const kv::test::Told& t : wnd_->commands) got.push_back({t.wParam, t.lParam});
  // The click itself posts nothing.
  EXPECT_EQ(got, (std::vector<std::pair<WPARAM, LPARAM>>{{101, 0}, {40000, 0}}));

  // Owner-drawn in the skin's look: the separator and the checked item keep their state.
  const auto& popup = button->GetPopupMenu()->Items();
  ASSERT_EQ(popup.size(), 5u);
  for (const CMenu::Item& item : popup) EXPECT_TRUE(item.flags & MF_OWNERDRAW);
  EXPECT_EQ(CMenuData::ZoneForItem(popup[1].id == 0, false, false), unsigned(CMenuData::kSeparator));
  EXPECT_TRUE(popup[2].flags & MF_CHECKED);
  EXPECT_EQ(CMenuData::ZoneForItem(false, true, true), unsigned(CMenuData::kCheckedHighlighted));
}

// What the parent handles: new (run), the grid (run, and unchecked and disabled by its
// update); nothing else.
struct ParentCommands {
  std::vector<UINT> ran;
  void Run(UINT id) { ran.push_back(id); }
  void UpdateGrid(CCmdUI* ui) {
    ui->Enable(FALSE);
    ui->SetCheck(0);
  }
  static const kv::CommandEntry<ParentCommands> kTable[2];
};
const kv::CommandEntry<ParentCommands> ParentCommands::kTable[2] = {
    {101, 101, &ParentCommands::Run, nullptr},
    {102, 102, &ParentCommands::Run, &ParentCommands::UpdateGrid},
};

TEST_F(SkinMenuButtonTest, TheParentsCommandTableSetsTheItemsBeforeTheMenuShows) {
  ParentCommands parent;
  wnd_->commandTable = [&](UINT id, int code, CCmdUI* ui, bool probe) {
    return kv::RouteCommand(&parent, ParentCommands::kTable, id, code, ui, probe);
  };
  auto* button = dynamic_cast<CXMLMenuTextButton*>(wnd_->FindChildById(212));
  ASSERT_NE(button, nullptr);
  std::vector<UINT> disabled, checked;
  Open(button, [&] {
    for (const CMenu::Item& item : button->GetPopupMenu()->Items()) {
      if (item.flags & (MF_DISABLED | MF_GRAYED)) disabled.push_back(item.id);
      if (item.flags & MF_CHECKED) checked.push_back(item.id);
    }
    button->SendMessage(WM_COMMAND, 101, 0);  // as the menu does when "Neu" is chosen
  });
  // The separator (id 0) is no command; 50000 and 103 have no handler; the grid's update
  // disabled and unchecked it.
  EXPECT_EQ(disabled, (std::vector<UINT>{102, 50000, 103}));
  EXPECT_TRUE(checked.empty());
  // The parent knew the menu by the button that opened it.
  EXPECT_EQ(wnd_->menuDataSeen, std::vector<uintptr_t>{212});
  // The item chosen went through the button to the parent's table.
  EXPECT_EQ(parent.ran, std::vector<UINT>{101});
}

TEST_F(SkinMenuButtonTest, ButtonWithoutMenuOrLookOpensNothing) {
  auto* button = dynamic_cast<CXMLMenuTextButton*>(wnd_->FindChildById(213));
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->GetMenuData(), nullptr);
  kv::uitest::Click(button, CPoint(5, 5));
  kv::uitest::Pump();
  EXPECT_TRUE(wnd_->commands.empty());
  EXPECT_LE(button->GetPopupMenu()->GetMenuItemCount(), 0);
}

}  // namespace

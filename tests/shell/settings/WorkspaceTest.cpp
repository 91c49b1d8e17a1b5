// Workspaces of project editing: saved and read back through the settings store (names
// holding key separators included), found ignoring case, deleted for good, and applied
// to the tool windows that exist.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/Settings.h"
#include "platform/ui/Wnd.h"
#include "shell/app/InterfaceMgr.h"
#include "shell/settings/Workspace.h"
#include "shell/settings/WorkspaceModuleSettings.h"
#include "tests/shell/support/InterfaceTestSkin.h"

namespace {

class WorkspaceTest : public testing::Test {
 protected:
  void SetUp() override {
    kv::EnsureUiApplication();
    kv::test::ClearProfileSettings();
  }
  void TearDown() override { kv::test::ClearProfileSettings(); }

  static kv::SettingsStore& Store() { return kv::SettingsStore::Instance(); }
  static kv::KeyPath ModuleKey() {
    kv::KeyPath key = Store().ProfileKey("Settings");
    key.push_back("Workspaces");
    key.push_back("EditProj");
    return key;
  }
  static std::vector<std::string> Names(CUIModuleSettings& module) {
    std::vector<std::string> out;
    for (const auto& ws : module.GetWorkspaceList()) out.push_back(ws->GetName());
    return out;
  }
};

TEST_F(WorkspaceTest, NamesWithSeparatorsComeBackAsTheyWere) {
  const std::vector<std::string> names = {"Layout", "Links\\Rechts", "a/b", "Ebene\\2\\", "100%"};
  {
    CEditProjModuleSettings module;
    module.Load();
    for (size_t i = 0; i < names.size(); ++i) {
      module.SetDrawToolPos(CPoint(int(i), 10 + int(i)));
      module.SetAlignToolPos(CPoint(-int(i), 20));
      module.AddWorkspace(names[i]);
    }
    module.Save();
  }
  // One key per workspace, named as the user named it.
  std::vector<std::string> stored = Store().EnumSubKeys(kv::Hive::CurrentUser, ModuleKey());
  std::vector<std::string> sorted = names;
  std::sort(sorted.begin(), sorted.end());
  std::vector<std::string> storedSorted = stored;
  std::sort(storedSorted.begin(), storedSorted.end());
  EXPECT_EQ(storedSorted, sorted);

  CEditProjModuleSettings module;
  module.Load();
  // Listed once each, in reverse order of the store's enumeration.
  std::reverse(stored.begin(), stored.end());
  EXPECT_EQ(Names(module), stored);
  for (size_t i = 0; i < names.size(); ++i) {
    SCOPED_TRACE(names[i]);
    CWorkspace* ws = module.FindWorkspace(names[i]);
    ASSERT_NE(ws, nullptr);
    ASSERT_EQ(ws->GetCount(), 3);
    EXPECT_EQ(ws->GetToolbarRect(0).TopLeft(), CPoint(int(i), 10 + int(i)));
    EXPECT_EQ(ws->GetToolbarRect(1).TopLeft(), CPoint(-int(i), 20));
    EXPECT_EQ(ws->GetToolbarRect(2).TopLeft(), CPoint(720, 400));
    ASSERT_TRUE(module.LoadWorkspace(names[i]));
    EXPECT_EQ(module.GetDrawToolPos(), CPoint(int(i), 10 + int(i)));
  }
}

TEST_F(WorkspaceTest, FindUpdateDeleteIgnoringCase) {
  CEditProjModuleSettings module;
  module.AddWorkspace("layout");
  module.AddWorkspace("Zweites");
  EXPECT_TRUE(module.HasWorkspace("Layout"));
  EXPECT_EQ(module.FindWorkspace("LAYOUT"), module.GetWorkspaceList()[0].get());

  module.SetDrawToolPos(CPoint(1, 2));
  module.UpdateWorkspace("LayOut");
  EXPECT_EQ(module.FindWorkspace("layout")->GetToolbarRect(0).TopLeft(), CPoint(1, 2));
  module.UpdateWorkspace("fehlt");  // nothing to update

  module.ResetLayout();
  EXPECT_EQ(module.GetDrawToolPos(), CPoint(232, 100));
  EXPECT_FALSE(module.LoadWorkspace("fehlt"));
  EXPECT_EQ(module.GetDrawToolPos(), CPoint(232, 100));

  EXPECT_FALSE(module.DeleteWorkspace("fehlt"));
  EXPECT_TRUE(module.DeleteWorkspace("ZWEITES"));
  EXPECT_EQ(Names(module), std::vector<std::string>{"layout"});
}

TEST_F(WorkspaceTest, SavingLeavesExactlyTheListedWorkspaces) {
  {
    CEditProjModuleSettings module;
    module.AddWorkspace("Eins");
    module.AddWorkspace("Zwei");
    module.AddWorkspace("Drei");
    module.Save();
  }
  {
    CEditProjModuleSettings module;
    module.Load();
    ASSERT_TRUE(module.DeleteWorkspace("zwei"));
    module.Save();
  }
  std::vector<std::string> stored = Store().EnumSubKeys(kv::Hive::CurrentUser, ModuleKey());
  std::sort(stored.begin(), stored.end());
  EXPECT_EQ(stored, (std::vector<std::string>{"Drei", "Eins"}));

  // After every workspace was deleted the key goes entirely.
  CEditProjModuleSettings module;
  module.Load();
  module.DeleteAllWorkspaces();
  module.Save();
  EXPECT_FALSE(Store().KeyExists(kv::Hive::CurrentUser, ModuleKey()));
  // The current positions are kept apart from the workspaces.
  EXPECT_EQ(Store().GetProfileInt("Settings", "toolbarDrawX", 0), 232);
}

TEST_F(WorkspaceTest, StoredWorkspacesWithFewOrDamagedEntries) {
  kv::KeyPath key = ModuleKey();
  auto write = [&](const std::string& name, uint32_t count) {
    kv::KeyPath k = key;
    k.push_back(name);
    Store().SetInt(k, "toolbars", count);
    Store().SetInt(k, "toolbar0X", 33);
    Store().SetInt(k, "toolbar0Y", 44);
  };
  write("Leer", 0);
  write("Kurz", 1);
  write("Negativ", 0xFFFFFFFFu);
  write("Riesig", 50000000u);

  CEditProjModuleSettings module;
  module.Load();
  EXPECT_EQ(module.FindWorkspace("leer")->GetCount(), 0);
  EXPECT_EQ(module.FindWorkspace("kurz")->GetCount(), 1);
  EXPECT_EQ(module.FindWorkspace("negativ")->GetCount(), 0);
  // A damaged count reads a bounded number of entries, the missing ones as (0, 0).
  CWorkspace* huge = module.FindWorkspace("riesig");
  EXPECT_EQ(huge->GetCount(), 1000);
  EXPECT_EQ(huge->GetToolbarRect(999).TopLeft(), CPoint(0, 0));
  EXPECT_EQ(huge->GetToolbarRect(5000), CRect());

  // A short workspace gives its own entries; windows without one keep the built-in place.
  ASSERT_TRUE(module.LoadWorkspace("Kurz"));
  EXPECT_EQ(module.GetDrawToolPos(), CPoint(33, 44));
  EXPECT_EQ(module.GetAlignToolPos(), CPoint(720, 70));
  EXPECT_EQ(module.GetPageLayoutPos(), CPoint(720, 400));
  module.SetPageLayoutPos(CPoint(5, 6));
  EXPECT_EQ(module.GetCurrentWorkspace().GetCount(), 3);
  EXPECT_EQ(module.GetAlignToolPos(), CPoint(720, 70));
  EXPECT_EQ(module.GetPageLayoutPos(), CPoint(5, 6));
}

TEST_F(WorkspaceTest, ApplyingMovesOnlyWindowsThatHaveAnEntry) {
  CWnd main;
  ASSERT_TRUE(main.CreateEx(0, nullptr, "Kolvane", WS_POPUP | WS_VISIBLE, CRect(100, 50, 900, 650), nullptr, 0));
  CWnd draw, align, page;
  const CRect start(300, 300, 340, 330);
  for (CWnd* w : {&draw, &align, &page})
    ASSERT_TRUE(w->CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, start, &main, 0));
  auto topLeft = [](CWnd& w) {
    CRect r;
    w.GetWindowRect(&r);
    return r.TopLeft();
  };

  CWorkspace shortOne("Kurz");
  shortOne.SetToolbarRect(0, CRect(10, 20, 10, 20));
  // The align window does not exist; the page-layout window has no entry.
  EXPECT_EQ(kv::MoveToolWindowsToWorkspace(shortOne, &main, {&draw, nullptr, &page}), 1);
  EXPECT_EQ(topLeft(draw), CPoint(110, 70));  // client to screen, position only
  CRect size;
  draw.GetWindowRect(&size);
  EXPECT_EQ(size.Size(), start.Size());
  EXPECT_EQ(topLeft(page), start.TopLeft());

  CWorkspace full("Voll");
  for (int i = 0; i < 3; ++i) full.SetToolbarRect(i, CRect(i * 10, i * 5, 0, 0));
  EXPECT_EQ(kv::MoveToolWindowsToWorkspace(full, &main, {&draw, &align, &page}), 3);
  EXPECT_EQ(topLeft(align), CPoint(110, 55));
  EXPECT_EQ(topLeft(page), CPoint(120, 60));

  EXPECT_EQ(kv::MoveToolWindowsToWorkspace(CWorkspace("Leer"), &main, {&draw, &align, &page}), 0);
  main.DestroyWindow();
}

// The interface manager loads and saves the module with the rest of its settings.
TEST_F(WorkspaceTest, InterfaceManagerKeepsTheWorkspacesOverARestart) {
  {
    CInterfaceMgr intf;
    intf.LoadSettings();
    intf.GetEditProjModuleSettings()->SetAlignToolPos(CPoint(3, 4));
    intf.GetEditProjModuleSettings()->AddWorkspace("Mein\\Platz");
  }
  // A manager that never read the settings leaves them alone when it goes.
  { CInterfaceMgr unread; }

  CInterfaceMgr intf;
  intf.LoadSettings();
  CEditProjModuleSettings* module = intf.GetEditProjModuleSettings();
  ASSERT_EQ(Names(*module), std::vector<std::string>{"Mein\\Platz"});
  EXPECT_EQ(module->FindWorkspace("mein\\platz")->GetToolbarRect(1).TopLeft(), CPoint(3, 4));
  EXPECT_EQ(module->GetAlignToolPos(), CPoint(3, 4));
}

}  // namespace

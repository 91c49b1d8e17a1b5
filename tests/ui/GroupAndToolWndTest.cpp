// Group windows that make their controls at the first show and show and hide the kinds
// that follow them, radio groups, and tool windows that pass commands to their parent.
#include "tests/ui/SkinControlsFixture.h"
#include "ui/ToolWnd.h"
#include "ui/XMLGroupWnd.h"

namespace {

class GroupWndTest : public kv::test::SkinControlsFixture {
 protected:
  XmlElement GroupNode() {
    XmlCollection children = GetChildren(wnd_->GetSkinNode());
    return FindChildByAttribute(children, "id", "300");
  }
  bool Visible(int id) {
    CWnd* w = wnd_->FindChildById(id);
    return w && w->IsWindowVisible();
  }
};

TEST_F(GroupWndTest, ControlsAreMadeAtTheFirstShowAndOnlySkinnedKindsFollowTheGroup) {
  CXMLGroupWnd group;
  group.SetSkinNode(GroupNode());
  group.SetParentWnd(wnd_);
  ASSERT_TRUE(group.GetSkinNode());
  EXPECT_EQ(wnd_->FindChildById(301), nullptr);  // the window's own build skips the group

  group.Show(false);  // never shown: nothing made
  EXPECT_FALSE(group.IsCreated());
  EXPECT_FALSE(group.IsShown());
  EXPECT_EQ(wnd_->FindChildById(301), nullptr);

  const size_t before = wnd_->GetChildList().size();
  group.Show(true);
  group.Show(true);
  EXPECT_TRUE(group.IsCreated());
  EXPECT_TRUE(group.IsShown());
  EXPECT_EQ(wnd_->GetChildList().size(), before + 4);
  ASSERT_EQ(group.GetMembers().size(), 4u);
  EXPECT_NE(group.GetMembers()[3].radioGroup, nullptr);
  // The group's "visible" is false: the edits were made hidden and stay so.
  EXPECT_TRUE(Visible(301));
  EXPECT_TRUE(Visible(304));
  EXPECT_FALSE(Visible(302));
  EXPECT_FALSE(Visible(303));

  group.Show(false);
  EXPECT_FALSE(Visible(301));
  EXPECT_FALSE(Visible(304));
  EXPECT_FALSE(group.IsShown());
}

TEST_F(GroupWndTest, SelectButtonChecksTheButtonAndClearsTheGroup) {
  CXMLRadioGroupWnd* group = wnd_->GetRadioGroups()[0].get();
  auto* a = dynamic_cast<CXMLRadioButton*>(wnd_->FindChildById(204));
  auto* b = dynamic_cast<CXMLRadioButton*>(wnd_->FindChildById(205));
  auto* outsider = dynamic_cast<CXMLRadioButton*>(wnd_->FindChildById(206));
  ASSERT_TRUE(a && b && outsider);
  a->Select();
  EXPECT_EQ(a->GetCheck(), 1);
  // A button that is no member still gets checked and clears the members.
  group->members.pop_back();  // 206 leaves the group
  CXMLGroupWnd::SelectButton(group, outsider);
  EXPECT_EQ(outsider->GetCheck(), 1);
  EXPECT_EQ(a->GetCheck(), 0);
  EXPECT_EQ(b->GetCheck(), 0);
  CXMLGroupWnd::SelectButton(group, nullptr);  // nothing
  EXPECT_EQ(outsider->GetCheck(), 1);
}

// The pane a tool window sits in.
class Pane : public kv::test::RecordingParent {
 public:
  std::vector<kv::test::Told> scrolls;

 protected:
  LRESULT WindowProc(UINT message, WPARAM w, LPARAM l) override {
    if (message == WM_HSCROLL) scrolls.push_back({message, w, l});
    return RecordingParent::WindowProc(message, w, l);
  }
};

TEST_F(GroupWndTest, ToolWindowForwardsCommands100To8000) {
  Pane pane;
  MakeParent(pane);
  auto* tool = new CToolWnd;
  tool->SetSkinNode(wnd_->GetSkinNode());
  tool->SetSize(300, 200);
  ASSERT_TRUE(tool->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 200), &pane, 7));
  CWnd* button = tool->FindChildById(201);
  ASSERT_NE(button, nullptr);
  for (WPARAM id : {WPARAM(99), WPARAM(100), WPARAM(8000), WPARAM(8001), MAKEWPARAM(150, 3)})
    tool->SendMessage(WM_COMMAND, id, LPARAM(button->GetSafeHwnd()));
  kv::uitest::Click(button, CPoint(5, 5));
  kv::uitest::Pump();
  std::vector<std::pair<WPARAM, LPARAM>> got;
  for (const kv::test::Told& t : pane.Only(WM_COMMAND)) got.push_back({t.wParam, t.lParam});
  const std::vector<std::pair<WPARAM, LPARAM>> expected{{100, 0}, {8000, 0}, {150, 0}, {201, 0}};
  EXPECT_EQ(got, expected);

  tool->SendMessage(WM_HSCROLL, MAKEWPARAM(SB_THUMBTRACK, 42), 0);
  ASSERT_EQ(pane.scrolls.size(), 1u);
  EXPECT_EQ(pane.scrolls[0].wParam, MAKEWPARAM(SB_THUMBTRACK, 42));
  pane.DestroyWindow();
}

}  // namespace

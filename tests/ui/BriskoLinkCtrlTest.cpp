// The link control: opening and its veto, drags of the address, clicks and the style bits.
#include <gtest/gtest.h>

#include <map>

#include "platform/ui/DragDrop.h"
#include "platform/ui/Shell.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/BriskoLinkCtrl.h"

namespace {

using kv::test::UiFixture;
namespace ui = kv::uitest;

// The parent: keeps every notification code and answers the value set for a code.
class LinkParent : public CWnd {
 public:
  // The codes stay in the order they came in; tests clear the list when they want to count from a
  // certain step.
  std::vector<int> codes;
  std::map<int, int> answers;
  int Count(int code) const { return int(std::count(codes.begin(), codes.end(), code)); }

 protected:
  LRESULT WindowProc(UINT message, WPARAM w, LPARAM l) override {
    if (message == WM_NOTIFY) {
      // The answer goes back in the structure's value field, not in the result, which is 0 for
      // each notification. Without an entry in answers the field keeps what the control put there,
      // so the control's default applies.
      auto* nm = reinterpret_cast<NMBRISKOLINK*>(l);
      codes.push_back(nm->code);
      if (auto a = answers.find(nm->code); a != answers.end()) nm->value = a->second;
      return 0;
    }
    return CWnd::WindowProc(message, w, l);
  }
};

// A drop site that takes the link's format.
class AddressTarget : public COleDropTarget {
 public:
  std::string dropped;
  DROPEFFECT OnDragOver(CWnd*, COleDataObject* data, DWORD, CPoint) override {
    return data->IsDataAvailable(RegisterClipboardFormat("UniformResourceLocator")) ? DROPEFFECT_LINK : DROPEFFECT_NONE;
  }
  // Entering answers like moving over the window, so a drag that arrives in one jump is accepted
  // too.
  DROPEFFECT OnDragEnter(CWnd* wnd, COleDataObject* data, DWORD keys, CPoint p) override {
    return OnDragOver(wnd, data, keys, p);
  }
  BOOL OnDrop(CWnd*, COleDataObject* data, DROPEFFECT, CPoint) override {
    // The memory block may be longer than the text, so it is cut at the first null character;
    // without one the whole block is taken.
    const std::string block(data->GetGlobalData(RegisterClipboardFormat("UniformResourceLocator")).View());
    dropped = block.substr(0, block.find('\0'));
    return TRUE;
  }
};

class BriskoLinkCtrlTest : public UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    // Addresses are recorded instead of starting a browser. The handler holds this fixture's
    // address, so TearDown has to remove it before the object goes.
    kv::SetOpenAddressHandlerForTesting([this](const std::string& address) {
      opened.push_back(address);
      return kv::kShellStarted;
    });
    ASSERT_TRUE(parent_.CreateEx(0, nullptr, "Eltern", WS_POPUP | WS_VISIBLE, CRect(100, 100, 400, 300), nullptr, 0));
    // The control is 240 x 30 pixels, so height 26, used by BelowText, is still inside it.
    ASSERT_TRUE(link_.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(10, 10, 250, 40), &parent_, 77));
    link_.SetLinkText("Zur Startseite");
    link_.SetAddress("https://example.org/start");
    link_.UpdateWindow();
    ui::Pump();
  }
  void TearDown() override {
    kv::SetOpenAddressHandlerForTesting(nullptr);
    UiFixture::TearDown();
  }
  CPoint InText() const { return link_.GetTextRect().CenterPoint(); }
  // Inside the client area, below the text.
  CPoint BelowText() const { return CPoint(InText().x, 26); }

  std::vector<std::string> opened;
  LinkParent parent_;
  CBriskoLinkCtrl link_;
};

TEST_F(BriskoLinkCtrlTest, ClickOpensUnlessTheParentSaysNo) {
  // An answer of 0 forbids the opening: the parent is asked once, nothing is opened and the link
  // does not count as visited.
  parent_.answers[BLN_OPENING] = 0;
  ui::Click(&link_, InText());
  EXPECT_TRUE(opened.empty());
  EXPECT_FALSE(link_.GetLinkStyle() & BLS_VISITED);
  EXPECT_EQ(parent_.Count(BLN_OPENING), 1);

  parent_.answers.clear();
  ui::Click(&link_, BelowText());  // anywhere in the window opens
  EXPECT_EQ(opened, std::vector<std::string>{"https://example.org/start"});
  EXPECT_TRUE(link_.GetLinkStyle() & BLS_VISITED);
  EXPECT_EQ(link_.GetLastError(), 0);

  // A failed opening keeps its code.
  kv::SetOpenAddressHandlerForTesting([](const std::string&) { return kv::kShellNoAssociation; });
  // The return key goes to the focused window, so the link needs the focus first.
  link_.SetFocus();
  ui::Key(VK_RETURN);
  EXPECT_EQ(link_.GetLastError(), kv::kShellNoAssociation);
}

TEST_F(BriskoLinkCtrlTest, EmptyAddressOpensAndDragsTheLinkText) {
  // Without an address the link text takes its place, both for a click and for a drag.
  link_.SetAddress(nullptr);
  ui::Click(&link_, InText());
  EXPECT_EQ(opened, std::vector<std::string>{"Zur Startseite"});

  CWnd site;
  // The site is a window of its own to the right of the parent, so the drag has to leave the
  // link's window to reach it.
  ASSERT_TRUE(site.CreateEx(0, nullptr, "Ziel", WS_POPUP | WS_VISIBLE, CRect(500, 100, 700, 300), nullptr, 0));
  AddressTarget target;
  ASSERT_TRUE(target.Register(&site));
  ui::MouseDown(ui::ToScreen(&link_, InText()));
  // The drag runs its own message loop inside the MouseMove below and returns only when it ends.
  // The movement to the site and the release are therefore queued beforehand.
  ui::WhenModal([&] {
    ui::MouseMove(CPoint(600, 200), ui::kLeft);
    ui::MouseUp(CPoint(600, 200));
  });
  ui::MouseMove(ui::ToScreen(&link_, InText() + CPoint(20, 0)), ui::kLeft);
  EXPECT_EQ(target.dropped, "Zur Startseite");
  EXPECT_EQ(parent_.Count(BLN_LDRAGBEGIN), 1);
  EXPECT_EQ(parent_.Count(BLN_LDRAGEND), 1);
  // The one opening is the click at the start of the test.
  EXPECT_EQ(opened.size(), 1u);  // a drag opens nothing
  target.Revoke();
}

TEST_F(BriskoLinkCtrlTest, VetoedDragOpensOnlyOnReleaseInside) {
  parent_.answers[BLN_LDRAGBEGIN] = 0;
  struct Case {
    CPoint release;
    // The count runs on over both cases: the release inside makes it 1, and the release outside
    // must leave it at 1.
    size_t opened;
  } cases[] = {{CPoint(5, 5), 1}, {CPoint(-40, 80), 1}};  // inside opens, outside not
  for (const Case& c : cases) {
    ui::MouseDown(ui::ToScreen(&link_, InText()));
    ui::MouseMove(ui::ToScreen(&link_, InText() + CPoint(30, 0)), ui::kLeft);
    // The refused drag disarms the press, so further movement does not ask the parent again.
    EXPECT_FALSE(link_.GetLinkStyle() & BLS_DRAGARMED);
    ui::MouseUp(ui::ToScreen(&link_, c.release));
    EXPECT_EQ(opened.size(), c.opened);
  }
  EXPECT_EQ(parent_.Count(BLN_LDRAGEND), 0);
}

TEST_F(BriskoLinkCtrlTest, SmallMovesAndPressesBesideTheTextStartNoDrag) {
  ui::MouseDown(ui::ToScreen(&link_, InText()));
  // One pixel is too little to begin a drag; the press stays armed and could still become one.
  ui::MouseMove(ui::ToScreen(&link_, InText() + CPoint(1, 1)), ui::kLeft);
  EXPECT_TRUE(link_.GetLinkStyle() & BLS_DRAGARMED);
  ui::MouseUp(ui::ToScreen(&link_, InText() + CPoint(1, 1)));
  // Only a press on the text arms a drag. Here even 40 pixels of movement start none, although the
  // same place does open the link on a click.
  ui::MouseDown(ui::ToScreen(&link_, BelowText()));
  EXPECT_FALSE(link_.GetLinkStyle() & BLS_DRAGARMED);
  ui::MouseMove(ui::ToScreen(&link_, BelowText() + CPoint(40, 0)), ui::kLeft);
  ui::MouseUp(ui::ToScreen(&link_, BelowText() + CPoint(40, 0)));
  EXPECT_EQ(parent_.Count(BLN_LDRAGBEGIN), 0);
  EXPECT_EQ(parent_.Count(BLN_RDRAGBEGIN), 0);
}

TEST_F(BriskoLinkCtrlTest, RightDoubleClickSendsNoRightClick) {
  ui::MouseDown(ui::ToScreen(&link_, BelowText()), ui::kRight);
  ui::MouseUp(ui::ToScreen(&link_, BelowText()), ui::kRight);
  EXPECT_EQ(parent_.Count(BLN_RCLICK), 1);
  parent_.codes.clear();
  // The second press of a double click arrives as its own message, followed by an ordinary
  // release. That release must not be reported as another right click.
  link_.SendMessage(WM_RBUTTONDBLCLK, 0, MAKELPARAM(BelowText().x, BelowText().y));
  link_.SendMessage(WM_RBUTTONUP, 0, MAKELPARAM(BelowText().x, BelowText().y));
  EXPECT_EQ(parent_.Count(BLN_RDBLCLK), 1);
  EXPECT_EQ(parent_.Count(BLN_RCLICK), 0);
}

TEST_F(BriskoLinkCtrlTest, StyleChangesLeaveTheStateBitsAlone) {
  link_.ModifyLinkStyle(0, BLS_VISITED);
  const DWORD before = link_.GetLinkStyle();
  EXPECT_TRUE(before & BLS_DEFAULTREQUEST);
  // The first argument removes bits and the second adds them, and the style from before the change
  // is returned. Removing everything clears the lower 24 bits only.
  EXPECT_EQ(link_.ModifyLinkStyle(0xFFFFFFFF, 0), before);
  EXPECT_EQ(link_.GetLinkStyle(), before & 0xFF000000);
  link_.ModifyLinkStyle(0, 0xFFFFFFFF);
  // Setting everything fills the lower 24 bits and leaves the top byte, which holds the control's
  // state, as it was.
  EXPECT_EQ(link_.GetLinkStyle(), (before & 0xFF000000) | 0x00FFFFFF);
}

}  // namespace

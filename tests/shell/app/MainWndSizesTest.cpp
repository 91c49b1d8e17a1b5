// The main window made from the shipped skin at the sizes a user gives it: in every mode
// each control that shows lies inside its window and on none of its neighbours, from the
// smallest window (800 by 600) to a large screen's; a card shows at the zoom it had when
// it is opened again in a window that grows to the size it was made in, and when it comes
// back from picture editing.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/ui/EventLoop.h"
#include "shell/app/InterfaceMgr.h"
#include "shell/app/MainWnd.h"
#include "shell/app/PavrinoApp.h"
#include "shell/editing/TemplatesView.h"
#include "shell/panes/EditTplProjGroupWnd.h"
#include "tests/shell/support/MainWndFixture.h"
#include "ui/XMLScrollView.h"
#include "ui/XMLScrollViewFrame.h"
#include "ui/XMLListCtrl.h"
#include "ui/XMLScrollBar.h"
#include "shell/panes/CategWnd.h"

namespace main_wnd_sizes_test {

namespace fs = std::filesystem;

class MainWndSizes : public kv::test::MainWndFixture {
 protected:
  // The window given the size `size` at the top left corner of a screen of that size;
  // `size_` its client area.
  void Resize(const CSize& size) {
    screen_ = {int(size.cx), int(size.cy), 32};
    kv::SetPrimaryScreenInfoForTesting(&screen_);
    main_->SetWindowPos(nullptr, 0, 0, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE);
    kv::PumpUiEvents();
    CRect window, client;
    main_->GetWindowRect(&window);
    main_->GetClientRect(&client);
    ASSERT_EQ(window.Size(), size);
    size_ = client.Size();
  }

  static std::string Name(CWnd* wnd) {
    CRect rect;
    wnd->GetWindowRect(&rect);
    if (CWnd* parent = wnd->GetParent()) parent->ScreenToClient(&rect);
    std::string text;
    if (wnd->GetSafeHwnd()) text = wnd->GetWindowText();
    return std::to_string(wnd->GetDlgCtrlID()) + " \"" + text + "\" at " + std::to_string(rect.left) + "," +
           std::to_string(rect.top) + " " + std::to_string(rect.Width()) + "x" + std::to_string(rect.Height());
  }

  // What lies wrong among the shown children of `wnd` (whose client area is `area`) and
  // further down: a child outside its window, two children on each other.
  void CollectMisplaced(CWnd* wnd, const CRect& area, std::vector<std::string>& wrong) const {
    std::vector<std::pair<CWnd*, CRect>> shown;
    for (CWnd* child = wnd->GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT)) {
      if (!child->IsWindowVisible()) continue;
      CRect rect;
      child->GetWindowRect(&rect);
      wnd->ScreenToClient(&rect);
      if (rect.IsRectEmpty()) continue;
      CRect inside;
      if (!inside.IntersectRect(rect, area) || inside != rect)
        wrong.push_back(Name(child) + " outside " + Name(wnd));
      for (const auto& [other, otherRect] : shown) {
        // A frame lays its scroll bars and rulers over the edges of its view.
        if (dynamic_cast<CXMLScrollViewFrame*>(wnd) &&
            (dynamic_cast<CXMLScrollView*>(child) || dynamic_cast<CXMLScrollView*>(other)))
          continue;
        CRect both;
        if (both.IntersectRect(rect, otherRect)) wrong.push_back(Name(child) + " on " + Name(other));
      }
      shown.emplace_back(child, rect);
      // What a view shows scrolls with its content and may lie beyond its edges.
      if (dynamic_cast<CXMLScrollView*>(child)) continue;
      CRect client;
      child->GetClientRect(&client);
      CollectMisplaced(child, client, wrong);
    }
  }

  // Every mode's window at the smallest size, at the skin's and on a large screen:
  // nothing misplaced.
  void ExpectWellLaidOut(const std::string& mode) {
    for (const CSize size : {CSize(800, 600), CSize(1600, 1000), CSize(1024, 768)}) {
      Resize(size);
      if (HasFatalFailure()) return;
      std::vector<std::string> wrong;
      CollectMisplaced(main_, CRect(CPoint(0, 0), size_), wrong);
      std::string all;
      for (const std::string& w : wrong) all += "\n  " + w;
      EXPECT_TRUE(wrong.empty()) << mode << " at " << size.cx << "x" << size.cy << ":" << all;
    }
  }

  CTemplatesView* EditingView() const {
    CEditTplProjGroupWnd* pane = CEditTplProjGroupWnd::GetCurrent();
    return pane ? pane->GetTemplatesView() : nullptr;
  }

  CSize size_{1024, 768};
};

TEST_F(MainWndSizes, EveryModeShowsItsControlsInsideTheWindowAndApartAtEverySize) {
  Enter(APPMODE_SELECT_TYPE);
  ExpectWellLaidOut("project types");
  ASSERT_NE(ShowCards(), nullptr);
  ExpectWellLaidOut("templates");
  Enter(APPMODE_SELECT_FAMILY);
  ExpectWellLaidOut("families");
  Enter(APPMODE_WIZARD);
  ExpectWellLaidOut("design generator");
  ASSERT_NE(EditCard(), nullptr);
  ExpectWellLaidOut("project editing");
  LoadPicturePlugins();
  ASSERT_NE(CardWithPhoto(), nullptr);
  Command(2031);
  ASSERT_EQ(Mode(), APPMODE_EDIT_PICTURE);
  ExpectWellLaidOut("picture editing");
}

// A card made in a window, saved and opened again the way a start opens it: in the
// restored window first, which then takes the size the card was made in.
TEST_F(MainWndSizes, ASavedCardOpensAgainAtTheZoomItShowed) {
  const CSize made(800, 780), restored(800, 600);
  Resize(made);
  ASSERT_NE(EditCard(), nullptr);
  CTemplatesView* view = EditingView();
  ASSERT_NE(view, nullptr);
  const int shown = view->GetZoom();
  const fs::path saved = dir_ / "Karte.kvp";
  ASSERT_TRUE(Current()->SaveAs(saved.string(), false, false));

  Enter(APPMODE_SELECT_TYPE);
  Resize(restored);
  std::unique_ptr<CXmlProject> project = CPavrinoApp::LoadProjectFile(saved.string());
  ASSERT_NE(project, nullptr);
  app_.SetCurrentProject(project.release());
  Enter(APPMODE_EDIT_PROJECT);
  EXPECT_LT(view->GetZoom(), shown) << "the restored window is smaller";
  Resize(made);
  EXPECT_EQ(view->GetZoom(), shown);
}

// Back from picture editing the card shows as it was left: at best view, or at the zoom
// the user chose.
TEST_F(MainWndSizes, ACardComesBackFromPictureEditingAtTheZoomItShowed) {
  LoadPicturePlugins();
  for (const int chosen : {0, 70}) {
    CDrawPicture* picture = CardWithPhoto();
    ASSERT_NE(picture, nullptr);
    CTemplatesView* view = EditingView();
    ASSERT_NE(view, nullptr);
    if (chosen) view->SendMessage(CTemplatesView::kMsgSetZoom, 0, chosen);
    const int shown = view->GetZoom();
    Command(2031);
    ASSERT_EQ(Mode(), APPMODE_EDIT_PICTURE);
    Command(CMainWnd::kNavProject);
    ASSERT_EQ(Mode(), APPMODE_EDIT_PROJECT);
    EXPECT_EQ(view->GetZoom(), shown) << (chosen ? "a chosen zoom" : "best view");
  }
}

// The album list of project editing, whose last album is chosen when the card comes in:
// its skinned bar says where the list stands (the thumb at the end while the list shows
// its last album), at every size the window is given.
TEST_F(MainWndSizes, TheAlbumListsBarFollowsTheListAtEverySize) {
  ASSERT_NE(EditCard(), nullptr);
  CCategWnd* categ = CCategWnd::OfGroup(*main_, CMainWnd::kGroupEditProject);
  ASSERT_NE(categ, nullptr);
  CXMLListCtrl* list = categ->GetAlbumListBox();
  ASSERT_NE(list, nullptr);
  CXMLScrollBar* bar = list->GetScrollBar();
  ASSERT_NE(bar, nullptr);
  for (const CSize& size : {CSize(800, 600), CSize(1280, 1024), CSize(1024, 768), CSize(800, 600)}) {
    Resize(size);
    const std::string when = std::to_string(size.cx) + "x" + std::to_string(size.cy);
    CRect client;
    list->GetClientRect(&client);
    const int rows = list->GetItemCount(), rowPx = list->GetRowHeight();
    const int maximum = std::max(0, rows * rowPx - client.Height());
    SCOPED_TRACE(when + ", " + std::to_string(rows) + " albums");
    EXPECT_EQ(bar->IsWindowVisible() != FALSE, maximum > 0);
    if (maximum == 0) continue;
    int low = 0, high = 0;
    bar->GetRange(low, high);
    EXPECT_EQ(high, maximum);
    // Where the list stands: the row at its top (beyond the range's end when the last row
    // shows in part, where the thumb stops at its end).
    EXPECT_EQ(bar->GetPos(), list->GetTopIndex() * rowPx);
  }
  // The list brought to its first album and back to its last, as choosing one does: the
  // thumb goes along.
  int low = 0, high = 0;
  bar->GetRange(low, high);
  ASSERT_GT(high, 0) << "the smallest window shows every album";
  list->EnsureVisible(0, FALSE);
  kv::PumpUiEvents();
  EXPECT_EQ(bar->GetPos(), 0);
  list->EnsureVisible(list->GetItemCount() - 1, FALSE);
  kv::PumpUiEvents();
  EXPECT_GE(bar->GetPos(), high);
}

}  // namespace main_wnd_sizes_test

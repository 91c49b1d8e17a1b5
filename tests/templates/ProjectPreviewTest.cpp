// The project preview: the pictures of a project's sheets rendered once each, paging and
// turning the sheet, the zoom, the view that centres a small picture and scrolls and
// drags a large one with the hand, and the "Vorschau" page of the document properties.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "document/XmlPage.h"
#include "document/XmlProject.h"
#include "document/XmlSheet.h"
#include "document/preview/PrjPreviewDocument.h"
#include "document/preview/PrjPreviewWnd.h"
#include "platform/ui/CmdUI.h"
#include "platform/ui/UiTest.h"
#include "tests/document/DocumentTestSupport.h"

namespace {

using kv::test::TestCategory;

constexpr COLORREF kSideColours[] = {RGB(200, 40, 40), RGB(40, 160, 60), RGB(30, 60, 200)};

class ProjectPreviewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kv::EnsureUiApplication();
    ASSERT_TRUE(host_.CreateEx(0, nullptr, "Vorschau", WS_POPUP | WS_VISIBLE, CRect(0, 0, 480, 440), nullptr, 0));
  }
  void TearDown() override { host_.DestroyWindow(); }

  // The preview of `project` over the host's rectangle.
  void Embed(CXmlProject& project) {
    for (int p = 0; p < project.GetPageCount(); ++p)
      for (int s = 0; s < project.GetPage(p)->GetSheetCount(); ++s)
        project.GetPage(p)->GetSheet(s)->SetBackgroundColor(kSideColours[(p + s) % 3]);
    frame_ = kv::EmbedProjectPreview(&host_, CRect(10, 10, 470, 430), &project);
    ASSERT_NE(frame_, nullptr);
    document_ = frame_->GetDocument();
    view_ = frame_->GetView();
    ASSERT_NE(document_, nullptr);
    ASSERT_NE(view_, nullptr);
    kv::uitest::Pump();
  }
  void Command(UINT id) {
    frame_->SendMessage(WM_COMMAND, id, 0);
    kv::uitest::Pump();
  }
  bool Enabled(UINT id) {
    frame_->GetToolBar().UpdateButtons(view_);
    return frame_->GetToolBar().IsButtonEnabled(id);
  }
  // The colour in the middle of the picture the view shows.
  COLORREF ShownMiddle() {
    view_->UpdateWindow();
    const kv::uitest::Picture shown = kv::uitest::GrabPixels(view_);
    const CRect margins = view_->GetMargins();
    const CSize zoomed = document_->GetZoomedSize();
    return shown.At(margins.left + zoomed.cx * view_->GetViewZoom() / 200 - view_->GetDeviceScrollPosition().x,
                    margins.top + zoomed.cy * view_->GetViewZoom() / 200 - view_->GetDeviceScrollPosition().y);
  }

  CWnd host_;
  CPrjPreviewWndFrame* frame_ = nullptr;
  CPrjPreviewDocument* document_ = nullptr;
  CPrjPreviewView* view_ = nullptr;
};

TEST_F(ProjectPreviewTest, SheetsAreRenderedOnceAndPagingStaysInsideTheProject) {
  TestCategory category(3, false);
  CXmlProject project(&category);
  Embed(project);
  EXPECT_EQ(document_->GetCurrentPage(), 0);
  EXPECT_EQ(document_->GetRenderCount(), 1);
  EXPECT_EQ(document_->GetPictureSize(), CSize(2100, 1480));
  EXPECT_EQ(ShownMiddle(), kSideColours[0]);
  // The page list names every sheet and shows the first.
  CComboBox& pages = frame_->GetToolBar().GetPageList();
  ASSERT_EQ(pages.GetCount(), 3);
  EXPECT_EQ(pages.GetLBText(2), "Seite 3");
  EXPECT_EQ(pages.GetCurSel(), 0);
  // Resting the mouse on the list or on a button shows its tip.
  kv::uitest::MouseMove(kv::uitest::ToScreen(&pages, CPoint(5, 5)));
  kv::uitest::MouseMove(kv::uitest::ToScreen(&pages, CPoint(6, 6)));
  EXPECT_TRUE(kv::uitest::WaitFor([] { return kv::uitest::ShownToolTipText() == "Select page"; }))
      << kv::uitest::ShownToolTipText();
  CTextToolBar& bar = frame_->GetToolBar();
  CRect next;
  bar.GetItemRect(bar.CommandToIndex(ID_PRJPREVIEW_NEXT), &next);
  kv::uitest::MouseMove(kv::uitest::ToScreen(&bar, next.CenterPoint()));
  kv::uitest::MouseMove(kv::uitest::ToScreen(&bar, next.CenterPoint() + CPoint(1, 1)));
  EXPECT_TRUE(kv::uitest::WaitFor([] { return kv::uitest::ShownToolTipText() == "Zur Nächsten Seite"; }))
      << kv::uitest::ShownToolTipText();
  kv::uitest::MouseMove(kv::uitest::ToScreen(frame_, CPoint(300, 300)));
  EXPECT_FALSE(Enabled(ID_PRJPREVIEW_FIRST));
  EXPECT_FALSE(Enabled(ID_PRJPREVIEW_PREV));
  EXPECT_TRUE(Enabled(ID_PRJPREVIEW_NEXT));
  EXPECT_FALSE(Enabled(ID_PRJPREVIEW_SIDE));

  document_->GoToPage(3);  // past the last sheet
  EXPECT_EQ(document_->GetCurrentPage(), 0);
  Command(ID_PRJPREVIEW_LAST);
  EXPECT_EQ(document_->GetCurrentPage(), 2);
  EXPECT_EQ(pages.GetCurSel(), 2);
  EXPECT_EQ(ShownMiddle(), kSideColours[2]);
  EXPECT_FALSE(Enabled(ID_PRJPREVIEW_NEXT));
  EXPECT_FALSE(Enabled(ID_PRJPREVIEW_LAST));
  EXPECT_TRUE(Enabled(ID_PRJPREVIEW_PREV));
  Command(ID_PRJPREVIEW_NEXT);  // nothing after the last
  EXPECT_EQ(document_->GetCurrentPage(), 2);
  // The page list takes the user to a sheet; a second visit renders nothing again.
  pages.SetCurSel(1);
  frame_->GetToolBar().SendMessage(WM_COMMAND, MAKEWPARAM(ID_PRJPREVIEW_PAGELIST, CBN_SELCHANGE),
                                   LPARAM(pages.GetSafeHwnd()));
  kv::uitest::Pump();
  EXPECT_EQ(document_->GetCurrentPage(), 1);
  Command(ID_PRJPREVIEW_FIRST);
  EXPECT_EQ(document_->GetCurrentPage(), 0);
  EXPECT_EQ(document_->GetRenderCount(), 3);
  // A one-sided sheet has no back to turn to.
  document_->SetSide(1);
  EXPECT_EQ(document_->GetCurrentSide(), 0);
}

TEST_F(ProjectPreviewTest, TheBackIsShownWhereThereIsOneAndAOneSidedSheetFallsBackToTheFront) {
  TestCategory twoSided(1, true), oneSided(1, false);
  CXmlProject project(&twoSided);
  CXmlProject single(&oneSided);
  project.InsertPageAt(single.RemovePage(single.GetPage(0)), 1);
  ASSERT_EQ(project.GetPageCount(), 2);
  Embed(project);
  EXPECT_EQ(document_->GetRenderCount(), 2);  // both sides of the first sheet
  EXPECT_TRUE(Enabled(ID_PRJPREVIEW_SIDE));
  Command(ID_PRJPREVIEW_SIDE);
  EXPECT_EQ(document_->GetCurrentSide(), 1);
  EXPECT_EQ(ShownMiddle(), kSideColours[1]);
  frame_->GetToolBar().UpdateButtons(view_);
  EXPECT_TRUE(frame_->GetToolBar().IsButtonChecked(ID_PRJPREVIEW_SIDE));
  Command(ID_PRJPREVIEW_NEXT);
  EXPECT_EQ(document_->GetCurrentPage(), 1);
  EXPECT_EQ(document_->GetCurrentSide(), 0);
  EXPECT_EQ(ShownMiddle(), kSideColours[1]);
  EXPECT_FALSE(Enabled(ID_PRJPREVIEW_SIDE));
}

TEST_F(ProjectPreviewTest, ZoomCentresASmallPictureAndTheHandDragsALargeOneWithinItsEdges) {
  TestCategory category(1, false);
  CXmlProject project(&category);
  Embed(project);
  // One sheet: no paging at all.
  for (UINT id : {ID_PRJPREVIEW_FIRST, ID_PRJPREVIEW_PREV, ID_PRJPREVIEW_NEXT, ID_PRJPREVIEW_LAST})
    EXPECT_FALSE(Enabled(id)) << id;
  // The fitting zoom: centred with equal margins, no bars.
  CRect client;
  view_->GetClientRect(&client);
  const CRect fit = view_->GetMargins();
  EXPECT_EQ(fit.left, fit.right);
  EXPECT_EQ(fit.top, fit.bottom);
  EXPECT_GE(std::min(fit.left, fit.top), 10);
  EXPECT_EQ(view_->GetTotalSize().cx, client.Width());

  document_->SetZoom(50);
  ASSERT_TRUE(document_->RenderAndUpdate());
  EXPECT_EQ(document_->GetZoomedSize(), CSize(1050, 740));
  EXPECT_EQ(view_->GetViewZoom(), 100);
  document_->SetZoom(200);
  ASSERT_TRUE(document_->RenderAndUpdate());
  EXPECT_EQ(document_->GetZoomedSize(), CSize(2100, 1480));
  EXPECT_EQ(view_->GetViewZoom(), 200);
  EXPECT_EQ(view_->GetMargins(), CRect(10, 10, 10, 10));
  EXPECT_EQ(view_->GetTotalSize(), CSize(4220, 2980));
  // Grey margin, then the sheet.
  view_->UpdateWindow();
  const kv::uitest::Picture large = kv::uitest::GrabPixels(view_);
  EXPECT_EQ(large.At(5, 5), GetSysColor(COLOR_BTNSHADOW));
  EXPECT_EQ(large.At(60, 60), kSideColours[0]);

  // Dragging far beyond an edge stops at the largest position, and back at 0; the closed
  // hand shows while the button is down.
  view_->GetClientRect(&client);
  const auto at = [this](int x, int y) { return kv::uitest::ToScreen(view_, CPoint(x, y)); };
  kv::uitest::MouseDown(at(200, 200));
  EXPECT_TRUE(view_->IsDragging());
  EXPECT_EQ(view_->GetShownCursor(), IDC_PRJPREVIEW_HAND_DRAG);
  kv::uitest::MouseMove(at(-6000, -6000), kv::uitest::kLeft);
  kv::uitest::Pump();
  EXPECT_EQ(view_->GetDeviceScrollPosition(), CPoint(4220 - client.Width(), 2980 - client.Height()));
  kv::uitest::MouseMove(at(6000, 6000), kv::uitest::kLeft);
  kv::uitest::Pump();
  EXPECT_EQ(view_->GetDeviceScrollPosition(), CPoint(0, 0));
  kv::uitest::MouseUp(at(6000, 6000));
  EXPECT_FALSE(view_->IsDragging());
  EXPECT_EQ(view_->GetShownCursor(), IDC_PRJPREVIEW_HAND);
}

}  // namespace

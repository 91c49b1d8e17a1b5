// The wizard's quick preview: one page fitted to the window or all pages in a grid, and
// the placeholder under a point in both.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "document/CategoryKinds.h"
#include "document/XmlPage.h"
#include "document/XmlProject.h"
#include "document/XmlSheet.h"
#include "output/QuickPreview.h"
#include "pageobjects/DrawPicture.h"
#include "platform/ui/Wnd.h"

namespace {

// A4 portrait pages, `pages` sheets of paper per project.
class PagesCategory : public kv::ProjectCategory {
 public:
  explicit PagesCategory(int pages) : pages_(pages) {}
  bool IsVerso() const override { return false; }
  std::vector<int> GetUnitIds() const override { return std::vector<int>(size_t(pages_), 100); }
  CSize GetSize(int) const override { return CSize(2100, 2970); }
  std::string GetContourFullPath(int) const override { return {}; }
  std::string GetPreviewExtension() const override { return "jpg"; }
  CSize GetPreviewSize() const override { return CSize(85, 120); }
  std::unique_ptr<CXmlProject> CreateEmptyProject() const override { return nullptr; }

 private:
  int pages_;
};

// Records the pages the grid asks to show alone.
class Host : public CWnd {
 public:
  std::vector<int> shown;

 protected:
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    if (message == WM_QUICKPREVIEW_SHOWPAGE) {
      shown.push_back(int(wParam));
      *result = 0;
      return TRUE;
    }
    return CWnd::OnWndMsg(message, wParam, lParam, result);
  }
};

class QuickPreviewTest : public ::testing::Test {
 protected:
  void Open(int pages, const CRect& rect) {
    category_ = std::make_unique<PagesCategory>(pages);
    project_ = std::make_unique<CXmlProject>(category_.get());
    ASSERT_TRUE(host_.CreateEx(0, nullptr, "Vorschau", WS_POPUP, CRect(0, 0, 900, 900), nullptr, 0));
    ASSERT_TRUE(preview_.CreatePreview(&host_));
    preview_.MoveWindow(&rect);
  }
  void TearDown() override {
    if (preview_.m_hWnd) preview_.DestroyWindow();
    if (host_.m_hWnd) host_.DestroyWindow();
  }
  // A picture of the side at tenths of a millimetre, a placeholder or not.
  CDrawObj* AddPicture(int page, const CRect& rect, bool placeholder) {
    auto picture = std::make_unique<CDrawPicture>(rect, nullptr);
    picture->SetPlaceholder(placeholder);
    CDrawObj* added = picture.get();
    project_->GetPage(page)->GetSheet(0)->AddObject(std::move(picture), false);
    return added;
  }
  // The screen point of a side point in the picture whose top-left corner lies at
  // `origin` (client coordinates) and that is `width` pixels wide.
  CPoint ScreenPoint(const CPoint& sidePoint, const CPoint& origin, int width) {
    CPoint point(origin.x + sidePoint.x * width / 2100, origin.y + sidePoint.y * width / 2100);
    preview_.ClientToScreen(&point);
    return point;
  }

  std::unique_ptr<PagesCategory> category_;
  std::unique_ptr<CXmlProject> project_;
  Host host_;
  CQuickPreview preview_;
};

TEST_F(QuickPreviewTest, OnePageShowsAloneButLeavesTheGridEmpty) {
  Open(1, CRect(0, 0, 400, 500));
  preview_.SetProject(project_.get());
  EXPECT_EQ(preview_.GetCurrentPage(), 0);
  ASSERT_NE(preview_.GetSinglePreviewer(), nullptr);
  EXPECT_EQ(preview_.GetSinglePreviewer()->GetSheet(), project_->GetPage(0)->GetSheet(0));
  preview_.SetMode(CQuickPreview::kAllPages);
  EXPECT_TRUE(preview_.GetPreviewers().empty());
  EXPECT_EQ(preview_.GetRows(), 0);

  // The same project again builds nothing new; none clears the page.
  const CSheetPreviewer* single = preview_.GetSinglePreviewer();
  preview_.SetProject(project_.get());
  EXPECT_EQ(preview_.GetSinglePreviewer(), single);
  preview_.SetProject(nullptr);
  EXPECT_EQ(preview_.GetCurrentPage(), -1);
}

TEST_F(QuickPreviewTest, TheGridTakesAsManyColumnsAsTheHeightNeedsButNeverNone) {
  struct Case {
    CRect rect;
    int pages;
    int columns;  // at least
    bool scrolls;
  };
  const Case cases[] = {
      // Narrower than two margins and a cell: still one column, and the grid scrolls.
      {CRect(0, 0, 110, 400), 12, 1, true},
      // Two columns would make six rows of 430-pixel cells: four columns fit.
      {CRect(0, 0, 640, 900), 12, 3, false},
      // A tall window holds one column of two pages.
      {CRect(0, 0, 240, 900), 2, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rect.Width());
    Open(c.pages, c.rect);
    preview_.SetProject(project_.get());
    preview_.SetMode(CQuickPreview::kAllPages);
    // As the wizard does after every new layout.
    preview_.UpdateScrollBars();
    EXPECT_GE(preview_.GetColumns(), c.columns);
    EXPECT_EQ(preview_.GetRows(), (c.pages + preview_.GetColumns() - 1) / preview_.GetColumns());
    ASSERT_EQ(int(preview_.GetPreviewers().size()), c.pages);
    const CSize cell = preview_.GetCellSize();
    if (preview_.GetColumns() > 1) EXPECT_GE(cell.cx, CQuickPreview::kMinCellWidth);
    // Every picture keeps the page's proportions inside its cell.
    for (const auto& previewer : preview_.GetPreviewers()) {
      EXPECT_LE(previewer->GetWidth(), cell.cx);
      EXPECT_LE(previewer->GetHeight(), cell.cy);
    }
    EXPECT_EQ((preview_.GetStyle() & WS_VSCROLL) != 0, c.scrolls);
    TearDown();
  }
}

TEST_F(QuickPreviewTest, ShowPageClearsBelowZeroAndIgnoresAnIndexPastTheLastPage) {
  Open(3, CRect(0, 0, 300, 400));
  preview_.SetProject(project_.get());
  preview_.ShowPage(2);
  EXPECT_EQ(preview_.GetCurrentPage(), 2);
  EXPECT_EQ(preview_.GetSinglePreviewer()->GetSheet(), project_->GetPage(2)->GetSheet(0));
  preview_.ShowPage(3);
  EXPECT_EQ(preview_.GetCurrentPage(), 2);
  preview_.ShowSheet(project_->GetPage(1)->GetSheet(0));
  EXPECT_EQ(preview_.GetCurrentPage(), 1);
  preview_.ShowPage(-1);
  EXPECT_EQ(preview_.GetCurrentPage(), -1);
  // A side of no page of the project clears as well.
  preview_.ShowPage(0);
  CXmlSheet stray;
  preview_.ShowSheet(&stray);
  EXPECT_EQ(preview_.GetCurrentPage(), -1);
}

TEST_F(QuickPreviewTest, ScrollingStopsAtTheEndOfTheGridAndTheSingleViewHasNothingToScroll) {
  Open(12, CRect(0, 0, 130, 300));
  preview_.SetProject(project_.get());
  preview_.SetMode(CQuickPreview::kAllPages);
  int minPos = 0, maxPos = 0;
  preview_.GetScrollRange(SB_VERT, &minPos, &maxPos);
  EXPECT_EQ(maxPos, preview_.GetRows() * (preview_.GetCellSize().cy + 10) + 10);
  for (int i = 0; i < 2000; ++i) preview_.SendMessage(WM_VSCROLL, SB_LINEDOWN, 0);
  const int end = preview_.GetScrollPos(SB_VERT);
  EXPECT_GT(end, 0);
  EXPECT_LE(end, maxPos);
  preview_.SendMessage(WM_VSCROLL, SB_LINEDOWN, 0);
  preview_.SendMessage(WM_VSCROLL, SB_PAGEDOWN, 0);
  EXPECT_EQ(preview_.GetScrollPos(SB_VERT), end);
  preview_.SendMessage(WM_VSCROLL, SB_PAGEUP, 0);
  EXPECT_LT(preview_.GetScrollPos(SB_VERT), end);
  for (int i = 0; i < 2000; ++i) preview_.SendMessage(WM_VSCROLL, SB_LINEUP, 0);
  EXPECT_EQ(preview_.GetScrollPos(SB_VERT), 0);

  preview_.SetMode(CQuickPreview::kSinglePage);
  preview_.GetScrollRange(SB_VERT, &minPos, &maxPos);
  EXPECT_EQ(maxPos, 0);
  EXPECT_FALSE(preview_.GetStyle() & WS_VSCROLL);
}

TEST_F(QuickPreviewTest, ThePlaceholderUnderAPointIsFoundInBothModesAndAPlainPictureIsNone) {
  Open(4, CRect(0, 0, 420, 620));
  // Page 2: a placeholder in the upper half and a plain picture in the lower one.
  CDrawObj* placeholder = AddPicture(2, CRect(200, 200, 1900, 1300), true);
  AddPicture(2, CRect(200, 1600, 1900, 2700), false);
  preview_.SetProject(project_.get());
  preview_.ShowPage(2);

  // Single view: the picture is centred in the window.
  CRect client;
  preview_.GetClientRect(&client);
  const CSheetPreviewer* single = preview_.GetSinglePreviewer();
  ASSERT_NE(single, nullptr);
  const CPoint origin((client.Width() - single->GetWidth()) / 2, (client.Height() - single->GetHeight()) / 2);
  CPoint p = ScreenPoint(CPoint(1000, 700), origin, single->GetWidth());
  EXPECT_EQ(preview_.GetPlaceholderAt(p.x, p.y), placeholder);
  p = ScreenPoint(CPoint(1000, 2100), origin, single->GetWidth());
  EXPECT_EQ(preview_.GetPlaceholderAt(p.x, p.y), nullptr);
  p = ScreenPoint(CPoint(100, 100), origin, single->GetWidth());
  EXPECT_EQ(preview_.GetPlaceholderAt(p.x, p.y), nullptr);

  // The grid: page 2 sits in the cell of its index; other pages hold none.
  preview_.SetMode(CQuickPreview::kAllPages);
  const int columns = preview_.GetColumns();
  ASSERT_GE(columns, 1);
  const CSize cell = preview_.GetCellSize();
  const auto cellOrigin = [&](int index) {
    return CPoint(10 + index % columns * (cell.cx + 10), 10 + index / columns * (cell.cy + 10));
  };
  const int width = std::next(preview_.GetPreviewers().begin(), 2)->get()->GetWidth();
  p = ScreenPoint(CPoint(1000, 700), cellOrigin(2), width);
  EXPECT_EQ(preview_.GetPlaceholderAt(p.x, p.y), placeholder);
  p = ScreenPoint(CPoint(1000, 2100), cellOrigin(2), width);
  EXPECT_EQ(preview_.GetPlaceholderAt(p.x, p.y), nullptr);
  p = ScreenPoint(CPoint(1000, 700), cellOrigin(1), width);
  EXPECT_EQ(preview_.GetPlaceholderAt(p.x, p.y), nullptr);

  // A double-click on page 3's picture asks the parent to show it alone.
  const CPoint third = cellOrigin(3) + CPoint(5, 5);
  preview_.SendMessage(WM_LBUTTONDBLCLK, 0, MAKELPARAM(third.x, third.y));
  EXPECT_EQ(host_.shown, std::vector<int>{3});
}

}  // namespace

// The skinned list and multi-list: their skinned scroll bar, row drawing, keys and cell tips.
#include <algorithm>

#include "platform/gfx/GdiObjects.h"
#include "platform/ui/ToolTipCtrl.h"
#include "tests/ui/SkinBarsTestSupport.h"
#include "ui/XMLListCtrl.h"
#include "ui/XMLScrollBar.h"

namespace {

using kv::test::FillZone;
using kv::test::ScrollRecordingWnd;
using kv::uitest::Pump;

// COLORREF keeps red in the low byte and blue in the third: 65280 is 0x00FF00, 255 is 0x0000FF and
// 16711680 is 0xFF0000. The skin XML takes the same decimal numbers, so pixels can be compared
// with these constants directly.
constexpr COLORREF kListBack = 65280;     // green
constexpr COLORREF kHighlight = 255;      // red
constexpr COLORREF kStateHighlight = 16711680;  // blue

// The geometry fixes the numbers the tests expect: 150 pixels of height at 20 per row show seven
// whole rows, and the scroll bar covers x 80 to 99. `extra` goes in after the scroll bar, inside
// the list element, which is where the multi-list's states belong.
std::string ListXml(const char* tag, const std::string& extra = {}) {
  return std::string("<window>") + FillZone(16777215) + "<" + tag +
         " id=\"64\" left=\"10\" top=\"10\" width=\"100\" height=\"150\" rowheight=\"20\" clrtextnormal=\"0\""
         " clrtexthighlight=\"16777215\" clrbkhighlight=\"" + std::to_string(kHighlight) + "\">" +
         FillZone(kListBack) +
         "<scrollbar id=\"50\" left=\"80\" top=\"0\" width=\"20\" height=\"150\" orientation=\"true\">"
         "<timerbmpbutton id=\"1001\" left=\"0\" top=\"0\" width=\"20\" height=\"20\"/>"
         "<timerbmpbutton id=\"1002\" left=\"0\" top=\"130\" width=\"20\" height=\"20\"/>"
         "<sliderbutton id=\"1003\" left=\"0\" top=\"20\" width=\"20\" height=\"20\"/></scrollbar>" + extra + "</" +
         tag + "></window>";
}

class SkinListTest : public kv::test::SkinBarsFixture {
 protected:
  // `T` has to be the class that `tag` builds, otherwise the cast yields null. The helper returns
  // a value, so it cannot use ASSERT_NE. It records the failure, returns null and leaves it to the
  // caller's own ASSERT_NE to stop the test.
  template <typename T = CXMLListCtrl>
  T* MakeList(const char* tag, int rows, const std::string& extra = {}) {
    wnd_ = MakeWindow(ListXml(tag, extra));
    auto* list = dynamic_cast<T*>(wnd_->FindChildById(64));
    EXPECT_NE(list, nullptr);
    if (!list) return nullptr;
    for (int i = 0; i < rows; ++i) list->InsertItem(i, "Zeile " + std::to_string(i));
    // The bar is brought up to date once, after the last row, so callers that insert more rows
    // have to call this again before they look at the bar.
    list->UpdateScrollBar();
    Pump();
    return list;
  }
  ScrollRecordingWnd* wnd_ = nullptr;
};

TEST_F(SkinListTest, ScrollBarFollowsTheRows) {
  CXMLListCtrl* list = MakeList("list", 3);
  ASSERT_NE(list, nullptr);
  CXMLScrollBar* bar = list->GetScrollBar();
  ASSERT_NE(bar, nullptr);
  // Three rows need 60 of the 150 pixels, so there is nothing to scroll and the bar stays hidden.
  EXPECT_FALSE(bar->IsWindowVisible());
  for (int i = 3; i < 10; ++i) list->InsertItem(i, "Zeile " + std::to_string(i));
  list->UpdateScrollBar();
  EXPECT_TRUE(bar->IsWindowVisible());
  int lo = -1, hi = -1;
  bar->GetRange(lo, hi);
  EXPECT_EQ(lo, 0);
  // The range counts pixels, not rows: 10 rows * 20 - 150 visible = 50.
  EXPECT_EQ(hi, 50);

  // The thumb asks for the third row at the top.
  list->SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 40), LPARAM(bar->GetSafeHwnd()));
  list->UpdateScrollBar();
  // Position 40 / row height 20 = row 2.
  EXPECT_EQ(list->GetTopIndex(), 2);
  EXPECT_EQ(bar->GetPos(), 40);

  // Arrows scroll one row; the up arrow at the top leaves the list where it is.
  list->SendMessage(WM_VSCROLL, MAKEWPARAM(CXMLScrollBar::kArrowIncrementCode, 0), 0);
  EXPECT_EQ(list->GetTopIndex(), 3);
  // Row 3 * 20 = 60, which is past the range's end of 50. The last top row still has to fit whole
  // rows, so the bar's position may exceed its maximum.
  EXPECT_EQ(bar->GetPos(), 60);
  // Three of the five steps bring the list from row 3 to row 0; the other two must change nothing.
  for (int i = 0; i < 5; ++i) list->SendMessage(WM_VSCROLL, MAKEWPARAM(CXMLScrollBar::kArrowDecrementCode, 0), 0);
  EXPECT_EQ(list->GetTopIndex(), 0);
  EXPECT_EQ(bar->GetPos(), 0);
}

TEST_F(SkinListTest, LeftAndRightKeysDoNothing) {
  CXMLListCtrl* list = MakeList("list", 3);
  ASSERT_NE(list, nullptr);
  auto keysTold = [&] {
    return std::count(wnd_->notifyCodes.begin(), wnd_->notifyCodes.end(), LVN_KEYDOWN);
  };
  // The keys are sent straight to the list. A key it swallows causes no LVN_KEYDOWN at the parent,
  // and VK_DOWN below proves that the counter does see keys that are let through.
  for (UINT vk : {VK_LEFT, VK_RIGHT}) list->SendMessage(WM_KEYDOWN, vk, 0);
  EXPECT_EQ(keysTold(), 0);
  list->SendMessage(WM_KEYDOWN, VK_DOWN, 0);
  EXPECT_EQ(keysTold(), 1);
}

TEST_F(SkinListTest, EveryCellIsItsOwnTool) {
  CXMLListCtrl* list = MakeList("list", 0);
  ASSERT_NE(list, nullptr);
  list->InsertColumn(0, "A", LVCFMT_LEFT, 40);
  list->InsertColumn(1, "B", LVCFMT_LEFT, 40);
  for (int i = 0; i < 3; ++i) {
    list->InsertItem(i, "Zeile " + std::to_string(i));
    list->SetItemText(i, 1, "Spalte " + std::to_string(i));
  }
  Pump();
  TOOLINFO info{};
  // The tool id is (row << 10 | column) + 1. The added 1 keeps the first cell from getting id 0,
  // and -1 means that no cell was hit.
  EXPECT_EQ(list->OnToolHitTest(CPoint(5, 5), &info), 1);
  EXPECT_EQ(info.hwnd, list->GetSafeHwnd());
  EXPECT_EQ(info.lpszText, LPSTR_TEXTCALLBACK);
  EXPECT_EQ(list->OnToolHitTest(CPoint(45, 5), nullptr), 2);
  // With columns 40 wide and rows 20 high, (45, 25) is row 1, column 1: 1024 + 1 + 1 = 1026.
  EXPECT_EQ(list->OnToolHitTest(CPoint(45, 25), nullptr), (1 << 10 | 1) + 1);
  EXPECT_EQ(list->OnToolHitTest(CPoint(5, 100), nullptr), -1);

  kv::uitest::MouseMove(kv::uitest::ToScreen(list, CPoint(45, 25)));
  // The tip appears only after a delay, so the text is polled for up to 4000 ms.
  EXPECT_TRUE(kv::uitest::WaitFor([] { return kv::uitest::ShownToolTipText() == "Spalte 1"; }, 4000))
      << kv::uitest::ShownToolTipText();
}

TEST_F(SkinListTest, RowsDrawOverTheSkinInTheSkinsColours) {
  CXMLListCtrl* list = MakeList("list", 3);
  ASSERT_NE(list, nullptr);
  list->SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
  list->Invalidate(TRUE);
  Pump();
  const kv::uitest::Picture pic = kv::uitest::Grab(list);
  SavePicture(list, "skin_list");
  // Row 1 covers y 20 to 39. The probes at x 2 sit near the left edge, and y 120 is below the 60
  // pixels that three rows fill.
  EXPECT_EQ(pic.At(2, 30), kHighlight);   // the selected row's highlight
  EXPECT_EQ(pic.At(2, 10), kListBack);    // an unselected row
  EXPECT_EQ(pic.At(30, 120), kListBack);  // below the last row
}

TEST_F(SkinListTest, MultiListRowsTakeTheLookOfTheirState) {
  // A state is addressed by its place in this list: `normal` is 0 and `slanted` is 1. Both use the
  // blue highlight, to tell them from the list's own red one.
  const std::string states = "<states><normal clrtextnormal=\"0\" clrtexthighlight=\"0\" clrbkhighlight=\"" +
                             std::to_string(kStateHighlight) +
                             "\"/><slanted clrtextnormal=\"0\" clrtexthighlight=\"0\" clrbkhighlight=\"" +
                             std::to_string(kStateHighlight) + "\" italic=\"true\"/></states>";
  auto* list = MakeList<CXMLMultiListCtrl>("multilist", 0, states);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->GetStateCount(), 2u);
  CFont font;
  LOGFONT lf{};
  lf.lfHeight = 14;
  ASSERT_TRUE(font.CreateFontIndirect(&lf));
  list->SetFont(&font, TRUE);
  // Rows of state 0, state 1, without a record and with a state the skin lacks.
  for (int i = 0; i < 4; ++i) list->InsertItem(i, "Kursiv");
  list->SetItemData(0, uintptr_t(new CXMLListRow{0, 0}));
  list->SetItemData(1, uintptr_t(new CXMLListRow{1, 0}));
  list->SetItemData(3, uintptr_t(new CXMLListRow{99, 0}));
  // One row is selected at a time and released again, so the last grab below shows no highlight.
  // Rows 2 and 3 have no usable state and must fall back to the list's red.
  for (int row : {0, 2, 3}) {
    list->SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
    list->Invalidate(TRUE);
    Pump();
    const kv::uitest::Picture pic = kv::uitest::Grab(list);
    EXPECT_EQ(pic.At(2, row * 20 + 10), row == 0 ? kStateHighlight : kHighlight) << row;
    list->SetItemState(row, 0, LVIS_SELECTED);
  }
  list->Invalidate(TRUE);
  Pump();
  const kv::uitest::Picture pic = kv::uitest::Grab(list);
  SavePicture(list, "skin_multilist");
  // The same text upright in row 0 and slanted in row 1.
  auto ink = [&](int top) {
    // Takes the 20 pixel lines of one row and stops at x 80, where the scroll bar's area begins.
    std::vector<COLORREF> out;
    for (int y = top; y < top + 20; ++y)
      for (int x = 0; x < 80; ++x) out.push_back(pic.At(x, y));
    return out;
  };
  EXPECT_NE(ink(0), ink(20));
  EXPECT_EQ(ink(40), ink(60));  // both drawn with the list's own look
  // The row records go with the list (AddressSanitizer reports a leak otherwise).
  wnd_->DestroyWindow();
}

}  // namespace

// The owner-drawn list of a photo's editing steps, and the skinned page-layout view.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "pageobjects/PictureOperation.h"
#include "platform/ui/UiTest.h"
#include "platform/ui/Wnd.h"
#include "shell/app/InterfaceMgr.h"
#include "shell/editing/PageLayoutView.h"
#include "shell/photo/HistoryListBox.h"

namespace {

// Puts two controls into real windows and checks what they draw or measure. The list test stores
// editing operations as item data, lets the owner-drawn box paint, grabs its pixels and looks for
// text and background colours row by row. The view test compares a table of application modes with
// the menu ids a static lookup returns, then creates the layout view and resizes it. ParentWindow
// adds nothing to CWnd and serves both tests as the top-level window around the child.
struct ParentWindow : CWnd {};

// Right and bottom are exclusive, as in any CRect, and the first exact match ends the scan. Text
// is found only where a glyph has a pixel in the unblended colour.
bool RowHasColour(const kv::uitest::Picture& picture, const CRect& row, COLORREF colour) {
  for (int y = row.top; y < row.bottom; ++y)
    for (int x = row.left; x < row.right; ++x)
      if (picture.At(x, y) == colour) return true;
  return false;
}

TEST(HistoryListBoxTest, TheSelectedStepIsHighlightedAndTheLaterStepsAreGrey) {
  kv::EnsureUiApplication();
  ParentWindow parent;
  ASSERT_TRUE(parent.CreateEx(0, nullptr, "Historie", WS_POPUP | WS_VISIBLE, CRect(100, 100, 320, 260), nullptr, 0));
  CHistoryListBox list;
  ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LBS_OWNERDRAWFIXED | LBS_NOTIFY, CRect(0, 0, 220, 150), &parent, 1372));
  // The list gets plain pointers to these operations, so they must live while it can paint; its
  // window is destroyed before the vector goes.
  std::vector<std::unique_ptr<CPictureOperation>> steps;
  {
    XmlDocument doc;
    CreateXmlDocument(doc);
    XmlElement operation = CreateElement(doc, XMLELEMTYPE_ELEMENT, "operation");
    SetAttribute(operation, "type", "effect");
    XmlElement effect = CreateElement(doc, XMLELEMTYPE_ELEMENT, "effect");
    SetAttribute(effect, "name", "Sepia");
    AddChild(operation, effect, 0);
    auto sepia = std::make_unique<CPictureOperationEffect>();
    sepia->ReadXml(operation);
    steps.push_back(std::move(sepia));
  }
  for (int i = 1; i < 5; ++i) steps.push_back(std::make_unique<CPictureOperationCrop>(CRect(0, 0, 10 * i, 10)));
  EXPECT_EQ(CHistoryListBox::OperationName(*steps[0]), "Sepia");
  EXPECT_EQ(CHistoryListBox::OperationName(*steps[1]), "ausschneiden");
  EXPECT_EQ(CHistoryListBox::OperationName(CPictureOperationEffect()), "");
  // The strings stay empty, so the text in a row has to come from the operation behind its item
  // data.
  for (const auto& step : steps) {
    const int index = list.AddString("");
    list.SetItemDataPtr(index, step.get());
  }
  list.SetCurSel(2);
  // Lets the pending paint messages run; without it the grab could catch an unpainted list.
  kv::uitest::Pump();
  const kv::uitest::Picture picture = kv::uitest::Grab(&list);
  kv::uitest::SavePng(picture, kv::uitest::ArtefactFolder() / "history_list_box.png");
  std::vector<CRect> rows(5);
  for (int i = 0; i < 5; ++i) {
    ASSERT_NE(list.GetItemRect(i, &rows[size_t(i)]), LB_ERR);
    EXPECT_EQ(rows[size_t(i)].Height(), CHistoryListBox::kItemHeight);
  }
  const COLORREF grey = CHistoryListBox::kLaterStepText;
  // Step 2 is selected, so rows 0 and 1 are done steps and rows 3 and 4 later ones.
  for (int i : {0, 1}) {
    EXPECT_TRUE(RowHasColour(picture, rows[size_t(i)], GetSysColor(COLOR_WINDOWTEXT))) << i;
    EXPECT_FALSE(RowHasColour(picture, rows[size_t(i)], grey)) << i;
  }
  // One pixel inside the corner is sampled as background, away from the text.
  EXPECT_EQ(picture.At(rows[2].left + 1, rows[2].top + 1), GetSysColor(COLOR_HIGHLIGHT));
  EXPECT_TRUE(RowHasColour(picture, rows[2], GetSysColor(COLOR_HIGHLIGHTTEXT)));
  for (int i : {3, 4}) {
    EXPECT_EQ(picture.At(rows[size_t(i)].left + 1, rows[size_t(i)].top + 1), GetSysColor(COLOR_WINDOW)) << i;
    EXPECT_TRUE(RowHasColour(picture, rows[size_t(i)], grey)) << i;
    EXPECT_FALSE(RowHasColour(picture, rows[size_t(i)], GetSysColor(COLOR_WINDOWTEXT))) << i;
  }
  list.DestroyWindow();
  parent.DestroyWindow();
}

TEST(PageLayoutViewTest, OffersTheTemplateScreensMenusAndIsAsWideAsItsWindow) {
  // Templates and families in authoring mode only, the design generator's always.
  const struct {
    int mode;
    bool authoring;
    UINT menu;
  } cases[] = {{APPMODE_SELECT_TEMPLATE, true, 637}, {APPMODE_SELECT_TEMPLATE, false, 0},
               {APPMODE_SELECT_FAMILY, true, 536},   {APPMODE_SELECT_FAMILY, false, 0},
               {APPMODE_WIZARD, false, 638},          {APPMODE_WIZARD, true, 638},
               {APPMODE_EDIT_PROJECT, true, 0},       {APPMODE_SELECT_TYPE, true, 0}};
  for (const auto& c : cases)
    EXPECT_EQ(CPageLayoutView::ContextMenuFor(c.mode, c.authoring), c.menu) << c.mode << " " << c.authoring;

  kv::EnsureUiApplication();
  ParentWindow parent;
  ASSERT_TRUE(parent.CreateEx(0, nullptr, "Seiten", WS_POPUP | WS_VISIBLE, CRect(100, 100, 500, 400), nullptr, 0));
  auto* view = new CPageLayoutView;
  EXPECT_EQ(view->GetDocSize(), CSize(1000, 1000));
  ASSERT_TRUE(view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 240, 200), &parent, 1));
  // The width follows the window, 240 and then 320, while the height stays 100 for window heights
  // of 200 and 260.
  EXPECT_EQ(view->GetTotalSize(), CSize(240, 100));
  view->MoveWindow(0, 0, 320, 260);
  EXPECT_EQ(view->GetTotalSize(), CSize(320, 100));
  view->DestroyWindow();
  parent.DestroyWindow();
}

}  // namespace

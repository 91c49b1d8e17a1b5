// The lists of text album items: the row's text as the tip over every cell, and the
// text tool's list putting texts into the page being edited (against a recording editor).
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "albums/TextAlbum.h"
#include "albums/TextListCtrl.h"
#include "albums/TextListEditor.h"
#include "platform/gfx/GdiObjects.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/UiTest.h"
#include "tests/ui/UiTestSupport.h"

namespace {

using namespace kv::uitest;

// The page editor as the list sees it: a real view window, a selection the test sets,
// and a record of what the list asked for. Document units are twice the pixels, counted
// from the scroll position.
class RecordingTextEditor : public CTextListEditor {
 public:
  // These defaults are the one state in which a click fills the selected object; tests change
  // single values from here.
  int mode = CTextListCtrl::kTextEditMode;
  CWnd* view = nullptr;
  int selected = 1;
  bool selectedIsText = true;
  bool hasProject = true;
  // The scroll position is in pixels and is added before doubling, whereas the page origin is
  // already in document units.
  CPoint scroll{200, 300};
  CPoint pageOrigin{50, 40};

  std::vector<std::string> textsSet;
  struct Inserted {
    std::string text;
    LOGFONT font;
    CRect frame;
  };
  std::vector<Inserted> inserted;
  struct Drag {
    int kind;
    CPoint hotSpot;
  };
  std::vector<Drag> drags;
  int scrollButtonUpdates = 0;

  int GetAppMode() const override { return mode; }
  CWnd* GetTemplatesView() const override { return view; }
  int GetSelectedCount() const override { return selected; }
  bool IsSelectedObjectText() const override { return selectedIsText; }
  void SetTextToSelectedObject(std::unique_ptr<CKVObj> text) override {
    auto* item = dynamic_cast<CTextKVObj*>(text.get());
    ASSERT_NE(item, nullptr);
    textsSet.push_back(item->GetText());
  }
  LOGFONT GetNewTextLogFont(const std::string&) const override {
    LOGFONT lf{};
    // Height and weight differ on purpose from the 36 and 0 that the double-click test expects, so
    // that test shows the list replacing both and keeping only the face name.
    lf.lfHeight = -12;
    lf.lfWeight = 700;
    std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%s", "DejaVu Sans");
    return lf;
  }
  CPoint ClientToDocPoint(CPoint client) const override {
    // With the default scroll, client point (0, 0) becomes (400, 600).
    return CPoint((client.x + scroll.x) * 2, (client.y + scroll.y) * 2);
  }
  CPoint GetPageOrigin() const override { return pageOrigin; }
  bool InsertTextObject(const std::string& text, const LOGFONT& font, const CRect& frame) override {
    // A refused insertion leaves no record, so the size of `inserted` counts accepted objects
    // only.
    if (!hasProject) return false;
    inserted.push_back({text, font, frame});
    return true;
  }
  void BeginDrag(int kind, CPoint hotSpot) override { drags.push_back({kind, hotSpot}); }
  void UpdateScrollButtons() override { ++scrollButtonUpdates; }
};

class TextListTest : public kv::test::UiFixture {
 protected:
  void SetUp() override {
    kv::test::UiFixture::SetUp();
    MakeParent(parent_);
    // The view is 200 × 100 pixels without a border, which puts its client middle at (100, 50).
    // The insertion test calculates with that point.
    ASSERT_TRUE(view_.CreateEx(0, nullptr, "Ansicht", WS_CHILD | WS_VISIBLE, CRect(200, 0, 400, 100), &parent_, 2));
    editor_.view = &view_;
    for (const char* text : {"Alles Gute zum Geburtstag", "Frohe Weihnachten", "Viel Glück"}) {
      auto item = std::make_unique<CTextKVObj>();
      item->SetText(text);
      items_.push_back(std::move(item));
    }
  }
  // A report list of one column and the three texts, as the text container makes it.
  template <typename List>
  void Fill(List& list, DWORD view = LVS_REPORT) {
    // A failed assertion here returns from Fill only; the calling test carries on.
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | view | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_NOCOLUMNHEADER,
                            CRect(10, 10, 190, 200), &parent_, 1));
    list.InsertColumn(0, "", LVCFMT_LEFT, 120);
    for (size_t i = 0; i < items_.size(); ++i) {
      list.InsertItem(int(i), items_[i]->GetText());
      // The row keeps a bare address, not ownership. The cast to CObject* comes first so that the
      // stored number is the address of that base, and whoever reads it back has to convert to the
      // same type.
      list.SetItemData(int(i), uintptr_t(static_cast<CObject*>(items_[i].get())));
    }
    Pump();
  }
  // The result is in the list's own client coordinates; a caller that needs screen coordinates
  // converts it first.
  CPoint RowPoint(CListCtrl& list, int row) {
    CRect rect;
    list.GetItemRect(row, &rect, LVIR_LABEL);
    return rect.CenterPoint();
  }

  kv::test::RecordingParent parent_;
  CWnd view_;
  RecordingTextEditor editor_;
  // Owns the texts the rows point to. The lists are locals of the test bodies, so they are gone
  // before these objects are freed.
  std::vector<std::unique_ptr<CTextKVObj>> items_;
};

std::string TipText(CKVTextListCtrl& list, intptr_t id) {
  NMTTDISPINFOA info{};
  info.hdr.code = TTN_NEEDTEXTA;
  // Starts at a value other than 0, so the check below proves that the handler wrote the result
  // itself.
  LRESULT result = 1;
  if (!list.OnNeedText(UINT(id), &info.hdr, &result)) return "<none>";
  EXPECT_EQ(result, 0);
  return info.lpszText;
}

// Asks for the same tip through the wide notification. The umlaut in the expected text makes a
// wrong character conversion visible.
std::u16string WideTipText(CKVTextListCtrl& list, intptr_t id) {
  NMTTDISPINFOW info{};
  info.hdr.code = TTN_NEEDTEXTW;
  LRESULT result = 1;
  if (!list.OnNeedText(UINT(id), &info.hdr, &result)) return u"<none>";
  return info.lpszText;
}

TEST_F(TextListTest, EveryCellOfAReportRowTipsTheRowsText) {
  CKVTextListCtrl list;
  Fill(list);
  // Added after the rows were filled, so its cells have no text of their own and the tip can only
  // come from the row.
  list.InsertColumn(1, "", LVCFMT_LEFT, 40);
  ASSERT_NE(list.GetOwnToolTip(), nullptr);
  CRect row;
  list.GetItemRect(2, &row, LVIR_BOUNDS);
  TOOLINFO first{}, second{};
  // The columns are 120 and 40 wide: an offset of 5 falls into column 0, and 130 into column 1,
  // which spans 120 to 160.
  const intptr_t firstId = list.OnToolHitTest(CPoint(row.left + 5, row.CenterPoint().y), &first);
  const intptr_t secondId = list.OnToolHitTest(CPoint(row.left + 130, row.CenterPoint().y), &second);
  EXPECT_EQ(firstId, CKVTextListCtrl::CellToolId(2, 0));
  EXPECT_EQ(secondId, CKVTextListCtrl::CellToolId(2, 1));
  // The hit test supplies no text, only the callback marker; the tip control then asks for it with
  // the notifications that the two helpers imitate.
  EXPECT_EQ(first.lpszText, LPSTR_TEXTCALLBACK);
  EXPECT_EQ(CRect(second.rect), CRect(row.left + 120, row.top, row.left + 160, row.bottom));
  for (intptr_t id : {firstId, secondId}) {
    EXPECT_EQ(TipText(list, id), "Viel Glück");
    EXPECT_EQ(WideTipText(list, id), u"Viel Glück");
  }
  // Below the last row nothing is a tool; id 0 and rows without a text are not answered.
  EXPECT_EQ(list.OnToolHitTest(CPoint(15, 180), nullptr), -1);
  EXPECT_EQ(TipText(list, 0), "<none>");
  // Item data 0 leaves the row without a text object, though the row itself still exists.
  list.SetItemData(1, 0);
  EXPECT_EQ(TipText(list, CKVTextListCtrl::CellToolId(1, 0)), "<none>");
}

TEST_F(TextListTest, OutsideReportViewTheLabelIsTheToolRectangle) {
  CKVTextListCtrl list;
  Fill(list, LVS_ICON);
  CImageList images;
  // Without an image list the icon rectangle could be empty, and the picture half of this test
  // needs one that can be hit.
  ASSERT_TRUE(images.Create(32, 32, ILC_COLOR24, 1, 1));
  CBitmap picture;
  ASSERT_TRUE(picture.CreateBitmap(32, 32));
  ASSERT_EQ(images.Add(&picture, CLR_NONE), 0);
  list.SetImageList(&images, LVSIL_NORMAL);
  Pump();
  CRect icon, label;
  list.GetItemRect(0, &icon, LVIR_ICON);
  list.GetItemRect(0, &label, LVIR_LABEL);
  ASSERT_FALSE(label.IsRectEmpty());
  CPoint onLabel = label.CenterPoint();
  // The point must lie on the label alone, otherwise the hit would not tell which of the two
  // rectangles was chosen.
  ASSERT_FALSE(icon.PtInRect(onLabel));
  TOOLINFO info{};
  EXPECT_EQ(list.OnToolHitTest(onLabel, &info), CKVTextListCtrl::CellToolId(0, 0));
  EXPECT_EQ(CRect(info.rect), label);
  // On the picture the tool is the picture.
  ASSERT_FALSE(icon.IsRectEmpty());
  list.OnToolHitTest(icon.CenterPoint(), &info);
  EXPECT_EQ(CRect(info.rect), icon);
}

TEST_F(TextListTest, AClickFillsOnlyTheOneSelectedTextObjectInTextMode) {
  // Only the first case fills. Each of the others changes exactly one condition from it, so a
  // failure points to the check that is missing.
  struct Case {
    int mode;
    int selected;
    bool isText;
    bool fills;
  } cases[] = {
      {CTextListCtrl::kTextEditMode, 1, true, true},
      {CTextListCtrl::kTextEditMode, 2, true, false},
      {CTextListCtrl::kTextEditMode, 1, false, false},
      {CTextListCtrl::kTextEditMode, 0, true, false},
      {5, 1, true, false},
  };
  CTextListCtrl list(&editor_);
  Fill(list);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << ", " << c.selected << " selected");
    editor_.mode = c.mode;
    editor_.selected = c.selected;
    editor_.selectedIsText = c.isText;
    // The recorder accumulates, so it is emptied before each click.
    editor_.textsSet.clear();
    Click(&list, RowPoint(list, 1));
    Pump();
    EXPECT_EQ(editor_.textsSet, c.fills ? std::vector<std::string>{"Frohe Weihnachten"} : std::vector<std::string>{});
  }
  // Without an editing view nothing happens either.
  editor_.view = nullptr;
  // All other conditions are put back to the filling state, leaving the null view as the sole
  // reason for nothing to happen.
  editor_.mode = CTextListCtrl::kTextEditMode;
  editor_.selected = 1;
  editor_.selectedIsText = true;
  editor_.textsSet.clear();
  Click(&list, RowPoint(list, 0));
  Pump();
  EXPECT_TRUE(editor_.textsSet.empty());
}

TEST_F(TextListTest, ADoubleClickInsertsTheTextInTheMiddleOfTheVisiblePage) {
  CTextListCtrl list(&editor_);
  Fill(list);
  // This helper takes screen coordinates, unlike Click, which takes the window and a client point.
  DoubleClick(ToScreen(&list, RowPoint(list, 0)));
  Pump();
  ASSERT_EQ(editor_.inserted.size(), 1u);
  const auto& made = editor_.inserted[0];
  EXPECT_EQ(made.text, "Alles Gute zum Geburtstag");
  EXPECT_EQ(made.font.lfHeight, 36);
  EXPECT_EQ(made.font.lfWeight, 0);
  EXPECT_STREQ(made.font.lfFaceName, "DejaVu Sans");
  CSize extent;
  ASSERT_TRUE(list.MeasureText(made.text, nullptr, &extent));
  // Guards against a measurement that succeeds with a tiny size, with which the frame checks below
  // would mean little.
  EXPECT_GT(extent.cx, 100);
  EXPECT_GT(extent.cy, 20);
  // The view's client middle (100, 50) scrolled by (200, 300) is (600, 700) in document
  // units; page coordinates count from the page origin (50, 40).
  EXPECT_EQ(made.frame.CenterPoint(), CPoint(550, 660));
  // The frame reaches half the extent plus 10 to either side of the centre, and the integer
  // halving drops an odd pixel. A width of 151 gives 75 + 10 = 85 per side, so 170 in all.
  EXPECT_EQ(made.frame.Width(), extent.cx / 2 * 2 + 20);
  EXPECT_EQ(made.frame.Height(), extent.cy / 2 * 2 + 20);

  // Without a view nothing is measured nor inserted.
  editor_.view = nullptr;
  list.OnDblClk();
  EXPECT_EQ(editor_.inserted.size(), 1u);
}

TEST_F(TextListTest, ADragStartsTheViewsTextDragAroundTheMeasuredText) {
  CTextListCtrl list(&editor_);
  Fill(list);
  list.SetItemState(2, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  list.OnBeginDrag();
  CSize extent;
  ASSERT_TRUE(list.MeasureText("Viel Glück", nullptr, &extent));
  ASSERT_EQ(editor_.drags.size(), 1u);
  EXPECT_EQ(editor_.drags[0].kind, 9);
  // The hot spot is the centre of the frame a double-click would make: half the extent plus the
  // margin of 10.
  EXPECT_EQ(editor_.drags[0].hotSpot, CPoint(extent.cx / 2 + 10, extent.cy / 2 + 10));
  EXPECT_TRUE(editor_.inserted.empty());

  // Nothing selected: no drag.
  list.SetItemState(2, 0, LVIS_SELECTED);
  // Clears the selection but not the focus, so a row that is merely focused must not start a drag.
  list.OnBeginDrag();
  EXPECT_EQ(editor_.drags.size(), 1u);
}

TEST_F(TextListTest, SelectingARowShowsItAndUpdatesTheScrollButtons) {
  CTextListCtrl list(&editor_);
  Fill(list);
  // Brings the list to 40 rows, far more than its height of 190 pixels can show. The rows share
  // the first text object, so the selected one has a valid text behind it.
  for (int i = 3; i < 40; ++i) {
    list.InsertItem(i, "Zeile");
    list.SetItemData(i, uintptr_t(static_cast<CObject*>(items_[0].get())));
  }
  // Filling the list may already have caused updates; only those from the selection should count.
  editor_.scrollButtonUpdates = 0;
  list.SetItemState(39, LVIS_SELECTED, LVIS_SELECTED);
  Pump();
  EXPECT_GT(editor_.scrollButtonUpdates, 0);
  EXPECT_LE(list.GetTopIndex(), 39);
  // Together with the check above, this places row 39 between the first visible row and the end of
  // the page.
  EXPECT_GE(list.GetTopIndex() + list.GetCountPerPage(), 40);
}

}  // namespace

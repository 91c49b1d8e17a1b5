// The option tree: items, selection moves, keys, the divider, painting and the
// notifications with their vetoes.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "platform/gfx/DeviceContext.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/OptionTree.h"

namespace {

using namespace OptionTree;
using kv::test::UiFixture;

// The notification window: keeps (code, item) of every notification and answers the
// veto set for a code.
class OptionTreeOwner : public CWnd {
 public:
  // In order of arrival; the item is null for notifications that concern no single item.
  std::vector<std::pair<int, CItem*>> told;
  // A code without an entry is answered with 0, which lets the action go ahead; 1 vetoes it.
  std::map<int, LRESULT> answers;
  std::vector<CItem*> Items(int code) const {
    std::vector<CItem*> out;
    for (const auto& t : told)
      if (t.first == code) out.push_back(t.second);
    return out;
  }

 protected:
  // Reads each WM_NOTIFY as an OTNOTIFY and does not pass it to the base class, so the tree has to
  // be the only control that notifies this window.
  LRESULT WindowProc(UINT message, WPARAM w, LPARAM l) override {
    if (message == WM_NOTIFY) {
      const auto* nm = reinterpret_cast<const OTNOTIFY*>(l);
      told.emplace_back(int(nm->hdr.code), nm->item);
      const auto answer = answers.find(int(nm->hdr.code));
      return answer == answers.end() ? 0 : answer->second;
    }
    return CWnd::WindowProc(message, w, l);
  }
};

// A counting data object, to see which data the tree deletes.
struct CountedData : public CObject {
  // The counter belongs to the test and must outlive the object, whose destructor writes to it.
  explicit CountedData(int* deleted) : deleted_(deleted) {}
  ~CountedData() override { ++*deleted_; }
  int* deleted_;
};

// Builds a category with the children "Eins" and "Zwei", and "Zwei a" below "Zwei". The category
// is expanded and "Zwei" is not, so three rows show at the start. The items go over to the tree;
// after a deletion the tests use the old pointers only for comparison.
class OptionTreeTest : public UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    ASSERT_TRUE(owner_.CreateEx(0, nullptr, "Besitzer", WS_POPUP | WS_VISIBLE, CRect(100, 100, 500, 400), nullptr, 0));
    ASSERT_TRUE(tree_.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 200), &owner_, OTO_NOTIFY, 1053));
    tree_.SetNotify(TRUE, &owner_);
    category_ = tree_.InsertItem(Labelled(new CItem, "Kategorie"));
    one_ = tree_.InsertItem(Labelled(new CItem, "Eins"), category_);
    two_ = tree_.InsertItem(Labelled(new CItem, "Zwei"), category_);
    twoA_ = tree_.InsertItem(Labelled(new CItem, "Zwei a"), two_);
    category_->Expand(TRUE);
    tree_.UpdateResize();
    kv::uitest::Pump();  // the rows are laid out when they are painted
    // Inserting and expanding have already sent notifications; dropping them leaves each test with
    // its own.
    owner_.told.clear();
  }
  static CItem* Labelled(CItem* item, const char* label) {
    item->SetLabelText(label);
    return item;
  }
  // Keys and mouse go to this inner window, not to the tree around it.
  COptionTreeList* List() { return tree_.GetListWindow(); }
  // The middle of an item's row, at x, in list coordinates.
  CPoint RowPoint(CItem* item, int x) {
    // An item's location counts from the top of the whole content, so the scroll offset comes off.
    // It is set when the row is painted: after expanding something, pump before asking for a
    // point.
    return CPoint(x, item->GetLocation().y - tree_.GetScrollOffset() + item->GetItemHeight() / 2);
  }
  void Press(CPoint listPoint) {
    kv::uitest::MouseDown(kv::uitest::ToScreen(List(), listPoint));
    kv::uitest::MouseUp(kv::uitest::ToScreen(List(), listPoint));
  }

  OptionTreeOwner owner_;
  COptionTree tree_;
  CItem* category_ = nullptr;
  CItem* one_ = nullptr;
  CItem* two_ = nullptr;
  CItem* twoA_ = nullptr;
};

TEST_F(OptionTreeTest, ColumnIsClampedToTheTree) {
  tree_.SetColumn(5);
  // The column keeps at least 16 pixels from either edge: 5 becomes 16, and in a tree 100 wide 200
  // becomes 100 - 16 = 84.
  EXPECT_EQ(tree_.GetColumn(), 16);
  tree_.MoveWindow(0, 0, 100, 200);
  tree_.SetColumn(200);
  EXPECT_EQ(tree_.GetColumn(), 84);
}

TEST_F(OptionTreeTest, IdsAndDeletion) {
  // Ids are handed out in order of insertion: 1 for the category, then 2 and 3 for its children
  // and 4 for "Zwei a".
  EXPECT_EQ(category_->GetCtrlID(), 1);
  EXPECT_EQ(twoA_->GetCtrlID(), 4);
  EXPECT_EQ(tree_.FindItem(3), two_);
  EXPECT_EQ(tree_.FindItem(99), nullptr);

  // One counter for three objects: two hang in the branch that is deleted, the third on "Eins"
  // outside it.
  int deleted = 0;
  two_->SetItemData(new CountedData(&deleted));
  twoA_->SetItemData(new CountedData(&deleted));
  auto* kept = new CountedData(&deleted);
  one_->SetItemData(kept);
  // Puts the focus inside the branch that is about to go, so the tree must drop it. Neither this
  // call nor the loss sends OTN_FOCUSCHANGED.
  tree_.SetFocusedItem(twoA_);
  // TRUE deletes the data objects along with the items. The whole branch goes, and the parent is
  // announced before its child.
  tree_.DeleteItem(two_, TRUE);
  EXPECT_EQ(deleted, 2);
  EXPECT_EQ(tree_.GetFocusedItem(), nullptr);
  EXPECT_EQ(category_->GetFirstChildItem(), one_);
  EXPECT_EQ(one_->GetSiblingItem(TRUE), nullptr);
  EXPECT_EQ(owner_.Items(OTN_ITEMDELETING), (std::vector<CItem*>{two_, twoA_}));
  EXPECT_TRUE(owner_.Items(OTN_FOCUSCHANGED).empty());

  owner_.told.clear();
  tree_.DeleteAllItems(FALSE);  // the data objects stay with their user
  EXPECT_EQ(deleted, 2);
  // DeleteAllItems(FALSE) left this object alone, so the test has to free it.
  delete kept;
  // Emptying the whole tree is announced with a null item.
  EXPECT_EQ(owner_.Items(OTN_ITEMDELETING).front(), nullptr);
  EXPECT_EQ(tree_.GetRootItem()->GetFirstChildItem(), nullptr);
  CItem* next = tree_.InsertItem(new CItem);
  // The numbering starts over once the tree is emptied: the first new item gets 2, neither 5 nor
  // 1.
  EXPECT_EQ(next->GetCtrlID(), 2);
  EXPECT_EQ(owner_.Items(OTN_ITEMINSERTED), std::vector<CItem*>{next});
}

TEST_F(OptionTreeTest, ItemsInsertedTogetherGoBehindTheirParentsLastChild) {
  // Follows the sibling links from the first child, so it also shows whether the chain is still
  // whole after a deletion.
  const auto children = [](CItem* parent) {
    std::vector<CItem*> list;
    for (CItem* c = parent->GetFirstChildItem(); c; c = c->GetSiblingItem(TRUE)) list.push_back(c);
    return list;
  };
  // The insertions alternate between two parents, so an item's place depends on its own parent's
  // last child and not on the item inserted just before.
  tree_.BeginUpdate();
  CItem* three = tree_.InsertItem(Labelled(new CItem, "Drei"), category_);
  CItem* twoB = tree_.InsertItem(Labelled(new CItem, "Zwei b"), two_);
  CItem* four = tree_.InsertItem(Labelled(new CItem, "Vier"), category_);
  // The item inserted last goes; the next one still goes behind the last child.
  tree_.DeleteItem(four);
  CItem* five = tree_.InsertItem(Labelled(new CItem, "Fünf"), category_);
  CItem* twoC = tree_.InsertItem(Labelled(new CItem, "Zwei c"), two_);
  // Unlike "Vier", which was the last child, this one stands between "Zwei a" and "Zwei c", so its
  // neighbours have to be joined.
  tree_.DeleteItem(twoB);
  CItem* twoD = tree_.InsertItem(Labelled(new CItem, "Zwei d"), two_);
  tree_.EndUpdate();
  EXPECT_EQ(children(category_), (std::vector<CItem*>{one_, two_, three, five}));
  EXPECT_EQ(children(two_), (std::vector<CItem*>{twoA_, twoC, twoD}));
  EXPECT_EQ(owner_.Items(OTN_ITEMDELETING).size(), 2u);
  // Drei, Zwei b, Vier, Fünf, Zwei c and Zwei d: items deleted before EndUpdate have still been
  // announced.
  EXPECT_EQ(owner_.Items(OTN_ITEMINSERTED).size(), 6u);
}

TEST_F(OptionTreeTest, KeysMoveTheFocus) {
  List()->SetFocus();
  struct Step {
    UINT vk;
    unsigned mods;
    CItem* focused;
    bool twoExpanded;
  };
  // The steps form a chain, each starting from the focus and expansion the one before left behind.
  // End reaches "Zwei" because "Zwei a" is still hidden, and after the collapse Left moves up a
  // row to "Eins".
  const Step steps[] = {
      {VK_HOME, kv::uitest::kNone, category_, false}, {VK_DOWN, kv::uitest::kNone, one_, false},
      {VK_END, kv::uitest::kNone, two_, false},       {VK_RIGHT, kv::uitest::kNone, two_, true},  // expands
      {VK_RIGHT, kv::uitest::kNone, twoA_, true},                                                 // then moves down
      {VK_UP, kv::uitest::kNone, two_, true},         {VK_LEFT, kv::uitest::kNone, two_, false},  // collapses
      {VK_LEFT, kv::uitest::kNone, one_, false},                                                  // then moves up
      {VK_TAB, kv::uitest::kNone, two_, false},       {VK_TAB, kv::uitest::kShift, one_, false},
  };
  for (const Step& step : steps) {
    kv::uitest::Key(step.vk, step.mods);
    kv::uitest::Pump();
    EXPECT_EQ(tree_.GetFocusedItem(), step.focused) << "key " << step.vk;
    EXPECT_TRUE((step.focused)->IsSelected());
    EXPECT_EQ(bool(two_->IsExpanded()), step.twoExpanded) << "key " << step.vk;
  }
  // Right and Left are pressed four times on "Zwei", and the owner is asked each time, also when
  // the key found it already expanded or collapsed and moved the focus instead.
  EXPECT_EQ(owner_.Items(OTN_EXPANDING), (std::vector<CItem*>{two_, two_, two_, two_}));
  // Enter activates the focused item; a category never.
  kv::uitest::Key(VK_RETURN);
  EXPECT_TRUE(one_->IsActivated());
  kv::uitest::Key(VK_HOME);
  kv::uitest::Key(VK_RETURN);
  EXPECT_FALSE(category_->IsActivated());
}

TEST_F(OptionTreeTest, HomeOnAnEmptyTreeTellsNothing) {
  tree_.DeleteAllItems();
  tree_.UpdateResize();
  // Emptying the tree sends notifications of its own, which must not count against the key.
  owner_.told.clear();
  List()->SetFocus();
  kv::uitest::Key(VK_HOME);
  EXPECT_EQ(tree_.GetFocusedItem(), nullptr);
  EXPECT_TRUE(owner_.told.empty());
  EXPECT_EQ(tree_.HitTest(CPoint(50, 10)), OTHT_NOWHERE);
}

TEST_F(OptionTreeTest, HitTestZones) {
  const int column = tree_.GetColumn();
  // The divider can be gripped up to 5 pixels on either side of the column; at 6 pixels the label
  // or the attribute begins.
  EXPECT_EQ(tree_.HitTest(RowPoint(one_, column - 5)), OTHT_DIVIDER);
  EXPECT_EQ(tree_.HitTest(RowPoint(one_, column + 5)), OTHT_DIVIDER);
  EXPECT_EQ(tree_.HitTest(RowPoint(one_, column + 6)), OTHT_ATTRIBUTE);
  EXPECT_EQ(tree_.HitTest(RowPoint(one_, column - 6)), OTHT_LABEL);
  // No divider on a category's row.
  EXPECT_EQ(tree_.HitTest(RowPoint(category_, column)), OTHT_LABEL);
  EXPECT_EQ(tree_.HitTest(RowPoint(two_, 8)), OTHT_EXPANDBOX);
  // 150 is still inside the tree, which is 200 high, but below its three rows.
  EXPECT_EQ(tree_.HitTest(CPoint(50, 150)), OTHT_NOWHERE);
}

TEST_F(OptionTreeTest, DividerDragAndSizingToTheLabels) {
  const CPoint start = RowPoint(one_, tree_.GetColumn());
  kv::uitest::MouseDown(kv::uitest::ToScreen(List(), start));
  EXPECT_TRUE(List()->IsDragging());
  // The divider belongs to no item, so the notification carries null.
  EXPECT_EQ(owner_.Items(OTN_DIVIDERCLICK), std::vector<CItem*>{nullptr});
  kv::uitest::MouseMove(kv::uitest::ToScreen(List(), CPoint(10, start.y)), kv::uitest::kLeft);
  kv::uitest::MouseUp(kv::uitest::ToScreen(List(), CPoint(10, start.y)));
  EXPECT_FALSE(List()->IsDragging());
  // The pointer went to x = 10, but a drag stops at 41, well before the 16 that SetColumn allows.
  EXPECT_EQ(tree_.GetColumn(), 41);

  // Sizing to the labels: the widest label of an expanded parent's children, plus 5.
  tree_.SetColumn(200);
  // Label rectangles are set by painting, so the widest label can be asked for only after the rows
  // have been drawn with the new column.
  kv::uitest::Pump();
  const CRect widest = tree_.GetLargestVisibleLabel();
  EXPECT_EQ(widest, two_->GetLabelRect());  // "Zwei" outruns "Eins"; "Zwei a" is hidden
  kv::uitest::DoubleClick(kv::uitest::ToScreen(List(), RowPoint(one_, 200)));
  EXPECT_EQ(tree_.GetColumn(), widest.right + 5);

  // A veto keeps the column where it is.
  owner_.answers[OTN_DIVIDERCLICK] = 1;
  const int column = tree_.GetColumn();
  kv::uitest::MouseDown(kv::uitest::ToScreen(List(), RowPoint(one_, column)));
  // With the veto no drag begins, so the release at x = 100 has nothing to finish and the column
  // stays.
  EXPECT_FALSE(List()->IsDragging());
  kv::uitest::MouseUp(kv::uitest::ToScreen(List(), CPoint(100, 30)));
  EXPECT_EQ(tree_.GetColumn(), column);
}

TEST_F(OptionTreeTest, ClicksSelectActivateAndAskFirst) {
  // 20 pixels right of the column is clear of the divider's grip and lies in the attribute, where
  // one click both focuses and activates.
  Press(RowPoint(one_, tree_.GetColumn() + 20));
  EXPECT_EQ(tree_.GetFocusedItem(), one_);
  EXPECT_TRUE(one_->IsActivated());
  EXPECT_EQ(owner_.Items(OTN_FOCUSCHANGED), std::vector<CItem*>{one_});
  EXPECT_EQ(owner_.Items(OTN_ACTIVATING), std::vector<CItem*>{one_});

  // Committed once, however often the item is told.
  one_->CommitChanges();
  one_->CommitChanges();
  EXPECT_EQ(owner_.Items(OTN_VALUECOMMITTED), std::vector<CItem*>{one_});
  EXPECT_FALSE(one_->IsActivated());

  // Vetoed activation; read-only items are asked about but not activated.
  owner_.answers[OTN_ACTIVATING] = 1;
  Press(RowPoint(two_, tree_.GetColumn() + 20));
  // The veto stops only the activation; the focus has moved all the same.
  EXPECT_EQ(tree_.GetFocusedItem(), two_);
  EXPECT_FALSE(two_->IsActivated());
  owner_.answers.erase(OTN_ACTIVATING);
  one_->ReadOnly(TRUE);
  // Leaves just the question from the coming click. The veto is lifted by now, so only the
  // read-only state keeps the item from being activated.
  owner_.told.clear();
  Press(RowPoint(one_, tree_.GetColumn() + 20));
  EXPECT_EQ(owner_.Items(OTN_ACTIVATING), std::vector<CItem*>{one_});
  EXPECT_FALSE(one_->IsActivated());
  EXPECT_TRUE(one_->IsSelected());
  EXPECT_FALSE(two_->IsSelected());

  // Below the last row: nothing focused.
  owner_.told.clear();
  Press(CPoint(100, 150));
  EXPECT_EQ(tree_.GetFocusedItem(), nullptr);
  EXPECT_EQ(owner_.Items(OTN_FOCUSCHANGED), std::vector<CItem*>{nullptr});
}

TEST_F(OptionTreeTest, ExpandingIsAskedAndHidesTheFocus) {
  owner_.answers[OTN_EXPANDING] = 1;
  Press(RowPoint(two_, 8));
  EXPECT_FALSE(two_->IsExpanded());
  owner_.answers.clear();
  Press(RowPoint(two_, 8));
  EXPECT_TRUE(two_->IsExpanded());
  // "Zwei a" has only just become visible, and its row has no valid place until it is painted; the
  // click below depends on it.
  kv::uitest::Pump();

  // Collapsing the parent of the focused item leaves no focus.
  Press(RowPoint(twoA_, 60));
  ASSERT_EQ(tree_.GetFocusedItem(), twoA_);
  owner_.told.clear();
  Press(RowPoint(two_, 8));
  EXPECT_FALSE(two_->IsExpanded());
  EXPECT_EQ(tree_.GetFocusedItem(), nullptr);
  // Its selection goes with the focus, so it does not come back marked when the parent is expanded
  // again.
  EXPECT_FALSE(twoA_->IsSelected());
  EXPECT_EQ(owner_.Items(OTN_FOCUSCHANGED), std::vector<CItem*>{nullptr});
}

TEST_F(OptionTreeTest, ExpandBoxShowsPlusAndMinus) {
  // The box starts at x = 4 and 5 pixels below the top of the row, with its centre 4 pixels
  // further in each way. The two strokes cross there, so each is sampled one pixel off: left of
  // the centre only the horizontal one can be black, above it only the vertical one.
  const auto strokes = [this](bool& vertical, bool& horizontal) {
    kv::uitest::Pump();
    const kv::uitest::Picture pic = kv::uitest::GrabPixels(List());
    const int top = two_->GetLocation().y - tree_.GetScrollOffset() + 5;
    horizontal = pic.At(4 + 3, top + 4) == RGB(0, 0, 0);
    vertical = pic.At(4 + 4, top + 3) == RGB(0, 0, 0);
  };
  bool vertical = false, horizontal = false;
  strokes(vertical, horizontal);
  EXPECT_TRUE(horizontal);
  EXPECT_TRUE(vertical);  // collapsed: plus
  two_->Expand(TRUE);
  tree_.UpdateResize();
  strokes(vertical, horizontal);
  EXPECT_TRUE(horizontal);
  EXPECT_FALSE(vertical);  // expanded: minus
}

TEST_F(OptionTreeTest, TooWideLabelsAreShortened) {
  CDC dc;
  dc.CreateCompatibleDC(nullptr);
  // Widths depend on the selected font, so the tree's own is used. It exists only while a tree
  // does, and here the fixture's tree keeps it alive.
  dc.SelectObject(COptionTree::GetNormalFont());
  EXPECT_EQ(ShortenLabel(&dc, "Eins", 500), "Eins");
  // One pixel is too little for anything, yet the first letter and the dots remain: a label is
  // never shortened to nothing.
  EXPECT_EQ(ShortenLabel(&dc, "Ein sehr langer Text", 1), "E...");
  // The width is measured from the expected result plus one pixel, so one more letter would not
  // fit, whatever the font's metrics.
  const std::string cut = ShortenLabel(&dc, "Ein sehr langer Text", dc.GetTextExtent("Ein sehr...").cx + 1);
  EXPECT_EQ(cut, "Ein sehr...");

  one_->SetLabelText("Ein sehr langer Text, der nie in die Zeile passt");
  tree_.SetColumn(40);
  // The window now ends where the column was set, so the label has to be cut to fit within 40
  // pixels and still keep some area.
  tree_.MoveWindow(0, 0, 40, 200);
  kv::uitest::Pump();
  List()->UpdateWindow();
  const CRect label = one_->GetLabelRect();
  EXPECT_LE(label.right, 40);
  EXPECT_FALSE(label.IsRectEmpty());
}

TEST(OptionTreeFonts, SharedByTheTreesAndFreedWithTheLast) {
  kv::EnsureUiApplication();
  // Holds only while no tree is alive anywhere in the process. The other tests keep theirs in the
  // fixture, which goes away with each test.
  EXPECT_EQ(COptionTree::GetNormalFont(), nullptr);
  {
    auto first = std::make_unique<COptionTree>();
    CFont* normal = COptionTree::GetNormalFont();
    ASSERT_NE(normal, nullptr);
    LOGFONT lf{};
    COptionTree::GetBoldItalicFont()->GetLogFont(&lf);
    EXPECT_EQ(lf.lfHeight, 14);
    EXPECT_EQ(lf.lfWeight, FW_BOLD);
    EXPECT_TRUE(lf.lfItalic);
    {
      COptionTree second;
      // The same pointer, not just an equal font: the second tree shares what the first one
      // created.
      EXPECT_EQ(COptionTree::GetNormalFont(), normal);
    }
    // The second tree is gone, but its end must not free the fonts while the first still uses
    // them.
    EXPECT_EQ(COptionTree::GetNormalFont(), normal);
  }
  EXPECT_EQ(COptionTree::GetNormalFont(), nullptr);
}

}  // namespace

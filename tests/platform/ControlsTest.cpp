// Standard controls over Qt report to their parent with the notification codes of the
// old controls when driven by real input events.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/gfx/DeviceContext.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/ComboBoxEx.h"
#include "platform/ui/ListCtrl.h"
#include "platform/ui/MonthCalCtrl.h"
#include "platform/ui/RichEditCtrl.h"
#include "platform/ui/ToolTipCtrl.h"
#include "platform/ui/TreeCtrl.h"
#include "platform/ui/ProgressCtrl.h"
#include "platform/ui/ScrollBar.h"
#include "platform/ui/SliderCtrl.h"
#include "platform/ui/SpinButtonCtrl.h"
#include "platform/ui/TabCtrl.h"
#include "platform/ui/Edit.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/Static.h"
#include "platform/ui/UiTest.h"

namespace {

using namespace kv::uitest;

// Drives real control windows with simulated mouse and key input and compares what their parent
// window was told. Commands and notifications end up in one list in order of arrival, from which a
// test picks those of one control by its id; scroll, draw and item details are kept in lists of
// their own. The parent can also answer back: refuse or accept a notification, move a scroll bar,
// set item heights. Several tests empty the lists between steps, so that an expectation covers the
// last step only.
struct Note {
  UINT message;
  UINT id;
  UINT code;
};

// A parent that records its controls' commands and notifications and draws owner-drawn
// items in fixed colours.
class Parent : public CWnd {
 public:
  std::vector<Note> notes;
  // These are copies made during the notification, so numbers such as lParam can still be checked
  // once the item is gone. The copies are shallow: text pointers in them may no longer be valid.
  std::vector<NMTREEVIEW> trees;
  std::vector<NMLISTVIEW> lists;
  std::vector<LPARAM> comboDeletions;  // item data of the extended combo box's deleted items
  std::vector<std::pair<UINT, UINT>> scrolls;  // (code, position)
  // When set, every notification is answered with 1. What that means depends on the code: it
  // refuses a selection change or an up-down step, but accepts the text of a label edit.
  bool vetoNotify = false;
  // A negative value leaves the scroll bar where it is; otherwise the parent moves it there on
  // each scroll message.
  int setScrollTo = -1;
  std::vector<DRAWITEMSTRUCT> draws;
  // Zero leaves the proposed height alone. Otherwise the item id is added, so 20 gives 20 for item
  // 0 and 21 for item 1.
  int measureHeight = 0;

  // Filters by id alone and mixes WM_COMMAND and WM_NOTIFY codes, so controls within a test need
  // different ids.
  std::vector<UINT> Codes(UINT id) const {
    std::vector<UINT> out;
    for (const Note& n : notes)
      if (n.id == id) out.push_back(n.code);
    return out;
  }

 protected:
  // The low word holds the control's id and the high word its notification code.
  BOOL OnCommand(WPARAM w, LPARAM) override {
    notes.push_back({WM_COMMAND, LOWORD(w), HIWORD(w)});
    return TRUE;
  }
  BOOL OnNotify(WPARAM, LPARAM l, LRESULT* r) override {
    // Each notification structure begins with an NMHDR, so the header can be read before the code
    // tells which larger structure it belongs to.
    auto* h = reinterpret_cast<NMHDR*>(l);
    notes.push_back({WM_NOTIFY, UINT(h->idFrom), h->code});
    // The cast is valid only for codes that come with an NMTREEVIEW; a new code may be added here
    // only if it brings the same structure.
    if (h->code == TVN_SELCHANGED || h->code == TVN_ITEMEXPANDING || h->code == TVN_DELETEITEM)
      trees.push_back(*reinterpret_cast<NMTREEVIEW*>(l));
    if (h->code == LVN_ITEMCHANGED || h->code == LVN_DELETEITEM) lists.push_back(*reinterpret_cast<NMLISTVIEW*>(l));
    if (h->code == CBEN_DELETEITEM) comboDeletions.push_back(reinterpret_cast<NMCOMBOBOXEX*>(l)->ceItem.lParam);
    *r = vetoNotify ? 1 : 0;
    // TRUE marks the notification as handled, so that the value in r counts as the parent's
    // answer.
    return TRUE;
  }
  void OnHScroll(UINT code, UINT pos, CScrollBar* bar) override { Scrolled(code, pos, bar); }
  void OnVScroll(UINT code, UINT pos, CScrollBar* bar) override { Scrolled(code, pos, bar); }
  void Scrolled(UINT code, UINT pos, CScrollBar* bar) {
    scrolls.emplace_back(code, pos);
    // The pointer may be null, because scroll messages can also come without a scroll bar control.
    if (setScrollTo >= 0 && bar) bar->SetScrollPos(setScrollTo);
  }
  void OnDrawItem(int, LPDRAWITEMSTRUCT d) override {
    // The record outlives the call, but its hDC is meant for drawing during the call only.
    draws.push_back(*d);
    CRect r(d->rcItem);
    // Red stands for selected or pressed, green for the rest; the tests read these exact colours
    // back from the pixels.
    d->hDC->FillSolidRect(&r, (d->itemState & ODS_SELECTED) ? RGB(255, 0, 0) : RGB(0, 128, 0));
  }
  void OnMeasureItem(int, LPMEASUREITEMSTRUCT m) override {
    if (measureHeight) m->itemHeight = UINT(measureHeight + int(m->itemID));
  }
};

class ControlsTest : public testing::Test {
 protected:
  void SetUp() override {
    kv::EnsureUiApplication();
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "Eltern", WS_POPUP | WS_VISIBLE, CRect(100, 100, 500, 400), nullptr, 0));
  }
  // Menus are closed first, in case a failed test left one open. The last Pump works off the
  // events of the destroyed window before the next test starts.
  void TearDown() override {
    CloseMenus();
    parent.DestroyWindow();
    Pump();
  }
  Parent parent;
};

TEST_F(ControlsTest, ButtonsClickCheckAndGroupTheirRadios) {
  CButton push, check, r1, r2, r3;
  ASSERT_TRUE(push.Create("&OK", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(10, 10, 90, 35), &parent, 1));
  ASSERT_TRUE(check.Create("Prüfen", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, CRect(10, 40, 150, 60), &parent, 2));
  // WS_GROUP opens a group that lasts until the next control with WS_GROUP: the first two radios
  // belong together, the third stands alone.
  ASSERT_TRUE(r1.Create("Eins", WS_CHILD | WS_VISIBLE | WS_GROUP | BS_AUTORADIOBUTTON, CRect(10, 70, 150, 90), &parent, 3));
  ASSERT_TRUE(r2.Create("Zwei", WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON, CRect(10, 95, 150, 115), &parent, 4));
  ASSERT_TRUE(r3.Create("Drei", WS_CHILD | WS_VISIBLE | WS_GROUP | BS_AUTORADIOBUTTON, CRect(10, 120, 150, 140), &parent, 5));

  Click(&push, CPoint(20, 10));
  EXPECT_EQ(parent.Codes(1), std::vector<UINT>{BN_CLICKED});
  EXPECT_EQ(CWnd::GetFocus(), &push) << "a button takes the focus when pressed";

  // The automatic style toggles the box by itself, and each of the two clicks is reported.
  Click(&check, CPoint(5, 10));
  EXPECT_EQ(check.GetCheck(), BST_CHECKED);
  Click(&check, CPoint(5, 10));
  EXPECT_EQ(check.GetCheck(), BST_UNCHECKED);
  EXPECT_EQ(parent.Codes(2).size(), 2u);

  // Set by the program before the clicks, so that it would show if a click in the first group
  // cleared it.
  r3.SetCheck(BST_CHECKED);
  Click(&r1, CPoint(5, 10));
  Click(&r2, CPoint(5, 10));
  EXPECT_EQ(r1.GetCheck(), BST_UNCHECKED);
  EXPECT_EQ(r2.GetCheck(), BST_CHECKED);
  EXPECT_EQ(r3.GetCheck(), BST_CHECKED) << "another group";

  // Pressed and dragged off: no click; the space bar clicks the focused button.
  MouseDown(ToScreen(&push, CPoint(20, 10)));
  EXPECT_NE(push.GetState() & BST_PUSHED, 0u);
  // The point lies well outside the button of 80 by 25, and kLeft says the mouse button is still
  // held.
  MouseMove(ToScreen(&push, CPoint(200, 200)), kLeft);
  MouseUp(ToScreen(&push, CPoint(200, 200)));
  EXPECT_EQ(parent.Codes(1).size(), 1u);
  // Keys go to the focused window, so the focus is set before the space. The second code in the
  // list is then the key's, the first still that of the opening click.
  push.SetFocus();
  Key(VK_SPACE);
  EXPECT_EQ(parent.Codes(1).size(), 2u);
  SavePng(Grab(&parent), ArtefactFolder() / "buttons.png");
}

// A check box or radio button of several lines breaks its text at the blanks within its
// room: the text's ink reaches over two lines, where one line would be cut at the edge.
TEST_F(ControlsTest, ButtonsOfSeveralLinesBreakTheirText) {
  for (const DWORD kind : {DWORD(BS_AUTOCHECKBOX), DWORD(BS_AUTORADIOBUTTON)}) {
    CButton button;
    ASSERT_TRUE(button.Create("Namen der Sonder-Tage anzeigen", WS_CHILD | WS_VISIBLE | kind | BS_MULTILINE,
                              CRect(10, 10, 130, 70), &parent, 20));
    button.UpdateWindow();
    const Picture picture = Grab(&button);
    ASSERT_TRUE(picture.Valid());
    // Dark ink right of the box, row by row.
    int top = picture.height, bottom = -1;
    // The scan starts at column 24 to keep the box itself out. If no dark pixel is found, top
    // stays at the height and bottom at -1, so both expectations below fail.
    for (int y = 0; y < picture.height; ++y)
      for (int x = 24; x < picture.width; ++x) {
        const COLORREF c = picture.At(x, y);
        // Dark means the three channels add up to less than 300, an average below 100 each.
        if (GetRValue(c) + GetGValue(c) + GetBValue(c) < 3 * 100) {
          top = std::min(top, y);
          bottom = std::max(bottom, y);
        }
      }
    // One line sits in the middle third; broken, the text reaches into the outer thirds.
    EXPECT_LT(top, picture.height / 3) << "kind " << kind << ": ink from row " << top << " to " << bottom;
    // In a picture 60 rows high, the ink has to start above row 20 and end below row 40, which a
    // single centred line does not do.
    EXPECT_GT(bottom, picture.height * 2 / 3) << "kind " << kind << ": ink from row " << top << " to " << bottom;
    SavePng(Grab(&button), ArtefactFolder() / ("multiline_" + std::to_string(kind) + ".png"));
    button.DestroyWindow();
  }
}

TEST_F(ControlsTest, OwnerDrawnButtonIsDrawnByItsParentWithItsPressedState) {
  CButton odb;
  ASSERT_TRUE(odb.Create("", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(10, 10, 50, 40), &parent, 9));
  // Forces the first paint now, so that a draw record exists for the checks.
  odb.UpdateWindow();
  ASSERT_FALSE(parent.draws.empty());
  EXPECT_EQ(parent.draws.back().CtlType, UINT(ODT_BUTTON));
  EXPECT_EQ(parent.draws.back().CtlID, 9u);
  EXPECT_EQ(parent.draws.back().itemState & ODS_SELECTED, 0u);
  EXPECT_EQ(GrabPixels(&odb).At(5, 5), RGB(0, 128, 0));
  MouseDown(ToScreen(&odb, CPoint(5, 5)));
  odb.UpdateWindow();
  EXPECT_NE(parent.draws.back().itemState & ODS_SELECTED, 0u);
  EXPECT_EQ(Grab(&odb).At(5, 5), RGB(255, 0, 0));
  MouseUp(ToScreen(&odb, CPoint(5, 5)));
  EXPECT_EQ(parent.Codes(9), std::vector<UINT>{BN_CLICKED});
  // The release only asks for a repaint; pumping lets it happen before the state is read.
  Pump();
  EXPECT_EQ(parent.draws.back().itemState & ODS_SELECTED, 0u) << "released";
  // A drawing that caused its own repaint would raise this count with each of the five pumps.
  const size_t settled = parent.draws.size();
  for (int i = 0; i < 5; ++i) Pump();
  EXPECT_EQ(parent.draws.size(), settled) << "a button nobody touches draws no more";
}

TEST_F(ControlsTest, EditReportsChangesAndCountsLineBreaksAsTwo) {
  CEdit edit;
  ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, CRect(10, 10, 200, 32), &parent, 20));
  edit.SetWindowText("Hallo");
  // EN_UPDATE comes before the change is shown and EN_CHANGE after it, so the order is part of the
  // check.
  EXPECT_EQ(parent.Codes(20), (std::vector<UINT>{EN_UPDATE, EN_CHANGE})) << "setting the text of a line edit reports";
  parent.notes.clear();
  edit.SetFocus();
  EXPECT_EQ(parent.Codes(20), std::vector<UINT>{EN_SETFOCUS});
  // Puts the caret behind the last letter, so that the typing appends.
  edit.SetSel(5, 5);
  Type(" Welt");
  EXPECT_EQ(edit.GetWindowText(), "Hallo Welt");
  const auto codes = parent.Codes(20);
  // The five characters of " Welt", blank included, give one EN_CHANGE each.
  EXPECT_EQ(std::count(codes.begin(), codes.end(), UINT(EN_CHANGE)), 5);
  Key(VK_HOME);
  Key(VK_DELETE);
  EXPECT_EQ(edit.GetWindowText(), "allo Welt");
  // The caret is at 0 after Home and Delete, so the selection runs from 0 to 9, the length of
  // "allo Welt".
  Key(VK_END, kShift);  // select to the end
  int s, e;
  edit.GetSel(s, e);
  EXPECT_EQ(s, 0);
  EXPECT_EQ(e, 9);
  Key('C', kCtrl);
  EXPECT_EQ(GetClipboardText(), "allo Welt");

  CEdit multi;
  ASSERT_TRUE(multi.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | ES_MULTILINE | ES_WANTRETURN, CRect(10, 40, 200, 140), &parent, 21));
  parent.notes.clear();
  multi.SetWindowText("ab\r\ncd");
  EXPECT_TRUE(parent.Codes(21).empty()) << "multi-line edits stay quiet on WM_SETTEXT";
  EXPECT_EQ(multi.GetWindowText(), "ab\r\ncd");
  EXPECT_EQ(multi.GetLineCount(), 2);
  // Offsets count both characters of the break: a 0, b 1, CR 2, LF 3, so the second line starts at
  // 4.
  EXPECT_EQ(multi.LineIndex(1), 4);
  // The argument is a character offset, not a line number: offset 4 lies in "cd", whose length is
  // 2.
  EXPECT_EQ(multi.LineLength(4), 2);
  multi.SetSel(4, 5);
  multi.GetSel(s, e);
  EXPECT_EQ(s, 4);
  EXPECT_EQ(e, 5);
  multi.SetFocus();
  Key(VK_RETURN);
  EXPECT_EQ(multi.GetWindowText(), "ab\r\n\r\nd");
  multi.GetSel(s, e);
  EXPECT_EQ(s, 6);
  EXPECT_EQ(multi.GetLine(2), "d");
  SavePng(Grab(&parent), ArtefactFolder() / "edit.png");
}

// An edit that counts the clipboard messages reaching it and refuses pastes.
class NoPasteEdit : public CEdit {
 public:
  int pastes = 0, clears = 0, replaces = 0;

 protected:
  // Counting happens before the base class acts. A paste ends here with TRUE and never reaches
  // CEdit; clearing and replacing are counted and then carried out as usual.
  BOOL OnWndMsg(UINT m, WPARAM w, LPARAM l, LRESULT* r) override {
    if (m == WM_PASTE) {
      ++pastes;
      *r = 0;
      return TRUE;
    }
    if (m == WM_CLEAR) ++clears;
    if (m == EM_REPLACESEL) ++replaces;
    return CEdit::OnWndMsg(m, w, l, r);
  }
};

TEST_F(ControlsTest, EditContextMenuAndDropsGoThroughTheEditsMessages) {
  NoPasteEdit edit;
  ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(10, 10, 200, 32), &parent, 30));
  edit.SetWindowText("abc");
  SetClipboardText("XYZ");
  // Selects the "a", which gives the later delete command something to remove.
  edit.SetSel(0, 1);
  std::vector<std::string> items;
  // The callback has to be in place before the right click, because it makes the choice while the
  // menu is open.
  WhenModal([&] {
    items = ShownMenuItems();
    ChooseMenuItem("Einfügen");
  });
  Click(&edit, CPoint(20, 5), kRight);
  EXPECT_EQ(items, (std::vector<std::string>{"Rückgängig", "-", "Ausschneiden", "Kopieren", "Einfügen", "Löschen", "-",
                                             "Alles markieren"}));
  EXPECT_EQ(edit.pastes, 1);
  EXPECT_EQ(edit.GetWindowText(), "abc") << "the refused paste changed nothing";
  // The refused paste left the "a" selected, so deleting turns "abc" into "bc".
  WhenModal([&] { ChooseMenuItem("Löschen"); });
  Click(&edit, CPoint(20, 5), kRight);
  EXPECT_EQ(edit.clears, 1);
  EXPECT_EQ(edit.GetWindowText(), "bc");

  // Column 1 is in front of the first letter, so the dropped text lands at the start. It has to
  // arrive as EM_REPLACESEL, which the replaces counter shows.
  DropText(&edit, CPoint(1, 5), "Q");
  EXPECT_EQ(edit.replaces, 1);
  EXPECT_EQ(edit.GetWindowText(), "Qbc");
}

TEST_F(ControlsTest, ListBoxNotifiesUserSelectionAndDoubleClicks) {
  CListBox list;
  ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | LBS_NOTIFY | LBS_SORT, CRect(10, 10, 150, 150), &parent, 40));
  // Added out of order on purpose; LBS_SORT makes it apfel, Birne, Kiwi, Zitrone, and the indices
  // below refer to that order.
  for (const char* s : {"Kiwi", "apfel", "Birne", "Zitrone"}) list.AddString(s);
  EXPECT_EQ(list.GetCount(), 4);
  EXPECT_EQ(list.GetText(0), "apfel") << "sorted without regard to case";
  EXPECT_EQ(list.GetText(1), "Birne");
  list.SetItemData(2, 42);
  EXPECT_EQ(list.GetItemData(2), 42u);
  // FindString matches the beginning of an item and FindStringExact the whole of it, both without
  // regard to case; -1 searches from the top.
  EXPECT_EQ(list.FindString(-1, "bi"), 1);
  EXPECT_EQ(list.FindStringExact(-1, "KIWI"), 2);
  list.SetCurSel(3);
  EXPECT_TRUE(parent.Codes(40).empty()) << "the program's own selection is not reported";

  CRect item;
  // Asking for the rectangle keeps the click independent of the font's height.
  list.GetItemRect(1, &item);
  Click(&list, item.CenterPoint());
  EXPECT_EQ(list.GetCurSel(), 1);
  // The click first brings the focus and then the selection, hence two codes in this order.
  EXPECT_EQ(parent.Codes(40), (std::vector<UINT>{LBN_SETFOCUS, LBN_SELCHANGE}));
  parent.notes.clear();
  DoubleClick(ToScreen(&list, item.CenterPoint()));
  EXPECT_EQ(parent.Codes(40).back(), UINT(LBN_DBLCLK));
  BOOL outside = FALSE;
  // The point is below the last item. The nearest index, 3, is returned all the same, and only the
  // outside flag tells that nothing was hit.
  EXPECT_EQ(list.ItemFromPoint(CPoint(5, 140), outside), 3u);
  EXPECT_TRUE(outside);
  list.DeleteString(0);
  EXPECT_EQ(list.GetCount(), 3);
  SavePng(Grab(&parent), ArtefactFolder() / "listbox.png");
}

TEST_F(ControlsTest, OwnerDrawnListBoxMeasuresAndDrawsItsItemsThroughItsParent) {
  // Set before the items are added, so that the parent has an answer when the list asks for their
  // heights.
  parent.measureHeight = 20;
  CListBox list;
  ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LBS_OWNERDRAWVARIABLE | LBS_HASSTRINGS, CRect(10, 10, 150, 150), &parent, 41));
  list.AddString("a");
  list.AddString("b");
  EXPECT_EQ(list.GetItemHeight(0), 20);
  EXPECT_EQ(list.GetItemHeight(1), 21);
  list.SetCurSel(1);
  const Picture pic = Grab(&list);
  EXPECT_EQ(pic.At(5, 5), RGB(0, 128, 0));
  // Item 0 covers rows 0 to 19 and item 1 starts at row 20, so row 25 belongs to the second item.
  EXPECT_EQ(pic.At(5, 25), RGB(255, 0, 0)) << "the selected item";
  ASSERT_FALSE(parent.draws.empty());
  EXPECT_EQ(parent.draws.back().CtlType, UINT(ODT_LISTBOX));
  SavePng(Grab(&parent), ArtefactFolder() / "listbox_ownerdraw.png");
}

TEST_F(ControlsTest, StaticIsTransparentToTheMouseUnlessItNotifies) {
  CStatic plain, notify;
  ASSERT_TRUE(plain.Create("Text", WS_CHILD | WS_VISIBLE, CRect(10, 10, 100, 30), &parent, 50));
  ASSERT_TRUE(notify.Create("Klick", WS_CHILD | WS_VISIBLE | SS_NOTIFY, CRect(10, 40, 100, 60), &parent, 51));
  // Without SS_NOTIFY the click passes through the label, so nothing arrives under its id.
  Click(&plain, CPoint(5, 5));
  EXPECT_TRUE(parent.Codes(50).empty());
  Click(&notify, CPoint(5, 5));
  EXPECT_EQ(parent.Codes(51), std::vector<UINT>{STN_CLICKED});
  EXPECT_EQ(plain.GetWindowText(), "Text");
  SavePng(Grab(&parent), ArtefactFolder() / "static.png");
}

// A window losing its activation for a while (to another window, or while the window
// manager passes the focus around) leaves a label edit open: once the window is active
// again the editor takes the keys, and Return ends the edit with the text typed.
TEST_F(ControlsTest, ALabelEditOutlastsItsWindowLosingTheActivation) {
  CListCtrl list;
  ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_EDITLABELS, CRect(0, 0, 300, 200), &parent, 7));
  list.InsertColumn(0, "Name", LVCFMT_LEFT, 200);
  list.InsertItem(0, "eins");
  parent.SetActiveWindow();
  Pump();
  CEdit* editor = list.EditLabel(0);
  ASSERT_NE(editor, nullptr);
  // Set only after the editor is open: the same answer of 1 to the notification that begins a
  // label edit would refuse the edit.
  parent.vetoNotify = true;  // the parent takes the edited text
  CWnd other;
  ASSERT_TRUE(other.CreateEx(0, nullptr, "Anderes", WS_POPUP | WS_VISIBLE, CRect(600, 100, 700, 200), nullptr, 0));
  other.SetActiveWindow();
  Pump();
  // Makes sure the activation really moved away; otherwise the rest would prove nothing.
  ASSERT_EQ(CWnd::GetActiveWindow(), &other);
  parent.SetActiveWindow();
  Pump();
  // The same pointer shows that the editor stayed open, rather than being closed and made anew.
  EXPECT_EQ(list.GetEditControl(), editor);
  Type("zwei");
  Key(VK_RETURN);
  Pump();
  EXPECT_EQ(list.GetEditControl(), nullptr);
  EXPECT_EQ(list.GetItemText(0, 0), "zwei");
  other.DestroyWindow();
}

TEST_F(ControlsTest, ComboBoxReportsDropChoiceAndCancel) {
  CComboBox combo;
  // The height given here, 190, includes the dropped list; the closed window takes only its
  // selection field.
  ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | WS_VSCROLL, CRect(10, 10, 160, 200), &parent, 60));
  CRect r;
  combo.GetWindowRect(&r);
  EXPECT_LT(r.Height(), 40) << "the window is as high as its selection field";
  combo.GetDroppedControlRect(&r);
  EXPECT_EQ(r.Height(), 190);
  for (const char* s : {"Rot", "Grün", "Blau"}) combo.AddString(s);
  combo.SetCurSel(0);
  EXPECT_EQ(combo.GetWindowText(), "Rot");
  EXPECT_TRUE(parent.Codes(60).empty());

  combo.ShowDropDown(TRUE);
  EXPECT_TRUE(combo.GetDroppedState());
  EXPECT_EQ(parent.Codes(60), std::vector<UINT>{CBN_DROPDOWN});
  combo.ShowDropDown(FALSE);
  // The closing codes may arrive after the call has returned, so the test waits for them.
  ASSERT_TRUE(WaitFor([&] { return parent.Codes(60).size() >= 3; }));
  const auto closing = parent.Codes(60);
  // Only the first three are compared, since further codes may follow the closing.
  EXPECT_EQ(std::vector<UINT>(closing.begin(), closing.begin() + 3),
            (std::vector<UINT>{CBN_DROPDOWN, CBN_SELENDCANCEL, CBN_CLOSEUP}));

  parent.notes.clear();
  combo.SetFocus();
  // On the closed box the key moves the choice from "Rot" to "Grün" and reports it, unlike
  // SetCurSel above.
  Key(VK_DOWN);
  EXPECT_EQ(combo.GetCurSel(), 1);
  const auto codes = parent.Codes(60);
  ASSERT_FALSE(codes.empty());
  // Focus codes may come first, so only the last code is checked.
  EXPECT_EQ(codes.back(), UINT(CBN_SELCHANGE));
  EXPECT_EQ(combo.GetLBText(2), "Blau");
  EXPECT_EQ(combo.FindStringExact(-1, "grün"), 1);
  SavePng(Grab(&parent), ArtefactFolder() / "combobox.png");
}

TEST_F(ControlsTest, ExtendedComboBoxTellsEveryDeletedItemWithItsData) {
  auto* combo = new CComboBoxEx;
  ASSERT_TRUE(combo->Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, CRect(10, 10, 200, 200), &parent, 61));
  for (int i = 0; i < 4; ++i) {
    std::string text = "Ordner " + std::to_string(i);
    // The index -1 appends. Overlay, indent and data all derive from i, so that item 1 must come
    // back with 1, 1 and 101.
    COMBOBOXEXITEM item{CBEIF_TEXT | CBEIF_INDENT | CBEIF_LPARAM | CBEIF_OVERLAY, -1, text.data(), 0, 0, 0, i % 2, i, 100 + i};
    EXPECT_EQ(combo->InsertItem(&item), i);
  }
  // The mask leaves out the text, so the text pointer may be null.
  COMBOBOXEXITEM second{CBEIF_INDENT | CBEIF_OVERLAY | CBEIF_LPARAM, 1, nullptr, 0, 0, 0, 0, 0, 0};
  ASSERT_TRUE(combo->GetItem(&second));
  EXPECT_EQ(second.iIndent, 1);
  EXPECT_EQ(second.iOverlay, 1);
  EXPECT_EQ(second.lParam, 101);
  EXPECT_EQ(combo->GetItemData(2), 102u);
  // The result is the number of items left, not a success flag.
  EXPECT_EQ(combo->DeleteItem(1), 3);
  EXPECT_EQ(parent.comboDeletions, std::vector<LPARAM>{101});
  combo->ResetContent();
  // Emptying the box tells the remaining items from the top: 100, 102, 103, after the 101 deleted
  // before.
  EXPECT_EQ(parent.comboDeletions, (std::vector<LPARAM>{101, 100, 102, 103}));
  EXPECT_EQ(combo->GetCount(), 0);
  std::string text = "Letzter";
  COMBOBOXEXITEM last{CBEIF_TEXT | CBEIF_LPARAM, -1, text.data(), 0, 0, 0, 0, 0, 200};
  combo->InsertItem(&last);
  // The window goes while the parent still lives, so the last deletion can be recorded. The total
  // is 1 + 3 + 1 = 5.
  combo->DestroyWindow();  // the items go with the box, each told
  EXPECT_EQ(parent.comboDeletions.back(), 200);
  EXPECT_EQ(parent.comboDeletions.size(), 5u);
  delete combo;
}

TEST_F(ControlsTest, ScrollBarTellsItsParentAndMovesOnlyWhenTold) {
  CScrollBar bar;
  ASSERT_TRUE(bar.Create(WS_CHILD | WS_VISIBLE | SBS_VERT, CRect(10, 10, 26, 200), &parent, 70));
  bar.SetScrollRange(0, 50);
  bar.SetScrollPos(10);
  // The bar is 190 high, so y = 185 falls on the arrow at its lower end.
  Click(&bar, CPoint(8, 185));  // the lower arrow
  ASSERT_FALSE(parent.scrolls.empty());
  // Only the first and last codes are checked, which leaves room for repeated steps in between.
  EXPECT_EQ(parent.scrolls.front().first, UINT(SB_LINEDOWN));
  EXPECT_EQ(parent.scrolls.back().first, UINT(SB_ENDSCROLL));
  EXPECT_EQ(bar.GetScrollPos(), 10) << "the parent did not move it";
  parent.scrolls.clear();
  // A fixed target instead of a step: the end-of-scroll message sets 11 again and does no harm.
  parent.setScrollTo = 11;
  Click(&bar, CPoint(8, 185));
  EXPECT_EQ(bar.GetScrollPos(), 11);
  SavePng(Grab(&parent), ArtefactFolder() / "scrollbar.png");
}

TEST_F(ControlsTest, TrackBarMovesThenTellsItsParent) {
  CSliderCtrl track;
  ASSERT_TRUE(track.Create(WS_CHILD | WS_VISIBLE | TBS_HORZ, CRect(10, 10, 210, 40), &parent, 80));
  track.SetRange(0, 10);
  track.SetPos(3);
  EXPECT_TRUE(parent.scrolls.empty());
  track.SetFocus();
  Key(VK_RIGHT);
  // Unlike the scroll bar, the track bar moves itself: 3 becomes 4 although the parent only
  // records.
  EXPECT_EQ(track.GetPos(), 4);
  ASSERT_EQ(parent.scrolls.size(), 2u);
  EXPECT_EQ(parent.scrolls[0].first, UINT(TB_LINEDOWN));
  EXPECT_EQ(parent.scrolls[1].first, UINT(TB_ENDTRACK));
  SavePng(Grab(&parent), ArtefactFolder() / "trackbar.png");
}

TEST_F(ControlsTest, UpDownAsksTheParentBeforeEachStep) {
  CEdit buddy;
  // The edit has to be created directly before the up-down control, because UDS_AUTOBUDDY takes
  // the window preceding it as its buddy.
  ASSERT_TRUE(buddy.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(10, 10, 80, 32), &parent, 89));
  CSpinButtonCtrl spin;
  ASSERT_TRUE(spin.Create(WS_CHILD | WS_VISIBLE | UDS_AUTOBUDDY | UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_NOTHOUSANDS,
                          CRect(0, 0, 16, 22), &parent, 90));
  EXPECT_EQ(spin.GetBuddy(), &buddy);
  CRect b, s;
  buddy.GetWindowRect(&b);
  spin.GetWindowRect(&s);
  EXPECT_EQ(s.left, b.right) << "aligned at the buddy's right edge";
  // With the lower bound first, the upper arrow counts upwards.
  spin.SetRange32(0, 20);
  spin.SetPos32(5);
  // UDS_SETBUDDYINT writes each new position into the buddy as text.
  EXPECT_EQ(buddy.GetWindowText(), "5");
  Click(&spin, CPoint(8, 3));  // up
  EXPECT_EQ(spin.GetPos32(), 6);
  EXPECT_EQ(buddy.GetWindowText(), "6");
  EXPECT_EQ(parent.Codes(90), std::vector<UINT>{UDN_DELTAPOS});
  ASSERT_EQ(parent.scrolls.size(), 2u);
  // The parent hears of the new position, 6, only after it has let the step pass in UDN_DELTAPOS.
  EXPECT_EQ(parent.scrolls[0], std::make_pair(UINT(SB_THUMBPOSITION), 6u));
  EXPECT_EQ(parent.scrolls[1].first, UINT(SB_ENDSCROLL));
  // An answer of 1 to UDN_DELTAPOS refuses the step, so the position stays at 6.
  parent.vetoNotify = true;
  Click(&spin, CPoint(8, 18));  // down, refused
  EXPECT_EQ(spin.GetPos32(), 6);
  SavePng(Grab(&parent), ArtefactFolder() / "updown.png");
}

TEST_F(ControlsTest, TabControlAsksBeforeChangingTabs) {
  CTabCtrl tabs;
  ASSERT_TRUE(tabs.Create(WS_CHILD | WS_VISIBLE, CRect(10, 10, 300, 200), &parent, 100));
  tabs.InsertItem(0, "Allgemein");
  tabs.InsertItem(1, "Rahmen");
  // The first tab inserted becomes the current one without a click.
  EXPECT_EQ(tabs.GetCurSel(), 0);
  CRect item;
  ASSERT_TRUE(tabs.GetItemRect(1, &item));
  Click(&tabs, item.CenterPoint());
  EXPECT_EQ(tabs.GetCurSel(), 1);
  EXPECT_EQ(parent.Codes(100), (std::vector<UINT>{TCN_SELCHANGING, TCN_SELCHANGE}));
  // The answer to TCN_SELCHANGING decides; with 1 the change does not take place.
  parent.vetoNotify = true;
  tabs.GetItemRect(0, &item);
  Click(&tabs, item.CenterPoint());
  EXPECT_EQ(tabs.GetCurSel(), 1) << "the parent kept the tab";
  CRect display(0, 0, 290, 190);
  // FALSE turns the window's rectangle into the area left for a page, whose top must not reach
  // into the row of tabs.
  tabs.AdjustRect(FALSE, &display);
  EXPECT_GT(display.top, item.bottom - 1);
  SavePng(Grab(&tabs), ArtefactFolder() / "tabs.png");
}

// A progress bar with a background of its own, as the program's coloured one.
class BluePogress : public CProgressCtrl {
 protected:
  // TRUE says the background is done, so that no default background is painted over the colour.
  BOOL OnEraseBkgnd(CDC* dc) override {
    CRect r;
    GetClientRect(&r);
    dc->FillSolidRect(&r, RGB(57, 113, 198));
    return TRUE;
  }
};

TEST_F(ControlsTest, ProgressBarDrawsItsBarOverTheBackground) {
  BluePogress bar;
  // PBS_SMOOTH draws the bar in one piece, so no gap between blocks can fall on the pixel tested.
  ASSERT_TRUE(bar.Create(WS_CHILD | WS_VISIBLE | PBS_SMOOTH, CRect(10, 10, 110, 30), &parent, 110));
  bar.SetRange32(0, 100);
  bar.SetPos(50);
  bar.UpdateWindow();
  const Picture pic = GrabPixels(&bar);
  // At 50 of 100 the bar fills about half of the 100 pixels: column 20 is inside it and column 80
  // still shows the background.
  EXPECT_EQ(pic.At(20, 10), GetSysColor(COLOR_HIGHLIGHT));
  EXPECT_EQ(pic.At(80, 10), RGB(57, 113, 198));
  SavePng(Grab(&bar), ArtefactFolder() / "progress.png");
}

TEST_F(ControlsTest, ToolTipShowsTheToolUnderTheMouseAfterARest) {
  CButton button;
  ASSERT_TRUE(button.Create("Knopf", WS_CHILD | WS_VISIBLE, CRect(10, 10, 90, 40), &parent, 120));
  CToolTipCtrl tip;
  ASSERT_TRUE(tip.Create(&parent));
  ASSERT_TRUE(tip.AddTool(&button, "Drückt den Knopf"));
  EXPECT_EQ(tip.GetToolCount(), 1);
  MouseMove(ToScreen(&button, CPoint(5, 5)));
  MouseMove(ToScreen(&button, CPoint(6, 6)));
  // Checked right after the moves, before the delay can have run out.
  EXPECT_TRUE(ShownToolTipText().empty()) << "only after a rest";
  ASSERT_TRUE(WaitFor([] { return ShownToolTipText() == "Drückt den Knopf"; }));
  // This point is off the button; the tip has to vanish at once, without waiting.
  MouseMove(ToScreen(&parent, CPoint(300, 250)));
  EXPECT_TRUE(ShownToolTipText().empty());
}

TEST_F(ControlsTest, TreeViewOffersAndReportsSelectionAndExpansion) {
  CTreeCtrl tree;
  ASSERT_TRUE(tree.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | TVS_HASBUTTONS | TVS_LINESATROOT, CRect(10, 10, 200, 200), &parent, 130));
  HTREEITEM fruit = tree.InsertItem("Obst");
  HTREEITEM apple = tree.InsertItem("Apfel", fruit);
  tree.InsertItem("Birne", fruit);
  HTREEITEM veg = tree.InsertItem("Gemüse");
  // The mark by which the deletion below recognises this item.
  tree.SetItemData(apple, 7);
  EXPECT_EQ(tree.GetCount(), 4u);
  EXPECT_EQ(tree.GetChildItem(fruit), apple);
  EXPECT_EQ(tree.GetNextSiblingItem(fruit), veg);
  EXPECT_EQ(tree.GetParentItem(apple), fruit);
  EXPECT_EQ(tree.GetItemText(apple), "Apfel");
  EXPECT_TRUE(tree.ItemHasChildren(fruit));

  CRect r;
  // TRUE asks for the rectangle of the text alone, so that the click hits the label and not the
  // empty rest of the row.
  ASSERT_TRUE(tree.GetItemRect(veg, &r, TRUE));
  Click(&tree, r.CenterPoint());
  EXPECT_EQ(tree.GetSelectedItem(), veg);
  const auto codes = parent.Codes(130);
  EXPECT_NE(std::find(codes.begin(), codes.end(), UINT(TVN_SELCHANGING)), codes.end());
  ASSERT_FALSE(parent.trees.empty());
  EXPECT_EQ(parent.trees.back().itemNew.hItem, veg);
  EXPECT_EQ(parent.trees.back().action, UINT(TVC_BYMOUSE));
  // The click is reported after the selection change it caused.
  EXPECT_EQ(codes.back(), UINT(NM_CLICK));

  parent.vetoNotify = true;
  // The parent is asked for the program's own selections too, and its 1 to TVN_SELCHANGING keeps
  // the old item.
  tree.SelectItem(fruit);
  EXPECT_EQ(tree.GetSelectedItem(), veg) << "the parent kept the selection";
  // Has to be withdrawn before the key, because the same answer would also refuse the expansion.
  parent.vetoNotify = false;
  tree.SelectItem(fruit);
  Key(VK_RIGHT);  // expand by key
  const auto expanding = parent.Codes(130);
  EXPECT_NE(std::find(expanding.begin(), expanding.end(), UINT(TVN_ITEMEXPANDED)), expanding.end());
  EXPECT_TRUE(tree.GetItemState(fruit, TVIS_EXPANDED));

  parent.trees.clear();
  tree.DeleteItem(fruit);
  // Apfel, Birne and then Obst itself. The first record carries the 7 set above, which shows that
  // children go before their parent.
  ASSERT_EQ(parent.trees.size(), 3u) << "each deleted item, children first";
  EXPECT_EQ(parent.trees[0].itemOld.lParam, 7);
  EXPECT_EQ(tree.GetCount(), 1u);
  SavePng(Grab(&parent), ArtefactFolder() / "treeview.png");
}

TEST_F(ControlsTest, ListViewReportsItemStateChangesClicksAndDeletions) {
  CListCtrl list;
  ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | LVS_REPORT | LVS_SINGLESEL, CRect(10, 10, 300, 200), &parent, 140));
  list.InsertColumn(0, "Name", LVCFMT_LEFT, 120);
  list.InsertColumn(1, "Größe", LVCFMT_RIGHT, 80);
  for (int i = 0; i < 3; ++i) {
    list.InsertItem(i, "Datei " + std::to_string(i));
    list.SetItemText(i, 1, std::to_string(i * 10) + " KB");
    // The data 100 to 102 stay with their items while the indices shift, so the checks below can
    // tell the rows apart.
    list.SetItemData(i, 100 + i);
  }
  EXPECT_EQ(list.GetItemCount(), 3);
  EXPECT_EQ(list.GetItemText(2, 1), "20 KB");
  EXPECT_EQ(list.GetColumnWidth(0), 120);
  parent.notes.clear();
  CRect r;
  ASSERT_TRUE(list.GetItemRect(1, &r, LVIR_BOUNDS));
  Click(&list, r.CenterPoint());
  EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), 1);
  bool selected = false;
  // One click can bring several state changes, so the loop looks for the one that takes item 1
  // from unselected to selected.
  for (const NMLISTVIEW& n : parent.lists)
    if (n.iItem == 1 && (n.uNewState & LVIS_SELECTED) && !(n.uOldState & LVIS_SELECTED)) selected = true;
  EXPECT_TRUE(selected);
  EXPECT_EQ(parent.Codes(140).back(), UINT(NM_CLICK));
  DoubleClick(ToScreen(&list, r.CenterPoint()));
  const auto codes = parent.Codes(140);
  EXPECT_NE(std::find(codes.begin(), codes.end(), UINT(NM_DBLCLK)), codes.end());
  parent.lists.clear();
  list.DeleteItem(0);
  ASSERT_FALSE(parent.lists.empty());
  // The deletion still delivers the item's data; afterwards the item with 101 moves up to index 0.
  EXPECT_EQ(parent.lists.front().lParam, 100);
  EXPECT_EQ(list.GetItemData(0), 101u);

  // Sorting by a compare function over the item data: the selection moves with its item.
  list.InsertItem(2, "Datei 3");
  // The rows now hold 101, 102, 99, which is in neither order, so both sorts below have to move
  // something.
  list.SetItemData(2, 99);
  list.SetItemState(0, 0, LVIS_SELECTED);
  list.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
  ASSERT_EQ(list.GetItemData(1), 102u);
  // With exactly one item selected, the later search for the selection has a single answer.
  ASSERT_EQ(list.SendMessage(LVM_GETSELECTEDCOUNT), 1);
  parent.lists.clear();
  // The sign comes in as the sort's extra argument: 1 sorts downwards, -1 upwards. The data are
  // small, so the difference fits an int.
  const auto descending = [](LPARAM a, LPARAM b, LPARAM sign) { return int((b - a) * sign); };
  EXPECT_TRUE(list.SortItems(descending, 1));
  std::vector<uintptr_t> data;
  for (int i = 0; i < list.GetItemCount(); ++i) data.push_back(list.GetItemData(i));
  EXPECT_EQ(data, (std::vector<uintptr_t>{102, 101, 99}));
  // The second column travels with its row: "20 KB" belongs to the item with 102, now at the top.
  EXPECT_EQ(list.GetItemText(0, 1), "20 KB");
  EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), 0);
  EXPECT_TRUE(parent.lists.empty()) << "sorting reports no item changes";
  EXPECT_TRUE(list.SortItems(descending, -1));
  EXPECT_EQ(list.GetItemData(0), 99u);
  // In ascending order, 99, 101, 102, the selected item is last, at index 2.
  EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), 2);
  SavePng(Grab(&parent), ArtefactFolder() / "listview.png");
}

TEST_F(ControlsTest, RichEditAndMonthCalendarReportChanges) {
  CRichEditCtrl rich;
  ASSERT_TRUE(rich.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | ES_MULTILINE, CRect(10, 10, 200, 100), &parent, 150));
  rich.SetWindowText("Erste\r\nZweite");
  EXPECT_EQ(rich.GetWindowText(), "Erste\r\nZweite");
  rich.SetSel(0, 5);
  rich.ReplaceSel("Neue");
  EXPECT_TRUE(parent.Codes(150).empty()) << "no change reports without the event mask";
  // Rich edits send EN_CHANGE only when the event mask asks for it, so the next replacement is the
  // first one reported.
  rich.SetEventMask(ENM_CHANGE);
  rich.ReplaceSel("!");
  EXPECT_EQ(parent.Codes(150), std::vector<UINT>{EN_CHANGE});

  CMonthCalCtrl cal;
  ASSERT_TRUE(cal.Create(WS_CHILD | WS_VISIBLE, CRect(210, 10, 390, 180), &parent, 151));
  // The third member is the day of the week and is left at 0; the calendar has to work it out from
  // the date.
  SYSTEMTIME day{2008, 3, 0, 14, 0, 0, 0, 0};
  EXPECT_TRUE(cal.SetCurSel(&day));
  SYSTEMTIME got{};
  cal.GetCurSel(&got);
  EXPECT_EQ(got.wDay, 14);
  // Days count from Sunday as 0, which makes Friday 5.
  EXPECT_EQ(got.wDayOfWeek, 5) << "a Friday";
  EXPECT_TRUE(parent.Codes(151).empty());
  SavePng(Grab(&parent), ArtefactFolder() / "richedit_monthcal.png");
}

}  // namespace

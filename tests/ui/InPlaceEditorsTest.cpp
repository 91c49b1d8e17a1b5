// The in-place cell editors and the list whose cells open a drop-down list.
#include <gtest/gtest.h>

#include "platform/OleDateTime.h"
#include "platform/ui/MonthCalCtrl.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/CBListCtrl.h"
#include "ui/InPlaceEditors.h"

namespace {

using kv::test::UiFixture;
namespace ui = kv::uitest;

// An end-of-edit notification as it arrived.
struct EndEdit {
  HWND from;
  UINT_PTR id;
  UINT mask;
  int item, subItem;
  bool hasText;
  std::string text;
  LPARAM param;
  int year = 0, month = 0, day = 0;  // of the calendar's date
};

// Copies text and date by value, because what the notification points to need only last until its
// sender gets control back.
EndEdit Copy(LPARAM l) {
  const auto* info = reinterpret_cast<const NMLVDISPINFO*>(l);
  EndEdit e{info->hdr.hwndFrom,
            info->hdr.idFrom,
            info->item.mask,
            info->item.iItem,
            info->item.iSubItem,
            info->item.pszText != nullptr,
            info->item.pszText ? info->item.pszText : "",
            info->item.lParam};
  // The mask decides what lParam is. With LVIF_PARAM it points to a date; the drop-down list and
  // the colour picker send plain numbers there, such as 11 or a colour, which must not be followed
  // as a pointer.
  if (info->item.mask & LVIF_PARAM) {
    const auto* date = reinterpret_cast<const COleDateTime*>(info->item.lParam);
    e.year = date->GetYear();
    e.month = date->GetMonth();
    e.day = date->GetDay();
  }
  return e;
}

// Keeps the end-of-edit notifications that reach it (before anything is reflected).
template <class Base>
class EndEditRecorder : public Base {
 public:
  // In order of arrival. A test that starts a second edit clears it first, so that its counts
  // cover that edit alone.
  std::vector<EndEdit> ends;

 protected:
  // Records first and then passes the message on unchanged, so the base class still does its own
  // work with it, such as writing the new text into the cell.
  LRESULT WindowProc(UINT message, WPARAM w, LPARAM l) override {
    if (message == WM_NOTIFY && reinterpret_cast<const NMHDR*>(l)->code == LVN_ENDLABELEDIT) ends.push_back(Copy(l));
    return Base::WindowProc(message, w, l);
  }
};

// A popup parent holding a report list of three rows and four columns. Both windows record,
// because the editors report to different places: the drop-down list's notification is read from
// the parent, those of the calendar and the colour picker from the list.
class InPlaceEditorsTest : public UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    ASSERT_TRUE(parent_.CreateEx(0, nullptr, "Eltern", WS_POPUP | WS_VISIBLE, CRect(100, 100, 500, 400), nullptr, 0));
    ASSERT_TRUE(
        list_.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_EDITLABELS, CRect(10, 10, 330, 200), &parent_, 55));
    list_.InsertColumn(0, "Name", LVCFMT_LEFT, 120);
    list_.InsertColumn(1, "Format", LVCFMT_LEFT, 100);
    // Column 2 is among the drop-down columns below, yet at 9 pixels it is too narrow for an
    // editor, so the refusal comes from its width alone.
    list_.InsertColumn(2, "Schmal", LVCFMT_LEFT, 9);
    list_.InsertColumn(3, "Rest", LVCFMT_LEFT, 40);
    for (const char* name : {"Karte", "Brief", "Poster"}) list_.InsertItem(list_.GetItemCount(), name);
    // Lower case, while the choice reads "A5": the preselection has to match without regard to
    // case.
    list_.SetItemText(0, 1, "a5");
    list_.SetItemText(1, 1, "Unbekannt");
    list_.m_strList = {"A4", "A5", "Letter"};
    // Runs parallel to m_strList: choosing "Letter", index 2, reports the value 1, and "A5", index
    // 1, reports 11.
    list_.m_dwaItems = {9, 11, 1};
    list_.m_dwaDropDownCols = {1, 2};
    ui::Pump();
  }
  // Looks the editor up by its child id, so null means that none is open at the moment.
  CComboBox* OpenEditor() { return static_cast<CComboBox*>(list_.GetDlgItem(IDC_INPLACE_LIST)); }
  // Adds up the widths of the columns before the cell, starting from the row's left edge: for
  // column 1 that is 120 + 4, four pixels inside the cell. The row's left edge moves with
  // horizontal scrolling, so the point follows the cell.
  CPoint CellPoint(int item, int column) {
    CRect r;
    list_.GetItemRect(item, &r, LVIR_BOUNDS);
    int x = r.left;
    for (int c = 0; c < column; ++c) x += list_.GetColumnWidth(c);
    return CPoint(x + 4, r.CenterPoint().y);
  }

  EndEditRecorder<CWnd> parent_;
  EndEditRecorder<CCBListCtrl> list_;
};

TEST_F(InPlaceEditorsTest, FirstClickSelectsSecondOpensWithTheCellText) {
  // The row has no focus yet, so this click only gives it the focus. The editor opens on a click
  // into a row that already has it.
  ui::Click(&list_, CellPoint(0, 1));
  EXPECT_TRUE(list_.GetItemState(0, LVIS_FOCUSED) & LVIS_FOCUSED);
  EXPECT_EQ(OpenEditor(), nullptr);
  ui::Pump();
  ui::Click(&list_, CellPoint(0, 1));
  CComboBox* editor = OpenEditor();
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->GetCurSel(), 1);  // "a5" is the choice "A5"
  EXPECT_EQ(editor->GetCount(), 3);

  // Choosing "Letter" and leaving writes it into the cell.
  editor->SetCurSel(2);
  // Taking the focus away ends the edit; there is no separate call to commit.
  list_.SetFocus();
  ui::Pump();
  EXPECT_EQ(list_.GetItemText(0, 1), "Letter");
  ASSERT_EQ(parent_.ends.size(), 1u);
  const EndEdit& e = parent_.ends[0];
  EXPECT_EQ(e.from, list_.GetSafeHwnd());  // sent by the owner's parent's child: the owner
  EXPECT_EQ(e.id, IDC_INPLACE_LIST);       // with the list's own id
  EXPECT_EQ(e.text, "Letter");
  EXPECT_EQ(e.param, 1);
  EXPECT_EQ(e.item, 0);
  EXPECT_EQ(e.subItem, 1);
  ui::Pump();
  EXPECT_EQ(OpenEditor(), nullptr);  // closed and gone
}

TEST_F(InPlaceEditorsTest, UnknownTextPreselectsNothingAndNarrowColumnsNeverOpen) {
  // Selecting and focusing the row beforehand stands in for the first click, so a single click
  // opens the editor.
  list_.SetItemState(1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  ui::Click(&list_, CellPoint(1, 1));
  CComboBox* editor = OpenEditor();
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->GetCurSel(), CB_ERR);
  list_.SetFocus();  // without a selection: closed without a word
  ui::Pump();
  EXPECT_TRUE(parent_.ends.empty());
  EXPECT_EQ(list_.GetItemText(1, 1), "Unbekannt");

  EXPECT_EQ(list_.ShowInPlaceList(0, 2, list_.m_strList, list_.m_dwaItems, 0), nullptr);  // 9 pixels
  EXPECT_EQ(list_.ShowInPlaceList(0, 7, list_.m_strList, list_.m_dwaItems, 0), nullptr);  // no such column
}

TEST_F(InPlaceEditorsTest, EscapeInTheOpenListCancels) {
  list_.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  // The last argument is the index of the preselected choice: 1 is "A5", whose value 11 arrives
  // even with the cancelled edit.
  CInPlaceList* editor = list_.ShowInPlaceList(0, 1, list_.m_strList, list_.m_dwaItems, 1);
  ASSERT_NE(editor, nullptr);
  ui::Pump();
  editor->ShowDropDown(TRUE);
  ui::Pump();
  // Escape as the editor's message filter sees it: it is taken, and it closes the list.
  MSG escape{editor->GetSafeHwnd(), WM_KEYDOWN, VK_ESCAPE, 1, 0, POINT{0, 0}};
  EXPECT_TRUE(editor->PreTranslateMessage(&escape));
  ui::Pump();
  list_.SetFocus();
  ui::Pump();
  ASSERT_EQ(parent_.ends.size(), 1u);
  // A null text, not an empty one, marks the cancel; the list then leaves the cell as it was.
  EXPECT_FALSE(parent_.ends[0].hasText);
  EXPECT_EQ(parent_.ends[0].param, 11);
  EXPECT_EQ(list_.GetItemText(0, 1), "a5");  // cancel leaves the text
}

TEST_F(InPlaceEditorsTest, CellScrolledOffToTheLeftIsScrolledInFirst) {
  // Column 1 now begins 600 pixels in, while the list is 320 wide, so the cell lies outside the
  // visible part until the list scrolls. The editor's left edge must then fall inside the client
  // area.
  list_.SetColumnWidth(0, 600);
  list_.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  CInPlaceList* editor = list_.ShowInPlaceList(0, 1, list_.m_strList, list_.m_dwaItems, 0);
  ASSERT_NE(editor, nullptr);
  CRect r;
  editor->GetWindowRect(&r);
  // The window rectangle comes in screen coordinates and has to be converted before it can be
  // compared with the client area.
  list_.ScreenToClient(&r);
  CRect client;
  list_.GetClientRect(&client);
  EXPECT_GE(r.left, 0);
  EXPECT_LT(r.left, client.right);
  list_.SetFocus();
  ui::Pump();
}

// Dates read German under any locale of the process: "06.12.2026", never "6 Dec 2026".
TEST(UserDates, AreGermanWhateverTheLocaleOfTheProcess) {
  kv::EnsureUiApplication();
  for (const char* locale : {"C", "en_US", "fr_FR", "de_DE"}) {
    kv::SetUserLocale(locale);
    // SYSTEMTIME puts the day of the week between month and day: the 0 is Sunday and the 6 is the
    // day.
    const SYSTEMTIME nikolaus{2026, 12, 0, 6, 0, 0, 0, 0};
    EXPECT_EQ(kv::FormatUserDate(nikolaus), "06.12.2026") << locale;
    SYSTEMTIME read{};
    ASSERT_TRUE(kv::ParseUserDate("24.12.2026", read)) << locale;
    EXPECT_EQ((std::vector<int>{read.wYear, read.wMonth, read.wDay}), (std::vector<int>{2026, 12, 24})) << locale;
    // A month name is refused even under en_US, where it would be the usual form.
    EXPECT_FALSE(kv::ParseUserDate("Dec 24, 2026", read)) << locale;
  }
  // The locale outlives the test, so it is set back for those that run later in the same process.
  kv::SetUserLocale("C");
}

TEST_F(InPlaceEditorsTest, CalendarCommitsAChosenDayInTheUsersFormat) {
  kv::SetUserLocale("de_DE");
  auto* calendar = new CInPlaceCalendar(2, 1);
  ASSERT_TRUE(calendar->Create(WS_CHILD | WS_VISIBLE, CRect(10, 10, 250, 190), &list_, 77));
  const SYSTEMTIME christmas{2026, 12, 4, 24, 0, 0, 0, 0};
  calendar->SetCurSel(&christmas);
  // Built by hand in place of a real click on a day. It goes to the list as the calendar's parent,
  // and the recorder passes over it, because its code is not LVN_ENDLABELEDIT.
  NMSELCHANGE chosen{};
  chosen.nmhdr = NMHDR{calendar->GetSafeHwnd(), 77, MCN_SELECT};
  chosen.stSelStart = chosen.stSelEnd = christmas;
  list_.SendMessage(WM_NOTIFY, 77, LPARAM(&chosen));  // the calendar tells of the click
  ui::Pump();
  ASSERT_EQ(list_.ends.size(), 1u);
  const EndEdit& e = list_.ends[0];
  EXPECT_EQ(e.text, "24.12.2026");
  // Both bits are set, and with LVIF_PARAM the date travels along with the text. That is what
  // fills year, month and day in the recorded copy.
  EXPECT_EQ(e.mask, UINT(LVIF_TEXT | LVIF_PARAM));
  EXPECT_EQ(e.from, list_.GetSafeHwnd());
  // The list's own id, not the 77 of the calendar: the notification looks as if the list itself
  // had ended a label edit.
  EXPECT_EQ(e.id, 55u);
  EXPECT_EQ((std::vector<int>{e.year, e.month, e.day}), (std::vector<int>{2026, 12, 24}));

  // Enter alone reports cancel.
  list_.ends.clear();
  auto* second = new CInPlaceCalendar(0, 1);
  ASSERT_TRUE(second->Create(WS_CHILD | WS_VISIBLE, CRect(10, 10, 250, 190), &list_, 78));
  // Setting the day from code does not count as choosing it. Only the MCN_SELECT notification
  // commits, so Enter finds nothing to report.
  second->SetCurSel(&christmas);
  ui::Pump();
  second->SetFocus();
  ui::Key(VK_RETURN);
  ui::Pump();
  ASSERT_EQ(list_.ends.size(), 1u);
  EXPECT_FALSE(list_.ends[0].hasText);
  kv::SetUserLocale("C");
}

TEST_F(InPlaceEditorsTest, ColorPickerSendsItsColourEvenWhenCancelled) {
  int item = 1, subItem = 1;
  COLORREF color = RGB(10, 20, 30);
  auto* picker = new CInPlaceColorPicker(item, subItem, color);
  ASSERT_TRUE(picker->Create(CPoint(150, 150), color, &list_));
  picker->SetFocus();
  ui::Pump();
  ui::Key(VK_ESCAPE);
  ui::Pump();
  ASSERT_FALSE(list_.ends.empty());
  const EndEdit& e = list_.ends[0];
  // The missing text marks the cancel although lParam still carries the starting colour, so a
  // receiver has to look at the text before it takes the colour.
  EXPECT_FALSE(e.hasText);
  EXPECT_EQ(COLORREF(e.param), RGB(10, 20, 30));
  EXPECT_EQ(e.item, 1);
  EXPECT_EQ(e.id, 55u);
}

}  // namespace

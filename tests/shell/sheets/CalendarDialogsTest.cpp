// The properties of calendar objects: a year text's dialog edits the object live and OK
// makes one undo step of it; a month calendar's property sheet turns what its pages
// changed into one undo step.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "calendar/CalendarCommands.h"
#include "calendar/DrawMonth.h"
#include "calendar/DrawYear.h"
#include "calendar/HolidayManager.h"
#include "editor/TextFormat.h"
#include "platform/gfx/FontResolver.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/ListBox.h"
#include "tables/TableLayoutInfo.h"
#include "ui/ColorPicker.h"
#include "shell/sheets/DrawMonthPropertySheet.h"
#include "shell/properties/YearPropertiesDlg.h"
#include "tests/shell/support/EditingViewFixture.h"

namespace calendar_dialogs_test {

using namespace kv::uitest;

// The dialog shown now, once it has become the active window.
template <class Dialog>
Dialog* Active() {
  // Callers run this inside a WhenModal callback, where the dialog may still be on its way to the
  // front. If the wait runs out, the second cast yields null, which the callers catch with
  // ASSERT_NE.
  WaitFor([] { return dynamic_cast<Dialog*>(CWnd::GetActiveWindow()) != nullptr; }, 3000);
  return dynamic_cast<Dialog*>(CWnd::GetActiveWindow());
}

// Setting the selection from code sends no CBN_SELCHANGE, so the message is sent by hand with the
// control id, the notification code and the list's handle, as the combo box does for a user. The
// ASSERT here leaves just this helper, not the calling test.
void ChooseItem(CDialog& dialog, UINT id, int index) {
  auto* list = static_cast<CComboBox*>(dialog.GetDlgItem(int(id)));
  ASSERT_NE(list, nullptr);
  list->SetCurSel(index);
  dialog.SendMessage(WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), LPARAM(list->m_hWnd));
}

// The button state is set before BN_CLICKED goes out, because the handler reads the state as it
// finds it and CheckDlgButton notifies nobody. The id must belong to a control of this dialog.
void Check(CDialog& dialog, UINT id, bool on) {
  dialog.CheckDlgButton(int(id), on ? BST_CHECKED : BST_UNCHECKED);
  dialog.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(dialog.GetDlgItem(int(id))->m_hWnd));
}

// Gives an empty string for a missing list as well as for no selection, so a comparison with a
// real entry fails cleanly in both cases.
std::string Selected(CDialog& dialog, UINT id) {
  auto* list = static_cast<CComboBox*>(dialog.GetDlgItem(int(id)));
  return list && list->GetCurSel() >= 0 ? list->GetLBText(list->GetCurSel()) : std::string();
}

// The display text is the year with its format and separator applied. It is a different thing from
// GetText, which the cancel test compares separately.
std::string Shown(const CDrawYear& year) {
  std::string text;
  year.GetDisplayText(text);
  return text;
}

// Adds a holiday manager to the editing view and puts one selected calendar object on the sheet
// per test. The manager's current year is what new year objects and the month page show, so a test
// that needs another year changes it before opening the dialog.
class CalendarDialogsTest : public kv::test::EditingViewFixture {
 protected:
  void SetUp() override {
    EditingViewFixture::SetUp();
    holidays_ = std::make_unique<CHolidayManager>();
    holidays_->SetCurrentCountry(1, false);
    // The year text test expects "2025" from this line.
    // TheMonthPageWritesItsControlsIntoTheWorkingCopy replaces it with 2009.
    holidays_->SetCurrentYear(2025, false);
    holidays_->CreateDefaultTypes();
  }
  void TearDown() override {
    // The reverse of SetUp: the view and its calendar objects are torn down while the holiday
    // manager still exists.
    EditingViewFixture::TearDown();
    holidays_.reset();
  }
  CDrawYear* AddYear() {
    auto object = std::make_unique<CDrawYear>(CRect(100, 100, 400, 200));
    // The raw pointer is taken before the move, since the sheet owns the object afterwards. It
    // stays usable for as long as the object is on the sheet.
    CDrawYear* raw = object.get();
    Sheet()->AddObject(std::move(object), true);
    raw->PrepareContent();
    // The new object becomes the sole selection, so that OnProperties opens the dialog of this
    // object.
    view_->ClearSelection();
    view_->SelectDrawObj(raw, false);
    return raw;
  }
  CDrawMonth* AddMonth() {
    // The rectangle has its centre at (300, 250), the point the double click test aims at. The
    // year object's centre is (250, 150) in the same way.
    auto object = std::make_unique<CDrawMonth>(CRect(100, 100, 500, 400), 1, 1);
    CDrawMonth* raw = object.get();
    Sheet()->AddObject(std::move(object), true);
    raw->PrepareContent();
    view_->ClearSelection();
    view_->SelectDrawObj(raw, false);
    return raw;
  }
  std::unique_ptr<CHolidayManager> holidays_;
};

TEST_F(CalendarDialogsTest, AYearTextsDialogIsOneUndoStepAndCancelRestoresExactly) {
  CDrawYear* year = AddYear();
  ASSERT_EQ(Shown(*year), "2025");
  // The stored text and the year's position in it are kept as well as the display text, because a
  // cancel could bring back the same display while leaving either of them changed.
  const std::string textBefore = year->GetText();
  const int posBefore = year->GetYearPos();
  std::string caption;
  std::string whileOpen;
  // The callback has to be registered before the double click: opening the dialog blocks until it
  // is closed, so nothing after that call could reach it.
  WhenModal([&] {
    auto* dialog = Active<CYearPropertiesDlg>();
    ASSERT_NE(dialog, nullptr);
    caption = dialog->GetWindowText();
    ChooseItem(*dialog, IDC_TEXTFMT_FORMAT, 1);
    // With format 1 the year 2025 reads MMXXV. Separator 3 is the hyphen and goes between the
    // letters, four of them for five letters: M-M-X-X-V.
    ChooseItem(*dialog, IDC_YEAR_SEPARATOR, 3);
    // Read before EndDialog, so the text can come from nothing but the live edit.
    whileOpen = Shown(*year);
    dialog->EndDialog(IDOK);
  });
  DoubleClick(Screen(At(250, 150)));
  Pump();
  EXPECT_EQ(caption, "Jahr-Eigenschaften");
  EXPECT_EQ(whileOpen, "M-M-X-X-V") << "the dialog edits the year live";
  EXPECT_EQ(Shown(*year), "M-M-X-X-V");
  // Counted after OK, so that the undo below must lower it by exactly one while taking back two
  // changes.
  const unsigned steps = undo_.GetUndoCount();
  view_->OnEditUndo();
  EXPECT_EQ(Shown(*year), "2025") << "one step takes format and separator back";
  EXPECT_EQ(undo_.GetUndoCount(), steps - 1);
  view_->OnEditRedo();
  EXPECT_EQ(Shown(*year), "M-M-X-X-V");

  // Cancel after changing text, format and separator leaves the object as it was.
  view_->OnEditUndo();
  const unsigned before = undo_.GetUndoCount();
  WhenModal([&] {
    auto* dialog = Active<CYearPropertiesDlg>();
    ASSERT_NE(dialog, nullptr);
    ChooseItem(*dialog, IDC_TEXTFMT_FORMAT, 1);
    // Separator 5 is "=", another one than in the first round, so a leftover of either round would
    // show in the text. As the dialog edits live, cancelling has to put the old values back.
    ChooseItem(*dialog, IDC_YEAR_SEPARATOR, 5);
    dialog->EndDialog(IDCANCEL);
  });
  // The second way into the same dialog: the properties command on the selection instead of a
  // double click.
  view_->OnProperties();
  Pump();
  EXPECT_EQ(Shown(*year), "2025");
  EXPECT_EQ(year->GetFormatType(), 0);
  EXPECT_EQ(year->GetSeparatorType(), 0);
  EXPECT_EQ(year->GetText(), textBefore);
  EXPECT_EQ(year->GetYearPos(), posBefore);
  EXPECT_EQ(undo_.GetUndoCount(), before);
}

TEST_F(CalendarDialogsTest, TheYearDialogListsTheSeparatorsAndShowsTheMarker) {
  CDrawYear* year = AddYear();
  // The dialog is built directly on the object, so its controls can be read by reference without
  // looking for the active window.
  CYearPropertiesDlg dialog(year, view_, view_);
  WhenModal([&] {
    auto* list = static_cast<CComboBox*>(dialog.GetDlgItem(IDC_YEAR_SEPARATOR));
    ASSERT_NE(list, nullptr);
    // An ASSERT, because the entries up to index 5 are read next and need the six items to be
    // there.
    ASSERT_EQ(list->GetCount(), 6);
    EXPECT_EQ(list->GetLBText(0), "<Keine>");
    EXPECT_EQ(list->GetLBText(1), "< Leerzeichen>");
    EXPECT_EQ(list->GetLBText(5), "=");
    auto* formats = static_cast<CComboBox*>(dialog.GetDlgItem(IDC_TEXTFMT_FORMAT));
    ASSERT_NE(formats, nullptr);
    EXPECT_EQ(formats->GetLBText(1), "römisch");
    // The edit field holds the text with a marker in place of the digits. The marker is searched
    // for rather than compared, so other text around it does not matter.
    EXPECT_NE(dialog.GetDlgItemText(IDC_TEXTFMT_TEXT).find("<Jahr>"), std::string::npos);
    dialog.EndDialog(IDCANCEL);
  });
  dialog.DoModal();
}

// ---- month calendars

TEST_F(CalendarDialogsTest, ADoubleClickedMonthOpensItsSheetAndOkIsOneUndoStep) {
  CDrawMonth* month = AddMonth();
  // Both start values differ from what the dialog will choose (1 becomes 0, 0 becomes 5), so a
  // choice that got lost cannot pass unnoticed.
  month->SetStartWeekDay(1);
  month->SetMPhDisplay(0);
  std::string caption;
  std::string tab;
  WhenModal([&] {
    auto* sheet = Active<CDrawMonthPropertySheet>();
    ASSERT_NE(sheet, nullptr);
    caption = sheet->GetWindowText();
    CMonthObjectPropertyPage& page = sheet->GetMonthPage();
    tab = page.GetWindowText();
    ChooseItem(page, IDC_MONTH_STARTDAY, 0);
    ChooseItem(page, IDC_MONTH_MOONPHASE, 5);
    EXPECT_EQ(month->GetStartWeekDay(), 1) << "the pages edit a working copy";
    // OK goes through the sheet and not through EndDialog, because applying the pages is what
    // carries the working copy's changes to the calendar.
    sheet->PressButton(PSBTN_OK);
  });
  // Counted before the sheet opens: two changed settings on one page must add a single step.
  const unsigned before = undo_.GetUndoCount();
  DoubleClick(Screen(At(300, 250)));
  Pump();
  EXPECT_EQ(caption, "Eigenschaften - Monat");
  EXPECT_EQ(tab, "Objekt-Layout");
  EXPECT_EQ(month->GetStartWeekDay(), 0);
  EXPECT_EQ(month->GetMPhDisplay(), 5);
  EXPECT_EQ(undo_.GetUndoCount(), before + 1);
  view_->OnEditUndo();
  EXPECT_EQ(month->GetStartWeekDay(), 1);
  EXPECT_EQ(month->GetMPhDisplay(), 0);
  view_->OnEditRedo();
  EXPECT_EQ(month->GetStartWeekDay(), 0);
  EXPECT_EQ(month->GetMPhDisplay(), 5);

  // Cancel leaves no step and the calendar as it is.
  const unsigned steps = undo_.GetUndoCount();
  WhenModal([&] {
    auto* sheet = Active<CDrawMonthPropertySheet>();
    ASSERT_NE(sheet, nullptr);
    // The redo above left the start day at 0. Choosing 3 and cancelling must leave it there, as
    // the choice touches the working copy alone.
    ChooseItem(sheet->GetMonthPage(), IDC_MONTH_STARTDAY, 3);
    sheet->PressButton(PSBTN_CANCEL);
  });
  view_->OnProperties();
  Pump();
  EXPECT_EQ(month->GetStartWeekDay(), 0);
  EXPECT_EQ(undo_.GetUndoCount(), steps);
}

TEST_F(CalendarDialogsTest, TheSheetBuildsItsCommandsOnceTheLastChangedPageApplied) {
  CDrawMonth* month = AddMonth();
  month->SetMonthDate(COleDateTime(2025, 1, 1, 0, 0, 0));
  // Nothing reported: applying builds nothing.
  {
    // The clone is declared before the sheet, so it is destroyed after it. The sheet works on the
    // plain pointer and does not outlive the copy in this block.
    std::unique_ptr<CDrawObj> clone = month->Clone();
    auto* copy = static_cast<CDrawMonth*>(clone.get());
    // The copy does differ from the calendar here, but no page has reported a change. The missing
    // report alone keeps the apply from building a step.
    copy->SetOrientation(1);
    CDrawMonthPropertySheet sheet(copy, month, view_, IDS_MONTH_PROPERTIES);
    const unsigned before = undo_.GetUndoCount();
    sheet.OnPageApplied(1);
    EXPECT_EQ(undo_.GetUndoCount(), before);
    EXPECT_EQ(month->GetOrientation(), 0);
  }
  // Two pages changed: the first apply waits, the second builds one step for both.
  {
    std::unique_ptr<CDrawObj> clone = month->Clone();
    auto* copy = static_cast<CDrawMonth*>(clone.get());
    CDrawMonthPropertySheet sheet(copy, month, view_, IDS_MONTH_PROPERTIES);
    const unsigned before = undo_.GetUndoCount();
    sheet.OnPageChanged(1);
    sheet.OnPageChanged(2);
    // Page 1 reports a second time. The pending list keeps one entry per page, so the three
    // reports give {1, 2}.
    sheet.OnPageChanged(1);
    EXPECT_EQ(sheet.GetPendingPages(), (std::vector<int>{1, 2}));
    // The copy is changed after the reports, which makes no difference: the calendar and the copy
    // are compared when the last pending page applies.
    copy->SetMonthDate(COleDateTime(2025, 3, 1, 0, 0, 0));
    copy->SetBorderLayout(6);
    // Applying page 1 leaves page 2 outstanding, so the border layout of the calendar is still 0.
    // Applying page 2 empties the list and carries over date and border layout together.
    sheet.OnPageApplied(1);
    EXPECT_EQ(undo_.GetUndoCount(), before);
    EXPECT_EQ(month->GetBorderLayout(), 0);
    sheet.OnPageApplied(2);
    EXPECT_EQ(undo_.GetUndoCount(), before + 1);
    EXPECT_EQ(month->GetBorderLayout(), 6);
    EXPECT_EQ(month->GetMonthObject()->GetDate().GetMonth(), 3);
    sheet.OnPageApplied(3);
    EXPECT_EQ(undo_.GetUndoCount(), before + 1) << "a later apply finds nothing pending";
    EXPECT_FALSE(sheet.IsChanged());
  }
  // The month went to the command as a clone: the working copy is gone, undo still works.
  view_->OnEditUndo();
  EXPECT_EQ(month->GetMonthObject()->GetDate().GetMonth(), 1);
  EXPECT_EQ(month->GetBorderLayout(), 0);
  view_->OnEditRedo();
  EXPECT_EQ(month->GetMonthObject()->GetDate().GetMonth(), 3);
  // A pen that differs only in the second width word gives no border command (the
  // format lists, compared by identity, still give theirs).
  {
    std::unique_ptr<CDrawObj> clone = month->Clone();
    auto* copy = static_cast<CDrawMonth*>(clone.get());
    const LOGPEN old = month->GetBorder();
    LOGPEN pen = old;
    // GDI uses just the x part of a pen's width and ignores y. Were a border command built for
    // this difference, the calendar would come out with y raised by 7.
    pen.lopnWidth.y += 7;
    copy->SetBorder(pen);
    CDrawMonthPropertySheet sheet(copy, month, view_, IDS_MONTH_PROPERTIES);
    sheet.OnPageChanged(1);
    sheet.OnPageApplied(1);
    EXPECT_EQ(month->GetBorder().lopnWidth.y, old.lopnWidth.y);
  }
}

TEST_F(CalendarDialogsTest, TheMonthPageWritesItsControlsIntoTheWorkingCopy) {
  holidays_->SetCurrentYear(2009, false);
  CDrawMonth* month = AddMonth();
  // The date says 2008 while the manager says 2009. The page is expected to show 2009, so its year
  // field follows the manager and not the calendar's own date.
  month->SetMonthDate(COleDateTime(2008, 1, 1, 0, 0, 0));
  month->SetBorderLayout(4);
  month->SetOrientation(0);
  month->SetWeekHeaderAlign(1);
  std::unique_ptr<CDrawObj> clone = month->Clone();
  auto* copy = static_cast<CDrawMonth*>(clone.get());
  CDrawMonthPropertySheet sheet(copy, month, view_, IDS_MONTH_PROPERTIES);
  WhenModal([&] {
    CMonthObjectPropertyPage& page = sheet.GetMonthPage();
    EXPECT_EQ(page.GetDlgItemText(IDC_MONTH_YEAR), "2009");
    EXPECT_EQ(Selected(page, IDC_MONTH_MONTH), "Januar");
    // The list counts from 0, so index 2 is March. Choosing it writes a whole date into the copy,
    // the first of that month in the year shown: 1 January 2008 becomes 1 March 2009.
    ChooseItem(page, IDC_MONTH_MONTH, 2);
    const COleDateTime date = copy->GetMonthObject()->GetDate();
    EXPECT_EQ(date.GetYear(), 2009);
    EXPECT_EQ(date.GetMonth(), 3);
    EXPECT_EQ(date.GetDay(), 1);
    // The frame boxes switch single bits of the layout. Starting from 4, the grid adds 2 and gives
    // 6; taking the month frame away removes 4 and leaves 2.
    Check(page, IDC_MONTH_FRAME_GRID, true);
    EXPECT_EQ(copy->GetBorderLayout(), 6);
    Check(page, IDC_MONTH_FRAME_MONTH, false);
    EXPECT_EQ(copy->GetBorderLayout(), 2);
    EXPECT_EQ(Selected(page, IDC_MONTH_WEEKDAYALIGN), "Unten");
    // The alignment value 1 stays as it is, but its list is labelled anew for the orientation:
    // what reads "Unten" at orientation 0 reads "Rechts" at orientation 1.
    ChooseItem(page, IDC_MONTH_ORIENTATION, 1);
    EXPECT_EQ(Selected(page, IDC_MONTH_WEEKDAYALIGN), "Rechts");
    EXPECT_EQ(copy->GetOrientation(), 1);
    // Four controls were changed, yet their page stands in the list once.
    EXPECT_EQ(sheet.GetPendingPages(), (std::vector<int>{1}));
    EXPECT_EQ(month->GetBorderLayout(), 4) << "the calendar waits for the apply";
    sheet.PressButton(PSBTN_CANCEL);
  });
  // The callback above runs inside this call, so its expectations are checked here and the
  // calendar is compared afterwards.
  EXPECT_EQ(sheet.DoModal(), IDCANCEL);
  EXPECT_EQ(month->GetOrientation(), 0);
}

// A format whose face is not installed shows the face its text is drawn in, not an empty
// "Schriftname" box; an installed face shows itself.
TEST_F(CalendarDialogsTest, TheCellsPageNamesTheFaceTheTextIsDrawnIn) {
  CDrawMonth* month = AddMonth();
  std::unique_ptr<CDrawObj> clone = month->Clone();
  auto* copy = static_cast<CDrawMonth*>(clone.get());
  CDrawMonthPropertySheet sheet(copy, month, view_, IDS_MONTH_PROPERTIES);
  WhenModal([&] {
    ASSERT_TRUE(sheet.SetActivePage(1));
    CMonthCellsPropertyPage& page = sheet.GetCellsPage();
    auto* types = static_cast<CListBox*>(page.GetDlgItem(IDC_CELLS_TYPES));
    ASSERT_NE(types, nullptr);
    ASSERT_GT(types->GetCount(), 0);
    // Each row carries its format as item data. Writing the face there directly allows a name that
    // the face list itself may not offer.
    auto* format = static_cast<CTextFormat*>(types->GetItemDataPtr(0));
    ASSERT_NE(format, nullptr);
    for (const std::string face : {"Gibtsnicht Grotesk", "DejaVu Sans"}) {
      format->SetFaceName(face);
      types->SetCurSel(0);
      // Setting the selection from code does not notify the page, so the message is sent to make
      // it read the changed format into its controls again.
      page.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_CELLS_TYPES, LBN_SELCHANGE), LPARAM(types->m_hWnd));
      const std::string shown = Selected(page, IDC_CELLS_FACE);
      EXPECT_FALSE(shown.empty()) << face;
      // Comparing with the resolver's answer keeps the test independent of the fonts installed on
      // the machine.
      EXPECT_EQ(shown, kv::ResolveFontFamily(face)) << face;
    }
    sheet.PressButton(PSBTN_CANCEL);
  });
  EXPECT_EQ(sheet.DoModal(), IDCANCEL);
}

// The colour boxes of the month sheet show their "Keine Füllung" or "Automatisch" whole
// beside their arrows.
TEST_F(CalendarDialogsTest, TheColourBoxesOfTheMonthSheetShowTheirTextsWhole) {
  CDrawMonth* month = AddMonth();
  std::unique_ptr<CDrawObj> clone = month->Clone();
  auto* copy = static_cast<CDrawMonth*>(clone.get());
  CDrawMonthPropertySheet sheet(copy, month, view_, IDS_MONTH_PROPERTIES);
  WhenModal([&] {
    int pickers = 0;
    for (int index = 0; index < sheet.GetPageCount(); ++index) {
      ASSERT_TRUE(sheet.SetActivePage(index));
      CWnd* page = sheet.GetActivePage();
      ASSERT_NE(page, nullptr);
      // Walks the direct children of the page. The cast picks out the colour boxes whatever their
      // ids are, so a newly added one is checked as well.
      for (CWnd* child = page->GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT))
        if (auto* picker = dynamic_cast<CColorPickerCtrl*>(child)) {
          ++pickers;
          EXPECT_EQ(picker->DefaultTextOverflowPx(), 0)
              << "page " << page->GetWindowText() << " control " << picker->GetDlgCtrlID();
        }
    }
    // Without this lower bound the test would also pass if the walk found no colour box at all.
    EXPECT_GE(pickers, 2);
    sheet.PressButton(PSBTN_CANCEL);
  });
  EXPECT_EQ(sheet.DoModal(), IDCANCEL);
}

TEST_F(CalendarDialogsTest, TheCellsPageKeepsOnlyFormatsThatDifferFromTheDayTypes) {
  CDrawMonth* month = AddMonth();
  std::unique_ptr<CDrawObj> clone = month->Clone();
  auto* copy = static_cast<CDrawMonth*>(clone.get());
  CDrawMonthPropertySheet sheet(copy, month, view_, IDS_MONTH_PROPERTIES);
  WhenModal([&] {
    ASSERT_TRUE(sheet.SetActivePage(1));
    CMonthCellsPropertyPage& page = sheet.GetCellsPage();
    EXPECT_EQ(page.GetWindowText(), "Layout Tagesmatrix");
    auto* types = static_cast<CListBox*>(page.GetDlgItem(IDC_CELLS_TYPES));
    ASSERT_NE(types, nullptr);
    ASSERT_GT(types->GetCount(), 0);
    std::vector<std::string> rows;
    for (int i = 0; i < types->GetCount(); ++i) rows.push_back(types->GetText(i));
    EXPECT_EQ(std::count(rows.begin(), rows.end(), "Unbekannt"), 0) << "the placeholder type has no row";
    EXPECT_EQ(std::count(rows.begin(), rows.end(), "Feiertag"), 1);
    // The type without a row still has its format, so there is one format more than there are
    // rows. A row number must not be taken for a format's position.
    EXPECT_EQ(page.GetFormats().GetCount(), int(rows.size()) + 1) << "but a format copy";
    // Only the switch changed: every format equals its type's, so the list stays null.
    Check(page, IDC_CELLS_GENERAL, true);
    // Applying keeps the sheet open, so the edits below come on top of a first undo step.
    ASSERT_TRUE(sheet.PressButton(PSBTN_APPLYNOW));
    const CDrawTableObjectInfo* info = copy->GetObjectInfo();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->GetTextFormats(), nullptr);
    EXPECT_FALSE(copy->GetOwnTextFormats());
    // Sizes: 13 typed is -46 and joins the list between 12 and 14; 100 adds nothing; 0 nothing.
    types->SetCurSel(0);
    page.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_CELLS_TYPES, LBN_SELCHANGE), LPARAM(types->m_hWnd));
    auto* sizes = static_cast<CComboBox*>(page.GetDlgItem(IDC_CELLS_SIZE));
    // The size is taken over when the field loses focus. Setting the text alone would leave the
    // format as it was, so the notification follows it.
    const auto type = [&](const std::string& text) {
      page.SetDlgItemText(IDC_CELLS_SIZE, text);
      page.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_CELLS_SIZE, CBN_KILLFOCUS), LPARAM(sizes->m_hWnd));
    };
    const auto* first = static_cast<const CTextFormat*>(types->GetItemDataPtr(0));
    const int items = sizes->GetCount();
    type("13");
    // The heights match tenths of a millimetre: 13 points are 13 * 254 / 72 = 45.86, rounded to
    // 46, and 100 points are 352.78, rounded to 353. The minus sign asks for the character height,
    // as usual in a LOGFONT.
    EXPECT_EQ(first->GetLogFont()->lfHeight, -46);
    ASSERT_EQ(sizes->GetCount(), items + 1);
    const int at = sizes->FindStringExact(-1, "13");
    // An ASSERT, since the entry before this one is read next and index 0 has none.
    ASSERT_GT(at, 0);
    EXPECT_EQ(sizes->GetLBText(at - 1), "12");
    EXPECT_EQ(sizes->GetLBText(at + 1), "14");
    type("100");
    EXPECT_EQ(first->GetLogFont()->lfHeight, -353);
    EXPECT_EQ(sizes->GetCount(), items + 1);
    // Zero is refused, so the height of the last accepted size, -353, must stay.
    type("0");
    EXPECT_EQ(first->GetLogFont()->lfHeight, -353);
    // Effects: "Relief" after "Hochgestellt" keeps the position bits.
    Check(page, 1028, true);
    Check(page, 1135, true);
    // 0x14 is 0x10 and 0x04 together, so the second click did not clear what the first one set.
    // The mask leaves the higher bits out of the comparison.
    EXPECT_EQ(first->GetTextEffect() & 0x3F, 0x14);
    sheet.PressButton(PSBTN_OK);
  });
  // Written below the callback but run before it, as the callback waits for DoModal.
  const unsigned before = undo_.GetUndoCount();
  EXPECT_EQ(sheet.DoModal(), IDOK);
  EXPECT_EQ(undo_.GetUndoCount(), before + 2) << "Übernehmen and OK make a step each";
  const CDrawTableObjectInfo* info = month->GetObjectInfo();
  ASSERT_NE(info, nullptr);
  ASSERT_NE(info->GetTextFormats(), nullptr) << "the edited format reached the calendar";
  // The first row's format was the sole one edited. The others still equal their day types and are
  // dropped, so the list holds one entry instead of one per row.
  EXPECT_EQ(info->GetTextFormats()->GetCount(), 1);
}

}  // namespace calendar_dialogs_test

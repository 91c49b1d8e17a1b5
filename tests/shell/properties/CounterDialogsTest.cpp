// The properties dialogs of page numbers and counters, driven offscreen: every change
// reaches the object at once, "Vorschau" decides what is applied and repainted, and the
// counter's controls follow the kind of its sequence.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "pageobjects/CharCounter.h"
#include "pageobjects/DateCounter.h"
#include "pageobjects/DoubleCounter.h"
#include "pageobjects/DrawCounter.h"
#include "pageobjects/DrawObjView.h"
#include "pageobjects/DrawSheetCounter.h"
#include "pageobjects/IntCounter.h"
#include "platform/Paths.h"
#include "platform/ui/UiTest.h"
#include "shell/editing/DrawTool.h"
#include "shell/properties/CounterInfoDlg.h"
#include "shell/properties/SheetCounterPropertiesDlg.h"
#include "tests/support/TestPaths.h"

namespace {

using namespace kv::uitest;

// The editing view as the dialogs see it: it only counts the repaints asked for.
class RepaintCountingView : public kv::DrawObjView {
 public:
  CPoint GetPageOrigin() const override { return {}; }
  CPoint& DragStart() override { return dragStart_; }
  bool IsTracking() const override { return false; }
  CDC* GetTrackerDC() override { return nullptr; }
  void ReleaseTrackerDC(CDC*) override {}
  // The object isn't looked at, so a test can tell that a repaint was asked for and how often, not
  // for which object.
  void InvalidateDrawObj(CDrawObj*) override { ++repaints; }
  int repaints = 0;

 private:
  CPoint dragStart_;
};

// An id that isn't in the dialog gives an empty vector instead of a crash, so the comparison in
// the test fails and shows what was expected.
std::vector<std::string> ListTexts(CWnd* dialog, UINT id) {
  auto* list = static_cast<CComboBox*>(dialog->GetDlgItem(int(id)));
  std::vector<std::string> texts;
  for (int i = 0; list && i < list->GetCount(); ++i) texts.push_back(list->GetLBText(i));
  return texts;
}

// What a user's choice in a drop-down list does: the selection, then the notification.
void Choose(CDialog& dialog, UINT id, int index) {
  // SetCurSel changes the selection without telling the parent, as in the Windows API. Without the
  // WM_COMMAND sent by hand the dialog's handler would not run and the object would keep its old
  // value.
  auto* list = static_cast<CComboBox*>(dialog.GetDlgItem(int(id)));
  // A failed ASSERT leaves this helper but not the test that called it; the checks after the call
  // still run.
  ASSERT_NE(list, nullptr);
  list->SetCurSel(index);
  dialog.SendMessage(WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), LPARAM(list->m_hWnd));
}

void ClickControl(CDialog& dialog, UINT id) { Click(dialog.GetDlgItem(int(id)), CPoint(4, 4)); }

// A click on the upper arrow of an up-down control.
void ClickUp(CDialog& dialog, UINT id) {
  // The control must exist: the pointer is used unchecked.
  CWnd* spin = dialog.GetDlgItem(int(id));
  CRect rect;
  spin->GetClientRect(&rect);
  // A quarter of the height lies in the middle of the upper arrow: with a control 20 high the
  // click lands at y = 5, and the lower arrow starts at 10.
  Click(spin, CPoint(rect.Width() / 2, rect.Height() / 4));
}

class CounterDialogsTest : public testing::Test {
 protected:
  void SetUp() override {
    kv::EnsureUiApplication();
    // The eye dropper's pictures come from the program's resources.
    kv::SetProgramFolder(kv::test::BinDir());
  }
  // Runs after the test body, when the dialogs and counters local to it are already destroyed.
  void TearDown() override { Pump(); }
  // Googletest builds a new fixture for each test, so the repaint count starts at 0 every time.
  RepaintCountingView view;
};

TEST_F(CounterDialogsTest, PageNumberDialogAppliesEveryChangeAtOnce) {
  CDrawSheetCounter number(CRect(0, 0, 800, 150));
  number.SetCounterText("Seite ");
  // 6 is the length of "Seite ", so the number stands behind the text; the marker checked below
  // sits at the same place.
  number.SetCounterPos(6);
  // Heights are in tenths of a millimetre: 120 of them are 12 mm, or 12 / 25.4 * 72 = 34 points, a
  // size the list doesn't have by itself.
  number.SetFontHeight(-120);
  // A tool other than the select tool, so that the check after closing can tell the former tool
  // given back from a mere reset.
  CDrawTool::SetCurrentToolId(CDrawTool::kTextTool);
  CSheetCounterPropertiesDlg dialog(&number, &view);
  // The callback has to be in place before DoModal, which doesn't return until the dialog ends. It
  // runs while the dialog is open and has to end it itself.
  WhenModal([&] {
    const std::vector<std::string> sizes = ListTexts(&dialog, IDC_TEXTFMT_SIZE);
    // Stops here when the list is too short, since the next lines index it up to 14.
    ASSERT_GE(sizes.size(), 17u);
    EXPECT_EQ(sizes[13], "34") << "the object's own size goes before the first larger one";
    EXPECT_EQ(sizes[14], "36");
    EXPECT_EQ(ListTexts(&dialog, IDC_TEXTFMT_FORMAT), (std::vector<std::string>{"arabisch", "römisch"}));
    EXPECT_EQ(ListTexts(&dialog, IDC_SHEETCOUNTER_TYPE),
              (std::vector<std::string>{"zeigt die aktuelle Seitenzahl", "zeigt die Gesamtseitenzahl der Zeitung"}));
    EXPECT_EQ(dialog.GetDlgItemText(IDC_TEXTFMT_TEXT), "Seite <Seitenzahlen>");
    SavePng(Grab(&dialog), ArtefactFolder() / "sheetcounterdialog.png");

    Choose(dialog, IDC_TEXTFMT_FORMAT, 1);
    EXPECT_EQ(number.GetFormatType(), 1);
    Choose(dialog, IDC_SHEETCOUNTER_TYPE, 1);
    EXPECT_EQ(number.GetCounterType(), 1);
    Choose(dialog, IDC_TEXTFMT_VALIGN, 2);
    // The index in the list is not the stored value: the third entry, index 2, is stored as 8.
    EXPECT_EQ(number.GetVAlign(), 8);
    ClickControl(dialog, IDC_TEXTFMT_RELIEF);
    ClickControl(dialog, IDC_TEXTFMT_DOUBLE_STRIKE);
    // Relief and double strike belong to different groups of effects, so the second click adds its
    // bit to the first one's: 4 | 128 = 132.
    EXPECT_EQ(number.GetTextEffect(), 4 | 128);
    // The state is read before the click and compared afterwards, so the test doesn't depend on
    // the default font being bold or not.
    const bool wasBold = number.IsBold();
    ClickControl(dialog, IDC_TEXTFMT_BOLD);
    EXPECT_NE(number.IsBold(), wasBold);
    EXPECT_GT(view.repaints, 0);

    // Typing in front of the marker moves the number's place.
    auto* edit = static_cast<CEdit*>(dialog.GetDlgItem(IDC_TEXTFMT_TEXT));
    edit->SetFocus();
    // An empty selection at 0 puts the caret in front of the whole text, so typing inserts and
    // replaces nothing.
    edit->SetSel(0, 0);
    Type("S.");
    EXPECT_EQ(number.GetCounterText(), "S.Seite ");
    // Two characters were typed in front of the marker, so its place moves from 6 to 8. The stored
    // text has no marker in it, as the line above shows.
    EXPECT_EQ(number.GetCounterPos(), 8);

    // Without "Vorschau" every control still applies, rotation and "Angepasst" too (else
    // OK would drop them); only the repaints wait.
    ClickControl(dialog, IDC_TEXTFMT_PREVIEW);
    // Taken after the click on "Vorschau", so that a repaint caused by the switch itself doesn't
    // count against the changes that follow.
    const int repaints = view.repaints;
    // Setting the text of an edit field raises its change notification, so the rotation applies
    // without Enter or a loss of focus.
    dialog.SetDlgItemText(IDC_TEXTFMT_ROTATION, "450");
    ClickControl(dialog, IDC_TEXTFMT_FITTED);
    EXPECT_EQ(number.GetAngle(), 450);
    EXPECT_TRUE(number.IsJustified());
    const bool wasItalic = number.IsItalic();
    ClickControl(dialog, IDC_TEXTFMT_ITALIC);
    EXPECT_NE(number.IsItalic(), wasItalic);
    EXPECT_EQ(view.repaints, repaints);

    // The eye dropper takes the tool while it is on and gives its colour to the text.
    ClickControl(dialog, IDC_TEXTFMT_EYEDROPPER);
    EXPECT_TRUE(dialog.IsEyeDropperActive());
    EXPECT_EQ(CDrawTool::GetCurrentToolId(), 12);
    // Stands for a click on the page: the picked colour arrives as a COLORREF in the LPARAM.
    dialog.SendMessage(WM_EYEDROPPER_COLOR, 0, LPARAM(0x00336699));
    EXPECT_EQ(number.GetFillColor(), 0x00336699u) << "the picked colour applies without \"Vorschau\" too";
    EXPECT_EQ(view.repaints, repaints);
    dialog.EndDialog(IDCANCEL);
  });
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_EQ(CDrawTool::GetCurrentToolId(), CDrawTool::kTextTool) << "closing gives the tool back";
  // The current tool is static and outlives this test; left at the text tool it would reach the
  // tests that run after it.
  CDrawTool::SetCurrentToolId(CDrawTool::kSelectTool);
}

TEST_F(CounterDialogsTest, DecimalStepsMoveByTheFormatsDecimals) {
  auto sequence = std::make_unique<CDoubleCounter>();
  // Step, start and current value are set apart from each other; start and current value are equal
  // here, so that their common change below can be seen.
  sequence->SetStep(0.5);
  sequence->SetStartValue(1.5);
  sequence->SetValue(1.5);
  CDrawCounter counter(CRect(0, 0, 800, 150), std::move(sequence));
  counter.SetCounterText("Nr. ");
  counter.SetCounterPos(4);
  // The counter owns the sequence after the move, so it is fetched back from there. The cast is
  // right because a CDoubleCounter was put in above.
  auto* decimal = static_cast<CDoubleCounter*>(counter.GetCounter());
  CCounterInfoDlg dialog(&counter, &view);
  WhenModal([&] {
    EXPECT_EQ(dialog.GetDlgItemText(IDC_TEXTFMT_TEXT), "Nr. <Zähler>");
    SavePng(Grab(&dialog), ArtefactFolder() / "counterdialog_decimal.png");
    EXPECT_EQ(ListTexts(&dialog, IDC_TEXTFMT_FORMAT), (std::vector<std::string>{"1-stellig", "2-stellig", "3-stellig"}));
    auto* stepSpin = static_cast<CSpinButtonCtrl*>(dialog.GetDlgItem(IDC_COUNTER_STEP_SPIN));
    // Values the range can't have, so that a call which fills in nothing fails the check of the
    // lower end.
    int lower = -1, upper = -1;
    stepSpin->GetRange32(lower, upper);
    EXPECT_EQ(lower, 0);
    EXPECT_EQ(upper, 100);
    // The up-down control counts in whole numbers, so the step is scaled by the decimals of the
    // format: with one decimal 0.5 is position 5, and the upper end 100 means 10.0.
    EXPECT_EQ(stepSpin->GetPos32(), 5);
    EXPECT_EQ(dialog.GetDlgItemText(IDC_COUNTER_STEP), "0.5");
    EXPECT_EQ(dialog.GetDlgItemText(IDC_COUNTER_START), "1.5");

    // One click moves the position from 5 to 6, which is written back as 0.6.
    ClickUp(dialog, IDC_COUNTER_STEP_SPIN);
    EXPECT_EQ(dialog.GetDlgItemText(IDC_COUNTER_STEP), "0.6");
    EXPECT_DOUBLE_EQ(decimal->GetStep(), 0.6);
    ClickUp(dialog, IDC_COUNTER_START_SPIN);
    EXPECT_DOUBLE_EQ(decimal->GetStartValue(), 1.6);
    // A new start value also becomes the current value, so the counter begins again at 1.6.
    EXPECT_DOUBLE_EQ(decimal->GetValue(), 1.6);

    // The second format has two decimals. The step stays 0.6, but its position must be scaled
    // anew, from 6 to 60, and the upper end goes from 100 to 1000, which is still 10. With the old
    // scale the next click would move by the wrong amount.
    Choose(dialog, IDC_TEXTFMT_FORMAT, 1);
    EXPECT_EQ(decimal->GetFormatType(), 1);
    EXPECT_EQ(stepSpin->GetPos32(), 60);
    stepSpin->GetRange32(lower, upper);
    EXPECT_EQ(upper, 1000);
    dialog.EndDialog(IDCANCEL);
  });
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
}

TEST_F(CounterDialogsTest, TheControlsFollowTheKindOfTheSequence) {
  // Letters: the list in place of the start value, lower case, choosing sets both letters.
  {
    auto sequence = std::make_unique<CCharCounter>();
    // Start and current letter differ, so the test can tell which of the two the list shows: it is
    // the start letter, "c".
    sequence->SetStartChar('C');
    sequence->SetChar('E');
    CDrawCounter counter(CRect(0, 0, 800, 150), std::move(sequence));
    auto* letters = static_cast<CCharCounter*>(counter.GetCounter());
    CCounterInfoDlg dialog(&counter, &view);
    WhenModal([&] {
      EXPECT_FALSE(dialog.GetDlgItem(IDC_COUNTER_START)->IsWindowVisible());
      EXPECT_TRUE(dialog.GetDlgItem(IDC_COUNTER_LETTER)->IsWindowVisible());
      auto* list = static_cast<CComboBox*>(dialog.GetDlgItem(IDC_COUNTER_LETTER));
      EXPECT_EQ(list->GetCount(), 26);
      EXPECT_EQ(list->GetLBText(list->GetCurSel()), "c");
      // The list begins with "a" at index 0, so index 5 is "f".
      Choose(dialog, IDC_COUNTER_LETTER, 5);
      EXPECT_EQ(letters->GetStartChar(), 'f');
      EXPECT_EQ(letters->GetChar(), 'f');
      dialog.EndDialog(IDCANCEL);
    });
    dialog.DoModal();
  }
  // Dates: the picker shows the current date; a picked day becomes start and current date.
  {
    auto sequence = std::make_unique<CDateCounter>();
    // Start and current date differ in the day, so a picker showing the 28th can't have taken the
    // start date.
    sequence->SetStartDate(COleDateTime(2008, 2, 1, 0, 0, 0));
    sequence->SetDate(COleDateTime(2008, 2, 28, 0, 0, 0));
    sequence->SetFormatType(5);
    CDrawCounter counter(CRect(0, 0, 800, 150), std::move(sequence));
    auto* dates = static_cast<CDateCounter*>(counter.GetCounter());
    CCounterInfoDlg dialog(&counter, &view);
    WhenModal([&] {
      auto* picker = static_cast<CDateTimeCtrl*>(dialog.GetDlgItem(IDC_COUNTER_DATE));
      ASSERT_TRUE(picker->IsWindowVisible());
      SavePng(Grab(&dialog), ArtefactFolder() / "counterdialog_date.png");
      EXPECT_FALSE(dialog.GetDlgItem(IDC_COUNTER_START)->IsWindowVisible());
      SYSTEMTIME shown{};
      picker->GetTime(&shown);
      EXPECT_EQ(shown.wYear, 2008);
      EXPECT_EQ(shown.wMonth, 2);
      EXPECT_EQ(shown.wDay, 28);
      auto* formats = static_cast<CComboBox*>(dialog.GetDlgItem(IDC_TEXTFMT_FORMAT));
      EXPECT_EQ(formats->GetLBText(formats->GetCurSel()), "TT.MM.JJJJ");
      NMDATETIMECHANGE change{};
      // The notification the picker sends to its parent after a user's choice, built by hand:
      // window, control id and code in the header, the new date behind it.
      change.nmhdr = NMHDR{picker->m_hWnd, IDC_COUNTER_DATE, DTN_DATETIMECHANGE};
      // The third member of SYSTEMTIME is the day of the week, left at 0; the 15 after it is the
      // day of the month.
      change.st = SYSTEMTIME{2009, 3, 0, 15, 0, 0, 0, 0};
      // SendMessage returns after the handler has run, so the structure may live on the stack.
      dialog.SendMessage(WM_NOTIFY, IDC_COUNTER_DATE, LPARAM(&change));
      EXPECT_EQ(dates->GetStartDate().GetDay(), 15);
      EXPECT_EQ(dates->GetDate().GetMonth(), 3);
      EXPECT_EQ(counter.GetCounter()->GetText(), "15.03.2009");
      dialog.SetDlgItemText(IDC_COUNTER_STEP, "7");
      EXPECT_EQ(dates->GetStep(), 7);
      dialog.EndDialog(IDCANCEL);
    });
    dialog.DoModal();
  }
  // Integers: typed step and start value; an empty text changes nothing.
  {
    CDrawCounter counter(CRect(0, 0, 800, 150), std::make_unique<CIntCounter>());
    auto* numbers = static_cast<CIntCounter*>(counter.GetCounter());
    CCounterInfoDlg dialog(&counter, &view);
    WhenModal([&] {
      EXPECT_EQ(ListTexts(&dialog, IDC_TEXTFMT_FORMAT), (std::vector<std::string>{"arabisch", "römisch"}));
      dialog.SetDlgItemText(IDC_COUNTER_STEP, "3");
      // Set to 12 and then emptied: the start value must still be 12 afterwards, not 0. A user who
      // clears the field to type a new number passes through this state.
      dialog.SetDlgItemText(IDC_COUNTER_START, "12");
      dialog.SetDlgItemText(IDC_COUNTER_START, "");
      EXPECT_EQ(numbers->GetStep(), 3);
      EXPECT_EQ(numbers->GetStartValue(), 12);
      // The text comes from the current value, so this also shows that the typed start value was
      // taken over as the current one.
      EXPECT_EQ(counter.GetCounter()->GetText(), "12");
      Choose(dialog, IDC_TEXTFMT_FORMAT, 1);
      EXPECT_EQ(counter.GetCounter()->GetText(), "XII");
      dialog.EndDialog(IDCANCEL);
    });
    dialog.DoModal();
  }
  // No sequence: the text still edits, the counter controls change nothing.
  {
    // Built without a sequence, so GetCounter has none to give and the handlers of the step, start
    // and format controls must do without it.
    CDrawCounter counter(CRect(0, 0, 800, 150));
    counter.SetCounterText("Los");
    CCounterInfoDlg dialog(&counter, &view);
    WhenModal([&] {
      dialog.SetDlgItemText(IDC_COUNTER_STEP, "3");
      // No place was set for the number, so the marker stands at the front.
      EXPECT_EQ(dialog.GetDlgItemText(IDC_TEXTFMT_TEXT), "<Zähler>Los");
      dialog.EndDialog(IDCANCEL);
    });
    dialog.DoModal();
    // The marker belongs to the edit field and must not find its way into the stored text.
    EXPECT_EQ(counter.GetCounterText(), "Los");
  }
}

}  // namespace

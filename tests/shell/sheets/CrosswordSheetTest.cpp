// The property sheet of a crossword: a click takes the table under the mouse, a double
// click opens the sheet on the page that fits; the word list, the generated grids and
// the answer format edit a working copy that becomes one undo step.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/MessageBox.h"
#include "platform/Text.h"
#include "platform/gfx/GdiDefs.h"
#include "platform/ui/ComboBox.h"
#include "puzzles/CrosswordTable.h"
#include "puzzles/CrosswordsObject.h"
#include "puzzles/DrawCrosswords.h"
#include "shell/sheets/DrawCrosswordsPropertySheet.h"
#include "tables/TableBackground.h"
#include "ui/ColorPicker.h"
#include "ui/ColorPopup.h"
#include "tests/shell/support/EditingViewFixture.h"
#include "tests/support/ShownTextFaults.h"

namespace crossword_sheet_test {

using namespace kv::uitest;

// An empty result stands for a missing list or for no selection.
std::string Selected(CDialog& page, UINT id) {
  auto* list = static_cast<CComboBox*>(page.GetDlgItem(int(id)));
  return list && list->GetCurSel() >= 0 ? list->GetLBText(list->GetCurSel()) : std::string();
}

// Sends the page what a button sends when it is clicked, without needing the mouse or a visible
// button.
void Press(CDialog& page, UINT id) {
  page.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(page.GetDlgItem(int(id))->m_hWnd));
}

// What the list shows, row by row: "number|answer|question".
std::vector<std::string> Rows(CHintDefListCtrl& list) {
  std::vector<std::string> rows;
  // The list has the number in column 0, the answer in column 1 and the question in column 2.
  // OnListEdit uses the same column numbers.
  for (int i = 0; i < list.GetItemCount(); ++i)
    rows.push_back(list.GetItemText(i, 0) + "|" + list.GetItemText(i, 1) + "|" + list.GetItemText(i, 2));
  return rows;
}

// Puts a crossword with one generated grid on the sheet and runs its property sheet on a working
// copy. In the names used here, "hints" are the answers and their grid, while "defs" are the
// questions and their list.
class CrosswordSheetTest : public kv::test::EditingViewFixture {
 protected:
  // A crossword of 10 × `columns` holding one word, by default the one a new crossword
  // starts with.
  CDrawCrosswords* AddCrossword(int columns = 10, const std::string& answer = "Antwort") {
    auto crossword = std::make_unique<CDrawCrosswords>(CRect(100, 100, 700, 700));
    // EXPECT and not ASSERT, because gtest's fatal checks return without a value and so cannot
    // stand in a function that returns a pointer.
    EXPECT_TRUE(crossword->PrepareContent());
    CCrosswordsObject* generator = crossword->GetGenerator();
    // The size and the words have to be in place before Generate, which lays the words out in a
    // grid of that size.
    generator->SetRows(10);
    generator->SetColumns(columns);
    generator->AddItem(answer, "Frage");
    // Generate hands back the index of the new grid through this variable. The grid must then be
    // made the current one and the crossword rebuilt before the drawn tables match it.
    int index = -1;
    EXPECT_TRUE(generator->Generate(index));
    generator->SetCurrentTable(index);
    EXPECT_TRUE(crossword->Rebuild(false));
    // Taken before the move; from then on the sheet owns the crossword.
    CDrawCrosswords* raw = crossword.get();
    Sheet()->AddObject(std::move(crossword), true);
    view_->ClearSelection();
    return raw;
  }
  // Runs `work` on the sheet of `crossword` (a working copy of it), then OK.
  template <class Work>
  void RunSheet(CDrawCrosswords* crossword, UINT page, Work work) {
    // The copy is declared before the sheet, so it is still there when the sheet is destroyed.
    std::unique_ptr<CDrawObj> clone = crossword->Clone();
    auto* copy = static_cast<CDrawCrosswords*>(clone.get());
    CDrawCrosswordsPropertySheet sheet(copy, crossword, view_, page);
    WhenModal([&] {
      // The work also gets the copy's generator, so it can see what the pages wrote before the
      // crossword itself is changed.
      work(sheet, *copy->GetGenerator());
      // Pressed after the work has returned. The work must therefore leave values its pages
      // accept, because a page that refuses to apply keeps the sheet open.
      sheet.PressButton(PSBTN_OK);
    });
    // Blocks until the sheet is closed. When RunSheet returns, the crossword holds the changes and
    // the undo step exists.
    sheet.DoModal();
  }
};

// Every page of the sheet shows its texts whole: all tabs in their row, and the colour
// boxes' "Keine Füllung" among the other texts.
TEST_F(CrosswordSheetTest, EveryPageShowsItsTextsWhole) {
  CDrawCrosswords* crossword = AddCrossword();
  std::vector<std::string> faults;
  RunSheet(crossword, 0, [&](CDrawCrosswordsPropertySheet& sheet, CCrosswordsObject&) {
    for (int i = 0; i < sheet.GetPageCount(); ++i) {
      ASSERT_TRUE(sheet.SetActivePage(i));
      // Lets the page just activated handle its waiting messages before its texts are measured.
      Pump();
      // The faults of the pages collect in one list, so a failing run names them together instead
      // of stopping at the first page.
      kv::test::FindShownTextFaults(sheet.GetActivePage()->GetWindowText(), &sheet, faults);
    }
  });
  EXPECT_TRUE(faults.empty()) << kv::test::FaultReport(faults);
}

TEST_F(CrosswordSheetTest, AClickTakesTheGridAndADoubleClickOpensTheWordsThenTheGridFormat) {
  CDrawCrosswords* crossword = AddCrossword();
  // The rectangle belongs to the answer grid inside the crossword. Its centre hits that table,
  // which is why the click selects the table and not the crossword around it.
  const CRect grid = crossword->GetHintsTable()->GetRect();
  const CPoint inGrid((grid.left + grid.right) / 2, (grid.top + grid.bottom) / 2);
  Click(Screen(At(inGrid.x, inGrid.y)));
  Pump();
  EXPECT_EQ(view_->GetSelection(), (std::vector<CDrawObj*>{crossword->GetHintsTable()}));

  std::string caption, tab;
  std::vector<std::string> rows;
  WhenModal([&] {
    auto* sheet = dynamic_cast<CDrawCrosswordsPropertySheet*>(kv::test::ShownModalDialog());
    ASSERT_NE(sheet, nullptr);
    caption = sheet->GetWindowText();
    CHintsDefsPropertyPage& page = sheet->GetWordsPage();
    tab = page.GetWindowText();
    // The first word is "Antwort", so the two additions get the lowest free numbers, "Antwort1"
    // and "Antwort2", with questions numbered to match.
    page.OnAdd();
    page.OnAdd();
    rows = Rows(page.GetList());
    sheet->PressButton(PSBTN_OK);
  });
  const unsigned before = undo_.GetUndoCount();
  DoubleClick(Screen(At(inGrid.x, inGrid.y)));
  Pump();
  EXPECT_EQ(caption, "Titel-Liste");
  EXPECT_EQ(tab, "Fragen/Antworten") << "a crossword with only its first word opens on the words";
  EXPECT_EQ(rows, (std::vector<std::string>{"1|Antwort|Frage", "2|Antwort1|Frage1", "3|Antwort2|Frage2"}));
  // Read from the crossword on the sheet: OK has brought both new words over from the working
  // copy, in one step.
  EXPECT_EQ(crossword->GetGenerator()->GetWordCount(), 3);
  EXPECT_EQ(undo_.GetUndoCount(), before + 1);

  // Now it opens on the grid's format.
  std::string second;
  WhenModal([&] {
    auto* sheet = dynamic_cast<CDrawCrosswordsPropertySheet*>(kv::test::ShownModalDialog());
    ASSERT_NE(sheet, nullptr);
    // The page that is active when the sheet appears shows where it decided to start. With three
    // words it is the grid format and no longer the word list.
    second = sheet->GetActivePage() ? sheet->GetActivePage()->GetWindowText() : std::string();
    sheet->PressButton(PSBTN_CANCEL);
  });
  DoubleClick(Screen(At(inGrid.x, inGrid.y)));
  Pump();
  EXPECT_EQ(second, "Formatierung Antworten");
  // The cancelled second sheet added no step, so this undo reaches the two added words and the
  // count falls from 3 to 1.
  view_->OnEditUndo();
  EXPECT_EQ(crossword->GetGenerator()->GetWordCount(), 1);
}

TEST_F(CrosswordSheetTest, AnswersAreNumberedCheckedAgainstTheGridAndSizesAskBeforeDroppingGrids) {
  CDrawCrosswords* crossword = AddCrossword();
  // Records the message boxes that the pages raise and answers questions with the replies queued
  // beforehand.
  kv::MessageRecorder messages;
  RunSheet(crossword, 0, [&](CDrawCrosswordsPropertySheet& sheet, CCrosswordsObject& generator) {
    CHintsDefsPropertyPage& page = sheet.GetWordsPage();
    page.OnAdd();
    // A renamed "Antwort1" frees the number 1 again.
    EXPECT_TRUE(page.OnListEdit(1, 1, "Haus"));
    page.OnAdd();
    // The row number runs on to 3, while the name takes the freed number 1.
    EXPECT_EQ(Rows(page.GetList()).back(), "3|Antwort1|Frage1");
    // The duplicate is refused without a message: the two texts recorded below belong to the
    // answer that is too long and the empty question.
    EXPECT_FALSE(page.OnListEdit(1, 0, "Haus")) << "an answer that is there already";
    EXPECT_FALSE(page.OnListEdit(1, 0, "Kreuzwortra")) << "11 letters in 10 x 10";
    EXPECT_FALSE(page.OnListEdit(2, 0, ""));
    EXPECT_EQ(messages.Texts(),
              (std::vector<std::string>{
                  "Die Länge der Antwort darf nicht länger sein, als die Tabellengröße des Kreuzworträtsels.",
                  "Fragen/Antworten ohne Inhalt sind nicht zulässig!"}));
    EXPECT_TRUE(page.OnListEdit(2, 0, "Gebäude")) << "a question has no checks";
    EXPECT_EQ(generator.GetItemAt(0)->GetDefinition(), "Gebäude");
    // "Nein" to the size question: the old size and the grid stay.
    const int grids = generator.GetTableCount();
    ASSERT_GT(grids, 0);
    messages.Clear();
    // The reply has to be queued first, as the question comes up inside the SendMessage below and
    // waits for it there.
    messages.QueueAnswer(IDNO);
    page.SetDlgItemText(IDC_HINTDEF_COLUMNS, "12");
    // The size is taken over when the field loses focus, so the notification is sent after the
    // text is set.
    page.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_HINTDEF_COLUMNS, EN_KILLFOCUS),
                     LPARAM(page.GetDlgItem(IDC_HINTDEF_COLUMNS)->m_hWnd));
    EXPECT_EQ(messages.Messages().size(), 1u);
    EXPECT_EQ(page.GetDlgItemText(IDC_HINTDEF_COLUMNS), "10");
    EXPECT_EQ(generator.GetColumns(), 10);
    EXPECT_EQ(generator.GetTableCount(), grids);
    // 0 columns: the range message, and the field shows 10 again.
    messages.Clear();
    page.SetDlgItemText(IDC_HINTDEF_COLUMNS, "0");
    page.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_HINTDEF_COLUMNS, EN_KILLFOCUS),
                     LPARAM(page.GetDlgItem(IDC_HINTDEF_COLUMNS)->m_hWnd));
    // The recorder was cleared before, so a single text proves that 0 is turned down by its range
    // alone and the question about the grids is not asked.
    EXPECT_EQ(messages.Texts(), (std::vector<std::string>{"Geben Sie eine ganze Zahl zwischen 1 und 255 ein."}));
    EXPECT_EQ(page.GetDlgItemText(IDC_HINTDEF_COLUMNS), "10");
    // "Ja": 10 × 12, one fresh grid, and the 11 letters fit.
    messages.QueueAnswer(IDYES);
    page.SetDlgItemText(IDC_HINTDEF_COLUMNS, "12");
    page.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_HINTDEF_COLUMNS, EN_KILLFOCUS),
                     LPARAM(page.GetDlgItem(IDC_HINTDEF_COLUMNS)->m_hWnd));
    EXPECT_EQ(generator.GetColumns(), 12);
    // The grids of the old size are gone, and one has been generated for the new size.
    EXPECT_EQ(generator.GetTableCount(), 1);
    // The same answer was refused at 10 columns; its 11 letters are within 12.
    EXPECT_TRUE(page.OnListEdit(1, 0, "Kreuzwortra"));
  });
  CCrosswordsObject* generator = crossword->GetGenerator();
  EXPECT_EQ(generator->GetColumns(), 12);
  EXPECT_EQ(generator->GetItemAt(0)->GetHint(), "Kreuzwortra");
  // The edits replaced texts without adding rows: the first word and the two added ones remain.
  EXPECT_EQ(generator->GetWordCount(), 3);
}

TEST_F(CrosswordSheetTest, AnAnswerTheGridCannotTakeIsNamedOnBothPages) {
  // One row of ten: two answers without a common letter cannot both lie in it.
  CDrawCrosswords* crossword = AddCrossword(10, "Kreuzwort");
  // Set on the crossword itself before the sheet opens, so the working copy starts with one row.
  // The grid made by AddCrossword still comes from ten rows.
  crossword->GetGenerator()->SetRows(1);
  RunSheet(crossword, 0, [&](CDrawCrosswordsPropertySheet& sheet, CCrosswordsObject& generator) {
    CHintsDefsPropertyPage& page = sheet.GetWordsPage();
    EXPECT_EQ(page.GetDlgItemText(IDC_CROSSWORD_UNPLACED), "") << "one answer always fits";
    page.OnAdd();
    // The two answers have 9 and 6 letters. Side by side they need 15 cells, and the single row
    // has 10.
    EXPECT_TRUE(page.OnListEdit(1, 1, "Rätsel"));
    ASSERT_NE(generator.GetCurrentTable(), nullptr);
    const std::vector<std::string> left = generator.UnplacedAnswers(*generator.GetCurrentTable());
    ASSERT_EQ(left.size(), 1u);
    // Which of the two is left out depends on how the grid was generated, so either is accepted
    // and the messages below are built from the one found.
    EXPECT_TRUE(left[0] == "Kreuzwort" || left[0] == "Rätsel") << left[0];
    EXPECT_EQ(page.GetDlgItemText(IDC_CROSSWORD_UNPLACED), "Nicht untergebracht: " + left[0]);
    sheet.SetActivePage(1);
    EXPECT_EQ(sheet.GetGeneratorPage().GetDlgItemText(IDC_CROSSWORD_UNPLACED), "Nicht untergebracht: " + left[0]);
  });
}

TEST_F(CrosswordSheetTest, GridsKeepTheirLabelsUntilShownAgainAndApplyRefusesWithoutAGrid) {
  CDrawCrosswords* crossword = AddCrossword();
  kv::MessageRecorder messages;
  RunSheet(crossword, 1, [&](CDrawCrosswordsPropertySheet& sheet, CCrosswordsObject& generator) {
    CGenerateCrosswordsPropertyPage& page = sheet.GetGeneratorPage();
    EXPECT_EQ(page.GetWindowText(), "Kreuzworträtsel erzeugen");
    EXPECT_EQ(Selected(page, IDC_CROSSWORD_GRIDS), "Kreuzworträtsel 1");
    // The preview: numbers around the grid, letters in upper case.
    CGridCtrl& preview = page.GetPreview();
    // Ten rows of cells and the header row. Row 0 and column 0 carry the numbers, so the cells
    // themselves start at (1, 1).
    ASSERT_EQ(preview.GetRowCount(), 11);
    EXPECT_EQ(preview.GetItemText(0, 10), "10");
    EXPECT_EQ(preview.GetItemText(10, 0), "10");
    std::string letters;
    // Where the word lies and which way it runs is up to the generator. The letters are therefore
    // collected from the whole grid, empty cells adding nothing, and compared in sorted order.
    for (int r = 1; r <= 10; ++r)
      for (int c = 1; c <= 10; ++c) letters += preview.GetItemText(r, c);
    std::sort(letters.begin(), letters.end());
    std::string word = "ANTWORT";
    std::sort(word.begin(), word.end());
    EXPECT_EQ(letters, word);
    Press(page, IDC_CROSSWORD_NEW);
    Press(page, IDC_CROSSWORD_NEW);
    EXPECT_EQ(generator.GetTableCount(), 3);
    auto* grids = static_cast<CComboBox*>(page.GetDlgItem(IDC_CROSSWORD_GRIDS));
    // No notification follows, so the delete button must go by the list's current selection when
    // it is pressed.
    grids->SetCurSel(0);
    Press(page, IDC_CROSSWORD_DELETE);
    ASSERT_EQ(grids->GetCount(), 2);
    // Deleting the first of three grids leaves the labels 2 and 3 as they were.
    EXPECT_EQ(grids->GetLBText(0), "Kreuzworträtsel 2");
    EXPECT_EQ(grids->GetLBText(1), "Kreuzworträtsel 3");
    // Leaving the page and coming back fills the list afresh, and the two remaining grids are
    // numbered 1 and 2. The list pointer fetched earlier is used again, so the page keeps its
    // controls while it is hidden.
    ASSERT_TRUE(sheet.SetActivePage(0));
    ASSERT_TRUE(sheet.SetActivePage(1));
    EXPECT_EQ(grids->GetLBText(1), "Kreuzworträtsel 2");
    // A grid of one row holds no word: the words page refuses to apply.
    CHintsDefsPropertyPage& words = sheet.GetWordsPage();
    ASSERT_TRUE(sheet.SetActivePage(0));
    words.SetDlgItemText(IDC_HINTDEF_ROWS, "1");
    messages.QueueAnswer(IDYES);
    words.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_HINTDEF_ROWS, EN_KILLFOCUS),
                      LPARAM(words.GetDlgItem(IDC_HINTDEF_ROWS)->m_hWnd));
    EXPECT_EQ(generator.GetTableCount(), 0);
    // Drops the question about the size, so that the refusal is the one text left to compare.
    messages.Clear();
    EXPECT_FALSE(words.OnApply());
    EXPECT_EQ(messages.Texts(), (std::vector<std::string>{"Sie müssen die Kreuzworträtsel-Tabelle erst noch erzeugen!"}));
    // Back to ten rows, which makes a new grid. Without it the OK that RunSheet presses would meet
    // the same refusal.
    words.SetDlgItemText(IDC_HINTDEF_ROWS, "10");
    words.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_HINTDEF_ROWS, EN_KILLFOCUS),
                      LPARAM(words.GetDlgItem(IDC_HINTDEF_ROWS)->m_hWnd));
    EXPECT_EQ(generator.GetTableCount(), 1);
  });
  EXPECT_EQ(crossword->GetGenerator()->GetTableCount(), 1);
  EXPECT_EQ(crossword->GetGenerator()->GetRows(), 10);
}

// A question list dragged to the bottom of its side and generated again with eight words:
// OK tells how many of its lines no longer lie on the page.
TEST_F(CrosswordSheetTest, AQuestionListGeneratedPastItsPageSaysHowManyLinesLieOff) {
  CDrawCrosswords* crossword = AddCrossword();
  const CRect list = crossword->GetDefsTable()->GetRect();
  // Moves the list straight down until its bottom edge is at 1470. The check after it confirms
  // that the lines still lie on the page there, so what goes missing later comes from the new
  // words.
  crossword->GetDefsTable()->Offset(CSize(0, 1470 - list.bottom));
  ASSERT_EQ(crossword->CountQuestionLinesOffPage(), 0);
  kv::MessageRecorder messages;
  RunSheet(crossword, 1, [&](CDrawCrosswordsPropertySheet& sheet, CCrosswordsObject& generator) {
    // The words go straight into the working copy's generator, past the words page. The button
    // below then generates a grid and a question list with them.
    for (const char* answer : {"HAUS", "BAUM", "MOND", "ROSE", "SEE", "APFEL", "ESEL", "TAL"})
      generator.AddItem(answer, std::string("Frage zu ") + answer);
    Press(sheet.GetGeneratorPage(), IDC_CROSSWORD_NEW);
  });
  const int off = crossword->CountQuestionLinesOffPage();
  // With no line off the page there would be no message to compare, so the test stops here in that
  // case.
  ASSERT_GT(off, 0);
  ASSERT_EQ(messages.Texts().size(), 1u);
  const std::string told = messages.Texts()[0];
  // The number in the message must agree with the count taken from the finished crossword. The
  // sentence is searched for, since the message may go on after it.
  EXPECT_NE(told.find("Die Fragenliste des Kreuzworträtsels passt nicht auf die Seite: " + std::to_string(off) +
                      " Zeilen liegen außerhalb"),
            std::string::npos)
      << told;
}

TEST_F(CrosswordSheetTest, TheQuestionListOpensItsFormatWhichKeepsAPictureUntilAColourIsPicked) {
  CDrawCrosswords* crossword = AddCrossword();
  // A crossword with just its first word starts on the words page. The second word is needed for
  // the clicked table to decide between page 3 for the questions and page 2 for the grid.
  crossword->GetGenerator()->AddItem("Zweite", "Noch eine Frage");
  EXPECT_EQ(CDrawCrosswordsPropertySheet::StartPage(*crossword, crossword->GetDefsTable()), 3u);
  EXPECT_EQ(CDrawCrosswordsPropertySheet::StartPage(*crossword, crossword->GetHintsTable()), 2u);
  CTableBackground* background = crossword->GetGenerator()->GetDefsBackground();
  // Written to the crossword directly, so it makes no undo step and is already there when the
  // sheet clones it. The undos at the end therefore return to this picture.
  background->SetType(1);
  background->SetFilePath("/nirgends/fragen.png");
  crossword->GetGenerator()->SetDefsTextColor(0x123456);
  // A copy of the structure and not the pointer, which could not show the old height once the font
  // has changed.
  const LOGFONT before = *crossword->GetGenerator()->GetDefsFont();
  const unsigned steps = undo_.GetUndoCount();
  std::string tab;
  kv::MessageRecorder messages;
  RunSheet(crossword, 3, [&](CDrawCrosswordsPropertySheet& sheet, CCrosswordsObject& generator) {
    CDefsTablePropertyPage& page = sheet.GetDefsFormatPage();
    tab = sheet.GetActivePage() ? sheet.GetActivePage()->GetWindowText() : std::string();
    EXPECT_EQ(generator.GetDefsBackground()->GetType(), 1) << "opening changes nothing";
    // The rotation refuses 3600 and keeps the page.
    page.SetDlgItemText(IDC_DEFSFMT_ROTATION, "3600");
    EXPECT_FALSE(page.OnApply());
    EXPECT_EQ(messages.Texts(), (std::vector<std::string>{"Geben Sie eine ganze Zahl zwischen 0 und 3599 ein."}));
    // The refused value has to be replaced, because OK applies the page again and would be turned
    // down too.
    page.SetDlgItemText(IDC_DEFSFMT_ROTATION, "900");
    page.SetDlgItemText(1128, "13");
    page.SendMessage(WM_COMMAND, MAKEWPARAM(1128, CBN_EDITCHANGE), LPARAM(page.GetDlgItem(1128)->m_hWnd));
  });
  EXPECT_EQ(tab, "Format Fragen");
  CCrosswordsObject* generator = crossword->GetGenerator();
  // 13 points are 13 * 254 / 72 = 45.86 tenths of a millimetre, rounded to 46, with the minus sign
  // that marks a character height in a LOGFONT.
  EXPECT_EQ(generator->GetDefsFont()->lfHeight, -46);
  EXPECT_EQ(generator->GetDefsAngle(), 900);
  EXPECT_EQ(generator->GetDefsTextColor(), COLORREF(0x123456)) << "the text colour is written as shown";
  EXPECT_EQ(generator->GetDefsBackground()->GetType(), 1) << "no colour was picked: the picture stays";
  EXPECT_EQ(generator->GetDefsBackground()->GetFilePath(), "/nirgends/fragen.png");
  EXPECT_EQ(undo_.GetUndoCount(), steps + 1);

  // A colour picked turns the background into that colour.
  RunSheet(crossword, 3, [&](CDrawCrosswordsPropertySheet& sheet, CCrosswordsObject&) {
    CDefsTablePropertyPage& page = sheet.GetDefsFormatPage();
    auto* picker = static_cast<CColorPickerCtrl*>(page.GetDlgItem(IDC_DEFSFMT_BACK));
    // Setting the colour alone does not tell the page. The message after it reports the pick, with
    // the colour in the first parameter and the control id in the second.
    picker->SetColor(0x00FFFF);
    page.SendMessage(WM_PICKER_SELENDOK, 0x00FFFF, IDC_DEFSFMT_BACK);
  });
  EXPECT_EQ(crossword->GetGenerator()->GetDefsBackground()->GetType(), 0);
  // A COLORREF keeps red in its lowest byte, so 0x00FFFF is full red and green, which is yellow.
  EXPECT_EQ(crossword->GetGenerator()->GetDefsBackground()->GetColor(), COLORREF(0x00FFFF));
  // One undo for each of the two sheets: the first brings the picture back, the second the old
  // font height.
  view_->OnEditUndo();
  view_->OnEditUndo();
  EXPECT_EQ(crossword->GetGenerator()->GetDefsFont()->lfHeight, before.lfHeight);
  EXPECT_EQ(crossword->GetGenerator()->GetDefsBackground()->GetType(), 1);
}

// The preview writes umlauts in upper case too, keeps its header lines where they are and
// selects no cell; the answers' font keeps a long face name whole up to a letter.
TEST_F(CrosswordSheetTest, ThePreviewShowsUmlautsInCapitalsAndIsOnlyToBeLookedAt) {
  CDrawCrosswords* crossword = AddCrossword(10, "Bär");
  RunSheet(crossword, 1, [&](CDrawCrosswordsPropertySheet& sheet, CCrosswordsObject& generator) {
    CGenerateCrosswordsPropertyPage& page = sheet.GetGeneratorPage();
    auto* grids = static_cast<CComboBox*>(page.GetDlgItem(IDC_CROSSWORD_GRIDS));
    // The page is told to show the current grid explicitly, so the preview does not depend on what
    // it showed on opening.
    grids->SetCurSel(generator.GetCurrentTableIndex());
    page.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_CROSSWORD_GRIDS, CBN_SELCHANGE), LPARAM(grids->m_hWnd));
    CGridCtrl& preview = page.GetPreview();
    std::vector<std::string> letters;
    // Both loops start at 1 to leave out the header row and column, whose numbers would otherwise
    // count as letters.
    for (int r = 1; r < preview.GetRowCount(); ++r)
      for (int c = 1; c < preview.GetColumnCount(); ++c)
        if (!preview.GetItemText(r, c).empty()) letters.push_back(preview.GetItemText(r, c));
    std::sort(letters.begin(), letters.end());
    // The sort goes by bytes: the first byte of "Ä" in UTF-8 is above the ASCII letters, so it
    // comes last.
    EXPECT_EQ(letters, (std::vector<std::string>{"B", "R", "Ä"}));
    // The grid is on the page: a letter is ink on white, a cell without one is black.
    ASSERT_EQ(page.GetDlgItem(IDC_CROSSWORD_PREVIEW), &preview) << "the page shows no grid";
    EXPECT_TRUE(preview.IsWindowVisible());
    const Picture shot = Grab(&preview);
    for (int r = 1; r < preview.GetRowCount(); ++r)
      for (int c = 1; c < preview.GetColumnCount(); ++c) {
        const CRect cell = preview.GetCellRect(r, c);
        int dark = 0, all = 0;
        // Leaves out two pixels on each side, so that the grid lines do not count as part of the
        // cell.
        for (int y = cell.top + 2; y < cell.bottom - 2; ++y)
          for (int x = cell.left + 2; x < cell.right - 2; ++x, ++all) {
            const COLORREF at = shot.At(x, y);
            // A pixel counts as dark if its three channels add up to less than 288, an average
            // below 96 of 255.
            dark += GetRValue(at) + GetGValue(at) + GetBValue(at) < 3 * 96;
          }
        if (preview.GetItemText(r, c).empty())
          EXPECT_GT(dark, all * 9 / 10) << r << "," << c;
        else
          EXPECT_TRUE(dark > 0 && dark < all / 2) << r << "," << c << ": " << dark << " of " << all;
      }
    // A drag on the first column's right header line and a click into a cell.
    const CRect header = preview.GetCellRect(0, 1);
    const int width = preview.GetColumnWidth(1);
    // The press lands on the line between two header cells, where a grid usually lets a column be
    // resized. After moving 20 pixels to the right, the width must be the one read before.
    preview.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(header.right, header.top + 5));
    preview.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(header.right + 20, header.top + 5));
    preview.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(header.right + 20, header.top + 5));
    EXPECT_EQ(preview.GetColumnWidth(1), width);
    const CRect cell = preview.GetCellRect(2, 2);
    preview.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(cell.CenterPoint().x, cell.CenterPoint().y));
    preview.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(cell.CenterPoint().x, cell.CenterPoint().y));
    // Neither a selection nor a focus cell may come from the click, since the preview is there to
    // be looked at.
    EXPECT_FALSE(preview.IsCellSelected(2, 2));
    EXPECT_FALSE(preview.GetFocusCell().IsValid());
  });

  // A face name of more than 31 bytes whose cut would fall inside "Ü".
  const std::string face = "Schöne Schrift für Überschriften Ünd mehr";
  RunSheet(crossword, 2, [&](CDrawCrosswordsPropertySheet& sheet, CCrosswordsObject&) {
    CHintsTablePropertyPage& page = sheet.GetHintsFormatPage();
    auto* faces = static_cast<CComboBox*>(page.GetDlgItem(1126));
    // AddString returns the place where the name ended up, which in a sorted list need not be the
    // end.
    faces->SetCurSel(faces->AddString(face));
    page.SendMessage(WM_COMMAND, MAKEWPARAM(1126, CBN_SELCHANGE), LPARAM(faces->m_hWnd));
  });
  const std::string stored = kv::LogFontFaceName(*crossword->GetGenerator()->GetHintsFont());
  // A LOGFONT has room for 31 bytes of face name and a terminator, so this name has to be
  // shortened. The stored part must be valid UTF-8, not empty and the exact beginning of the full
  // name.
  EXPECT_TRUE(kv::IsValidUtf8(stored)) << stored;
  EXPECT_FALSE(stored.empty());
  EXPECT_EQ(face.compare(0, stored.size(), stored), 0) << stored;
}

}  // namespace crossword_sheet_test

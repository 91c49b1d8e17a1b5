// "Zellen Eigenschaften" from the table dialog: the text, border and background pages on
// the selected cells, Cancel back to the last apply, and cells that differ kept as they
// are unless the user changes that value.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/UiTest.h"
#include "tables/DrawTable.h"
#include "tables/DrawTablePropertiesDlg.h"
#include "tables/TableBackground.h"
#include "tables/TableCellPropertySheet.h"
#include "ui/ColorPicker.h"
#include "ui/ColorPopup.h"

namespace {

using namespace kv::uitest;

// Runs the cell property sheet on a live table dialog and checks the table's formats afterwards.
// Each test gives cells (0, 0) and (0, 1) their starting formats, lets RunSheet open the sheet
// modally on them, and acts inside it through a callback that must end the sheet. The dialog holds
// a pointer to the table, so the table is declared first and outlives it. Borders and fonts are
// read through Format, texts and backgrounds through Cell. The last test opens the sheet through
// the dialog's own commands instead.
struct OpenTable {
  OpenTable() : table(CRect(0, 0, 2310, 400), 2, 3), dialog(&table, [this] { ++repaints; }) {
    EXPECT_TRUE(dialog.Create(IDD_TABLE_PROPERTIES));
  }
  ~OpenTable() { dialog.DestroyWindow(); }
  CDrawTableCellInfo* Format(int row, int column) {
    return table.GetCellInfoOf(table.GetContent()->GetCell(row, column));
  }
  CTableCellContent* Cell(int row, int column) { return table.GetContent()->GetCell(row, column); }
  // Selects the grid cells of table row 0, columns 0 and 1, and runs the sheet on them:
  // `work` acts inside it and ends it.
  template <class Work>
  void RunSheet(Work work) {
    // Row 0 and column 0 of the grid are headers, so grid cells (1, 1) to (1, 2) are table cells
    // (0, 0) and (0, 1).
    dialog.GetGrid().SetSelectedRange(1, 1, 1, 2);
    CTableCellContent* first = Cell(0, 0);
    CDrawTablePropertiesDlg::CellSheetLists lists;
    std::unique_ptr<CTableCellPropertySheet> sheet = dialog.PrepareCellProperties(lists);
    ASSERT_NE(sheet, nullptr);
    ASSERT_EQ(lists.contents.size(), 2u);
    // The sheet must work on the table's own cell objects in selection order, so the pointers are
    // compared, not the texts.
    ASSERT_EQ(lists.contents.front(), first);
    // Queued before DoModal, which blocks until the sheet ends: work has to press a closing
    // button.
    WhenModal([&] { work(*sheet); });
    // Any result but IDOK counts as cancelled; what was applied earlier must survive that, which
    // FinishCellProperties settles from the flag and the lists.
    const bool cancelled = sheet->DoModal() != IDOK;
    dialog.FinishCellProperties(*sheet, lists, cancelled);
  }
  CDrawTable table;
  CDrawTablePropertiesDlg dialog;
  int repaints = 0;
};

// Sends only the click notification, as a button would to its parent. A mode button's check has to
// be set separately beforehand. The id must exist on the page, because its window handle is read.
void Press(CDialog& page, UINT id) {
  page.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(page.GetDlgItem(int(id))->m_hWnd));
}

// The two pens share the style but differ in width and colour, which is enough for a side to count
// as mixed.
constexpr LOGPEN kThinBlack{PS_SOLID, {1, 0}, 0};
constexpr LOGPEN kThickRed{PS_SOLID, {3, 0}, 0x0000FF};

// lopnWidth.y is left out because GDI ignores it for a pen's width.
bool SamePen(const LOGPEN& a, const LOGPEN& b) {
  return a.lopnStyle == b.lopnStyle && a.lopnWidth.x == b.lopnWidth.x && a.lopnColor == b.lopnColor;
}

}  // namespace

TEST(CellSheet, CancelRestoresTheBorderAndKeepsWhatWasApplied) {
  OpenTable open;
  // Formats number their sides 1 to 4, while the border page's GetSide counts from 0.
  for (int side = 1; side <= 4; ++side) {
    open.Format(0, 0)->SetBorder(side, LOGPEN{PS_NULL, {0, 0}, 0});
    open.Format(0, 1)->SetBorder(side, LOGPEN{PS_NULL, {0, 0}, 0});
  }
  // "outline" with no sample chosen gives no line; a sample chosen gives its line.
  std::string caption, tabs[3];
  open.RunSheet([&](CTableCellPropertySheet& sheet) {
    caption = sheet.GetWindowText();
    // Counting down leaves page 1, the border page, active for the press that follows.
    for (int i = 2; i >= 1; --i) {
      sheet.SetActivePage(i);
      tabs[i] = sheet.GetPage(i)->GetWindowText();
    }
    tabs[0] = sheet.GetPage(0)->GetWindowText();
    CTableCellBorderPropertyPage& page = sheet.GetBorderPage();
    Press(page, IDC_CELL_BORDER_OUTLINE);
    EXPECT_EQ(page.GetSide(0), 1);
    EXPECT_EQ(page.GetPicker().GetSelectedBorder(), nullptr) << "no side had a line";
    sheet.PressButton(PSBTN_CANCEL);
  });
  EXPECT_EQ(caption, "Zellen Eigenschaften");
  EXPECT_EQ(tabs[0], "Text");
  EXPECT_EQ(tabs[1], "Rand");
  EXPECT_EQ(tabs[2], "Hintergrund");
  EXPECT_EQ(open.Format(0, 0)->GetBorder(1).lopnStyle, PS_NULL);
  // Cancel without an apply must not mark the dialog as changed either.
  EXPECT_FALSE(open.dialog.IsModified());

  open.RunSheet([&](CTableCellPropertySheet& sheet) {
    sheet.SetActivePage(1);
    CTableCellBorderPropertyPage& page = sheet.GetBorderPage();
    Press(page, IDC_CELL_BORDER_OUTLINE);
    // The sample is picked after the outline is switched on, so the sides that are on take its
    // line.
    page.GetPicker().SelectBorder(kThickRed);
    sheet.PressButton(PSBTN_APPLYNOW);
    EXPECT_TRUE(sheet.WasApplied());
    // Changed again, then Cancel: the applied border stays.
    Press(page, IDC_CELL_BORDER_NONE);
    sheet.PressButton(PSBTN_CANCEL);
  });
  // The run ended in Cancel, yet both cells hold the applied pen, solid and 3 wide, and not the
  // later "none".
  for (int side = 1; side <= 4; ++side) {
    EXPECT_EQ(open.Format(0, 0)->GetBorder(side).lopnStyle, PS_SOLID) << side;
    EXPECT_EQ(open.Format(0, 1)->GetBorder(side).lopnWidth.x, 3) << side;
  }
  EXPECT_EQ(open.Format(1, 0)->GetBorder(1).lopnWidth.x, open.Format(1, 1)->GetBorder(1).lopnWidth.x)
      << "cells outside the selection are left alone";
  EXPECT_TRUE(open.dialog.IsModified());
  EXPECT_GT(open.repaints, 0);
}

// Weights 700 and 400 make bold mixed, so its button needs a third state meaning "leave alone".
// The font size is changed for both cells in the same run, which shows that one changed value does
// not carry the others with it.
TEST(CellSheet, MixedBoldStaysThreeStateAndThirteenPointsJoinTheList) {
  OpenTable open;
  LOGFONT bold = *open.Format(0, 0)->GetLogFont();
  bold.lfWeight = 700;
  open.Format(0, 0)->SetLogFont(bold);
  LOGFONT plain = *open.Format(0, 1)->GetLogFont();
  plain.lfWeight = 400;
  open.Format(0, 1)->SetLogFont(plain);
  // Only the second cell gets this fill, so a sheet that wrote back an unchosen colour would be
  // noticed.
  open.Format(0, 1)->SetFillColor(0x00FF00);
  UINT boldState = 0, boldType = 0;
  std::string before12, after12;
  open.RunSheet([&](CTableCellPropertySheet& sheet) {
    CTableCellTextPropertyPage& page = sheet.GetTextPage();
    auto* button = static_cast<CButton*>(page.GetDlgItem(1024));
    boldState = page.IsDlgButtonChecked(1024);
    boldType = button->GetButtonStyle() & BS_TYPEMASK;
    EXPECT_EQ(static_cast<CButton*>(page.GetDlgItem(1131))->GetButtonStyle() & BS_TYPEMASK, UINT(BS_AUTOCHECKBOX))
        << "a style the cells share gets a two-state button";
    page.SetDlgItemText(1128, "13");
    // Setting the text from code does not notify the page; typing would, so the edit notification
    // is sent by hand.
    page.SendMessage(WM_COMMAND, MAKEWPARAM(1128, CBN_EDITCHANGE), LPARAM(page.GetDlgItem(1128)->m_hWnd));
    sheet.PressButton(PSBTN_APPLYNOW);
    auto* sizes = static_cast<CComboBox*>(page.GetDlgItem(1128));
    const int at = sizes->GetCurSel();
    // Rules out both no selection (-1) and the first entry, since the entry before this one is
    // read next.
    ASSERT_GT(at, 0);
    EXPECT_EQ(sizes->GetLBText(at), "13");
    before12 = sizes->GetLBText(at - 1);
    after12 = sizes->GetLBText(at + 1);
    sheet.PressButton(PSBTN_OK);
  });
  EXPECT_EQ(boldState, UINT(BST_INDETERMINATE));
  EXPECT_EQ(boldType, UINT(BS_AUTO3STATE));
  EXPECT_EQ(before12, "12");
  EXPECT_EQ(after12, "14");
  // 13 points in tenths of a millimetre: 13 * 254 / 72 = 45.86, rounded to 46. The minus sign
  // makes it the character height instead of the cell height.
  EXPECT_EQ(open.Format(0, 0)->GetLogFont()->lfHeight, -46);
  EXPECT_EQ(open.Format(0, 1)->GetLogFont()->lfHeight, -46);
  EXPECT_EQ(open.Format(0, 0)->GetLogFont()->lfWeight, 700) << "a mixed style is left alone";
  EXPECT_EQ(open.Format(0, 1)->GetLogFont()->lfWeight, 400);
  EXPECT_EQ(open.Format(0, 1)->GetFillColor(), COLORREF(0x00FF00)) << "no colour was chosen";
}

TEST(CellSheet, DifferingBordersAndBackgroundsSurviveOkOnTheirShownPages) {
  OpenTable open;
  for (int side = 1; side <= 4; ++side) {
    open.Format(0, 0)->SetBorder(side, kThinBlack);
    open.Format(0, 1)->SetBorder(side, kThickRed);
  }
  auto colour = std::make_unique<CTableBackground>();
  colour->SetType(0);
  colour->SetColor(0x0000FF);
  // release() gives up the pointer, so the cell owns the background from here on.
  open.Cell(0, 0)->SetBackground(colour.release(), true);
  auto picture = std::make_unique<CTableBackground>();
  picture->SetType(1);
  // The test creates no such file; only the stored path is compared.
  picture->SetFilePath("/nirgends/bild.png");
  picture->SetHTile(true);
  open.Cell(0, 1)->SetBackground(picture.release(), true);
  int sides[4] = {};
  bool pictureChosen = false;
  open.RunSheet([&](CTableCellPropertySheet& sheet) {
    // Both pages are shown before OK, so their controls have been filled from the differing cells
    // when OK is handled. Pages never opened would prove less.
    sheet.SetActivePage(1);
    for (int side = 0; side < 4; ++side) sides[side] = sheet.GetBorderPage().GetSide(side);
    sheet.SetActivePage(2);
    pictureChosen = sheet.GetBackgroundPage().IsDlgButtonChecked(IDC_CELL_BACK_PICTURE_MODE) == BST_CHECKED;
    sheet.PressButton(PSBTN_OK);
  });
  for (int side = 0; side < 4; ++side) EXPECT_EQ(sides[side], 2) << "width and colour differ: mixed";
  EXPECT_TRUE(pictureChosen) << "kinds that differ show the picture choice";
  for (int side = 1; side <= 4; ++side) {
    // Each cell is compared with its own pen: OK must neither spread the first cell's border nor
    // merge the two.
    EXPECT_TRUE(SamePen(open.Format(0, 0)->GetBorder(side), kThinBlack)) << side;
    EXPECT_TRUE(SamePen(open.Format(0, 1)->GetBorder(side), kThickRed)) << side;
  }
  ASSERT_NE(open.Cell(0, 0)->GetBackground(), nullptr);
  EXPECT_EQ(open.Cell(0, 0)->GetBackground()->GetType(), 0);
  EXPECT_EQ(open.Cell(0, 0)->GetBackground()->GetColor(), COLORREF(0x0000FF));
  EXPECT_EQ(open.Cell(0, 1)->GetBackground()->GetType(), 1);
  EXPECT_EQ(open.Cell(0, 1)->GetBackground()->GetFilePath(), "/nirgends/bild.png");
  EXPECT_TRUE(open.Cell(0, 1)->GetBackground()->GetHTile());

  // A colour chosen on the background page reaches both cells as a colour background.
  open.RunSheet([&](CTableCellPropertySheet& sheet) {
    sheet.SetActivePage(2);
    CTableCellBackgroundPropertyPage& page = sheet.GetBackgroundPage();
    // The check is set first, then the click is reported, so the page finds the colour mode chosen
    // when it handles the click.
    page.CheckDlgButton(IDC_CELL_BACK_COLOR_MODE, BST_CHECKED);
    Press(page, IDC_CELL_BACK_COLOR_MODE);
    EXPECT_FALSE(page.GetDlgItem(IDC_CELL_BACK_PATH)->IsWindowEnabled());
    auto* picker = static_cast<CColorPickerCtrl*>(page.GetDlgItem(IDC_CELL_COLOR));
    picker->SetColor(0x00FFFF);
    // Setting the picker's colour is not yet a choice by the user; this message reports it to the
    // page.
    page.SendMessage(WM_PICKER_SELENDOK, 0x00FFFF, IDC_CELL_COLOR);
    sheet.PressButton(PSBTN_OK);
  });
  // The second cell was a picture until now, so its kind and path must go along with the colour.
  for (int column = 0; column < 2; ++column) {
    EXPECT_EQ(open.Cell(0, column)->GetBackground()->GetType(), 0) << column;
    EXPECT_EQ(open.Cell(0, column)->GetBackground()->GetColor(), COLORREF(0x00FFFF)) << column;
    EXPECT_EQ(open.Cell(0, column)->GetBackground()->GetFilePath(), "") << column;
  }
}

// Two modal loops are nested here: the outer callback runs inside the dialog, and each takeSheet
// runs inside a sheet opened from it.
TEST(CellSheet, TheButtonAndARowsMenuOpenItAndEscapeClosesTheSheetAlone) {
  CDrawTable table(CRect(0, 0, 2310, 400), 2, 3);
  CDrawTablePropertiesDlg dialog(&table, {});
  std::vector<std::string> sheets;
  bool dialogStayed = false;
  const auto takeSheet = [&] {
    CWnd* active = CWnd::GetActiveWindow();
    // With no active window an empty title is recorded, so the comparison at the end fails instead
    // of the test crashing.
    sheets.push_back(active ? active->GetWindowText() : std::string());
    Key(VK_ESCAPE);
  };
  WhenModal([&] {
    dialog.GetGrid().SetSelectedRange(1, 1, 1, 1);
    // Queued before the command, because SendMessage returns only after the sheet it opens has
    // closed.
    WhenModal(takeSheet);
    dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_TABLE_CELL_PROPERTIES, BN_CLICKED),
                       LPARAM(dialog.GetDlgItem(IDC_TABLE_CELL_PROPERTIES)->m_hWnd));
    // The row header's menu selects the row; its "Eigenschaften" opens the sheet too.
    EXPECT_EQ(dialog.PrepareContextMenu(2, 0), 631u);
    WhenModal(takeSheet);
    dialog.SendMessage(WM_COMMAND, MAKEWPARAM(32882, 0), 0);
    // Lets messages still waiting be handled, so an Escape that leaked through would have closed
    // the dialog before its visibility is read.
    Pump();
    dialogStayed = dialog.IsWindowVisible();
    // Escape would also end the dialog with IDCANCEL, so the result alone could not tell the two
    // apart; dialogStayed is taken first for that reason.
    dialog.EndDialog(IDCANCEL);
  });
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_EQ(sheets, (std::vector<std::string>{"Zellen Eigenschaften", "Zellen Eigenschaften"}));
  EXPECT_TRUE(dialogStayed) << "Escape belongs to the sheet";
}

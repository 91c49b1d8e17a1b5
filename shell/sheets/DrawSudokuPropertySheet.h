#pragma once
// The property sheet of a sudoku, "Eigenschaften - Sudoku": the layout page (fonts and
// colours of the two kinds of cells, the three kinds of lines, showing the solution) and
// the generator page (the puzzles, new ones and deleting, with a preview). The pages edit
// a working copy; once every page that reported an edit has applied, the sheet turns each
// difference into a command, all in one undo step.
#include <vector>

#include "editor/TextFormatList.h"
#include "platform/gfx/GdiDefs.h"
#include "platform/ui/GridCtrl.h"
#include "platform/ui/PropertySheet.h"
#include "shell/sheets/SheetChanges.h"
#include "ui/BorderPicker.h"
#include "ui/ColorPicker.h"

class CDrawSudoku;
class CTemplatesView;
class CTextFormat;

constexpr UINT IDS_SUDOKU_PROPERTIES = 645;
constexpr UINT IDD_SUDOKU_LAYOUT_PAGE = 6163;
constexpr UINT IDD_SUDOKU_OBJECT_PAGE = 6164;

// Page to sheet: applied (WM_USER+1000) and changed (WM_USER+1001), page number 1.
constexpr UINT WM_SUDOKUPAGE_APPLIED = WM_USER + 1000;
constexpr UINT WM_SUDOKUPAGE_CHANGED = WM_USER + 1001;

// Layout page controls (the font controls are the day-format ones).
constexpr UINT IDC_SUDOKU_FORMATS = 1372;
constexpr UINT IDC_SUDOKU_BACKGROUND = 1003;
constexpr UINT IDC_SUDOKU_LINEKIND = 1505;
constexpr UINT IDC_SUDOKU_BORDER = 9999;
constexpr UINT IDC_SUDOKU_BORDER_COLOR = 1450;
constexpr UINT IDC_SUDOKU_TEXT_COLOR = 1452;
constexpr UINT IDC_SUDOKU_HALIGN = 1034;
constexpr UINT IDC_SUDOKU_VALIGN = 1035;
constexpr UINT IDC_SUDOKU_SHOWSOLVED = 1732;
// The object choice of the layout page, which the sudoku keeps hidden.
constexpr UINT IDC_SUDOKU_NUMBER = 1784;
constexpr UINT IDC_SUDOKU_POSITION = 1785;
constexpr UINT IDC_SUDOKU_NUMBER_LABEL = 1786;
constexpr UINT IDC_SUDOKU_POSITION_LABEL = 1787;
constexpr UINT IDC_SUDOKU_OBJECT_GROUP = 1788;
constexpr UINT IDC_SUDOKU_OBJECT_TEXT = 1586;
// Generator page controls.
constexpr UINT IDC_SUDOKU_GAMES = 1454;
constexpr UINT IDC_SUDOKU_SIZE = 1034;
constexpr UINT IDC_SUDOKU_LEVEL = 1036;
constexpr UINT IDC_SUDOKU_NEW = 1052;
constexpr UINT IDC_SUDOKU_DELETE = 1035;
constexpr UINT IDC_SUDOKU_PREVIEW = 1291;

class CDrawSudokuLayoutPage : public CPropertyPage {
  DECLARE_DYNAMIC(CDrawSudokuLayoutPage)

 public:
  CDrawSudokuLayoutPage();
  void SetDrawSudoku(CDrawSudoku* sudoku) { m_pSudoku = sudoku; }
  void NotifyChanged();
  const CTextFormatList& GetFormats() const { return m_formats; }

  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  BOOL OnApply() override;

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 private:
  CTextFormat* SelectedFormat() const;
  int SelectedLineKind() const;
  void OnSelectFormat();
  void OnSelectLineKind();

  CDrawSudoku* m_pSudoku = nullptr;
  CTextFormatList m_formats;
  CColorPickerCtrl m_background;
  CColorPickerCtrl m_lineColor;
  CColorPickerCtrl m_textColor;
  CBorderPickerCtrl m_borderPicker;
  bool m_bFilling = false;
};

class CDrawSudokuObjectPage : public CPropertyPage {
  DECLARE_DYNAMIC(CDrawSudokuObjectPage)

 public:
  CDrawSudokuObjectPage();
  void SetDrawSudoku(CDrawSudoku* sudoku) { m_pSudoku = sudoku; }
  void NotifyChanged();
  // The puzzle list, the sizes the engine makes and the levels; false without an object.
  bool FillControls();
  // Makes the puzzle at `index` current and shows it in the preview.
  void ShowSudoku(int index);
  CGridCtrl& GetPreview() { return m_grid; }

  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  BOOL OnApply() override;

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  void OnNew();
  void OnDelete();

  CDrawSudoku* m_pSudoku = nullptr;
  CGridCtrl m_grid;
};

class CDrawSudokuPropertySheet : public CPropertySheet {
  DECLARE_DYNAMIC(CDrawSudokuPropertySheet)

 public:
  // The working copy, the sudoku and the view stay the caller's; the view may be null.
  CDrawSudokuPropertySheet(CDrawSudoku* workingCopy, CDrawSudoku* sudoku, CTemplatesView* view, UINT captionId,
                           bool hideGenerator = false, CWnd* parent = nullptr, UINT firstPage = 0);

  void OnPageChanged(int page);
  void OnPageApplied(int page);
  bool IsChanged() const { return m_changes.IsChanged(); }
  CDrawSudokuLayoutPage& GetLayoutPage() { return m_layoutPage; }
  CDrawSudokuObjectPage& GetObjectPage() { return m_objectPage; }

 protected:
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 private:
  void BuildCommands();

  CDrawSudokuLayoutPage m_layoutPage;
  CDrawSudokuObjectPage m_objectPage;
  CSheetChanges m_changes;
  CDrawSudoku* m_pSudoku;
  CDrawSudoku* m_pWorkingCopy;
  CTemplatesView* m_pView;
};

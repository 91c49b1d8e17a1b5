#pragma once
// The property sheet of a crossword: the answers and questions with the grid size, the
// generated grids, and the look of the answer grid. The pages edit the generator object
// of a working copy; once every page that reported an edit has applied, the crossword
// takes a copy of that generator in one undo step.
#include <string>
#include <vector>

#include "platform/gfx/GdiDefs.h"
#include "platform/ui/GridCtrl.h"
#include "platform/ui/ListCtrl.h"
#include "platform/ui/PropertySheet.h"
#include "shell/sheets/DefsTablePropertyPage.h"
#include "shell/sheets/SheetChanges.h"
#include "platform/ui/SpinButtonCtrl.h"
#include "ui/BorderPicker.h"
#include "ui/ColorPicker.h"
#include "ui/SubEdit.h"

class CCrosswordsObject;
class CDrawCrosswords;
class CDrawObj;
class CTableBackground;
class CTemplatesView;

constexpr UINT IDS_CROSSWORDS_PROPERTIES = 114;
constexpr UINT IDD_HINTS_DEFS_PAGE = 115;
constexpr UINT IDD_GENERATE_CROSSWORDS_PAGE = 6029;
constexpr UINT IDD_HINTS_TABLE_PAGE = 6027;

// Page to sheet: applied (WM_USER+1000) and changed (WM_USER+1001), the page code first.
constexpr UINT WM_CROSSWORDPAGE_APPLIED = WM_USER + 1000;
constexpr UINT WM_CROSSWORDPAGE_CHANGED = WM_USER + 1001;
// List to page: a cell was edited; column in the low word and row in the high word of
// the first parameter, the text (const char*) in the second; non-zero takes the text.
constexpr UINT WM_HINTDEF_CELL_EDITED = WM_USER + 1001;

// Word-list page controls.
constexpr UINT IDC_HINTDEF_LIST = 1372;
constexpr UINT IDC_HINTDEF_ADD = 1157;
constexpr UINT IDC_HINTDEF_REMOVE = 1158;
constexpr UINT IDC_HINTDEF_ROWS = 1234;
constexpr UINT IDC_HINTDEF_COLUMNS = 1235;
constexpr UINT IDC_HINTDEF_ROWS_SPIN = 1457;
constexpr UINT IDC_HINTDEF_COLUMNS_SPIN = 1458;
// Generator page controls.
constexpr UINT IDC_CROSSWORD_GRIDS = 1454;
constexpr UINT IDC_CROSSWORD_NEW = 1052;
constexpr UINT IDC_CROSSWORD_DELETE = 1035;
constexpr UINT IDC_CROSSWORD_PREVIEW = 1291;
// Both pages: the answers the current grid could not take.
constexpr UINT IDC_CROSSWORD_UNPLACED = 1461;
// Answer-format page controls (the font ones are those of the text dialogs).
constexpr UINT IDC_HINTFMT_TEXT_COLOR_MODE = 1334;
constexpr UINT IDC_HINTFMT_TEXT_PICTURE_MODE = 1335;
constexpr UINT IDC_HINTFMT_TEXT_BACK = 1003;
constexpr UINT IDC_HINTFMT_TEXT_PATH = 1235;
constexpr UINT IDC_HINTFMT_TEXT_BROWSE = 1331;
constexpr UINT IDC_HINTFMT_LOCKED_COLOR_MODE = 1336;
constexpr UINT IDC_HINTFMT_LOCKED_PICTURE_MODE = 1337;
constexpr UINT IDC_HINTFMT_LOCKED_BACK = 1004;
constexpr UINT IDC_HINTFMT_LOCKED_PATH = 1236;
constexpr UINT IDC_HINTFMT_LOCKED_BROWSE = 1338;
constexpr UINT IDC_HINTFMT_BORDER = 9999;
constexpr UINT IDC_HINTFMT_BORDER_COLOR = 1450;
constexpr UINT IDC_HINTFMT_TEXT_COLOR = 1452;
constexpr UINT IDC_HINTFMT_ROTATION = 1123;
constexpr UINT IDC_HINTFMT_ROTATION_SPIN = 1055;

// The answers and questions, edited in place: a click on an answer or a question edits
// that cell; the number column is never edited.
class CHintDefListCtrl : public CListCtrl {
  DECLARE_DYNAMIC(CHintDefListCtrl)

 public:
  // Starts editing the cell (column 1 or 2); false when it does not exist.
  bool EditCell(int row, int column);
  bool IsEditing() const { return m_nColumn != 0; }

 protected:
  void OnLButtonDown(UINT flags, CPoint point) override;
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 private:
  int m_nRow = 0;
  int m_nColumn = 0;
  CSubEdit m_edit;
};

class CHintsDefsPropertyPage : public CPropertyPage {
  DECLARE_DYNAMIC(CHintsDefsPropertyPage)

 public:
  CHintsDefsPropertyPage();
  void SetGenerator(CCrosswordsObject* generator) { m_pGenerator = generator; }
  void NotifyModified();
  CHintDefListCtrl& GetList() { return m_list; }
  void OnAdd();
  void OnRemove();
  // A cell edit of the list: true takes the text.
  bool OnListEdit(int column, int row, const char* text);
  // The rows (columns) field was left or stepped.
  void OnChangeSize(bool rows);

  BOOL OnInitDialog() override;
  BOOL OnApply() override;

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 private:
  void Regenerate();
  void RenumberList();

  CCrosswordsObject* m_pGenerator = nullptr;
  CHintDefListCtrl m_list;
  CSpinButtonCtrl m_rowsSpin;
  CSpinButtonCtrl m_columnsSpin;
  bool m_bAsking = false;
};

class CGenerateCrosswordsPropertyPage : public CPropertyPage {
  DECLARE_DYNAMIC(CGenerateCrosswordsPropertyPage)

 public:
  CGenerateCrosswordsPropertyPage();
  void SetGenerator(CCrosswordsObject* generator) { m_pGenerator = generator; }
  void NotifyModified();
  void FillPage();
  void ShowTable(int position);
  CGridCtrl& GetPreview() { return m_grid; }

  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  BOOL OnApply() override;

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  void OnNew();
  void OnDelete();

  CCrosswordsObject* m_pGenerator = nullptr;
  CGridCtrl m_grid;
};

class CHintsTablePropertyPage : public CPropertyPage {
  DECLARE_DYNAMIC(CHintsTablePropertyPage)

 public:
  CHintsTablePropertyPage();
  void SetGenerator(CCrosswordsObject* generator) { m_pGenerator = generator; }
  void NotifyModified();

  BOOL OnInitDialog() override;
  BOOL OnApply() override;

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 private:
  struct BackgroundControls {
    UINT colorMode, pictureMode, picker, path, browse;
  };
  void ShowBackground(const CTableBackground& background, const BackgroundControls& ids, CColorPickerCtrl& picker);
  void SetMode(const BackgroundControls& ids, bool picture);
  void ApplyBackground(CTableBackground& background, const BackgroundControls& ids, const CColorPickerCtrl& picker);
  void Browse(UINT pathId);

  CCrosswordsObject* m_pGenerator = nullptr;
  CColorPickerCtrl m_textBack;
  CColorPickerCtrl m_lockedBack;
  CColorPickerCtrl m_borderColor;
  CColorPickerCtrl m_textColor;
  CBorderPickerCtrl m_borderPicker;
  int m_nBorderSample = -1;
  CSpinButtonCtrl m_rotationSpin;
  bool m_bFilling = false;
};

class CDrawCrosswordsPropertySheet : public CPropertySheet {
  DECLARE_DYNAMIC(CDrawCrosswordsPropertySheet)

 public:
  // The working copy, the crossword and the view stay the caller's; the view may be null.
  CDrawCrosswordsPropertySheet(CDrawCrosswords* workingCopy, CDrawCrosswords* crosswords, CTemplatesView* view,
                               UINT firstPage = 0);
  // The page a crossword's sheet opens on: the word list while it holds only the word a
  // new crossword starts with, else the format page of the table that was clicked (the
  // answer grid's, or the question list's).
  static UINT StartPage(const CDrawCrosswords& crosswords, const CDrawObj* clicked);
  // Tells the user how many lines of the crossword's question list do not lie on its page,
  // so that it is not the paper that tells; nothing when all of them do.
  static void TellQuestionLinesOffPage(const CDrawCrosswords& crosswords);

  void OnPageChanged(int page);
  void OnPageApplied(int page);
  CHintsDefsPropertyPage& GetWordsPage() { return m_wordsPage; }
  CGenerateCrosswordsPropertyPage& GetGeneratorPage() { return m_generatorPage; }
  CHintsTablePropertyPage& GetHintsFormatPage() { return m_hintsPage; }
  CDefsTablePropertyPage& GetDefsFormatPage() { return m_defsPage; }

 protected:
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 private:
  void TakeOver();

  CHintsDefsPropertyPage m_wordsPage;
  CGenerateCrosswordsPropertyPage m_generatorPage;
  CHintsTablePropertyPage m_hintsPage;
  CDefsTablePropertyPage m_defsPage;
  CSheetChanges m_changes;
  CDrawCrosswords* m_pCrosswords;
  CDrawCrosswords* m_pWorkingCopy;
  CTemplatesView* m_pView;
};

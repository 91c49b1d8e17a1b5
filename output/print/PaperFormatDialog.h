#pragma once
// The paper-format editor ("Druck-Format" of the print dialog): the user leafs through
// the paper formats of the product's print file, changes, adds and deletes them, sees
// each drawn on the printer's paper, prints the card outlines as a test, and OK writes
// the whole list to the user's copy of the print file.
#include <memory>
#include <string>

#include "platform/ui/ComboBox.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/SpinButtonCtrl.h"

class CKVCategory;
class CPaperFormatPreviewWnd;
class CPrinterObject;
class CPrinterPageType;
class CPrinterPageTypeList;

constexpr UINT IDD_PAPER_FORMAT = 729;
constexpr UINT IDC_PF_KIND = 1173;
constexpr UINT IDC_PF_PRODUCER = 1234;
constexpr UINT IDC_PF_ORDER_NUMBER = 1235;
constexpr UINT IDC_PF_FORMAT_TYPE = 1267;
constexpr UINT IDC_PF_ORIENTATION = 1034;
constexpr UINT IDC_PF_COLUMNS = 1385;
constexpr UINT IDC_PF_ROWS = 1382;
constexpr UINT IDC_PF_TOP = 1384;
constexpr UINT IDC_PF_LEFT = 1381;
constexpr UINT IDC_PF_GAP_X = 1380;
constexpr UINT IDC_PF_GAP_Y = 1383;
constexpr UINT IDC_PF_WIDTH = 1386;
constexpr UINT IDC_PF_HEIGHT = 1387;
constexpr UINT IDC_PF_FOLD_TOP = 1388;
constexpr UINT IDC_PF_FOLD_LEFT = 1389;
constexpr UINT IDC_PF_SHAPE = 1409;
constexpr UINT IDC_PF_CONTOUR = 1410;
constexpr UINT IDC_PF_PAPER_FORMAT = 1238;
constexpr UINT IDC_PF_DESCRIPTION = 1266;
constexpr UINT IDC_PF_PREVIEW_GROUP = 1122;
constexpr UINT IDC_PF_PLACE_GROUP = 6018;
constexpr UINT IDC_PF_FIRST = 1392;
constexpr UINT IDC_PF_PREVIOUS = 1393;
constexpr UINT IDC_PF_NEXT = 1394;
constexpr UINT IDC_PF_LAST = 1395;
constexpr UINT IDC_PF_NEW = 1390;
constexpr UINT IDC_PF_DELETE = 1391;
constexpr UINT IDC_PF_TEST_PRINT = 1356;
constexpr UINT IDC_PF_IMPORT = 1396;
constexpr UINT IDC_PF_PREVIEW_HIDDEN = 1137;
constexpr UINT IDC_PF_SHOW_DIMENSIONS = 1522;
constexpr UINT IDC_PF_ROWS_SPIN = 1408;
constexpr UINT IDC_PF_COLUMNS_SPIN = 1398;
constexpr UINT IDC_PF_LEFT_SPIN = 1400;
constexpr UINT IDC_PF_TOP_SPIN = 1401;
constexpr UINT IDC_PF_GAP_X_SPIN = 1402;
constexpr UINT IDC_PF_GAP_Y_SPIN = 1403;
constexpr UINT IDC_PF_WIDTH_SPIN = 1404;
constexpr UINT IDC_PF_HEIGHT_SPIN = 1405;
constexpr UINT IDC_PF_FOLD_TOP_SPIN = 1406;
constexpr UINT IDC_PF_FOLD_LEFT_SPIN = 1407;
constexpr UINT IDC_PF_FIRST_UNIT = 1526;  // 1526 to 1533

class CPaperFormatDialog : public CDialog {
 public:
  // `list` is the print dialog's copy, edited in place; `given` the format it shows.
  CPaperFormatDialog(CPrinterPageTypeList* list, const CPrinterPageType* given, CPrinterObject* target,
                     CWnd* parent);
  ~CPaperFormatDialog() override;

  // The format shown last (an element of the list), or null.
  CPrinterPageType* GetCurrentPageType() const { return m_pCurrent; }
  CPaperFormatPreviewWnd* GetPreview() const { return m_pPreview.get(); }

  // ---- the actions of the buttons (also what the tests drive) -------------------------
  void OnFirst();
  void OnPrevious();
  void OnNext();
  void OnLast();
  void OnNew();
  void OnDelete();
  // Prints the outlines of the current format's cards on the target; false when it was
  // stopped (the user was told where there is something to tell).
  bool OnTestPrint();
  // Opens the import of paper formats from a spreadsheet; what it reads joins the list.
  void OnImport();

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnDestroy() override;
  void OnOK() override;

 private:
  // Moves the current format into the controls (store false) or the controls' values
  // into the format (store true).
  void ExchangePageType(bool store);
  // Reads the controls into the values; an unreadable number keeps its old value.
  void ReadControlsQuietly();
  void RefreshControls();
  void MoveSpins();
  void ShowCurrent(CPrinterPageType* type);
  void Redraw();
  void OnNumberChanged(UINT id);
  void OnSpin(UINT spinId, int position);
  void OnComboChanged(UINT id);
  bool PrepareTestPrint();
  void DrawTestCards(CDC* dc, const CPoint& origin, int resX, int resY);
  double* LengthOfEdit(UINT id);
  double* LengthOfSpin(UINT spinId);

  CPrinterPageTypeList* m_pList;
  CPrinterPageType* m_pCurrent = nullptr;
  const CPrinterPageType* m_pGiven;
  CPrinterObject* m_pPrinter;
  CWnd* m_pParentWnd;

  std::string m_strKind, m_strProducer, m_strOrderNumber, m_strFormatType, m_strPaperFormat, m_strDescription;
  std::string m_strOrientation, m_strShape, m_strContour;
  int m_nColumns = 0, m_nRows = 0;
  // In the user's length unit.
  double m_fLeft = 0, m_fTop = 0, m_fGapX = 0, m_fGapY = 0, m_fWidth = 0, m_fHeight = 0, m_fFoldTop = 0,
         m_fFoldLeft = 0;
  int m_bShowDimensions = 1;
  bool m_bPrinting = false;
  bool m_bRefreshing = false;

  CComboBox m_Orientation, m_Shape, m_Contour;
  CSpinButtonCtrl m_Spins[10];
  std::unique_ptr<CPaperFormatPreviewWnd> m_pPreview;
};

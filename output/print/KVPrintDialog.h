#pragma once
// The print dialog: the user prepares one print job for one sheet of paper of the current
// project or of a template, or for the pages of a book or newspaper. Printer, paper format
// of a producer, sides, copies, positions on a sheet of several cards, the pages, print
// options and calibration, and the mixing of several motifs on one sheet. The dialog
// fills the job record; its caller prints it after OK.
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "output/PrintManager.h"
#include "output/PrinterPageType.h"
#include "output/print/PrintPaperListBox.h"
#include "output/print/PrintPreviewWndFrame.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/SliderCtrl.h"
#include "platform/ui/SpinButtonCtrl.h"
#include "platform/ui/TabCtrl.h"

class CKVCategory;
class CPrjType;
class CXmlPage;

constexpr UINT IDD_KV_PRINT = 738;
// Tabs and the preview's place.
constexpr UINT IDC_PRINT_TABS = 1638;
constexpr UINT IDC_PRINT_PREVIEW_PLACE = 1122;
// Printer.
constexpr UINT IDC_PRINT_PRINTER_GROUP = 1639;
constexpr UINT IDC_PRINT_PRINTER_TEXT = 1663;
constexpr UINT IDC_PRINT_PRINTERS = 1127;
constexpr UINT IDC_PRINT_PROPERTIES = 1417;
constexpr UINT IDC_PRINT_CALIBRATE = 1153;
constexpr UINT IDC_PRINT_PAGE_MAPPING = 1347;
// Paper.
constexpr UINT IDC_PRINT_PAPER_GROUP = 1640;
constexpr UINT IDC_PRINT_PRODUCER_LABEL = 1650;
constexpr UINT IDC_PRINT_FORMAT_LABEL = 1651;
constexpr UINT IDC_PRINT_PRODUCERS = 1034;
constexpr UINT IDC_PRINT_FORMATS = 1372;
constexpr UINT IDC_PRINT_PAPER_INFO = 1411;
constexpr UINT IDC_PRINT_FORMAT_EDITOR = 1412;
// Print options.
constexpr UINT IDC_PRINT_OPTIONS_GROUP = 1644;
constexpr UINT IDC_PRINT_OVERFILL_LABEL = 1643;
constexpr UINT IDC_PRINT_COPIES_LABEL = 1645;
constexpr UINT IDC_PRINT_COUNT_LABEL = 1647;
constexpr UINT IDC_PRINT_FIRST_LABEL = 1646;
constexpr UINT IDC_PRINT_OVERFILL = 1128;
constexpr UINT IDC_PRINT_OVERFILL_SPIN = 1423;
constexpr UINT IDC_PRINT_COPIES = 1234;
constexpr UINT IDC_PRINT_COPIES_SPIN = 1420;
constexpr UINT IDC_PRINT_COUNT = 1235;
constexpr UINT IDC_PRINT_COUNT_SPIN = 1418;
constexpr UINT IDC_PRINT_FIRST = 1236;
constexpr UINT IDC_PRINT_FIRST_SPIN = 1419;
constexpr UINT IDC_PRINT_MIRROR = 1214;
constexpr UINT IDC_PRINT_CONTOUR = 1215;
constexpr UINT IDC_PRINT_ROTATE = 1218;
constexpr UINT IDC_PRINT_SERIAL = 1421;
constexpr UINT IDC_PRINT_COLLATE = 1427;
constexpr UINT IDC_PRINT_GRAYSCALE = 1428;
constexpr UINT IDC_PRINT_SIDES_LABEL = 1422;
constexpr UINT IDC_PRINT_SIDES = 1129;
constexpr UINT IDC_PRINT_ORIENTATION = 1143;
// The pages of a book or newspaper.
constexpr UINT IDC_PRINT_PAGES_ALL = 1700;
constexpr UINT IDC_PRINT_PAGES_CURRENT = 1701;
constexpr UINT IDC_PRINT_PAGES_RANGE = 1702;
constexpr UINT IDC_PRINT_PAGES_FROM = 1703;
constexpr UINT IDC_PRINT_PAGES_FROM_SPIN = 1704;
constexpr UINT IDC_PRINT_PAGES_TO_LABEL = 1705;
constexpr UINT IDC_PRINT_PAGES_TO = 1706;
constexpr UINT IDC_PRINT_PAGES_TO_SPIN = 1707;
// Motif mixing.
constexpr UINT IDC_PRINT_MIX_TEXT1 = 1653;
constexpr UINT IDC_PRINT_MIX_TEXT2 = 1665;
constexpr UINT IDC_PRINT_MIX = 1434;
constexpr UINT IDC_PRINT_ADD_MOTIF = 1661;
constexpr UINT IDC_PRINT_REMOVE_MOTIF = 1662;
constexpr UINT IDC_PRINT_NEW_MOTIF = 1450;
constexpr UINT IDC_PRINT_REMOVE_ALL_MOTIFS = 1202;
// Ink saving (created, placed and kept hidden).
constexpr UINT IDC_PRINT_INK_TEXT1 = 1652;
constexpr UINT IDC_PRINT_INK_TEXT2 = 1664;
constexpr UINT IDC_PRINT_INK_TEXT3 = 1666;
constexpr UINT IDC_PRINT_INK_SHOP = 1203;
constexpr UINT IDC_PRINT_INK_SAVING = 1655;
constexpr UINT IDC_PRINT_INK_LEVEL_LABEL = 1656;
constexpr UINT IDC_PRINT_INK_SLIDER = 1654;
constexpr UINT IDC_PRINT_INK_0 = 1657;
constexpr UINT IDC_PRINT_INK_25 = 1658;
constexpr UINT IDC_PRINT_INK_50 = 1659;
constexpr UINT IDC_PRINT_INK_75 = 1660;
constexpr UINT IDC_PRINT_INK_TEST = 1204;
constexpr UINT IDC_PRINT_POSTER = 1413;

// A message the dialog answers with 0 and nothing else.
constexpr UINT WM_PRINT_DIALOG_IGNORED = WM_USER + 212;

class CKVPrintDialog : public CDialog {
 public:
  explicit CKVPrintDialog(CWnd* parent = nullptr);
  ~CKVPrintDialog() override;
  CKVPrintDialog(const CKVPrintDialog&) = delete;
  CKVPrintDialog& operator=(const CKVPrintDialog&) = delete;

  // The sheet of paper to print; shows the sides choice when it has two sides. The sheet
  // of a book or newspaper is its current page, and the choice of its pages shows, all of
  // them chosen.
  void SetSheet(CXmlPage* sheet);
  // The job record; valid until the dialog object goes.
  _tPRINT_INFO* GetPrintSettings() const { return m_lpPrintInfo; }

  // The two tabs and where the preview lies on each (client pixels).
  enum Tab { kTabGeneral = 0, kTabMixing = 1 };
  static CRect PreviewRectOfTab(int tab);

  // Card positions of the selected paper format (columns x rows); 0 without one.
  int Positions() const;
  const CPrinterPageTypeList& GetPageTypes() const { return *m_pPageTypes; }
  CPrinterObject* GetTarget() const { return m_pPrinter; }
  CPrintPreviewWndFrame* GetPreviewFrame() const { return m_pPreviewFrame; }
  // The index of the image-file target in the print manager's list; -1 when none was seen.
  static int s_nImageFileTarget;

  // ---- the actions of the controls (also what the tests drive) -----------------------
  void SelectPrinter(int index);
  void OnSelchangeComboProducers();
  void OnSelchangeListPaperFormats();
  void OnSelchangeComboSides();
  void OnPrinterProperties();
  void OnCalibrate();
  void OnPaperInfo();
  void OnPageMapping();
  void OnPaperFormatEditor();
  void OnFindCheapInk();
  void OnPrintAsPoster();
  void OnMixMotifs();
  void OnAddMotif();
  void OnRemoveMotif();
  void OnNewMotif();
  void OnRemoveAllMotifs();
  void OnInkSaving();
  // A new value in the edit of copies, count, first position or overfill, or its spin.
  void OnValueChanged(UINT editId, int value);
  void OnOptionClicked(UINT checkId);
  // "Alle Seiten", "Aktuelle Seite" or "Seiten von ... bis ..." of a book or newspaper.
  void OnPageChoice(int choice);
  void ShowTabPage();
  void ToggleFullPreview();
  // Stores the dialog's values into the job record (and prepares the target; with
  // `preview`, the preview shows them), or loads them from it.
  void UpdatePrintInfo(bool store, bool preview = true);

  // The dialog's values (control in brackets).
  int m_nCopies = 1;     // 1234
  int m_nFirst = 1;      // 1236
  int m_nCount = 1;      // 1235
  int m_nOverfill = 0;   // 1128
  int m_bContour = 0;    // 1215
  int m_bMirror = 0;     // 1214
  int m_bRotate = 0;     // 1218
  int m_bSerial = 0;     // 1421
  int m_bCollate = 1;    // 1427
  int m_bMix = 0;        // 1434
  int m_bGrayscale = 0;  // 1428
  int m_bInkSaving = 0;  // 1655
  int m_nInkSavingLevel = 0;
  std::string m_strOrientation;  // 1143
  bool m_bVersoVisible = false;
  // Which pages of a book or newspaper print (1700 to 1702), the range's first and last
  // page (1703, 1706; counted from 1 as the page window counts them).
  enum PageChoice { kAllPages = 0, kCurrentPage = 1, kPageRange = 2 };
  int m_nPageChoice = kAllPages;
  int m_nFromPage = 1;
  int m_nToPage = 1;
  bool m_bPagesVisible = false;

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnDestroy() override;
  void OnOK() override;

 private:
  bool FillComboSides();
  bool FillComboPrinters();
  bool LoadPageTypes();
  bool FillComboProducers();
  bool FillListPaperFormats();
  bool InitPreviewFrame();
  void PlacePageControls();
  void OnSpin(CWnd* spin, int position);
  void OnSlider(int code, int position);
  // The calibration of the dialog's printer, from the settings to the print manager.
  void LoadPrintOffsets();
  void CloseJobTarget();
  // Moves the values into the controls without their change handlers running.
  void RefreshControls();
  bool ReadControls();
  void SetCountRange(int lower, int upper);
  void EnableCount(bool enable);
  void EnableMotifButtons(bool enable);
  void EnableRemoveButtons();
  bool SheetHasCounter() const;
  bool SheetAllowsMixing() const;
  // Whether the job prints the chosen pages of a book or newspaper: not while motifs mix or
  // the cards are for participants.
  bool PrintsPages() const;
  // The pages chosen, in their order; empty when the job prints no pages.
  std::vector<CXmlPage*> ChosenPages() const;
  // The page controls enabled as the other choices allow; with pages, the count is theirs.
  void ApplyPageChoice();
  void ShowControls(std::initializer_list<UINT> ids, bool show);
  CPrinterPageType* SelectedPaperFormat() const;
  // Asks the preview for the best view again when that is its choice.
  void RequestBestFitAgain();
  // Chooses the best view in the zoom box and asks the preview for it.
  void ChooseBestFit();
  void ShowPreviewPage();
  void PreviewFirstPage();
  void RefreshPreview();
  // While held, requests to draw the preview are gathered: the last release draws it
  // once, at the best view's scale for the current paper when that view is chosen.
  void HoldPreview() { ++m_nPreviewHold; }
  void ReleasePreview();

  CTabCtrl m_Tabs;
  CComboBox m_Printers;
  CComboBox m_Producers;
  CPrintPaperListBox m_Formats;
  CComboBox m_Sides;
  CSpinButtonCtrl m_OverfillSpin;
  CSpinButtonCtrl m_CopiesSpin;
  CSpinButtonCtrl m_CountSpin;
  CSpinButtonCtrl m_FirstSpin;
  CSpinButtonCtrl m_FromPageSpin;
  CSpinButtonCtrl m_ToPageSpin;
  CSliderCtrl m_InkSlider;

  std::unique_ptr<CPrinterPageTypeList> m_pPageTypes;
  CPrinterObject* m_pPrinter = nullptr;
  _tPRINT_INFO* m_lpPrintInfo = nullptr;
  CPrintPreviewWndFrame* m_pPreviewFrame = nullptr;
  bool m_bRefreshing = false;
  bool m_bFullPreview = false;
  bool m_bOpened = false;
  int m_nPreviewHold = 0;
  bool m_bPreviewStale = false;
};

// The print command for one sheet of paper (of a book or newspaper: its current page, the
// dialog offering its other pages too): the print manager takes the project type and the
// sheet for the command's length, the dialog opens (owned by the main window) and after
// "Drucken" the manager prints the job.
// `placeholders`: the user chose to print the placeholder objects too. IDOK when the job
// was printed; IDCANCEL when the user ended the dialog, it could not open, or the job
// failed (the print manager has told the user then).
int PrintSheetWithDialog(CPrintManager& manager, CPrjType* type, CXmlPage* sheet, bool placeholders);

// The paper formats of the category's print file, appended to `list`; false when the
// category has none or the file cannot be read.
bool LoadCategoryPageTypes(CKVCategory* category, CPrinterPageTypeList& list);
// Writes `list` as the category's print file into the user's data folder (the installed
// file stays as it is); false when it cannot be written, with the German reason in `error`.
bool SaveCategoryPageTypes(CKVCategory* category, const CPrinterPageTypeList& list, std::string* error = nullptr);
// The printer's own settings dialog, opened on the paper and orientation of `paper`; a
// paper the user changed there is asked about and kept for the paper. False when the user
// cancelled or the paper does not suit the printer (the user was told); the caller then
// prepares the printer again after true.
bool ConfigurePrinterForPaper(CWnd* parent, CPrinterObject& printer, const CPrinterPageType& paper);
// The calibration stored for the printer, handed to the print manager.
void LoadStoredPrintOffsets(CPrinterObject* printer);

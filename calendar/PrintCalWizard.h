#pragma once
// The calendar print wizard: in three steps from a calendar design to a print job. Page 1
// chooses a product and a design, page 2 puts the user's photos into the design's photo
// placeholders, page 3 chooses paper, printer and pages. The wizard works on a copy of the
// design ("the working project") and prints from a second copy; the template files and
// the project open in the editor stay as they are.
//
// The caller sets the project type, shows the sheet modally and, after "Drucken"
// (ID_WIZFINISH), hands GetPrintInfo and the print manager's print list to
// CPrintManager::Print before it destroys the sheet (PrintWithCalendarWizard does all).
#include <memory>
#include <string>
#include <vector>

#include "output/PrintManager.h"
#include "output/PrinterPageType.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Edit.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/ProgressCtrl.h"
#include "platform/ui/PropertySheet.h"
#include "platform/ui/SpinButtonCtrl.h"
#include "platform/ui/TabCtrl.h"
#include "platform/ui/TreeCtrl.h"
#include "templates/selection/TplManagerNavigateToolBar.h"
#include "ui/FolderComboboxEx.h"
#include "ui/FolderListCtrl.h"
#include "ui/FolderPreviewListCtrl.h"

class CDrawObj;
class CDrawPicture;
class CPrintPreviewWndFrame;
class CPrjType;
class CPrintCalWSheet;
class CQuickPreview;
class CTemplateWizardView;
class CXmlProject;

constexpr UINT IDD_PRINTCAL_PAGE1 = 950;
constexpr UINT IDD_PRINTCAL_PAGE2 = 6083;
constexpr UINT IDD_PRINTCAL_PAGE3 = 6084;
// Shared places of the pages.
constexpr UINT IDC_PCW_PREVIEW_PLACE = 1122;
constexpr UINT IDC_PCW_TOOLBAR_PLACE = 1592;
// Page 1.
constexpr UINT IDC_PCW_CATEGORIES = 1590;
constexpr UINT IDC_PCW_TEMPLATES_PLACE = 1591;
constexpr UINT IDC_PCW_PROGRESS = 1607;
// Page 2.
constexpr UINT IDC_PCW_FOLDER_PATH = 1692;
constexpr UINT IDC_PCW_FOLDER_COMBO = 1674;
constexpr UINT IDC_PCW_FOLDER_LIST = 1372;
constexpr UINT IDC_PCW_USE_ALL = 1677;
constexpr UINT IDC_PCW_PHOTOS = 1373;
constexpr UINT IDC_PCW_USED_PHOTOS = 1374;
constexpr UINT IDC_PCW_TABS = 1679;
// Page 3.
constexpr UINT IDC_PCW_PRODUCERS = 1034;
constexpr UINT IDC_PCW_FORMATS = 1372;
constexpr UINT IDC_PCW_PRINTERS = 1127;
constexpr UINT IDC_PCW_PROPERTIES = 1417;
constexpr UINT IDC_PCW_OVERFILL = 1128;
constexpr UINT IDC_PCW_OVERFILL_SPIN = 1423;
constexpr UINT IDC_PCW_SIDES_LABEL = 1422;
constexpr UINT IDC_PCW_SIDES = 1129;
constexpr UINT IDC_PCW_COPIES = 1234;
constexpr UINT IDC_PCW_COPIES_SPIN = 1420;
constexpr UINT IDC_PCW_FIRST = 1236;
constexpr UINT IDC_PCW_FIRST_SPIN = 1419;
constexpr UINT IDC_PCW_COUNT = 1235;
constexpr UINT IDC_PCW_COUNT_SPIN = 1418;
constexpr UINT IDC_PCW_MIRROR = 1214;
constexpr UINT IDC_PCW_CONTOUR = 1215;
constexpr UINT IDC_PCW_ROTATE = 1218;
constexpr UINT IDC_PCW_COLLATE = 1427;
constexpr UINT IDC_PCW_GRAYSCALE = 1428;
constexpr UINT IDC_PCW_ALL_PAGES = 1685;
constexpr UINT IDC_PCW_CURRENT_PAGE = 1686;
constexpr UINT IDC_PCW_PAGE_RANGE = 1687;
constexpr UINT IDC_PCW_RANGE_TEXT = 1688;

// The wizard's own messages: the template view's (TemplateWizardView.h) and these.
constexpr UINT WM_PCW_FINISH_PAGE = WM_USER + 10;

// The working project's placeholders as the photo page keeps them.
using PlaceholderList = std::vector<CDrawPicture*>;

// ---- what every page has ----------------------------------------------------------------

// A page of the wizard: its sheet, and the quick preview that pages 1 and 2 borrow and
// place within themselves.
class CPrintCalWPage : public CPropertyPage {
  DECLARE_DYNAMIC(CPrintCalWPage)

 public:
  using CPropertyPage::CPropertyPage;
  void SetPreviewRef(CQuickPreview** preview) { m_ppPreview = preview; }
  CQuickPreview* GetPreview() const { return m_ppPreview ? *m_ppPreview : nullptr; }

 protected:
  CPrintCalWSheet* Sheet() const;
  // A control's window rectangle in the page's client coordinates; empty without it.
  CRect ControlRect(UINT id) const;
  // Moves the preview to `rect` (client coordinates) and lays it out again when its size
  // changed.
  void MovePreview(const CRect& rect, bool updateScrollBars);

 private:
  CQuickPreview** m_ppPreview = nullptr;
};

// ---- page 1: product and design ---------------------------------------------------------

class CPrintCalWPage1 : public CPrintCalWPage {
  DECLARE_DYNAMIC(CPrintCalWPage1)

 public:
  CPrintCalWPage1();
  ~CPrintCalWPage1() override;
  // One root item per category of the wizard's project type that has the wizard album;
  // false when none has.
  bool FillCategoryTree();
  CTreeCtrl& GetTree() { return m_tree; }
  CTemplateWizardView* GetTemplateView() const { return m_pView; }
  CTplManagerNavigateToolBar& GetToolBar() { return m_toolBar; }

  // The template view's reports (also what the tests drive).
  LRESULT OnTemplateSelected(CObject* project);
  LRESULT OnCategoryLoaded(bool severalUnits, CObject* category);
  LRESULT OnNavigate(WPARAM how, LPARAM page);

 protected:
  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnDestroy() override;

 private:
  void OnCategoryChanged();
  // The preview's rectangle (client coordinates) with or without the toolbar's strip.
  CRect PreviewRect(bool withStrip) const;

  CTreeCtrl m_tree;
  CImageList m_treeImages;
  CProgressCtrl m_progress;
  CTplManagerNavigateToolBar m_toolBar;
  CTemplateWizardView* m_pView = nullptr;  // deletes itself with its window
};

// ---- page 2: the user's photos ----------------------------------------------------------

class CPrintCalWPage2 : public CPrintCalWPage {
  DECLARE_DYNAMIC(CPrintCalWPage2)

 public:
  CPrintCalWPage2();
  ~CPrintCalWPage2() override;
  // Forgets the working project and every photo tallied.
  void ResetPhotos();

  // Drag and drop from the photo list (messages 2747 and 2748) and "Use All".
  LRESULT OnDragOver(CPoint screenPoint, const std::vector<std::string>& paths);
  LRESULT OnDrop(CPoint screenPoint, const std::vector<std::string>& paths);
  void OnUseAll();
  // Tabs "Page By Page" (0) and "All Pages" (1).
  void SelectMode(int mode);
  LRESULT OnNavigate(WPARAM how, LPARAM page);
  LRESULT OnShowSheet(int page);
  // Shows `folder` in the folder controls and the photo list.
  bool ShowFolder(const std::string& folder);
  // The folder typed into the folder field, shown as ShowFolder does; a path that is no
  // folder is told and stays in the field.
  void OpenTypedFolder();

  const std::string& GetFolder() const { return m_strFolder; }
  const std::vector<std::string>& GetUsedPaths() const { return m_usedPaths; }
  const std::vector<unsigned>& GetUseCounts() const { return m_useCounts; }
  const PlaceholderList& GetFreePlaceholders() const { return m_freePlaceholders; }
  CFolderPreviewListCtrl& GetPhotoList() { return m_photos; }
  CFolderPreviewListCtrl& GetUsedPhotoList() { return m_usedPhotos; }
  CTplManagerNavigateToolBar& GetToolBar() { return m_toolBar; }

 protected:
  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  BOOL PreTranslateMessage(MSG* msg) override;
  void OnDestroy() override;

 private:
  void PlacePhoto(CDrawPicture& picture, const std::string& path);
  void AddUsedPhoto(const std::string& path);
  void RemoveUsedPhoto(const std::string& path);
  void UpdateUseAllButton();
  // Fills free placeholders in order from `paths`; answers how many were placed.
  int FillFreePlaceholders(const std::vector<std::string>& paths);
  void AfterPlacing();
  // Moves the preview for `mode`, showing or hiding the toolbar.
  void PlacePreviewForMode(int mode);
  void SetFolder(const std::string& folder);

  CEdit m_path;
  CFolderComboboxEx m_folderCombo;
  CFolderListCtrl m_folderList;
  CFolderPreviewListCtrl m_photos;
  CFolderPreviewListCtrl m_usedPhotos;
  CTabCtrl m_tabs;
  CTplManagerNavigateToolBar m_toolBar;
  CXmlProject* m_pProject = nullptr;
  PlaceholderList m_freePlaceholders;
  std::vector<std::string> m_usedPaths;
  std::vector<unsigned> m_useCounts;
  std::string m_strFolder;
};

// ---- page 3: paper, printer and pages --------------------------------------------------

class CPrintCalWPage3 : public CPrintCalWPage {
  DECLARE_DYNAMIC(CPrintCalWPage3)

 public:
  CPrintCalWPage3();
  ~CPrintCalWPage3() override;
  // Forgets the project: the next activation builds everything again.
  void ResetProject() { m_pProject = nullptr; }
  _tPRINT_INFO* GetPrintInfo() const { return m_pPrintInfo.get(); }
  CXmlProject* GetPrintCopy() const { return m_pPrintCopy.get(); }

  // The range "1-3,7": false (and a message) when it is no range; also false for the
  // range parsed last, which is not read again.
  bool ParsePageRange();
  // Reads a range into page numbers in text order; false when a piece is invalid.
  static bool ReadPageRange(const std::string& text, std::vector<int>& numbers);
  void OnAllPages();
  void OnCurrentPage();
  void OnPageRange();
  // A new document count (the "Dokument:" spin's position).
  void SetDocumentCount(int count);
  void SelectProducer(int index);
  void SelectPaperFormat(int index);
  void SelectPrinter(int index);
  // The printer's own settings for the chosen paper (button "Eigenschaften").
  void OnPrinterProperties();
  // The preview frame over the whole sheet, or back in its place (WM_USER+9).
  void OnToggleFullScreen();
  CPrintPreviewWndFrame* GetPreviewFrame() const { return m_pFrame; }

  std::string m_strPageRange;
  int m_nDocuments = 0;
  int m_nOverfill = 0;

 protected:
  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  // "Drucken": asks first when the job would print into the printer's margin; FALSE keeps
  // the wizard open.
  BOOL OnWizardFinish() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  bool Rebuild(CXmlProject* project);
  bool LoadPageTypes(CXmlProject* project);
  bool FillComboPrinters();
  void FillListPaperFormats();
  // Page to record (prepares the printer and refreshes the preview) or back.
  void ExchangePrintInfo(bool toRecord);
  void RefreshPreview();
  void FillPrintList(const std::vector<int>& numbers);
  void EnableRange(bool enable);
  int Positions() const;
  void ReapplyBestView();
  void ShowOverfill();

  CComboBox m_producers;
  CListBox m_formats;
  CComboBox m_printers;
  CComboBox m_sides;
  CSpinButtonCtrl m_overfillSpin;
  CSpinButtonCtrl m_copiesSpin;
  CSpinButtonCtrl m_firstSpin;
  CSpinButtonCtrl m_countSpin;
  CPrintPreviewWndFrame* m_pFrame = nullptr;  // deletes itself with its window
  CPrinterObject* m_pPrinter = nullptr;
  std::unique_ptr<_tPRINT_INFO> m_pPrintInfo;
  _tPRINT_INFO* m_pPrintInfoRef = nullptr;  // the preview reads the record through it
  std::unique_ptr<CPrinterPageTypeList> m_pPageTypes;
  CXmlProject* m_pProject = nullptr;
  std::unique_ptr<CXmlProject> m_pPrintCopy;
  std::string m_strLastRange;
  std::vector<UINT> m_hiddenSheetButtons;  // while the preview fills the sheet
  int m_nCopies = 1;
  int m_nFirst = 1;
  int m_bMirror = 0, m_bContour = 0, m_bRotate = 0, m_bCollate = 1, m_bGrayscale = 0;
};

// ---- the sheet ----------------------------------------------------------------------------

class CPrintCalWSheet : public CPropertySheet {
  DECLARE_DYNAMIC(CPrintCalWSheet)

 public:
  explicit CPrintCalWSheet(CWnd* parent = nullptr);
  ~CPrintCalWSheet() override;

  void SetPrjType(CPrjType* type) { m_pPrjType = type; }
  CPrjType* GetPrjType() const { return m_pPrjType; }
  // Takes the project over (null drops the working project).
  void SetProject(std::unique_ptr<CXmlProject> project);
  CXmlProject* GetProject() const { return m_pProject.get(); }
  // A page changed the working project (true): the other pages start over. A page that
  // caught up with it says false.
  void SetChanged(CPropertyPage* page, bool changed);
  bool IsChanged() const { return m_bChanged; }
  // Moves the quick preview into the page at `rect` (the page's client coordinates).
  void PlacePreview(CPropertyPage* page, const CRect& rect);
  CQuickPreview* GetPreview() const { return m_pPreview; }
  _tPRINT_INFO* GetPrintInfo() const { return m_page3.GetPrintInfo(); }

  CPrintCalWPage1& GetPage1() { return m_page1; }
  CPrintCalWPage2& GetPage2() { return m_page2; }
  CPrintCalWPage3& GetPage3() { return m_page3; }

 protected:
  BOOL OnInitDialog() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnDestroy() override;

 private:
  CPrintCalWPage1 m_page1;
  CPrintCalWPage2 m_page2;
  CPrintCalWPage3 m_page3;
  CPrjType* m_pPrjType = nullptr;
  std::unique_ptr<CXmlProject> m_pProject;
  bool m_bChanged = false;
  CQuickPreview* m_pPreview = nullptr;
};

// Runs the wizard for the project type and prints its job after "Drucken". IDOK when the
// job was printed, IDCANCEL when the user cancelled or printing failed.
int PrintWithCalendarWizard(CWnd* parent, CPrjType* type);

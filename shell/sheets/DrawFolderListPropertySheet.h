#pragma once
// The sheet "Ordner-Liste" of a folder list: the folder page ("Eigenschaften
// Ordner-Liste": root folder, levels, what is listed, file filters, the scanned structure
// fully open) and the format page ("Format": cell background, font, colour, effects, the
// parts shown and the column width). Both pages edit a working copy; once every page that
// reported a change has applied, the sheet turns the differences into commands, all in
// one undo step.
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/GdiDefs.h"
#include "platform/ui/CheckListBox.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/PropertySheet.h"
#include "platform/ui/TreeCtrl.h"
#include "shell/sheets/SheetChanges.h"
#include "ui/ColorPicker.h"

class CDrawFolderList;
class CFolderObject;
class CTemplatesView;

constexpr UINT IDS_FOLDERLIST_PROPERTIES = 135;
constexpr UINT IDS_CHOOSE_ROOT_FOLDER = 113;
constexpr UINT IDD_FOLDERLIST_FOLDER = 6032;
constexpr UINT IDD_FOLDERLIST_FORMAT = 6033;
constexpr UINT IDB_FOLDERLIST_TREE = 6009;
constexpr UINT WM_SHEETPAGE_APPLIED = WM_USER + 1000;
constexpr UINT WM_SHEETPAGE_CHANGED = WM_USER + 1001;

// Folder page controls.
constexpr UINT IDC_FOLDER_TREE = 1140;
constexpr UINT IDC_FOLDER_LEVEL = 1234;
constexpr UINT IDC_FOLDER_LEVEL_SPIN = 1471;
constexpr UINT IDC_FOLDER_ONLY_FOLDERS = 1479;
constexpr UINT IDC_FOLDER_ONLY_FILES = 1480;
constexpr UINT IDC_FOLDER_BOTH = 1481;
constexpr UINT IDC_FOLDER_ALL_TYPES = 1476;
constexpr UINT IDC_FOLDER_COMMON_TYPES = 1477;
constexpr UINT IDC_FOLDER_OWN_TYPES = 1478;
constexpr UINT IDC_FOLDER_TYPE_LIST = 1372;
constexpr UINT IDC_FOLDER_PATTERNS = 1235;
constexpr UINT IDC_FOLDER_CHOOSE_ROOT = 1470;
constexpr UINT IDC_FOLDER_REFRESH = 1482;
// Format page controls (face, size, style and effects are the day-format ones).
constexpr UINT IDC_FOLDERFMT_BACKGROUND = 1003;
constexpr UINT IDC_FOLDERFMT_COLOR = 1452;
constexpr UINT IDC_FOLDERFMT_ROTATION = 1123;
constexpr UINT IDC_FOLDERFMT_ROTATION_SPIN = 1055;
constexpr UINT IDC_FOLDERFMT_SHOW_ROOT = 1472;
constexpr UINT IDC_FOLDERFMT_SHOW_ICONS = 1473;
constexpr UINT IDC_FOLDERFMT_SHOW_LINES = 1474;
constexpr UINT IDC_FOLDERFMT_TAB_SIZE = 1124;
constexpr UINT IDC_FOLDERFMT_TAB_SIZE_SPIN = 1056;

class CFolderObjectPropertyPage : public CPropertyPage {
  DECLARE_DYNAMIC(CFolderObjectPropertyPage)

 public:
  CFolderObjectPropertyPage();
  ~CFolderObjectPropertyPage() override;
  void SetFolderList(CDrawFolderList* list) { m_pFolderList = list; }
  CTreeCtrl& GetTree() { return m_tree; }
  CCheckListBox& GetTypeList() { return m_types; }

  BOOL OnInitDialog() override;
  BOOL OnApply() override;

  // "Root auswählen": the folder picker, and a scan of the folder chosen.
  void OnChooseRoot();
  // "Aktualisieren": scans the last root folder (the picker first when there is none).
  void OnRefresh();
  // Scans `folder` into the working copy as the controls ask, on a worker thread behind
  // a progress window; false when cancelled (the working copy then stays as it was).
  bool ScanInto(const std::string& folder);
  void FillTree();
  // The filters the controls select (null for "nur Ordner"); the filters live in `owned`.
  std::unique_ptr<class CBrowseFileFilterList> BuildFilterList(std::vector<std::unique_ptr<class CExtensionFilter>>& owned);

  // The root folder last chosen in this run, shared by every folder list.
  static std::string& LastRootFolder();

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 private:
  void NotifyChanged();
  void FillFileTypeList();
  void ApplyControlRule(UINT id);

  CDrawFolderList* m_pFolderList = nullptr;
  CTreeCtrl m_tree;
  CImageList m_images;
  CCheckListBox m_types;
  std::vector<std::string> m_typePatterns;
  bool m_bFilling = false;
};

class CFolderTablePropertyPage : public CPropertyPage {
  DECLARE_DYNAMIC(CFolderTablePropertyPage)

 public:
  CFolderTablePropertyPage();
  void SetFolderList(CDrawFolderList* list) { m_pFolderList = list; }

  BOOL OnInitDialog() override;
  BOOL OnApply() override;
  // Shows the working copy's values; false without a working copy or tree.
  bool LoadFromObject();

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 private:
  void NotifyChanged();

  CDrawFolderList* m_pFolderList = nullptr;
  CColorPickerCtrl m_background;
  CColorPickerCtrl m_textColor;
  LOGFONT m_font{};
  int m_effect = 0;
  // The user picked a background colour (a picture background stays otherwise).
  bool m_bBackgroundPicked = false;
  bool m_bFilling = false;
};

class CDrawFolderListPropertySheet : public CPropertySheet {
  DECLARE_DYNAMIC(CDrawFolderListPropertySheet)

 public:
  // The working copy, the object and the view stay the caller's; the view may be null.
  CDrawFolderListPropertySheet(CDrawFolderList* workingCopy, CDrawFolderList* target, CTemplatesView* view,
                               CWnd* parent = nullptr);

  void OnPageChanged(int page) { m_changes.Changed(page); }
  void OnPageApplied(int page);
  CFolderObjectPropertyPage& GetFolderPage() { return m_folderPage; }
  CFolderTablePropertyPage& GetFormatPage() { return m_formatPage; }

 protected:
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 private:
  void Commit();

  CFolderObjectPropertyPage m_folderPage;
  CFolderTablePropertyPage m_formatPage;
  CSheetChanges m_changes;
  CTemplatesView* m_pView;
  CDrawFolderList* m_pTarget;
  CDrawFolderList* m_pWorkingCopy;
};

#pragma once
// The program's own picture file dialog ("Bild einfügen"): a folder tree on the left, the
// picture files of the chosen folder as thumbnails or icons on the right, file types and
// the file name below, a preview of the focused file with its data beside the tree.
// Thumbnails are made on a worker thread; a folder watch keeps tree and list up to date.
// Called like the file dialog: construct with a filter and flags, optionally set the
// initial folder, DoModal, then read the chosen path or paths.
#include <cstdint>
#include <map>
#include <optional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/CommonDialogs.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/ListCtrl.h"
#include "platform/ui/TreeCtrl.h"
#include "ui/BrowseFileFilter.h"
#include "ui/DIBStatic1.h"
#include "ui/ShellFolders.h"
#include "ui/ShellIconCache.h"

class CFolderWatch;
class CPictureInfo;

constexpr UINT IDD_BROWSE_FILE = 424;
constexpr UINT IDC_BROWSE_PREVIEW = 105;
constexpr UINT IDC_BROWSE_TREE = 1140;
constexpr UINT IDC_BROWSE_FILENAME = 1141;
constexpr UINT IDC_BROWSE_FILETYPE = 1142;
constexpr UINT IDC_BROWSE_LIST = 6004;
constexpr UINT IDC_BROWSE_INFO = 6005;
constexpr UINT IDC_BROWSE_SETTINGS = 6008;
constexpr UINT IDC_BROWSE_THUMBNAILS = 6009;
constexpr UINT IDC_BROWSE_ICONS = 6010;
constexpr UINT IDC_BROWSE_STATUS = 6018;

// The folder watch's report to the dialog: wParam 0 = a subfolder came, went or was
// renamed, 1 = a file was; lParam = the tree item of the folder. (The dialog answers it
// before the dialog's own WM_USER+1, which it never uses.)
constexpr UINT WM_BROWSE_FOLDERCHANGED = WM_USER + 1;

// The open/save record of the dialog, as far as callers and the dialog use it.
struct BrowseFileRecord {
  std::string lpstrInitialDir;  // the folder shown first; empty: the last one of the run
  const char* lpstrDefExt = nullptr;
  DWORD Flags = 0;
  int nFilterIndex = -1;  // during the dialog: the 0-based index of the file type
  size_t nFileOffset = 0;  // during the dialog: the length of the folder path
};

class CBrowseFileDlg : public CDialog {
  DECLARE_DYNAMIC(CBrowseFileDlg)

 public:
  // Positions in the list of chosen paths; null after the last.
  using POSITION = const char*;

  // `filter`: pairs of description and pattern list, each followed by "|", the whole
  // ended by a further "|". `fileName` is not used.
  CBrowseFileDlg(BOOL open, const char* defaultExt, const char* fileName, DWORD flags, const char* filter,
                 CWnd* parent = nullptr);
  ~CBrowseFileDlg() override;

  BrowseFileRecord m_ofn;

  // The filters stay the caller's.
  void AddFilter(CBrowseFileFilter* filter) { m_FilterList.AddTail(filter); }
  void RemoveFilter(CBrowseFileFilter* filter) { m_FilterList.Remove(filter); }
  void RemoveFilter(int position) { m_FilterList.RemoveAt(position); }
  CBrowseFileFilterList& GetFilterList() { return m_FilterList; }

  std::string GetPathName() const;
  POSITION GetStartPosition() const;
  std::string GetNextPathName(POSITION& position) const;
  std::string GetFileName() const { return m_strFileTitle; }
  std::string GetFileTitle() const;
  std::string GetFileExt() const;
  std::string GetFolderPath() const;

  void SetThumbnailsGray(BOOL gray) { m_bThumbnailsGray = gray; }
  BOOL GetThumbnailsGray() const { return m_bThumbnailsGray; }
  void SetThumbnailsGrayEnabled(BOOL enabled) { m_bThumbnailsGrayEnabled = enabled; }
  BOOL GetThumbnailsGrayEnabled() const { return m_bThumbnailsGrayEnabled; }
  void SetThumbnailSize(CSize size) { m_sizeThumbnail = size; }
  CSize GetThumbnailSize() const { return m_sizeThumbnail; }
  void SetThumbnailSpacing(CSize spacing) { m_sizeSpacing = spacing; }
  CSize GetThumbnailSpacing() const { return m_sizeSpacing; }

  // The folder the next dialog of this run opens when its caller names none: the one
  // of the last OK, at first the user's pictures folder (the home folder when the desktop
  // names none that exists).
  static std::string LastFolder();
  // Tests start where a first run starts.
  static void ForgetLastFolderForTesting();

  // ---- state for callers and tests
  bool IsThumbnailRunActive() const { return m_bRunActive; }
  bool IsPreviewReading() const { return m_bPreviewReading; }
  // No read for the preview of any browser runs or waits.
  static bool PreviewReadsIdle();
  bool IsFolderWatchActive() const;
  const std::vector<std::string>& GetListedPaths() const { return m_Paths; }
  CImageList* GetThumbnailImageList() const { return m_pThumbnails.get(); }
  CImageList* GetIconImageList() const { return m_pIcons.get(); }
  CImageList* GetTreeImageList() const { return m_IconCache.GetImageList(); }
  // The file buffer: the folder, a zero, and after OK every chosen name with a zero and
  // one more zero at the end.
  const std::string& GetFileBuffer() const { return m_FileBuffer; }
  // The shell folder item of a tree item, null when none.
  const kv::shell::FolderItem* GetTreeFolder(HTREEITEM item) const;

  // ---- the parts of the dialog's work others call
  // Lists the files of `folder`; 0, kNoFolder without a folder, kCancelled when it cannot
  // be read.
  static constexpr uint32_t kNoFolder = 0x20000001;
  static constexpr uint32_t kCancelled = 0x800704C7;
  uint32_t FillFileList(const kv::shell::FolderItem* folder);
  // Fills `item` with its subfolders; with `target`, walks on to the folder
  // `target[depth..]` names and selects it.
  BOOL ExpandFolder(HTREEITEM item, const std::vector<kv::shell::FolderItem>* target, size_t depth = 0);
  uint32_t SyncSubfolders(HTREEITEM item);
  int FindIconKey(const std::string& key) const { return m_IconCache.FindIconKey(key); }

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  void OnTimer(UINT_PTR id) override;
  void OnDestroy() override;

 private:
  struct ThumbnailJob;
  friend struct ThumbnailJob;

  bool CreateImageLists();
  bool InsertRootItem();
  HTREEITEM InsertFolderItem(HTREEITEM parent, const kv::shell::FolderItem& folder);
  void FillFileTypes();
  bool MatchesFileType(const std::string& path) const;
  bool OffersFile(const std::string& path) const;
  // The names of the files of `folder` that the dialog offers, sorted; null when it
  // cannot be read.
  std::optional<std::vector<std::string>> OfferedFiles(const kv::shell::FolderItem& folder) const;
  void StartThumbnailRun();
  void StopThumbnailRun();
  void TakeThumbnail(uint64_t run, const std::string& path, std::shared_ptr<CPictureInfo> thumbnail);
  // The preview's picture is read beside the dialog; the newest read asked for is shown.
  void StartPreviewRead(const std::string& path);
  void StopPreviewRead();
  void TakePreview(uint64_t request, std::unique_ptr<CPictureInfo> picture);
  void ThumbnailRunEnded(uint64_t run);
  int AddThumbnailImage(CPictureInfo& thumbnail);
  int AddIconImage(const std::string& path);
  void SetItemImage(int index, int image);
  void UpdateStatusText();
  void OnItemChanged(const NMLISTVIEW& change);
  void ShowPreview();
  void OnTreeSelChanged(const NMTREEVIEW& change);
  void OnTreeItemExpanding(const NMTREEVIEW& change);
  void StartFolderWatch(const std::string& path, HTREEITEM item);
  void OnFolderChanged(int report, HTREEITEM item);
  void SyncFiles(HTREEITEM item);
  void OnFileTypeChanged();
  void OnViewIcons();
  void OnViewThumbnails();
  void OnSettings();
  void SetListColors();
  // The chosen names: from the selection while the name field shows what it produced,
  // else parsed from the typed text.
  std::vector<std::string> ChosenNames(const std::string& text) const;

  CTreeCtrl m_Tree;
  CListCtrl m_List;
  CComboBox m_FileTypes;
  CButton m_Thumbnails;
  CButton m_Icons;
  CDIBStatic1 m_Preview;

  BOOL m_bOpen;
  std::string m_Filter;  // the caller's filter with "|" as separators
  std::vector<std::string> m_Patterns;
  std::vector<std::string> m_Descriptions;
  std::string m_FileBuffer;
  std::string m_strFileTitle;
  std::string m_strCaption;
  std::string m_strFileName;
  std::string m_strInfo;
  std::string m_strStatus;
  // What the selection last wrote into the name field, and its names.
  std::string m_strSelectionText;
  std::vector<std::string> m_SelectionNames;

  CSize m_sizeThumbnail{100, 100};
  CSize m_sizeSpacing{20, 20};
  COLORREF m_crBackground;
  COLORREF m_crText;
  BOOL m_bThumbnailsGray = FALSE;
  BOOL m_bThumbnailsGrayEnabled = FALSE;
  bool m_bFillOnSelect = true;
  int m_nFocusedItem = -1;
  bool m_bPreviewPending = false;
  uint64_t m_nPreviewRequest = 0;  // the read whose picture the preview takes
  bool m_bPreviewReading = false;

  CShellIconCache m_IconCache;
  std::unique_ptr<CImageList> m_pThumbnails;
  std::unique_ptr<CImageList> m_pIcons;
  int m_nKeptThumbnails = 0;
  int m_nKeptIcons = 0;
  std::vector<std::string> m_Paths;  // the full path of every list item, in list order
  std::map<const kv::shell::FolderItem*, std::unique_ptr<kv::shell::FolderItem>> m_TreeFolders;
  CBrowseFileFilterList m_FilterList;

  uint64_t m_nRun = 0;  // the thumbnail run whose results the list takes
  bool m_bRunActive = false;
  // Folder reports that arrived during a thumbnail run, answered when it ends.
  std::vector<std::pair<int, HTREEITEM>> m_PendingReports;
  std::unique_ptr<CFolderWatch> m_pWatch;
};

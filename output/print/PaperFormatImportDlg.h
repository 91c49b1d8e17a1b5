#pragma once
// "Import" of the paper-format editor: reads paper formats from the sheet "Tabelle1" of a
// spreadsheet (one per row, no header row) and appends them to the editor's list or puts
// them in its place. The editor's OK writes the list as usual.
#include <functional>
#include <string>

#include "platform/ui/Dialog.h"
#include "platform/ui/ListCtrl.h"

class CPrinterPageTypeList;

constexpr UINT IDD_PAPER_FORMAT_IMPORT = 765;
constexpr UINT IDC_PFI_SOURCE = 1234;
constexpr UINT IDC_PFI_TARGET = 1235;
constexpr UINT IDC_PFI_COLUMNS = 1372;
constexpr UINT IDC_PFI_BROWSE_SOURCE = 1436;
constexpr UINT IDC_PFI_APPEND = 1437;
constexpr UINT IDC_PFI_CREATE = 1438;
constexpr UINT IDC_PFI_BROWSE_TARGET = 1439;
constexpr UINT IDC_PFI_TARGET_LABEL = 1440;
constexpr UINT IDC_PFI_IMPORT = 1441;

class CPaperFormatImportDlg : public CDialog {
 public:
  // `target` is the editor's list (null: the formats read are dropped); `targetName` the
  // file its OK writes to; `imported` is called after each import with the place of the
  // first new format in the list.
  explicit CPaperFormatImportDlg(CWnd* parent, CPrinterPageTypeList* target = nullptr, std::string targetName = {},
                                 std::function<void(int)> imported = {});

  void SetSourcePath(const std::string& path);
  // "Importieren": false when nothing was imported (the user has been told why).
  bool OnImport();
  void OnBrowseSource();

 protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  void FillColumnTable();
  void ShowTargetControls(bool show);

  CPrinterPageTypeList* m_pTarget;
  std::string m_strTargetName;
  std::function<void(int)> m_Imported;
  std::string m_strSource;
  CListCtrl m_Columns;
  // The column table: format of each column and its number in the sheet.
  std::vector<std::string> m_Formats;
  std::vector<int> m_ColumnNumbers;
};

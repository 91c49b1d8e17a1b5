#pragma once
// "Tabellen-Eigenschaften" for a new table: its number of columns and rows. The dialog has
// no Cancel: Escape and the close box leave it open, so it ends only with OK.
#include "platform/ui/Dialog.h"

constexpr UINT IDD_CREATE_TABLE = 641;
constexpr int IDC_CREATE_TABLE_COLUMNS = 1234;
constexpr int IDC_CREATE_TABLE_COLUMNS_SPIN = 1316;
constexpr int IDC_CREATE_TABLE_ROWS = 1235;
constexpr int IDC_CREATE_TABLE_ROWS_SPIN = 1098;

class CCreateTableDialog : public CDialog {
  DECLARE_DYNAMIC(CCreateTableDialog)

 public:
  explicit CCreateTableDialog(CWnd* parent = nullptr);

  BOOL OnInitDialog() override;
  void OnCancel() override {}

  int m_nColumns = 2;
  int m_nRows = 2;

 protected:
  void DoDataExchange(CDataExchange* dx) override;
};

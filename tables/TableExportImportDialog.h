#pragma once
// "Export / Import": the column separator and the text qualifier of a table's text file.
#include <memory>
#include <string>

#include "platform/ui/Dialog.h"

constexpr UINT IDD_TABLE_EXPORT_IMPORT = 682;
constexpr int IDC_TABLE_SEP_COMMA = 1339;
constexpr int IDC_TABLE_SEP_SEMICOLON = 1340;
constexpr int IDC_TABLE_SEP_TAB = 1341;
constexpr int IDC_TABLE_SEP_BLANK = 1342;
constexpr int IDC_TABLE_SEP_OTHER = 1343;
constexpr int IDC_TABLE_SEP_TEXT = 1234;
constexpr int IDC_TABLE_QUALIFIER = 1034;

class CTableExportImportDialog : public CDialog {
  DECLARE_DYNAMIC(CTableExportImportDialog)

 public:
  explicit CTableExportImportDialog(CWnd* parent = nullptr);

  // The first character of the separator; ";" when there is none.
  char GetSeparator() const { return m_strSeparator.empty() ? ';' : m_strSeparator[0]; }
  // The qualifier character, or none for "{none}".
  std::unique_ptr<char> GetQualifier() const;

  BOOL OnInitDialog() override;
  void OnOK() override;

  std::string m_strSeparator;
  int m_nSeparatorChoice = 0;  // comma, semicolon, tab, blank, other
  int m_nQualifierChoice = 0;  // double quote, apostrophe, none
  std::string m_strQualifier;

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
};

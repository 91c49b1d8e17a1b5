// The dialog that asks for a table text file's separator and qualifier.
#include <gtest/gtest.h>

#include "platform/MessageBox.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Wnd.h"
#include "tables/TableExportImportDialog.h"

namespace {

// The program's drawing tests would otherwise make the plain application object first.
class TableUiEnvironment : public testing::Environment {
 public:
  void SetUp() override { kv::EnsureUiApplication(); }
};
testing::Environment* const kTableUiEnvironment = testing::AddGlobalTestEnvironment(new TableUiEnvironment);

}  // namespace

TEST(TableExportImportDialog, SeparatorChoicesAndQualifier) {
  CTableExportImportDialog dialog;
  ASSERT_TRUE(dialog.Create(IDD_TABLE_EXPORT_IMPORT));
  EXPECT_EQ(dialog.GetDlgItemText(IDC_TABLE_SEP_SEMICOLON), "Strichpunkt");
  {
    // "Anderer" with an empty edit is refused and the dialog stays.
    kv::MessageRecorder messages;
    dialog.CheckRadioButton(IDC_TABLE_SEP_COMMA, IDC_TABLE_SEP_OTHER, IDC_TABLE_SEP_OTHER);
    dialog.SetDlgItemText(IDC_TABLE_SEP_TEXT, "");
    dialog.OnOK();
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Sie müssen ein Trennzeichen ausgewählt!"});
    EXPECT_TRUE(dialog.m_strSeparator.empty());
  }
  kv::MessageRecorder messages;
  dialog.SetDlgItemText(IDC_TABLE_SEP_TEXT, "|#");
  dialog.SendDlgItemMessage(IDC_TABLE_QUALIFIER, CB_SETCURSEL, 2);
  dialog.OnOK();
  EXPECT_TRUE(messages.Texts().empty());
  EXPECT_EQ(dialog.GetSeparator(), '|');
  EXPECT_EQ(dialog.GetQualifier(), nullptr);
  dialog.DestroyWindow();

  CTableExportImportDialog quoted;
  ASSERT_TRUE(quoted.Create(IDD_TABLE_EXPORT_IMPORT));
  quoted.CheckRadioButton(IDC_TABLE_SEP_COMMA, IDC_TABLE_SEP_OTHER, IDC_TABLE_SEP_TAB);
  quoted.SendDlgItemMessage(IDC_TABLE_QUALIFIER, CB_SETCURSEL, 0);
  quoted.OnOK();
  EXPECT_EQ(quoted.GetSeparator(), '\t');
  ASSERT_NE(quoted.GetQualifier(), nullptr);
  EXPECT_EQ(*quoted.GetQualifier(), '"');
  quoted.DestroyWindow();
}

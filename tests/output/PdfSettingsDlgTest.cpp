// The settings dialog of the PDF target: the open-after-print choice, kept on OK only.
#include <gtest/gtest.h>

#include "output/PrinterFile.h"
#include "output/PrinterPDFSettingsDlg.h"
#include "platform/Settings.h"
#include "platform/ui/UiTest.h"

namespace {

using namespace kv::uitest;

// Runs `check` on the settings dialog once it shows, then clicks the check box when
// `toggle` and leaves with `button`.
void WhenSettingsShow(bool toggle, UINT button, std::function<void(CDialog&)> check) {
  WhenModal([=] {
    auto* dialog = dynamic_cast<CDialog*>(CWnd::GetActiveWindow());
    ASSERT_NE(dialog, nullptr);
    check(*dialog);
    CWnd* box = dialog->GetDlgItem(IDC_PDF_OPEN_AFTER_PRINT);
    CRect rect;
    box->GetClientRect(&rect);
    if (toggle) Click(box, CPoint(6, rect.Height() / 2));
    CRect buttonRect;
    dialog->GetDlgItem(int(button))->GetClientRect(&buttonRect);
    Click(dialog->GetDlgItem(int(button)), buttonRect.CenterPoint());
  });
}

TEST(PdfSettingsDlg, OkKeepsTheChoiceCancelLeavesIt) {
  kv::SettingsStore& settings = kv::SettingsStore::Instance();
  settings.WriteProfileInt("Settings", "PdfOpenPrintout", 1);
  CPrinterPDF pdf;
  ASSERT_TRUE(pdf.Initialize(""));
  ASSERT_TRUE(pdf.GetOpenAfterPrint());

  WhenSettingsShow(true, IDOK, [](CDialog& dialog) {
    EXPECT_EQ(dialog.GetWindowText(), "PDF-Erzeugung ");
    EXPECT_EQ(dialog.IsDlgButtonChecked(IDC_PDF_OPEN_AFTER_PRINT), UINT(BST_CHECKED));
    EXPECT_TRUE(dialog.GetDlgItem(IDC_PDF_OPEN_AFTER_PRINT)->IsWindowVisible());
    // The paper and orientation controls stay hidden.
    for (UINT id : {IDC_PDF_PAPER, IDC_PDF_PORTRAIT, IDC_PDF_LANDSCAPE}) {
      ASSERT_NE(dialog.GetDlgItem(int(id)), nullptr) << id;
      EXPECT_FALSE(dialog.GetDlgItem(int(id))->IsWindowVisible()) << id;
    }
  });
  EXPECT_TRUE(pdf.ConfigurePrinter(nullptr));
  EXPECT_FALSE(pdf.GetOpenAfterPrint());
  EXPECT_EQ(settings.GetProfileInt("Settings", "PdfOpenPrintout", 1), 0);

  WhenSettingsShow(true, IDCANCEL, [](CDialog& dialog) {
    EXPECT_EQ(dialog.IsDlgButtonChecked(IDC_PDF_OPEN_AFTER_PRINT), UINT(BST_UNCHECKED));
  });
  EXPECT_FALSE(pdf.ConfigurePrinter(nullptr));
  EXPECT_FALSE(pdf.GetOpenAfterPrint());
  EXPECT_EQ(settings.GetProfileInt("Settings", "PdfOpenPrintout", 1), 0);

  // Without a target the dialog ends at once.
  CPrinterPDFSettingsDlg orphan(nullptr);
  EXPECT_EQ(orphan.DoModal(), IDCANCEL);
}

}  // namespace

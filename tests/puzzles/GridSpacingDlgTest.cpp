// "Gitternetzabstand": the spacing between 1 and 1000 tenths of a millimetre.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/MessageBox.h"
#include "platform/ui/SpinButtonCtrl.h"
#include "puzzles/GridSpacingDlg.h"

// The spin range and the field check differ at the low end: the arrows go down to 0, which
// UpdateData then refuses.
TEST(GridSpacingDlg, TakesOneToAThousandAndTheSpinReachesTheRefusedZero) {
  CGridSpacingDlg dialog(50);
  ASSERT_TRUE(dialog.Create(IDD_GRID_SPACING));
  EXPECT_EQ(dialog.GetWindowText(), "Gitternetzabstand");
  EXPECT_EQ(dialog.GetDlgItemText(IDC_GRID_SPACING), "50");
  auto* spin = dynamic_cast<CSpinButtonCtrl*>(dialog.GetDlgItem(IDC_GRID_SPACING_SPIN));
  ASSERT_NE(spin, nullptr);
  // Neither expected limit is -1, so the checks pass only if GetRange32 fills in both.
  int lower = -1, upper = -1;
  spin->GetRange32(lower, upper);
  EXPECT_EQ(lower, 0);
  EXPECT_EQ(upper, 1000);
  for (const char* refused : {"0", "1001"}) {
    // A new recorder for each value, so the comparison demands exactly one message per refusal.
    kv::MessageRecorder messages;
    dialog.SetDlgItemText(IDC_GRID_SPACING, refused);
    EXPECT_FALSE(dialog.UpdateData(TRUE)) << refused;
    EXPECT_EQ(messages.Texts(), (std::vector<std::string>{"Geben Sie eine ganze Zahl zwischen 1 und 1000 ein."}));
  }
  dialog.SetDlgItemText(IDC_GRID_SPACING, "1000");
  // The upper limit itself is accepted, and m_nSpacing goes from the initial 50 to 1000.
  EXPECT_TRUE(dialog.UpdateData(TRUE));
  EXPECT_EQ(dialog.m_nSpacing, 1000);
  dialog.DestroyWindow();
}

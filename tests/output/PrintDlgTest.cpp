// The print progress window: its text and bar, Enter ignored, Esc ends it as cancelled.
#include <gtest/gtest.h>

#include "output/PrintDlg.h"
#include "platform/ui/UiTest.h"

namespace {

TEST(PrintDlg, EnterKeepsItOpenEscCancels) {
  CPrintDlg dialog;
  ASSERT_TRUE(dialog.Create(IDD_PRINT_PROGRESS));
  dialog.SetText("Es wird gedruckt...");
  dialog.m_Progress.SetRange32(0, 10);
  dialog.m_Progress.SetStep(1);
  dialog.m_Progress.StepIt();
  EXPECT_EQ(dialog.m_Progress.GetPos(), 1);
  EXPECT_EQ(dialog.GetDlgItemText(IDC_PRINT_PROGRESS_TEXT), "Es wird gedruckt...");
  dialog.ShowWindow(SW_SHOW);
  dialog.SetActiveWindow();
  dialog.SetFocus();
  kv::uitest::Pump();
  EXPECT_FALSE(dialog.IsCancelled());
  EXPECT_TRUE(dialog.GetDlgItem(IDC_PRINT_PROGRESS_TEXT)->IsWindowVisible());
  EXPECT_TRUE(dialog.m_Progress.IsWindowVisible());

  kv::uitest::Key(VK_RETURN);
  kv::uitest::Pump();
  EXPECT_TRUE(dialog.IsWindowVisible());
  EXPECT_FALSE(dialog.IsCancelled());

  kv::uitest::Key(VK_ESCAPE);
  EXPECT_TRUE(kv::uitest::WaitFor([&] { return dialog.IsCancelled(); }));
  EXPECT_FALSE(dialog.IsWindowVisible());
  dialog.DestroyWindow();
}

}  // namespace

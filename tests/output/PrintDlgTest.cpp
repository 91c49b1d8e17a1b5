// The print progress window: its text and bar, Enter ignored, Esc ends it as cancelled.
#include <gtest/gtest.h>

#include "output/PrintDlg.h"
#include "output/PrintManager.h"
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

  // Enter normally presses a dialog's default button, so this key checks that a stray Enter can't
  // close the window while printing goes on.
  kv::uitest::Key(VK_RETURN);
  kv::uitest::Pump();
  EXPECT_TRUE(dialog.IsWindowVisible());
  EXPECT_FALSE(dialog.IsCancelled());

  kv::uitest::Key(VK_ESCAPE);
  // The key is handled through the message queue, so the flag is waited for instead of read
  // straight after the key.
  EXPECT_TRUE(kv::uitest::WaitFor([&] { return dialog.IsCancelled(); }));
  EXPECT_FALSE(dialog.IsWindowVisible());
  // Cancelling only hides the window, which still exists here and has to be destroyed explicitly.
  dialog.DestroyWindow();
}

}  // namespace

namespace {

TEST(PrintDlg, StepProgressMovesOnlyTheProgressWindowsBar) {
  CPrintDlg dialog;
  EXPECT_FALSE(StepProgress(&dialog, 1));  // not a window yet
  ASSERT_TRUE(dialog.Create(IDD_PRINT_PROGRESS));
  dialog.m_Progress.SetRange32(0, 10);
  dialog.m_Progress.SetStep(2);
  EXPECT_TRUE(StepProgress(&dialog, 5));
  EXPECT_EQ(dialog.m_Progress.GetPos(), 5);
  // A negative position means one step forward by the bar's own step, so 5 + 2 gives 7.
  EXPECT_TRUE(StepProgress(&dialog, -1));
  EXPECT_EQ(dialog.m_Progress.GetPos(), 7);
  // Zero is a real position and resets the bar; it does not count as a step.
  EXPECT_TRUE(StepProgress(&dialog, 0));
  EXPECT_EQ(dialog.m_Progress.GetPos(), 0);
  // The bar is a live window too, but only the dialog that owns it is accepted.
  EXPECT_FALSE(StepProgress(&dialog.m_Progress, 3));
  EXPECT_FALSE(StepProgress(nullptr, 3));
  dialog.DestroyWindow();
}

}  // namespace

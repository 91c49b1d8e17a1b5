/*
 * Drives the preview dialog of a book or newspaper through window messages and checks what the
 * user would see of it: title, page indicator, button states, the running show, full screen and
 * the side picked by a double-click. Each test hands a check to RunViewer, which runs it from
 * within the dialog's modal loop and closes the dialog afterwards. Button presses reach the frame
 * as commands, and the check then reads the player, the tool bar and the status bar. The dialog
 * lives only as long as RunViewer, so a test that needs a result later copies it out of the check.
 */
#include <gtest/gtest.h>

#include <functional>

#include "media/MultipagePrjViewerDlg.h"
#include "media/MultipagePrjWndFrame.h"
#include "platform/ui/UiTest.h"
#include "tests/media/MediaTestSupport.h"

using kv::test::SidesBook;

namespace {

// Runs the viewer of `project` from `start`, with `check` while it is open; the result of
// the dialog (the check ends it, or it is cancelled after the check).
intptr_t RunViewer(CBaseProject* project, int start, const std::function<void(CMultipagePrjViewerDlg&)>& check) {
  CMultipagePrjViewerDlg dialog(project, nullptr);
  dialog.SetStartSheet(start);
  dialog.GetPlayer().SetFramePacing(0);
  // DoModal blocks until the dialog ends, so the check has to be registered before that call; it
  // runs once the modal loop is up, when the frame must exist.
  kv::uitest::WhenModal([&] {
    ASSERT_NE(dialog.GetFrame(), nullptr);
    check(dialog);
    // A double-click on a side has ended it already.
    if (!dialog.GetPlayer().GetChosenSheet()) dialog.EndDialog(IDCANCEL);
  });
  return dialog.DoModal();
}

// SendMessage returns only after the frame has handled the command, so a test can check the
// outcome on the next line without pumping messages.
void Press(CMultipagePrjWndFrame& frame, UINT id) { frame.SendMessage(WM_COMMAND, id, 0); }

}  // namespace

TEST(MultipagePrjViewer, TheIndicatorAndTheButtonsFollowTheSpread) {
  SidesBook eight(8);
  // Start side 5 is odd and moves up to spread 6, since spreads begin at even indices. That spread
  // shows sides 5 and 6 counted from zero, which the indicator counts from one: "Seite 6 / 7".
  RunViewer(&eight.project, 5, [](CMultipagePrjViewerDlg& dialog) {
    CMultipagePrjWndFrame& frame = *dialog.GetFrame();
    EXPECT_EQ(dialog.GetWindowText(), "Buch-Vorschau");
    EXPECT_EQ(dialog.GetPlayer().GetCurrentIndex(), 6);
    EXPECT_EQ(frame.GetStatusBar().GetPaneText(1), "Seite 6 / 7");
    Press(frame, ID_PLAYER_FIRST);
    EXPECT_EQ(frame.GetStatusBar().GetPaneText(1), "Titelseite");
    EXPECT_FALSE(frame.GetToolBar().IsButtonEnabled(ID_PLAYER_FIRST));
    EXPECT_FALSE(frame.GetToolBar().IsButtonEnabled(ID_PLAYER_PREV));
    EXPECT_TRUE(frame.GetToolBar().IsButtonEnabled(ID_PLAYER_NEXT));
    Press(frame, ID_PLAYER_NEXT);
    EXPECT_EQ(frame.GetStatusBar().GetPaneText(1), "Seite 2 / 3");
  });

  SidesBook six(6);
  RunViewer(&six.project, 0, [](CMultipagePrjViewerDlg& dialog) {
    CMultipagePrjWndFrame& frame = *dialog.GetFrame();
    Press(frame, ID_PLAYER_LAST);
    // Six sides have the indices 0 to 5, so spread 6 has side 5 on its left and nothing on its
    // right.
    EXPECT_EQ(dialog.GetPlayer().GetCurrentIndex(), 6);
    // The back cover, alone on the last spread.
    EXPECT_EQ(frame.GetStatusBar().GetPaneText(1), "Rückseite");
    EXPECT_FALSE(frame.GetToolBar().IsButtonEnabled(ID_PLAYER_NEXT));
    EXPECT_FALSE(frame.GetToolBar().IsButtonEnabled(ID_PLAYER_LAST));
    EXPECT_TRUE(frame.GetToolBar().IsButtonEnabled(ID_PLAYER_PREV));
  });
}

TEST(MultipagePrjViewer, TheSliderSetsTheIntervalAndTheShowRunsFromItsButtons) {
  SidesBook six(6);
  RunViewer(&six.project, 2, [](CMultipagePrjViewerDlg& dialog) {
    CMultipagePrjWndFrame& frame = *dialog.GetFrame();
    CMultipagePrjToolbar& bar = frame.GetToolBar();
    CMultiPagePrjPlayer& player = dialog.GetPlayer();
    EXPECT_EQ(bar.GetSlider().GetPos(), 7);
    // The message goes to the bar as if its slider had sent it, with the slider's handle in the
    // LPARAM. Both intervals checked here fit 10 minus the position: 10 - 8 = 2, and 10 - 10 = 0
    // for a show without pauses.
    bar.SendMessage(WM_HSCROLL, MAKEWPARAM(TB_LINEDOWN, 0), LPARAM(bar.GetSlider().GetSafeHwnd()));
    EXPECT_EQ(bar.GetSlider().GetPos(), 8);
    EXPECT_EQ(player.GetInterval(), 2);
    bar.SendMessage(WM_HSCROLL, MAKEWPARAM(TB_THUMBPOSITION, 10), LPARAM(bar.GetSlider().GetSafeHwnd()));
    EXPECT_EQ(player.GetInterval(), 0);

    EXPECT_TRUE(bar.IsButtonChecked(ID_PLAYER_SOUND));
    Press(frame, ID_PLAYER_SOUND);
    EXPECT_FALSE(player.IsSoundOn());
    EXPECT_FALSE(bar.IsButtonChecked(ID_PLAYER_SOUND));

    EXPECT_FALSE(bar.IsButtonEnabled(ID_PLAYER_PAUSE));
    Press(frame, ID_PLAYER_PLAY);
    EXPECT_TRUE(player.IsPlaying());
    EXPECT_FALSE(bar.IsButtonEnabled(ID_PLAYER_PLAY));
    EXPECT_TRUE(bar.IsButtonEnabled(ID_PLAYER_PAUSE));
    EXPECT_TRUE(bar.IsButtonEnabled(ID_PLAYER_STOP));
    Press(frame, ID_PLAYER_PAUSE);
    EXPECT_FALSE(player.IsPlaying());
    const int kept = player.GetCurrentIndex();
    // Pending messages are handled here, so a show timer that survived the pause would turn the
    // page and change the index.
    kv::uitest::Pump();
    EXPECT_EQ(player.GetCurrentIndex(), kept);
    Press(frame, ID_PLAYER_PLAY);
    Press(frame, ID_PLAYER_STOP);
    EXPECT_FALSE(player.IsPlaying());
    // Unlike the pause, which keeps the spread, stopping goes back to the cover.
    EXPECT_EQ(player.GetCurrentIndex(), 0);
    EXPECT_EQ(frame.GetStatusBar().GetPaneText(1), "Titelseite");
  });
}

TEST(MultipagePrjViewer, FullScreenLeavesOnlyThePlayer) {
  // The project keeps a pointer to the category, so the category is declared first and destroyed
  // last.
  kv::test::SidesCategory category(4, CSize(2100, 1480));
  CNewspaperProject paper(&category);
  RunViewer(&paper, 0, [](CMultipagePrjViewerDlg& dialog) {
    EXPECT_EQ(dialog.GetWindowText(), "Zeitung-Vorschau");
    CMultipagePrjWndFrame& frame = *dialog.GetFrame();
    CWnd* close = dialog.GetDlgItem(IDCANCEL);
    CWnd* hint = dialog.GetDlgItem(CMultipagePrjViewerDlg::IDC_HINT);
    const int place = CMultipagePrjToolbar::kFullScreenPlace;
    EXPECT_EQ(frame.GetToolBar().GetButtonText(place), "Vollbild-Anzeige");
    Press(frame, ID_PLAYER_FULLSCREEN);
    EXPECT_FALSE(close->IsWindowVisible());
    EXPECT_FALSE(hint->IsWindowVisible());
    EXPECT_TRUE(frame.GetToolBar().IsWindowVisible());
    EXPECT_EQ(frame.GetToolBar().GetButtonText(place), "schließen Vollbild");
    Press(frame, ID_PLAYER_FULLSCREEN);
    EXPECT_TRUE(close->IsWindowVisible());
    EXPECT_TRUE(hint->IsWindowVisible());
    EXPECT_EQ(frame.GetToolBar().GetButtonText(place), "Vollbild-Anzeige");
  });
}

// While the still spread shows, before any turn, the player has the bitmaps of a turn ready
// for the view, and again for the view's new size after full screen.
TEST(MultipagePrjViewer, TheBitmapsOfATurnAreReadyBeforeTheFirstTurn) {
  SidesBook six(6);
  RunViewer(&six.project, 0, [](CMultipagePrjViewerDlg& dialog) {
    CMultiPagePrjPlayer& player = dialog.GetPlayer();
    EXPECT_TRUE(kv::uitest::WaitFor([&] { return player.ArePicturesReady(); }));
    const CSize normal = player.GetViewRect().Size();
    Press(*dialog.GetFrame(), ID_PLAYER_FULLSCREEN);
    // The size has to differ, or the second wait could be met by the bitmaps made for the normal
    // view and would show nothing about new ones.
    ASSERT_NE(player.GetViewRect().Size(), normal);
    EXPECT_TRUE(player.IsIdle());
    EXPECT_TRUE(kv::uitest::WaitFor([&] { return player.ArePicturesReady(); }));
    EXPECT_EQ(player.GetCurrentIndex(), 0);
  });
}

TEST(MultipagePrjViewer, ADoubleClickOnASideChoosesIt) {
  SidesBook six(6);
  // The dialog and its player are gone when RunViewer returns. The sheet belongs to the project,
  // so its pointer stays good for the comparison at the end.
  CXmlSheet* chosen = nullptr;
  const intptr_t result = RunViewer(&six.project, 2, [&](CMultipagePrjViewerDlg& dialog) {
    CMultipagePrjView* view = dialog.GetFrame()->GetView();
    CMultiPagePrjPlayer& player = dialog.GetPlayer();
    // Beside the pages: nothing chosen, the dialog stays.
    view->SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(2, 2));
    EXPECT_TRUE(dialog.IsWindowVisible());
    const CRect left = player.GetSheetScreenRect(1, player.GetViewRect());
    CRect client;
    view->GetClientRect(&client);
    // Mouse messages carry client coordinates. Only when the player's view is as large as the
    // client area does the centre computed from the player's rectangle hit the same side in the
    // window.
    EXPECT_EQ(client.Size(), player.GetViewRect().Size());
    view->SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(left.CenterPoint().x, left.CenterPoint().y));
    chosen = player.GetChosenSheet();
  });
  // The double-click ends the dialog with IDOK itself. RunViewer sees the chosen sheet and leaves
  // out its own IDCANCEL, which would otherwise be the result.
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(chosen, six.project.GetSheet(1));
}

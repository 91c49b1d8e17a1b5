// The information dialog of an outline item: its texts, the bold labels and the picture
// drawn into the hidden group box's area.
#include <gtest/gtest.h>

#include "albums/OutlineInfoDlg.h"
#include "albums/OutlineItems.h"
#include "platform/ui/UiTest.h"
#include "tests/albums/PictureTestSupport.h"

namespace {

using namespace kv::uitest;

TEST(OutlineInfoDlg, ShowsTheItemsTextsAndPicture) {
  COutlineKVObj item;
  item.SetUrl("\\bilder\\fisch.bmp");
  item.SetTitle("Fisch");
  item.SetInfoText("Tiere");
  item.SetImage(kv::test::FilledPicture(10, 10, RGB(0, 0, 0), 8));
  // An ASSERT inside the lambda leaves only the lambda, and the lambda might not run at all. This
  // flag proves that the checks were reached.
  bool shown = false;
  // Registered before DoModal, because that call blocks until the dialog closes.
  WhenModal([&] {
    auto* dialog = dynamic_cast<COutlineInfoDlg*>(CWnd::GetActiveWindow());
    ASSERT_NE(dialog, nullptr);
    shown = true;
    EXPECT_EQ(dialog->GetWindowText(), "Outline Info");
    EXPECT_EQ(dialog->GetDlgItemText(IDC_OUTLINE_FILE), "\\bilder\\fisch.bmp");
    EXPECT_EQ(dialog->GetDlgItemText(IDC_OUTLINE_TITLE), "Fisch");
    EXPECT_EQ(dialog->GetDlgItemText(IDC_OUTLINE_INFO), "Tiere");
    EXPECT_EQ(dialog->GetDlgItemText(IDC_OUTLINE_INFO_LABEL), "Kategorie:");
    ASSERT_NE(dialog->GetLabelFont(), nullptr);
    EXPECT_FALSE(dialog->GetDlgItem(IDC_OUTLINE_PICTURE)->IsWindowVisible());
    // The black picture fills the group box's area.
    CWnd* area = dialog->GetDlgItem(IDC_OUTLINE_PICTURE);
    CRect rect;
    area->GetWindowRect(&rect);
    // GetWindowRect gives screen coordinates, while the grabbed pixels are addressed in the
    // dialog's client area.
    dialog->ScreenToClient(&rect);
    // The repaint has to be processed by Pump before the pixels are read.
    dialog->Invalidate();
    Pump();
    const Picture picture = GrabPixels(dialog);
    EXPECT_EQ(picture.At(rect.CenterPoint().x, rect.CenterPoint().y), RGB(0, 0, 0));
    // Three pixels outside the area must not be black, so the picture may not spill over its edge.
    EXPECT_NE(picture.At(rect.left - 3, rect.top - 3), RGB(0, 0, 0));
    CRect ok;
    dialog->GetDlgItem(IDOK)->GetClientRect(&ok);
    // Clicking OK ends the modal loop and makes DoModal return IDOK.
    Click(dialog->GetDlgItem(IDOK), ok.CenterPoint());
  });
  COutlineInfoDlg dialog(&item);
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_TRUE(shown);
}

}  // namespace

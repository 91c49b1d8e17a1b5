// The save-picture dialog's arithmetic: the new size, the proportions that follow the
// typed width or height, the preselected colour depth and a file type's extension.
#include <gtest/gtest.h>

#include "photo/PreviewSaveFileDlg.h"

namespace preview_save_test {

// The dialog as its panel drives it, without showing it.
class PanelDriven : public CPreviewSaveFileDlg {
 public:
  PanelDriven() : CPreviewSaveFileDlg("bitmap Dateien|*.bmp||", "bmp") {}
  void Type(int id, int value) {
    SetExtraNumber(id, value);
    OnExtraCommand(id);
  }
  void Click(int id) {
    if (id == kKeepProportions) CheckExtraControl(id, !IsExtraControlChecked(id));
    OnExtraCommand(id);
  }
  int Shown(int id) const { return GetExtraNumber(id); }
  bool Enabled(int id) const { return IsExtraControlEnabled(id); }
};

TEST(PreviewSaveFileDlg, PercentOrPixelsWithProportionsGiveTheNewSize) {
  PanelDriven dialog;
  dialog.SetWidth(800);
  dialog.SetHeight(600);
  dialog.SetAspectRatio(800.0 / 600.0);
  // A percentage at first: 100 keeps the size, 50 halves it.
  EXPECT_EQ(dialog.GetNewSize(800, 600), std::make_pair(800, 600));
  EXPECT_TRUE(dialog.Enabled(CPreviewSaveFileDlg::kPercent));
  EXPECT_FALSE(dialog.Enabled(CPreviewSaveFileDlg::kWidth));
  dialog.Type(CPreviewSaveFileDlg::kPercent, 50);
  EXPECT_EQ(dialog.GetNewSize(800, 600), std::make_pair(400, 300));

  // Pixels with the proportions kept: the other edit follows.
  dialog.Click(CPreviewSaveFileDlg::kPixelMode);
  EXPECT_FALSE(dialog.Enabled(CPreviewSaveFileDlg::kPercent));
  EXPECT_TRUE(dialog.Enabled(CPreviewSaveFileDlg::kHeight));
  dialog.Type(CPreviewSaveFileDlg::kWidth, 400);
  EXPECT_EQ(dialog.Shown(CPreviewSaveFileDlg::kHeight), 300);
  dialog.Type(CPreviewSaveFileDlg::kHeight, 150);
  EXPECT_EQ(dialog.Shown(CPreviewSaveFileDlg::kWidth), 200);
  // The height comes from the width whatever the height edit says.
  dialog.Type(CPreviewSaveFileDlg::kWidth, 400);
  dialog.Click(CPreviewSaveFileDlg::kKeepProportions);  // off
  dialog.Type(CPreviewSaveFileDlg::kHeight, 77);
  EXPECT_EQ(dialog.GetNewSize(800, 600), std::make_pair(400, 77));
  dialog.Click(CPreviewSaveFileDlg::kKeepProportions);  // on again: the height follows
  EXPECT_EQ(dialog.Shown(CPreviewSaveFileDlg::kHeight), 300);
  dialog.Type(CPreviewSaveFileDlg::kHeight, 77);
  EXPECT_EQ(dialog.Shown(CPreviewSaveFileDlg::kWidth), 102);
  EXPECT_EQ(dialog.GetNewSize(800, 600), std::make_pair(102, 76));
}

TEST(PreviewSaveFileDlg, TheDepthWithTheFewestColoursAboveTheCountIsPreselected) {
  const std::vector<int> bits{1, 4, 8, 24};
  EXPECT_EQ(CPreviewSaveFileDlg::PreselectDepth(bits, 200), 2);
  EXPECT_EQ(CPreviewSaveFileDlg::PreselectDepth(bits, 16), 2);  // 16 colours need more than 4 bits
  EXPECT_EQ(CPreviewSaveFileDlg::PreselectDepth(bits, 0), 0);
  EXPECT_EQ(CPreviewSaveFileDlg::PreselectDepth({24, 8}, 3), 1);
  EXPECT_EQ(CPreviewSaveFileDlg::PreselectDepth({1, 4, 8}, 300), 0);
  EXPECT_EQ(CPreviewSaveFileDlg::PatternExtension("*.jpg"), "jpg");
  EXPECT_EQ(CPreviewSaveFileDlg::PatternExtension("bmp"), "bmp");
  EXPECT_EQ(CPreviewSaveFileDlg::PatternExtension("*.jpg;*.png"), "jpg;*.png");
}

}  // namespace preview_save_test

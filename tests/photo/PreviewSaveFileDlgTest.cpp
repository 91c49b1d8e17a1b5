// The save-picture dialog's arithmetic: the new size, the proportions that follow the
// typed width or height, the preselected colour depth and a file type's extension.
#include <gtest/gtest.h>

#include <filesystem>

#include "photo/PreviewSaveFileDlg.h"
#include "platform/Settings.h"
#include "platform/ui/UiTest.h"
#include "platform/ui/Wnd.h"
#include "tests/support/TestSupport.h"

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

// The pixel edits show the size that is saved: the picture's own, whatever its size, and
// in percent the size the percentage gives.
TEST(PreviewSaveFileDlg, ThePixelEditsShowTheSizeThatIsSaved) {
  PanelDriven dialog;
  dialog.SetWidth(5000);
  dialog.SetHeight(3140);
  dialog.SetAspectRatio(5000.0 / 3140.0);
  EXPECT_EQ(dialog.Shown(CPreviewSaveFileDlg::kWidth), 5000);
  EXPECT_EQ(dialog.Shown(CPreviewSaveFileDlg::kHeight), 3140);
  for (const int percent : {50, 33, 100, 250}) {
    dialog.Type(CPreviewSaveFileDlg::kPercent, percent);
    const auto saved = dialog.GetNewSize(5000, 3140);
    EXPECT_EQ(std::make_pair(dialog.Shown(CPreviewSaveFileDlg::kWidth), dialog.Shown(CPreviewSaveFileDlg::kHeight)),
              saved)
        << percent << " %";
  }
  // In pixels the edits start from the size shown and keep the proportions.
  dialog.Type(CPreviewSaveFileDlg::kPercent, 50);
  dialog.Click(CPreviewSaveFileDlg::kPixelMode);
  EXPECT_EQ(dialog.GetNewSize(5000, 3140), std::make_pair(2500, 1570));
  dialog.Type(CPreviewSaveFileDlg::kWidth, 4000);
  EXPECT_EQ(dialog.GetNewSize(5000, 3140), std::make_pair(4000, 2512));
}

// The file type chosen for one picture is the one the dialog offers for the next.
TEST(PreviewSaveFileDlg, TheNextSaveOffersTheFileTypeChosenBefore) {
  kv::EnsureUiApplication();
  kv::SettingsStore::Instance().WriteProfileString("PictureSave", "FileType", "");
  kv::test::TempDir dir;
  const char* filter = "bitmap Dateien (*.bmp)|*.bmp|PNG Dateien (*.png)|*.png|JPEG Dateien (*.jpg)|*.jpg||";
  CPreviewSaveFileDlg first(filter, "bmp");
  EXPECT_EQ(first.GetFilterIndex(), 1);
  kv::uitest::WhenModal([&] {
    kv::uitest::ChooseFileDialogType(2);
    kv::uitest::AnswerFileDialog(true, (dir / "erstes").string());
  });
  ASSERT_EQ(first.DoModal(), IDOK);
  EXPECT_EQ(first.GetPathName(), (dir / "erstes.png").string());

  CPreviewSaveFileDlg next(filter, "bmp");
  EXPECT_EQ(next.GetFilterIndex(), 2);
  kv::uitest::WhenModal([&] { kv::uitest::AnswerFileDialog(true, (dir / "zweites").string()); });
  ASSERT_EQ(next.DoModal(), IDOK);
  EXPECT_EQ(next.GetPathName(), (dir / "zweites.png").string());
  EXPECT_EQ(next.GetFilterIndex(), 2);
  // Cancelled, the choice is not kept.
  CPreviewSaveFileDlg cancelled(filter, "bmp");
  kv::uitest::WhenModal([&] {
    kv::uitest::ChooseFileDialogType(3);
    kv::uitest::AnswerFileDialog(false);
  });
  EXPECT_EQ(cancelled.DoModal(), IDCANCEL);
  EXPECT_EQ(CPreviewSaveFileDlg(filter, "bmp").GetFilterIndex(), 2);
}

}  // namespace preview_save_test

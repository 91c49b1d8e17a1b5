// The photo view's layout arithmetic and the photo tools' list and region selection.
#include <gtest/gtest.h>

#include "foundation/PictureInfo.h"
#include "pageobjects/PictureOperation.h"
#include "photo/EffTools.h"
#include "photo/PhotoEditHost.h"
#include "photo/PictureProject.h"
#include "photo/PictureView.h"
#include "tests/foundation/PictureTestSupport.h"

namespace photo_view_test {

TEST(PictureView, ZoomStepsCentringAndBestFit) {
  // Device pixels that make whole picture pixels.
  for (auto [zoom, step] : {std::pair{40, 2}, {100, 1}, {175, 7}, {33, 33}, {10, 1}})
    EXPECT_EQ(CPictureView::PixelStep(zoom), step) << zoom;
  // A 1000 x 800 picture at 40 % fits a 900 x 700 area and is centred; 3000 wide does not.
  EXPECT_EQ(CPictureView::AxisOrigin(900, 400), 250);
  EXPECT_EQ(CPictureView::AxisOrigin(700, 320), 190);
  EXPECT_EQ(CPictureView::AxisOrigin(900, 1200), 100);
  EXPECT_EQ(CPictureView::BestFitZoom(CSize(900, 700), CSize(1000, 800)), 70);
  // A huge picture still gets 10 %.
  EXPECT_EQ(CPictureView::BestFitZoom(CSize(900, 700), CSize(100000, 80000)), 10);
}

class PhotoTools : public ::testing::Test {
 protected:
  void SetUp() override {
    project_ = std::make_unique<CPictureProject>(Picture(), Picture());
    kv::photo::PhotoEditHost host;
    host.project = [this] { return project_.get(); };
    host.setPendingOperation = [this](std::unique_ptr<CPictureOperation> operation) {
      pending_.push_back(std::move(operation));
    };
    kv::photo::SetPhotoEditHost(std::move(host));
    SetCurrentEffTool(CEffTool::kSelect);
    GetSelRgnTool()->SetMode(0);
  }
  void TearDown() override {
    SetCurrentEffTool(CEffTool::kSelect);
    GetSelRgnTool()->SetMode(0);
    kv::photo::SetPhotoEditHost({});
  }
  static std::unique_ptr<CPictureInfo> Picture() {
    return kv::test::MakePicture24(60, 40, [](int, int) { return RGB(90, 90, 90); });
  }

  std::unique_ptr<CPictureProject> project_;
  std::vector<std::unique_ptr<CPictureOperation>> pending_;
};

TEST_F(PhotoTools, TheRegionFollowsItsShapeAndTheCropIsChosenOnce) {
  ASSERT_NE(FindEffTool(CEffTool::kSelect), nullptr);
  EXPECT_EQ(FindEffTool(CEffTool::kRegion), GetSelRgnTool());
  EXPECT_EQ(FindEffTool(99), nullptr);

  CSelRgnTool* region = GetSelRgnTool();
  region->SetSelectionRect(CRect(30, 20, 10, 5));
  // Shape 0 is the whole current picture; 1 and 2 the rectangle, normalised; others none.
  const struct {
    int mode;
    CRect rect;
  } cases[] = {{0, CRect(0, 0, 60, 40)}, {1, CRect(10, 5, 30, 20)}, {2, CRect(10, 5, 30, 20)}, {3, CRect()}};
  for (const auto& c : cases) {
    region->SetMode(c.mode);
    EXPECT_EQ(region->GetSelectionRect(), c.rect) << c.mode;
  }

  region->SetMode(0);
  SetCurrentEffTool(CEffTool::kCrop);
  SetCurrentEffTool(CEffTool::kCrop);
  EXPECT_EQ(GetCurrentEffTool(), CEffTool::kCrop);
  EXPECT_EQ(region->GetMode(), 1);
  ASSERT_EQ(pending_.size(), 1u);
  EXPECT_NE(dynamic_cast<CPictureOperationCrop*>(pending_[0].get()), nullptr);
  EXPECT_EQ(region->GetSelectionRect(), CRect(0, 0, 60, 40)) << "the frame starts at the whole photo, not at the ellipse";
  // From an ellipse the frame starts at its box.
  SetCurrentEffTool(CEffTool::kSelect);
  region->SetMode(2);
  region->SetSelectionRect(CRect(5, 6, 25, 16));
  SetCurrentEffTool(CEffTool::kCrop);
  EXPECT_EQ(region->GetSelectionRect(), CRect(5, 6, 25, 16));

  // Without a photo the whole picture is empty.
  project_.reset();
  region->SetMode(0);
  EXPECT_EQ(region->GetSelectionRect(), CRect(0, 0, 0, 0));
}

}  // namespace photo_view_test

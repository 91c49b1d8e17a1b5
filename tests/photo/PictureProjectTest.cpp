// The photo project: steps of the history, rebuilding it from stored operations, the crop
// preview and the 24-bit copies the project works on.
#include <gtest/gtest.h>

#include "foundation/EffMgr.h"
#include "foundation/Effect.h"
#include "foundation/PictureInfo.h"
#include "photo/PictureProject.h"
#include "tests/foundation/PictureTestSupport.h"

namespace picture_project_test {

std::unique_ptr<CPictureInfo> Filled(int width, int height, int grey) {
  return kv::test::MakePicture24(width, height, [grey](int, int) { return RGB(grey, grey, grey); });
}

CSize SizeOf(const CPictureInfo* p) { return p ? CSize(p->GetWidth(), std::abs(p->GetHeight())) : CSize(-1, -1); }

std::unique_ptr<CPictureOperation> Crop(int width) {
  auto crop = std::make_unique<CPictureOperationCrop>(CRect(0, 0, width, 10));
  crop->SetPicture(Filled(width, 10, 50));
  return crop;
}

TEST(PictureProject, AddingAfterSteppingBackDropsTheLaterSteps) {
  CPictureProject project(Filled(40, 30, 100), Filled(40, 30, 100));
  ASSERT_EQ(project.GetOperations().size(), 1u);
  EXPECT_EQ(project.GetCurrentStep(), 0);
  EXPECT_EQ(project.GetOperationAt(0)->GetName(), "Original Foto");
  EXPECT_EQ(project.GetPictureSize(), CSize(40, 30));
  for (int width : {30, 20, 10}) project.AddOperation(Crop(width));
  EXPECT_EQ(project.GetCurrentStep(), 3);
  EXPECT_EQ(SizeOf(project.GetOriginalPicture()), CSize(10, 10));

  project.SetCurrentStep(1, true);
  EXPECT_EQ(SizeOf(project.GetCurrentPicture()), CSize(30, 10));
  EXPECT_EQ(project.GetPictureSize(), CSize(30, 10));
  project.AddOperation(Crop(25));
  ASSERT_EQ(project.GetOperations().size(), 3u);
  EXPECT_EQ(project.GetCurrentStep(), 2);
  EXPECT_EQ(SizeOf(project.GetOriginalPicture()), CSize(25, 10));
  EXPECT_EQ(SizeOf(project.GetCurrentPicture()), CSize(25, 10));
  EXPECT_NE(project.GetOriginalPicture(), project.GetOperationAt(2)->GetPicture()) << "copies, not the stored one";

  // Nothing for a null operation or indexes outside; only the index moves.
  project.AddOperation(nullptr);
  EXPECT_EQ(project.GetOperations().size(), 3u);
  EXPECT_EQ(project.GetOperationAt(-1), nullptr);
  EXPECT_EQ(project.GetOperationAt(3), nullptr);
  project.SetCurrentStep(5, true);
  EXPECT_EQ(project.GetCurrentStep(), 5);
  EXPECT_EQ(SizeOf(project.GetOriginalPicture()), CSize(25, 10));

  CPictureOperationList copies;
  project.CopyOperations(copies);
  ASSERT_EQ(copies.size(), 2u);
  EXPECT_EQ(static_cast<CPictureOperationCrop&>(*copies[1]).GetRect().right, 25);
  CPictureProject fresh(Filled(4, 4, 1), Filled(4, 4, 1));
  CPictureOperationList none;
  fresh.CopyOperations(none);
  EXPECT_TRUE(none.empty());
}

TEST(PictureProject, StoredOperationsAreReappliedInOrder) {
  CEffMgr effects;
  effects.LoadPlugins(KV_BIN_DIR);
  auto brighter = effects.FindEffect("Helligkeit");
  ASSERT_NE(brighter, nullptr);
  int value = 40;
  brighter->SetParamValue(0, value);
  brighter->SetZoneShape(0);
  CPictureOperationList stored;
  stored.push_back(std::make_unique<CPictureOperationCrop>(CRect(0, 0, 20, 10)));
  stored.push_back(std::make_unique<CPictureOperationEffect>(std::move(brighter), Filled(1, 1, 0)));
  stored.push_back(std::make_unique<CPictureOperationEffect>(std::make_unique<CEffect>("Unbekannt"), nullptr));

  CPictureProject project(Filled(40, 30, 100), Filled(40, 30, 100));
  project.AddOperations({}, true);
  EXPECT_EQ(project.GetOperations().size(), 1u);
  project.AddOperations(stored, true);
  project.SetCurrentStep(int(stored.size()), false);
  ASSERT_EQ(project.GetOperations().size(), 4u);
  EXPECT_EQ(project.GetCurrentStep(), 3);
  EXPECT_EQ(SizeOf(project.GetCurrentPicture()), CSize(20, 10));
  EXPECT_EQ(project.GetPixel(CPoint(5, 5)), RGB(202, 202, 202)) << "the effect on the cropped picture";
  const CPictureInfo* second = project.GetOperationAt(2)->GetPicture();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(SizeOf(second), CSize(20, 10)) << "the recomputed picture replaces the stored one";
  // The effect no plug-in offers carries the picture before it forward.
  EXPECT_EQ(SizeOf(project.GetOperationAt(3)->GetPicture()), CSize(20, 10));
  EXPECT_EQ(project.GetOperationAt(3)->GetName(), "Unbekannt");
}

TEST(PictureProject, CropPreviewShadesOutsideAndEightBitPicturesBecomeTwentyFourBit) {
  auto eight = kv::test::MakeDib(6, 4, 8, kv::test::GreyRamp());
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x) kv::test::Index8(*eight, x, y) = 10;
  auto second = eight->Clone();
  CPictureProject project(std::move(eight), std::move(second));
  ASSERT_EQ(project.GetOriginalPicture()->GetBitCount(), 24);
  ASSERT_EQ(project.GetCurrentPicture()->GetBitCount(), 24);
  EXPECT_EQ(project.GetPixel(CPoint(1, 1)), RGB(10, 10, 10)) << "the dropper reads colours, not indexes";
  project.PreviewCrop(CRect(1, 1, 3, 3));
  const CPictureInfo* shown = project.GetCurrentPicture();
  EXPECT_EQ(shown->GetPixel(CPoint(0, 0)), RGB(13, 13, 13));
  EXPECT_EQ(shown->GetPixel(CPoint(3, 1)), RGB(13, 13, 13));
  EXPECT_EQ(shown->GetPixel(CPoint(1, 1)), RGB(10, 10, 10));
  EXPECT_EQ(shown->GetPixel(CPoint(2, 2)), RGB(10, 10, 10));
  EXPECT_EQ(project.GetPixel(CPoint(0, 0)), RGB(10, 10, 10)) << "the original stays";
  auto copy = project.GetCurrentPictureCopy();
  EXPECT_NE(copy.get(), shown);
}

}  // namespace picture_project_test

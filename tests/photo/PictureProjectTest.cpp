// The photo project: steps of the history, rebuilding it from stored operations, the crop
// preview and the 24-bit copies the project works on.
#include <gtest/gtest.h>

#include "foundation/EffMgr.h"
#include "foundation/Effect.h"
#include "foundation/PictureAccess.h"
#include "foundation/PictureInfo.h"
#include "pageobjects/PictureOperation.h"
#include "photo/PictureProject.h"
#include "tests/foundation/PictureTestSupport.h"
#include "tests/plugins/PluginTestSupport.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TestSupport.h"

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

// The start picture is one photo, held by step 0 and as the original, not a copy each;
// previews and strokes go into a working picture of their own, so it stays as it was, and
// stepping back to it or handing the steps back takes the pictures as they are held.
TEST(PictureProject, TheStartPictureIsHeldOnceAndStaysAsItWas) {
  CPictureProject project(Filled(40, 30, 100), nullptr);
  const CPictureInfo* start = project.GetOperationAt(0)->GetPicture();
  ASSERT_NE(start, nullptr);
  EXPECT_EQ(project.GetOriginalPicture(), start);
  EXPECT_EQ(project.GetCurrentPicture(), start);
  const COLORREF grey = RGB(100, 100, 100);

  project.PreviewCrop(CRect(0, 0, 10, 10));
  EXPECT_NE(project.GetCurrentPicture(), start);
  EXPECT_NE(project.GetCurrentPicture()->GetPixel(CPoint(20, 20)), grey);
  project.BeginPaintStroke(kv::PaintStroke{});
  project.PaintAt(CPoint(20, 20));
  EXPECT_EQ(start->GetPixel(CPoint(20, 20)), grey);

  project.AddOperation(Crop(20));
  EXPECT_EQ(project.GetOperationAt(0)->GetPicture(), start);
  EXPECT_EQ(SizeOf(project.GetOriginalPicture()), CSize(20, 10));
  project.SetCurrentStep(0, true);
  EXPECT_EQ(project.GetOriginalPicture(), start);
  EXPECT_EQ(project.GetPictureSize(), CSize(40, 30));
  EXPECT_EQ(start->GetPixel(CPoint(20, 20)), grey);

  project.SetCurrentStep(1, true);
  CPictureOperationList steps;
  project.CopyResultSteps(steps);
  ASSERT_EQ(steps.size(), 1u);
  EXPECT_EQ(steps[0]->GetPicture(), project.GetOriginalPicture());
}

TEST(PictureProject, StoredOperationsAreReappliedInOrder) {
  CEffMgr effects;
  effects.LoadPlugins(kv::test::BinDir());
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
  // The steps keep their operations, not the pictures brought along: a step is computed
  // again when it is shown.
  for (int step = 1; step <= 3; ++step) EXPECT_EQ(project.GetOperationAt(step)->GetPicture(), nullptr) << step;
  project.SetCurrentStep(1, true);
  EXPECT_EQ(project.GetPixel(CPoint(5, 5)), RGB(100, 100, 100));
  project.SetCurrentStep(2, true);
  EXPECT_EQ(SizeOf(project.GetOriginalPicture()), CSize(20, 10));
  EXPECT_EQ(project.GetPixel(CPoint(5, 5)), RGB(202, 202, 202));
  // The effect no plug-in offers carries the picture before it forward.
  project.SetCurrentStep(3, true);
  EXPECT_EQ(project.GetPixel(CPoint(5, 5)), RGB(202, 202, 202));
  EXPECT_EQ(project.GetOperationAt(3)->GetName(), "Unbekannt");
}

// The editor's steps: each keeps its operation only, its result becomes the original, and
// going back and forth in the history computes the steps afresh from the start picture.
TEST(PictureProject, StepsKeepTheirOperationAndAreComputedAgainWhenShown) {
  CEffMgr effects;
  effects.LoadPlugins(kv::test::BinDir());
  auto brighter = effects.FindEffect("Helligkeit");
  ASSERT_NE(brighter, nullptr);
  int strength = 40;
  brighter->SetParamValue(0, strength);
  brighter->SetZoneShape(0);
  CPictureProject project(Filled(40, 30, 100), Filled(40, 30, 100));
  project.AddStep(std::make_unique<CPictureOperationCrop>(CRect(0, 0, 20, 10)),
                  project.GetOriginalPicture()->Crop(CRect(0, 0, 20, 10)));
  // An effect's preview in the current picture, then recorded as it is on screen.
  CPictureOperationEffect preview(brighter->Clone(), nullptr);
  project.ApplyOperation(&preview);
  project.AddStep(std::make_unique<CPictureOperationEffect>(brighter->Clone(), nullptr));
  ASSERT_EQ(project.GetOperations().size(), 3u);
  EXPECT_EQ(project.GetCurrentStep(), 2);
  EXPECT_EQ(project.GetPixel(CPoint(5, 5)), RGB(202, 202, 202));
  EXPECT_EQ(project.GetCurrentPicture()->GetPixel(CPoint(5, 5)), RGB(202, 202, 202));
  EXPECT_TRUE(project.ShowsPlainOriginal()) << "no working copy until something is previewed";
  for (int step = 1; step <= 2; ++step) EXPECT_EQ(project.GetOperationAt(step)->GetPicture(), nullptr) << step;

  project.SetCurrentStep(0, true);
  EXPECT_EQ(SizeOf(project.GetOriginalPicture()), CSize(40, 30));
  EXPECT_EQ(project.GetPictureSize(), CSize(40, 30));
  project.SetCurrentStep(2, true);
  EXPECT_EQ(SizeOf(project.GetCurrentPicture()), CSize(20, 10));
  EXPECT_EQ(project.GetPixel(CPoint(5, 5)), RGB(202, 202, 202));
  project.SetCurrentStep(1, true);
  EXPECT_EQ(project.GetPixel(CPoint(5, 5)), RGB(100, 100, 100));
  EXPECT_EQ(project.GetPictureSize(), CSize(20, 10));

  // A step after stepping back drops the later ones.
  project.AddStep(std::make_unique<CPictureOperationCrop>(CRect(0, 0, 5, 5)),
                  project.GetOriginalPicture()->Crop(CRect(0, 0, 5, 5)));
  ASSERT_EQ(project.GetOperations().size(), 3u);
  EXPECT_EQ(project.GetOperationAt(2)->GetName(), "ausschneiden");
  project.SetCurrentStep(2, true);
  EXPECT_EQ(SizeOf(project.GetOriginalPicture()), CSize(5, 5));
  EXPECT_EQ(project.GetPixel(CPoint(1, 1)), RGB(100, 100, 100));
  // Nothing is recorded without an operation.
  project.AddStep(nullptr);
  EXPECT_EQ(project.GetOperations().size(), 3u);

  // For the page: the steps up to the current one, the last with what they made.
  project.SetCurrentStep(1, true);
  CPictureOperationList steps;
  project.CopyResultSteps(steps);
  ASSERT_EQ(steps.size(), 1u);
  ASSERT_NE(steps[0]->GetPicture(), nullptr);
  EXPECT_EQ(SizeOf(steps[0]->GetPicture()), CSize(20, 10));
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

// A photo of 300 dpi, read from an 8-bit file, cropped, greyed and turned sepia, is
// saved in every format that carries a resolution with its 300 dpi.
TEST(PictureProject, PrintResolutionSurvivesTheStepsAndEverySavedFormat) {
  CExtMgr& host = kv::test::BuildHost();
  CEffMgr effects;
  effects.LoadPlugins(kv::test::BinDir());
  kv::test::TempDir dir;
  auto made = kv::test::MakePicture24(40, 30, [](int x, int y) { return RGB(x * 6, y * 8, 90); });
  kv::pic::SetDpi(*made, 300);
  const std::string eightBit = (dir / "quelle.bmp").string();
  ASSERT_EQ(host.SaveFile(made.get(), eightBit, 8, 0), 1);
  std::unique_ptr<CPictureInfo> mask;
  std::unique_ptr<CPictureInfo> loaded = host.LoadFile(eightBit, mask);
  ASSERT_NE(loaded, nullptr);
  ASSERT_EQ(loaded->GetBitCount(), 8);

  CPictureProject project(loaded->Clone(), loaded->Clone());
  std::vector<std::unique_ptr<CPictureOperation>> steps;
  steps.push_back(std::make_unique<CPictureOperationCrop>(CRect(2, 3, 32, 23)));
  for (const char* name : {"Graustufen", "Sepia"}) {
    std::unique_ptr<CEffect> effect = effects.FindEffect(name);
    ASSERT_NE(effect, nullptr) << name;
    effect->SetZoneShape(0);
    steps.push_back(std::make_unique<CPictureOperationEffect>(std::move(effect), nullptr));
  }
  for (auto& step : steps) {
    std::unique_ptr<CPictureInfo> result = kv::ApplyPictureOperation(*project.GetOriginalPicture(), *step);
    ASSERT_NE(result, nullptr) << step->GetName();
    step->SetPicture(std::move(result));
    project.AddOperation(std::move(step));
  }
  const std::unique_ptr<CPictureInfo> edited = project.GetCurrentPictureCopy();
  ASSERT_EQ(edited->GetWidth(), 30);
  for (const char* extension : {"jpg", "png", "bmp", "tif"}) {
    const std::string path = (dir / (std::string("retusche.") + extension)).string();
    ASSERT_EQ(host.SaveFile(edited.get(), path, 0, 80), 1) << extension;
    EXPECT_EQ(kv::test::RunCommand("identify -units PixelsPerInch -format '%w %h %x %y' '" + path + "'"),
              "30 20 300 300")
        << extension;
    // And the program reads what it wrote, pixels and resolution.
    std::unique_ptr<CPictureInfo> back = host.LoadFile(path, mask, 24);
    ASSERT_NE(back, nullptr) << extension;
    EXPECT_EQ(SizeOf(back.get()), CSize(30, 20)) << extension;
    EXPECT_NEAR(back->GetInfoHeader()->biXPelsPerMeter, edited->GetInfoHeader()->biXPelsPerMeter, 1) << extension;
    if (std::string(extension) != "jpg") EXPECT_EQ(back->GetPixel(CPoint(7, 5)), edited->GetPixel(CPoint(7, 5))) << extension;
  }
}

}  // namespace picture_project_test

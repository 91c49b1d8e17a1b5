// The photo tools driven as the photo view drives them: presses, moves and releases in
// view coordinates (a view at 100 % with the picture at (100, 100)), keys, and what they
// do to the region and to the photo's pixels.
#include <gtest/gtest.h>

#include <string>

#include "foundation/PictureInfo.h"
#include "pageobjects/PictureOperation.h"
#include "photo/EffTools.h"
#include "photo/PhotoEditHost.h"
#include "photo/PictureProject.h"
#include "photo/PictureView.h"
#include "platform/ui/WindowDefs.h"
#include "tests/foundation/PictureTestSupport.h"

namespace photo_tool_mouse_test {

constexpr COLORREF kGrey = RGB(100, 150, 200);

class PhotoToolMouse : public ::testing::Test {
 protected:
  void SetUp() override {
    // A picture whose pixels tell where they are, so a copy from elsewhere shows.
    auto pattern = [](int x, int y) { return RGB(2 * x, 2 * y, 100); };
    project_ = std::make_unique<CPictureProject>(kv::test::MakePicture24(60, 40, pattern),
                                                 kv::test::MakePicture24(60, 40, pattern));
    kv::photo::PhotoEditHost host;
    host.project = [this] { return project_.get(); };
    host.applyCurrentTool = [this] { ++applied_; };
    host.toolsChanged = [this] { ++toolsChanged_; };
    kv::photo::SetPhotoEditHost(std::move(host));
    view_.SetZoom(100);
    SetCurrentEffTool(CEffTool::kSelect);
    GetSelRgnTool()->SetMode(0);
    SetEffPaintColor(0);
  }
  void TearDown() override {
    SetCurrentEffTool(CEffTool::kSelect);
    GetSelRgnTool()->SetMode(0);
    SetEffPaintColor(0);
    kv::photo::SetPhotoEditHost({});
  }
  // A press, moves and a release of the current tool at picture points.
  void Stroke(std::initializer_list<CPoint> points) {
    CEffTool* tool = FindEffTool(GetCurrentEffTool());
    ASSERT_NE(tool, nullptr);
    const CPoint first = *points.begin() + kOrigin;
    tool->OnLButtonDown(&view_, MK_LBUTTON, first);
    CPoint last = first;
    for (CPoint p : points) {
      last = p + kOrigin;
      tool->OnMouseMove(&view_, MK_LBUTTON, last);
    }
    tool->OnLButtonUp(&view_, 0, last);
  }
  COLORREF Current(int x, int y) const { return project_->GetCurrentPicture()->GetPixel(CPoint(x, y)); }
  COLORREF Original(int x, int y) const { return project_->GetOriginalPicture()->GetPixel(CPoint(x, y)); }

  static constexpr CPoint kOrigin{100, 100};
  CPictureView view_;
  std::unique_ptr<CPictureProject> project_;
  int applied_ = 0;
  int toolsChanged_ = 0;
};

TEST_F(PhotoToolMouse, HandlesResizeAndMoveTheRegionAndTheReleaseNormalisesAndPreviews) {
  CSelRgnTool* region = GetSelRgnTool();
  region->SetSelectionRect(CRect(10, 10, 30, 20));
  // The whole picture takes no presses.
  Stroke({CPoint(10, 10), CPoint(40, 30)});
  EXPECT_EQ(applied_, 0);

  region->SetMode(1);
  EXPECT_EQ(region->HitTest(CPoint(10, 10)), 1);
  EXPECT_EQ(region->HitTest(CPoint(20, 19)), 6);
  EXPECT_EQ(region->HitTest(CPoint(15, 15)), 0);
  EXPECT_EQ(region->HitTest(CPoint(50, 35)), -1);
  // Handle squares are left and top inclusive: (12, 12) is outside handle 1's square.
  EXPECT_EQ(region->HitTest(CPoint(12, 12)), 0);

  // Handle 1 dragged past handle 5: the edges cross and the release puts them in order.
  Stroke({CPoint(10, 10), CPoint(25, 15), CPoint(40, 35)});
  EXPECT_EQ(region->GetSelectionRect(), CRect(30, 20, 40, 35));
  EXPECT_EQ(region->GetDragHandle(), -1);
  EXPECT_EQ(applied_, 1);
  // Inside: the whole rectangle moves with the pointer, size kept.
  Stroke({CPoint(32, 25), CPoint(12, 5)});
  EXPECT_EQ(region->GetSelectionRect(), CRect(10, 0, 20, 15));
  // A press outside starts no drag; the rectangle stays.
  Stroke({CPoint(55, 38), CPoint(5, 5)});
  EXPECT_EQ(region->GetSelectionRect(), CRect(10, 0, 20, 15));

  // On a tiny rectangle the overlapping handle squares give the lower number.
  region->SetSelectionRect(CRect(10, 10, 12, 12));
  EXPECT_EQ(region->HitTest(CPoint(10, 10)), 1);

  // The crop tool and the selection drive the same region.
  SetCurrentEffTool(CEffTool::kCrop);
  EXPECT_EQ(region->GetMode(), 1);
  region->SetSelectionRect(CRect(10, 10, 30, 20));
  Stroke({CPoint(30, 20), CPoint(50, 30)});
  EXPECT_EQ(region->GetSelectionRect(), CRect(10, 10, 50, 30));
}

// At 20 % a picture pixel is a fifth of a screen pixel: a handle is hit as large as it is
// drawn on the screen, so a press just beside a corner takes the corner, not the frame.
TEST_F(PhotoToolMouse, AtTwentyPercentAPressBesideACornerResizesTheFrame) {
  view_.SetZoom(20);
  CSelRgnTool* region = GetSelRgnTool();
  SetCurrentEffTool(CEffTool::kCrop);
  CEffTool* crop = FindEffTool(CEffTool::kCrop);
  ASSERT_NE(crop, nullptr);
  struct Case {
    CPoint press, release;  // screen pixels from the lower right corner
    int handle;
    CRect result;
  } cases[] = {
      {CPoint(1, 1), CPoint(3, 2), 5, CRect(0, 0, 65, 40)},     // the corner, five picture pixels beside it
      {CPoint(-2, 0), CPoint(-4, 0), 5, CRect(0, 0, 30, 30)},   // from inside the frame, two screen pixels in
      {CPoint(-8, -3), CPoint(-7, -2), 0, CRect(5, 5, 55, 35)}, // farther in: the frame moves
      {CPoint(4, 4), CPoint(8, 8), -1, CRect(0, 0, 50, 30)},    // outside the handle: nothing
  };
  for (const Case& c : cases) {
    region->SetSelectionRect(CRect(0, 0, 50, 30));
    const CPoint corner = view_.PictureToView(CPoint(50, 30));
    crop->OnLButtonDown(&view_, MK_LBUTTON, corner + c.press);
    EXPECT_EQ(region->GetDragHandle(), c.handle) << c.press.x << "," << c.press.y;
    crop->OnMouseMove(&view_, MK_LBUTTON, corner + c.release);
    crop->OnLButtonUp(&view_, 0, corner + c.release);
    EXPECT_EQ(region->GetSelectionRect(), c.result) << c.press.x << "," << c.press.y;
  }
  view_.SetZoom(100);
}

TEST_F(PhotoToolMouse, PencilBlendsTowardsTheColourOnlyInsideAndNeverDarkensTwice) {
  SetEffPaintColor(RGB(255, 0, 0));
  SetCurrentEffTool(CEffTool::kPencil);
  // Nothing at the press point alone.
  FindEffTool(CEffTool::kPencil)->OnLButtonDown(&view_, MK_LBUTTON, CPoint(30, 20) + kOrigin);
  FindEffTool(CEffTool::kPencil)->OnLButtonUp(&view_, 0, CPoint(30, 20) + kOrigin);
  EXPECT_EQ(Current(30, 20), Original(30, 20));

  // At the corner only the part of the square inside is painted: x and y from 0 to 4.
  Stroke({CPoint(0, 0)});
  auto blended = [](COLORREF o, COLORREF c) {
    auto mix = [](int a, int b) { return int(a * 80 / 100.0 + b * (1 - 80 / 100.0)); };
    return RGB(mix(GetRValue(o), GetRValue(c)), mix(GetGValue(o), GetGValue(c)), mix(GetBValue(o), GetBValue(c)));
  };
  EXPECT_EQ(Current(0, 0), blended(Original(0, 0), RGB(255, 0, 0)));
  EXPECT_EQ(Current(4, 4), blended(Original(4, 4), RGB(255, 0, 0)));
  EXPECT_EQ(Current(5, 5), Original(5, 5));

  // A second stroke over the same place gives the same pixels.
  const COLORREF once = Current(2, 1);
  Stroke({CPoint(0, 0), CPoint(1, 1), CPoint(0, 0)});
  EXPECT_EQ(Current(2, 1), once);
  // Outside the picture nothing is painted.
  const auto before = project_->GetCurrentPictureCopy();
  Stroke({CPoint(-20, -20), CPoint(70, -20), CPoint(70, 50)});
  EXPECT_EQ(Current(59, 39), before->GetPixel(CPoint(59, 39)));
  EXPECT_EQ(Current(30, 0), before->GetPixel(CPoint(30, 0)));
}

// A fast hand gives few mouse positions far apart: the pencil still draws one line through
// them, on the screen and in the step it becomes.
TEST_F(PhotoToolMouse, AFastPencilStrokeIsALineThroughItsPoints) {
  SetEffPaintColor(RGB(255, 0, 0));
  SetCurrentEffTool(CEffTool::kPencil);
  Stroke({CPoint(5, 8), CPoint(55, 8), CPoint(15, 35)});
  auto painted = [this](const CPictureInfo& picture, CPoint p) {
    return picture.GetPixel(p) != project_->GetOperationAt(0)->GetPicture()->GetPixel(p);
  };
  auto onTheLine = [&](const CPictureInfo& picture) {
    std::string gaps;
    for (int x = 5; x <= 55; ++x)
      if (!painted(picture, CPoint(x, 8))) gaps += " (" + std::to_string(x) + ",8)";
    // The slanted part, from (55, 8) to (15, 35).
    for (int y = 8; y <= 35; ++y) {
      const int x = 55 - (y - 8) * 40 / 27;
      if (!painted(picture, CPoint(x, y))) gaps += " (" + std::to_string(x) + "," + std::to_string(y) + ")";
    }
    return gaps;
  };
  EXPECT_EQ(onTheLine(*project_->GetCurrentPicture()), "") << "gaps on the screen";
  EXPECT_FALSE(painted(*project_->GetCurrentPicture(), CPoint(45, 30))) << "only along the line";
  ASSERT_TRUE(project_->CommitPaint());
  EXPECT_EQ(onTheLine(*project_->GetOriginalPicture()), "") << "gaps in the step";
}

TEST_F(PhotoToolMouse, CloneStampTakesItsSourceFromTheFirstClickAndForgetsItAfterTheStroke) {
  SetCurrentEffTool(CEffTool::kCloneStamp);
  auto* clone = static_cast<CEffCloneStampTool*>(FindEffTool(CEffTool::kCloneStamp));
  // First click: the anchor only.
  Stroke({CPoint(40, 20)});
  EXPECT_TRUE(clone->HasSource());
  EXPECT_EQ(Current(40, 20), Original(40, 20));
  // The stroke at (20, 20) copies from (40, 20), half blended.
  Stroke({CPoint(20, 20)});
  EXPECT_EQ(clone->GetOffset(), CPoint(20, 0));
  EXPECT_FALSE(clone->HasSource());
  auto half = [](COLORREF s, COLORREF t) {
    return RGB((GetRValue(s) + GetRValue(t)) / 2, (GetGValue(s) + GetGValue(t)) / 2,
               (GetBValue(s) + GetBValue(t)) / 2);
  };
  EXPECT_EQ(Current(20, 20), half(Original(40, 20), Original(20, 20)));
  EXPECT_EQ(Current(16, 17), half(Original(36, 17), Original(16, 17)));
  // The next click sets a new anchor and paints nothing.
  const COLORREF painted = Current(20, 20);
  Stroke({CPoint(5, 5)});
  EXPECT_TRUE(clone->HasSource());
  EXPECT_EQ(Current(5, 5), Original(5, 5));
  EXPECT_EQ(Current(20, 20), painted);
  Stroke({CPoint(5, 5)});  // ends the source again for the next test
}

TEST_F(PhotoToolMouse, FillBrightensEachClickAndTheDropperTakesTheColourFromTheOriginal) {
  project_ = std::make_unique<CPictureProject>(kv::test::MakePicture24(20, 10, [](int, int) { return kGrey; }),
                                               kv::test::MakePicture24(20, 10, [](int, int) { return kGrey; }));
  SetCurrentEffTool(CEffTool::kFill);
  for (int click = 0; click < 3; ++click) Stroke({CPoint(5, 5)});
  // 120 more per channel, stopping at 255.
  EXPECT_EQ(Current(0, 0), RGB(220, 255, 255));

  SetCurrentEffTool(CEffTool::kEyeDropper);
  const int told = toolsChanged_;
  Stroke({CPoint(3, 3)});
  EXPECT_EQ(GetEffPaintColor(), kGrey);
  EXPECT_GT(toolsChanged_, told);
  EXPECT_EQ(GetCurrentEffTool(), CEffTool::kEyeDropper);
  // Outside the picture it is black; without a photo white.
  Stroke({CPoint(-5, 3)});
  EXPECT_EQ(GetEffPaintColor(), RGB(0, 0, 0));
  project_.reset();
  Stroke({CPoint(3, 3)});
  EXPECT_EQ(GetEffPaintColor(), RGB(255, 255, 255));
}

// What the pencil, the fill and the clone stamp paint waits beside the history, the
// original untouched, until it becomes one step that paints the same pixels again.
TEST_F(PhotoToolMouse, StrokesWaitBesideTheHistoryUntilTheyBecomeOneStep) {
  SetEffPaintColor(RGB(0, 0, 255));
  SetCurrentEffTool(CEffTool::kPencil);
  Stroke({CPoint(10, 10), CPoint(12, 10), CPoint(14, 11)});
  SetCurrentEffTool(CEffTool::kFill);
  Stroke({CPoint(5, 5)});
  SetCurrentEffTool(CEffTool::kCloneStamp);
  Stroke({CPoint(40, 30)});
  Stroke({CPoint(20, 30), CPoint(22, 30)});
  EXPECT_TRUE(project_->HasPendingPaint());
  ASSERT_EQ(project_->GetOperations().size(), 1u);
  const auto start = project_->GetOperationAt(0)->GetPicture()->Clone();
  EXPECT_EQ(Original(12, 10), start->GetPixel(CPoint(12, 10))) << "the original stays until the step";
  const auto shown = project_->GetCurrentPictureCopy();

  ASSERT_TRUE(project_->CommitPaint());
  EXPECT_FALSE(project_->HasPendingPaint());
  ASSERT_EQ(project_->GetOperations().size(), 2u);
  EXPECT_EQ(project_->GetCurrentStep(), 1);
  const auto* step = dynamic_cast<const CPictureOperationPaint*>(project_->GetOperationAt(1));
  ASSERT_NE(step, nullptr);
  EXPECT_EQ(step->GetName(), "Stift, Aufhellen, Stempel");
  for (CPoint p : {CPoint(12, 10), CPoint(30, 30), CPoint(21, 30), CPoint(55, 2)}) {
    EXPECT_EQ(Original(p.x, p.y), shown->GetPixel(p)) << p.x << "," << p.y;
    EXPECT_EQ(step->PaintOn(*start)->GetPixel(p), shown->GetPixel(p)) << p.x << "," << p.y;
  }
  // Nothing painted since: no step; the start picture comes back by the history.
  EXPECT_FALSE(project_->CommitPaint());
  project_->SetCurrentStep(0, true);
  EXPECT_EQ(Current(12, 10), start->GetPixel(CPoint(12, 10)));
}

TEST_F(PhotoToolMouse, SpaceScrollsWhileHeldAndEscapeLeavesTheZoom) {
  CEffTool* select = FindEffTool(CEffTool::kSelect);
  select->OnKeyDown(&view_, VK_SPACE, 1, 0);
  EXPECT_EQ(GetCurrentEffTool(), CEffTool::kScroll);
  FindEffTool(CEffTool::kScroll)->OnKeyUp(&view_, VK_SPACE, 1, 0);
  EXPECT_EQ(GetCurrentEffTool(), CEffTool::kSelect);

  // Only the selection knows the space bar.
  SetCurrentEffTool(CEffTool::kPencil);
  FindEffTool(CEffTool::kPencil)->OnKeyDown(&view_, VK_SPACE, 1, 0);
  EXPECT_EQ(GetCurrentEffTool(), CEffTool::kPencil);

  SetCurrentEffTool(CEffTool::kZoom);
  FindEffTool(CEffTool::kZoom)->OnKeyDown(&view_, VK_ESCAPE, 1, 0);
  EXPECT_EQ(GetCurrentEffTool(), CEffTool::kSelect);

  // Zoom steps: cut to tens, 10 to 400.
  for (auto [zoom, in, out] : {std::tuple{33, 40, 20}, {400, 400, 390}, {10, 20, 10}, {175, 180, 160}}) {
    EXPECT_EQ(CPictureView::ZoomStep(zoom, true), in) << zoom;
    EXPECT_EQ(CPictureView::ZoomStep(zoom, false), out) << zoom;
  }
}

}  // namespace photo_tool_mouse_test

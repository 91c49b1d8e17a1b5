// Animated skinned buttons on a hand-driven clock: the frames play once after a click and
// the command comes after the last one; radio variants select through their group.
#include "tests/ui/SkinControlsFixture.h"
#include "ui/XMLAniButton.h"

namespace {

// These values have to match the pictures of the test skin, so that one pixel tells which frame or
// look is on the screen.
constexpr COLORREF kFrameColor[] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255)};
constexpr COLORREF kHover = RGB(255, 255, 0);
constexpr COLORREF kSelected = RGB(0, 255, 255);

class SkinAniButtonTest : public kv::test::SkinControlsFixture {
 protected:
  COLORREF Shown(CWnd* button) {
    // The window has to be painted anew before the grab, or the pixel could still show the former
    // state.
    button->Invalidate();
    kv::uitest::Pump();
    return kv::uitest::Grab(button).At(5, 5);
  }
  void Away() {
    // The point lies outside the fixture's window, which spans 50 to 350 across and 50 to 250
    // down. Without the move the hover look would cover frame 0.
    kv::uitest::MouseMove(CPoint(600, 600));
    kv::uitest::Pump();
  }
};

TEST_F(SkinAniButtonTest, ClickPlaysTheFramesAndPostsOneCommandAfterTheLast) {
  auto* ani = dynamic_cast<CXMLAniButton*>(wnd_->FindChildById(220));
  ASSERT_NE(ani, nullptr);
  EXPECT_EQ(ani->GetFrameCount(), 3u);
  // The number is padded to two digits: 3 becomes "03" and 10 stays as it is.
  EXPECT_EQ(CXMLAniButton::FrameName("a", 10), "a10.bmp");
  EXPECT_EQ(CXMLAniButton::FrameName("nav", 3), "nav03.bmp");
  Away();
  EXPECT_EQ(Shown(ani), kFrameColor[0]);

  kv::uitest::Click(ani, CPoint(5, 5));
  EXPECT_EQ(Shown(ani), kHover);  // idle and under the mouse
  EXPECT_TRUE(Commands().empty());
  // One tick takes 40 ms. With three frames the ticks at 40 and 80 ms show frames 1 and 2, and the
  // one at 120 ms returns to frame 0 and sends the command.
  clock_.Advance(40);
  EXPECT_EQ(ani->GetCurrentFrame(), 1u);
  EXPECT_EQ(Shown(ani), kFrameColor[1]);  // frames show also under the mouse
  clock_.Advance(40);
  EXPECT_EQ(Shown(ani), kFrameColor[2]);
  EXPECT_TRUE(Commands().empty());
  clock_.Advance(40);
  EXPECT_EQ(ani->GetCurrentFrame(), 0u);
  EXPECT_EQ(Commands(), std::vector<WPARAM>{220});
  EXPECT_EQ(wnd_->commands[0].lParam, LPARAM(ani->GetSafeHwnd()));
  // Ten more intervals pass without a second command, because the timer stopped after the last
  // frame.
  clock_.Advance(400);
  EXPECT_EQ(Commands().size(), 1u);
  EXPECT_FALSE(clock_.Running(ani, CXMLAniButton::kTimerId));
}

TEST_F(SkinAniButtonTest, WithoutFramesAClickDoesNothing) {
  auto* empty = dynamic_cast<CXMLAniButton*>(wnd_->FindChildById(221));
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->GetFrameCount(), 0u);
  kv::uitest::Click(empty, CPoint(5, 5));
  clock_.Advance(200);
  // Painting must also work with no frame to show; the colour itself doesn't matter here.
  Shown(empty);
  EXPECT_TRUE(Commands().empty());
  EXPECT_FALSE(clock_.Running(empty, CXMLAniButton::kTimerId));
}

TEST_F(SkinAniButtonTest, AHugeFrameCountIsCutToTheMostFramesRead) {
  XmlDocument doc;
  CreateXmlDocument(doc);
  InitXmlDocument(doc, "anibutton", "");
  const XmlElement element = GetRootElement(doc);
  // The first entry alone spells out std::pair; the list takes its element type from it and the
  // others convert to it.
  for (const auto& [name, value] : {std::pair{"left", "0"},
                                    {"top", "0"},
                                    {"width", "2147483647"},
                                    {"height", "9"},
                                    {"id", "230"},
                                    {"imagebase", "ani"},
                                    {"imagecount", "2147483647"}})
    SetAttribute(element, name, value);
  CXMLAniButton* ani = CXMLAniButton::CreateFromNode(wnd_, element);
  ASSERT_NE(ani, nullptr);
  // The count from the skin is a request with an upper bound: 2147483647 ends at kMaxFrames, so
  // the number of pictures to load stays limited.
  EXPECT_EQ(ani->GetFrameCount(), size_t(CXMLAniButton::kMaxFrames));
  CRect rect;
  ani->GetClientRect(&rect);
  EXPECT_EQ(rect.Height(), 9);  // the width out of range counts as absent
  EXPECT_EQ(rect.Width(), 0);
}

TEST_F(SkinAniButtonTest, RadioVariantSelectsThroughItsGroup) {
  auto* a = dynamic_cast<CXMLAniRadioButton*>(wnd_->FindChildById(222));
  auto* one = dynamic_cast<CXMLAniRadioButton*>(wnd_->FindChildById(223));
  ASSERT_TRUE(a && one);
  // One frame: the command comes on the first tick.
  kv::uitest::Click(one, CPoint(5, 5));
  // The selection changes with the click itself, before the clock moves; the command waits for the
  // animation.
  EXPECT_EQ(one->GetSelected(), 1);
  clock_.Advance(40);
  EXPECT_EQ(Commands(), std::vector<WPARAM>{223});

  kv::uitest::Click(a, CPoint(5, 5));
  EXPECT_EQ(a->GetSelected(), 1);
  // Selecting one member of the group clears the one selected before.
  EXPECT_EQ(one->GetSelected(), 0);
  // Three ticks of 40 ms play this button's frames to the end.
  clock_.Advance(120);
  EXPECT_EQ(Commands(), (std::vector<WPARAM>{223, 222}));
  Away();
  EXPECT_EQ(Shown(a), kSelected);
  // Pressed again while selected: no re-selection, but the release still plays.
  EXPECT_FALSE(a->Select());
  kv::uitest::Click(a, CPoint(5, 5));
  clock_.Advance(120);
  EXPECT_EQ(Commands(), (std::vector<WPARAM>{223, 222, 222}));
  SavePicture(wnd_, "skinned_controls");
}

}  // namespace

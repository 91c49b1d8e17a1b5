// The text toolbar's button states: asked of the update target when it is set and when
// the owner says a state may have changed, never by painting.
#include <gtest/gtest.h>

#include <vector>

#include "platform/ui/CmdUI.h"
#include "platform/ui/UiTest.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/TextToolBar.h"

namespace {

// Counts how often a toolbar with two buttons asks its update target for their states. The target
// answers for both ids from one flag, atStart, and counts the questions; SetUpdateTarget and
// UpdateButtons raise the count by two, while repainting leaves it alone. Buttons and target share
// these ids, so a button with another id would go uncounted.
constexpr UINT kFirst = 0x9101, kNext = 0x9102;

// Answers every button's state from its members and counts the questions.
class StateTarget : public CWnd {
 public:
  bool atStart = true;
  int questions = 0;
  BOOL OnCmdMsg(UINT id, int code, CCmdUI* cmdUI, bool probe) override {
    // Without a cmdUI the call is not a question about a state, so it goes to the base class
    // uncounted.
    if (!cmdUI || (id != kFirst && id != kNext)) return CWnd::OnCmdMsg(id, code, cmdUI, probe);
    ++questions;
    cmdUI->Enable(id == kFirst ? !atStart : TRUE);
    cmdUI->SetCheck(id == kNext && !atStart);
    return TRUE;
  }
};

class TextToolBarTest : public kv::test::UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    MakeParent(parent);
  }
  kv::test::RecordingParent parent;
};

TEST_F(TextToolBarTest, StatesComeFromTheTargetWhenSetAndWhenTheOwnerAsksNotWhenPainting) {
  const ToolGlyph glyph = {"................", "................", "................", "................",
                           "................", "................", "................", "................",
                           "................", "................", "................", "................",
                           "................", "................", "................"};
  CTextToolBar bar;
  std::vector<ToolBarButton> buttons = {CTextToolBar::CommandButton(kFirst, 0),
                                        CTextToolBar::CommandButton(kNext, 0, true)};
  ASSERT_TRUE(bar.Create(&parent, 0x9100, std::move(buttons), &glyph, 1));
  StateTarget target;
  target.CreateEx(0, "STATIC", "", WS_CHILD, CRect(0, 0, 1, 1), &parent, 0x9103);

  bar.SetUpdateTarget(&target);
  EXPECT_EQ(target.questions, 2) << "setting the target asks each button once";
  EXPECT_FALSE(bar.IsButtonEnabled(kFirst));
  EXPECT_TRUE(bar.IsButtonEnabled(kNext));
  EXPECT_FALSE(bar.IsButtonChecked(kNext));

  for (int i = 0; i < 5; ++i) {
    bar.Invalidate();
    // UpdateWindow paints at once instead of waiting for the message loop, so the painting is done
    // before the count is compared.
    bar.UpdateWindow();
  }
  EXPECT_EQ(target.questions, 2) << "painting asks nobody";

  // Changing the flag tells the bar nothing. UpdateButtons asks for both buttons again, which
  // makes 2 + 2 = 4 questions.
  target.atStart = false;
  bar.UpdateButtons(&target);
  EXPECT_EQ(target.questions, 4);
  EXPECT_TRUE(bar.IsButtonEnabled(kFirst));
  EXPECT_TRUE(bar.IsButtonChecked(kNext));
}

}  // namespace

// The tip balloon: lines split at line feeds, box and text positions from the margins,
// closing by click, and its check box writing "wizard_warning" at once.
#include "platform/Settings.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/KVXTTipWindow.h"

namespace {

// Shows tip balloons and checks their layout, their check box and the ways they close. Make
// prepares a balloon without showing it; ShowTip puts it on the screen and may be called again
// with new texts on the same object. The flag handed to Make is set when the balloon is destroyed,
// so it has to outlive the balloon.
class TipBalloonTest : public kv::test::UiFixture {
 protected:
  CKVXTTipWindow* Make(const std::string& title, const std::string& text, bool* gone) {
    auto* tip = new CKVXTTipWindow;
    tip->SetTexts(title, text, FALSE);
    tip->SetTextMargins(10, 5);
    tip->SetTitleGap(15);
    tip->SetDestroyedCallback([gone] { *gone = true; });
    return tip;
  }
};

TEST_F(TipBalloonTest, LinesMarginsAndBox) {
  bool gone = false;
  CKVXTTipWindow* tip = Make("", "eine Zeile", &gone);
  // Values that are too small are raised: margins of 1 and 2 become 3 and 3, and a title gap of 0
  // becomes 2.
  tip->SetTextMargins(1, 2);
  EXPECT_EQ(tip->GetMargins(), CSize(3, 3));
  tip->SetTitleGap(0);
  EXPECT_EQ(tip->GetTitleGap(), 2);
  tip->SetTextMargins(10, 5);
  tip->SetTitleGap(15);
  ASSERT_TRUE(tip->ShowTip(CPoint(100, 100), nullptr, 1, 10, FALSE));
  // A text without a line feed leaves the line list empty.
  EXPECT_TRUE(tip->GetLines().empty());
  // Integer division makes this 5 + 2 - 2 = 5.
  EXPECT_EQ(tip->FirstLineY(), 5);  // no title: margin + 2 - margin / 2
  const CRect oneLine = tip->GetBox();
  EXPECT_EQ(oneLine.TopLeft(), CPoint(0, 0));

  // The line feed at the end adds an empty third line.
  tip->SetTexts(" ", "oben\nunten\n", FALSE);
  ASSERT_TRUE(tip->ShowTip(CPoint(100, 100), nullptr, 1, 10, FALSE));
  EXPECT_FALSE(gone);  // shown again: the same object
  EXPECT_EQ(tip->GetLines(), (std::vector<std::string>{"oben", "unten", ""}));
  EXPECT_EQ(tip->FirstLineY(), 5 + 15 + 2);
  EXPECT_GT(tip->GetBox().Height(), oneLine.Height() + 15);
  SavePicture(tip, "tip_balloon");

  kv::uitest::Click(tip, CPoint(tip->GetBox().Width() / 2, tip->GetBox().Height() - 2));
  kv::uitest::Pump();
  EXPECT_TRUE(gone);
}

TEST_F(TipBalloonTest, CheckBoxWritesWizardWarningAtOnce) {
  auto& store = kv::SettingsStore::Instance();
  // Neither click writes 7, so reading 1 afterwards proves that the first click stored it.
  store.WriteProfileInt("Settings", "wizard_warning", 7);
  bool gone = false;
  CKVXTTipWindow* tip = Make(" ", "Hinweis", &gone);
  ASSERT_TRUE(tip->ShowTip(CPoint(50, 50), nullptr, 1, 10, FALSE));
  ASSERT_TRUE(tip->GetCheckBox().GetSafeHwnd());
  kv::uitest::Click(&tip->GetCheckBox(), CPoint(5, 5));
  kv::uitest::Pump();
  EXPECT_EQ(store.GetProfileInt("Settings", "wizard_warning", -1), 1);
  kv::uitest::Click(&tip->GetCheckBox(), CPoint(5, 5));
  kv::uitest::Pump();
  EXPECT_EQ(store.GetProfileInt("Settings", "wizard_warning", -1), 0);
  kv::uitest::Click(&tip->GetCloseButton(), CPoint(3, 3));
  kv::uitest::Pump();
  EXPECT_TRUE(gone);
  EXPECT_EQ(store.GetProfileInt("Settings", "wizard_warning", -1), 0);
}

TEST_F(TipBalloonTest, WithoutDelayAClickOutsideCloses) {
  bool gone = false;
  CKVXTTipWindow* tip = Make(" ", "Hinweis", &gone);
  ASSERT_TRUE(tip->ShowTip(CPoint(50, 50), nullptr, 0, 0, TRUE));
  // The balloon holds the mouse capture, so it gets the click at (700, 500) although that point
  // lies outside it.
  EXPECT_EQ(CWnd::GetCapture(), tip);
  kv::uitest::MouseDown(CPoint(700, 500));
  kv::uitest::MouseUp(CPoint(700, 500));
  kv::uitest::Pump();
  EXPECT_TRUE(gone);
}

}  // namespace

// The value items of the option tree: the static text and the spinner with its window,
// auto-repeat, keys, editing rights and commit on leaving.
#include <gtest/gtest.h>

#include "tests/ui/UiTestSupport.h"
#include "ui/ControlTimers.h"
#include "ui/OptionTree.h"
#include "ui/OptionTreeSpinner.h"
#include "ui/OptionTreeStatic.h"

namespace {

using namespace OptionTree;
using kv::test::UiFixture;

// Counts the committed values the tree reports.
class CommitCounter : public CWnd {
 public:
  int commits = 0;

 protected:
  // Passes the message on to CWnd after counting, so watching for commits does not change how the
  // window handles anything else.
  LRESULT WindowProc(UINT message, WPARAM w, LPARAM l) override {
    if (message == WM_NOTIFY && int(reinterpret_cast<const NMHDR*>(l)->code) == OTN_VALUECOMMITTED) ++commits;
    return CWnd::WindowProc(message, w, l);
  }
};

// Each test gets a visible owner window, a tree that notifies it, and one expanded category to
// hold the value items. Time for the repeating button comes from timers_, which moves only when a
// test calls Advance, so the repeat can be checked to the millisecond without waiting.
class OptionTreeValueItemsTest : public UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    // Installed before the tree and its items exist, so their timers run on timers_ from the
    // start.
    kv::ControlTimers::Install(&timers_);
    ASSERT_TRUE(owner_.CreateEx(0, nullptr, "Eltern", WS_POPUP | WS_VISIBLE, CRect(100, 100, 500, 400), nullptr, 0));
    ASSERT_TRUE(tree_.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 200), &owner_, OTO_NOTIFY, 1053));
    tree_.SetNotify(TRUE, &owner_);
    category_ = tree_.InsertItem(new CItem);
    category_->SetLabelText("Werte");
    category_->Expand(TRUE);
  }
  void TearDown() override {
    UiFixture::TearDown();
    // The installed pointer refers to a member of this fixture, so it has to be withdrawn before
    // the fixture is destroyed.
    kv::ControlTimers::Install(nullptr);
  }
  // The item goes into the tree before its window is made, because CreateSpinnerItem fails for an
  // item without a tree. The tree is laid out and pending messages are handled in between. The
  // returned pointer is borrowed: the tree deletes the item.
  CItemSpinner* AddSpinner(DWORD options, double value, double minimum = 0, double maximum = 100) {
    auto* spinner = static_cast<CItemSpinner*>(tree_.InsertItem(new CItemSpinner, category_));
    spinner->SetLabelText("Anzahl");
    tree_.UpdateResize();
    kv::uitest::Pump();
    EXPECT_TRUE(spinner->CreateSpinnerItem(options, value, minimum, maximum));
    return spinner;
  }
  // Shows the spinner window as a click on the value does.
  void Open(CItemSpinner* spinner) {
    spinner->Activate();
    kv::uitest::Pump();
    spinner->UpdateWindow();
  }
  // Black pixels of the up or down arrow as the spinner window shows it.
  int ArrowInk(CItemSpinner* spinner, bool up) {
    // Repaints first, so the grabbed pixels show the present value and options and not an earlier
    // state.
    spinner->RedrawWindow();
    const kv::uitest::Picture pic = kv::uitest::GrabPixels(spinner);
    const CRect r = up ? spinner->GetUpButtonRect() : spinner->GetDownButtonRect();
    int ink = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) ink += pic.At(x, y) == RGB(0, 0, 0);
    return ink;
  }

  kv::ManualControlTimers timers_;
  CommitCounter owner_;
  COptionTree tree_;
  CItem* category_ = nullptr;
};

TEST_F(OptionTreeValueItemsTest, NeedTheirTree) {
  CItemStatic loose;
  EXPECT_FALSE(loose.CreateStaticItem(1));
  CItemSpinner looseSpinner;
  EXPECT_FALSE(looseSpinner.CreateSpinnerItem(0, 1, 0, 10));
  // Starts at 5 so that the 0 checked below proves that a failing GetEditValue still overwrites
  // its argument.
  double value = 5;
  EXPECT_FALSE(looseSpinner.GetEditValue(value));
  EXPECT_EQ(value, 0);

  auto* fixed = static_cast<CItemStatic*>(tree_.InsertItem(new CItemStatic, category_));
  EXPECT_TRUE(fixed->CreateStaticItem(0x3));
  EXPECT_TRUE(fixed->IsStaticOptionSet(0x2));
  // Clears both bits of the mask 0x3 in one call.
  fixed->SetStaticOption(0x3, FALSE);
  EXPECT_FALSE(fixed->IsStaticOptionSet(0x3));
  EXPECT_EQ(fixed->GetKind(), OT_KIND_PLAIN);

  CItemSpinner* spinner = AddSpinner(0, 3);
  EXPECT_EQ(spinner->GetKind(), OT_KIND_SPINNER);
  EXPECT_FALSE(spinner->CreateSpinnerItem(0, 3, 0, 10));  // its window exists already
  // Creating the window does not show it; that happens when the item is activated.
  EXPECT_FALSE(spinner->IsWindowVisible());
}

TEST_F(OptionTreeValueItemsTest, ValuesAreWholeNumbers) {
  // 12.7 is rounded, not cut off, which would give 12. The step up then starts from the shown 13
  // and gives 14.
  CItemSpinner* spinner = AddSpinner(0, 12.7);
  EXPECT_EQ(spinner->GetEditText(), "13");
  spinner->SendMessage(SPM_STEPUP);
  EXPECT_EQ(spinner->GetEditText(), "14");
  int whole = 0;
  long wide = 0;
  EXPECT_TRUE(spinner->GetEditValue(whole));
  EXPECT_TRUE(spinner->GetEditValue(wide));
  EXPECT_EQ(whole, 14);
  EXPECT_EQ(wide, 14);
  // The value is below the minimum of 0 that AddSpinner sets, and it is shown as given:
  // SetEditValue does not clamp to the limits.
  spinner->SetEditValue(-3);
  EXPECT_EQ(spinner->GetEditText(), "-3");

  // Surrounding blanks and a decimal point are accepted, while a minus sign, letters and empty
  // text are not. So the "-3" shown above would not count as numeric if it were checked as text.
  struct Numeric {
    const char* text;
    bool numeric;
  } cases[] = {{"12", true}, {"1.5", true}, {"", false}, {"abc", false}, {"-4", false}, {"4a", false}, {" 7 ", true}};
  for (const Numeric& c : cases) EXPECT_EQ(bool(CSpinnerButton::IsNumeric(c.text)), c.numeric) << c.text;
}

TEST_F(OptionTreeValueItemsTest, LimitsAndWrapping) {
  // Starts at the maximum, so the up arrow has nowhere to go until wrapping is switched on.
  CItemSpinner* spinner = AddSpinner(0, 100);
  Open(spinner);
  EXPECT_EQ(ArrowInk(spinner, true), 0);  // inactive at the maximum
  EXPECT_GT(ArrowInk(spinner, false), 0);
  kv::uitest::Click(spinner, spinner->GetUpButtonRect().CenterPoint());
  EXPECT_EQ(spinner->GetEditText(), "100");

  // With wrapping, a step beyond one limit lands on the other: up from 100 gives 0, and down from
  // 0 gives 100 again.
  spinner->SetOption(OTS_WRAP, TRUE);
  EXPECT_GT(ArrowInk(spinner, true), 0);  // both enabled when wrapping
  kv::uitest::Click(spinner, spinner->GetUpButtonRect().CenterPoint());
  EXPECT_EQ(spinner->GetEditText(), "0");
  EXPECT_GT(ArrowInk(spinner, false), 0);
  kv::uitest::Click(spinner, spinner->GetDownButtonRect().CenterPoint());
  EXPECT_EQ(spinner->GetEditText(), "100");
}

TEST_F(OptionTreeValueItemsTest, WithoutEditingOnlyButtonsAndArrowKeysChangeTheValue) {
  CItemSpinner* spinner = AddSpinner(0, 5);
  Open(spinner);
  CSpinnerEdit* edit = spinner->GetEditField();
  edit->SetFocus();
  kv::uitest::Type("9");
  EXPECT_EQ(spinner->GetEditText(), "5");
  // Everything is selected so that a cut, clear or paste that got through would visibly change the
  // 5.
  edit->SetSel(0, -1);
  kv::uitest::SetClipboardText("77");
  for (UINT command : {UINT(WM_PASTE), UINT(WM_CLEAR), UINT(WM_CUT), UINT(EM_UNDO), 0x7400u})
    EXPECT_FALSE(edit->SendMessage(WM_COMMAND, command, 0)) << command;
  EXPECT_EQ(spinner->GetEditText(), "5");
  // The keys go to the field, which has the focus, and step the value even without editing: 5 to
  // 6, then twice down to 4.
  kv::uitest::Key(VK_UP);
  EXPECT_EQ(spinner->GetEditText(), "6");
  kv::uitest::Key(VK_DOWN);
  kv::uitest::Key(VK_DOWN);
  EXPECT_EQ(spinner->GetEditText(), "4");
  EXPECT_EQ(tree_.GetFocusedItem(), nullptr);  // the arrows stayed with the field
  kv::uitest::Click(spinner, spinner->GetUpButtonRect().CenterPoint());
  EXPECT_EQ(spinner->GetEditText(), "5");

  // With editing the field takes typing and the menu's commands.
  spinner->SetOption(OTS_EDITABLE, TRUE);
  edit->SetFocus();
  // Selects the old 5 so that typing replaces it.
  edit->SetSel(0, -1);
  kv::uitest::Type("42");
  EXPECT_EQ(spinner->GetEditText(), "42");
  // The order of the two commands matters: the expected text is 77 alone, so the typed 42 must not
  // survive beside the pasted text as 4277.
  edit->SendMessage(WM_COMMAND, 0x7400, 0);
  edit->SendMessage(WM_COMMAND, WM_PASTE, 0);
  EXPECT_EQ(spinner->GetEditText(), "77");
}

TEST_F(OptionTreeValueItemsTest, HeldButtonRepeatsFromThePressPoint) {
  CItemSpinner* spinner = AddSpinner(0, 10);
  Open(spinner);
  // The times are read from the spinner, so the test holds for other delays and intervals as long
  // as both are above 0.
  const int delay = spinner->GetRepeatDelay(), interval = spinner->GetRepeatInterval();
  ASSERT_GT(delay, 0);
  ASSERT_GT(interval, 0);
  const CPoint up = spinner->GetUpButtonRect().CenterPoint();
  kv::uitest::MouseDown(kv::uitest::ToScreen(spinner, up));
  EXPECT_EQ(spinner->GetEditText(), "11");  // at the press
  EXPECT_TRUE(spinner->IsUpPressed());
  // One unit short of the delay there must be no second step; the next Advance completes it.
  timers_.Advance(unsigned(delay - 1));
  EXPECT_EQ(spinner->GetEditText(), "11");
  timers_.Advance(1);
  EXPECT_EQ(spinner->GetEditText(), "12");  // after the initial delay
  // The mouse wanders onto the down button: the repeat keeps the press point.
  kv::uitest::MouseMove(kv::uitest::ToScreen(spinner, spinner->GetDownButtonRect().CenterPoint()), kv::uitest::kLeft);
  // Three intervals add three steps, 12 to 15. If the repeat followed the mouse onto the down
  // button, the value would fall instead.
  timers_.Advance(unsigned(3 * interval));
  EXPECT_EQ(spinner->GetEditText(), "15");  // then every interval

  // Released far outside the window: the repeat ends all the same.
  kv::uitest::MouseUp(kv::uitest::ToScreen(spinner, CPoint(-200, -50)));
  // Checks the timer itself; the long advance below then confirms that no further step arrives.
  EXPECT_FALSE(timers_.Running(spinner, OT_SPINNER_TIMER_ID));
  EXPECT_FALSE(spinner->IsUpPressed());
  timers_.Advance(unsigned(10 * interval + delay));
  EXPECT_EQ(spinner->GetEditText(), "15");
}

TEST_F(OptionTreeValueItemsTest, CommitsOnceWhenTheFocusLeaves) {
  CItemSpinner* spinner = AddSpinner(OTS_EDITABLE, 10);
  Open(spinner);
  EXPECT_TRUE(spinner->IsWindowVisible());
  EXPECT_TRUE(spinner->IsFocused());
  CSpinnerEdit* edit = spinner->GetEditField();
  // Moving the focus between the field and the spinner window stays within one editing session, so
  // these changes must neither commit nor close it.
  edit->SetFocus();
  kv::uitest::Pump();
  spinner->SetFocus();
  kv::uitest::Pump();
  edit->SetFocus();
  kv::uitest::Pump();
  EXPECT_EQ(owner_.commits, 0);
  EXPECT_TRUE(spinner->IsActivated());

  // The list window belongs to the tree but not to the spinner, so here the focus really leaves:
  // one commit is reported, then the item is closed and hidden.
  tree_.GetListWindow()->SetFocus();
  kv::uitest::Pump();
  EXPECT_EQ(owner_.commits, 1);
  EXPECT_FALSE(spinner->IsFocused());
  EXPECT_FALSE(spinner->IsWindowVisible());
  EXPECT_FALSE(spinner->IsActivated());
}

TEST_F(OptionTreeValueItemsTest, TreeDeletesTheSpinnerWindow) {
  CItemSpinner* spinner = AddSpinner(0, 1);
  // The handle is copied beforehand, because DeleteItem destroys the spinner object and its
  // pointer may not be used afterwards.
  const HWND hwnd = spinner->GetSafeHwnd();
  ASSERT_TRUE(IsWindow(hwnd));
  tree_.DeleteItem(spinner);
  EXPECT_FALSE(IsWindow(hwnd));
}

}  // namespace

// Skinned buttons built from the test skin's control window: their notifications, the
// zone each state shows, check and radio states, auto-repeat on a hand-driven clock and
// text buttons that widen for their text.
#include "platform/Text.h"
#include "tests/ui/SkinControlsFixture.h"

namespace {

using kv::test::kZoneColor;
using kv::test::Told;

class SkinButtonsTest : public kv::test::SkinControlsFixture {};

TEST_F(SkinButtonsTest, FactoryBuildsEveryButtonAndClicksPostTheirCodes) {
  // Button casts to CXMLBitmapButton by default, so this loop also shows that the nine ids share
  // that base; the next lines check the exact kinds.
  for (int id = 201; id <= 209; ++id) EXPECT_NE(Button(id), nullptr) << id;
  EXPECT_NE(Button<CXMLCheckButton>(203), nullptr);
  EXPECT_NE(Button<CXMLTextRadioButton>(206), nullptr);
  EXPECT_NE(Button<CXMLTimerBitmapButton>(208), nullptr);
  ASSERT_FALSE(wnd_->GetRadioGroups().empty());
  EXPECT_EQ(wnd_->GetRadioGroups()[0]->members.size(), 3u);

  CXMLBitmapButton* button = Button(201);
  kv::uitest::Click(button, CPoint(10, 10));
  // ASSERT_ is needed because the next line reads the first entry, which an empty list would not
  // have.
  ASSERT_EQ(Commands(), std::vector<WPARAM>{201});
  EXPECT_EQ(wnd_->commands[0].lParam, LPARAM(button->GetSafeHwnd()));

  // Released off the button after a drag: still one notification, code 0.
  wnd_->commands.clear();
  // The press starts on the button and the release comes at a point outside it, so the button must
  // follow the mouse beyond its own edges.
  kv::uitest::MouseDown(kv::uitest::ToScreen(button, CPoint(10, 10)));
  kv::uitest::MouseMove(kv::uitest::ToScreen(button, CPoint(150, 150)), kv::uitest::kLeft);
  kv::uitest::MouseUp(kv::uitest::ToScreen(button, CPoint(150, 150)));
  EXPECT_EQ(Commands(), std::vector<WPARAM>{201});

  wnd_->commands.clear();
  kv::uitest::Click(button, CPoint(10, 10), kv::uitest::kRight);
  // The low word carries the id and the high word the code, so a right click arrives as 5 * 65536
  // + 201 = 327881. A left click has code 0 and equals the bare id.
  EXPECT_EQ(Commands(), std::vector<WPARAM>{MAKEWPARAM(201, 5)});
}

TEST_F(SkinButtonsTest, ZonesFollowTheStateAndMissingZonesShowTheNearest) {
  CXMLBitmapButton* full = Button(201);
  CXMLBitmapButton* two = Button(202);
  // Drawn gives the zone index and a painted pixel, so the test notices when the right index is
  // kept but another zone is painted.
  EXPECT_EQ(Drawn(full), std::make_pair(0, kZoneColor[0]));
  full->EnableWindow(FALSE);
  EXPECT_EQ(Drawn(full), std::make_pair(3, kZoneColor[3]));
  // Two zones only: the disabled look is the last zone there is.
  two->EnableWindow(FALSE);
  // The disabled look wants zone 3; with two zones the index is held at the last one, 1.
  EXPECT_EQ(Drawn(two), std::make_pair(1, kZoneColor[1]));
  two->EnableWindow(TRUE);
  EXPECT_EQ(Drawn(two), std::make_pair(0, kZoneColor[0]));
}

TEST_F(SkinButtonsTest, CheckButtonAlternatesBetweenZeroAndTwo) {
  auto* check = Button<CXMLCheckButton>(203);
  ASSERT_NE(check, nullptr);
  // The checked state is 2, not 1, and it serves as the zone index as well. Three clicks therefore
  // go on, off and on again.
  const int expected[] = {2, 0, 2};
  for (int state : expected) {
    kv::uitest::Click(check, CPoint(5, 5));
    EXPECT_EQ(check->GetCheck(), state);
    EXPECT_EQ(Drawn(check).first, state);
  }
  // Switching off posts the same command as switching on, so a receiver has to ask the button for
  // its state.
  EXPECT_EQ(Commands(), (std::vector<WPARAM>{203, 203, 203}));
}

TEST_F(SkinButtonsTest, RadioGroupSelectsOneAndDisabledLooksDependOnZoneCount) {
  auto* five = Button<CXMLRadioButton>(204);
  auto* four = Button<CXMLRadioButton>(205);
  auto* text = Button<CXMLTextRadioButton>(206);
  ASSERT_TRUE(five && four && text);
  kv::uitest::Click(five, CPoint(5, 5));
  EXPECT_EQ(five->GetCheck(), 1);
  kv::uitest::Click(four, CPoint(5, 5));
  EXPECT_EQ(four->GetCheck(), 1);
  EXPECT_EQ(five->GetCheck(), 0);
  EXPECT_EQ(text->GetCheck(), 0);
  // There is one command for each click; the button that loses its selection posts none.
  EXPECT_EQ(Commands(), (std::vector<WPARAM>{204, 205}));

  // Five zones: the disabled zone; four zones: the checked look stays, greyed over.
  five->EnableWindow(FALSE);
  four->EnableWindow(FALSE);
  EXPECT_EQ(Drawn(five), std::make_pair(4, kZoneColor[4]));
  const auto greyed = Drawn(four);
  // The index alone would not show that the button is disabled, so the colour must differ from the
  // plain checked zone.
  EXPECT_EQ(greyed.first, 2);
  EXPECT_NE(greyed.second, kZoneColor[2]) << "a disabled button looks like an enabled one";
}

TEST_F(SkinButtonsTest, AutoRepeatPostsOncePerTickAndOnceAtRelease) {
  auto* timer = Button<CXMLTimerBitmapButton>(208);
  ASSERT_NE(timer, nullptr);
  // A tick comes every 50 ms and the release adds one command: 49 ms give 0 + 1 = 1, 50 ms give 1
  // + 1 = 2, and 170 ms give 3 + 1 = 4.
  struct Case {
    unsigned heldMs;
    size_t commands;
  } cases[] = {{0, 1}, {49, 1}, {50, 2}, {170, 4}};
  for (const Case& c : cases) {
    wnd_->commands.clear();
    kv::uitest::MouseDown(kv::uitest::ToScreen(timer, CPoint(5, 5)));
    // The press has to be handled first, because the timer must be running before the clock is
    // moved on.
    kv::uitest::Pump();
    clock_.Advance(c.heldMs);
    kv::uitest::MouseUp(kv::uitest::ToScreen(timer, CPoint(5, 5)));
    EXPECT_EQ(Commands(), std::vector<WPARAM>(c.commands, 208)) << c.heldMs;
    // A timer left running would add commands to the next case.
    EXPECT_FALSE(clock_.Running(timer, CXMLTimerBitmapButton::kTimerId));
  }
}

TEST_F(SkinButtonsTest, TextButtonGrowsByItsTextBeyondTheMinimum) {
  auto* text = Button<CXMLTextBitmapButton>(207);
  ASSERT_NE(text, nullptr);
  // The measurement has to use a font that gives the same width as the button's own, or the sum
  // below would not come out.
  LOGFONT lf{};
  lf.lfHeight = 12;
  lf.lfWeight = 400;
  CFont font;
  ASSERT_TRUE(font.CreateFontIndirect(&lf));
  CDC* dc = text->GetDC();
  CFont* old = dc->SelectObject(&font);
  CRect r(0, 0, 0, 0);
  // DT_CALCRECT draws nothing; it widens the empty rectangle to the size of the text.
  dc->DrawText("Drucken", &r, DT_CALCRECT | DT_SINGLELINE | DT_VCENTER | DT_CENTER);
  // The former font goes back in before the context is released, since the local font is deleted
  // at the end of the test and must not be selected then.
  dc->SelectObject(old);
  text->ReleaseDC(dc);
  // This makes sure that the text is wide enough to make the button grow.
  ASSERT_GT(r.Width(), 10);
  CRect client;
  text->GetClientRect(&client);
  // The button takes the part of the text beyond 10 on top of 30; a text 45 pixels wide would give
  // 30 + 45 - 10 = 65.
  EXPECT_EQ(client.Width(), 30 + r.Width() - 10);
  // The size kept by the object has to follow the window, not stay at the size before the text was
  // measured.
  EXPECT_EQ(text->GetSize().cx, client.Width());
  EXPECT_EQ(text->GetTextColor(), 0u);
  text->EnableWindow(FALSE);
  EXPECT_EQ(Drawn(text).first, 3);
}

TEST_F(SkinButtonsTest, ColorButtonFillsItsColourZone) {
  auto* color = Button<CXMLColorBitmapButton>(209);
  ASSERT_NE(color, nullptr);
  EXPECT_EQ(color->GetColorZoneCount(), 4u);
  color->SetColor(RGB(10, 20, 30));
  color->Invalidate();
  kv::uitest::Pump();
  const kv::uitest::Picture pic = kv::uitest::Grab(color);
  // The point (8, 8) lies inside the colour zone and takes the set colour, while (2, 2) lies
  // outside it and keeps the normal zone.
  EXPECT_EQ(pic.At(8, 8), RGB(10, 20, 30));
  EXPECT_EQ(pic.At(2, 2), kZoneColor[0]);
  SavePicture(wnd_, "skinned_buttons");
}

TEST_F(SkinButtonsTest, PopupButtonIsNamedScroaleWithoutId) {
  CXMLBitmapButton* child = Button(201);
  ASSERT_NE(child, nullptr);
  // FALSE asks for a pop-up instead of a child. The skin node is that of button 201, so the
  // missing id comes from the way it is made, not from the skin.
  CXMLBitmapButton* popup = CXMLBitmapButton::CreateFromNode(wnd_, child->GetSkinNode(), FALSE);
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->GetWindowText(), "scroale");
  EXPECT_EQ(popup->GetDlgCtrlID(), 0);
  EXPECT_TRUE(popup->GetStyle() & WS_POPUP);
  EXPECT_EQ(popup->GetParent(), wnd_);
  EXPECT_EQ(popup->GetZoneCount(), 4u);
  popup->DestroyWindow();
}

}  // namespace

namespace {

// The skinned window's own factory follows its table: edits and auto-repeat buttons are
// the skinned dialog's and the scroll bar's kinds, so a plain skinned window makes none.
TEST_F(SkinButtonsTest, APlainSkinnedWindowMakesNoEditsOrAutoRepeatButtons) {
  // The fixture's window makes edits and auto-repeat buttons in its own override, so this test
  // needs a window of the base class.
  auto* plain = new CXMLDibWnd;  // deletes itself with its window
  // With the same node both windows see the same children, and a difference can come from the
  // factory alone.
  plain->SetSkinNode(wnd_->GetSkinNode());
  plain->SetSize(300, 200);
  ASSERT_TRUE(plain->CreateEx(0, nullptr, "Fabrik", WS_POPUP, CRect(400, 50, 700, 250), nullptr, 0));
  for (int id : {208, 210, 211}) EXPECT_EQ(plain->FindChildById(id), nullptr) << id;
  for (const char* name : {"edit", "EDIT", "timerbmpbutton", "TimerBmpButton"}) {
    XmlCollection children = GetChildren(wnd_->GetSkinNode());
    for (long i = 0; i < GetChildCount(children); ++i) {
      XmlElement child = GetChildItem(children, i);
      // Asking the factory directly shows that it answers null for these tags; a failed search by
      // id could have other causes. Tags compare without case, so each spelling finds the same
      // elements.
      if (kv::EqualsNoCase(GetTagName(child), name)) EXPECT_EQ(plain->CreateControlFromNode(child, TRUE), nullptr) << name;
    }
  }
  EXPECT_NE(plain->FindChildById(201), nullptr);
  EXPECT_NE(plain->FindChildById(212), nullptr);
  plain->DestroyWindow();
}

}  // namespace

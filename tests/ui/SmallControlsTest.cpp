// The small generic controls: border picker, colour button, colour progress bar,
// tooltip list box, tip window, transparent static, check bitmap button, check box,
// bitmap button with regions and the spin button.
#include <gtest/gtest.h>

#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/Region.h"
#include "platform/ui/Menu.h"
#include "platform/ui/PaintDC.h"
#include "platform/ui/Resources.h"
#include "platform/ui/UiTest.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/BorderPicker.h"
#include "ui/CheckBitmapButton.h"
#include "ui/CheckBox.h"
#include "ui/ColorButton.h"
#include "ui/MyBitmapButton.h"
#include "ui/TipWnd.h"
#include "ui/TransparentStatic.h"

namespace {

using namespace kv::uitest;
using kv::test::RecordingParent;

// Drives small controls with simulated mouse and keyboard input, then checks their state, their
// pixels and the messages their parent receives. SetUp makes a fresh RecordingParent for each
// test, and Commands reduces its recorded WM_COMMAND messages to the notification codes of one
// control id. The derived fixtures add a control and a Make, which the test has to call itself
// before using that control. Painted results are read after UpdateWindow or through a grab, and
// posted commands show up only after Pump.
class SmallControlsTest : public kv::test::UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    MakeParent(parent);
  }
  // WM_COMMAND carries the control id in the low word of wParam and the notification code in the
  // high word. The record is not cleared between calls, so within a test the result grows and
  // keeps the order of arrival.
  std::vector<UINT> Commands(UINT id) const {
    std::vector<UINT> out;
    for (const auto& t : parent.Only(WM_COMMAND))
      if (LOWORD(t.wParam) == id) out.push_back(HIWORD(t.wParam));
    return out;
  }
  RecordingParent parent;
};

TEST_F(SmallControlsTest, BorderPickerPicksPensAndDrawsInItsColour) {
  CBorderPickerCtrl picker;
  ASSERT_TRUE(picker.Create("", WS_CHILD | WS_VISIBLE | SS_NOTIFY, CRect(10, 10, 120, 160), &parent, 30));
  Click(&picker, CPoint(30, 30));  // the "Keine" sample
  ASSERT_NE(picker.GetSelectedBorder(), nullptr);
  EXPECT_EQ(picker.GetSelectedBorder()->lopnStyle, uint32_t(PS_NULL));
  EXPECT_EQ(picker.GetSelectedBorder()->lopnWidth.x, 0);
  Click(&picker, CPoint(80, 90));  // dash-dot, width 2
  EXPECT_EQ(picker.GetSelectedIndex(), 9);
  Click(&picker, CPoint(105, 5));  // outside every sample
  EXPECT_EQ(picker.GetSelectedIndex(), 9);

  // Index 9 is still selected here, so the 0 below shows that a pen without a match resets the
  // selection instead of leaving it alone.
  picker.SelectBorder(LOGPEN{PS_SOLID, POINT{4, 0}, 0});
  EXPECT_EQ(picker.GetSelectedIndex(), 0) << "no solid line of width 4";
  picker.SelectBorder(LOGPEN{PS_SOLID, POINT{3, 0}, RGB(9, 9, 9)});
  EXPECT_EQ(picker.GetSelectedIndex(), 11) << "colour ignored";

  picker.SetColor(RGB(255, 0, 0));
  const Picture pic = GrabPixels(&picker);
  // The line of width 3 has to cover rows 130 to 132; the white pixel in row 133 shows that it is
  // no thicker below.
  EXPECT_EQ(pic.At(70, 130), RGB(255, 0, 0)) << "the solid line of width 3";
  EXPECT_EQ(pic.At(70, 131), RGB(255, 0, 0));
  EXPECT_EQ(pic.At(70, 132), RGB(255, 0, 0));
  EXPECT_EQ(pic.At(70, 133), RGB(255, 255, 255));
  // One matching pixel is enough in both scans, so the test does not depend on the frame's exact
  // pattern or on the shape of the letters. The second scan covers the area around (30, 30), where
  // the first click hit the "Keine" sample.
  bool frameBlack = false, noneRed = false;
  for (int x = 60; x < 100; ++x) frameBlack |= pic.At(x, 120) == RGB(0, 0, 0);
  for (int y = 20; y < 40; ++y)
    for (int x = 10; x < 50; ++x) noneRed |= pic.At(x, y) == RGB(255, 0, 0);
  EXPECT_TRUE(frameBlack) << "the selection frame stays black";
  EXPECT_TRUE(noneRed) << "the \"Keine\" text takes the colour";
  SavePicture(&picker, "borderpicker");
}

TEST_F(SmallControlsTest, ColourButtonShowsItsColourWithA3dBorderOnlyWhenRepainted) {
  CColorButton button;
  ASSERT_TRUE(button.Create("", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(10, 10, 50, 40), &parent, 31));
  button.SetColor(RGB(0, 128, 0));
  button.Invalidate();
  button.UpdateWindow();
  Picture pic = GrabPixels(&button);
  EXPECT_EQ(pic.At(20, 15), RGB(0, 128, 0));
  // The button is 40 by 30, so (39, 29) is its last pixel. The raised border is two pixels deep:
  // white outside and light grey inside at the top left, black outside and grey inside at the
  // bottom right.
  EXPECT_EQ(pic.At(0, 0), RGB(255, 255, 255));
  EXPECT_EQ(pic.At(1, 1), RGB(223, 223, 223));
  EXPECT_EQ(pic.At(39, 29), RGB(0, 0, 0));
  EXPECT_EQ(pic.At(38, 28), RGB(128, 128, 128));
  // SetColor does not invalidate the button, so the UpdateWindow after it has nothing to paint and
  // the green stays. The mouse press then causes the repaint that brings out the blue.
  button.SetColor(RGB(0, 0, 255));
  button.UpdateWindow();
  EXPECT_EQ(GrabPixels(&button).At(20, 15), RGB(0, 128, 0)) << "not repainted yet";
  MouseDown(ToScreen(&button, CPoint(20, 15)));
  button.UpdateWindow();
  pic = GrabPixels(&button);
  EXPECT_EQ(pic.At(20, 15), RGB(0, 0, 255));
  EXPECT_EQ(pic.At(0, 0), RGB(0, 0, 0)) << "pressed";
  MouseUp(ToScreen(&button, CPoint(20, 15)));
  SavePicture(&button, "colorbutton");
}

TEST_F(SmallControlsTest, ColourProgressBarHasItsFixedBackground) {
  CColorProgressCtrl bar;
  ASSERT_TRUE(bar.Create(WS_CHILD | WS_VISIBLE | PBS_SMOOTH, CRect(10, 10, 110, 30), &parent, 32));
  bar.SetPos(30);
  bar.UpdateWindow();
  // With the default range of 0 to 100, position 30 fills about 30 of the 100 pixels, so x = 90
  // lies well inside the unfilled part.
  EXPECT_EQ(GrabPixels(&bar).At(90, 10), RGB(57, 113, 198));
  SavePicture(&bar, "colorprogress");
}

TEST_F(SmallControlsTest, ListBoxShowsTheTextOfTheItemUnderTheMouseAsTooltip) {
  CExListBox list;
  CListBox plain;
  ASSERT_TRUE(plain.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(10, 10, 150, 150), &parent, 33));
  // A window handle belongs to one CWnd at a time, so plain has to let go of it before list can
  // take it over.
  ASSERT_TRUE(list.SubclassWindow(plain.UnsubclassWindow()));
  for (const char* s : {"Erstes Format", "Zweites Format", "Drittes Format"}) list.AddString(s);
  CRect item;
  list.GetItemRect(1, &item);
  MouseMove(ToScreen(&list, item.CenterPoint()));
  // The tooltip does not come up at once, so the test waits for its text instead of reading it
  // straight after the move.
  ASSERT_TRUE(WaitFor([] { return ShownToolTipText() == "Zweites Format"; }));
  // Below the last item the tip falls back to that item's text rather than disappearing.
  MouseMove(ToScreen(&list, CPoint(20, 120)));  // empty area below the last item
  ASSERT_TRUE(WaitFor([] { return ShownToolTipText() == "Drittes Format"; }));

  char16_t buffer[8] = {u'x', u'x'};
  // A size of 0 has two outcomes: with a buffer the result is 0 and the buffer is untouched, while
  // a null buffer asks for the length needed. "Größe" needs 6, its five letters and the
  // terminator.
  EXPECT_EQ(ToWideString(buffer, "abc", 0), 0);
  EXPECT_EQ(buffer[0], u'x') << "nothing written";
  EXPECT_EQ(ToWideString(nullptr, "Größe", 0), 6);
  EXPECT_EQ(ToWideString(buffer, "Größe", 8), 6);
  EXPECT_EQ(std::u16string(buffer), u"Größe");
  SavePng(Grab(&list), ArtefactFolder() / "exlistbox.png");
}

TEST_F(SmallControlsTest, TipWindowShowsTheFontNameOnceForEachName) {
  CTipWnd tip;
  ASSERT_TRUE(tip.Create());
  EXPECT_FALSE(tip.IsWindowVisible());
  tip.ShowFont(200, 150, "Times New Roman");
  EXPECT_TRUE(tip.IsWindowVisible());
  CRect first;
  tip.GetWindowRect(&first);
  EXPECT_EQ(first.TopLeft(), CPoint(200, 150));
  EXPECT_GT(first.Width(), 8);
  // The tip remembers the name it last showed. Repeating that name ignores the new position as
  // well, and only the change to "Arial" further down moves the window to (300, 300).
  tip.ShowFont(300, 300, "Times New Roman");
  CRect second;
  tip.GetWindowRect(&second);
  EXPECT_EQ(second, first) << "the same name leaves the tip where it was";
  const Picture pic = Grab(&tip);
  EXPECT_EQ(pic.At(1, 1), RGB(255, 255, 255));
  SavePicture(&tip, "tipwnd");
  tip.ShowFont(300, 300, "Arial");
  tip.GetWindowRect(&second);
  EXPECT_EQ(second.TopLeft(), CPoint(300, 300));
}

// A window with a striped background for the transparent static to show through.
class Striped : public CWnd {
 protected:
  // Even rows are yellow and odd rows blue, so a background copied one row off would show the
  // wrong colour. Returning TRUE tells Windows that the erasing is done and keeps the class brush
  // from painting over the stripes.
  BOOL OnEraseBkgnd(CDC* dc) override {
    CRect r;
    GetClientRect(&r);
    for (int y = 0; y < r.bottom; ++y) dc->FillSolidRect(0, y, r.right, 1, y % 2 ? RGB(0, 0, 255) : RGB(255, 255, 0));
    return TRUE;
  }
};

TEST_F(SmallControlsTest, TransparentStaticShowsTheBackgroundBetweenItsLetters) {
  Striped back;
  ASSERT_TRUE(back.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 200), &parent, 1));
  back.UpdateWindow();
  CTransparentStatic text;
  ASSERT_TRUE(text.Create("Hallo", WS_CHILD | WS_VISIBLE | SS_CENTERIMAGE, CRect(10, 10, 200, 40), &back, 34));
  // Vertical centring in DrawText works only on a single line, so SS_CENTERIMAGE gives up the word
  // wrapping that SS_LEFT gets.
  EXPECT_EQ(CTransparentStatic::TextFlags(SS_CENTERIMAGE), UINT(DT_VCENTER | DT_SINGLELINE));
  EXPECT_EQ(CTransparentStatic::TextFlags(SS_LEFT), UINT(DT_WORDBREAK));
  EXPECT_EQ(CTransparentStatic::TextFlags(SS_RIGHT | SS_ENDELLIPSIS), UINT(DT_RIGHT | 0x40000 | DT_END_ELLIPSIS));
  Grab(&parent);  // paints
  const Picture pic = GrabPixels(&text);
  // The static starts at row 10 of the striped window, so its row 0 falls on an even, yellow
  // stripe and its row 1 on a blue one. Column 185 lies to the right of the area searched for
  // letters below.
  EXPECT_EQ(pic.At(185, 0), RGB(255, 255, 0));
  EXPECT_EQ(pic.At(185, 1), RGB(0, 0, 255));
  // The stripes contain no black, so a black pixel can only come from the text.
  bool ink = false;
  for (int x = 0; x < 180; ++x)
    for (int y = 0; y < 30; ++y) ink |= pic.At(x, y) == RGB(0, 0, 0);
  EXPECT_TRUE(ink) << "the text is drawn";
  SavePicture(&back, "transparentstatic");
}

// Recognises the picture on show by its top left pixel: Shown forces a repaint and reads that
// pixel from the button, Corner reads it from the bitmap resource. Pictures with equal corner
// colours cannot be told apart this way.
class CheckBitmapButtonTest : public SmallControlsTest {
 protected:
  // The button starts at 10 by 10 and takes its real size from SizeToContent, which therefore has
  // to follow LoadBitmaps. By default the checked focus picture and the disabled picture are the
  // same one.
  void Make(const char* focus = "EYEDROPPER_UF", const char* checked = "EYEDROPPER_D",
            const char* checkedFocus = "EYEDROPPER_DF", const char* disabled = "EYEDROPPER_DF") {
    ASSERT_TRUE(button.Create("", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(10, 10, 20, 20), &parent, 40));
    ASSERT_TRUE(button.LoadBitmaps("EYEDROPPER_U", focus, checked, checkedFocus, disabled));
    button.SizeToContent();
  }
  static COLORREF Corner(const char* name) {
    auto b = kv::LoadBitmapResource(name);
    // CLR_INVALID is not an RGB colour, so a bitmap that fails to load does not pass for a painted
    // one.
    return b ? b->GetPixel(0, 0) : CLR_INVALID;
  }
  COLORREF Shown() {
    button.Invalidate();
    button.UpdateWindow();
    return GrabPixels(&button).At(0, 0);
  }
  CCheckBitmapButton button;
};

TEST_F(CheckBitmapButtonTest, PressFlipsTheStateAndTheReleaseClicks) {
  Make();
  CRect r;
  button.GetWindowRect(&r);
  EXPECT_EQ(r.Width(), 24) << "sized to its picture";
  MouseDown(ToScreen(&button, CPoint(5, 5)));
  EXPECT_TRUE(button.GetCheck()) << "flipped at the press";
  EXPECT_TRUE(Commands(40).empty());
  EXPECT_EQ(Shown(), Corner("EYEDROPPER_D")) << "pressed shows the checked picture";
  MouseUp(ToScreen(&button, CPoint(5, 5)));
  EXPECT_EQ(Commands(40), std::vector<UINT>{BN_CLICKED});

  // Dragging out before the release cancels the click but not the flip: the state goes back to
  // unchecked while the count of commands stays at 1.
  MouseDown(ToScreen(&button, CPoint(5, 5)));
  MouseMove(ToScreen(&button, CPoint(100, 100)), kLeft);
  MouseUp(ToScreen(&button, CPoint(100, 100)));
  EXPECT_FALSE(button.GetCheck()) << "flipped anyway";
  EXPECT_EQ(Commands(40).size(), 1u) << "released outside: no click";

  button.SetCheck(true);
  button.UpdateWindow();
  EXPECT_TRUE(button.GetCheck());
}

TEST_F(CheckBitmapButtonTest, FocusBeatsDisabledAndMissingPicturesFallBackToTheNormalOne) {
  Make();
  // The focus has to be set first, because a disabled window cannot take it. The button is
  // unchecked, so the plain focus picture is expected and not the checked one.
  button.SetFocus();
  button.EnableWindow(FALSE);
  EXPECT_EQ(Shown(), Corner("EYEDROPPER_UF")) << "a disabled button with the focus shows the focus picture";
  SavePicture(&button, "checkbitmapbutton");
  button.DestroyWindow();

  CCheckBitmapButton only;
  ASSERT_TRUE(only.Create("", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(10, 10, 34, 34), &parent, 41));
  // Only the first picture is required. The four missing ones do not fail the load, and the
  // checked state below is drawn with the normal picture; a missing first picture makes
  // LoadBitmaps return FALSE.
  ASSERT_TRUE(only.LoadBitmaps("EYEDROPPER_U", "KEIN_BILD_1", "KEIN_BILD_2", "KEIN_BILD_3", "KEIN_BILD_4"));
  only.SetCheck(true);
  only.Invalidate();
  only.UpdateWindow();
  EXPECT_EQ(GrabPixels(&only).At(0, 0), Corner("EYEDROPPER_U"));
  EXPECT_FALSE(only.LoadBitmaps("KEIN_BILD"));
}

// Reads the box's look from GetImage, the index of the picture in its strip. In these tests 0 is
// checked, 1 unchecked, 3 unchecked and pressed, and 4 checked and disabled.
class CheckBoxTest : public SmallControlsTest {
 protected:
  void Make(DWORD style = WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX | WS_TABSTOP) {
    box = std::make_unique<CCheckBox>(739, 13);  // the strip loads from the staged data
    // The label is set apart from the window text, which Create leaves empty.
    box->SetLabel("Diese Meldung nicht mehr anzeigen");
    ASSERT_TRUE(box->Create("", style, CRect(10, 8, 350, 23), &parent, 1001));
    box->UpdateWindow();
  }
  std::unique_ptr<CCheckBox> box;
};

TEST_F(CheckBoxTest, SpaceBarPressesAndToggles) {
  Make();
  box->SetFocus();
  EXPECT_EQ(box->GetImage(), 1);
  KeyDown(VK_SPACE);
  EXPECT_EQ(box->GetImage(), 3) << "unchecked and pressed while held";
  KeyUp(VK_SPACE);
  EXPECT_EQ(box->GetImage(), 0);
  EXPECT_EQ(box->SendMessage(BM_GETCHECK), 1);
  EXPECT_EQ(Commands(1001), std::vector<UINT>{BN_CLICKED}) << "the parent hears the click";

  // Tab ends the press while the space bar is still down, so the later key release finds nothing
  // to toggle. The box keeps the check from the first press, image 0.
  KeyDown(VK_SPACE);
  KeyDown(VK_TAB);
  KeyUp(VK_SPACE);
  EXPECT_EQ(box->SendMessage(BM_GETCHECK), 1) << "Tab released the space bar without toggling";
  EXPECT_EQ(box->GetImage(), 0);
  SavePicture(box.get(), "checkbox");
}

TEST_F(CheckBoxTest, MouseAndEnablingAndSetCheck) {
  Make();
  MouseDown(ToScreen(box.get(), CPoint(5, 7)));
  EXPECT_EQ(box->GetImage(), 3);
  // The box is 340 wide, so x = 500 is outside. Leaving only lifts the pressed look, and coming
  // back with the button still held restores it, so the release inside still toggles.
  MouseMove(ToScreen(box.get(), CPoint(500, 7)), kLeft);
  EXPECT_EQ(box->GetImage(), 1) << "left the box while pressed";
  MouseMove(ToScreen(box.get(), CPoint(5, 7)), kLeft);
  EXPECT_EQ(box->GetImage(), 3);
  MouseUp(ToScreen(box.get(), CPoint(5, 7)));
  EXPECT_TRUE(box->IsChecked());
  EXPECT_EQ(box->GetImage(), 0);

  box->EnableWindow(FALSE);
  EXPECT_EQ(box->GetImage(), 4);
  box->EnableWindow(TRUE);
  EXPECT_EQ(box->GetImage(), 0);
  // 2 is BST_INDETERMINATE. The box is checked at this point, so the change to image 1 shows that
  // the value does not count as a check.
  box->SendMessage(BM_SETCHECK, 2);
  EXPECT_FALSE(box->IsChecked()) << "2 unchecks";
  EXPECT_EQ(box->GetImage(), 1);
  const Picture pic = GrabPixels(box.get());
  EXPECT_EQ(pic.At(box->GetImage() == 1 ? 4 : 0, 7), RGB(255, 255, 255)) << "the box's white inside";
  EXPECT_EQ(pic.At(335, 1), RGB(197, 196, 195)) << "the background colour";
}

// Sets up a 60 by 40 button whose shape covers the whole window but whose hit region is smaller.
// The right and bottom edges of a region are exclusive, so hits count for x from 20 to 39 and y
// from 10 to 29: (30, 20) is in, while (5, 5) and (55, 35) are in the window but miss.
class MyBitmapButtonTest : public SmallControlsTest {
 protected:
  void Make(UINT id = 50) {
    ASSERT_TRUE(button.Create("", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(10, 10, 70, 50), &parent, id));
    ASSERT_TRUE(button.LoadBitmaps("EYEDROPPER_U", "EYEDROPPER_D"));
    CRgn shape, hit;
    shape.CreateRectRgn(0, 0, 60, 40);
    hit.CreateRectRgn(20, 10, 40, 30);
    button.SetRegions(&shape, &hit, TRUE);
  }
  // The button posts its commands, so they reach the parent only once Pump has run the message
  // queue. Calling Commands directly shows what has arrived before that.
  std::vector<UINT> Posted() {
    Pump();
    return Commands(button.GetDlgCtrlID());
  }
  CMyBitmapButton button;
};

TEST_F(MyBitmapButtonTest, OnlyTheHitRegionCountsAndClicksArePosted) {
  Make();
  Click(&button, CPoint(5, 5));  // in the window, outside the hit region
  EXPECT_TRUE(Posted().empty());
  MouseDown(ToScreen(&button, CPoint(30, 20)));
  EXPECT_NE(button.GetState() & BST_PUSHED, 0u);
  MouseUp(ToScreen(&button, CPoint(30, 20)));
  EXPECT_TRUE(Commands(50).empty()) << "posted, not sent";
  EXPECT_EQ(Posted(), std::vector<UINT>{0}) << "one command, code 0, and no BN_CLICKED besides";

  Click(&button, CPoint(30, 20), kRight);
  // The 0 is left from the left click above; the right click adds only the 5.
  EXPECT_EQ(Posted(), (std::vector<UINT>{0, 5}));

  MouseDown(ToScreen(&button, CPoint(30, 20)));
  MouseMove(ToScreen(&button, CPoint(55, 35)), kLeft);
  EXPECT_EQ(button.GetState() & BST_PUSHED, 0u) << "moving out un-pushes";
  MouseUp(ToScreen(&button, CPoint(55, 35)));
  // Still the two commands from before, 0 and 5.
  EXPECT_EQ(Posted().size(), 2u) << "released outside: nothing";
  SavePng(Grab(&button), ArtefactFolder() / "mybitmapbutton.png");
}

TEST_F(MyBitmapButtonTest, ZoomMenuChecksTheItemOfTheCurrentZoom) {
  // Positions count from 0 and include the separator: "Beste Ansicht" is 0, the separator 1,
  // "Seitenbreite" 2 and "10%" 3, which puts "175%" at 18 and "400%" at 23. A zoom without an
  // entry, such as 33, gives 0.
  EXPECT_EQ(CMyBitmapButton::ZoomMenuPosition(175), 18);
  EXPECT_EQ(CMyBitmapButton::ZoomMenuPosition(10), 3);
  EXPECT_EQ(CMyBitmapButton::ZoomMenuPosition(400), 23);
  EXPECT_EQ(CMyBitmapButton::ZoomMenuPosition(33), 0) << "\"Beste Ansicht\"";

  static const std::vector<MenuItemTemplate> kZoomMenu = {
      {MF_POPUP, 0, "Zoom", {{0, 1, "Beste Ansicht"}, {MF_SEPARATOR, 0, nullptr}, {0, 2, "Seitenbreite"},
                             {0, 10, "10%"}, {0, 20, "20%"}, {0, 30, "30%"}, {0, 40, "40%"}, {0, 50, "50%"},
                             {0, 60, "60%"}, {0, 70, "70%"}, {0, 80, "80%"}, {0, 90, "90%"}, {0, 100, "100%"},
                             {0, 110, "110%"}, {0, 120, "120%"}, {0, 130, "130%"}, {0, 140, "140%"},
                             {0, 150, "150%"}, {0, 175, "175%"}, {0, 200, "200%"}, {0, 225, "225%"},
                             {0, 250, "250%"}, {0, 300, "300%"}, {0, 400, "400%"}}}};
  static const kv::MenuTemplateRegistration reg(532, kZoomMenu);
  // Supplies the current zoom, 175, from a function instead of a real view. The setting is static
  // and outlives the button, so it is cleared again at the end of the test.
  CMyBitmapButton::SetLayoutViewAccess(nullptr, [] { return 175; });
  // With id 50 the right click in the test above posts code 5; with id 1217 and the zoom supplied
  // it opens the zoom menu.
  Make(1217);
  std::vector<std::string> items, checked;
  // Has to be set up before the click, because an open popup menu runs its own message loop. The
  // callback reads the items while the menu is up and then closes it so that the test can go on.
  WhenModal([&] {
    items = ShownMenuItems();
    checked = CheckedMenuItems();
    CloseMenus();
  });
  MouseDown(ToScreen(&button, CPoint(30, 20)), kRight);
  MouseUp(ToScreen(&button, CPoint(30, 20)), kRight);
  // 24 is the full length of the popup, with the separator counted.
  ASSERT_EQ(items.size(), 24u);
  EXPECT_EQ(checked, std::vector<std::string>{"175%"});
  CMyBitmapButton::SetLayoutViewAccess(nullptr, nullptr);
}

TEST_F(SmallControlsTest, SpinButtonTellsItsParentWhenLetGo) {
  CCustomSpinButtonCtrl spin;
  ASSERT_TRUE(spin.Create(WS_CHILD | WS_VISIBLE, CRect(10, 10, 26, 40), &parent, 60));
  // One press and release on the upper half of the control must give exactly one message.
  Click(&spin, CPoint(8, 5));
  EXPECT_EQ(parent.Only(CCustomSpinButtonCtrl::kReleasedMessage).size(), 1u);
  SavePng(Grab(&spin), ArtefactFolder() / "customspin.png");
}

}  // namespace

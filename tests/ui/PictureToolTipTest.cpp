// The tooltip context and its picture tip: sizes, where the text goes, the shadow, the
// placement at the cursor, showing and hiding, and the style's choice of tip.
#include <gtest/gtest.h>

#include "foundation/PictureInfo.h"
#include "foundation/TransPicture.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/ui/UiTest.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/ToolTipContext.h"

namespace {

using namespace kv::uitest;
using KVTip = CXTPToolTipContext::CKVToolTip;

constexpr COLORREF kTipBack = RGB(60, 84, 104);  // what the template views set

std::unique_ptr<CTransPicture> SolidPicture(int w, int h, COLORREF color) {
  auto picture = std::make_unique<CTransPicture>();
  picture->m_pImage = CPictureInfo::CreateFilled(CSize(w, h), color, 24);
  picture->m_pMask = CPictureInfo::CreateFilled(CSize(w, h), RGB(255, 255, 255), 24);  // opaque everywhere
  return picture;
}

// A memory context of `size` filled with `color`.
struct TipCanvas {
  CDC dc;
  CBitmap bits;
  TipCanvas(CSize size, COLORREF color) {
    dc.CreateCompatibleDC(nullptr);
    bits.CreateCompatibleBitmap(&dc, size.cx, size.cy);
    dc.SelectObject(&bits);
    dc.FillSolidRect(0, 0, size.cx, size.cy, color);
  }
};

// The context is set up the same way for each test, and Tip() returns its present tip as a picture
// tip. Tests either call the tip's measuring and drawing methods directly on a TipCanvas, or show
// it as a window and grab its pixels.
class PictureToolTipTest : public kv::test::UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    MakeParent(parent);
    context.SetStyle(6);
    context.SetTipBkColor(kTipBack);
    context.SetTipTextColor(RGB(255, 255, 255));
    // The four margins differ, so mixing up two sides would show. With 3 more pixels of padding on
    // each side, the content gets 2 + 4 + 6 = 12 in width and 3 + 5 + 6 = 14 in height, sums that
    // the size checks below use.
    context.SetMargin(CRect(2, 3, 4, 5));
    context.SetMaxTipWidth(300);
  }
  // Gives null when the present tip is not a picture tip, which is how the tests tell the styles
  // apart.
  KVTip* Tip() { return dynamic_cast<KVTip*>(context.GetToolTip()); }
  // With the default empty rectangle the tip is placed at the cursor; a filled one puts it below
  // that rectangle.
  CXTPToolTipToolItem Tool(const std::string& text, CRect rect = CRect()) {
    return CXTPToolTipToolItem{parent.GetSafeHwnd(), 1, rect, text, {}, {}};
  }
  // The text drawn alone into a tip-sized canvas, as DrawContent must place it.
  static CSize TextSize(const std::string& text, int width) {
    // DT_CALCRECT only measures and draws nothing, so a 10 x 10 canvas is enough. Font and flags
    // must match those of the tip, or the expected sizes drift from the real ones.
    TipCanvas c(CSize(10, 10), 0);
    c.dc.SelectObject(CDC::StockFont(DEFAULT_GUI_FONT));
    CRect r(0, 0, width, 0);
    c.dc.DrawText(text, &r, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_CENTER);
    return CSize(r.Width(), r.Height());
  }
  kv::test::RecordingParent parent;
  CXTPToolTipContext context;
};

TEST_F(PictureToolTipTest, StyleSixMakesPictureTipsOtherStylesPlainOnes) {
  ASSERT_NE(Tip(), nullptr);
  // Changing the style changes the kind of tip, so the tip has to be fetched again after SetStyle.
  context.SetStyle(0);
  CXTPToolTipContextToolTip* plain = context.GetToolTip();
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(dynamic_cast<KVTip*>(plain), nullptr);
  const CXTPToolTipToolItem tool = Tool("Hallo");
  // The maximum width of 300 includes margins and padding, so the text itself wraps at 288.
  const CSize text = TextSize("Hallo", 300 - 12);
  EXPECT_EQ(plain->GetTipSize(&tool), CSize(text.cx + 12, text.cy + 14));
}

TEST_F(PictureToolTipTest, SizeIsTextAndMarginsAndTheWindowHasRoomForTheShadow) {
  KVTip* tip = Tip();
  ASSERT_NE(tip, nullptr);
  const std::string text = "Ein Geburtstagskalender mit zwölf Monatsblättern und einem Deckblatt";
  const CXTPToolTipToolItem tool = Tool(text);
  const CSize measured = TextSize(text, 300 - (2 + 4 + 6));
  const CSize size = tip->GetTipSize(&tool);
  EXPECT_EQ(size, CSize(measured.cx + 2 + 4 + 6, measured.cy + 3 + 5 + 6));
  EXPECT_GT(measured.cy, TextSize("Ein", 300).cy) << "long text wraps at the maximum width";

  const CXTPToolTipToolItem empty = Tool("");
  // Without text there is no tip at all, not an empty box made of margins.
  EXPECT_EQ(tip->GetTipSize(&empty), CSize(0, 0));

  // The tool has no rectangle, so the tip takes its place from the cursor, which must be set
  // before ShowTool.
  SetCursorPos(300, 200);
  tip->ShowTool(&tool);
  CRect window;
  tip->GetWindowRect(&window);
  // The window is 5 pixels larger than the tip in both directions; the shadow falls into that
  // strip at the right and bottom.
  EXPECT_EQ(window.Size(), CSize(size.cx + 5, size.cy + 5));
  EXPECT_EQ(window.TopLeft(), CPoint(300, 200 + GetSystemMetrics(SM_CYCURSOR)));
  EXPECT_TRUE(tip->IsWindowVisible());

  // The shown tip: its body in the background colour, the shadow strip the same at
  // every paint.
  const COLORREF behind = GetSysColor(COLOR_WINDOW);
  const auto darker = [behind](int by) {
    return RGB(std::max(GetRValue(behind) - by, 0), std::max(GetGValue(behind) - by, 0),
               std::max(GetBValue(behind) - by, 0));
  };
  // Painting twice catches a shadow laid over the previous one: the outermost column would then be
  // about 30 darker in the second round instead of 15.
  for (int round = 0; round < 2; ++round) {
    tip->Invalidate(FALSE);
    tip->UpdateWindow();
    const Picture pic = GrabPixels(tip);
    ASSERT_EQ(pic.width, window.Width());
    EXPECT_EQ(pic.At(pic.width / 2, pic.height / 2), kTipBack);
    EXPECT_EQ(pic.At(pic.width - 1, pic.height / 2), darker(15)) << "round " << round;
    EXPECT_EQ(pic.At(pic.width - 5, pic.height / 2), darker(75)) << "round " << round;
  }
}

TEST_F(PictureToolTipTest, TextGoesBelowThePicture) {
  KVTip* tip = Tip();
  const auto picture = SolidPicture(40, 30, RGB(250, 0, 0));
  // The tip makes its own copy, so `picture` still belongs to the test and may be freed
  // independently.
  tip->SendMessage(WM_XTP_SETTOOLTIPPICTURE, 0, LPARAM(picture.get()));
  ASSERT_NE(tip->GetPicture(), nullptr);
  EXPECT_NE(tip->GetPicture(), picture.get()) << "a copy";
  const CXTPToolTipToolItem tool = Tool("Text");
  const CSize size = tip->GetTipSize(&tool);
  const CSize text = TextSize("Text", 300 - 12);
  // The width follows the wider of text and picture. The height adds the text, the picture's 30, a
  // gap of 3 and the 14 for margins and padding.
  EXPECT_EQ(size, CSize(std::max<int>(text.cx, 40) + 12, text.cy + 30 + 3 + 14));

  // One canvas is drawn by the tip, the other by hand from the expected positions. Both start with
  // the same fill, font and colours, so a differing pixel comes from DrawContent alone.
  TipCanvas got(size, RGB(0, 0, 0)), want(size, RGB(0, 0, 0));
  for (CDC* dc : {&got.dc, &want.dc}) {
    dc->SelectObject(CDC::StockFont(DEFAULT_GUI_FONT));
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(RGB(255, 255, 255));
  }
  tip->DrawContent(&got.dc, &tool, CRect(CPoint(0, 0), size));
  // Content starts at margin + 3: picture at (5, 6), the text 30 + 5 below that.
  const int left = 5, top = 6;
  want.dc.FillSolidRect(left, top, 40, 30, RGB(250, 0, 0));
  // The text starts 5 below the picture while the size counts a gap of 3, so the bottom is
  // extended by 5 to keep the last rows. With a text height of 13 the tip is 60 high and the text
  // runs from 41 to 54; a bottom of 52 would cut it, 57 does not.
  CRect textRect(left, top + 30 + 5, size.cx - 4 - 3, size.cy - 5 - 3 + 5);
  want.dc.DrawText("Text", &textRect, DT_WORDBREAK | DT_CENTER | DT_NOPREFIX);
  for (int y = 0; y < size.cy; ++y)
    for (int x = 0; x < size.cx; ++x) ASSERT_EQ(got.dc.GetPixel(x, y), want.dc.GetPixel(x, y)) << x << "," << y;

  // A null picture removes the tip's copy.
  tip->SendMessage(WM_XTP_SETTOOLTIPPICTURE, 0, 0);
  EXPECT_EQ(tip->GetPicture(), nullptr);
}

TEST_F(PictureToolTipTest, WithTitleAndPictureTheWholeTextShows) {
  KVTip* tip = Tip();
  const auto picture = SolidPicture(60, 40, RGB(0, 200, 0));
  tip->SendMessage(WM_XTP_SETTOOLTIPPICTURE, 0, LPARAM(picture.get()));
  tip->m_strTitle = "Familienkalender";
  const std::string text = "Zeile eins mit etwas mehr Text, Zeile zwei, Zeile drei und noch eine vierte Zeile dazu";
  const CXTPToolTipToolItem tool = Tool(text);
  const CSize size = tip->GetTipSize(&tool);

  // Drawn into the tip's own size and into a much taller area, the text is the same.
  TipCanvas exact(size, RGB(0, 0, 0)), tall(CSize(size.cx, size.cy + 200), RGB(0, 0, 0));
  for (TipCanvas* c : {&exact, &tall}) {
    c->dc.SelectObject(CDC::StockFont(DEFAULT_GUI_FONT));
    c->dc.SetBkMode(TRANSPARENT);
    c->dc.SetTextColor(RGB(255, 255, 255));
  }
  tip->DrawContent(&exact.dc, &tool, CRect(CPoint(0, 0), size));
  const CRect m = context.GetMargin();
  // The extra 200 rows leave room for text that the computed size would have cut off, so it shows
  // up as ink below.
  tip->DrawContent(&tall.dc, &tool, CRect(0, 0, size.cx, size.cy + 200));
  int inkBelow = 0, inkInside = 0;
  for (int y = 0; y < size.cy + 200; ++y)
    for (int x = 0; x < size.cx; ++x) {
      const bool ink = tall.dc.GetPixel(x, y) == RGB(255, 255, 255);
      // The row where the content ends in the real tip: the bottom margin and the 3 pixels of
      // padding are taken off its height.
      if (y >= size.cy - m.bottom - 3)
        inkBelow += ink;
      else
        inkInside += ink;
    }
  EXPECT_EQ(inkBelow, 0) << "the tip is tall enough for the whole text";
  // Without this, a tip that draws no text would pass the check above.
  EXPECT_GT(inkInside, 100);
  // The title sits beside the picture, not over it.
  for (int y = 6; y < 6 + 40; ++y)
    for (int x = 5; x < 5 + 60; ++x) ASSERT_EQ(exact.dc.GetPixel(x, y), RGB(0, 200, 0)) << x << "," << y;
}

TEST_F(PictureToolTipTest, ShadowDarkensFromTheOutsideIn) {
  KVTip* tip = Tip();
  const CXTPToolTipToolItem tool = Tool("x");
  // Each channel is above 75, the strongest darkening, so nothing is clamped here and the steps
  // can be compared exactly.
  TipCanvas c(CSize(100, 60), RGB(200, 180, 100));
  tip->DrawBackground(&c.dc, &tool, CRect(0, 0, 100, 60));
  const int steps[] = {15, 30, 45, 60, 75};
  // Column 99 is the outermost and 15 darker, column 95 the innermost and 75 darker; rows 59 to 55
  // behave the same way.
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(c.dc.GetPixel(99 - i, 30), RGB(200 - steps[i], 180 - steps[i], 100 - steps[i])) << "right, " << i;
    EXPECT_EQ(c.dc.GetPixel(50, 59 - i), RGB(200 - steps[i], 180 - steps[i], 100 - steps[i])) << "bottom, " << i;
  }
  // The point lies in the bottom strip but too near the left corner: the shadow is a shifted
  // rectangle and does not start at the tip's own edge.
  EXPECT_EQ(c.dc.GetPixel(2, 58), RGB(200, 180, 100)) << "no shadow left of its rectangle";
  EXPECT_EQ(c.dc.GetPixel(97, 2), RGB(200, 180, 100)) << "nor above it";
  EXPECT_EQ(c.dc.GetPixel(50, 30), kTipBack);
  EXPECT_EQ(c.dc.GetPixel(0, 30), GetSysColor(COLOR_3DFACE)) << "outer frame, left";
  // The shadow takes the last 5 of 100 columns, so the tip's own right edge is column 94.
  EXPECT_EQ(c.dc.GetPixel(94, 30), RGB(0, 0, 0)) << "outer frame, right";
  EXPECT_EQ(c.dc.GetPixel(1, 30), GetSysColor(COLOR_BTNSHADOW)) << "inner frame";

  TipCanvas dark(CSize(20, 20), RGB(20, 40, 60));
  tip->DrawBackground(&dark.dc, &tool, CRect(0, 0, 20, 20));
  // Column 15 of 20 is the innermost shadow column, 75 darker. Each channel of the canvas is below
  // 75 and must end at 0 rather than wrap round to a bright value.
  EXPECT_EQ(dark.dc.GetPixel(15, 10), RGB(0, 0, 0)) << "clamped at 0";
}

TEST_F(PictureToolTipTest, RightToLeftToolsGetTheirTipLeftOfTheCursor) {
  KVTip* tip = Tip();
  // The reading direction is taken from the tool's window, so the style is set on the parent and
  // not on the tip.
  parent.ModifyStyleEx(0, WS_EX_LAYOUTRTL);
  const CXTPToolTipToolItem tool = Tool("Rechts nach links");
  const CSize size = tip->GetTipSize(&tool);
  SetCursorPos(500, 300);
  tip->ShowTool(&tool);
  CRect window;
  tip->GetWindowRect(&window);
  // Only the tip's body is counted, so its right edge meets the cursor and the shadow's 5 pixels
  // reach beyond it.
  EXPECT_EQ(window.left, 500 - size.cx);
}

TEST_F(PictureToolTipTest, SameToolTwiceChangesNothingAndNoneHides) {
  KVTip* tip = Tip();
  const CXTPToolTipToolItem tool = Tool("Vorlage", CRect(10, 20, 60, 40));
  tip->ShowTool(&tool);
  CRect first;
  tip->GetWindowRect(&first);
  // The left and bottom of the tool's rectangle in client coordinates; the tip's own position is
  // in screen coordinates, hence the conversion.
  CPoint expected(10, 40);
  parent.ClientToScreen(&expected);
  EXPECT_EQ(first.TopLeft(), expected) << "below the tool's rectangle";
  const uint64_t changed = tip->GetLastChangeTime();
  // Moves the tip to a place ShowTool would not choose, so a second placement of the same tool
  // would be noticed.
  tip->MoveWindow(0, 0, 10, 10);
  tip->ShowTool(&tool);
  CRect again;
  tip->GetWindowRect(&again);
  EXPECT_EQ(again, CRect(0, 0, 10, 10));
  EXPECT_EQ(tip->GetLastChangeTime(), changed);
  tip->ShowTool(nullptr);
  EXPECT_FALSE(tip->IsWindowVisible());
  EXPECT_EQ(tip->GetCurrentTool(), nullptr);
}

TEST_F(PictureToolTipTest, TheContextShowsTheToolUnderTheMouseWithItsPictureAndHidesWhenItLeaves) {
  context.SetDelayTime(1, 0);
  const auto picture = SolidPicture(20, 20, RGB(0, 0, 250));
  // Only tool 7 has a picture. For tool 8 the callback returns null, which must clear the picture
  // left from tool 7.
  context.ShowImage(true, [&](UINT_PTR id) { return id == 7 ? picture.get() : nullptr; });
  context.AddTool(&parent, 7, CRect(10, 10, 110, 60), "Sieben", "Titel");
  // Has no text of its own, so its text comes from the callback set below.
  context.AddTool(&parent, 8, CRect(10, 70, 110, 120));
  context.SetTextCallback([](const CXTPToolTipToolItem& t) { return "Werkzeug " + std::to_string(t.id); });

  // The real cursor is moved as well as the message sent, because the tip goes by the cursor
  // position to notice that the mouse has left.
  SetCursorPos(ToScreen(&parent, CPoint(20, 20)).x, ToScreen(&parent, CPoint(20, 20)).y);
  context.FilterToolTipMessage(&parent, WM_MOUSEMOVE, 0, MAKELPARAM(20, 20));
  KVTip* tip = Tip();
  // The tip appears after a delay, so the test waits for it while messages are handled.
  ASSERT_TRUE(WaitFor([&] { return tip->GetCurrentTool() != nullptr; }));
  EXPECT_EQ(tip->GetCurrentTool()->id, 7u);
  EXPECT_EQ(tip->m_strTitle, "Titel");
  ASSERT_NE(tip->GetPicture(), nullptr);
  EXPECT_EQ(tip->GetPicture()->GetWidth(), 20);
  EXPECT_TRUE(tip->IsWindowVisible());

  SetCursorPos(ToScreen(&parent, CPoint(20, 80)).x, ToScreen(&parent, CPoint(20, 80)).y);
  context.FilterToolTipMessage(&parent, WM_MOUSEMOVE, 0, MAKELPARAM(20, 80));
  ASSERT_TRUE(WaitFor([&] { return tip->GetCurrentTool() && tip->GetCurrentTool()->id == 8; }));
  EXPECT_EQ(context.GetToolText(*tip->GetCurrentTool()), "Werkzeug 8");
  EXPECT_EQ(tip->GetPicture(), nullptr);

  // The mouse goes elsewhere without the view hearing it: the tip hides by itself.
  SetCursorPos(ToScreen(&parent, CPoint(300, 250)).x, ToScreen(&parent, CPoint(300, 250)).y);
  EXPECT_TRUE(WaitFor([&] { return tip->GetCurrentTool() == nullptr; }));
  EXPECT_FALSE(tip->IsWindowVisible());
}

}  // namespace

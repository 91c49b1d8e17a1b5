// The skin factory's bars, statics, sliders and lists; the static, progress bar, slider
// window, toolbar and tab control.
#include "platform/gfx/DeviceContext.h"
#include "tests/ui/SkinBarsTestSupport.h"
#include "ui/XMLGroupWnd.h"
#include "ui/XMLListCtrl.h"
#include "ui/XMLProgressCtrl.h"
#include "ui/XMLScrollBar.h"
#include "ui/XMLSliderWnd.h"
#include "ui/XMLStatic.h"
#include "ui/XMLTabCtrl.h"
#include "ui/XMLToolbar.h"

namespace {

using kv::test::FillZone;
using kv::test::ScrollRecordingWnd;
using kv::uitest::Pump;

// The leading space lets this string follow the closing quote of another attribute directly.
const std::string kAnchor = R"( layoutdll="layout" layoutfn="AnchorRight")";

// The window has no size of its own here; the controls carry the ids 61, 62, 50, 63, 64 and 65,
// which the tests look up. The slider's track is 120 wide with a thumb of 10, and both lists ask
// for rows of 20; later checks depend on these numbers.
std::string SixControlsXml() {
  return "<window>" + FillZone(16777215) +
         "<TEXT id=\"61\" left=\"10\" top=\"10\" width=\"100\" height=\"20\" text=\"Hallo\" fontsize=\"12\"" + kAnchor +
         " tooltip=\"Text\"/>"
         "<ProgressCtrl id=\"62\" left=\"10\" top=\"40\" width=\"100\" height=\"10\" orientation=\"true\"" + kAnchor +
         "/>"
         "<ScrollBar id=\"50\" left=\"10\" top=\"60\" width=\"120\" height=\"20\" orientation=\"false\"" + kAnchor +
         ">"
         "<timerbmpbutton id=\"1001\" left=\"0\" top=\"0\" width=\"20\" height=\"20\"/>"
         "<timerbmpbutton id=\"1002\" left=\"100\" top=\"0\" width=\"20\" height=\"20\"/>"
         "<sliderbutton id=\"1003\" left=\"20\" top=\"0\" width=\"10\" height=\"20\"/></ScrollBar>"
         "<SLIDERWND id=\"63\" left=\"10\" top=\"100\" width=\"120\" height=\"20\" orientation=\"false\"" + kAnchor +
         ">" + FillZone(8421504) + "<sliderbutton id=\"1\" left=\"0\" top=\"0\" width=\"10\" height=\"20\">" +
         FillZone(255) + "</sliderbutton></SLIDERWND>"
         "<List id=\"64\" left=\"10\" top=\"130\" width=\"100\" height=\"100\" rowheight=\"20\"" + kAnchor + "/>"
         "<MultiList id=\"65\" left=\"150\" top=\"130\" width=\"100\" height=\"100\" rowheight=\"20\"" + kAnchor +
         "/></window>";
}

// GetWindowRect answers in screen coordinates, so the rectangle is mapped into the parent's client
// area, where a move of the top-level window does not change it.
CRect RectInParent(CWnd* control) {
  CRect rect;
  control->GetWindowRect(&rect);
  control->GetParent()->ScreenToClient(&rect);
  return rect;
}

class SkinSmallControlsIITest : public kv::test::SkinBarsFixture {};

TEST_F(SkinSmallControlsIITest, FactoryBuildsEachKindAndLayoutMovesEachOfThem) {
  ScrollRecordingWnd* wnd = MakeWindow(SixControlsXml());
  EXPECT_NE(dynamic_cast<CXMLStatic*>(wnd->FindChildById(61)), nullptr);
  auto* progress = dynamic_cast<CXMLProgressCtrl*>(wnd->FindChildById(62));
  ASSERT_NE(progress, nullptr);
  // The skin's orientation="true" has to arrive as the vertical style of the progress bar.
  EXPECT_TRUE(progress->GetStyle() & PBS_VERTICAL);
  EXPECT_NE(dynamic_cast<CXMLScrollBar*>(wnd->FindChildById(50)), nullptr);
  EXPECT_NE(dynamic_cast<CXMLSliderWnd*>(wnd->FindChildById(63)), nullptr);
  auto* list = dynamic_cast<CXMLListCtrl*>(wnd->FindChildById(64));
  ASSERT_NE(list, nullptr);
  // Passing the cast to CXMLListCtrl does not tell the two list elements apart, so the plain List
  // must also fail the cast to the multi list class.
  EXPECT_EQ(dynamic_cast<CXMLMultiListCtrl*>(list), nullptr);
  EXPECT_NE(dynamic_cast<CXMLMultiListCtrl*>(wnd->FindChildById(65)), nullptr);
  SavePicture(wnd, "skin_small_controls_2");

  // The rectangles are taken before the resize and kept with their ids, so that every control can
  // be compared with itself afterwards.
  std::vector<std::pair<int, CRect>> before;
  for (int id : {61, 62, 50, 63, 64, 65}) before.emplace_back(id, RectInParent(wnd->FindChildById(id)));
  // SWP_NOMOVE leaves the position alone and changes the size only. AnchorRight keeps the distance
  // to the right edge, so a window 100 wider shifts a control from left 10 to left 110 and leaves
  // its width as it was.
  wnd->SetWindowPos(nullptr, 0, 0, 500, 400, SWP_NOMOVE | SWP_NOZORDER);
  Pump();
  // Lists follow their layout function too, as the other controls do.
  for (const auto& [id, rect] : before) {
    const CRect now = RectInParent(wnd->FindChildById(id));
    EXPECT_EQ(now.left - rect.left, 100) << id;
    EXPECT_EQ(now.Width(), rect.Width()) << id;
  }
}

TEST_F(SkinSmallControlsIITest, GroupsShowAndHideStaticsAndProgressBarsButNotLists) {
  ScrollRecordingWnd* wnd = MakeWindow("<window/>");
  CXMLGroupWnd group;
  group.SetSkinNode(Element(R"(<wndgroup id="300" visible="true">
      <text id="61" left="10" top="10" width="100" height="20" text="Hallo"/>
      <progressctrl id="62" left="10" top="40" width="100" height="10"/>
      <list id="64" left="10" top="60" width="100" height="100" rowheight="20"/></wndgroup>)"));
  // The group needs its parent before Show, because the controls it shows are looked up as
  // children of that window, not of the group.
  group.SetParentWnd(wnd);
  group.Show(true);
  for (int id : {61, 62, 64}) ASSERT_NE(wnd->FindChildById(id), nullptr) << id;
  // Hiding must not destroy the controls: the next lines look them up again and use the results
  // without a null check.
  group.Show(false);
  EXPECT_FALSE(wnd->FindChildById(61)->IsWindowVisible());
  EXPECT_FALSE(wnd->FindChildById(62)->IsWindowVisible());
  // The list stays visible although it belongs to the same group as the two hidden controls.
  EXPECT_TRUE(wnd->FindChildById(64)->IsWindowVisible());
  group.Show(true);
  EXPECT_TRUE(wnd->FindChildById(61)->IsWindowVisible());
  EXPECT_TRUE(wnd->FindChildById(62)->IsWindowVisible());
}

TEST_F(SkinSmallControlsIITest, SkinnedWindowAnswersTheListsRowHeight) {
  ScrollRecordingWnd* wnd = MakeWindow(SixControlsXml());
  // The height starts at 0, so the 20 checked below can only have been written by the window, from
  // the rowheight of list 64.
  MEASUREITEMSTRUCT measure{ODT_LISTVIEW, 64, 0, 0, 0, 0};
  // WM_MEASUREITEM goes to the parent of a control, with the control's id in wParam, so it is sent
  // to the skinned window and not to the list.
  wnd->SendMessage(WM_MEASUREITEM, 64, LPARAM(&measure));
  EXPECT_EQ(measure.itemHeight, 20u);
  auto* list = dynamic_cast<CXMLListCtrl*>(wnd->FindChildById(64));
  ASSERT_NE(list, nullptr);
  // GetItemRect needs an existing row; this one shows that the list really uses the height its
  // parent answered.
  list->InsertItem(0, "Eins");
  CRect row;
  ASSERT_TRUE(list->GetItemRect(0, &row, LVIR_BOUNDS));
  EXPECT_EQ(row.Height(), 20);
}

TEST_F(SkinSmallControlsIITest, StaticRedrawsOnlyForANewText) {
  ScrollRecordingWnd* wnd = MakeWindow(SixControlsXml());
  auto* label = dynamic_cast<CXMLStatic*>(wnd->FindChildById(61));
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->GetText(), "Hallo");
  // The count is read from the parent window, so a redraw of the label has to reach the parent's
  // painting to be seen here.
  const int start = wnd->paints;
  // No Pump follows before the count is read; a SetText that merely invalidated the label would
  // leave the count unchanged.
  label->SetText("Neu");
  const int once = wnd->paints;
  EXPECT_GT(once, start);
  // Redrawn at once, not when the loop next runs; the same text asks for nothing.
  label->SetText("Neu");
  EXPECT_EQ(wnd->paints, once);
  EXPECT_EQ(label->GetText(), "Neu");
}

// A single line longer than its label (a project's file name beside the next button)
// shows its start and its end with "..." between them, and no ink at the label's edge.
TEST_F(SkinSmallControlsIITest, ATooLongLineShowsItsStartAndEndWithDotsBetween) {
  // The label covers x 20 to 139 and y 20 to 39 on a white ground with black text, so within that
  // area a pixel that is not white counts as ink.
  ScrollRecordingWnd* wnd = MakeWindow("<window>" + FillZone(16777215) +
                                       R"(<text id="61" left="20" top="20" width="120" height="20" textcolor="0"
                                          fontsize="-12" text="Kurz"/></window>)");
  auto* label = dynamic_cast<CXMLStatic*>(wnd->FindChildById(61));
  ASSERT_NE(label, nullptr);
  // Repaints the window, grabs it and answers the leftmost and rightmost column with ink inside
  // the label. It is called once for the short text and once for the long one.
  const auto inkColumns = [&]() {
    wnd->Invalidate(TRUE);
    Pump();
    const kv::uitest::Picture pic = kv::uitest::Grab(wnd);
    // Start values that the first ink pixel replaces on both sides; without ink the right edge
    // stays -1 and fails the check for the long text.
    std::pair<int, int> ink{1 << 20, -1};
    for (int y = 20; y < 40; ++y)
      for (int x = 20; x < 140; ++x)
        if (pic.At(x, y) != 0xFFFFFF) ink = {std::min(ink.first, x), std::max(ink.second, x)};
    return ink;
  };
  const auto shortInk = inkColumns();
  EXPECT_LT(shortInk.second, 80) << "a short text shows as it is";
  label->SetText("Geburtstagskarte für die ganze Familie Müller-Lüdenscheid.kdp");
  const auto longInk = inkColumns();
  SavePicture(wnd, "skin_static_long_line");
  // Two pixels of play allow for the different first letters, K and G, which need not begin at
  // exactly the same column.
  EXPECT_NEAR(longInk.first, shortInk.first, 2) << "the start shows";
  // The last column of the label is 139, so ink beyond 125 means that the line reaches into its
  // last 14 columns.
  EXPECT_GT(longInk.second, 125) << "the end shows at the right";
  // As the label lays it out: the line with its dots fits the label.
  CDC* dc = label->GetDC();
  ASSERT_NE(dc, nullptr);
  // DT_CALCRECT draws nothing and sets the rectangle to the extent of the text. With the label's
  // own flags the result must be 101 to 120 wide: shortened to fit, but not cut far below the
  // label's width.
  CRect laid(0, 0, 120, 20);
  dc->DrawText(label->GetText(), &laid, label->GetDrawFlags() | DT_CALCRECT);
  label->ReleaseDC(dc);
  EXPECT_LE(laid.Width(), 120);
  EXPECT_GT(laid.Width(), 100);
}

TEST_F(SkinSmallControlsIITest, CentredMultiLineStaticWrapsAndCentresEachLine) {
  // The label covers x 20 to 109 and y 20 to 99, the same bounds as the pixel loops below.
  ScrollRecordingWnd* wnd = MakeWindow("<window>" + FillZone(16777215) +
                                       R"(<text id="61" left="20" top="20" width="90" height="80" halign="1" valign="0"
                                          multiline="true" textcolor="0" fontsize="14"
                                          text="Ein langer Satz mit Umbruch"/></window>)");
  auto* label = dynamic_cast<CXMLStatic*>(wnd->FindChildById(61));
  ASSERT_NE(label, nullptr);
  // halign 1 gives DT_CENTER, valign 0 gives DT_TOP and multiline gives DT_WORDBREAK. The
  // comparison is exact, so a further flag such as DT_SINGLELINE would fail it.
  EXPECT_EQ(label->GetDrawFlags(), UINT(DT_CENTER | DT_TOP | DT_WORDBREAK));
  wnd->Invalidate(TRUE);
  Pump();
  const kv::uitest::Picture pic = kv::uitest::Grab(wnd);
  SavePicture(wnd, "skin_static_centred");
  // Bands of rows with ink, and each band's ink extent.
  struct Band {
    // An extent without ink: the first pixel replaces both values, and a maxX still at -1 marks an
    // empty row.
    int minX = 1 << 20, maxX = -1;
  };
  std::vector<Band> bands;
  bool inBand = false;
  // Ink in rows 22 to 30 and 34 to 42 with blank rows between gives two bands, one for each line
  // of text.
  for (int y = 20; y < 100; ++y) {
    Band row;
    for (int x = 20; x < 110; ++x)
      if (pic.At(x, y) != 0xFFFFFF) {
        row.minX = std::min(row.minX, x);
        row.maxX = std::max(row.maxX, x);
      }
    // A blank row closes the current band, so the next row with ink starts a new one.
    if (row.maxX < 0) {
      inBand = false;
      continue;
    }
    if (!inBand) bands.emplace_back();
    inBand = true;
    bands.back().minX = std::min(bands.back().minX, row.minX);
    bands.back().maxX = std::max(bands.back().maxX, row.maxX);
  }
  ASSERT_GE(bands.size(), 2u);
  // The left margin is counted from column 20 and the right one from column 109: ink from 30 to 99
  // leaves 10 on both sides. Up to 4 pixels of difference are accepted.
  for (const Band& b : bands) EXPECT_NEAR(b.minX - 20, 109 - b.maxX, 4);
}

TEST_F(SkinSmallControlsIITest, SliderWindowReportsToItsNotifyWindowOrParent) {
  ScrollRecordingWnd* wnd = MakeWindow(SixControlsXml());
  auto* slider = dynamic_cast<CXMLSliderWnd*>(wnd->FindChildById(63));
  ASSERT_NE(slider, nullptr);
  ASSERT_NE(slider->GetThumb(), nullptr);
  // The track is 120 wide and the thumb 10, so the thumb's left edge can travel from 0 to 110.
  EXPECT_EQ(slider->GetThumb()->GetThumbRange().pixelMax, 110);
  // Grabs the thumb at its middle, moves it 11 pixels to the right and lets go. The start is
  // worked out anew on every call, so the second drag begins where the first left the thumb.
  auto drag = [&] {
    CPoint at = kv::uitest::ToScreen(slider->GetThumb(), CPoint(5, 10));
    kv::uitest::MouseDown(at);
    at.x += 11;
    kv::uitest::MouseMove(at, kv::uitest::kLeft);
    kv::uitest::MouseUp(at);
    Pump();
  };
  drag();
  auto told = wnd->Only(WM_HSCROLL);
  // One mouse move makes one message; pressing and releasing the button add none.
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(LOWORD(told[0].wParam), SB_THUMBTRACK);
  // The message carries the position in the high word, as a standard scroll bar does, so it has to
  // agree with the slider's own position.
  EXPECT_EQ(HIWORD(told[0].wParam), WORD(slider->GetPos()));
  EXPECT_EQ(told[0].lParam, LPARAM(slider->GetSafeHwnd()));

  ScrollRecordingWnd* other = MakeWindow("<window/>", CRect(600, 100, 700, 200));
  slider->SetNotifyWindow(other);
  // Drops the record of the first drag; otherwise the parent would still seem to be told after the
  // notify window was set.
  wnd->told.clear();
  drag();
  EXPECT_TRUE(wnd->Only(WM_HSCROLL).empty());
  EXPECT_EQ(other->Only(WM_HSCROLL).size(), 1u);
}

TEST_F(SkinSmallControlsIITest, ToolbarForwardsCommandsOfItsRange) {
  ScrollRecordingWnd* wnd = MakeWindow("<window/>");
  auto* toolbar = new CXMLToolbar;
  ASSERT_TRUE(toolbar->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, 20), wnd, 70));
  // The first command lies in the range the toolbar passes on to its parent, the second does not,
  // so exactly one may arrive, with its wParam and lParam unchanged.
  toolbar->SendMessage(WM_COMMAND, 5000, 0);
  toolbar->SendMessage(WM_COMMAND, 50, 0);
  Pump();
  const auto told = wnd->Only(WM_COMMAND);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0].wParam, 5000u);
  EXPECT_EQ(told[0].lParam, 0);
}

// Draws tab 0 of the control into a bitmap of a fixed size and answers its pixels.
std::vector<uint32_t> DrawTab(CXMLTabCtrl& tab, int w, int h) {
  // Drawing into a separate bitmap keeps the size the same for every text, so the pixels of two
  // calls can be compared directly.
  CDC dc;
  dc.CreateCompatibleDC(nullptr);
  CBitmap bmp;
  bmp.CreateBitmap(w, h);
  CBitmap* old = dc.SelectObject(&bmp);
  DRAWITEMSTRUCT dis{ODT_TAB, 80, 0, ODA_DRAWENTIRE, 0, tab.GetSafeHwnd(), &dc, RECT{0, 0, w, h}, 0};
  tab.DrawItem(&dis);
  dc.Flush();
  // The bitmap has to be out of the device context before GetDIBits reads it, and the old one back
  // in before both objects are destroyed.
  dc.SelectObject(old);
  std::vector<uint32_t> pixels(size_t(w) * size_t(h));
  // The negative height asks for rows from top to bottom; at 32 bits a pixel fills one uint32_t
  // and rows need no padding, which matches the size of the vector.
  BITMAPINFOHEADER bih{sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  bmp.GetDIBits(0, h, pixels.data(), bih);
  return pixels;
}

TEST_F(SkinSmallControlsIITest, TabIsBlueWithWhiteTextCutAt99Characters) {
  kv::test::RecordingParent parent;
  MakeParent(parent);
  CXMLTabCtrl tab;
  ASSERT_TRUE(tab.Create(WS_CHILD | WS_VISIBLE | TCS_OWNERDRAWFIXED, CRect(10, 10, 390, 60), &parent, 80));
  tab.InsertItem(0, "Allgemein");
  tab.InsertItem(1, "Kalender");
  Pump();
  CRect first;
  ASSERT_TRUE(tab.GetItemRect(0, &first));
  const kv::uitest::Picture pic = kv::uitest::Grab(&tab);
  SavePicture(&tab, "skin_tab");
  EXPECT_EQ(pic.At(first.left + 1, first.top + 1), CXMLTabCtrl::kTabColor);
  // One pure white pixel is enough, since smoothed letter edges may be mixed with the tab colour.
  bool white = false;
  for (int y = first.top; y < first.bottom; ++y)
    for (int x = first.left; x < first.right; ++x) white = white || pic.At(x, y) == 0xFFFFFF;
  EXPECT_TRUE(white);

  // Only 99 characters of a long text are drawn.
  auto drawn = [&](size_t count) {
    std::string text(count, 'i');
    TCITEM item{TCIF_TEXT, 0, 0, text.data(), 0, 0, 0};
    tab.SetItem(0, &item);
    return DrawTab(tab, 1200, 30);
  };
  EXPECT_EQ(drawn(150), drawn(99));
  // Shows that the 99th character still falls inside the 1200 pixels; otherwise the equality above
  // could come from the edge of the bitmap and not from the cut.
  EXPECT_NE(drawn(98), drawn(99));
  // Ends the windows while the local objects for parent and tab still exist.
  parent.DestroyWindow();
}

}  // namespace

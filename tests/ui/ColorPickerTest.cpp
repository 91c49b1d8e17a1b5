// The colour picker and its palette: the messages to the parent in their order, the
// keyboard, the placement near the bottom of the screen and the colour dialog.
#include <gtest/gtest.h>

#include <set>

#include "platform/ui/UiTest.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/ColorPicker.h"

namespace {

using namespace kv::uitest;
using kv::test::RecordingParent;

// These tests open the palette with a click, move and click the mouse or press keys, and compare
// what the picker tells its parent, which entry is hot and which colour remains. The fixture holds
// a recording parent and one picker: a test first calls Make, then Open, and then drives the
// palette through screen points from Centre or through Key. The parent's log grows across
// openings, so a test that opens the palette twice clears it in between when it checks the second
// run. The palette must be closed, by a choice or a cancel, before the picker can be opened
// afresh.
constexpr int kId = 77;

class ColorPickerTest : public kv::test::UiFixture {
 protected:
  // The texts are set before Create and the colour after it, and a null text leaves that entry out
  // of the palette. The ASSERT returns only from Make itself, not from the test that called it.
  void Make(CRect parentRect = CRect(100, 100, 500, 400), const char* defaultText = nullptr,
            const char* customText = "Benutzerdefiniert", COLORREF color = RGB(255, 0, 0)) {
    MakeParent(parent, parentRect);
    picker.SetDefaultText(defaultText);
    picker.SetCustomText(customText);
    ASSERT_TRUE(picker.Create("", WS_CHILD | WS_VISIBLE, CRect(10, 10, 70, 30), &parent, kId));
    picker.SetColor(color);
  }
  // The open palette holds the mouse capture, and that is how it is found. The cast gives null
  // when nothing, or some other window, has the capture, so callers assert the result before using
  // it.
  CColorPopup* Open() {
    Click(&picker, CPoint(5, 5));
    return dynamic_cast<CColorPopup*>(CWnd::GetCapture());
  }
  // The screen point in the middle of a palette entry.
  static CPoint Centre(CColorPopup* popup, int index) {
    // GetCellRect answers in the palette's own coordinates and also accepts kDefault and kCustom,
    // while the mouse helpers take screen points.
    return ToScreen(popup, popup->GetCellRect(index).CenterPoint());
  }
  // Keeps only the picker's own messages, in order of arrival, as pairs of message and colour. The
  // colour travels in wParam and the control's id in lParam, which is checked on the way.
  std::vector<std::pair<UINT, COLORREF>> PickerMessages() const {
    std::vector<std::pair<UINT, COLORREF>> out;
    for (const auto& t : parent.told)
      if (t.message >= WM_PICKER_SELCHANGE && t.message <= WM_PICKER_SELENDCANCEL) {
        EXPECT_EQ(t.lParam, kId);
        out.emplace_back(t.message, COLORREF(t.wParam));
      }
    return out;
  }
  // Declared before the picker, so it is destroyed after it and the child never outlives its
  // parent object.
  RecordingParent parent;
  CColorPickerCtrl picker;
};

TEST_F(ColorPickerTest, PickerHasItsSizeAndThePaletteFortyNamedColoursInEightColumns) {
  Make();
  CRect r;
  picker.GetWindowRect(&r);
  EXPECT_EQ(r.Height(), 20) << "the arrow square (16) and two edges";
  EXPECT_EQ(r.Width(), 60);
  // The square is 16 wide with an edge of 2: from 60 - 16 - 2 = 42 to 58 across, and from 2 to 18
  // down.
  EXPECT_EQ(picker.GetArrowRect(), CRect(60 - 16 - 2, 2, 58, 18));
  SavePicture(&picker, "colorpicker");

  CColorPopup* popup = Open();
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->GetColumns(), 8);
  EXPECT_EQ(popup->GetRows(), 5);
  std::set<std::string> names;
  for (const auto& c : CColorPopup::kColorTable) names.insert(c.name);
  // A repeated name would collapse in the set and bring the count below 40.
  EXPECT_EQ(names.size(), 40u);
  EXPECT_EQ(std::string(CColorPopup::kColorTable[28].name), "Türkis");
  EXPECT_EQ(popup->GetChosenIndex(), 16) << "red is cell 16";
  // Cell 9 is row 1, column 1 (9 = 1 * 8 + 1), so its corner is at 18 + 2 = 20 both ways.
  EXPECT_EQ(popup->GetCellRect(9).TopLeft(), CPoint(1 * 18 + 2, 1 * 18 + 2));
  // The cell's name shows as its tooltip.
  MouseMove(Centre(popup, 28));
  MouseMove(Centre(popup, 28) + CPoint(1, 1));
  EXPECT_TRUE(WaitFor([] { return ShownToolTipText() == "Türkis"; }));
  SavePicture(popup, "colorpopup");
  Key(VK_ESCAPE);
}

TEST_F(ColorPickerTest, HoveringAndChoosingSendsTheMessagesInOrder) {
  Make();
  picker.SetTrackSelection(TRUE);
  CColorPopup* popup = Open();
  ASSERT_NE(popup, nullptr);
  MouseMove(Centre(popup, 0));
  MouseMove(Centre(popup, 13));
  EXPECT_EQ(picker.GetColor(), RGB(0, 0, 255)) << "a tracking picker shows the hovered colour";
  MouseMove(Centre(popup, 26));
  MouseDown(Centre(popup, 26));
  MouseUp(Centre(popup, 26));
  // Each newly hovered cell sends one SELCHANGE. Pressing and releasing on cell 26, already hot,
  // adds none, and CLOSEUP comes before SELENDOK.
  const std::vector<std::pair<UINT, COLORREF>> expected = {
      {WM_PICKER_DROPDOWN, RGB(255, 0, 0)},  {WM_PICKER_SELCHANGE, RGB(0, 0, 0)},
      {WM_PICKER_SELCHANGE, RGB(0, 0, 255)}, {WM_PICKER_SELCHANGE, RGB(255, 255, 0)},
      {WM_PICKER_CLOSEUP, RGB(255, 255, 0)}, {WM_PICKER_SELENDOK, RGB(255, 255, 0)}};
  EXPECT_EQ(PickerMessages(), expected);
  EXPECT_EQ(picker.GetColor(), RGB(255, 255, 0));
  EXPECT_FALSE(picker.IsPopupActive());
  EXPECT_EQ(CWnd::GetCapture(), nullptr) << "the palette is gone";
}

TEST_F(ColorPickerTest, EscapeCancelsWithTheInitialColour) {
  Make();
  picker.SetTrackSelection(TRUE);
  CColorPopup* popup = Open();
  ASSERT_NE(popup, nullptr);
  MouseMove(Centre(popup, 1));
  MouseMove(Centre(popup, 2));
  EXPECT_EQ(picker.GetColor(), RGB(0, 64, 64));
  Key(VK_ESCAPE);
  // CLOSEUP already carries the initial red, not the last hovered colour, so the parent sees the
  // colour restored before SELENDCANCEL arrives.
  const std::vector<std::pair<UINT, COLORREF>> expected = {
      {WM_PICKER_DROPDOWN, RGB(255, 0, 0)},   {WM_PICKER_SELCHANGE, RGB(165, 42, 0)},
      {WM_PICKER_SELCHANGE, RGB(0, 64, 64)},  {WM_PICKER_CLOSEUP, RGB(255, 0, 0)},
      {WM_PICKER_SELENDCANCEL, RGB(255, 0, 0)}};
  EXPECT_EQ(PickerMessages(), expected);
  EXPECT_EQ(picker.GetColor(), RGB(255, 0, 0));

  // A release outside the palette cancels too.
  parent.told.clear();
  popup = Open();
  ASSERT_NE(popup, nullptr);
  MouseMove(Centre(popup, 5));
  MouseDown(CPoint(5, 5));
  MouseUp(CPoint(5, 5));
  // Tracking is still on from the first half, so the hover over cell 5 must be undone here too.
  EXPECT_EQ(PickerMessages().back(), std::make_pair(UINT(WM_PICKER_SELENDCANCEL), RGB(255, 0, 0)));
}

struct Move {
  UINT key;
  int expected;
};

TEST_F(ColorPickerTest, ArrowKeysWalkCellsAndEntriesAsDescribed) {
  Make(CRect(100, 100, 500, 400), "Automatisch", "Benutzerdefiniert");
  CColorPopup* popup = Open();
  ASSERT_NE(popup, nullptr);
  // Hovering cell 0 gives the walk a known start.
  MouseMove(Centre(popup, 0));
  ASSERT_EQ(popup->GetHotIndex(), 0);
  const int D = CColorPopup::kDefault, C = CColorPopup::kCustom;
  // The entries form a ring: 0 to 39, then custom, then default, then 0 again. Down from 39 would
  // reach 47, past the table, and so lands on custom; inside the table up and down move by 8, as
  // in 0 to 8 and 9 to 1.
  const Move walk[] = {
      {VK_RIGHT, 1},  {VK_LEFT, 0},  {VK_LEFT, D},   {VK_LEFT, C},    {VK_LEFT, 39},  {VK_DOWN, C},
      {VK_DOWN, D},   {VK_DOWN, 0},  {VK_UP, D},     {VK_UP, C},      {VK_UP, 39},    {VK_RIGHT, C},
      {VK_RIGHT, D},  {VK_RIGHT, 0}, {VK_LEFT, D},   {VK_RIGHT, 0},   {VK_DOWN, 8},   {VK_RIGHT, 9},
      {VK_UP, 1},     {VK_LEFT, 0},  {VK_RIGHT, 1},  {VK_RIGHT, 2},   {VK_RIGHT, 3},  {VK_RIGHT, 4},
      {VK_RIGHT, 5},  {VK_RIGHT, 6}, {VK_RIGHT, 7},  {VK_RIGHT, 8},   {VK_LEFT, 7},
  };
  // Each step starts where the last one ended, so one wrong move usually makes the following lines
  // fail as well; the first failure is the one to read.
  for (const Move& m : walk) {
    Key(m.key);
    EXPECT_EQ(popup->GetHotIndex(), m.expected) << "key " << m.key;
  }
  Key(VK_ESCAPE);

  // Without the two entries the walk wraps over the cells.
  RecordingParent plainParent;
  MakeParent(plainParent, CRect(100, 100, 500, 400));
  CColorPickerCtrl plain;
  plain.SetCustomText(nullptr);
  ASSERT_TRUE(plain.Create("", WS_CHILD | WS_VISIBLE, CRect(10, 10, 70, 30), &plainParent, 3));
  Click(&plain, CPoint(5, 5));
  // Open only clicks the fixture's picker, so the palette of this second one is fetched by hand.
  popup = dynamic_cast<CColorPopup*>(CWnd::GetCapture());
  ASSERT_NE(popup, nullptr);
  MouseMove(Centre(popup, 0));
  const Move wrap[] = {{VK_LEFT, 39}, {VK_DOWN, 0}, {VK_UP, 39}, {VK_RIGHT, 0}};
  for (const Move& m : wrap) {
    Key(m.key);
    EXPECT_EQ(popup->GetHotIndex(), m.expected) << "key " << m.key;
  }
  // The walk ends on cell 0, which is black, and Enter chooses the hot cell.
  Key(VK_RETURN);
  EXPECT_EQ(plain.GetColor(), RGB(0, 0, 0));
}

TEST_F(ColorPickerTest, NearTheBottomOfTheScreenThePaletteOpensAboveTheButton) {
  const int screenH = GetSystemMetrics(SM_CYSCREEN);
  // The button ends 30 pixels below the parent's top, which leaves at most 30 below it, while five
  // rows of 18 alone need 90.
  Make(CRect(100, screenH - 60, 400, screenH), "Keine Füllung", "Benutzerdefiniert");
  CRect button;
  picker.GetWindowRect(&button);
  CColorPopup* popup = Open();
  ASSERT_NE(popup, nullptr);
  CRect palette;
  popup->GetWindowRect(&palette);
  EXPECT_EQ(palette.bottom, button.top);
  EXPECT_LE(palette.bottom, screenH);
  Key(VK_ESCAPE);
}

TEST_F(ColorPickerTest, CustomEntryAsksTheColourDialogWhoseCancelCancelsTheChoice) {
  Make();
  CColorPopup* popup = Open();
  ASSERT_NE(popup, nullptr);
  MouseMove(Centre(popup, CColorPopup::kCustom));
  ASSERT_EQ(popup->GetHotIndex(), CColorPopup::kCustom);
  bool dialogShown = false;
  // The answer is arranged before the key is sent, because the dialog runs modally inside Key,
  // which returns only after it has closed.
  WhenModal([&] { dialogShown = AnswerColorDialog(false); });
  Key(VK_RETURN);
  EXPECT_TRUE(dialogShown);
  // Hovering the custom entry reports the current colour, hence the SELCHANGE with red.
  std::vector<std::pair<UINT, COLORREF>> expected = {{WM_PICKER_DROPDOWN, RGB(255, 0, 0)},
                                                      {WM_PICKER_SELCHANGE, RGB(255, 0, 0)},
                                                      {WM_PICKER_CLOSEUP, RGB(255, 0, 0)},
                                                      {WM_PICKER_SELENDCANCEL, RGB(255, 0, 0)}};
  EXPECT_EQ(PickerMessages(), expected);

  parent.told.clear();
  popup = Open();
  ASSERT_NE(popup, nullptr);
  MouseMove(Centre(popup, CColorPopup::kCustom));
  WhenModal([] { AnswerColorDialog(true, RGB(1, 2, 3)); });
  Key(VK_RETURN);
  EXPECT_EQ(PickerMessages().back(), std::make_pair(UINT(WM_PICKER_SELENDOK), RGB(1, 2, 3)));
  EXPECT_EQ(picker.GetColor(), RGB(1, 2, 3));
}

TEST_F(ColorPickerTest, ColourOutsideTheTableMarksTheCustomEntryAndDefaultColourTheDefault) {
  // RGB(1, 2, 3) matches no table cell, so the palette must mark the custom entry.
  Make(CRect(100, 100, 500, 400), "Automatisch", "Benutzerdefiniert", RGB(1, 2, 3));
  CColorPopup* popup = Open();
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->GetChosenIndex(), CColorPopup::kCustom);
  MouseMove(Centre(popup, CColorPopup::kDefault));
  EXPECT_EQ(PickerMessages().back(), std::make_pair(UINT(WM_PICKER_SELCHANGE), CLR_DEFAULT));
  Key(VK_RETURN);
  EXPECT_EQ(picker.GetColor(), CLR_DEFAULT);
  SavePicture(&picker, "colorpicker_default");
  // The second opening works out its mark from the stored colour, now CLR_DEFAULT.
  popup = Open();
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->GetChosenIndex(), CColorPopup::kDefault);
  Key(VK_ESCAPE);
}

}  // namespace

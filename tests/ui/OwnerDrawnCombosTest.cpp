// The owner-drawn combo boxes: the font list against fontconfig, its recent section and
// text check, the bitmap combo box's face and the blank-paper switch.
#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cstring>
#include <set>
#include <sstream>

#include "platform/gfx/DeviceContext.h"
#include "tests/support/TestSupport.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/BitmapComboBox.h"
#include "ui/BmpComboBox.h"
#include "ui/ControlTimers.h"
#include "ui/FontCombo.h"

namespace {

using kv::test::RecordingParent;
using kv::test::UiFixture;

// Gives each test a parent window that receives the combo boxes' messages. The tests create the
// combo boxes as locals, so these are destroyed before TearDown runs and before the parent goes.
class OwnerDrawnCombosTest : public UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    kv::ControlTimers::Install(&timers_);
    MakeParent(parent_);
  }
  void TearDown() override {
    UiFixture::TearDown();
    // Takes back the pointer to timers_ before this fixture, which owns it, is destroyed.
    kv::ControlTimers::Install(nullptr);
  }
  // The height of 300 includes the opened list, as is usual for drop-down combo boxes.
  // CBS_HASSTRINGS makes the box keep the entry texts although it draws them itself, which the
  // text look-ups in these tests rely on.
  bool CreateFontCombo(CFontCombo& combo) {
    return combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWN | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS | WS_VSCROLL,
                        CRect(10, 10, 250, 300), &parent_, 200);
  }
  // The entries of the full list (item data 0).
  static std::vector<std::string> FullList(const CFontCombo& combo) {
    // Recent entries carry item data 1 and are left out, so the result keeps the order of the full
    // list whatever was added on top.
    std::vector<std::string> out;
    for (int i = 0; i < combo.GetCount(); ++i)
      if (combo.GetItemData(i) == 0) out.push_back(combo.GetLBText(i));
    return out;
  }
  // Draws entry `index` into a white bitmap through the combo box's own item drawing.
  static kv::uitest::Picture DrawnEntry(CFontCombo& combo, int index, CSize size = CSize(200, 18)) {
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap bitmap;
    bitmap.CreateCompatibleBitmap(&dc, size.cx, size.cy);
    CBitmap* old = dc.SelectObject(&bitmap);
    dc.FillSolidRect(0, 0, size.cx, size.cy, RGB(255, 255, 255));
    dc.SetBkColor(RGB(255, 255, 255));
    // Action and state are both 0, so the entry is drawn as neither selected nor focused and its
    // colours stay predictable.
    DRAWITEMSTRUCT draw{ODT_COMBOBOX,
                        200,
                        UINT(index),
                        0,
                        0,
                        combo.GetSafeHwnd(),
                        &dc,
                        CRect(0, 0, size.cx, size.cy),
                        combo.GetItemData(index)};
    combo.DrawItem(&draw);
    kv::uitest::Picture pic;
    pic.width = size.cx;
    pic.height = size.cy;
    for (int y = 0; y < size.cy; ++y)
      for (int x = 0; x < size.cx; ++x) pic.pixels.push_back(bitmap.GetPixel(x, y));
    // The old bitmap is selected back before `bitmap` is destroyed, so the context does not keep a
    // deleted object.
    dc.SelectObject(old);
    return pic;
  }

  kv::ManualControlTimers timers_;
  RecordingParent parent_;
};

TEST_F(OwnerDrawnCombosTest, FontListHoldsEveryScalableFamilyOnceInOrder) {
  CFontCombo combo;
  ASSERT_TRUE(CreateFontCombo(combo));
  const std::vector<std::string> names = FullList(combo);
  ASSERT_FALSE(names.empty());
  // A set drops duplicates, so equal sizes mean that no family appears twice.
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size());
  // Programs start in the "C" locale, where strcoll compares bytes. Taking the locale from the
  // environment makes the comparison follow the user's sort order.
  std::setlocale(LC_COLLATE, "");
  for (size_t i = 1; i < names.size(); ++i)
    EXPECT_LE(std::strcoll(names[i - 1].c_str(), names[i].c_str()), 0) << names[i - 1] << " / " << names[i];

  // fontconfig's own list: each family by its first name.
  std::istringstream listed(kv::test::RunCommand("fc-list :scalable=true family"));
  // A family is listed once per face and may have several names, separated by commas. From "A,B"
  // only "A" is kept, a line without a comma is kept whole, and the set merges the repeats.
  std::set<std::string> families;
  for (std::string line; std::getline(listed, line);)
    if (!line.empty()) families.insert(line.substr(0, line.find(',')));
  // Checks one direction only: what fontconfig lists must be in the combo box exactly once.
  // Further names in the combo box would not fail here.
  for (const std::string& family : families) EXPECT_EQ(std::count(names.begin(), names.end(), family), 1) << family;

  // TrueType and OpenType faces carry the TrueType icon: its black stem at (9, 8).
  const auto index = [&](const std::string& name) { return combo.FindStringExact(-1, name); };
  for (const char* trueType : {"DejaVu Sans", "Liberation Serif"}) {
    // A font that is not installed is passed over, so the icon check covers only what the machine
    // has.
    if (!families.count(trueType)) continue;
    EXPECT_EQ(DrawnEntry(combo, index(trueType)).At(9, 8), RGB(0, 0, 0)) << trueType;
  }
}

TEST_F(OwnerDrawnCombosTest, RecentFontsKeepSixNewestOnTop) {
  CFontCombo combo;
  ASSERT_TRUE(CreateFontCombo(combo));
  std::vector<std::string> names = FullList(combo);
  ASSERT_GE(names.size(), 7u);
  const size_t full = names.size();
  // Seven names for six places: names[0] goes in first and is pushed out by names[6].
  for (int i = 0; i < 7; ++i) combo.AddToRecent(names[size_t(i)]);
  // The recent entries are added as extra entries; the fonts also stay in the full list, so the
  // count grows by exactly six.
  ASSERT_EQ(size_t(combo.GetCount()), full + 6);
  for (int i = 0; i < 6; ++i) {
    // Newest first: entry 0 is names[6] and entry 5 is names[1].
    EXPECT_EQ(combo.GetLBText(i), names[size_t(6 - i)]);
    EXPECT_EQ(combo.GetItemData(i), 1u);
  }
  EXPECT_EQ(combo.GetItemData(6), 0u);
  EXPECT_EQ(combo.GetCurSel(), 0);

  // The double line under the sixth recent entry, and under no other.
  const auto lines = [&](int entry) {
    // Looks only at the last pixel column, where each horizontal line across the entry adds one
    // black pixel.
    const kv::uitest::Picture pic = DrawnEntry(combo, entry, CSize(300, 24));
    int dark = 0;
    for (int y = 0; y < pic.height; ++y) dark += pic.At(299, y) == RGB(0, 0, 0);
    return dark;
  };
  EXPECT_EQ(lines(5), 2);
  EXPECT_EQ(lines(4), 0);

  // A recent font again: up to the top, no copy.
  combo.AddToRecent(names[3]);
  // names[3] stood at entry 3, since 6 - 3 = 3, and moves to entry 0 while the count stays the
  // same.
  EXPECT_EQ(combo.GetLBText(0), names[3]);
  EXPECT_EQ(size_t(combo.GetCount()), full + 6);
  int copies = 0;
  for (int i = 0; i < 6; ++i) copies += combo.GetLBText(i) == names[3];
  EXPECT_EQ(copies, 1);
  // A name that is not in the font list is ignored, so the recent section cannot hold a font that
  // cannot be chosen.
  combo.AddToRecent("Keine solche Schrift");
  EXPECT_EQ(size_t(combo.GetCount()), full + 6);
}

TEST_F(OwnerDrawnCombosTest, UnknownTypedNameIsRestoredOnLeaving) {
  CFontCombo combo;
  ASSERT_TRUE(CreateFontCombo(combo));
  // This field serves only to take the focus away from the combo box, which triggers the text
  // check.
  CWnd edit;
  ASSERT_TRUE(edit.Create("EDIT", "", WS_CHILD | WS_VISIBLE, CRect(10, 100, 100, 120), &parent_, 201));
  combo.SetFocus();
  kv::uitest::Pump();
  const std::string valid = combo.GetWindowText();
  // An empty starting text would make the restored value meaningless, so the test needs a font to
  // be chosen already.
  ASSERT_FALSE(valid.empty());
  // Selects the present name so that typing replaces it and does not extend it.
  combo.SetEditSel(0, -1);
  kv::uitest::Type("Keine solche Schrift");
  ASSERT_EQ(combo.GetWindowText(), "Keine solche Schrift");
  edit.SetFocus();
  kv::uitest::Pump();
  EXPECT_EQ(combo.GetWindowText(), valid);
}

TEST_F(OwnerDrawnCombosTest, BitmapComboPressesOnlyOnTextAndButton) {
  CBitmapComboBox combo(DT_SINGLELINE | DT_VCENTER, RGB(0, 0, 0));
  // The whole face, the text and the button. The text ends at x 96 and the button starts at x 100,
  // which leaves a gap; the click at x 98 falls into it and hits neither.
  combo.SetRects(CRect(0, 0, 120, 22), CRect(4, 3, 96, 19), CRect(100, 2, 118, 20));
  ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS,
                           CRect(10, 10, 130, 200), &parent_, 300));
  combo.AddString("Eins");
  combo.AddString("Zwei");
  // Outside text and button: nothing opens, nothing is pressed.
  kv::uitest::MouseDown(kv::uitest::ToScreen(&combo, CPoint(98, 11)));
  EXPECT_FALSE(combo.IsButtonPressed());
  EXPECT_FALSE(combo.GetDroppedState());
  kv::uitest::MouseUp(kv::uitest::ToScreen(&combo, CPoint(98, 11)));
  // On the button: pressed until the held mouse leaves it.
  // On the button: pressed until the held mouse leaves it (the moves as the combo box
  // hears them while its list is open).
  kv::uitest::MouseDown(kv::uitest::ToScreen(&combo, CPoint(109, 11)));
  EXPECT_TRUE(combo.IsButtonPressed());
  // Still inside the control but over the text, so only the position decides: the button comes up
  // although the mouse button is held.
  combo.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(50, 11));
  EXPECT_FALSE(combo.IsButtonPressed());
  // Coming back onto the button with the mouse still held presses it again.
  combo.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(110, 10));
  EXPECT_TRUE(combo.IsButtonPressed());
  combo.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(110, 10));
  EXPECT_FALSE(combo.IsButtonPressed());
  // Closes the list before the combo box goes out of scope.
  combo.ShowDropDown(FALSE);
}

TEST_F(OwnerDrawnCombosTest, BlankPaperModeOnlyForItsEntry) {
  std::vector<BOOL> modes;
  // The handler is static and captures a local by reference, so it is removed below before `modes`
  // is gone.
  CBmpComboBox::SetBlankoModeHandler([&](BOOL on) { modes.push_back(on); });
  CBmpComboBox combo;
  ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, CRect(10, 10, 200, 200), &parent_, 400));
  // Only the first text matches exactly. A trailing blank or a capital letter is enough to make it
  // an ordinary entry.
  for (const char* text : {"für Blanko-Papier", "für Blanko-Papier ", "Für Blanko-Papier", "normal"})
    combo.AddString(text);
  for (int i = 0; i < 4; ++i) {
    combo.SetCurSel(i);
    // SetCurSel does not send CBN_SELCHANGE, which Windows sends only for the user's choice, so
    // the test sends it to the parent itself.
    parent_.SendMessage(WM_COMMAND, MAKEWPARAM(400, CBN_SELCHANGE), LPARAM(combo.GetSafeHwnd()));
  }
  CBmpComboBox::SetBlankoModeHandler(nullptr);
  // The handler is called for every selection, also with FALSE, so leaving the blank-paper entry
  // switches the mode off again.
  EXPECT_EQ(modes, (std::vector<BOOL>{TRUE, FALSE, FALSE, FALSE}));
}

}  // namespace

// The masked edit: the protected placeholder moves with the edits in front of it and
// survives every way of changing the text.
#include <gtest/gtest.h>

#include "platform/Text.h"
#include "platform/ui/UiTest.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/MaskEdit.h"

namespace {

using namespace kv::uitest;
using kv::test::RecordingParent;

// Puts an edit control with a protected two-character mask, "%d", through keys, clipboard, context
// menu, undo and replaced text. Reset sets text, mask and position; after an edit the tests
// compare the text and the position, and ExpectMaskKept checks that the mask still stands there.
// Edits in front of the mask shift the position by the change in length, edits behind it leave the
// position alone, and edits that would touch the mask are refused. Positions count characters,
// with a line break as two.
class MaskEditTest : public kv::test::UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    MakeParent(parent);
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | ES_MULTILINE | ES_WANTRETURN, CRect(10, 10, 300, 80),
                            &parent, 5));
    Reset("abcde %d");
  }
  // Eight characters whose last two are the mask.
  void Reset(const std::string& text, int pos = 6) {
    edit.SetWindowText(text);
    edit.SetMask("%d");
    edit.SetMaskPos(pos);
    // Keystrokes go to the window with the focus, so without this the Key calls would miss the
    // edit.
    edit.SetFocus();
  }
  // The mask still stands where the position says.
  void ExpectMaskKept() {
    const std::string t = edit.GetWindowText();
    std::u32string chars;
    // The position counts characters while the window text is UTF-8, so the text is decoded first;
    // DecodeUtf8 moves p on to the next character.
    for (size_t p = 0; p < t.size();) chars.push_back(kv::DecodeUtf8(t, p));
    // Has to stop here on failure: substr throws when the position lies behind the end of the
    // text.
    ASSERT_LE(size_t(edit.GetMaskPos()) + 2, chars.size()) << t;
    EXPECT_EQ(chars.substr(size_t(edit.GetMaskPos()), 2), U"%d") << t;
  }
  RecordingParent parent;
  CMaskEdit edit;
};

struct KeyCase {
  int start, end;
  UINT key;  // a virtual key; 'X' types the letter
  int expectedPos;
  bool refused;
};

TEST_F(MaskEditTest, KeystrokesMoveThePositionOrAreRefused) {
  // In "abcde %d" the mask takes up positions 6 and 7. Typing at 6 pushes it to 7; replacing 0 to
  // 3 with one letter gives 6 - 3 + 1 = 4; Return adds two characters and gives 8. Backspace at 8
  // would take the "d" and Delete at 6 the "%", so both are refused.
  const KeyCase cases[] = {
      {0, 0, 'X', 7, false},       {6, 6, 'X', 7, false},       {8, 8, 'X', 6, false},
      {7, 7, 'X', 6, true},        {8, 8, VK_BACK, 6, true},    {6, 6, VK_BACK, 5, false},
      {6, 6, VK_DELETE, 6, true},  {5, 5, VK_DELETE, 5, false}, {2, 8, 'X', 6, true},
      {0, 3, 'X', 4, false},       {3, 3, VK_RETURN, 8, false},
  };
  for (const KeyCase& c : cases) {
    Reset("abcde %d");
    edit.SetSel(c.start, c.end);
    const std::string before = edit.GetWindowText();
    const int beeps = kv::BeepCount();
    Key(c.key);
    EXPECT_EQ(edit.GetMaskPos(), c.expectedPos) << c.start << "-" << c.end << " key " << c.key;
    // BeepCount is a running total, so only the rise since before the key tells whether this key
    // was refused.
    EXPECT_EQ(kv::BeepCount() > beeps, c.refused) << c.start << "-" << c.end << " key " << c.key;
    if (c.refused) EXPECT_EQ(edit.GetWindowText(), before);
    ExpectMaskKept();
  }
  SavePng(Grab(&parent), ArtefactFolder() / "maskedit.png");
}

TEST_F(MaskEditTest, LineBreaksInFrontOfTheMaskCountTwo) {
  // 2 + 2 + 2 + 1: two letters, the break, two letters and the space put the mask at 7. Removing
  // the break in one keystroke takes two off, which leaves 5.
  Reset("ab\r\ncd %d", 7);
  edit.SetSel(4, 4);
  Key(VK_BACK);  // over the line break
  EXPECT_EQ(edit.GetMaskPos(), 5);
  EXPECT_EQ(edit.GetWindowText(), "abcd %d");
  Reset("ab\r\ncd %d", 7);
  edit.SetSel(2, 2);
  Key(VK_DELETE);
  EXPECT_EQ(edit.GetMaskPos(), 5);
  ExpectMaskKept();
}

TEST_F(MaskEditTest, PasteAndCutShortcutsNeverReachTheEditButCopyDoes) {
  kv::uitest::SetClipboardText("ZZ");
  // With "ab" selected, a cut or a paste that got through would change the text visibly.
  edit.SetSel(0, 2);
  Key('V', kCtrl);
  Key(VK_INSERT, kShift);
  Key('X', kCtrl);
  Key(VK_DELETE, kShift);
  EXPECT_EQ(edit.GetWindowText(), "abcde %d");
  EXPECT_EQ(edit.GetMaskPos(), 6);
  Key('C', kCtrl);
  EXPECT_EQ(GetClipboardText(), "ab");
}

TEST_F(MaskEditTest, ContextMenuPasteCutClearAndUndoKeepTheMask) {
  SetClipboardText("XYZ");
  // A paste in front of the mask moves it; one over the mask is refused.
  edit.SetSel(0, 0);
  // Set up before the click, because the menu runs its own message loop and the click does not
  // return until an entry is chosen.
  WhenModal([] { ChooseMenuItem("Einfügen"); });
  Click(&edit, CPoint(20, 5), kRight);
  EXPECT_EQ(edit.GetWindowText(), "XYZabcde %d");
  EXPECT_EQ(edit.GetMaskPos(), 9);
  ExpectMaskKept();

  // The mask now stands at 9 and 10, so 8 to 10 covers the space and the "%". Touching half of the
  // mask is enough for a refusal.
  edit.SetSel(8, 10);
  WhenModal([] { ChooseMenuItem("Einfügen"); });
  Click(&edit, CPoint(20, 5), kRight);
  EXPECT_EQ(edit.GetWindowText(), "XYZabcde %d");
  EXPECT_EQ(edit.GetMaskPos(), 9);

  edit.SetSel(9, 11);
  WhenModal([] { ChooseMenuItem("Ausschneiden"); });
  Click(&edit, CPoint(20, 5), kRight);
  EXPECT_EQ(edit.GetWindowText(), "XYZabcde %d") << "the mask cannot be cut";

  edit.SetSel(0, 3);
  WhenModal([] { ChooseMenuItem("Löschen"); });
  Click(&edit, CPoint(20, 5), kRight);
  EXPECT_EQ(edit.GetWindowText(), "abcde %d");
  EXPECT_EQ(edit.GetMaskPos(), 6);
  ExpectMaskKept();

  const int beeps = kv::BeepCount();
  // Undo is tried by three routes, two messages and the shortcut; each beeps once and changes
  // nothing.
  edit.SendMessage(WM_UNDO);
  edit.SendMessage(EM_UNDO);
  Key('Z', kCtrl);
  EXPECT_EQ(kv::BeepCount(), beeps + 3) << "undo could bring back or take away anything";
  EXPECT_EQ(edit.GetWindowText(), "abcde %d");
}

TEST_F(MaskEditTest, DroppedTextIsCheckedLikeTypedText) {
  DropText(&edit, CPoint(2, 5), "12");  // in front of everything
  EXPECT_EQ(edit.GetWindowText(), "12abcde %d");
  EXPECT_EQ(edit.GetMaskPos(), 8);
  ExpectMaskKept();

  // A drop between the mask's two characters is refused.
  edit.SetSel(9, 9);
  const std::string before = edit.GetWindowText();
  // The mask stands at 8 and 9, so position 9 lies between its two characters. EM_REPLACESEL
  // inserts there directly, without a mouse drop.
  edit.SendMessage(EM_SETSEL, 9, 9);
  edit.SendMessage(EM_REPLACESEL, TRUE, LPARAM("!"));
  EXPECT_EQ(edit.GetWindowText(), before);
  ExpectMaskKept();
}

}  // namespace

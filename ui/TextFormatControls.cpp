/*
 * Builds the dialog items for font choice and converts between what the controls show and the
 * stored values. A page creates its controls from FontItems, fills the lists, shows an object's
 * values with SelectSize, the EntryOf functions and ShowEffects, and reads them back with the
 * reverse functions. The effect functions share the table kEffectGroups, so a button added to a
 * group needs both a table entry and an item in FontItems. Nothing here keeps state between calls.
 */
#include "ui/TextFormatControls.h"

#include <utility>

#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/GdiObjects.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"

namespace kv::fmtcontrols {

namespace {

constexpr const char* kHAligns[] = {"Linksbündig", "Zentriert", "Rechtsbündig"};
constexpr const char* kVAligns[] = {"Oben", "Zentriert", "Unten"};
// Indexed by list entry, so the order must match kVAligns: entry 1, "Zentriert", stands for 4.
constexpr int kVAlignValues[] = {0, 4, 8};

}  // namespace

// The rows from y + 38 to y + 88 stay free, and the alignment lists are not among the items.
std::vector<DialogItem> FontItems(short x, short y, bool threeState) {
  constexpr DWORD kLabel = SS_LEFT | WS_VISIBLE;
  const DWORD check = (threeState ? BS_AUTO3STATE : BS_AUTOCHECKBOX) | WS_VISIBLE | WS_TABSTOP;
  constexpr DWORD kRadio = BS_AUTORADIOBUTTON | WS_VISIBLE;
  std::vector<DialogItem> items;
  const auto add = [&](UINT id, const char* cls, const char* text, int dx, int dy, short cx, short cy, DWORD style) {
    items.push_back(DialogItem{id, cls, text, short(x + dx), short(y + dy), cx, cy, style});
  };
  add(0xFFFF, "STATIC", "Schriftname", 0, 0, 100, 8, kLabel);
  add(kFace, "COMBOBOX", "", 0, 10, 110, 120, CBS_DROPDOWNLIST | CBS_SORT | WS_VSCROLL | WS_VISIBLE | WS_TABSTOP);
  add(0xFFFF, "STATIC", "Schriftgröße", 116, 0, 54, 8, kLabel);
  // Unlike the face list this one has no CBS_SORT: sorted as text, "10" would come before "8" and
  // break the ascending order SelectSize relies on.
  add(kSize, "COMBOBOX", "", 116, 10, 54, 120, CBS_DROPDOWN | WS_VSCROLL | WS_VISIBLE | WS_TABSTOP);
  add(kBold, "BUTTON", "Fett", 0, 28, 50, 10, check);
  add(kItalic, "BUTTON", "Kursiv", 52, 28, 50, 10, check);
  add(kUnderline, "BUTTON", "Unterstrichen", 104, 28, 66, 10, check);
  // Three groups of effects in two columns, rows of 9 units: the shadings on the left, the
  // positions and then the strike-throughs on the right, whose longest choice takes the
  // whole last row.
  add(0xFFFF, "BUTTON", "Effekte", 0, 88, 170, 66, BS_GROUPBOX | WS_VISIBLE);
  // WS_GROUP on the first button of a group bounds the automatic unchecking. The buttons of one
  // group must therefore be added one after another, or a click would clear a choice in another
  // group.
  add(1025, "BUTTON", "kein Effekt", 6, 97, 54, 9, kRadio | WS_GROUP);
  add(1026, "BUTTON", "Schatten", 6, 106, 54, 9, kRadio);
  add(1135, "BUTTON", "Relief", 6, 115, 54, 9, kRadio);
  add(1136, "BUTTON", "Graviert", 6, 124, 54, 9, kRadio);
  add(1139, "BUTTON", "Outline", 6, 133, 54, 9, kRadio);
  add(1027, "BUTTON", "kein Effekt", 62, 97, 104, 9, kRadio | WS_GROUP);
  add(1028, "BUTTON", "Hochgestellt", 62, 106, 104, 9, kRadio);
  add(1140, "BUTTON", "Tiefgestellt ", 62, 115, 104, 9, kRadio);
  add(1029, "BUTTON", "kein Effekt", 62, 124, 104, 9, kRadio | WS_GROUP);
  add(1030, "BUTTON", "Durchgestrichen", 62, 133, 104, 9, kRadio);
  add(1141, "BUTTON", "Doppelt durchgestrichen", 6, 142, 160, 9, kRadio);
  return items;
}

void FillSizes(CComboBox& sizes) {
  for (int points : kPointSizes) sizes.SetItemData(sizes.AddString(std::to_string(points)), uintptr_t(points));
}

// Compares item data, not text, and needs the list in ascending order. In the usual list a missing
// 13 goes in before 14 at index 5, while 80 is appended at index 16.
int SelectSize(CComboBox& sizes, int points) {
  int at = sizes.GetCount();
  for (int i = 0; i < sizes.GetCount(); ++i) {
    const int listed = int(sizes.GetItemData(i));
    if (listed == points) {
      sizes.SetCurSel(i);
      return i;
    }
    if (listed > points) {
      at = i;
      break;
    }
  }
  const int index = sizes.InsertString(at, std::to_string(points));
  sizes.SetItemData(index, uintptr_t(points));
  sizes.SetCurSel(index);
  return index;
}

// The minus sign asks GDI for a character height without internal leading. For 12 points, 42.33 +
// 0.5 is cut to 42 and the result is -42.
int HeightOfPoints(int points) { return -int(points * 254.0 / 72 + 0.5); }

// The reverse of HeightOfPoints, taken from the font that GDI really supplies: a character height
// of 42 gives 11.9, rounded to 12. If the context or the font can't be created, the metrics stay
// zero and so does the result.
int MeasuredPoints(const LOGFONT& font) {
  CDC dc;
  CFont made;
  TEXTMETRIC metrics{};
  if (dc.CreateCompatibleDC(nullptr) && made.CreateFontIndirect(&font)) {
    CFont* old = dc.SelectObject(&made);
    dc.GetTextMetrics(&metrics);
    dc.SelectObject(old);
  }
  return int(double(metrics.tmHeight - metrics.tmInternalLeading) * 72 / 254 + 0.5);
}

void FillAlignLists(CComboBox& horizontal, CComboBox& vertical, bool emptyItem) {
  for (const char* item : kHAligns) horizontal.AddString(item);
  for (const char* item : kVAligns) vertical.AddString(item);
  if (emptyItem) {
    horizontal.AddString("");
    vertical.AddString("");
  }
}

int EntryOfHAlign(int align) { return align >= 0 && align <= 2 ? align : -1; }
// The empty item has index 3 and so gives -1, as does a list without a selection.
int HAlignOfEntry(int entry) { return entry >= 0 && entry <= 2 ? entry : -1; }

int EntryOfVAlign(int align) {
  for (int i = 0; i < 3; ++i)
    if (kVAlignValues[i] == align) return i;
  return -1;
}

int VAlignOfEntry(int entry) { return entry >= 0 && entry <= 2 ? kVAlignValues[entry] : -1; }

void ShowEffects(CDialog& page, int effect, int mixed) {
  for (const EffectGroup& group : kEffectGroups)
    for (int i = 0; i < group.count; ++i) {
      // BM_SETCHECK does not clear the neighbouring radio buttons, so each button is set
      // explicitly. An effect of 0x41 checks 1026, 1027 and 1030.
      const bool on = !(mixed & group.mask) && (effect & group.mask) == group.values[i];
      page.SendDlgItemMessage(int(group.buttons[i]), BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED);
    }
}

// A group without a checked button keeps its bits from `effect`, which preserves mixed values.
// With 0x12 passed in and 1140 the sole checked button, the result is 0x22.
int ReadEffects(const CDialog& page, int effect) {
  for (const EffectGroup& group : kEffectGroups)
    for (int i = 0; i < group.count; ++i)
      if (page.IsDlgButtonChecked(int(group.buttons[i])) == BST_CHECKED)
        effect = (effect & ~group.mask) | group.values[i];
  return effect;
}

// Leaves `mask` and `bits` untouched when it returns false.
bool EffectBitsOfButton(UINT id, int& mask, int& bits) {
  for (const EffectGroup& group : kEffectGroups)
    for (int i = 0; i < group.count; ++i)
      if (group.buttons[i] == id) {
        mask = group.mask;
        bits = group.values[i];
        return true;
      }
  return false;
}

bool IsEffectButton(UINT id) {
  int mask = 0, bits = 0;
  return EffectBitsOfButton(id, mask, bits);
}

}  // namespace kv::fmtcontrols

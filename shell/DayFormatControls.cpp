/*
 * Supplies the font part of a dialog page: it builds the control templates, fills the lists, shows
 * a LOGFONT with its effect bits, and turns control notifications back into changes of both.
 * FontItems comes first, then FillFontLists and ShowFont; later notifications go through
 * ApplyFormatCommand or straight to ApplyFontCommand. Radio buttons, display and commands share
 * one table of effect masks, and sizes are converted between points and LOGFONT heights at the
 * edges.
 */
#include "shell/DayFormatControls.h"

#include <cstdio>
#include <cstdlib>

#include "editor/TextFormat.h"
#include "platform/ui/ComboBox.h"
#include "shell/TextFormatShared.h"

namespace kv::dayformat {

namespace {

// A button stands for the value `bits` within the bit field `mask` of the effect. Buttons with the
// same mask exclude one another, and bits never reach outside the mask.
struct EffectButton {
  UINT id;
  int mask;
  int bits;
};
constexpr EffectButton kEffectButtons[] = {
    {1025, 0x0F, 0},    {1026, 0x0F, 1},    {1135, 0x0F, 4}, {1136, 0x0F, 8},    {1139, 0x0F, 2},    {1027, 0x30, 0},
    {1028, 0x30, 0x10}, {1140, 0x30, 0x20}, {1029, 0xC0, 0}, {1030, 0xC0, 0x40}, {1141, 0xC0, 0x80},
};
// Ascending order matters: the rows are appended as listed, and InsertSize looks for the first
// larger one.
constexpr int kSizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};

CComboBox* Combo(const CDialog& page, UINT id) { return static_cast<CComboBox*>(page.GetDlgItem(int(id))); }

}  // namespace

// Offsets are relative to x and y, so the block can be placed anywhere on a page. The order of the
// items counts: each WS_GROUP radio button opens a group that runs to the next WS_GROUP, matching
// the three masks of kEffectButtons.
std::vector<DialogItem> FontItems(short x, short y) {
  constexpr DWORD kLabel = SS_LEFT | WS_VISIBLE;
  constexpr DWORD kCheck = BS_AUTOCHECKBOX | WS_VISIBLE | WS_TABSTOP;
  constexpr DWORD kRadio = BS_AUTORADIOBUTTON | WS_VISIBLE;
  const auto at = [x, y](int dx, int dy) { return std::pair<short, short>(short(x + dx), short(y + dy)); };
  std::vector<DialogItem> items;
  const auto add = [&](UINT id, const char* cls, const char* text, int dx, int dy, short cx, short cy, DWORD style) {
    const auto [px, py] = at(dx, dy);
    items.push_back(DialogItem{id, cls, text, px, py, cx, cy, style});
  };
  add(0xFFFF, "STATIC", "Schriftname", 0, 0, 100, 8, kLabel);
  add(IDC_DAYFMT_FACE, "COMBOBOX", "", 0, 10, 110, 120, CBS_DROPDOWNLIST | CBS_SORT | WS_VSCROLL | WS_VISIBLE | WS_TABSTOP);
  add(0xFFFF, "STATIC", "Schriftgröße", 116, 0, 54, 8, kLabel);
  // Without CBS_SORT, since sorting as text would put "10" before "8". CBS_DROPDOWN lets the user
  // type a size that is not listed.
  add(IDC_DAYFMT_SIZE, "COMBOBOX", "", 116, 10, 54, 120, CBS_DROPDOWN | WS_VSCROLL | WS_VISIBLE | WS_TABSTOP);
  add(IDC_DAYFMT_BOLD, "BUTTON", "Fett", 0, 28, 50, 10, kCheck);
  add(IDC_DAYFMT_ITALIC, "BUTTON", "Kursiv", 52, 28, 50, 10, kCheck);
  add(IDC_DAYFMT_UNDERLINE, "BUTTON", "Unterstrichen", 104, 28, 66, 10, kCheck);
  add(0xFFFF, "BUTTON", "Effekte", 0, 88, 170, 62, BS_GROUPBOX | WS_VISIBLE);
  add(1025, "BUTTON", "kein Effekt", 6, 98, 54, 10, kRadio | WS_GROUP);
  add(1026, "BUTTON", "Schatten", 6, 108, 54, 10, kRadio);
  add(1135, "BUTTON", "Relief", 6, 118, 54, 10, kRadio);
  add(1136, "BUTTON", "Graviert", 6, 128, 54, 10, kRadio);
  add(1139, "BUTTON", "Outline", 6, 138, 54, 10, kRadio);
  add(1027, "BUTTON", "kein Effekt", 62, 98, 50, 10, kRadio | WS_GROUP);
  add(1028, "BUTTON", "Hochgestellt", 62, 108, 50, 10, kRadio);
  add(1140, "BUTTON", "Tiefgestellt ", 62, 118, 50, 10, kRadio);
  add(1029, "BUTTON", "kein Effekt", 114, 98, 54, 10, kRadio | WS_GROUP);
  add(1030, "BUTTON", "Durchgestrichen", 114, 108, 54, 10, kRadio);
  add(1141, "BUTTON", "Doppelt durchgestrichen", 114, 118, 54, 20, kRadio | BS_MULTILINE);
  return items;
}

// Converts at 254 height units to 72 points, rounded to the nearest unit. 12 points give (3048 +
// 36) / 72 = 42, returned as -42; LOGFONT takes a negative height as character height without
// internal leading.
int HeightOfPoints(int points) {
  const long product = long(points) * 254;
  return -int((product + 36) / 72);
}

// Inverse of HeightOfPoints: -42 gives -11.9, less 0.5 is -12.4, cut to -12 and returned as 12. A
// point is about 3.5 units, so rounding to whole units never loses a whole point size. A positive
// height yields negative points, which InsertSize ignores.
int PointsOfHeight(int height) { return -int(double(height) * 72 / 254 + (height < 0 ? -0.5 : 0.5)); }

// Puts a missing size before the first larger one: 13 lands at row 5, ahead of 14. A size above
// every entry, such as 80, is not added, so callers must cope with a failed lookup afterwards.
void InsertSize(CComboBox& sizes, int points) {
  const std::string text = std::to_string(points);
  if (points <= 0 || sizes.FindStringExact(-1, text) >= 0) return;
  for (int i = 0; i < sizes.GetCount(); ++i)
    if (int(sizes.GetItemData(i)) > points) {
      // The item data has to be set along with the text, because the search above compares the
      // data and not the strings.
      sizes.SetItemData(sizes.InsertString(i, text), uintptr_t(points));
      return;
    }
}

void FillFontLists(CDialog& page) {
  if (CComboBox* faces = Combo(page, IDC_DAYFMT_FACE)) kv::textformat::FillFaceNames(*faces);
  if (CComboBox* sizes = Combo(page, IDC_DAYFMT_SIZE))
    for (int points : kSizes) sizes->SetItemData(sizes->AddString(std::to_string(points)), uintptr_t(points));
}

// InsertSize runs before the lookup so that an unusual size can be selected like the others. If it
// still has no row, its number is written into the edit field instead.
void ShowFont(CDialog& page, const LOGFONT& font, int effect) {
  const int points = PointsOfHeight(font.lfHeight);
  const std::string sizeText = std::to_string(points);
  if (CComboBox* sizes = Combo(page, IDC_DAYFMT_SIZE)) {
    InsertSize(*sizes, points);
    const int sizeRow = sizes->FindStringExact(-1, sizeText);
    sizes->SetCurSel(sizeRow);
    if (sizeRow < 0) sizes->SetWindowText(sizeText);
  }
  if (CComboBox* faces = Combo(page, IDC_DAYFMT_FACE)) faces->SetCurSel(faces->FindStringExact(-1, font.lfFaceName));
  // Only a weight of exactly 700 shows as bold, the value ApplyFontCommand stores for a checked
  // box.
  page.CheckDlgButton(IDC_DAYFMT_BOLD, font.lfWeight == 700 ? BST_CHECKED : BST_UNCHECKED);
  page.CheckDlgButton(IDC_DAYFMT_ITALIC, font.lfItalic ? BST_CHECKED : BST_UNCHECKED);
  page.CheckDlgButton(IDC_DAYFMT_UNDERLINE, font.lfUnderline ? BST_CHECKED : BST_UNCHECKED);
  // Each mask is compared on its own, so one button per group ends up checked. An effect of 0x18
  // checks 1136 (0x18 & 0x0F = 8), 1028 (0x18 & 0x30 = 0x10) and 1029 (0x18 & 0xC0 = 0).
  for (const EffectButton& button : kEffectButtons)
    page.CheckDlgButton(int(button.id), (effect & button.mask) == button.bits ? BST_CHECKED : BST_UNCHECKED);
}

namespace {

// Returns true only when the font was changed. Text without a leading positive number is refused,
// while "12abc" counts as 12 because atoi stops at the first non-digit.
bool ApplySize(CComboBox& sizes, const std::string& text, bool typed, LOGFONT& font) {
  const int points = std::atoi(text.c_str());
  if (text.empty() || points <= 0) return false;
  if (typed) {
    // A typed size counts once the field is left: written as the number, listed in order
    // and chosen. Leaving it unchanged keeps the stored height.
    InsertSize(sizes, points);
    const std::string number = std::to_string(points);
    const int row = sizes.FindStringExact(-1, number);
    sizes.SetCurSel(row);
    if (row < 0) sizes.SetWindowText(number);
    // Heights between two point sizes survive this way: -43 shows as 12 points, and writing 12
    // back would turn it into -42.
    if (points == PointsOfHeight(font.lfHeight)) return false;
  }
  font.lfHeight = HeightOfPoints(points);
  // Width 0 lets the font mapper pick the width that suits the new height; an old width would
  // distort the letters.
  font.lfWidth = 0;
  return true;
}

}  // namespace

// The result tells whether font or effect changed, `handled` whether the notification belongs to
// these controls at all. Both are needed: an unchanged size is handled but returns false, so the
// caller neither stores anything nor looks further.
bool ApplyFontCommand(CDialog& page, UINT id, UINT code, LOGFONT& font, int& effect, bool& handled) {
  handled = true;
  if (id == IDC_DAYFMT_SIZE && (code == CBN_SELCHANGE || code == CBN_KILLFOCUS)) {
    CComboBox* sizes = Combo(page, IDC_DAYFMT_SIZE);
    // On leaving the field the text is read from the control, as a typed size need not have a row.
    // A pick from the list takes the row's text instead.
    if (code == CBN_KILLFOCUS) return ApplySize(*sizes, page.GetDlgItemText(IDC_DAYFMT_SIZE), true, font);
    const int row = sizes->GetCurSel();
    return row >= 0 && ApplySize(*sizes, sizes->GetLBText(row), false, font);
  }
  if (id == IDC_DAYFMT_FACE && code == CBN_SELCHANGE) {
    CComboBox* faces = Combo(page, IDC_DAYFMT_FACE);
    const int row = faces->GetCurSel();
    if (row < 0) return false;
    // lfFaceName holds 32 characters including the terminating zero.
    const std::string face = faces->GetLBText(row).substr(0, 31);
    std::snprintf(font.lfFaceName, sizeof(font.lfFaceName), "%s", face.c_str());
    return true;
  }
  if (code == BN_CLICKED && (id == IDC_DAYFMT_BOLD || id == IDC_DAYFMT_ITALIC || id == IDC_DAYFMT_UNDERLINE)) {
    const bool on = page.IsDlgButtonChecked(int(id)) == BST_CHECKED;
    if (id == IDC_DAYFMT_BOLD)
      font.lfWeight = on ? 700 : 400;
    else if (id == IDC_DAYFMT_ITALIC)
      font.lfItalic = on ? 1 : 0;
    else
      font.lfUnderline = on ? 1 : 0;
    return true;
  }
  if (code == BN_CLICKED)
    for (const EffectButton& button : kEffectButtons)
      if (button.id == id) {
        // Clears only the button's own field, so the other groups keep their choice: 0x11 with a
        // click on 1136 becomes 0x10 | 8 = 0x18.
        effect = (effect & ~button.mask) | button.bits;
        return true;
      }
  handled = false;
  return false;
}

// Works on copies of font and effect and writes them back only after a change, so a refused
// command leaves the format alone. What ApplyFontCommand does not claim is tried as one of the two
// alignment lists.
bool ApplyFormatCommand(CDialog& page, UINT id, UINT code, CTextFormat& format, bool& handled) {
  LOGFONT font = *format.GetLogFont();
  int effect = format.GetTextEffect();
  if (ApplyFontCommand(page, id, code, font, effect, handled)) {
    format.SetLogFont(font);
    format.SetTextEffect(effect);
    return true;
  }
  if (handled) return false;
  if ((id != IDC_DAYFMT_HALIGN && id != IDC_DAYFMT_VALIGN) || code != CBN_SELCHANGE) return false;
  handled = true;
  constexpr int kVAligns[] = {0, 4, 8};
  const int row = Combo(page, id)->GetCurSel();
  // The limit keeps the row inside kVAligns. The horizontal alignment is the row itself, the
  // vertical one is looked up, so row 2 gives 8.
  if (row < 0 || row > 2) return false;
  if (id == IDC_DAYFMT_HALIGN)
    format.SetHAlign(row);
  else
    format.SetVAlign(kVAligns[row]);
  return true;
}

}  // namespace kv::dayformat

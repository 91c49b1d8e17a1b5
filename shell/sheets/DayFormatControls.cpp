/*
 * Connects the font, effect and alignment controls of a dialog page with a LOGFONT, an effect
 * value and a CTextFormat. A page fills its lists with FillFontLists, displays a font with
 * ShowFont and passes its notifications to ApplyFontCommand or ApplyFormatCommand. The lists have
 * to be filled before ShowFont, which selects rows in them. Sizes appear in points but are stored
 * as negative heights, and the two conversion functions undo each other for the sizes offered.
 */
#include "shell/sheets/DayFormatControls.h"

#include <cstdio>
#include <cstdlib>

#include "editor/TextFormat.h"
#include "platform/gfx/FontResolver.h"
#include "platform/ui/ComboBox.h"
#include "shell/properties/TextFormatShared.h"
#include "ui/TextFormatControls.h"

namespace kv::dayformat {

namespace {

// One button of an exclusive group: mask covers the group's bits in the effect value, bits is this
// button's setting in them. The table has three groups, with masks 0x0F, 0x30 and 0xC0, which do
// not overlap.
struct EffectButton {
  UINT id;
  int mask;
  int bits;
};
constexpr EffectButton kEffectButtons[] = {
    {1025, 0x0F, 0},    {1026, 0x0F, 1},    {1135, 0x0F, 4}, {1136, 0x0F, 8},    {1139, 0x0F, 2},    {1027, 0x30, 0},
    {1028, 0x30, 0x10}, {1140, 0x30, 0x20}, {1029, 0xC0, 0}, {1030, 0xC0, 0x40}, {1141, 0xC0, 0x80},
};
constexpr int kSizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};

CComboBox* Combo(const CDialog& page, UINT id) { return static_cast<CComboBox*>(page.GetDlgItem(int(id))); }

}  // namespace

std::vector<DialogItem> FontItems(short x, short y) { return kv::fmtcontrols::FontItems(x, y); }

// Adding 36, half the divisor, rounds to the nearest unit: 10 points give 2576 / 72 = 35 and so
// -35. This holds for positive sizes, the only ones ApplySize passes.
int HeightOfPoints(int points) {
  const long product = long(points) * 254;
  return -int((product + 36) / 72);
}

// Rounds away from zero by half a point before the cast cuts off the fraction: -35 gives -9.92 -
// 0.5 = -10.42, cut to -10, hence 10 points.
int PointsOfHeight(int height) { return -int(double(height) * 72 / 254 + (height < 0 ? -0.5 : 0.5)); }

// Puts the size before the first larger one, so 13 lands between 12 and 14. It compares item data
// because texts would sort "8" after "10". A size above all those listed is not inserted; callers
// then find no row and write the number into the field instead.
void InsertSize(CComboBox& sizes, int points) {
  const std::string text = std::to_string(points);
  if (points <= 0 || sizes.FindStringExact(-1, text) >= 0) return;
  for (int i = 0; i < sizes.GetCount(); ++i)
    if (int(sizes.GetItemData(i)) > points) {
      sizes.SetItemData(sizes.InsertString(i, text), uintptr_t(points));
      return;
    }
}

void FillFontLists(CDialog& page) {
  if (CComboBox* faces = Combo(page, IDC_DAYFMT_FACE)) kv::textformat::FillFaceNames(*faces);
  // The number must also be set as item data, since InsertSize finds its place by it.
  if (CComboBox* sizes = Combo(page, IDC_DAYFMT_SIZE))
    for (int points : kSizes) sizes->SetItemData(sizes->AddString(std::to_string(points)), uintptr_t(points));
}

void ShowFont(CDialog& page, const LOGFONT& font, int effect) {
  const int points = PointsOfHeight(font.lfHeight);
  const std::string sizeText = std::to_string(points);
  if (CComboBox* sizes = Combo(page, IDC_DAYFMT_SIZE)) {
    InsertSize(*sizes, points);
    const int sizeRow = sizes->FindStringExact(-1, sizeText);
    sizes->SetCurSel(sizeRow);
    // Has to follow SetCurSel, because selecting no row clears the text of the field.
    if (sizeRow < 0) sizes->SetWindowText(sizeText);
  }
  if (CComboBox* faces = Combo(page, IDC_DAYFMT_FACE)) {
    int row = faces->FindStringExact(-1, font.lfFaceName);
    // A face the list does not offer (not installed, say): the one the text is drawn in,
    // offered from now on.
    if (row < 0 && font.lfFaceName[0]) {
      const std::string used = kv::ResolveFontFamily(font.lfFaceName, font.lfPitchAndFamily);
      row = faces->FindStringExact(-1, used);
      if (row < 0 && !used.empty()) row = faces->AddString(used);
    }
    faces->SetCurSel(row);
  }
  // Only a weight of exactly 700 shows as bold, the same value ApplyFontCommand sets.
  page.CheckDlgButton(IDC_DAYFMT_BOLD, font.lfWeight == 700 ? BST_CHECKED : BST_UNCHECKED);
  page.CheckDlgButton(IDC_DAYFMT_ITALIC, font.lfItalic ? BST_CHECKED : BST_UNCHECKED);
  page.CheckDlgButton(IDC_DAYFMT_UNDERLINE, font.lfUnderline ? BST_CHECKED : BST_UNCHECKED);
  // Checks one button per group as long as the group's bits match an entry. For 0x54 the parts are
  // 4, 0x10 and 0x40, which check 1135, 1028 and 1030.
  for (const EffectButton& button : kEffectButtons)
    page.CheckDlgButton(int(button.id), (effect & button.mask) == button.bits ? BST_CHECKED : BST_UNCHECKED);
}

namespace {

// Returns true only when the font was changed. Text that does not begin with a positive number is
// ignored, and the font keeps its height.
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
    // Several heights share one point size: -36 also shows as 10. Merely leaving the field must
    // not turn that -36 into -35.
    if (points == PointsOfHeight(font.lfHeight)) return false;
  }
  font.lfHeight = HeightOfPoints(points);
  // A width of 0 lets the system choose the one that fits the new height.
  font.lfWidth = 0;
  return true;
}

}  // namespace

// The two results are separate: handled tells that the notification belongs to these controls, the
// return value that font or effect was set. An unusable size gives handled true and the result
// false.
bool ApplyFontCommand(CDialog& page, UINT id, UINT code, LOGFONT& font, int& effect, bool& handled) {
  handled = true;
  if (id == IDC_DAYFMT_SIZE && (code == CBN_SELCHANGE || code == CBN_KILLFOCUS)) {
    CComboBox* sizes = Combo(page, IDC_DAYFMT_SIZE);
    if (code == CBN_KILLFOCUS) return ApplySize(*sizes, page.GetDlgItemText(IDC_DAYFMT_SIZE), true, font);
    // On CBN_SELCHANGE the field may still show the old text, so the size is read from the
    // selected row. On leaving the field its own text counts, as it may have been typed.
    const int row = sizes->GetCurSel();
    return row >= 0 && ApplySize(*sizes, sizes->GetLBText(row), false, font);
  }
  if (id == IDC_DAYFMT_FACE && code == CBN_SELCHANGE) {
    CComboBox* faces = Combo(page, IDC_DAYFMT_FACE);
    const int row = faces->GetCurSel();
    if (row < 0) return false;
    // Leaves room for the terminating null in the 32 characters of lfFaceName.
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
        // Replaces the bits of this group and keeps the others: 0x54 with button 1136 becomes 0x50
        // | 8 = 0x58.
        effect = (effect & ~button.mask) | button.bits;
        return true;
      }
  handled = false;
  return false;
}

bool ApplyFormatCommand(CDialog& page, UINT id, UINT code, CTextFormat& format, bool& handled) {
  // Works on copies, so the format is written only when a command really set something. GetLogFont
  // must not return null here.
  LOGFONT font = *format.GetLogFont();
  int effect = format.GetTextEffect();
  if (ApplyFontCommand(page, id, code, font, effect, handled)) {
    format.SetLogFont(font);
    format.SetTextEffect(effect);
    return true;
  }
  // A font control's notification that changed nothing ends here and is still reported as handled.
  if (handled) return false;
  if ((id != IDC_DAYFMT_HALIGN && id != IDC_DAYFMT_VALIGN) || code != CBN_SELCHANGE) return false;
  handled = true;
  // The row number itself is the horizontal alignment, while vertical alignments are spaced by
  // four: row 1 gives 4 and row 2 gives 8.
  constexpr int kVAligns[] = {0, 4, 8};
  const int row = Combo(page, id)->GetCurSel();
  if (row < 0 || row > 2) return false;
  if (id == IDC_DAYFMT_HALIGN)
    format.SetHAlign(row);
  else
    format.SetVAlign(kVAligns[row]);
  return true;
}

}  // namespace kv::dayformat

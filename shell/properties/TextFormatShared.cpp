/*
 * Holds the conversions and control helpers behind the text-format dialogs, and the switch that
 * runs the eye dropper from a dialog. Font heights are negative and become point sizes for the
 * user; angles are tenths of a degree and pass through the interface manager into the user's unit;
 * text changes its line breaks on the way into and out of the edit. CEyeDropperSwitch remembers
 * the current tool in Init, swaps it on a click, captures the mouse for the view during idle time
 * and puts the tool back in OnDestroy.
 */
#include "shell/properties/TextFormatShared.h"

#include <cstdlib>

#include "albums/FontFaceNames.h"
#include "platform/StringTable.h"
#include "platform/Text.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Edit.h"
#include "platform/ui/SpinButtonCtrl.h"
#include "shell/app/InterfaceMgr.h"
#include "shell/editing/DrawTool.h"
#include "shell/editing/PaintTools.h"
#include "shell/editing/TemplatesView.h"
#include "shell/properties/TextFormatDialog.h"
#include "ui/TextFormatControls.h"

namespace {

const kv::StringEntry kRotationNoteStrings[] = {{500, "( 1 Einheit = %s )"}};
const kv::StringRegistrar kRotationNoteStringRegistrar(kRotationNoteStrings);

// Indexed by row of the vertical list: row 1 stands for 4. FillAlignLists searches it for a value
// and VAlignOfEntry reads it by row, so its order must match the strings 31586 to 31588.
constexpr int kVAlignValues[] = {0, 4, 8};

using kv::fmtcontrols::EffectGroup;
using kv::fmtcontrols::kEffectGroups;
using kv::fmtcontrols::kPointSizes;

}  // namespace

namespace kv::textformat {

void FillFaceNames(CComboBox& list) { kv::FillFontFaceNames(list); }

// 254 height units make 72 points: -42 gives 42 * 72 / 254 = 11.9, and adding 0.5 before the cut
// rounds it to 12.
int PointsOfHeight(int fontHeight) { return int(-double(fontHeight) * 72 / 254 + 0.5); }

void FillSizeList(CComboBox& list, int fontHeight) {
  const int own = PointsOfHeight(fontHeight);
  bool placed = false;
  for (int size : kPointSizes) {
    // Puts the font's own size in front of the first larger entry, which counts on kPointSizes
    // rising. An equal entry is not doubled, and a size above the whole list is not added.
    if (!placed && size >= own) {
      if (size > own) list.SetItemData(list.AddString(std::to_string(own)), uintptr_t(own));
      placed = true;
    }
    list.SetItemData(list.AddString(std::to_string(size)), uintptr_t(size));
  }
}

std::string MeasuredSizeText(const LOGFONT& font) {
  CDC dc;
  CFont made;
  TEXTMETRIC metrics{};
  if (dc.CreateCompatibleDC(nullptr) && made.CreateFontIndirect(&font)) {
    CFont* old = dc.SelectObject(&made);
    dc.GetTextMetrics(&metrics);
    // The font must leave the device context before it is destroyed, and made, declared after dc,
    // is destroyed first.
    dc.SelectObject(old);
  }
  // Character height without the internal leading. If the context or the font could not be made,
  // the metrics are still zero and the text is "0".
  return std::to_string(int(double(metrics.tmHeight - metrics.tmInternalLeading) * 72 / 254 + 0.5));
}

int HeightOfSizeText(const std::string& text) {
  const int points = std::atoi(text.c_str());
  // The reverse of PointsOfHeight: "12" gives 42.3, rounded to 42 and returned as -42. Empty or
  // non-numeric text gives 0.
  return -int(points * 254.0 / 72 + 0.5);
}

int RotationToUser(int tenths) { return g_pInterfaceMgr ? g_pInterfaceMgr->RotationToUser(tenths) : tenths; }
int RotationFromUser(int value) { return g_pInterfaceMgr ? g_pInterfaceMgr->RotationFromUser(value) : value; }

// The edit shows line breaks as CR LF; the objects keep a line feed alone. Positions
// count characters, a CR LF two in the edit.
std::string TextForEdit(const std::string& text, int& pos) {
  // "a\nb" with position 2 becomes "a\r\nb" with position 3, since the added CR lies before the
  // position.
  std::string out;
  int chars = 0;
  // Kept apart because pos moves during the loop, while chars counts characters of the incoming
  // text.
  const int original = pos;
  for (size_t i = 0; i < text.size();) {
    const size_t first = i;
    const char32_t c = kv::DecodeUtf8(text, i);
    if (c == U'\n' && (first == 0 || text[first - 1] != '\r')) {
      out += '\r';
      if (chars < original) ++pos;
    }
    out.append(text, first, i - first);
    ++chars;
  }
  return out;
}

std::string TextFromEdit(const std::string& text, int& pos, bool oneLine) {
  std::string out;
  int chars = 0;
  const int original = pos;
  for (size_t i = 0; i < text.size();) {
    const size_t first = i;
    const char32_t c = kv::DecodeUtf8(text, i);
    // Only the CR of a pair is dropped and the LF follows in the next round, so "a\r\nb" with
    // position 3 gives "a\nb" with position 2. A CR on its own is kept.
    const bool pairStart = c == U'\r' && i < text.size() && text[i] == '\n';
    if (pairStart) {
      if (chars < original) --pos;
    } else if (c == U'\v' || c == U'\f') {
      // A word processor's manual line break and page break.
      out += oneLine ? ' ' : '\n';
    } else {
      out.append(text, first, i - first);
    }
    ++chars;
  }
  return out;
}

std::string RotationUnitNote() {
  const std::string unit = g_pInterfaceMgr ? g_pInterfaceMgr->GetRotationUnitName() : kv::LoadString(501);
  std::string note = kv::LoadString(500);
  if (const size_t at = note.find("%s"); at != std::string::npos) note.replace(at, 2, unit);
  return note;
}

void InitRotationField(CWnd* dialog, UINT editId, UINT spinId, bool positionFixed) {
  auto* spin = static_cast<CSpinButtonCtrl*>(dialog->GetDlgItem(int(spinId)));
  auto* edit = static_cast<CEdit*>(dialog->GetDlgItem(int(editId)));
  if (spin && edit) {
    spin->SetBuddy(edit);
    // 3599 tenths is the last step before a full turn. ExchangeFormatValues checks the same upper
    // limit, so the two must change together.
    spin->SetRange32(0, RotationToUser(3599));
    if (positionFixed) {
      spin->EnableWindow(FALSE);
      edit->SetReadOnly(TRUE);
    }
  }
  if (CWnd* note = dialog->GetDlgItem(1580)) note->SetWindowText(RotationUnitNote());
}

void SetLabelFont(CWnd* dialog, CFont& font, std::initializer_list<UINT> ids) {
  // The caller owns the font and must keep it as long as the labels, because a control given a
  // font does not take it over.
  font.CreateFont(14, 0, 0, 0, 700, 1, 0, 0, 0, 0, 0, 0, 0, "Arial");
  for (UINT id : ids)
    if (CWnd* label = dialog->GetDlgItem(int(id))) label->SetFont(&font);
}

void ExchangeFormatValues(CDataExchange* dx, int& bold, int& italic, int& underline, int& preview,
                          std::string& size, int& rotation) {
  // The boxes come before the validated values: a failed check ends the exchange, and by then the
  // boxes have been read.
  DDX_Check(dx, IDC_TEXTFMT_BOLD, bold);
  DDX_Check(dx, IDC_TEXTFMT_ITALIC, italic);
  DDX_Check(dx, IDC_TEXTFMT_UNDERLINE, underline);
  DDX_Check(dx, IDC_TEXTFMT_PREVIEW, preview);
  DDX_CBString(dx, IDC_TEXTFMT_SIZE, size);
  DDV_MaxChars(dx, size, 3);
  DDX_Text(dx, IDC_TEXTFMT_ROTATION, rotation);
  DDV_MinMaxInt(dx, rotation, 0, RotationToUser(3599));
}

void InitRotationSpin(CWnd* dialog, CSpinButtonCtrl& spin) {
  spin.SetBuddy(dialog->GetDlgItem(IDC_TEXTFMT_ROTATION));
  spin.SetRange32(0, RotationToUser(3599));
}

void FillAlignLists(CComboBox& horizontal, CComboBox& vertical, int hAlign, int vAlign) {
  for (unsigned id = 31583; id <= 31585; ++id) horizontal.AddString(kv::LoadString(id));
  for (unsigned id = 31586; id <= 31588; ++id) vertical.AddString(kv::LoadString(id));
  // An unknown alignment leaves the list without a selection instead of showing a wrong one; the
  // vertical list does the same.
  horizontal.SetCurSel(hAlign >= 0 && hAlign <= 2 ? hAlign : -1);
  int entry = -1;
  for (int i = 0; i < 3; ++i)
    if (kVAlignValues[i] == vAlign) entry = i;
  vertical.SetCurSel(entry);
}

int VAlignOfEntry(int index) { return index >= 0 && index <= 2 ? kVAlignValues[index] : -1; }

bool SizeTextOf(CComboBox& list, UINT code, std::string& text) {
  const int sel = list.GetCurSel();
  // At CBN_SELCHANGE the edit field still holds the old text, so the size comes from the chosen
  // row; for typing, the field itself is current.
  if (code == CBN_SELCHANGE && sel >= 0) {
    text = list.GetLBText(sel);
    return true;
  }
  if (code != CBN_EDITCHANGE) return false;
  text = list.GetWindowText();
  return true;
}

void CheckEffectButtons(CDialog* dialog, int effect) {
  for (const EffectGroup& group : kEffectGroups) {
    // A group whose bits match none of its values checks its first button.
    int checked = 0;
    for (int i = 0; i < group.count; ++i)
      if (group.values[i] == (effect & group.mask)) checked = i;
    for (int i = 0; i < group.count; ++i)
      dialog->CheckDlgButton(int(group.buttons[i]), i == checked ? BST_CHECKED : BST_UNCHECKED);
  }
}

bool EffectBitsOfButton(UINT id, int& mask, int& bits) { return kv::fmtcontrols::EffectBitsOfButton(id, mask, bits); }

}  // namespace kv::textformat

// ---- eye dropper

void CEyeDropperSwitch::Init() {
  m_button.LoadBitmaps("EYEDROPPER_U", "EYEDROPPER_UF", "EYEDROPPER_D", "EYEDROPPER_DF", "EYEDROPPER_DF");
  m_button.SizeToContent();
  // Taken before any click can change the tool; OnDestroy restores it whether or not the eye
  // dropper was used, so Init must have run by then.
  m_nPreviousTool = CDrawTool::GetCurrentToolId();
}

void CEyeDropperSwitch::OnClicked(CWnd* dialog) {
  m_bActive = m_button.GetCheck();
  if (!m_bActive) {
    ReleaseViewCapture();
    CDrawTool::SetCurrentToolId(m_nPreviousTool);
    return;
  }
  CDrawTool::SetCurrentToolId(CDrawTool::kEyeDropperTool);
  // The tool is told which window gets the colour only after it has become the current one.
  if (CEyeDropperTool* tool = CEyeDropperTool::Find()) tool->SetTargetWnd(dialog);
}

void CEyeDropperSwitch::SwitchOff() {
  m_bActive = false;
  m_button.SetCheck(false);
  if (m_button.GetSafeHwnd()) m_button.Invalidate();
}

void CEyeDropperSwitch::OnKickIdle() {
  if (!m_bActive) return;
  CTemplatesView* view = CTemplatesView::GetCurrent();
  POINT cursor{};
  if (!view || !view->GetSafeHwnd() || !GetCursorPos(&cursor)) return;
  CRect area;
  view->GetWindowRect(&area);
  // Outside the view the capture is given back, so that the dialog's controls get the mouse again.
  if (!area.PtInRect(cursor)) {
    ReleaseViewCapture();
    return;
  }
  if (CEyeDropperTool* tool = CEyeDropperTool::Find()) tool->SetToolCursor();
  if (!m_bCaptured) {
    view->SetCapture();
    m_bCaptured = true;
  }
}

void CEyeDropperSwitch::ReleaseViewCapture() {
  // Releases only a capture taken here, never one held by another window.
  if (!m_bCaptured) return;
  m_bCaptured = false;
  ReleaseCapture();
}

bool CEyeDropperSwitch::HandleDialogMessage(UINT message, LRESULT* result) {
  // A mouse move reaching the dialog means that the cursor is back over it.
  if (message == WM_MOUSEMOVE) ReleaseViewCapture();
  if (message != WM_KICKIDLE) return false;
  OnKickIdle();
  // In MFC's modal loop a nonzero answer asks for more idle calls, which keeps the cursor position
  // checked while no messages arrive.
  if (result) *result = 1;
  return true;
}

void CEyeDropperSwitch::OnDestroy(CWnd* dialog) {
  ReleaseViewCapture();
  m_bActive = false;
  if (CEyeDropperTool* tool = CEyeDropperTool::Find()) tool->ResetTargetWnd(dialog);
  CDrawTool::SetCurrentToolId(m_nPreviousTool);
}

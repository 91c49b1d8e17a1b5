/*
 * Keeps two parts in one combo list, told apart by item data: recent names on top with 1, the font
 * families below with 0. m_fontMap holds each name's type and recent flag, and drawing and
 * promotion look rows up there by name. Closing the list first validates the text, then moves the
 * selected name to the top. A timer, running as long as the window does, places the preview beside
 * the dropped list.
 */
#include "ui/FontCombo.h"

#include "platform/Text.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/ui/SystemFonts.h"
#include "ui/ControlTimers.h"

namespace {
constexpr UINT kFontPreviewTimer = 1;
constexpr unsigned kFontPreviewIntervalMs = 200;
constexpr int kFontIconPrinter = 0;
constexpr int kFontIconTrueType = 1;
}  // namespace

CFontCombo::CFontCombo() = default;

// The timer is registered under this object's address, so it must be gone before the object is,
// even if OnDestroy never ran.
CFontCombo::~CFontCombo() { kv::ControlTimers::Current().Stop(this, kFontPreviewTimer); }

int CFontCombo::OnCreate(LPCREATESTRUCT cs) {
  if (CComboBox::OnCreate(cs) == -1) return -1;
  m_imageList.Create(IDB_FONT_TYPES, 15, 1, RGB(255, 0, 255));
  FillFontList();
  return 0;
}

void CFontCombo::FillFontList() {
  m_wndTip.Create();
  EnumerateFonts();
  // The map holds the names; the list shows them in the user's collation order, which
  // the platform's list of families already has.
  for (const kv::ScreenFontFamily& family : kv::ScreenFontFamilies())
    if (m_fontMap.count(family.name)) SetItemData(AddString(family.name), 0);
  SetCurSel(0);
  kv::ControlTimers::Current().Start(this, kFontPreviewTimer, kFontPreviewIntervalMs);
}

BOOL CFontCombo::EnumerateFonts() {
  // Printers under the print system here have no device fonts of their own: the list
  // holds the screen's fonts only.
  for (const kv::ScreenFontFamily& family : kv::ScreenFontFamilies()) AddFont(family.name, family.trueType ? 1 : 0);
  return TRUE;
}

// The first type given for a name stays. Replacing the object would also lose its recent flag
// while its row is still on top.
void CFontCombo::AddFont(const std::string& name, int type) {
  if (!m_fontMap.count(name)) m_fontMap[name] = std::make_unique<CFontObj>(type);
}

// A name missing from the map is ignored, which CBN_CLOSEUP relies on when nothing is selected.
// For a name already recent, the search from the top meets the recent row first, so that one is
// moved and the row in the family part stays.
void CFontCombo::AddToRecent(const std::string& name) {
  const auto found = m_fontMap.find(name);
  if (found == m_fontMap.end()) return;
  CFontObj& font = *found->second;
  if (font.m_bRecent) {
    for (int i = 0; i < GetCount(); ++i)
      if (GetLBText(i) == name) {
        DeleteString(UINT(i));
        break;
      }
    SetItemData(InsertString(0, name), 1);
    SetCurSel(0);
    return;
  }
  font.m_bRecent = TRUE;
  SetItemData(InsertString(0, name), 1);
  // Row 6 is the first past the limit. After a seventh recent name goes in at the top, the oldest
  // sits there with data 1 and is dropped; with six or fewer, row 6 is a family with data 0 and
  // stays. The dropped name's flag must be cleared, or choosing it again would delete its family
  // row.
  if (GetCount() > kFontComboRecentMax && GetItemData(kFontComboRecentMax) != 0) {
    const std::string dropped = GetLBText(kFontComboRecentMax);
    if (!dropped.empty()) {
      if (auto old = m_fontMap.find(dropped); old != m_fontMap.end()) old->second->m_bRecent = FALSE;
      DeleteString(kFontComboRecentMax);
    }
  }
  SetCurSel(0);
}

// Case is ignored and accepted text stays as typed. The text put back is the one the field had
// when it got the focus.
void CFontCombo::ValidateText() {
  // The typed text decides, not the list's selection: the toolkit's field keeps its
  // selection while the user types a name that is no entry.
  const std::string text = GetWindowText();
  for (int i = 0; i < GetCount(); ++i)
    if (kv::EqualsNoCase(GetLBText(i), text)) return;
  SetWindowText(m_strLastValid);
}

BOOL CFontCombo::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message == WM_COMMAND) {
    switch (HIWORD(wParam)) {
      case CBN_SETFOCUS:
        m_strLastValid = GetWindowText();
        break;
      case CBN_KILLFOCUS:
        ValidateText();
        break;
      case CBN_CLOSEUP: {
        ValidateText();
        const int selected = GetCurSel();
        AddToRecent(selected == CB_ERR ? std::string() : GetLBText(selected));
        if (m_wndTip.GetSafeHwnd()) m_wndTip.ShowWindow(SW_HIDE);
        break;
      }
      default:
        break;
    }
  }
  return CComboBox::OnChildNotify(message, wParam, lParam, result);
}

// Ticks go on while the list is closed and end at the first test. With the list's top at 100, rows
// 16 high and row 2 selected, the preview goes to y = 100 + 16 * 3 = 148.
void CFontCombo::OnTimer(UINT_PTR id) {
  const int selected = GetCurSel();
  if (!GetDroppedState() || selected == CB_ERR || !m_wndTip.GetSafeHwnd()) return;
  CRect list;
  GetDroppedControlRect(&list);
  // The toolkit's list does not tell its scroll position: counted from the first entry.
  m_wndTip.ShowFont(list.right + 5, list.top + GetItemHeight(0) * (selected + 1), GetLBText(selected));
}

void CFontCombo::DrawItem(LPDRAWITEMSTRUCT draw) {
  CDC* dc = draw->hDC;
  // An empty box is drawn with an itemID of all ones, which the cast turns into -1.
  if (!dc || int(draw->itemID) < 0 || int(draw->itemID) >= GetCount()) return;
  const int saved = dc->SaveDC();
  CRect r = draw->rcItem;
  if (draw->itemState & ODS_SELECTED) {
    dc->FillSolidRect(&r, GetSysColor(COLOR_HIGHLIGHT));
    dc->SetTextColor(GetSysColor(COLOR_HIGHLIGHTTEXT));
  } else {
    dc->FillSolidRect(&r, dc->GetBkColor());
  }
  dc->SetBkMode(TRANSPARENT);
  const std::string name = GetLBText(int(draw->itemID));
  if (auto found = m_fontMap.find(name); found != m_fontMap.end()) {
    const int type = found->second->m_nType;
    // The type is tested as bits, TrueType first; type 0 gets no icon.
    if (type & 1)
      m_imageList.Draw(dc, kFontIconTrueType, r.TopLeft(), ILD_TRANSPARENT);
    else if (type & 2)
      m_imageList.Draw(dc, kFontIconPrinter, r.TopLeft(), ILD_TRANSPARENT);
  }
  // Past the 15-wide icon; rows without one keep the same indent so the names line up.
  dc->TextOut(r.left + 17, r.top, name);
  // Only the last recent row, followed by one with data 0, gets the double line that parts it from
  // the families.
  if (GetItemData(int(draw->itemID)) != 0 && int(draw->itemID) + 1 < GetCount() &&
      GetItemData(int(draw->itemID) + 1) == 0) {
    const int textHeight = dc->GetTextExtent(name).cy;
    dc->MoveTo(r.left, r.top + textHeight);
    dc->LineTo(r.right, r.top + textHeight);
    dc->MoveTo(r.left, r.top + textHeight + 2);
    dc->LineTo(r.right, r.top + textHeight + 2);
  }
  dc->RestoreDC(saved);
}

void CFontCombo::OnDestroy() {
  // No tick may reach the control once its window is going.
  kv::ControlTimers::Current().Stop(this, kFontPreviewTimer);
  m_fontMap.clear();
  CComboBox::OnDestroy();
}

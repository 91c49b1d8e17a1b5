/*
 * Describes the managers' buttons and keeps child controls in place on top of their bars. A combo
 * box sits on a separator that carries its ID: the button list reserves the room, Create looks the
 * separator up by that ID, and OnLayoutChanged moves the box whenever the layout changes. The bars
 * handle only the messages they need and hand the rest to their base class. The status bar places
 * its text field and progress bar over its panes in the same way, again after each change of size.
 */
#include "ui/ManagerBars.h"

#include "platform/StringTable.h"
#include "platform/ui/FrameWnd.h"

namespace {
// The same number as kIdManagerSortOrder, the ID of the separator that shows this text as its tip.
constexpr unsigned kStrSortOrder = 62059;
const kv::StringEntry kManagerBarTexts[] = {{kStrSortOrder, " Sortier-Reihenfolge"}};
const kv::StringRegistrar kManagerBarRegistrar(kManagerBarTexts);
}  // namespace

namespace kv {
ToolBarButton ManagerButton(UINT id, int image, const char* tip) {
  ToolBarButton button;
  button.id = id;
  button.image = image;
  // A null pointer is skipped rather than assigned, so the button keeps its default tip.
  if (tip) button.tip = tip;
  return button;
}

std::vector<ToolBarButton> ManagerSortButtons() {
  // Create must be given this ID as `comboId`, or it cannot find the place for the box.
  ToolBarButton combo = CTextToolBar::Separator(kIdManagerSortOrder, CResManagerSortToolBar::kComboWidth);
  combo.tip = LoadString(kStrSortOrder);
  return {ManagerButton(kCmdManagerMoveTop, 0, "An den Anfang"),
          ManagerButton(kCmdManagerMoveUp, 1, "nach Vorne"),
          ManagerButton(kCmdManagerMoveDown, 2, "nach Hinten"),
          ManagerButton(kCmdManagerMoveBottom, 3, "An das Ende"),
          combo,
          CTextToolBar::Separator(),
          CTextToolBar::Separator(),
          ManagerButton(kCmdManagerSortAscending, 4, "Aufsteigend sortiert"),
          ManagerButton(kCmdManagerSortDescending, 5, "Absteigend sortiert")};
}

std::vector<ToolBarButton> ManagerPageButtons() {
  ToolBarButton combo = CTextToolBar::Separator(kIdManagerPageBox, CResManagerSortToolBar::kComboWidth);
  combo.tip = "Seite auswählen";
  return {CTextToolBar::Separator(),
          ManagerButton(kCmdManagerFirstPage, 0, "Zur Ersten Seite"),
          ManagerButton(kCmdManagerPrevPage, 1, "Zur Vorhergehenden Seite"),
          CTextToolBar::Separator(),
          combo,
          CTextToolBar::Separator(),
          ManagerButton(kCmdManagerNextPage, 2, "Zur Nächsten Seite"),
          ManagerButton(kCmdManagerLastPage, 3, "Zur Letzten Seite")};
}
}  // namespace kv

BOOL CManagerPageToolBar::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  CComboBox& combo = GetComboBox();
  // The box is a child of the bar, so its notifications arrive here. The handle is tested first
  // because messages can come before the box exists.
  if (message == WM_COMMAND && HIWORD(wParam) == CBN_SELCHANGE && combo.GetSafeHwnd() &&
      LOWORD(wParam) == combo.GetDlgCtrlID()) {
    int index = combo.GetCurSel();
    // Without a selection the first entry stands in, so a box that has entries always yields a
    // page.
    if (index < 0 && combo.GetCount() > 0) index = 0;
    if (index >= 0)
      if (CWnd* parent = GetParent()) parent->SendMessage(kMsgPage, 1, LPARAM(combo.GetItemData(index)));
    if (result) *result = 0;
    return TRUE;
  }
  return CResManagerSortToolBar::OnWndMsg(message, wParam, lParam, result);
}

BOOL CManagerToolBar::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message == WM_IDLEUPDATECMDUI) {
    if (CWnd* frame = CWnd::FromHandle(reinterpret_cast<HWND>(wParam))) UpdateButtons(frame);
    if (result) *result = 0;
    return TRUE;
  }
  return CTextToolBar::OnWndMsg(message, wParam, lParam, result);
}

BOOL CResManagerSortToolBar::Create(CWnd* parent, UINT id, std::vector<ToolBarButton> buttons,
                                    const ToolGlyph* glyphs, int glyphCount, UINT comboId) {
  m_nComboId = comboId;
  if (!CManagerToolBar::Create(parent, id, std::move(buttons), glyphs, glyphCount)) return FALSE;
  CRect place;
  GetItemRect(CommandToIndex(comboId), &place);
  // The rectangle reaches down as far as the opened list does.
  place.bottom = place.top + 500;
  if (!m_combo.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP | CBS_DROPDOWNLIST, place, this, comboId))
    return FALSE;
  // The control uses the font without owning it, hence the member. If the font cannot be made, the
  // box keeps its default one and creation still succeeds.
  if (m_comboFont.CreateFont(-12, 0, 0, 0, 100, 0, 0, 0, 0, 0, 0, 0, 0x22, "MS Sans Serif"))
    m_combo.SetFont(&m_comboFont, FALSE);
  OnLayoutChanged();
  return TRUE;
}

void CResManagerSortToolBar::OnLayoutChanged() {
  // The layout may change before the box exists; Create calls this again once it does.
  if (!m_combo.GetSafeHwnd()) return;
  CRect place;
  GetItemRect(CommandToIndex(m_nComboId), &place);
  // 500 is the height including the opened list; only the position and the width follow the
  // separator.
  m_combo.MoveWindow(place.left, place.top, place.Width(), 500);
}

BOOL CResManagerStatusBar::Create(CWnd* parent, UINT id) {
  if (!CPaneStatusBar::Create(parent, id)) return FALSE;
  // Both fields start with empty rectangles and get their real ones from PlaceFields. The progress
  // bar lacks WS_VISIBLE and so stays hidden at first.
  if (!m_text.Create("", WS_CHILD | WS_VISIBLE | SS_NOPREFIX | SS_SIMPLE, CRect(0, 0, 0, 0), this, kTextId) ||
      !m_progress.Create(WS_CHILD | PBS_SMOOTH, CRect(0, 0, 0, 0), this, kProgressId))
    return FALSE;
  m_text.SetFont(GetFont(), FALSE);
  PlaceFields();
  return TRUE;
}

void CResManagerStatusBar::PlaceFields() {
  // A size message can arrive while the base class is still creating the bar, before the fields
  // exist.
  if (!m_text.GetSafeHwnd()) return;
  CRect client;
  GetClientRect(&client);
  // At a client width of 600 the panes are 440 and 160 wide, the text field starts at 4 with a
  // width of 432, and the progress bar starts at 442 with a width of 154. Below 160 the first pane
  // shrinks to 0 while the second keeps its width.
  SetPaneWidths({std::max(0, client.Width() - kProgressPaneWidth), kProgressPaneWidth});
  m_text.MoveWindow(4, 3, std::max(0, client.Width() - kProgressPaneWidth - 8), client.Height() - 5);
  m_progress.MoveWindow(client.Width() - kProgressPaneWidth + 2, 3, kProgressPaneWidth - 6, client.Height() - 6);
}

void CResManagerStatusBar::OnSize(UINT type, int cx, int cy) {
  CPaneStatusBar::OnSize(type, cx, cy);
  PlaceFields();
}

void CResManagerStatusBar::SetStatusText(const std::string& text) {
  // Text set before the bar is created is dropped, not kept for later.
  if (m_text.GetSafeHwnd()) m_text.SetWindowText(text);
}

std::string CResManagerStatusBar::GetStatusText() const { return m_text.GetSafeHwnd() ? m_text.GetWindowText() : std::string(); }

void CResManagerStatusBar::SetProgress(int minimum, int maximum, int step, int showCommand) {
  if (!m_progress.GetSafeHwnd()) return;
  // The range comes first because the control limits a position to the range in force.
  m_progress.SetRange32(minimum, maximum);
  m_progress.SetPos(minimum);
  m_progress.SetStep(step);
  m_progress.ShowWindow(showCommand);
}

int CResManagerStatusBar::StepProgress() { return m_progress.GetSafeHwnd() ? m_progress.StepIt() : -1; }

bool CResManagerStatusBar::IsProgressVisible() const {
  // IsWindowVisible also looks at the parents, so this is false while the frame is hidden, even
  // during progress.
  return m_progress.GetSafeHwnd() && m_progress.IsWindowVisible();
}

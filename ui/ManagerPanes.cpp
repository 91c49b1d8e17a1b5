/*
 * Lets a pane scroll a panel larger than itself, and loads and edits the look of a manager's
 * thumbnail list. LayoutPanelPane sets the scroll ranges and returns the panel to its origin;
 * ScrollPanelPane then moves within those ranges. The thumbnail settings come from a profile
 * section, with system values as defaults, and the dialog's values replace them only on OK.
 */
#include "ui/ManagerPanes.h"

#include <algorithm>

#include "platform/Settings.h"
#include "platform/ui/ScrollBar.h"
#include "ui/BrowseFileSettingsDlg.h"

namespace kv {

void LayoutPanelPane(CWnd& pane, CSize content, CWnd* panel) {
  if (!pane.GetSafeHwnd()) return;
  CRect client;
  // A bar shows only while the panel is larger than the pane; showing or hiding one
  // changes the client area, so the sizes are taken again once.
  for (int pass = 0; pass < 2; ++pass) {
    pane.GetClientRect(&client);
    pane.ShowScrollBar(SB_HORZ, content.cx > client.Width());
    pane.ShowScrollBar(SB_VERT, content.cy > client.Height());
  }
  // Measured once more because the second pass may also have changed the bars.
  pane.GetClientRect(&client);
  // The panel fills at least the pane. Content of 400 x 150 in a client area of 300 x 183 gives a
  // panel of 400 x 183, a horizontal range of 0 to 100 and a vertical one of 0 to 0.
  const int cx = std::max(int(client.Width()), int(content.cx));
  const int cy = std::max(int(client.Height()), int(content.cy));
  pane.SetScrollRange(SB_HORZ, 0, cx - client.Width(), FALSE);
  // The position has to match the panel's offset, so both go back to 0 here.
  pane.SetScrollPos(SB_HORZ, 0);
  pane.SetScrollRange(SB_VERT, 0, cy - client.Height(), FALSE);
  pane.SetScrollPos(SB_VERT, 0);
  if (panel && panel->GetSafeHwnd()) panel->MoveWindow(0, 0, cx, cy);
}

void ScrollPanelPane(CWnd& pane, int bar, UINT code, int thumb) {
  int minimum = 0, maximum = 0;
  pane.GetScrollRange(bar, &minimum, &maximum);
  const int pos = pane.GetScrollPos(bar);
  int next = pos;
  switch (code) {
    case SB_LINEUP: next = std::max(minimum, pos - 1); break;
    case SB_LINEDOWN: next = std::min(maximum, pos + 1); break;
    case SB_PAGEUP: next = std::max(minimum, pos - 10); break;
    // One unit is one pixel. With a maximum of 25, a page down from 20 stops at 25 and moves the
    // content by -5.
    case SB_PAGEDOWN: next = std::min(maximum, pos + 10); break;
    case SB_TOP: next = minimum; break;
    case SB_BOTTOM: next = maximum; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: next = thumb; break;
    default: break;
  }
  // Codes that move nothing, such as the end of scrolling, also leave here.
  if (next == pos) return;
  pane.SetScrollPos(bar, next);
  // The content moves against the scroll position, and ScrollWindow takes the child windows along.
  if (bar == SB_HORZ)
    pane.ScrollWindow(pos - next, 0);
  else
    pane.ScrollWindow(0, pos - next);
}

ManagerThumbSettings ReadManagerThumbSettings(const std::string& section) {
  constexpr int kSmCxIconSpacing = 38;
  constexpr int kSmCyIconSpacing = 39;
  SettingsStore& store = SettingsStore::Instance();
  ManagerThumbSettings s;
  s.thumbCx = store.GetProfileInt(section, "thumbcx", GetSystemMetrics(SM_CXICON));
  s.thumbCy = store.GetProfileInt(section, "thumbcy", GetSystemMetrics(SM_CYICON));
  // The system value is the whole grid step, so the thumbnail size read above is taken off: a step
  // of 75 and a size of 32 leave 43.
  s.spacingCx = store.GetProfileInt(section, "spacingcx", GetSystemMetrics(kSmCxIconSpacing) - s.thumbCx);
  s.spacingCy = store.GetProfileInt(section, "spacingcy", GetSystemMetrics(kSmCyIconSpacing) - s.thumbCy);
  s.background = COLORREF(store.GetProfileInt(section, "bkcolor", int(GetSysColor(COLOR_WINDOW))));
  s.text = COLORREF(store.GetProfileInt(section, "textcolor", int(GetSysColor(COLOR_WINDOWTEXT))));
  return s;
}

bool EditManagerThumbSettings(CListCtrl& list, ManagerThumbSettings& settings, const std::string& section) {
  CBrowseFileSettingsDlg dialog(list.GetParent());
  dialog.m_nThumbWidth = settings.thumbCx;
  dialog.m_nThumbHeight = settings.thumbCy;
  dialog.m_nHorzSpacing = settings.spacingCx;
  dialog.m_nVertSpacing = settings.spacingCy;
  dialog.m_crBackground = settings.background;
  dialog.m_crText = settings.text;
  dialog.SetRegistrySection(section);
  // Cancelling leaves `settings` and the list as they were.
  if (dialog.DoModal() != IDOK) return false;
  if (dialog.m_crBackground != settings.background || dialog.m_crText != settings.text) {
    settings.background = dialog.m_crBackground;
    settings.text = dialog.m_crText;
    list.SetBkColor(settings.background);
    // Item texts have a background of their own, which would otherwise keep the old colour.
    list.SetTextBkColor(settings.background);
    list.SetTextColor(settings.text);
    list.Invalidate();
    list.UpdateWindow();
  }
  // Sizes and spacings are only handed back; the caller has to apply them to the list.
  settings.spacingCx = dialog.m_nHorzSpacing;
  settings.spacingCy = dialog.m_nVertSpacing;
  settings.thumbCx = dialog.m_nThumbWidth;
  settings.thumbCy = dialog.m_nThumbHeight;
  return true;
}

}  // namespace kv

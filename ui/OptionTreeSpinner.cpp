/*
 * Edits one whole number in an option tree with a text field and two step buttons. The value lives
 * as text in the edit field; stepping, painting and reading parse it anew. The field reports to
 * its window through messages: arrow keys are sent and act at once, while text changes and lost
 * focus are posted and act later. A timer repeats the step while a button is held. When focus
 * leaves both window and field, the item commits and shows plain text again.
 */
#include "ui/OptionTreeSpinner.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/gfx/DeviceContext.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/DrawHelpers.h"
#include "platform/ui/Menu.h"
#include "platform/ui/PaintDC.h"
#include "platform/ui/SystemFonts.h"
#include "ui/ControlTimers.h"
#include "ui/OptionTree.h"

namespace OptionTree {

namespace {
constexpr UINT kSelectAllCommand = 0x7400;
constexpr int kDefaultRepeatDelayMs = 500;
constexpr int kDefaultRepeatIntervalMs = 200;

std::string FormatWhole(double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof(buffer), "%.0f", value);
  return buffer;
}

// A size change must redraw the whole window, because the buttons hang from the right edge and
// split the height.
const char* SpinnerClassName() { return AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW, IDC_ARROW, kNoBackground); }
}  // namespace

// ---- the edit field ------------------------------------------------------------------

bool CSpinnerEdit::Editable() const { return !m_pOwner || m_pOwner->IsOptionSet(OTS_EDITABLE); }

// SendMessage returns after the owner has stepped, so the base class handles the key with the new
// text in place.
void CSpinnerEdit::OnKeyDown(UINT vk, UINT repeat, UINT flags) {
  if (m_pOwner && vk == VK_UP)
    m_pOwner->SendMessage(SPM_STEPUP);
  else if (m_pOwner && vk == VK_DOWN)
    m_pOwner->SendMessage(SPM_STEPDOWN);
  CEdit::OnKeyDown(vk, repeat, flags);
}

void CSpinnerEdit::OnChar(UINT ch, UINT repeat, UINT flags) {
  if (Editable()) CEdit::OnChar(ch, repeat, flags);
}

// Focus moving to the owner stays within the spinner, so nothing is committed. Otherwise the
// commit is posted, to run after this focus change and not in the middle of it.
void CSpinnerEdit::OnKillFocus(CWnd* newWnd) {
  CEdit::OnKillFocus(newWnd);
  if (m_pOwner && newWnd != m_pOwner) m_pOwner->PostMessage(SPM_COMMIT);
}

BOOL CSpinnerEdit::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message == WM_COMMAND && HIWORD(wParam) == EN_CHANGE && m_pOwner) m_pOwner->PostMessage(SPM_REDRAW);
  return CEdit::OnChildNotify(message, wParam, lParam, result);
}

// The command ids are edit message numbers, apart from Select All, so OnCommand can send the
// chosen id straight back to this field as a message.
void CSpinnerEdit::OnContextMenu(CWnd* wnd, CPoint screenPoint) {
  if (!m_pOwner) return CEdit::OnContextMenu(wnd, screenPoint);
  const bool editable = m_pOwner->IsOptionSet(OTS_EDITABLE);
  const bool writable = !(GetStyle() & ES_READONLY);
  int start = 0, end = 0;
  GetSel(start, end);
  const bool selection = start != end;
  const bool paste = editable && IsClipboardFormatAvailable(CF_TEXT) && writable;
  const auto state = [](bool enabled) { return MF_STRING | (enabled ? MF_ENABLED : MF_GRAYED); };
  CMenu menu;
  menu.CreatePopupMenu();
  menu.AppendMenu(state(editable && CanUndo() && writable), EM_UNDO, "&Undo");
  menu.AppendMenu(MF_SEPARATOR);
  menu.AppendMenu(state(editable && selection && writable), WM_CUT, "Cu&t");
  menu.AppendMenu(state(selection), WM_COPY, "&Copy");
  menu.AppendMenu(state(paste), WM_PASTE, "&Paste");
  menu.AppendMenu(state(editable && selection && writable), WM_CLEAR, "&Delete");
  menu.AppendMenu(MF_SEPARATOR);
  menu.AppendMenu(state(paste), kSelectAllCommand, "Select &All");
  menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, screenPoint.x, screenPoint.y, this);
}

BOOL CSpinnerEdit::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (!m_pOwner || !m_pOwner->IsOptionSet(OTS_EDITABLE)) return FALSE;
  const UINT command = LOWORD(wParam);
  switch (command) {
    case EM_UNDO:
    case WM_CUT:
    case WM_COPY:
    case WM_PASTE:
    case WM_CLEAR:
      return BOOL(SendMessage(command, 0, 0));
    case kSelectAllCommand:
      SetSel(0, -1);
      return TRUE;
    default:
      return CEdit::OnCommand(wParam, lParam);
  }
}

// ---- the spinner window ------------------------------------------------------------

CSpinnerButton::~CSpinnerButton() { kv::ControlTimers::Current().Stop(this, OT_SPINNER_TIMER_ID); }

void CSpinnerButton::SetOption(DWORD options, BOOL set) {
  if (set)
    m_dwOptions |= options;
  else
    m_dwOptions &= ~options;
}

// Without a window the value is dropped, not kept for later, so the window must exist first.
void CSpinnerButton::SetEditValue(double value) {
  if (m_ctlEdit.GetSafeHwnd()) m_ctlEdit.SetWindowText(FormatWhole(value));
}
void CSpinnerButton::SetEditValue(int value) {
  if (m_ctlEdit.GetSafeHwnd()) m_ctlEdit.SetWindowText(std::to_string(value));
}
void CSpinnerButton::SetEditValue(UINT value) {
  if (m_ctlEdit.GetSafeHwnd()) m_ctlEdit.SetWindowText(std::to_string(int(value)));
}
void CSpinnerButton::SetEditValue(long value) {
  if (m_ctlEdit.GetSafeHwnd()) m_ctlEdit.SetWindowText(std::to_string(int(value)));
}

std::string CSpinnerButton::GetEditText() const {
  return m_ctlEdit.GetSafeHwnd() ? m_ctlEdit.GetWindowText() : std::string();
}

// Empty or unreadable text counts as 0, so a step up from an empty field gives 1 in the default
// range.
double CSpinnerButton::ReadValue() const { return std::strtod(GetEditText().c_str(), nullptr); }

// The result tells whether the field exists, not whether its text was a number: "abc" gives 0 and
// TRUE.
BOOL CSpinnerButton::GetEditValue(double& value) const {
  value = 0;
  if (!m_ctlEdit.GetSafeHwnd()) return FALSE;
  value = ReadValue();
  return TRUE;
}
BOOL CSpinnerButton::GetEditValue(float& value) const {
  double d = 0;
  const BOOL ok = GetEditValue(d);
  value = float(d);
  return ok;
}
BOOL CSpinnerButton::GetEditValue(int& value) const {
  value = 0;
  if (!m_ctlEdit.GetSafeHwnd()) return FALSE;
  value = std::atoi(GetEditText().c_str());
  return TRUE;
}
BOOL CSpinnerButton::GetEditValue(UINT& value) const {
  value = 0;
  if (!m_ctlEdit.GetSafeHwnd()) return FALSE;
  value = UINT(std::atoi(GetEditText().c_str()));
  return TRUE;
}
BOOL CSpinnerButton::GetEditValue(long& value) const {
  value = 0;
  if (!m_ctlEdit.GetSafeHwnd()) return FALSE;
  value = std::strtol(GetEditText().c_str(), nullptr, 10);
  return TRUE;
}

// Rejects the listed characters and asks for at least one digit: "1.5" passes, "-5" does not.
BOOL CSpinnerButton::IsNumeric(const std::string& text) {
  static const char kNotNumeric[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ`~[]{}-_=+\\|'/?>,<";
  bool digit = false;
  for (char c : text) {
    if (std::strchr(kNotNumeric, c) && c != '\0') return FALSE;
    if (c >= '0' && c <= '9') digit = true;
  }
  return digit;
}

// Both limits are allowed values. With 0 to 100, 99 goes to 100; from 100 the next would be 101,
// so OTS_WRAP sets 0, and without it the text stays.
void CSpinnerButton::StepUp() {
  const double v = ReadValue();
  if (m_dwOptions & OTS_WRAP)
    SetEditValue(v + 1 > m_dMax ? m_dMin : v + 1);
  else if (v + 1 <= m_dMax)
    SetEditValue(v + 1);
}

void CSpinnerButton::StepDown() {
  const double v = ReadValue();
  if (m_dwOptions & OTS_WRAP)
    SetEditValue(v - 1 < m_dMin ? m_dMax : v - 1);
  else if (v - 1 >= m_dMin)
    SetEditValue(v - 1);
}

int CSpinnerButton::OnCreate(LPCREATESTRUCT cs) {
  if (CWnd::OnCreate(cs) == -1) return -1;
  CRect client;
  GetClientRect(&client);
  client.right -= OT_SPINNER_BUTTON_WIDTH;
  if (!m_ctlEdit.Create(WS_CHILD | WS_VISIBLE | ES_NUMBER | ES_AUTOHSCROLL, client, this, OT_SPINNER_EDIT_ID))
    return -1;
  m_ctlEdit.SetSel(0, 0);
  m_ctlEdit.SendMessage(EM_SCROLLCARET);
  m_ctlEdit.SetFont(COptionTree::GetNormalFont());
  m_ctlEdit.ModifyStyleEx(0, WS_EX_CLIENTEDGE, SWP_FRAMECHANGED);
  // Until this call the field has no owner, so notifications caused by the setup above are not
  // forwarded.
  m_ctlEdit.SetOwnerSpinner(this);
  const int delay = kv::KeyboardRepeatDelayMs(), interval = kv::KeyboardRepeatIntervalMs();
  m_nInitialDelay = delay > 0 ? delay : kDefaultRepeatDelayMs;
  m_nRepeatInterval = interval > 0 ? interval : kDefaultRepeatIntervalMs;
  return 0;
}

void CSpinnerButton::OnDestroy() {
  StopRepeat();
  if (m_ctlEdit.GetSafeHwnd()) m_ctlEdit.DestroyWindow();
  CWnd::OnDestroy();
}

// Moves and sizes can arrive before the field exists. A window narrower than the button strip
// gives a field of width 0.
void CSpinnerButton::LayoutEdit() {
  if (!m_ctlEdit.GetSafeHwnd()) return;
  CRect client;
  GetClientRect(&client);
  m_ctlEdit.SetWindowPos(nullptr, 0, 0, std::max(0, client.Width() - OT_SPINNER_BUTTON_WIDTH), client.Height(),
                         SWP_NOZORDER | SWP_SHOWWINDOW);
}

void CSpinnerButton::OnMove(int x, int y) {
  CWnd::OnMove(x, y);
  LayoutEdit();
}

void CSpinnerButton::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  LayoutEdit();
}

// Also computes the areas that PressAt tests, so hits follow the last painted layout. In a client
// of 100 by 20, both buttons span x 83 to 98; up takes y 0 to 10 and down 10 to 20.
void CSpinnerButton::OnPaint() {
  // Needed even when nothing is drawn: it validates the window, and without that paint messages
  // would keep coming.
  CPaintDC dc(this);
  if (!m_otSpinnerOption) return;
  CRect client;
  GetClientRect(&client);
  m_rcUp = CRect(client.right - OT_SPINNER_BUTTON_WIDTH, client.top, client.right - 2, client.Height() / 2);
  m_rcDown = CRect(client.right - OT_SPINNER_BUTTON_WIDTH, client.Height() / 2, client.right - 2, client.bottom);
  CBufferedDC mem(&dc, client.Size());
  mem.FillSolidRect(&client, GetSysColor(COLOR_3DFACE));
  const double v = ReadValue();
  const bool wrap = (m_dwOptions & OTS_WRAP) != 0;
  UINT up = DFCS_SCROLLUP | (m_bUpPressed ? DFCS_PUSHED : 0);
  UINT down = DFCS_SCROLLDOWN | (m_bDownPressed ? DFCS_PUSHED : 0);
  // This changes the look alone; StepUp and StepDown test the limits themselves.
  if (!wrap && v >= m_dMax) up |= DFCS_INACTIVE;
  if (!wrap && v <= m_dMin) down |= DFCS_INACTIVE;
  CRect r = m_rcUp;
  DrawFrameControl(&mem, &r, DFC_SCROLL, up);
  r = m_rcDown;
  DrawFrameControl(&mem, &r, DFC_SCROLL, down);
}

// Clearing both flags first leaves at most one button down. The press and the timer ticks both
// come through here.
void CSpinnerButton::PressAt(CPoint point) {
  m_bUpPressed = m_bDownPressed = FALSE;
  if (m_rcUp.PtInRect(point)) {
    m_bUpPressed = TRUE;
    StepUp();
  } else if (m_rcDown.PtInRect(point)) {
    m_bDownPressed = TRUE;
    StepDown();
  }
  Invalidate();
  UpdateWindow();
}

// Steps once at once, then waits the long delay. The point is stored so that ticks repeat the same
// button even when the mouse moves away.
void CSpinnerButton::OnLButtonDown(UINT flags, CPoint point) {
  m_ptPress = point;
  PressAt(point);
  // The button is held until it is released anywhere: with the mouse captured a release
  // outside the window still ends the repeat.
  SetCapture();
  kv::ControlTimers::Current().Stop(this, OT_SPINNER_TIMER_ID);
  kv::ControlTimers::Current().Start(this, OT_SPINNER_TIMER_ID, unsigned(m_nInitialDelay));
  m_bFirstDelay = TRUE;
}

void CSpinnerButton::StopRepeat() {
  kv::ControlTimers::Current().Stop(this, OT_SPINNER_TIMER_ID);
  m_bFirstDelay = FALSE;
  if (m_bUpPressed || m_bDownPressed) {
    m_bUpPressed = m_bDownPressed = FALSE;
    if (m_hWnd) {
      Invalidate();
      UpdateWindow();
    }
  }
}

// Releasing the capture leads to OnCaptureChanged, whose own StopRepeat then finds both flags
// clear and repaints nothing.
void CSpinnerButton::OnLButtonUp(UINT flags, CPoint point) {
  StopRepeat();
  if (GetCapture() == this) ReleaseCapture();
  Invalidate();
  UpdateWindow();
}

void CSpinnerButton::OnCaptureChanged(CWnd* wnd) {
  if (wnd != this) StopRepeat();
  CWnd::OnCaptureChanged(wnd);
}

// The first tick swaps the delay for the interval: with 500 and 200 ms, steps come at 0, 500, 700
// and 900 ms.
void CSpinnerButton::OnTimer(UINT_PTR id) {
  if (id != OT_SPINNER_TIMER_ID) return CWnd::OnTimer(id);
  if (m_bFirstDelay) {
    kv::ControlTimers::Current().Stop(this, OT_SPINNER_TIMER_ID);
    kv::ControlTimers::Current().Start(this, OT_SPINNER_TIMER_ID, unsigned(m_nRepeatInterval));
    m_bFirstDelay = FALSE;
  }
  PressAt(m_ptPress);
}

void CSpinnerButton::OnSetFocus(CWnd* oldWnd) {
  CWnd::OnSetFocus(oldWnd);
  OnSpinnerFocus(TRUE);
}

// Focus passing to the edit field continues the edit. Otherwise the focus flag is cleared before
// the commit, because OnDrawAttribute draws no text while it is set.
void CSpinnerButton::OnKillFocus(CWnd* newWnd) {
  CWnd::OnKillFocus(newWnd);
  if (newWnd != &m_ctlEdit) {
    OnSpinnerFocus(FALSE);
    OnSpinnerCommit();
  }
}

// SPM_COMMIT covers the case in which the edit field had the focus, and makes the same two calls
// as OnKillFocus.
BOOL CSpinnerButton::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  switch (message) {
    case SPM_COMMIT:
      OnSpinnerFocus(FALSE);
      OnSpinnerCommit();
      *result = 0;
      return TRUE;
    case SPM_REDRAW:
      Invalidate();
      UpdateWindow();
      *result = 0;
      return TRUE;
    case SPM_STEPUP:
    case SPM_STEPDOWN:
      if (message == SPM_STEPUP)
        StepUp();
      else
        StepDown();
      Invalidate();
      UpdateWindow();
      *result = 0;
      return TRUE;
    default:
      return CWnd::OnWndMsg(message, wParam, lParam, result);
  }
}

// ---- the spinner item --------------------------------------------------------------

CItemSpinner::CItemSpinner() { SetKind(OT_KIND_SPINNER); }

// The window goes while the CItem part and this class's overrides still exist; from the base
// destructor, virtual calls would not reach them.
CItemSpinner::~CItemSpinner() {
  if (GetSafeHwnd()) DestroyWindow();
}

// Fails without a tree or when the window already exists. On success the window stays hidden until
// OnActivateItem.
BOOL CItemSpinner::CreateSpinnerItem(DWORD options, double value, double minimum, double maximum) {
  COptionTree* tree = GetOptionTree();
  if (!tree || GetSafeHwnd()) return FALSE;
  const BOOL created = CreateEx(0, SpinnerClassName(), "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN,
                                GetAttributeRect(), tree->GetListWindow(), UINT(GetCtrlID()));
  if (created) {
    SetOption(options, TRUE);
    SetRange(minimum, maximum);
    SetEditValue(value);
    // Set after options, range and value, because OnPaint draws nothing while it is null.
    m_otSpinnerOption = tree;
    SetFont(COptionTree::GetNormalFont());
    PlaceOnAttribute(SWP_SHOWWINDOW);
    ShowWindow(SW_HIDE);
  }
  return created;
}

void CItemSpinner::PlaceOnAttribute(UINT extraFlags) {
  if (!GetSafeHwnd()) return;
  const CRect r = GetAttributeRect();
  SetWindowPos(nullptr, r.left, r.top, r.Width(), r.Height(), SWP_NOZORDER | SWP_NOACTIVATE | extraFlags);
}

// With focus the window itself covers the value; without it, the window is hidden and its text
// drawn instead.
void CItemSpinner::OnDrawAttribute(CDC* dc, const RECT& attribute) {
  if (m_bFocus || !m_otSpinnerOption || !GetSafeHwnd()) return;
  PlaceOnAttribute(SWP_HIDEWINDOW);
  DrawAttributeText(dc, attribute, GetEditText());
}

// SetFocus leads to OnSetFocus, which sets m_bFocus and so keeps OnDrawAttribute from hiding the
// window again.
void CItemSpinner::OnActivateItem() {
  if (!GetSafeHwnd()) return;
  PlaceOnAttribute(SWP_SHOWWINDOW);
  SetFocus();
}

// With focus the visibility is left alone, so a move does not interrupt an edit.
void CItemSpinner::OnMoveItem() { PlaceOnAttribute(m_bFocus ? 0 : SWP_HIDEWINDOW); }

void CItemSpinner::OnRefreshItem() { PlaceOnAttribute(0); }

void CItemSpinner::OnCommitItem() {
  if (GetSafeHwnd()) ShowWindow(SW_HIDE);
}

void CItemSpinner::CleanDestroyWindow() {
  if (GetSafeHwnd()) DestroyWindow();
}

void CItemSpinner::OnDeselectItem() {
  if (GetSafeHwnd()) ShowWindow(SW_HIDE);
}

void CItemSpinner::OnSpinnerCommit() { CommitChanges(); }

}  // namespace OptionTree

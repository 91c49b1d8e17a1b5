/*
 * Builds and runs the player's windows: a frame stacks a toolbar, a view and a status bar, and the
 * player itself is found through the parent chain, in the dialog. A command that reaches the frame
 * goes through its OnCmdMsg to the view's command table and acts on the player; afterwards the
 * frame refreshes the indicator and the buttons. The slider sends its value to the frame as a
 * message, while the show timer drives the view. Painting goes through a back buffer that is
 * rebuilt on a resize, and an idle player is asked by a posted message to prepare pictures in
 * advance.
 */
#include "media/MultipagePrjWndFrame.h"

#include <algorithm>
#include <cstdio>

#include "media/MultiPagePrjPlayer.h"
#include "media/MultipagePrjViewerDlg.h"
#include "platform/StringTable.h"
#include "platform/ui/PaintDC.h"
#include "ui/ToolGlyphs.h"

IMPLEMENT_DYNAMIC(CMultipagePrjToolbar, CTextToolBar)
IMPLEMENT_DYNAMIC(CMultipagePrjView, CWnd)
IMPLEMENT_DYNAMIC(CMultipagePrjWndFrame, CWnd)

namespace {

constexpr UINT kIdwToolBar = 0xE800;
constexpr UINT kIdwStatusBar = 0xE801;
constexpr UINT kIdwPaneFirst = 0xE900;
constexpr int kSliderWidth = 150;
constexpr int kSliderHeight = 20;
// The slider runs from 0 to this value, and its position is this value minus the interval in
// seconds.
constexpr int kSliderMax = 10;

// Each command's status text and tool tip, split at the line break.
const kv::StringEntry kPlayerTexts[] = {
    {ID_PLAYER_FIRST, "Zur Ersten Seite\nZur Ersten Seite"},
    {ID_PLAYER_PREV, "Zur Vorhergehenden Seite\nZur Vorhergehenden Seite"},
    {ID_PLAYER_NEXT, "Zur Nächsten Seite\nZur Nächsten Seite"},
    {ID_PLAYER_LAST, "Zur Letzten Seite\nZur Letzten Seite"},
    {ID_PLAYER_PLAY, "Play\nPlay"},
    {ID_PLAYER_PAUSE, "Pause\nPause"},
    {ID_PLAYER_STOP, "Stop\nStop"},
    {ID_PLAYER_SOUND, "Ton ein/aus\nTon ein/aus"},
    {ID_PLAYER_SPEED, "Blättergeschwindigkeit regeln\nBlättergeschwindigkeit regeln"},
    {ID_PLAYER_FULLSCREEN, "Vollbild\nVollbild"},
    {IDS_PLAYER_FULLSCREEN, "Vollbild-Anzeige"},
    {IDS_PLAYER_FULLSCREEN_CLOSE, "schließen Vollbild"},
};
const kv::StringRegistrar kPlayerRegistrar(kPlayerTexts);

// The images of toolbar 733: first, previous, next, last, play, pause, stop, sound, full
// screen.
constexpr ToolGlyph kPlayerGlyphs[] = {
    kv::kGlyphFirstPage, kv::kGlyphPreviousPage, kv::kGlyphNextPage, kv::kGlyphLastPage,
    {"................", "................", ".....#..........", ".....##.........", ".....#b#........",
     ".....#bb#.......", ".....#bbb#......", ".....#bbbb#.....", ".....#bbb#......", ".....#bb#.......",
     ".....#b#........", ".....##.........", ".....#..........", "................", "................"},
    {"................", "................", "....###..###....", "....#b#..#b#....", "....#b#..#b#....",
     "....#b#..#b#....", "....#b#..#b#....", "....#b#..#b#....", "....#b#..#b#....", "....#b#..#b#....",
     "....#b#..#b#....", "....#b#..#b#....", "....###..###....", "................", "................"},
    {"................", "................", "...##########...", "...#bbbbbbbb#...", "...#bbbbbbbb#...",
     "...#bbbbbbbb#...", "...#bbbbbbbb#...", "...#bbbbbbbb#...", "...#bbbbbbbb#...", "...#bbbbbbbb#...",
     "...#bbbbbbbb#...", "...##########...", "................", "................", "................"},
    {"................", "........#.......", ".......##....#..", "......#o#.....#.", "#####o#o#..#..#.",
     "#ooo#oo#o#..#.#.", "#ooo#oo#o#..#.#.", "#ooo#oo#o#..#.#.", "#ooo#oo#o#..#.#.", "#####o#o#..#..#.",
     "......#o#.....#.", ".......##....#..", "........#.......", "................", "................"},
    kv::kGlyphFullView,
};

}  // namespace

// ---- the toolbar ------------------------------------------------------------------------------

BOOL CMultipagePrjToolbar::Create(CWnd* parent, UINT id) {
  // The order is fixed by kSliderPlace and kFullScreenPlace, which count separators too: the speed
  // separator is entry 12 and the full-screen button entry 14. Inserting an entry before them
  // means changing both constants. The second argument of CommandButton is an index into
  // kPlayerGlyphs, 0 to 8, so the two lists must also stay in step.
  std::vector<ToolBarButton> buttons = {
      Separator(),
      CommandButton(ID_PLAYER_FIRST, 0),
      CommandButton(ID_PLAYER_PREV, 1),
      Separator(),
      CommandButton(ID_PLAYER_NEXT, 2),
      CommandButton(ID_PLAYER_LAST, 3),
      Separator(),
      CommandButton(ID_PLAYER_PLAY, 4),
      CommandButton(ID_PLAYER_PAUSE, 5),
      CommandButton(ID_PLAYER_STOP, 6),
      Separator(),
      CommandButton(ID_PLAYER_SOUND, 7, true),
      Separator(ID_PLAYER_SPEED, kSliderWidth),
      Separator(),
      CommandButton(ID_PLAYER_FULLSCREEN, 8),
  };
  // Has to be set before the vector is moved into the base class below.
  buttons[kFullScreenPlace].text = kv::LoadString(IDS_PLAYER_FULLSCREEN);
  if (!CTextToolBar::Create(parent, id, std::move(buttons), kPlayerGlyphs, int(std::size(kPlayerGlyphs))))
    return FALSE;
  // The slider is a child laid over its separator, whose place is known only once the bar has been
  // created.
  CRect place;
  GetItemRect(kSliderPlace, &place);
  if (!m_slider.Create(TBS_HORZ | TBS_TOP | TBS_AUTOTICKS | WS_CHILD | WS_VISIBLE,
                       CRect(place.left, place.top, place.left + kSliderWidth, place.top + kSliderHeight), this,
                       ID_PLAYER_SPEED))
    return FALSE;
  m_slider.SetRange(0, kSliderMax, FALSE);
  m_slider.SetLineSize(1);
  m_slider.SetPageSize(1);
  return TRUE;
}

// The slider does not move with the separator by itself, so it is put back over it after each new
// layout. Until the slider has a window there is nothing to move.
void CMultipagePrjToolbar::OnLayoutChanged() {
  if (!m_slider.GetSafeHwnd()) return;
  CRect place;
  GetItemRect(kSliderPlace, &place);
  m_slider.MoveWindow(place.left, place.top, kSliderWidth, kSliderHeight);
}

// Turns the interval into a thumb position: 3 seconds gives 10 - 3 = 7. The frame is not told,
// since the value comes from the player in the first place.
void CMultipagePrjToolbar::SetValue(int seconds) {
  if (!m_slider.GetSafeHwnd()) return;
  m_nThumb = m_slider.GetRangeMax() - seconds;
  m_slider.SetPos(m_nThumb);
}

void CMultipagePrjToolbar::OnHScroll(UINT code, UINT pos, CScrollBar* bar) {
  if (!m_slider.GetSafeHwnd()) return CTextToolBar::OnHScroll(code, pos, bar);
  // Each step counts from m_nThumb, the last position reported, and not from where the control has
  // put its thumb. From 7, TB_PAGEDOWN gives 8 and the frame is sent 10 - 8 = 2 seconds.
  int position = m_nThumb;
  switch (code) {
    case TB_LINEUP: position -= m_slider.GetLineSize(); break;
    case TB_LINEDOWN: position += m_slider.GetLineSize(); break;
    case TB_PAGEUP: position -= m_slider.GetPageSize(); break;
    case TB_PAGEDOWN: position += m_slider.GetPageSize(); break;
    case TB_THUMBPOSITION: position = int(pos); break;
    case TB_TOP: position -= 1; break;
    case TB_BOTTOM: position += 1; break;
    default: return;  // dragging reports nothing until the thumb is let go
  }
  // A step past either end is clamped back to the old position and then sends nothing.
  position = std::clamp(position, m_slider.GetRangeMin(), m_slider.GetRangeMax());
  if (position == m_nThumb) return;
  m_nThumb = position;
  m_slider.SetPos(position);
  if (CWnd* frame = GetParent()) frame->SendMessage(kPlayerIntervalMsg, 0, LPARAM(m_slider.GetRangeMax() - position));
}

// ---- the view ---------------------------------------------------------------------------------

const kv::CommandEntry<CMultipagePrjView> CMultipagePrjView::kCommands[7] = {
    {ID_PLAYER_FIRST, ID_PLAYER_PREV, &CMultipagePrjView::OnNavigate, &CMultipagePrjView::OnUpdateBack},
    {ID_PLAYER_LAST, ID_PLAYER_NEXT, &CMultipagePrjView::OnNavigate, &CMultipagePrjView::OnUpdateForward},
    {ID_PLAYER_PLAY, ID_PLAYER_PLAY, &CMultipagePrjView::OnShow, &CMultipagePrjView::OnUpdatePlay},
    {ID_PLAYER_STOP, ID_PLAYER_STOP, &CMultipagePrjView::OnShow, &CMultipagePrjView::OnUpdatePlaying},
    {ID_PLAYER_PAUSE, ID_PLAYER_PAUSE, &CMultipagePrjView::OnShow, &CMultipagePrjView::OnUpdatePlaying},
    {ID_PLAYER_SOUND, ID_PLAYER_SOUND, &CMultipagePrjView::OnSound, &CMultipagePrjView::OnUpdateSound},
    {ID_PLAYER_FULLSCREEN, ID_PLAYER_FULLSCREEN, &CMultipagePrjView::OnFullScreen, &CMultipagePrjView::OnUpdateAlways},
};

CMultipagePrjView::CMultipagePrjView() = default;

// A bitmap cannot be deleted while it is selected into a DC, so the old one goes back in before
// the members are destroyed. The player's static window is cleared only if it is still this view,
// which leaves another view's registration alone.
CMultipagePrjView::~CMultipagePrjView() {
  if (m_pBackBuffer) m_memDC.SelectObject(m_pOldBitmap);
  if (CMultiPagePrjPlayer::GetWindow() == this) CMultiPagePrjPlayer::SetWindow(nullptr);
}

CMultipagePrjWndFrame* CMultipagePrjView::GetFrame() const { return dynamic_cast<CMultipagePrjWndFrame*>(GetParent()); }

// Looked up on each call and null unless the view sits in a frame inside the viewer dialog, so
// callers have to test the result.
CMultiPagePrjPlayer* CMultipagePrjView::GetPlayer() const {
  CMultipagePrjWndFrame* frame = GetFrame();
  auto* dialog = frame ? dynamic_cast<CMultipagePrjViewerDlg*>(frame->GetParent()) : nullptr;
  return dialog ? &dialog->GetPlayer() : nullptr;
}

int CMultipagePrjView::OnCreate(LPCREATESTRUCT cs) {
  if (CWnd::OnCreate(cs) == -1) return -1;
  // Must exist before the first OnSize, which selects the back buffer into it.
  if (!m_memDC.CreateCompatibleDC(nullptr)) return -1;
  CMultiPagePrjPlayer::SetWindow(this);
  return 0;
}

void CMultipagePrjView::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  // Deselects the old bitmap before the next line deletes it.
  if (m_pBackBuffer) m_memDC.SelectObject(m_pOldBitmap);
  m_pBackBuffer = std::make_unique<CBitmap>();
  if (cx <= 0 || cy <= 0 || !m_pBackBuffer->CreateCompatibleBitmap(&m_memDC, cx, cy)) {
    // With no area or no bitmap there is no back buffer; OnPaint then draws nothing, and the next
    // resize tries again.
    m_pBackBuffer.reset();
    return;
  }
  m_pOldBitmap = m_memDC.SelectObject(m_pBackBuffer.get());
}

// Claims the erasing as done, because OnPaint covers the whole clip box from the back buffer; a
// separate erase would flicker.
BOOL CMultipagePrjView::OnEraseBkgnd(CDC*) { return TRUE; }

void CMultipagePrjView::OnPaint() {
  // Constructed before the early return below, since it validates the update region; otherwise
  // Windows would keep sending WM_PAINT.
  CPaintDC dc(this);
  CRect client, clip;
  GetClientRect(&client);
  dc.GetClipBox(&clip);
  if (!m_pBackBuffer) return;
  // The back buffer keeps the last frame: a frame of a turn repaints only what it changes.
  CMultiPagePrjPlayer* player = GetPlayer();
  if (player)
    player->Paint(&m_memDC, client, clip, GetSysColor(COLOR_BTNSHADOW));
  else
    m_memDC.FillSolidRect(&clip, GetSysColor(COLOR_BTNSHADOW));
  // Source and target coordinates are the same, as the back buffer has the size of the client
  // area.
  dc.BitBlt(clip.left, clip.top, clip.Width(), clip.Height(), &m_memDC, clip.left, clip.top, SRCCOPY);
  // With the still spread on the screen, the bitmaps of a turn are made and the sides of
  // the next turn drawn while the user looks, so that its first frame waits for neither.
  if (player && player->IsIdle() && !m_preparePosted && !player->ArePicturesReady()) {
    // Keeps several paints in a row from queuing more than one request.
    m_preparePosted = true;
    PostMessage(kPreparePicturesMsg);
  }
}

BOOL CMultipagePrjView::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message != kPreparePicturesMsg) return CWnd::OnWndMsg(message, wParam, lParam, result);
  // Cleared first, so that a later paint can ask again if the pictures are still not ready.
  m_preparePosted = false;
  CMultiPagePrjPlayer* player = GetPlayer();
  // Idle is tested again because a turn may have begun between the posting and the arrival of the
  // message.
  if (player && player->IsIdle()) player->PreparePictures();
  *result = 0;
  return TRUE;
}

void CMultipagePrjView::OnTimer(UINT_PTR id) {
  if (id != CMultiPagePrjPlayer::kShowTimer) return CWnd::OnTimer(id);
  if (CMultiPagePrjPlayer* player = GetPlayer()) player->OnShowTimer();
  // A timer tick is no WM_COMMAND, so the frame would not refresh its controls by itself here.
  if (CMultipagePrjWndFrame* frame = GetFrame()) frame->UpdateControls();
}

// Arrives only because the view's window class is registered with CS_DBLCLKS. A double-click that
// hits no page leaves the dialog open.
void CMultipagePrjView::OnLButtonDblClk(UINT flags, CPoint point) {
  CMultiPagePrjPlayer* player = GetPlayer();
  CXmlSheet* sheet = player ? player->HitTestPage(point) : nullptr;
  if (!sheet) return;
  // Kept in the player, which is a member of the dialog and so is still there when the frame's
  // windows are gone.
  player->SetChosenSheet(sheet);
  CMultipagePrjWndFrame* frame = GetFrame();
  if (auto* dialog = frame ? dynamic_cast<CMultipagePrjViewerDlg*>(frame->GetParent()) : nullptr)
    dialog->EndDialog(IDOK);
}

// Commands missing from the table fall through to CWnd.
BOOL CMultipagePrjView::OnCmdMsg(UINT id, int code, CCmdUI* cmdUI, bool probe) {
  if (kv::RouteCommand(this, kCommands, id, code, cmdUI, probe)) return TRUE;
  return CWnd::OnCmdMsg(id, code, cmdUI, probe);
}

void CMultipagePrjView::OnNavigate(UINT id) {
  CMultiPagePrjPlayer* player = GetPlayer();
  if (!player) return;
  switch (id) {
    case ID_PLAYER_FIRST: player->GoToFirst(); break;
    case ID_PLAYER_PREV: player->GoToPrevious(); break;
    case ID_PLAYER_NEXT: player->GoToNext(); break;
    case ID_PLAYER_LAST: player->GoToLast(); break;
    default: break;
  }
  Invalidate(TRUE);
}

void CMultipagePrjView::OnUpdateBack(CCmdUI* cmdUI) {
  const CMultiPagePrjPlayer* player = GetPlayer();
  cmdUI->Enable(player && player->GetCurrentIndex() > 0);
}

// With 8 sheets the forward buttons are enabled for indices 0 to 6 and disabled from 7 on.
void CMultipagePrjView::OnUpdateForward(CCmdUI* cmdUI) {
  const CMultiPagePrjPlayer* player = GetPlayer();
  cmdUI->Enable(player && player->GetCurrentIndex() < player->GetSheetCount() - 1);
}

// The command table sends only play, pause and stop here, so the last branch is stop.
void CMultipagePrjView::OnShow(UINT id) {
  CMultiPagePrjPlayer* player = GetPlayer();
  if (!player) return;
  if (id == ID_PLAYER_PLAY)
    player->StartTimer(-1);
  else if (id == ID_PLAYER_PAUSE)
    player->PauseTimer();
  else
    player->StopShow();
  Invalidate(TRUE);
}

void CMultipagePrjView::OnUpdatePlay(CCmdUI* cmdUI) {
  const CMultiPagePrjPlayer* player = GetPlayer();
  cmdUI->Enable(player && !player->IsPlaying());
}

// The opposite of OnUpdatePlay while there is a player; without one, play, pause and stop are all
// disabled.
void CMultipagePrjView::OnUpdatePlaying(CCmdUI* cmdUI) {
  const CMultiPagePrjPlayer* player = GetPlayer();
  cmdUI->Enable(player && player->IsPlaying());
}

void CMultipagePrjView::OnSound(UINT) {
  CMultiPagePrjPlayer* player = GetPlayer();
  if (!player) return;
  if (player->IsSoundOn())
    player->SoundOff();
  else
    player->SoundOn();
}

// The button stays enabled and shows the state as a check mark, unpressed if there is no player.
void CMultipagePrjView::OnUpdateSound(CCmdUI* cmdUI) {
  const CMultiPagePrjPlayer* player = GetPlayer();
  cmdUI->Enable(TRUE);
  cmdUI->SetCheck(player && player->IsSoundOn() ? 1 : 0);
}

void CMultipagePrjView::OnFullScreen(UINT) {
  CMultipagePrjWndFrame* frame = GetFrame();
  auto* dialog = frame ? dynamic_cast<CMultipagePrjViewerDlg*>(frame->GetParent()) : nullptr;
  if (!dialog) return;
  dialog->ToggleFullScreen();
  // Measured after the toggle, which has resized the frame and with it this view.
  CRect client;
  GetClientRect(&client);
  dialog->GetPlayer().SetSize(client.Size());
}

void CMultipagePrjView::OnUpdateAlways(CCmdUI* cmdUI) { cmdUI->Enable(TRUE); }

// ---- the frame --------------------------------------------------------------------------------

BOOL CMultipagePrjWndFrame::Create(CWnd* dialog, const RECT& rect) {
  // A frame that already has a window is refused, as is a missing parent.
  if (!dialog || GetSafeHwnd()) return FALSE;
  const char* cls = AfxRegisterWndClass(CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS, 0, GetSysColor(COLOR_WINDOW));
  if (!CreateEx(WS_EX_CONTROLPARENT, cls, "", WS_CHILD | WS_VISIBLE, rect, dialog, 0)) return FALSE;
  // Set last: if creation fails, PostNcDestroy must not delete the object, because the caller
  // still owns it.
  m_bAutoDelete = true;
  return TRUE;
}

void CMultipagePrjWndFrame::PostNcDestroy() {
  if (m_bAutoDelete) delete this;
}

CMultiPagePrjPlayer* CMultipagePrjWndFrame::GetPlayer() const { return m_pView ? m_pView->GetPlayer() : nullptr; }

// The view comes first because the toolbar needs it as its update target and GetPlayer goes
// through it; the status bar comes before the toolbar is linked to it. A return of -1 makes the
// frame's creation fail.
int CMultipagePrjWndFrame::OnCreate(LPCREATESTRUCT cs) {
  if (CWnd::OnCreate(cs) == -1) return -1;
  CRect client;
  GetClientRect(&client);
  auto view = std::make_unique<CMultipagePrjView>();
  const char* cls = AfxRegisterWndClass(CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS, 0, GetSysColor(COLOR_WINDOW));
  if (!view->CreateEx(0, cls, "", WS_CHILD | WS_VISIBLE, client, this, kIdwPaneFirst)) return -1;
  m_pView = view.release();
  if (!m_wndStatusBar.Create(this, kIdwStatusBar)) return -1;
  if (!m_wndToolBar.Create(this, kIdwToolBar)) return -1;
  m_wndToolBar.SetUpdateTarget(m_pView);
  m_wndToolBar.SetFlyByBar(&m_wndStatusBar);
  // The player can already be reached, since the frame has its parent dialog by now. An interval
  // of 4 seconds puts the thumb at 6.
  if (const CMultiPagePrjPlayer* player = GetPlayer()) m_wndToolBar.SetValue(player->GetInterval());
  RecalcLayout();
  return 0;
}

// Cuts the bars off the client area and gives the view the rest. With a height of 600, a toolbar
// of 40 and a status bar of 20, the view gets 540 from y = 40. The window tests let it run while
// some children do not exist yet.
void CMultipagePrjWndFrame::RecalcLayout() {
  if (!GetSafeHwnd()) return;
  CRect client;
  GetClientRect(&client);
  if (m_wndToolBar.GetSafeHwnd()) {
    m_wndToolBar.MoveWindow(client.left, client.top, client.Width(), m_wndToolBar.GetBarHeight());
    client.top += m_wndToolBar.GetBarHeight();
  }
  if (m_wndStatusBar.GetSafeHwnd()) {
    m_wndStatusBar.MoveWindow(client.left, client.bottom - m_wndStatusBar.GetBarHeight(), client.Width(),
                              m_wndStatusBar.GetBarHeight());
    client.bottom -= m_wndStatusBar.GetBarHeight();
  }
  if (m_pView && m_pView->GetSafeHwnd()) {
    m_pView->MoveWindow(client.left, client.top, client.Width(), client.Height());
    // The player draws to its own size, so it has to follow the view's.
    if (CMultiPagePrjPlayer* player = GetPlayer()) player->SetSize(client.Size());
  }
}

void CMultipagePrjWndFrame::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  RecalcLayout();
  // The second pane takes the remainder, so an odd width loses no pixel: 401 becomes 200 and 201.
  m_wndStatusBar.SetPaneWidths({cx / 2, cx - cx / 2});
}

// Index 0 is the title page. The second number is the facing page and not the total: index 3 of 10
// gives "Seite 3 / 4".
std::string CMultipagePrjWndFrame::IndicatorText(int current, int count) {
  if (current == 0) return "Titelseite";
  // Past the last spread the back cover stands alone, named as the editor names it.
  if (current >= count) return "Rückseite";
  char text[64];
  std::snprintf(text, sizeof text, "Seite %d / %d", current, current + 1);
  return text;
}

void CMultipagePrjWndFrame::UpdateControls() {
  const CMultiPagePrjPlayer* player = GetPlayer();
  if (!player) return;
  // Pane 1 is the right-hand one of the two.
  m_wndStatusBar.SetPaneText(1, IndicatorText(player->GetCurrentIndex(), player->GetSheetCount()));
  m_wndToolBar.UpdateButtons(m_pView);
}

BOOL CMultipagePrjWndFrame::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message == kPlayerIntervalMsg) {
    if (CMultiPagePrjPlayer* player = GetPlayer()) {
      // The toolbar sends 0 to 10, which fits into the low byte.
      uint8_t seconds = uint8_t(lParam & 0xFF);
      player->SetInterval(seconds);
    }
    *result = 0;
    return TRUE;
  }
  const BOOL handled = CWnd::OnWndMsg(message, wParam, lParam, result);
  // The base class has run the command by now, so the controls show the state it left behind.
  if (message == WM_COMMAND && GetSafeHwnd()) UpdateControls();
  return handled;
}

// The view is asked first, since it holds the player's command table; the frame handles only what
// the view declines.
BOOL CMultipagePrjWndFrame::OnCmdMsg(UINT id, int code, CCmdUI* cmdUI, bool probe) {
  if (m_pView && m_pView->OnCmdMsg(id, code, cmdUI, probe)) return TRUE;
  return CWnd::OnCmdMsg(id, code, cmdUI, probe);
}

/*
 * Shows one album item at a time in a borderless window over the primary screen and lets keys walk
 * through the album. Open hands over album and item before it creates the window, because OnCreate
 * runs inside CreateEx, lays out the areas and loads the first item's data. Later key presses
 * choose an item and its position and pass both to Step, which loads and repaints. Draw loads
 * nothing itself; it works from the current item, the position and the areas fixed in OnCreate.
 */
#include "media/DiaShowViewer.h"

#include <algorithm>
#include <cstdio>

#include "albums/ClipartItems.h"
#include "albums/ImageItems.h"
#include "albums/KVAlbum.h"
#include "albums/KVObj.h"
#include "albums/KVObjMgr.h"
#include "foundation/PictureInfo.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/ui/PaintDC.h"

IMPLEMENT_DYNAMIC(CDiaShowViewer, CWnd)

namespace {
constexpr char kCannotLoad[] = "Dieses Bild kann nicht geladen werden.";
// Height in pixels of the strip along the bottom edge; the picture area ends where it begins.
constexpr int kPathBand = 30;

// The item's picture drawn into `rect`: pictures of photo, background and stencil items,
// and cliparts.
void DrawItem(CKVObj* item, CDC* dc, const CRect& rect) {
  if (auto* image = dynamic_cast<CImageKVObj*>(item)) {
    if (CPictureInfo* picture = image->GetImage(); picture && picture->IsValid())
      picture->Draw(dc, rect, SRCCOPY, false);
  } else if (auto* clipart = dynamic_cast<CClipartKVObj*>(item)) {
    clipart->Draw(dc, rect);
  }
}
}  // namespace

CDiaShowViewer::CDiaShowViewer() = default;

CDiaShowViewer::~CDiaShowViewer() = default;

CDiaShowViewer* CDiaShowViewer::Open(CWnd* parent, CKVAlbum* album, CKVObj* item) {
  auto* viewer = new CDiaShowViewer;
  // The album goes first, since SetCurrentItem looks the item's position up in it.
  viewer->SetAlbum(album);
  if (item) viewer->SetCurrentItem(item);
  const char* windowClass = AfxRegisterWndClass(0);
  // The empty rectangle is enough here: OnCreate moves the window to its full size.
  if (!viewer->CreateEx(0, windowClass, "", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, CRect(), parent, 0)) {
    delete viewer;
    return nullptr;
  }
  viewer->SetFocus();
  return viewer;
}

void CDiaShowViewer::SetCurrentItem(CKVObj* item) {
  m_pCurrent = item;
  // The index counts from 0 and the position from 1. Without an album the position stays as it is.
  if (m_pAlbum) m_nPosition = m_pAlbum->GetObjIndex(item) + 1;
}

int CDiaShowViewer::OnCreate(LPCREATESTRUCT cs) {
  if (CWnd::OnCreate(cs) == -1) return -1;
  m_font.CreateFont(14, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
  const CRect desktop(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
  MoveWindow(&desktop, TRUE);
  // On a 1920 x 1080 screen the picture area runs from y 10 to 1050, the path band from 1050 to
  // 1080, the title from x 10 to 480 and the counter from 1440 to 1910.
  m_imageRect = CRect(desktop.left, 10, desktop.right, desktop.bottom - kPathBand);
  m_pathRect = CRect(desktop.left, desktop.bottom - kPathBand, desktop.right, desktop.bottom);
  // The title at the left and the counter at the right of the path's band, a quarter of
  // the width each, so a path of usual length stays clear of both.
  const int quarter = desktop.Width() / 4;
  m_titleRect = CRect(desktop.left + 10, m_pathRect.top, desktop.left + quarter, desktop.bottom);
  m_counterRect = CRect(desktop.right - quarter, m_pathRect.top, desktop.right - 10, desktop.bottom);
  if (m_pAlbum && !m_pCurrent) {
    m_pCurrent = m_pAlbum->GetFirstObj();
    m_nPosition = 1;
  }
  if (m_pCurrent) m_pCurrent->LoadData();
  return 0;
}

CRect CDiaShowViewer::PictureRect(int width, int height) const {
  // Guards the divisions below; Draw takes the empty result as a picture it cannot show.
  if (width <= 0 || height <= 0) return CRect();
  const int areaWidth = m_imageRect.Width();
  const int areaHeight = m_imageRect.Height();
  // The 1.0 keeps small pictures at their own size. In an area of 1920 x 1040 starting at y 10, a
  // picture of 3840 x 1040 gets scale 0.5, becomes 1920 x 520 and starts at y 270.
  const double scale = std::min({1.0, double(areaWidth) / width, double(areaHeight) / height});
  const int w = int(width * scale);
  const int h = int(height * scale);
  const int left = m_imageRect.left + (areaWidth - w) / 2;
  const int top = m_imageRect.top + (areaHeight - h) / 2;
  return CRect(left, top, left + w, top + h);
}

// Draw fills the whole client area itself, so erasing first would only add flicker.
BOOL CDiaShowViewer::OnEraseBkgnd(CDC*) { return TRUE; }

void CDiaShowViewer::OnPaint() {
  CPaintDC dc(this);
  Draw(dc);
}

void CDiaShowViewer::Draw(CDC& dc) {
  CRect client;
  GetClientRect(&client);
  dc.FillSolidRect(&client, kBackground);
  // An item without a size cannot be fitted: it counts as one that did not load.
  const CRect picture = m_pCurrent ? PictureRect(m_pCurrent->GetWidth(), m_pCurrent->GetHeight()) : CRect();
  const bool shown = m_pCurrent && m_pCurrent->IsDataLoaded() && !picture.IsRectEmpty();
  if (shown) DrawItem(m_pCurrent, &dc, picture);
  CFont* oldFont = dc.SelectObject(&m_font);
  const COLORREF oldColor = dc.SetTextColor(m_textColor);
  const int oldMode = dc.SetBkMode(TRANSPARENT);
  constexpr unsigned kCentred = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
  if (m_pCurrent) {
    // DrawText may change the rectangle it is given, so the stored areas are passed as copies.
    CRect title = m_titleRect;
    dc.DrawText(m_pCurrent->GetTitle(), &title, kCentred);
    CRect path = m_pathRect;
    const CKVObjMgr* objects = CKVObjMgr::Instance();
    dc.DrawText(objects ? objects->GetObjFilePath(m_pCurrent) : m_pCurrent->GetFilePath(), &path, kCentred);
  }
  if (m_pAlbum) {
    char counter[64];
    std::snprintf(counter, sizeof counter, "Bild %d von %d", m_nPosition, m_pAlbum->GetObjCount());
    CRect area = m_counterRect;
    dc.DrawText(counter, &area, kCentred);
  }
  // Also reached when there is no current item at all.
  if (!shown) {
    CRect middle = client;
    dc.DrawText(kCannotLoad, &middle, kCentred);
  }
  // The device context gets its former state back before it is released, so m_font is not left
  // selected in it.
  dc.SetBkMode(oldMode);
  dc.SetTextColor(oldColor);
  dc.SelectObject(oldFont);
}

void CDiaShowViewer::Step(CKVObj* item, int position) {
  m_pCurrent = item;
  m_nPosition = position;
  if (m_pCurrent) m_pCurrent->LoadData();
  // RDW_UPDATENOW paints before the call returns. Without a window only the item and position
  // change.
  if (m_hWnd) RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

void CDiaShowViewer::ShowNext() {
  if (!m_pAlbum) return;
  // With no next item the last one is taken together with the album's count, so the counter does
  // not run past the end.
  if (CKVObj* next = m_pAlbum->GetNextObj(m_pCurrent))
    Step(next, m_nPosition + 1);
  else
    Step(m_pAlbum->GetLastObj(), m_pAlbum->GetObjCount());
}

void CDiaShowViewer::ShowPrevious() {
  if (!m_pAlbum) return;
  if (CKVObj* previous = m_pAlbum->GetPrevObj(m_pCurrent))
    Step(previous, m_nPosition - 1);
  else
    Step(m_pAlbum->GetFirstObj(), 1);
}

void CDiaShowViewer::ShowFirst() {
  if (!m_pAlbum) return;
  // An empty album leaves the position unchanged.
  Step(m_pAlbum->GetFirstObj(), m_pAlbum->GetObjCount() > 0 ? 1 : m_nPosition);
}

void CDiaShowViewer::ShowLast() {
  if (!m_pAlbum) return;
  const int count = m_pAlbum->GetObjCount();
  Step(m_pAlbum->GetLastObj(), count > 0 ? count : m_nPosition);
}

void CDiaShowViewer::OnKeyDown(UINT vk, UINT repeat, UINT flags) {
  switch (vk) {
    // Closing is posted, not done here, because the object deletes itself with its window and this
    // handler must return first.
    case VK_ESCAPE: PostMessage(WM_CLOSE); return;
    case VK_RIGHT: ShowNext(); return;
    case VK_LEFT: ShowPrevious(); return;
    case VK_UP: ShowFirst(); return;
    case VK_DOWN: ShowLast(); return;
    default: CWnd::OnKeyDown(vk, repeat, flags);
  }
}

void CDiaShowViewer::OnLButtonDown(UINT, CPoint) { PostMessage(WM_CLOSE); }

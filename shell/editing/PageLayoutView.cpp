/*
 * Paints the skin background through an off-screen bitmap, keeps the scroll width equal to the
 * window width, and opens a popup menu chosen from the application mode.
 */
#include "shell/editing/PageLayoutView.h"

#include "albums/KVObjMgr.h"
#include "platform/gfx/GdiObjects.h"
#include "platform/ui/Menu.h"
#include "shell/app/InterfaceMgr.h"

IMPLEMENT_DYNAMIC(CPageLayoutView, CXMLScrollView)

namespace {
enum : UINT { kMenuTemplates = 637, kMenuFamilies = 536, kMenuWizard = 638 };
}  // namespace

void CPageLayoutView::Register() {
  CInterfaceMgr::RegisterView(kViewName, [] { return new CPageLayoutView; });
}

UINT CPageLayoutView::ContextMenuFor(int appMode, bool authoring) {
  if (appMode == APPMODE_SELECT_TEMPLATE && authoring) return kMenuTemplates;
  if (appMode == APPMODE_SELECT_FAMILY && authoring) return kMenuFamilies;
  if (appMode == APPMODE_WIZARD) return kMenuWizard;
  return 0;
}

int CPageLayoutView::OnCreate(LPCREATESTRUCT cs) {
  if (CXMLScrollView::OnCreate(cs) == -1) return -1;
  // Replaces the 1000 by 1000 default. The height of 100 then stays, since OnSize changes only the
  // width: a 640 by 480 client gives 640 by 100.
  docSize_ = CSize(100, 100);
  SetScrollSizes(MM_TEXT, docSize_);
  return 0;
}

void CPageLayoutView::OnSize(UINT type, int cx, int cy) {
  CXMLScrollView::OnSize(type, cx, cy);
  docSize_.cx = cx;
  SetScrollSizes(MM_TEXT, docSize_);
}

void CPageLayoutView::OnDraw(CDC* dc) {
  CRect client;
  GetClientRect(&client);
  if (client.IsRectEmpty()) return;
  // Drawn aside and copied in one go, so the view never flickers.
  CDC memory;
  CBitmap bitmap;
  // Without the off-screen bitmap the base class draws straight to the window.
  if (!memory.CreateCompatibleDC(dc) || !bitmap.CreateCompatibleBitmap(dc, client.Width(), client.Height())) {
    CXMLScrollView::OnDraw(dc);
    return;
  }
  CBitmap* old = memory.SelectObject(&bitmap);
  DrawZone(&memory, client);
  const CPoint scrolled = GetScrollPosition();
  // Copying to the scroll position cancels the scrolled origin of the view's DC: scrolled down by
  // 40, the copy starts at y = 40, which is the window's top edge.
  dc->BitBlt(scrolled.x, scrolled.y, client.Width(), client.Height(), &memory, 0, 0, SRCCOPY);
  // The bitmap is destroyed before the memory DC, and GDI does not delete a bitmap that is still
  // selected.
  memory.SelectObject(old);
}

void CPageLayoutView::OnContextMenu(CWnd*, CPoint screenPoint) {
  const CKVObjMgr* objects = CKVObjMgr::Instance();
  // Without an interface manager the mode is APPMODE_NONE, and without an object manager authoring
  // counts as off.
  const UINT id = ContextMenuFor(g_pInterfaceMgr ? g_pInterfaceMgr->GetAppMode() : APPMODE_NONE,
                                 objects && objects->IsAuthoringMode());
  if (id == 0) return;
  CMenu menu;
  if (!menu.LoadMenu(id)) return;
  if (CMenu* popup = menu.GetSubMenu(0))
    popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, screenPoint.x, screenPoint.y, this);
}

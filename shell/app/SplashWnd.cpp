#include "shell/app/SplashWnd.h"

#include "platform/ui/UiThread.h"
#include "shell/app/InterfaceMgr.h"

IMPLEMENT_DYNAMIC(CSplashWnd, CXMLDibWnd)

CSplashThread* g_pSplashThread = nullptr;

CSplashWnd::CSplashWnd() : owner_(new CWnd) {}

CSplashWnd::~CSplashWnd() {
  // We may be on our way out inside our own destruction, which the owner's would run
  // again: the owner goes once we are gone.
  CWnd* owner = owner_;
  auto finish = [owner] {
    if (owner->GetSafeHwnd()) owner->DestroyWindow();
    delete owner;
  };
  if (!kv::PostToUiThread(finish)) finish();
}

bool CSplashWnd::Create() {
  owner_->CreateEx(0, AfxRegisterWndClass(0), "splash", WS_POPUP, 0, 0, 0, 0, nullptr, 0);
  const int width = kv::skin::CoordAttr(GetSkinNode(), "width", 0);
  const int height = kv::skin::CoordAttr(GetSkinNode(), "height", 0);
  CreateEx(0, AfxRegisterWndClass(0, LoadCursor(IDC_ARROW)), "", WS_POPUP | WS_VISIBLE, 0, 0, width, height,
           owner_->GetSafeHwnd(), 0);
  return true;
}

int CSplashWnd::OnCreate(LPCREATESTRUCT cs) {
  if (CXMLDibWnd::OnCreate(cs) == -1) return -1;
  // Centred on the screen: the owner is an invisible helper, nothing to centre on.
  CRect rect;
  GetWindowRect(&rect);
  const int x = (GetSystemMetrics(SM_CXSCREEN) - rect.Width()) / 2;
  const int y = (GetSystemMetrics(SM_CYSCREEN) - rect.Height()) / 2;
  SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  return 0;
}

void CSplashWnd::OnClose() {
  // The user cannot close the splash; start-up closes it when it is done.
  if (closeAllowed_) CXMLDibWnd::OnClose();
}

CSplashThread::~CSplashThread() { CloseSplash(); }

bool CSplashThread::InitInstance() {
  if (!g_pInterfaceMgr) return false;
  CXMLDibWnd* wnd = g_pInterfaceMgr->CreateSkinWindow("splashwnd");
  auto* splash = dynamic_cast<CSplashWnd*>(wnd);
  if (!splash) {
    delete wnd;
    return false;
  }
  splash->Create();
  if (!splash->GetSafeHwnd()) {
    // Never had a window: it cannot have deleted itself.
    delete splash;
    return false;
  }
  splash_ = splash;
  hwnd_ = splash->GetSafeHwnd();
  // Painted at once, so that the pause after it only waits.
  splash->UpdateWindow();
  splash->ShowPaintedNow();
  return true;
}

void CSplashThread::CloseSplash() {
  // The window object deletes itself with its window: ask by handle whether it lives.
  if (!splash_ || !IsWindow(hwnd_)) {
    splash_ = nullptr;
    return;
  }
  splash_->AllowClose();
  splash_->SendMessage(WM_CLOSE);
  splash_ = nullptr;
  hwnd_ = nullptr;
}

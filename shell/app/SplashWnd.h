#pragma once
// The splash picture shown while start-up loads its data: the skin's "splashwnd" class,
// centred on the screen at the skin's size. The user cannot close it; start-up allows
// the close when it is done.
//
// Widgets live on the user-interface thread only, so the splash runs there too: the
// "thread" object is the splash's keeper on the main thread, and start-up keeps the
// splash painted by running the event loop during its pause.
#include "platform/ui/Wnd.h"
#include "ui/XMLDibWnd.h"

class CSplashWnd : public CXMLDibWnd {
  DECLARE_DYNAMIC(CSplashWnd)

 public:
  CSplashWnd();
  ~CSplashWnd() override;

  // The invisible owner window, then the splash itself as a visible pop-up at the
  // skin's "width" and "height", centred.
  bool Create();
  using CXMLDibWnd::Create;
  void AllowClose() { closeAllowed_ = true; }
  bool IsCloseAllowed() const { return closeAllowed_; }

 protected:
  int OnCreate(LPCREATESTRUCT cs) override;
  void OnClose() override;

 private:
  CWnd* owner_;  // the invisible owner; destroyed after us
  bool closeAllowed_ = false;
};

class CSplashThread {
 public:
  CSplashThread() = default;
  ~CSplashThread();
  CSplashThread(const CSplashThread&) = delete;
  CSplashThread& operator=(const CSplashThread&) = delete;

  // Makes and shows the splash window; false when the skin's class cannot be made.
  bool InitInstance();
  // Allows the close and closes the splash; nothing when there is none (any more).
  void CloseSplash();
  CSplashWnd* GetSplashWnd() const { return splash_; }

 private:
  CSplashWnd* splash_ = nullptr;  // deletes itself with its window
  HWND hwnd_ = nullptr;
};

// The running splash, or null.
extern CSplashThread* g_pSplashThread;

#pragma once
// Screen changes as the window system reports them to a top-level window.
#include "platform/ui/Wnd.h"

namespace kv::ui {

// From now until the window is gone it gets WM_DISPLAYCHANGE (wParam the bits per pixel,
// lParam the width and height in device pixels) whenever the primary screen changes its
// size or another screen becomes the primary one.
void WatchDisplayChanges(CWnd* wnd);

}  // namespace kv::ui

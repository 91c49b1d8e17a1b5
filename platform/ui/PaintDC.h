#pragma once
// Device contexts of windows. A window keeps its client area's pixels; a paint
// context (inside WM_PAINT) draws on them clipped to the area that needs painting, and
// a client context draws on them at any time, for trackers, rubber bands and XOR
// feedback: what it draws shows as soon as the context is released.
#include "platform/gfx/DeviceContext.h"
#include "platform/ui/Wnd.h"

class CPaintDC : public CDC {
 public:
  explicit CPaintDC(CWnd* wnd);
  ~CPaintDC() override;
  PAINTSTRUCT m_ps{};

 private:
  CWnd* wnd_;
};

class CClientDC : public CDC {
 public:
  explicit CClientDC(CWnd* wnd);
  ~CClientDC() override;

 private:
  CWnd* wnd_;
};

// The whole window would include its border; the program only ever draws inside.
class CWindowDC : public CClientDC {
 public:
  explicit CWindowDC(CWnd* wnd) : CClientDC(wnd) {}
};

// A memory context over a bitmap of `size` pixels, compatible with `target`: paint code
// draws its whole picture into it, and the destructor copies the picture onto `target`
// at (0, 0) in one block, so that nothing flickers.
class CBufferedDC : public CDC {
 public:
  CBufferedDC(CDC* target, CSize size);
  ~CBufferedDC() override;
  CBufferedDC(const CBufferedDC&) = delete;
  CBufferedDC& operator=(const CBufferedDC&) = delete;

 private:
  CDC* target_;
  CSize size_;
  CBitmap bitmap_;
  CBitmap* oldBitmap_ = nullptr;
};

namespace kv {
// A device context on a window's pixels (the client area) that shows what it drew
// when it is deleted. Used by the layer for owner drawing.
std::unique_ptr<CDC> MakeWindowDC(CWnd* wnd);
}  // namespace kv

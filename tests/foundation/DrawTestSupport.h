#pragma once
// Memory device contexts for the drawing tests: a plain canvas and one whose device
// refuses transfers above a size and records what it was asked to draw.
#include <memory>
#include <vector>

#include "platform/gfx/DeviceContext.h"
#include "platform/ui/Wnd.h"

namespace kv::test {

// Fonts and widgets share one application object; the widget one is made first.
inline void EnsureDrawingApplication() { kv::EnsureUiApplication(); }

// A memory device that refuses transfers wider or higher than a limit, as printer
// drivers do, and notes every transfer it was asked for (in device pixels).
class RefusingTarget : public kv::MemoryTarget {
 public:
  RefusingTarget(int maxWidth, int maxHeight) : maxWidth_(maxWidth), maxHeight_(maxHeight) {}
  bool AcceptsBlit(const RECT& r) const override {
    const bool ok = r.right - r.left <= maxWidth_ && r.bottom - r.top <= maxHeight_;
    (ok ? accepted : refused).push_back(CRect(r));
    return ok;
  }
  mutable std::vector<CRect> accepted;
  mutable std::vector<CRect> refused;

 private:
  int maxWidth_, maxHeight_;
};

struct DrawCanvas {
  CDC dc;
  CBitmap bitmap;
  RefusingTarget* target = nullptr;  // owned by dc when set

  // `maxBlit` 0: an ordinary memory context.
  DrawCanvas(int width, int height, COLORREF fill = RGB(255, 255, 255), int maxBlitWidth = 0,
             int maxBlitHeight = 0) {
    EnsureDrawingApplication();
    if (maxBlitWidth > 0) {
      auto t = std::make_unique<RefusingTarget>(maxBlitWidth, maxBlitHeight);
      target = t.get();
      dc.AttachTarget(std::move(t));
    } else {
      dc.CreateCompatibleDC(nullptr);
    }
    bitmap.CreateCompatibleBitmap(&dc, width, height);
    dc.SelectObject(&bitmap);
    dc.FillSolidRect(0, 0, width, height, fill);
    if (target) {
      target->accepted.clear();
      target->refused.clear();
    }
  }
  COLORREF At(int x, int y) {
    dc.Flush();
    return bitmap.GetPixel(x, y);
  }
};

}  // namespace kv::test

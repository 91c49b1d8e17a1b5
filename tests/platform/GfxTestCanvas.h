#pragma once
// A memory device context with its own bitmap, for the drawing tests.
#include <QApplication>

#include "platform/gfx/DeviceContext.h"

namespace kv::test {

// The drawing layer would make a QGuiApplication of its own on first use of a font;
// this program also shows widgets, so it makes the full application object first,
// as the program itself does.
inline void EnsureTestApplication() {
  static int argc = 1;
  static char name[] = "test_platform";
  static char* argv[] = {name, nullptr};
  if (!QCoreApplication::instance()) new QApplication(argc, argv);  // lives for the whole run
}

struct Canvas {
  CDC dc;
  CBitmap bitmap;
  Canvas(int width, int height, COLORREF fill = RGB(255, 255, 255)) {
    EnsureTestApplication();
    dc.CreateCompatibleDC(nullptr);
    bitmap.CreateCompatibleBitmap(&dc, width, height);
    dc.SelectObject(&bitmap);
    RECT all{0, 0, width, height};
    CBrush brush(fill);
    dc.FillRect(&all, &brush);
  }
  COLORREF At(int x, int y) const { return bitmap.GetPixel(x, y); }
  // Bounding box of the pixels that differ from `background` (empty when none).
  RECT Ink(COLORREF background = RGB(255, 255, 255)) const {
    RECT box{bitmap.Width(), bitmap.Height(), 0, 0};
    for (int y = 0; y < bitmap.Height(); ++y)
      for (int x = 0; x < bitmap.Width(); ++x)
        if (At(x, y) != background) {
          box.left = std::min<int32_t>(box.left, x);
          box.top = std::min<int32_t>(box.top, y);
          box.right = std::max<int32_t>(box.right, x + 1);
          box.bottom = std::max<int32_t>(box.bottom, y + 1);
        }
    if (box.right == 0) box = RECT{0, 0, 0, 0};
    return box;
  }
};

}  // namespace kv::test

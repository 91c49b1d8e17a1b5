#pragma once
// Helpers of the page-object tests: a side that counts what objects tell it, an editing
// view over a memory bitmap, and pixel access to memory bitmaps.
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "editor/FillEffect.h"
#include "pageobjects/DrawObjSheet.h"
#include "pageobjects/DrawObjView.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/PaintTarget.h"

namespace kv::test {

class CountingSheet : public kv::DrawObjSheet {
 public:
  void SetModified(bool modified) override {
    this->modified = modified;
    ++modifiedCalls;
  }
  void AddFillEffectRef(const CFillEffectData& data) override { ++fillRefs[data.type]; }
  void ReleaseFillEffectRef(const CFillEffectData& data) override { --fillRefs[data.type]; }
  CFillEffect* FindFillEffect(const CFillEffectData&) override { return nullptr; }
  kv::SharedPictureHost* GetSharedPictureHost() override { return nullptr; }

  bool modified = false;
  int modifiedCalls = 0;
  std::map<int, int> fillRefs;
};

// A device of its own resolution (`dpi` pixels per inch), such as a printer: a memory
// bitmap filled white.
struct DeviceCanvas {
  DeviceCanvas(int dpi, int width, int height) {
    dc.AttachTarget(std::make_unique<kv::MemoryTarget>(dpi, dpi));
    bitmap.CreateCompatibleBitmap(&dc, width, height);
    dc.SelectObject(&bitmap);
    dc.FillSolidRect(0, 0, width, height, 0xFFFFFF);
  }
  CDC dc;
  CBitmap bitmap;
};

// The pixels of a canvas's bitmap, rows from the top, 32 bits each; empty when they cannot
// be read.
inline std::vector<uint32_t> PixelRows(CDC& dc, CBitmap& bitmap) {
  dc.Flush();
  BITMAPINFOHEADER format{};
  format.biSize = sizeof format;
  format.biWidth = bitmap.Width();
  format.biHeight = -bitmap.Height();
  format.biPlanes = 1;
  format.biBitCount = 32;
  format.biCompression = BI_RGB;
  std::vector<uint32_t> pixels(size_t(bitmap.Width()) * size_t(bitmap.Height()));
  if (bitmap.GetDIBits(0, bitmap.Height(), pixels.data(), format) != bitmap.Height()) pixels.clear();
  return pixels;
}

// A memory bitmap filled white, drawn on one to one in document units.
class MemoryCanvas {
 public:
  MemoryCanvas(int width, int height) {
    dc.CreateCompatibleDC(nullptr);
    bitmap.CreateCompatibleBitmap(&dc, width, height);
    dc.SelectObject(&bitmap);
    dc.FillSolidRect(0, 0, width, height, 0xFFFFFF);
  }
  COLORREF Pixel(int x, int y) {
    dc.Flush();
    return bitmap.GetPixel(x, y);
  }
  std::vector<COLORREF> Pixels() {
    dc.Flush();
    std::vector<COLORREF> all;
    for (int y = 0; y < bitmap.Height(); ++y)
      for (int x = 0; x < bitmap.Width(); ++x) all.push_back(bitmap.GetPixel(x, y));
    return all;
  }

  CDC dc;
  CBitmap bitmap;
};

// The ink (pixels other than white) of a canvas inside and outside the box of half sizes
// `a` and `b` about (cx, cy) turned counter-clockwise on the page by `degrees`: with
// `ellipse` the ellipse inscribed in it (10 % to spare), else the box (a pixel to spare).
struct TurnedShapeInk {
  int inside = 0;
  int outside = 0;
};
inline TurnedShapeInk InkAroundTurnedShape(MemoryCanvas& canvas, double cx, double cy, double a, double b,
                                           double degrees, bool ellipse) {
  canvas.dc.Flush();
  const double t = degrees * 3.14159265358979 / 180;
  TurnedShapeInk ink;
  for (int y = 0; y < canvas.bitmap.Height(); ++y)
    for (int x = 0; x < canvas.bitmap.Width(); ++x) {
      if (canvas.bitmap.GetPixel(x, y) == 0xFFFFFF) continue;
      // Turned back clockwise (y grows downwards).
      const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
      const double u = dx * std::cos(t) - dy * std::sin(t), v = dx * std::sin(t) + dy * std::cos(t);
      const bool in = ellipse ? (u * u) / (a * a) + (v * v) / (b * b) <= 1.1
                              : std::abs(u) <= a + 1 && std::abs(v) <= b + 1;
      ++(in ? ink.inside : ink.outside);
    }
  return ink;
}

class CanvasView : public kv::DrawObjView {
 public:
  explicit CanvasView(MemoryCanvas& canvas) : canvas_(canvas) {}
  CPoint GetPageOrigin() const override { return origin; }
  CPoint& DragStart() override { return dragStart; }
  bool IsTracking() const override { return tracking; }
  CDC* GetTrackerDC() override { return &canvas_.dc; }
  void ReleaseTrackerDC(CDC*) override {}
  void InvalidateDrawObj(CDrawObj*) override { ++invalidations; }

  CPoint origin;
  CPoint dragStart{kv::kNoDragStart, kv::kNoDragStart};
  bool tracking = true;
  int invalidations = 0;

 private:
  MemoryCanvas& canvas_;
};

}  // namespace kv::test

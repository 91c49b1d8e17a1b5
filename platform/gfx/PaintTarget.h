#pragma once
// What a device context draws on. A target hands the painter a Qt paint device and
// answers the device's capabilities; memory bitmaps are the target built here, and
// windows, printers and PDF files add their own targets beside it (the window layer
// paints a widget inside its paint event, a printer target wraps the print device).
// Only forward declarations of Qt classes appear here, so callers stay free of Qt.
#include "platform/gfx/GdiDefs.h"

class QPaintDevice;
class QImage;
class CBitmap;

namespace kv {

class PaintTarget {
 public:
  virtual ~PaintTarget() = default;

  // The device a painter opens; null while there is nothing to draw on.
  virtual QPaintDevice* PaintDevice() = 0;
  // The target's pixels when they can be read back (memory bitmaps): GetPixel, the
  // source side of BitBlt and StretchBlt. Null for devices that cannot be read.
  virtual QImage* Pixels() { return nullptr; }
  // Size of the drawing surface in device pixels.
  virtual CSize SizePx() const = 0;
  // Where device pixel (0, 0) lies on the paint device: a printer's device context starts
  // at the corner of the area its printer can print, inside the unprintable margin.
  virtual CPoint PaintOrigin() const { return CPoint(0, 0); }
  // Pixels per inch.
  virtual int DpiX() const { return 96; }
  virtual int DpiY() const { return 96; }
  // GetDeviceCaps: the default answers from size and resolution (a raster display;
  // HORZSIZE/VERTSIZE in whole millimetres, no unprintable margin).
  virtual int GetDeviceCaps(int index) const;
  // Printer drivers may refuse a transfer band that is too large; a refused bitmap
  // transfer reports GDI_ERROR and draws nothing. Memory bitmaps accept everything.
  virtual bool AcceptsBlit(const RECT& deviceRect) const { return true; }
  // Whether the painter's raster combinations (AND, OR, XOR, NOT) work on this device.
  // Raster devices do; vector devices (PDF, print spool) draw them as plain copies.
  virtual bool SupportsRasterOps() const { return true; }
};

// The target of a memory device context: the bitmap selected into it.
class MemoryTarget : public PaintTarget {
 public:
  MemoryTarget(int dpiX = 96, int dpiY = 96) : dpiX_(dpiX), dpiY_(dpiY) {}
  QPaintDevice* PaintDevice() override;
  QImage* Pixels() override;
  CSize SizePx() const override;
  int DpiX() const override { return dpiX_; }
  int DpiY() const override { return dpiY_; }

  CBitmap* Bitmap() const { return bitmap_; }
  void SetBitmap(CBitmap* bitmap) { bitmap_ = bitmap; }

 private:
  int dpiX_;
  int dpiY_;
  CBitmap* bitmap_ = nullptr;
};

// Screen resolution used for memory contexts made without a reference device. The
// program lays out its windows for 96 pixels per inch, whatever the monitor says.
constexpr int kScreenDpi = 96;

}  // namespace kv

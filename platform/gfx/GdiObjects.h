#pragma once
// Drawing objects selected into a device context: pens, brushes, fonts and device
// bitmaps. A device context copies what it needs from a pen, brush or font when it is
// selected; a bitmap is drawn into while it is selected (and is taken out of its
// device context automatically when it is destroyed first).
#include <memory>

#include "platform/gfx/GdiDefs.h"

class CDC;

class CGdiObject {
 public:
  enum class Kind { Pen, Brush, Font, Bitmap };
  explicit CGdiObject(Kind kind) : kind_(kind) {}
  virtual ~CGdiObject() = default;
  CGdiObject(const CGdiObject&) = delete;
  CGdiObject& operator=(const CGdiObject&) = delete;

  Kind GetKind() const { return kind_; }
  bool IsValid() const { return valid_; }
  virtual bool DeleteObject() {
    valid_ = false;
    return true;
  }

 protected:
  bool valid_ = false;

 private:
  Kind kind_;
};

class CPen : public CGdiObject {
 public:
  CPen() : CGdiObject(Kind::Pen) {}
  // width in logical units; 0 draws one device pixel wide. Wider pens are drawn solid
  // whatever dash style they ask for, as the old interface did.
  CPen(uint32_t style, int width, COLORREF color) : CPen() { CreatePen(style, width, color); }
  bool CreatePen(uint32_t style, int width, COLORREF color);
  bool CreatePenIndirect(const LOGPEN* logPen);
  bool GetLogPen(LOGPEN* logPen) const;
  const LOGPEN& Data() const { return lp_; }

 private:
  LOGPEN lp_{PS_SOLID, {0, 0}, 0};
};

class CBitmap;

class CBrush : public CGdiObject {
 public:
  CBrush();
  ~CBrush() override;
  explicit CBrush(COLORREF color) : CBrush() { CreateSolidBrush(color); }
  bool CreateSolidBrush(COLORREF color);
  bool CreateHatchBrush(int hatchStyle, COLORREF color);
  // The brush keeps its own copy of the bitmap; patterns repeat from device (0, 0).
  bool CreatePatternBrush(const CBitmap* bitmap);
  // BS_SOLID, BS_NULL and BS_HATCHED (a pattern needs a bitmap).
  bool CreateBrushIndirect(const LOGBRUSH* logBrush);
  bool GetLogBrush(LOGBRUSH* logBrush) const;
  bool DeleteObject() override;
  const LOGBRUSH& Data() const { return lb_; }

  struct Pattern;
  // The shared pattern image of a BS_PATTERN brush, null for other styles.
  std::shared_ptr<const Pattern> GetPattern() const { return pattern_; }

 private:
  LOGBRUSH lb_{BS_SOLID, 0, 0};
  std::shared_ptr<const Pattern> pattern_;
};

class CFont : public CGdiObject {
 public:
  CFont() : CGdiObject(Kind::Font) {}
  bool CreateFontIndirect(const LOGFONT* logFont);
  // `faceUtf8` may be empty (the family bits of pitchAndFamily choose then).
  bool CreateFont(int height, int width, int escapement, int orientation, int weight,
                  uint8_t italic, uint8_t underline, uint8_t strikeOut, uint8_t charSet,
                  uint8_t outPrecision, uint8_t clipPrecision, uint8_t quality,
                  uint8_t pitchAndFamily, std::string_view faceUtf8);
  // Size in tenths of a point, converted with the vertical resolution of `dc`
  // (the screen when null): height = -(size * LOGPIXELSY / 720), rounded.
  bool CreatePointFont(int sizeTenthsPt, std::string_view faceUtf8, CDC* dc = nullptr);
  int GetLogFont(LOGFONT* logFont) const;
  const LOGFONT& Data() const { return lf_; }

 private:
  LOGFONT lf_{};
};

// A device bitmap of 32-bit colour pixels (the form every target draws in).
class CBitmap : public CGdiObject {
 public:
  CBitmap();
  ~CBitmap() override;

  // A bitmap of the given size, every pixel black (as a compatible bitmap starts).
  // `dc` is accepted for the familiar call form; all bitmaps have the same format.
  bool CreateCompatibleBitmap(CDC* dc, int width, int height);
  bool CreateBitmap(int width, int height);
  // A bitmap made from a packed bitmap: header, colour table (or masks) at
  // info + biSize, rows at `bits` (bottom-up unless biHeight is negative).
  bool CreateFromDib(const BITMAPINFO* info, const void* bits);
  bool DeleteObject() override;

  int Width() const;
  int Height() const;
  CSize GetSize() const { return CSize(Width(), Height()); }
  int GetBitmap(BITMAP* info) const;

  // Copies rows into `bits` in the layout `format` describes: 24 or 32 bits, BI_RGB,
  // biWidth equal to the bitmap's width; rows bottom-up for a positive biHeight,
  // top-down for a negative one, each padded to 4 bytes. Rows are counted in the
  // order of `format` from `startScan`. Returns the number of rows copied, 0 on a
  // format it cannot write.
  int GetDIBits(int startScan, int scanLines, void* bits, const BITMAPINFOHEADER& format) const;
  // Reads a pixel directly (0x00BBGGRR), CLR_INVALID outside.
  COLORREF GetPixel(int x, int y) const;

  struct Impl;
  Impl* GetImpl() const { return impl_.get(); }

 private:
  friend class CDC;
  std::unique_ptr<Impl> impl_;
};

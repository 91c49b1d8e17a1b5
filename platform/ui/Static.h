#pragma once
// Static controls (class "STATIC"): text, frames, rectangles, bitmaps and owner-drawn
// statics. Without SS_NOTIFY a static is transparent to the mouse (clicks reach the
// window below); with it, clicks are reported as STN_CLICKED and STN_DBLCLK.
#include "platform/ui/Wnd.h"

class CBitmap;

constexpr UINT STM_SETIMAGE = 0x0172;
constexpr UINT STM_GETIMAGE = 0x0173;
constexpr UINT IMAGE_BITMAP = 0;
constexpr UINT IMAGE_ICON = 1;

class CStatic : public CWnd {
  DECLARE_DYNAMIC(CStatic)

 public:
  using CWnd::Create;
  BOOL Create(const char* text, DWORD style, const RECT& rect, CWnd* parent, UINT id = 0xFFFF);
  // The bitmap stays the caller's; the static shows it until another is set.
  CBitmap* SetBitmap(CBitmap* bitmap) {
    return reinterpret_cast<CBitmap*>(SendMessage(STM_SETIMAGE, IMAGE_BITMAP, LPARAM(bitmap)));
  }
  CBitmap* GetBitmap() const { return reinterpret_cast<CBitmap*>(SendMessage(STM_GETIMAGE, IMAGE_BITMAP)); }
  virtual void DrawItem(LPDRAWITEMSTRUCT draw) {}

 protected:
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
};

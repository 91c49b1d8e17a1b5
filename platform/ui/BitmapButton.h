#pragma once
// A button drawn with up to four bitmap resources: normal, pressed, focused and
// disabled (an owner-drawn button).
#include <memory>

#include "platform/gfx/GdiObjects.h"
#include "platform/ui/Button.h"

class CBitmapButton : public CButton {
  DECLARE_DYNAMIC(CBitmapButton)

 public:
  // Resource names; all but the first may be null. FALSE when one named is missing.
  BOOL LoadBitmaps(const char* normal, const char* selected = nullptr, const char* focus = nullptr,
                   const char* disabled = nullptr);
  BOOL LoadBitmaps(UINT normal, UINT selected = 0, UINT focus = 0, UINT disabled = 0);
  // The button takes the size of its normal bitmap.
  void SizeToContent();
  void DrawItem(LPDRAWITEMSTRUCT draw) override;

  std::unique_ptr<CBitmap> m_bitmap;
  std::unique_ptr<CBitmap> m_bitmapSel;
  std::unique_ptr<CBitmap> m_bitmapFocus;
  std::unique_ptr<CBitmap> m_bitmapDisabled;
};

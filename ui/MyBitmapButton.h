#pragma once
// Bitmap buttons of irregular shape, a spin button that tells its parent when the mouse
// is let go. The bitmap button counts presses only inside its hit region and reaches its
// parent only through a posted WM_COMMAND: notification code 0 for the left button, 5
// for the right.
#include <memory>
#include <string>

#include "platform/gfx/Region.h"
#include "platform/ui/BitmapButton.h"
#include "platform/ui/SpinButtonCtrl.h"

class CMyBitmapButton : public CBitmapButton {
  DECLARE_DYNAMIC(CMyBitmapButton)

 public:
  CMyBitmapButton();
  ~CMyBitmapButton() override;

  // Copies of the shapes: the window region (handed to the window), the clip region and
  // the hit region.
  void SetRegions(const CRgn* shape, const CRgn* hit, BOOL redraw);
  // Names of the normal, pressed, focus and disabled bitmaps; the last three may be null.
  BOOL LoadBitmaps(const char* normal, const char* selected = nullptr, const char* focus = nullptr,
                   const char* disabled = nullptr);
  // The button bitmaps: 24-bit images of the program's resources; null when missing.
  static std::unique_ptr<CBitmap> LoadBitmapResource(const char* name);
  void DrawItem(LPDRAWITEMSTRUCT draw) override;

  // The position of the item in the zoom menu (menu 532) that stands for `zoom` percent.
  static int ZoomMenuPosition(int zoom);
  // The layout editing view and its zoom, once the editor exists (right-click menus and
  // keys go there).
  static void SetLayoutViewAccess(CWnd* (*view)(), int (*zoom)());

 protected:
  BOOL OnEraseBkgnd(CDC* dc) override;
  void OnMouseMove(UINT flags, CPoint point) override;
  void OnLButtonDown(UINT flags, CPoint point) override;
  void OnLButtonUp(UINT flags, CPoint point) override;
  void OnRButtonDown(UINT flags, CPoint point) override;
  void OnRButtonUp(UINT flags, CPoint point) override;
  void OnKeyDown(UINT vk, UINT repeat, UINT flags) override;

 private:
  bool InHitArea(CPoint point) const;
  void Released(CPoint point, UINT code);

  BOOL m_bMouseDown = FALSE;
  bool m_hasRegions = false;
  CRgn m_clipRegion;
  CRgn m_hitRegion;
};

class CCustomSpinButtonCtrl : public CSpinButtonCtrl {
  DECLARE_DYNAMIC(CCustomSpinButtonCtrl)

 public:
  static constexpr UINT kReleasedMessage = WM_USER + 5000;

 protected:
  void OnLButtonUp(UINT flags, CPoint point) override;
};

#pragma once
// Two small windows the program keeps: a slider with one thumb over a gradient
// background, and a stand-in window for resizing the main window.
#include <memory>
#include <string>

#include "platform/gfx/DeviceContext.h"
#include "platform/ui/Wnd.h"
#include "ui/SliderButton.h"

constexpr UINT IDC_SLIDER_THUMB = 1000;

class CSliderWnd : public CWnd, public CSliderButtonHost {
 public:
  CSliderWnd();
  ~CSliderWnd() override;

  CDC* GetMemDC() { return m_pMemDC.get(); }
  CDC* GetBackgroundDC() override { return GetMemDC(); }
  void SetPos(int pos);
  void OffsetPos(int delta);
  int GetPos() const;
  void SetRange(int low, int high);
  bool CreateThumb();
  CSliderButton* GetThumb() { return m_pThumb.get(); }

 protected:
  int OnCreate(LPCREATESTRUCT cs) override;
  void OnDestroy() override;
  void OnPaint() override;
  BOOL OnEraseBkgnd(CDC* dc) override { return TRUE; }

 private:
  std::unique_ptr<CDC> m_pMemDC;
  std::unique_ptr<CBitmap> m_pBitmap;
  CBitmap* m_pOldBitmap = nullptr;
  std::unique_ptr<CSliderButton> m_pThumb;
};

// Stands in for the main window while it is resized: created as a pop-up owned by the
// main window, it takes the main window's place on the first mouse move and closes.
// Made with `new`; deletes itself after its window is destroyed.
class CResizeWnd : public CWnd {
 public:
  CResizeWnd() = default;
  ~CResizeWnd() override;

  BOOL DrawCorners(const std::string& topLeft, const std::string& topRight, const std::string& bottomRight,
                   const std::string& bottomLeft);
  CDC* GetMemDC() { return m_pMemDC.get(); }

 protected:
  int OnCreate(LPCREATESTRUCT cs) override;
  void OnDestroy() override;
  void OnPaint() override;
  BOOL OnEraseBkgnd(CDC* dc) override { return TRUE; }
  void OnMouseMove(UINT flags, CPoint point) override;
  void OnNcLButtonDown(UINT hitTest, CPoint screenPoint) override;
  void PostNcDestroy() override { delete this; }

 private:
  void ReleaseMemory();

  CRect m_rcMainWnd;
  std::unique_ptr<CBitmap> m_pBitmap;
  CBitmap* m_pOldBitmap = nullptr;
  std::unique_ptr<CDC> m_pMemDC;
};

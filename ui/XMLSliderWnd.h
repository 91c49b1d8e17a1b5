#pragma once
// The skinned slider of a "sliderwnd" element: a skinned window with a thumb that reports
// its position with WM_HSCROLL or WM_VSCROLL (code 5 with the position, the slider's
// window) to the notification window, or to the parent when none is set.
#include "ui/XMLDibWnd.h"

class CXMLSliderButton;

class CXMLSliderWnd : public CXMLDibWnd {
  DECLARE_DYNAMIC(CXMLSliderWnd)

 public:
  static CXMLSliderWnd* CreateFromNode(CWnd* parent, const XmlElement& element);

  void SetRange(int minimum, int maximum);
  int GetPos() const;
  // Moves the thumb and tells the parent; a position outside the range only clamps the
  // thumb's value.
  void SetPos(int position);
  // Null: the parent is told.
  void SetNotifyWindow(CWnd* wnd) { notifyWnd_ = wnd; }
  bool IsVertical() const { return vertical_; }
  CXMLSliderButton* GetThumb() const { return thumb_; }

  CWnd* CreateControlFromNode(const XmlElement& element, BOOL asChild) override;

 protected:
  int OnCreate(LPCREATESTRUCT cs) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  CXMLSliderButton* thumb_ = nullptr;
  bool vertical_ = false;
  int rangeMin_ = 0;
  int rangeMax_ = 100;
  int pos_ = 0;
  CWnd* notifyWnd_ = nullptr;
};

#pragma once
// The skinned scroll bar: a skinned window with a decrement arrow (auto-repeat button 1001),
// an increment arrow (1002) and a thumb. It keeps its own range and position and tells its
// parent about the user's actions with WM_HSCROLL or WM_VSCROLL: code 6 and 7 (sent) for
// the arrows, code 5 with the position and the bar's window (posted) for the thumb and for
// a press on the track, which moves the thumb there at once.
#include "ui/XMLDibWnd.h"

class CXMLSliderButton;
class CXMLTimerBitmapButton;

// The thumb of a "sliderbutton" element, shared by the scroll bar and the slider window.
CXMLSliderButton* CreateSliderButtonFromNode(CWnd* parent, const XmlElement& element);
// The same, entered in the host's child list; null when it cannot be made.
CXMLSliderButton* AdoptSliderButton(CXMLDibWnd* host, const XmlElement& element);

class CXMLScrollBar : public CXMLDibWnd {
  DECLARE_DYNAMIC(CXMLScrollBar)

 public:
  static constexpr int kDecrementId = 1001;
  static constexpr int kIncrementId = 1002;
  static constexpr UINT kArrowDecrementCode = 6;
  static constexpr UINT kArrowIncrementCode = 7;

  static CXMLScrollBar* CreateFromNode(const XmlElement& element, CWnd* parent);
  ~CXMLScrollBar() override;

  void SetRange(int minimum, int maximum);
  void GetRange(int& minimum, int& maximum) const {
    minimum = rangeMin_;
    maximum = rangeMax_;
  }
  // Keeps the position as given; the thumb stops at the ends of its range.
  void SetPos(int position);
  int GetPos() const { return pos_; }
  bool IsVertical() const { return vertical_; }
  CXMLSliderButton* GetThumb() const { return thumb_; }

  BOOL ApplyLayoutFunction(const CSize& parentSkinSize, const CSize& parentNewSize) override;
  CWnd* CreateControlFromNode(const XmlElement& element, BOOL asChild) override;

 protected:
  int OnCreate(LPCREATESTRUCT cs) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnLButtonDown(UINT flags, CPoint point) override;
  // A bar given another size (its list's, its frame's) moves its thumb within the new
  // track.
  void OnLayoutChanged() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void UpdatePixelRange(int barWidth, int barHeight);
  UINT ScrollMessage() const { return vertical_ ? WM_VSCROLL : WM_HSCROLL; }

  CXMLTimerBitmapButton* decrement_ = nullptr;
  CXMLTimerBitmapButton* increment_ = nullptr;
  CXMLSliderButton* thumb_ = nullptr;
  bool vertical_ = false;
  int rangeMin_ = 0;
  int rangeMax_ = 100;
  int pos_ = 0;
  // Set while the factory creates the window: a creation that fails after WM_NCCREATE
  // destroys the window, and with it this object.
  bool* deletedFlag_ = nullptr;
};

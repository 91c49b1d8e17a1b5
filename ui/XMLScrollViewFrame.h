#pragma once
// The skinned window that hosts one scroll view with up to two skinned scroll bars and
// two rulers. It lays the view out right of and below the shown rulers (the bars lie
// over the view's edges, as the skin places them), keeps bars and rulers in step with
// the view, and passes the view the presses, moves and scroll messages it gets itself.
#include <functional>
#include <string>

#include "ui/XMLDibWnd.h"

class CXMLRulerWnd;
class CXMLScrollBar;
class CXMLScrollView;

class CXMLScrollViewFrame : public CXMLDibWnd {
  DECLARE_DYNAMIC(CXMLScrollViewFrame)

 public:
  CXMLScrollViewFrame() = default;
  ~CXMLScrollViewFrame() override;

  CXMLScrollView* GetView() const;
  CXMLRulerWnd* GetRuler(bool vertical) const;
  // Shows or hides the rulers and lays out again; nothing when they already are so.
  void ShowRulers(bool show);
  bool AreRulersShown() const { return rulersShown_; }
  // The bar of an axis (0 horizontal, 1 vertical), null for another axis.
  CXMLScrollBar* GetScrollBar(int axis) const;
  void GetScrollBarVisibility(bool& horizontal, bool& vertical) const;
  // Shows the bar of an axis whose maximum is at least 1 and gives it the range
  // 0 .. maximum and the position; then lays out.
  void UpdateScrollBars(int horizontalMax, int verticalMax, CPoint position);
  // The view right of the vertical and below the horizontal ruler, when they show.
  void RecalcLayout();
  CPoint GetViewOrigin() const { return viewOrigin_; }

  // Where the rulers' zero lies in the view's client area.
  void SetRulerOffset(int x, int y);
  void UpdateRulerOffsets();
  void SetRulerScrollPos(int x, int y);
  // Tick steps in document units, and pixels per document unit.
  void SetRulerZoom(int horizontal, int vertical);
  void SetRulerUnitScale(double horizontal, double vertical);
  // Marks a point of the view's client area on the rulers.
  void ShowMousePosition(CPoint viewPoint);

  // Builds the view of a "scrollview" element; nothing else.
  CWnd* CreateWindowFromNode(const XmlElement& element) override;

  // Views by the name of their kind (the element's "class"); a new, not yet created
  // view or null. The interface manager installs its own.
  using ViewFactory = std::function<CXMLScrollView*(const std::string& name)>;
  static void SetViewFactory(ViewFactory factory);

 protected:
  int OnCreate(LPCREATESTRUCT cs) override;
  void OnLButtonDown(UINT flags, CPoint point) override;
  void OnLButtonUp(UINT flags, CPoint point) override;
  void OnMouseMove(UINT flags, CPoint point) override;
  void OnHScroll(UINT code, UINT pos, CScrollBar* bar) override;
  void OnVScroll(UINT code, UINT pos, CScrollBar* bar) override;
  void OnSize(UINT type, int cx, int cy) override;
  void OnShowWindow(BOOL show, UINT status) override;

 private:
  // Whether a child is still ours (children delete themselves with their windows).
  bool HoldsChild(const CWnd* child) const;
  // A rectangle of a child in our client coordinates.
  CRect ChildRect(CWnd* child) const;

  CXMLRulerWnd* hRuler_ = nullptr;
  CXMLRulerWnd* vRuler_ = nullptr;
  CXMLScrollBar* hBar_ = nullptr;
  CXMLScrollBar* vBar_ = nullptr;
  CXMLScrollView* view_ = nullptr;
  bool rulersShown_ = true;
  CPoint rulerOffset_;
  CPoint viewOrigin_;
};

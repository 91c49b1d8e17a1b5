#pragma once
// The base of every scrolling view of the program. It keeps the scroll state of a
// scroll view but never shows the window's own bars: the skinned bars and rulers of its
// frame (CXMLScrollViewFrame, always its parent) show that state and drive it. Its skin
// element's zones are the background, laid out over the whole scrollable size.
// Lengths are pixels. The view deletes its own object when its window is gone.
#include "foundation/Xml.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ToolTipCtrl.h"
#include "ui/XMLWndData.h"

class CXMLScrollBar;
class CXMLScrollViewFrame;

class CXMLScrollView : public CScrollView, public CXMLWndData {
  DECLARE_DYNAMIC(CXMLScrollView)

 public:
  // Arrow steps of the skinned bars, in pixels.
  static constexpr int kArrowStepPx = 5;

  CXMLScrollView() = default;
  ~CXMLScrollView() override;

  // The frame was resized: take its new size at (0, 0); the frame then places us.
  virtual BOOL ApplyLayoutFunction(const CSize& oldParentSize, const CSize& newParentSize);
  // Brings the frame's skinned bars in line with the scroll state.
  virtual void UpdateSkinScrollBars();
  // The scrollable size in pixels.
  virtual void SetViewSize(int width, int height);
  virtual BOOL CreateControls();
  // The base view makes nothing of its skin element's children.
  virtual CWnd* CreateControlFromNode(const XmlElement&, BOOL) { return nullptr; }
  // Presses and releases on the frame outside the view, and the frame being shown.
  virtual void OnFrameLButtonDown(UINT, CPoint) {}
  virtual void OnFrameLButtonUp(UINT, CPoint) {}
  virtual void OnFrameShowWindow(BOOL, UINT) {}

  // Scrolls to a point, limited to the scrollable range; tells the rulers, not the bars.
  void ScrollToPosition(POINT point);
  // The frame's bar of an axis (0 horizontal, 1 vertical); null for another axis or
  // without a frame.
  CXMLScrollBar* GetFrameScrollBar(int axis) const;
  CXMLScrollViewFrame* GetFrame() const;
  CToolTipCtrl& GetToolTipCtrl() { return toolTip_; }

  BOOL OnScrollBy(CSize amount, BOOL doScroll = TRUE) override;
  // True for each skinned bar of the frame that shows.
  void CheckScrollBars(BOOL& hasHorzBar, BOOL& hasVertBar) const override;
  BOOL PreTranslateMessage(MSG* msg) override;

 protected:
  friend class CXMLScrollViewFrame;

  void OnDraw(CDC* dc) override;
  bool ShowsOwnScrollBars() const override { return false; }
  bool CanScrollAxis(int bar) const override;

  int OnCreate(LPCREATESTRUCT cs) override;
  BOOL OnEraseBkgnd(CDC* dc) override;
  void OnNcDestroy() override;
  void OnHScroll(UINT code, UINT pos, CScrollBar* bar) override;
  void OnVScroll(UINT code, UINT pos, CScrollBar* bar) override;
  void OnMouseMove(UINT flags, CPoint point) override;
  BOOL OnMouseWheel(UINT flags, short delta, CPoint screenPoint) override;

 private:
  // The codes of the skinned bars: 5 thumb moved, 6 and 7 the arrows; false for others.
  bool ScrollBySkinCode(UINT code, UINT pos, bool vertical);

  CToolTipCtrl toolTip_;
};

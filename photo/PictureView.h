#pragma once
// "pictureview": the scrolling view of picture editing. It shows the current picture of
// the application's photo project at a zoom in percent, centred in a grey area with a
// margin of at least 100 pixels on each side, optionally under a grid. View
// coordinates are the scrollable area's pixels; picture coordinates the photo's.
#include "ui/XMLScrollView.h"

class CPictureView : public CXMLScrollView {
  DECLARE_DYNAMIC(CPictureView)

 public:
  static constexpr const char* kViewName = "pictureview";
  // The zoom request of the zoom box and of the main window (WM_USER+322): wParam 0 with
  // the zoom in lParam, or 1 + the line of the zoom box.
  static constexpr UINT kMsgSetZoom = WM_USER + 322;
  // lParam of the request for the best fit.
  static constexpr int kBestFit = 100000;
  static constexpr int kZoomLevels[22] = {kBestFit, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100,
                                          110, 120, 130, 140, 150, 175, 200, 225, 250, 300, 400};

  CPictureView() = default;
  ~CPictureView() override = default;

  int GetZoom() const { return m_nZoom; }
  // A different zoom is stored and laid out; the zoom box is not told.
  void SetZoom(int zoom);
  // Stores the zoom and lets the zoom box show it.
  void SetZoomAndUpdateBox(int zoom);
  // Places the picture and sets the scroll size and the rulers.
  void RecalcLayout();
  // The zoom that fits the picture with its margins into a window of that size.
  static int BestFitZoom(const CSize& window, const CSize& picture);
  // The origin (and far margin) of one axis for a client length and a scaled length.
  static int AxisOrigin(int client, int scaled) { return client - 200 < scaled ? 100 : (client - scaled) / 2; }
  // The device pixels one picture pixel step is made of at a zoom: zoom / gcd(zoom, 100).
  static int PixelStep(int zoom);

  CPoint GetPictureOrigin() const { return m_origin; }
  CPoint ClientToView(CPoint point) const;
  CPoint ViewToClient(CPoint point) const;
  CPoint ViewToPicture(CPoint point) const;
  CPoint PictureToView(CPoint point) const;
  CRect PictureRectToView(const CRect& rect) const;

  // One zoom step in keeping the picture point under the client point, or out about
  // the centre; a step that changes nothing beeps.
  void ZoomIn(CPoint clientPoint);
  void ZoomOut();
  static int ZoomStep(int zoom, bool in);

  // Saves a copy of the current picture to a file the user names in the save-picture
  // dialog, in the size, depth and quality chosen there. The photo's history stays.
  void SavePictureAs();
  // Whether there is a picture that SavePictureAs could write.
  bool CanSavePicture() const;

  bool IsGridShown() const { return m_bGrid; }
  void ToggleGrid();
  bool AreRulersShown() const { return m_bRulers; }
  void ToggleRulers();

 protected:
  void OnDraw(CDC* dc) override;
  BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
  void OnSize(UINT type, int cx, int cy) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  // Mouse and keys go to the current photo tool; the timer moves the region's outline.
  int OnCreate(LPCREATESTRUCT cs) override;
  void OnLButtonDown(UINT flags, CPoint point) override;
  void OnMouseMove(UINT flags, CPoint point) override;
  void OnLButtonUp(UINT flags, CPoint point) override;
  void OnKeyDown(UINT key, UINT repeat, UINT flags) override;
  void OnKeyUp(UINT key, UINT repeat, UINT flags) override;
  BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) override;
  void OnTimer(UINT_PTR id) override;

 private:
  void OnZoomRequest(WPARAM wParam, LPARAM lParam);
  // The new zoom keeping the picture point under the client point where it is.
  void ZoomAbout(int zoom, CPoint anchor);
  void DrawGrid(CDC* dc, const CSize& picture) const;

  CPoint m_origin{100, 100};
  CSize m_margin{100, 100};
  int m_nZoom = 40;
  bool m_bGrid = false;
  bool m_bRulers = false;
  int m_nOutlineTick = 0;
};

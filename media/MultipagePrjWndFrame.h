#pragma once
// The windows of the book player inside its dialog: a frame with the toolbar (turning,
// the show with its speed slider, sound and full screen), the view that paints the
// player through a back buffer, and the status bar with the page indicator.
#include <memory>
#include <string>

#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/GdiObjects.h"
#include "platform/ui/CmdUI.h"
#include "platform/ui/SliderCtrl.h"
#include "platform/ui/Wnd.h"
#include "ui/PaneStatusBar.h"
#include "ui/TextToolBar.h"

class CMultiPagePrjPlayer;
class CMultipagePrjWndFrame;

// Commands of the player's toolbar.
enum : UINT {
  ID_PLAYER_FIRST = 32931,
  ID_PLAYER_PREV = 32932,
  ID_PLAYER_LAST = 32934,
  ID_PLAYER_NEXT = 32935,
  ID_PLAYER_FULLSCREEN = 32945,
  ID_PLAYER_PLAY = 32960,
  ID_PLAYER_STOP = 32961,
  ID_PLAYER_SOUND = 32964,
  ID_PLAYER_PAUSE = 32965,
  ID_PLAYER_SPEED = 492,
  ID_PLAYER_INDICATOR = 493,
  IDS_PLAYER_FULLSCREEN = 337,
  IDS_PLAYER_FULLSCREEN_CLOSE = 338,
};
// To the frame: a new interval of the show, seconds, in the low 8 bits of lParam.
constexpr UINT kPlayerIntervalMsg = WM_USER + 2;
// To the view, posted once the still spread is on the screen: the player makes the bitmaps
// of a turn ready.
constexpr UINT kPreparePicturesMsg = WM_USER + 3;

// The toolbar with the speed slider on its separator 492. The slider shows 10 minus the
// interval, so moving it right makes the show faster.
class CMultipagePrjToolbar : public CTextToolBar {
  DECLARE_DYNAMIC(CMultipagePrjToolbar)

 public:
  static constexpr int kSliderPlace = 12;
  static constexpr int kFullScreenPlace = 14;

  BOOL Create(CWnd* parent, UINT id);
  void SetValue(int seconds);
  CSliderCtrl& GetSlider() { return m_slider; }

 protected:
  void OnHScroll(UINT code, UINT pos, CScrollBar* bar) override;
  void OnLayoutChanged() override;

 private:
  CSliderCtrl m_slider;
  int m_nThumb = 0;
};

class CMultipagePrjView : public CWnd {
  DECLARE_DYNAMIC(CMultipagePrjView)

 public:
  CMultipagePrjView();
  ~CMultipagePrjView() override;
  // The player of the dialog that holds the view's frame.
  CMultiPagePrjPlayer* GetPlayer() const;
  BOOL OnCmdMsg(UINT id, int code, CCmdUI* cmdUI, bool probe) override;

 protected:
  int OnCreate(LPCREATESTRUCT cs) override;
  void OnSize(UINT type, int cx, int cy) override;
  BOOL OnEraseBkgnd(CDC* dc) override;
  void OnPaint() override;
  void OnTimer(UINT_PTR id) override;
  void OnLButtonDblClk(UINT flags, CPoint point) override;
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  void PostNcDestroy() override { delete this; }

 private:
  void OnNavigate(UINT id);
  void OnUpdateBack(CCmdUI* cmdUI);
  void OnUpdateForward(CCmdUI* cmdUI);
  void OnShow(UINT id);
  void OnUpdatePlay(CCmdUI* cmdUI);
  void OnUpdatePlaying(CCmdUI* cmdUI);
  void OnSound(UINT id);
  void OnUpdateSound(CCmdUI* cmdUI);
  void OnFullScreen(UINT id);
  void OnUpdateAlways(CCmdUI* cmdUI);
  CMultipagePrjWndFrame* GetFrame() const;

  static const kv::CommandEntry<CMultipagePrjView> kCommands[7];
  CDC m_memDC;
  std::unique_ptr<CBitmap> m_pBackBuffer;
  CBitmap* m_pOldBitmap = nullptr;
  // The player is asked to make its pictures of a turn ready, and has not yet been.
  bool m_preparePosted = false;
};

class CMultipagePrjWndFrame : public CWnd {
  DECLARE_DYNAMIC(CMultipagePrjWndFrame)

 public:
  CMultipagePrjWndFrame() = default;
  using CWnd::Create;
  // A visible child of `dialog` over `rect`; the frame deletes itself with its window.
  BOOL Create(CWnd* dialog, const RECT& rect);

  CMultipagePrjView* GetView() const { return m_pView; }
  CMultipagePrjToolbar& GetToolBar() { return m_wndToolBar; }
  CPaneStatusBar& GetStatusBar() { return m_wndStatusBar; }
  CMultiPagePrjPlayer* GetPlayer() const;
  // The indicator and the buttons follow the player.
  void UpdateControls();
  static std::string IndicatorText(int current, int count);

 protected:
  int OnCreate(LPCREATESTRUCT cs) override;
  void OnSize(UINT type, int cx, int cy) override;
  BOOL OnEraseBkgnd(CDC* dc) override { return TRUE; }
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  BOOL OnCmdMsg(UINT id, int code, CCmdUI* cmdUI, bool probe) override;
  void PostNcDestroy() override;

 private:
  void RecalcLayout();

  CMultipagePrjToolbar m_wndToolBar;
  CPaneStatusBar m_wndStatusBar{2};
  CMultipagePrjView* m_pView = nullptr;  // deletes itself with its window
  bool m_bAutoDelete = false;
};

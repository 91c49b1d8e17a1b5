#pragma once
// A check box drawn from a strip of six box pictures (checked, unchecked, checked and
// pressed, unchecked and pressed, checked and disabled, unchecked and disabled) with a
// label in "tahoma", on a fixed background colour. It keeps its own check state and
// paints one ready-made picture of the whole control per state.
#include <memory>
#include <string>

#include "platform/gfx/GdiObjects.h"
#include "platform/ui/Button.h"

class CCheckBox : public CButton {
  DECLARE_DYNAMIC(CCheckBox)

 public:
  CCheckBox(UINT bitmapId, int boxSize);
  ~CCheckBox() override;
  void SetLabel(const std::string& label);
  void SetBackgroundColor(COLORREF color);
  // The state picture shown now (0..5, see above).
  int GetImage() const { return m_nImage; }
  BOOL IsChecked() const { return m_bChecked; }

  BOOL PreTranslateMessage(MSG* msg) override;
  void DrawItem(LPDRAWITEMSTRUCT) override {}

 protected:
  void PreSubclassWindow() override;
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  void OnPaint() override;
  BOOL OnEraseBkgnd(CDC* dc) override;
  void OnEnable(BOOL enable) override;
  void OnKeyDown(UINT vk, UINT repeat, UINT flags) override;
  void OnKeyUp(UINT vk, UINT repeat, UINT flags) override;
  void OnLButtonDblClk(UINT flags, CPoint point) override;
  void OnLButtonDown(UINT flags, CPoint point) override;
  void OnMouseMove(UINT flags, CPoint point) override;
  void OnLButtonUp(UINT flags, CPoint point) override;
  void OnSetFocus(CWnd* oldWnd) override;
  void OnKillFocus(CWnd* newWnd) override;

 private:
  CRect Band() const;
  void RebuildImages(CDC* reference);
  void DrawLabel(CDC* dc, int state, int width);
  void ShowImage(int image);
  void DrawFocusFrame(bool forced);
  bool Pressed() const { return (m_bTracking && m_bInside) || (!m_bTracking && m_bSpaceDown); }
  int PlainImage() const { return m_bChecked ? 0 : 1; }
  int PressedImage() const { return m_bChecked ? 2 : 3; }

  bool m_bBoxRight = false;
  bool m_bDisabled = false;
  bool m_bChecked = false;
  int m_nImage = 1;
  int m_nBoxSize;
  COLORREF m_crBackground = RGB(197, 196, 195);
  std::unique_ptr<CBrush> m_brBackground;
  std::unique_ptr<CBitmap> m_strip;
  std::unique_ptr<CBitmap> m_images[6];
  bool m_bInside = false;
  bool m_bSpaceDown = false;
  bool m_bTracking = false;
  std::unique_ptr<CFont> m_font;
  std::string m_strLabel;
  int m_nRowHeight = 0;
  bool m_bRebuild = true;
  bool m_bFocused = false;
  bool m_bFrameDrawn = false;  // the focus frame's last drawn state, kept per control
  CRect m_rcText;
};

#pragma once
// A combo box whose closed face is painted from two bitmap resources: a background and
// a drop-down button whose bitmap holds the normal face in its left half and the pressed
// face in its right half. The selected text shows in a text area; list items are
// painted in the colours given.
#include <memory>
#include <string>

#include "platform/gfx/GdiObjects.h"
#include "platform/ui/ComboBox.h"

class CBitmapComboBox : public CComboBox {
 public:
  CBitmapComboBox(UINT textFormat, COLORREF textColor);
  ~CBitmapComboBox() override;

  void SetBitmapName(const std::string& name) { m_strBitmapName = name; }
  BOOL SubclassBitmapCombo(UINT id, CWnd* parent);
  BOOL LoadBitmaps(const std::string& backgroundName, const std::string& buttonName);
  std::unique_ptr<CBitmap> LoadDIBResource(const std::string& name);
  void SetRects(RECT background, RECT text, RECT button);
  void SetColors(COLORREF background, COLORREF focusItem, COLORREF selectedItem);
  void SetItemTextColor(COLORREF color) { m_crText = color; }
  void SetLogFont(const LOGFONT& font) { m_lf = font; }
  HWND GetEditWnd() const { return m_hEdit; }
  BOOL IsButtonPressed() const { return m_bButtonPressed; }

  void DrawItem(LPDRAWITEMSTRUCT draw) override;
  void MeasureItem(LPMEASUREITEMSTRUCT measure) override;

 protected:
  int OnCreate(LPCREATESTRUCT cs) override;
  void OnDestroy() override;
  void OnPaint() override;
  BOOL OnEraseBkgnd(CDC* dc) override { return TRUE; }
  void OnLButtonDown(UINT flags, CPoint point) override;
  void OnLButtonUp(UINT flags, CPoint point) override;
  void OnMouseMove(UINT flags, CPoint point) override;
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 private:
  void RepaintButton();

  LOGFONT m_lf{};
  std::string m_strBitmapName;
  CRect m_rcBackground;
  CRect m_rcText;
  CRect m_rcButton;
  std::unique_ptr<CFont> m_editFont;
  HWND m_hEdit = nullptr;
  COLORREF m_crText;
  UINT m_nTextFormat;
  COLORREF m_crBackground = RGB(255, 255, 255);
  COLORREF m_crSelectedItem = RGB(128, 128, 128);
  COLORREF m_crFocusItem = RGB(255, 255, 255);
  BOOL m_bButtonPressed = FALSE;
  std::unique_ptr<CBitmap> m_bmpBackground;
  std::unique_ptr<CBitmap> m_bmpButton;
};

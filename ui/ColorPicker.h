#pragma once
// The colour picker: a small owner-drawn button with a colour swatch and a drop-down
// arrow. A click opens the palette (CColorPopup); the picker reports to the window that
// contains it with WM_USER+1002 when the palette opens, WM_USER+1001 for every entry
// the palette points at, and WM_USER+1003 followed by WM_USER+1004 (a colour chosen) or
// WM_USER+1005 (cancelled, the initial colour) when it closes; the colour in the first
// parameter, the picker's control id in the second.
#include <string>

#include "platform/ui/Button.h"
#include "platform/ui/ControlTextRoom.h"
#include "ui/ColorPopup.h"

class CDataExchange;

class CColorPickerCtrl : public CButton, public kv::ui::OwnTextRoom {
  DECLARE_DYNCREATE(CColorPickerCtrl)

 public:
  CColorPickerCtrl();
  ~CColorPickerCtrl() override;

  // The colour of the current slot (1: text colour, otherwise background colour).
  COLORREF GetColor() const;
  void SetColor(COLORREF color);
  COLORREF GetBackgroundColor() const { return m_crColourBk; }
  void SetBackgroundColor(COLORREF color);
  COLORREF GetTextColor() const { return m_crColourText; }
  void SetTextColor(COLORREF color);
  void SetSelectionMode(int slot) { m_nSelectionMode = slot; }
  int GetSelectionMode() const { return m_nSelectionMode; }
  void SetTrackSelection(BOOL track) { m_bTrackSelection = track; }
  BOOL GetTrackSelection() const { return m_bTrackSelection; }
  // Texts of the palette's default and custom entries; null or empty: no entry.
  void SetDefaultText(const char* text);
  void SetCustomText(const char* text);
  BOOL IsPopupActive() const { return m_bActive; }
  CRect GetArrowRect() const { return m_ArrowRect; }

  void DrawItem(LPDRAWITEMSTRUCT draw) override;
  // Pixels of the default entry's text that do not fit beside the arrow (0: it shows
  // whole), measured in the font the picker draws it in.
  int DefaultTextOverflowPx();
  int OwnTextOverflowPx() override { return DefaultTextOverflowPx(); }

 protected:
  void PreSubclassWindow() override;
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  void SetWindowSize();
  void OnClicked();

  BOOL m_bActive = FALSE;
  BOOL m_bTrackSelection = FALSE;
  COLORREF m_crColourBk;
  COLORREF m_crColourText;
  int m_nSelectionMode = 2;
  CRect m_ArrowRect;
  std::string m_strDefaultText;
  std::string m_strCustomText;
};

void DDX_ColorPicker(CDataExchange* dx, int id, COLORREF& color);

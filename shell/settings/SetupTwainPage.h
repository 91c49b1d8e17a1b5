#pragma once
// "Twain", the first page of the settings sheet: the scanner to scan from, out of the
// devices SANE offers.
#include "platform/gfx/GdiObjects.h"
#include "platform/ui/PropertySheet.h"
#include "ui/TransparentStatic.h"

class CListCtrl;

constexpr UINT IDD_SETUP_TWAIN = 6024;
constexpr UINT IDC_SETUP_TWAIN_LABEL = 1444;
constexpr UINT IDC_SETUP_TWAIN_SOURCES = 1368;
constexpr UINT IDC_SETUP_TWAIN_UNUSED = 1156;

class CSetupTwainPage : public CPropertyPage {
  DECLARE_DYNAMIC(CSetupTwainPage)

 public:
  CSetupTwainPage();
  BOOL OnInitDialog() override;
  // The selected scanner becomes the scanner manager's source and is written at once as
  // "TwainSource"; without a selection nothing changes.
  BOOL OnApply() override;
  CListCtrl* Sources() const;

 protected:
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  // The page leaves its background as it is; its controls are filled green and draw
  // their text without a background of its own.
  BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
  HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlType) override;

 private:
  CTransparentStatic m_label;
  CBrush m_controlBrush{RGB(0, 255, 0)};
};

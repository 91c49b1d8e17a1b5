#pragma once
// Thumbnail size, spacing and list colours for any window that shows thumbnails. The
// caller sets the six values and its settings section, shows the dialog and takes the
// values after OK; only "Einstellungen speichern" writes them to the settings.
#include <string>

#include "platform/ui/Dialog.h"
#include "platform/ui/SliderCtrl.h"
#include "ui/ColorPicker.h"
#include "ui/StaticThmbSize.h"

constexpr UINT IDD_BROWSE_SETTINGS = 6010;
constexpr UINT IDC_THUMB_WIDTH = 6011;
constexpr UINT IDC_THUMB_HEIGHT = 6012;
constexpr UINT IDC_SPACING_HORZ = 6013;
constexpr UINT IDC_SPACING_VERT = 6014;
constexpr UINT IDC_SPACING_PREVIEW = 6016;
constexpr UINT IDC_SIZE_PREVIEW = 6017;
constexpr UINT IDC_THUMB_BKCOLOR = 1369;
constexpr UINT IDC_THUMB_TEXTCOLOR = 1370;
constexpr UINT IDC_SAVE_THUMB_SETTINGS = 1033;

class CBrowseFileSettingsDlg : public CDialog {
  DECLARE_DYNAMIC(CBrowseFileSettingsDlg)

 public:
  explicit CBrowseFileSettingsDlg(CWnd* parent = nullptr);

  // The section below the program's settings that "Einstellungen speichern" writes.
  void SetRegistrySection(const std::string& section) { m_strSection = section; }

  int m_nThumbWidth = 0;
  int m_nThumbHeight = 0;
  int m_nHorzSpacing = 0;
  int m_nVertSpacing = 0;
  COLORREF m_crBackground;
  COLORREF m_crText;

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  void OnHScroll(UINT code, UINT pos, CScrollBar* bar) override;
  void OnVScroll(UINT code, UINT pos, CScrollBar* bar) override;

 private:
  void OnTrackBar(CWnd* bar);
  void ReadControls();
  void SaveSettings();

  CSliderCtrl m_ThumbWidth;
  CSliderCtrl m_ThumbHeight;
  CSliderCtrl m_HorzSpacing;
  CSliderCtrl m_VertSpacing;
  CStaticThmbSize m_SizePreview;
  CStaticThmbSize m_SpacingPreview;
  CColorPickerCtrl m_BackgroundPicker;
  CColorPickerCtrl m_TextPicker;
  std::string m_strSection;
};

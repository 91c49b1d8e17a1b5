#pragma once
// The font-name combo box: every scalable screen font once, in collation order, with an
// icon for TrueType fonts; above them up to six recently chosen names; and a preview
// beside the dropped list that shows the highlighted name in its own font.
#include <map>
#include <memory>
#include <string>

#include "platform/ui/ComboBox.h"
#include "platform/ui/ImageList.h"
#include "ui/TipWnd.h"

constexpr UINT IDB_FONT_TYPES = 890;
constexpr int kFontComboRecentMax = 6;

class CFontObj : public CObject {
 public:
  explicit CFontObj(int type) : m_nType(type) {}
  BOOL m_bRecent = FALSE;
  int m_nType;  // 0 screen font, 1 TrueType font, 2 printer device font
};

class CFontCombo : public CComboBox {
 public:
  CFontCombo();
  ~CFontCombo() override;

  void FillFontList();
  BOOL EnumerateFonts();
  void AddFont(const std::string& name, int type);
  void AddToRecent(const std::string& name);
  void ValidateText();
  CTipWnd& GetPreviewWindow() { return m_wndTip; }

  void DrawItem(LPDRAWITEMSTRUCT draw) override;
  void MeasureItem(LPMEASUREITEMSTRUCT measure) override {}
  void DeleteItem(LPDELETEITEMSTRUCT del) override {}

 protected:
  int OnCreate(LPCREATESTRUCT cs) override;
  void OnDestroy() override;
  void OnTimer(UINT_PTR id) override;
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 private:
  CTipWnd m_wndTip;
  std::string m_strLastValid;
  CImageList m_imageList;
  std::map<std::string, std::unique_ptr<CFontObj>> m_fontMap;
};

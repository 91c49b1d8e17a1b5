#pragma once
// The combo box of skinned windows, made from a "combobox" element with the skin's
// rectangle, id, kind and font. Its list items are plain text drawn with the colours
// the context has, each 15 pixels high. A confirmed selection is sent to the notify
// window as WM_XMLCOMBO_NOTIFY (index, combo box window). Deletes its own object after
// its window.
#include <memory>

#include "foundation/Xml.h"
#include "platform/gfx/GdiObjects.h"
#include "platform/ui/ComboBox.h"
#include "ui/XMLWndData.h"

constexpr UINT WM_XMLCOMBO_NOTIFY = WM_USER + 323;

class CXMLComboBox : public CComboBox, public CXMLWndData {
  DECLARE_DYNAMIC(CXMLComboBox)

 public:
  static constexpr int kItemHeightPx = 15;

  // A "combobox" element; class "zoomcombobox" makes the zoom box. Null when the
  // window cannot be made.
  static CXMLComboBox* CreateFromNode(CWnd* parent, const XmlElement& element);
  ~CXMLComboBox() override;

  // The window told about confirmed selections; null for none.
  void SetNotifyWnd(CWnd* wnd);
  CWnd* GetNotifyWnd() const;
  CFont* GetSkinFont() const { return font_.get(); }

  void DrawItem(LPDRAWITEMSTRUCT draw) override;
  void MeasureItem(LPMEASUREITEMSTRUCT measure) override;

 protected:
  // The user confirmed a selection.
  virtual void OnSelEndOk();

  int OnCreate(LPCREATESTRUCT cs) override;
  // The skin's rectangle stays: size messages are not handled at all.
  void OnSize(UINT, int, int) override {}
  void PostNcDestroy() override;
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 private:
  std::unique_ptr<CFont> font_;
  CWnd* notify_ = nullptr;  // not owned
  HWND notifyHwnd_ = nullptr;
};

#pragma once
// Skinned buttons: push, check, radio, text, auto-repeat and colour buttons whose look is
// the zone of their skin element that matches their state. A button tells its parent
// about a release by posting WM_COMMAND itself (notification 0 for the left button, 5
// for the right one); the system button's own click notification never gets out because
// the capture is released first.
//
// Zones: 0 normal, 1 hover, 2 pressed, 3 disabled (check button: 0 unchecked, 1 its hover,
// 2 checked, 3 its hover; radio buttons: 4 disabled when the skin has five zones). A state
// whose zone the skin lacks shows the nearest zone the skin has.
//
// Every button deletes its own object after its window (and leaves its skinned parent's
// child list first).
#include <memory>
#include <vector>

#include "foundation/Xml.h"
#include "platform/gfx/GdiObjects.h"
#include "platform/ui/Button.h"
#include "platform/ui/ControlTextRoom.h"
#include "ui/XMLDibWnd.h"
#include "ui/XMLWndData.h"

class CXMLBitmapButton : public CButton, public CXMLWndData {
  DECLARE_DYNAMIC(CXMLBitmapButton)

 public:
  CXMLBitmapButton() = default;

  static CXMLBitmapButton* CreateFromNode(CWnd* parent, const XmlElement& element, BOOL asChild);

  void DrawItem(LPDRAWITEMSTRUCT draw) override;
  virtual BOOL ApplyLayoutFunction(const CSize& oldParentSize, const CSize& newParentSize);
  void ResizeZones(int width, int height) override;

  bool IsHover() const { return hover_; }

 protected:
  // Shared by the factories: reads the element, hands it over and creates the window.
  static bool CreateButton(CXMLBitmapButton* button, CWnd* parent, const XmlElement& element, BOOL asChild,
                           DWORD style);
  // Makes `index` the drawn zone (the nearest existing one when the skin lacks it) and
  // draws it, clipped to its region.
  // `washed`: the zone greyed over, for a disabled button whose skin has no zone of its own
  // for that state.
  void DrawZoneIndex(LPDRAWITEMSTRUCT draw, int index, bool clip, bool washed = false);
  void PostCommand(WPARAM wParam);

  int OnCreate(LPCREATESTRUCT cs) override;
  void OnSize(UINT type, int cx, int cy) override;
  BOOL OnEraseBkgnd(CDC* dc) override;
  void OnMouseMove(UINT flags, CPoint point) override;
  void OnMouseLeave() override;
  void OnLButtonUp(UINT flags, CPoint point) override;
  void OnRButtonUp(UINT flags, CPoint point) override;
  void PostNcDestroy() override;

  bool tracking_ = false;
  bool hover_ = false;
};

class CXMLCheckButton : public CXMLBitmapButton {
  DECLARE_DYNAMIC(CXMLCheckButton)

 public:
  static CXMLCheckButton* CreateFromNode(const XmlElement& element, CWnd* parent);
  int SetCheck(int state);
  int GetCheck() const { return check_; }
  void DrawItem(LPDRAWITEMSTRUCT draw) override;

 protected:
  void OnLButtonDown(UINT flags, CPoint point) override;
  int check_ = 0;
};

class CXMLRadioButton : public CXMLBitmapButton, public CXMLRadioGroupMember {
  DECLARE_DYNAMIC(CXMLRadioButton)

 public:
  static CXMLRadioButton* CreateFromNode(const XmlElement& element, CWnd* parent);
  void SetGroup(CXMLRadioGroupWnd* group) { group_ = group; }
  void SetRadioGroup(CXMLRadioGroupWnd* group) override { SetGroup(group); }
  CXMLRadioGroupWnd* GetGroup() const { return group_; }
  void SetCheck(int checked) { checked_ = checked ? 1 : 0; }
  int GetCheck() const { return checked_; }
  // Checks this button and clears the others of its group; sends nothing.
  void Select();
  void DrawItem(LPDRAWITEMSTRUCT draw) override;

 protected:
  void OnLButtonDown(UINT flags, CPoint point) override;
  CXMLRadioGroupWnd* group_ = nullptr;
  int checked_ = 0;
};

// The window text in a font of the skin's, over the zone.
struct CXMLSkinFont {
  void Create(const XmlElement& element);
  void DrawText(CDC* dc, const std::string& text, const CRect& rect, COLORREF color) const;
  // Pixels of the text, set in this font on one line, that the button's face cuts.
  int OverflowPx(CWnd* button, const std::string& text) const;
  std::unique_ptr<CFont> font;
};

class CXMLTextRadioButton : public CXMLRadioButton, public kv::ui::OwnTextRoom {
  DECLARE_DYNAMIC(CXMLTextRadioButton)

 public:
  static CXMLTextRadioButton* CreateFromNode(CWnd* parent, const XmlElement& element, BOOL asChild);
  void DrawItem(LPDRAWITEMSTRUCT draw) override;
  COLORREF GetTextColor() const { return textColor_; }
  int OwnTextOverflowPx() override { return font_.OverflowPx(this, GetWindowText()); }

 protected:
  int OnCreate(LPCREATESTRUCT cs) override;
  COLORREF textColor_ = 0;
  CXMLSkinFont font_;
};

class CXMLTimerBitmapButton : public CXMLBitmapButton {
  DECLARE_DYNAMIC(CXMLTimerBitmapButton)

 public:
  static constexpr unsigned kTimerId = 1;
  static constexpr unsigned kRepeatMs = 50;
  static CXMLTimerBitmapButton* CreateFromNode(CWnd* parent, const XmlElement& element, BOOL asChild);

 protected:
  void OnLButtonDown(UINT flags, CPoint point) override;
  void OnLButtonUp(UINT flags, CPoint point) override;
  void OnTimer(UINT_PTR id) override;
  void OnDestroy() override;
};

class CXMLTextBitmapButton : public CXMLBitmapButton, public kv::ui::OwnTextRoom {
  DECLARE_DYNAMIC(CXMLTextBitmapButton)

 public:
  static CXMLTextBitmapButton* CreateFromNode(CWnd* parent, const XmlElement& element, BOOL asChild);
  void DrawItem(LPDRAWITEMSTRUCT draw) override;
  COLORREF GetTextColor() const { return textColor_; }
  int OwnTextOverflowPx() override { return font_.OverflowPx(this, GetWindowText()); }

 protected:
  int OnCreate(LPCREATESTRUCT cs) override;
  COLORREF textColor_ = 255;
  CXMLSkinFont font_;
};

class CXMLColorBitmapButton : public CXMLBitmapButton {
  DECLARE_DYNAMIC(CXMLColorBitmapButton)

 public:
  static CXMLColorBitmapButton* CreateFromNode(CWnd* parent, const XmlElement& element, BOOL asChild);
  void SetColor(COLORREF color) { color_ = color; }
  COLORREF GetColor() const { return color_; }
  void DrawItem(LPDRAWITEMSTRUCT draw) override;
  void ResizeZones(int width, int height) override { CXMLWndData::ResizeZones(width, height); }
  bool LoadZones() override;
  size_t GetColorZoneCount() const { return colorZones_.size(); }

 protected:
  std::vector<std::unique_ptr<CXMLZoneBase>> colorZones_;
  COLORREF color_ = 0;
};

namespace kv {
// Enters the buttons' element names in the skinned window's control table.
void RegisterSkinnedButtons();
}  // namespace kv

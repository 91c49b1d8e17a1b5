#pragma once
// A flat toolbar of 16 x 15 pixel images with text beside them, drawn from character
// pictures, with check buttons, separators and separators of a fixed width that carry a
// control of the owner (a zoom box, a slider). Presses go to the parent as WM_COMMAND;
// which buttons are enabled and checked the bar asks its update target through the
// commands' update handlers. Hovering a button shows the first part of its command's
// string in the first pane of a status bar.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/GdiObjects.h"
#include "platform/ui/Wnd.h"

class CPaneStatusBar;

// One image: '#' black, 'o' dark grey, 'w' white, 'b' blue, '.' the bar's own colour.
using ToolGlyph = std::array<const char*, 15>;

struct ToolBarButton {
  UINT id = 0;     // 0 or a carrier id with `width`: a separator
  int image = -1;  // index into the bar's glyphs
  int width = 0;   // separators: a fixed width that carries a control
  bool separator = false;
  bool check = false;
  bool enabled = true;
  bool checked = false;
  std::string text;
  std::string tip;
};

class CTextToolBar : public CWnd {
  DECLARE_DYNAMIC(CTextToolBar)

 public:
  static constexpr int kImageWidth = 16;
  static constexpr int kImageHeight = 15;

  CTextToolBar();
  ~CTextToolBar() override;
  using CWnd::Create;

  // The bar along the top of `parent`, with these buttons and images.
  BOOL Create(CWnd* parent, UINT id, std::vector<ToolBarButton> buttons, const ToolGlyph* glyphs, int glyphCount);
  // A button of a command: its tool tip from the command's string (after the line break).
  static ToolBarButton CommandButton(UINT id, int image, bool check = false);
  static ToolBarButton Separator(UINT id = 0, int width = 0);
  // The part of a command's string before (status text) or after (tool tip) its line break.
  static std::string CommandTextPart(UINT id, bool toolTip);

  int GetBarHeight() const;
  // Lays the buttons and what the separators carry out again for the bar's width and texts.
  void Relayout();
  int GetButtonCount() const { return int(m_buttons.size()); }
  UINT GetItemID(int index) const;
  int CommandToIndex(UINT id) const;
  void GetItemRect(int index, RECT* rect) const;
  void SetButtonText(int index, const std::string& text);
  std::string GetButtonText(int index) const;
  bool IsButtonEnabled(UINT id) const;
  bool IsButtonChecked(UINT id) const;
  // Asks `target` for every button's state; repaints what changed. The owner calls it
  // after each change that can alter a state (a command, a new page); painting asks
  // nobody.
  void UpdateButtons(CWnd* target);
  // Asks the bar's update target at once for the buttons' first states.
  void SetUpdateTarget(CWnd* target);
  // The status bar of the fly-by texts.
  void SetFlyByBar(CPaneStatusBar* bar) { m_pFlyBy = bar; }

 protected:
  // The width of a separator at `index` (its fixed width, else a thin line's).
  virtual int SeparatorWidth(int index, CDC& dc);
  // The least width a separator's control keeps on a bar too narrow for everything.
  virtual int MinSeparatorWidth(int index, CDC& dc) { return SeparatorWidth(index, dc); }
  // The buttons moved (their text changed): carried controls follow.
  virtual void OnLayoutChanged() {}

  void OnPaint() override;
  BOOL OnEraseBkgnd(CDC* dc) override;
  void OnLButtonDown(UINT flags, CPoint point) override;
  void OnLButtonUp(UINT flags, CPoint point) override;
  void OnMouseMove(UINT flags, CPoint point) override;
  void OnMouseLeave() override;
  intptr_t OnToolHitTest(CPoint point, TOOLINFO* info) const override;

  CFont m_font;

 private:
  void Layout();
  bool QueryButtons(CWnd* target);
  int ButtonAt(CPoint point) const;
  void ShowFlyBy(int index);

  std::vector<ToolBarButton> m_buttons;
  std::vector<CRect> m_rects;
  const ToolGlyph* m_glyphs = nullptr;
  int m_glyphCount = 0;
  int m_nPressed = -1;
  int m_nHot = -1;
  CPaneStatusBar* m_pFlyBy = nullptr;
};

#pragma once
// The bars of the managers' frames (resources, templates): a tool bar that asks its
// frame for its commands' states, the sort bar with the box of sort orders on a
// separator's place, and the status bar with a text field and a progress bar.
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/GdiObjects.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/ProgressCtrl.h"
#include "platform/ui/Static.h"
#include "ui/PaneStatusBar.h"
#include "ui/TextToolBar.h"

// A tool bar of a frame: the frame's bar update (WM_IDLEUPDATECMDUI, the frame in
// wParam) asks the frame for every button's state.
class CManagerToolBar : public CTextToolBar {
 public:
  using CTextToolBar::Create;

 protected:
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
};

// The sort bar: move buttons, the sort order box (on the separator `comboId`) and the
// two sort directions.
class CResManagerSortToolBar : public CManagerToolBar {
 public:
  static constexpr int kComboWidth = 100;
  BOOL Create(CWnd* parent, UINT id, std::vector<ToolBarButton> buttons, const ToolGlyph* glyphs, int glyphCount,
              UINT comboId);
  CComboBox& GetComboBox() { return m_combo; }

 protected:
  void OnLayoutChanged() override;

 private:
  CComboBox m_combo;
  CFont m_comboFont;
  UINT m_nComboId = 0;
};

// The template manager's page bar: page buttons and the page box (item data: the page's
// index). Choosing a page sends the parent WM_USER+9 with wParam 1 and that index; an
// empty box sends nothing. (The print wizard's page strip is a window of its own.)
class CManagerPageToolBar : public CResManagerSortToolBar {
 public:
  static constexpr UINT kMsgPage = WM_USER + 9;

 protected:
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
};

// Status bar of two panes: a text field over the first, a progress bar (hidden until
// asked for) over the second.
class CResManagerStatusBar : public CPaneStatusBar {
 public:
  static constexpr UINT kTextId = 1000;
  static constexpr UINT kProgressId = 1001;
  static constexpr int kProgressPaneWidth = 160;
  CResManagerStatusBar() : CPaneStatusBar(2) {}
  BOOL Create(CWnd* parent, UINT id);
  void SetStatusText(const std::string& text);
  std::string GetStatusText() const;
  // Range, position at the minimum, step, then shown (SW_SHOW) or hidden (SW_HIDE).
  void SetProgress(int minimum, int maximum, int step, int showCommand);
  // Advances by the step; the position before, or -1 without a progress bar.
  int StepProgress();
  bool IsProgressVisible() const;

 protected:
  void OnSize(UINT type, int cx, int cy) override;

 private:
  void PlaceFields();
  CStatic m_text;
  CProgressCtrl m_progress;
};

// The templates' and occasions' managers use the same bars.
using CTplManagerSortToolBar = CResManagerSortToolBar;
using CTplManagerStatusBar = CResManagerStatusBar;

namespace kv {
// Commands of the managers' sort bar.
enum : UINT {
  kCmdManagerMoveTop = 32884,
  kCmdManagerMoveUp = 32885,
  kCmdManagerMoveDown = 32886,
  kCmdManagerMoveBottom = 32887,
  kCmdManagerSortDescending = 32889,
  kCmdManagerSortAscending = 32890,
  kIdManagerSortOrder = 62059,
};
// A button with the picture `image` of its bar; a null tip gives none.
ToolBarButton ManagerButton(UINT id, int image, const char* tip);
// The sort bar: four move buttons, the sort order box (" Sortier-Reihenfolge"), two
// separators and the two directions; pictures from kManagerSortGlyphs.
std::vector<ToolBarButton> ManagerSortButtons();
// Commands and box of the page bar.
enum : UINT {
  kCmdManagerFirstPage = 32931,
  kCmdManagerPrevPage = 32932,
  kCmdManagerLastPage = 32934,
  kCmdManagerNextPage = 32935,
  kIdManagerPageBox = 423,
};
// The page bar: first and previous, the page box ("Seite auswählen"), next and last;
// pictures from kManagerPageGlyphs.
std::vector<ToolBarButton> ManagerPageButtons();
}  // namespace kv

#pragma once
// The settings of the four modules of the user interface (template selection, family
// selection, project editing, picture editing), read from the profile section
// "Settings" at start-up and written back at shut-down. Each module has a default and a
// current workspace and a list of saved workspaces; only project editing fills them.
#include <string>

#include "platform/GdiTypes.h"
#include "shell/settings/Workspace.h"

class CUIModuleSettings {
 public:
  CUIModuleSettings() = default;
  virtual ~CUIModuleSettings() = default;
  CUIModuleSettings(const CUIModuleSettings&) = delete;
  CUIModuleSettings& operator=(const CUIModuleSettings&) = delete;

  virtual bool Load() { return true; }
  virtual bool Save() { return true; }
  // The current workspace takes the built-in positions again.
  virtual void ResetLayout();

  CWorkspace& GetCurrentWorkspace() { return current_; }
  const CWorkspace& GetDefaultWorkspace() const { return default_; }
  CWorkspaceList& GetWorkspaceList() { return workspaces_; }

  // Names compared ignoring case; the first match counts.
  CWorkspace* FindWorkspace(const std::string& name) const;
  bool HasWorkspace(const std::string& name) const { return FindWorkspace(name) != nullptr; }
  // A new workspace holding the current positions (callers test for the name first).
  void AddWorkspace(const std::string& name);
  // The named workspace takes the current positions; nothing when there is none.
  void UpdateWorkspace(const std::string& name);
  // The current positions become those of the named workspace; false (and nothing
  // changes) when there is none.
  bool LoadWorkspace(const std::string& name);
  bool DeleteWorkspace(const std::string& name);
  void DeleteAllWorkspaces() { workspaces_.clear(); }

 protected:
  CWorkspace default_;
  CWorkspace current_;
  CWorkspaceList workspaces_;
};

// Template selection. The preview delays are kept in milliseconds and stored in seconds.
class CSelectTplModuleSettings : public CUIModuleSettings {
 public:
  bool Load() override;
  bool Save() override;

  int GetPreviewDelayInitial() const { return previewDelayInitialMs_; }
  int GetPreviewDelayAutoPop() const { return previewDelayAutoPopMs_; }
  bool GetShowTplPreview() const { return showTplPreview_; }
  void SetShowTplPreview(bool show) { showTplPreview_ = show; }

 protected:
  int previewDelayAutoPopMs_ = 5000;
  int previewDelayInitialMs_ = 3000;
  bool showTplPreview_ = true;
};

// Family selection reads the same values and never writes them: what the template
// selection saved is what both read at the next start.
class CSelectFamilyModuleSettings : public CSelectTplModuleSettings {
 public:
  bool Save() override { return true; }
};

// Modules that lay a grid over what they edit; each stores it under names of its own.
class CGridModuleSettings : public CUIModuleSettings {
 public:
  int GetGridSpacing() const { return gridSpacing_; }
  // True when the value changed.
  bool SetGridSpacing(int spacing);
  static int GetDefaultGridSpacing() { return 100; }
  COLORREF GetGridColor() const { return gridColor_; }
  void SetGridColor(COLORREF color) { gridColor_ = color; }
  static COLORREF GetDefaultGridColor() { return RGB(132, 130, 132); }
  // 0 solid, 1 dashed lines.
  int GetGridStyle() const { return gridStyle_; }
  void SetGridStyle(int style) { gridStyle_ = style; }
  static int GetDefaultGridStyle() { return 0; }

 protected:
  // The values "<prefix>gridSpacing", "<prefix>gridStyle" and "<prefix>gridColor".
  void LoadGrid(const std::string& prefix);
  void SaveGrid(const std::string& prefix) const;

  int gridSpacing_ = 100;  // tenths of a millimetre
  COLORREF gridColor_ = RGB(132, 130, 132);
  int gridStyle_ = 0;
};

class CEditProjModuleSettings : public CGridModuleSettings {
 public:
  // Entries of the workspaces of project editing.
  enum ToolWindow { kDrawTool = 0, kAlignTool = 1, kPageLayout = 2, kToolWindowCount = 3 };
  static constexpr const char* kModuleName = "EditProj";

  CEditProjModuleSettings();
  bool Load() override;
  bool Save() override;

  COLORREF GetEditBkColor() const { return editBkColor_; }
  void SetEditBkColor(COLORREF color) { editBkColor_ = color; }
  static COLORREF GetDefaultEditBkColor() { return RGB(255, 255, 255); }
  bool GetSnapToGrid() const { return snapToGrid_; }
  void SetSnapToGrid(bool snap) { snapToGrid_ = snap; }
  static bool GetDefaultSnapToGrid() { return false; }
  bool IsGridVisible() const { return gridVisible_; }
  void SetGridVisible(bool visible) { gridVisible_ = visible; }
  bool IsSnapActive() const { return snapToGrid_ && gridVisible_; }
  bool GetShowPolyInfo() const { return showPolyInfo_; }
  void SetShowPolyInfo(bool show) { showPolyInfo_ = show; }
  static bool GetDefaultShowPolyInfo() { return true; }

  bool GetShowShadow() const { return showShadow_; }
  bool GetCustomShadow() const { return customShadow_; }
  int GetShadowSize() const { return shadowSize_; }
  int GetShadowAngle() const { return shadowAngle_; }
  int GetShadowOpacity() const { return shadowOpacity_; }
  int GetShadowDistance() const { return shadowDistance_; }
  COLORREF GetShadowColor() const { return shadowColor_; }

  bool IsDrawToolWndShown() const { return drawToolShown_; }
  void ToggleDrawToolWndShown() { drawToolShown_ = !drawToolShown_; }
  bool IsAlignToolWndShown() const { return alignToolShown_; }
  void ToggleAlignToolWndShown() { alignToolShown_ = !alignToolShown_; }

  // Positions of the current workspace (main window client coordinates). A workspace
  // loaded with fewer entries answers the built-in position for a missing one.
  CPoint GetDrawToolPos() const { return EntryPos(kDrawTool); }
  void SetDrawToolPos(const CPoint& pos) { SetEntryPos(kDrawTool, pos); }
  CPoint GetAlignToolPos() const { return EntryPos(kAlignTool); }
  void SetAlignToolPos(const CPoint& pos) { SetEntryPos(kAlignTool, pos); }
  CPoint GetPageLayoutPos() const { return EntryPos(kPageLayout); }
  void SetPageLayoutPos(const CPoint& pos) { SetEntryPos(kPageLayout, pos); }

 private:
  CPoint EntryPos(int index) const;
  void SetEntryPos(int index, const CPoint& pos);

  COLORREF editBkColor_ = RGB(255, 255, 255);
  bool snapToGrid_ = false;
  bool gridVisible_ = false;
  bool showShadow_ = true;
  bool customShadow_ = true;
  int shadowSize_ = 10;
  int shadowAngle_ = 135;
  int shadowOpacity_ = 75;
  int shadowDistance_ = 25;
  COLORREF shadowColor_ = RGB(0, 0, 0);
  bool showPolyInfo_ = true;
  bool drawToolShown_ = true;
  bool alignToolShown_ = true;
};

class CEditPictureModuleSettings : public CGridModuleSettings {
 public:
  bool Load() override;
  bool Save() override;

  // Where picture editing places its history dialog, in the main window's client
  // coordinates.
  CRect GetHistoryDlgRect() const { return CRect(200, 150, 320, 370); }
};

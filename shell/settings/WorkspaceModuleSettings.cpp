/*
 * Keeps the user interface modules' settings in memory and moves them to and from the profile
 * store. Positions flow through the current workspace: loading copies a saved workspace into it,
 * saving copies it out, and a reset refills it from the default one. Changes to the workspace list
 * stay in memory until Save rewrites the stored list as a whole. For project editing, Load must
 * therefore run before Save, or the workspaces already stored would be lost.
 */
#include "shell/settings/WorkspaceModuleSettings.h"

#include <algorithm>

#include "platform/Settings.h"
#include "platform/Text.h"
#include "shell/app/Globals.h"

namespace {

constexpr const char* kSection = "Settings";

kv::SettingsStore& Store() { return kv::SettingsStore::Instance(); }
int ReadInt(const char* name, int fallback) { return Store().GetProfileInt(kSection, name, fallback); }
void WriteInt(const char* name, int value) { Store().WriteProfileInt(kSection, name, value); }
// Colours are stored as plain integers; Save casts them the other way.
COLORREF ReadColor(const char* name, COLORREF fallback) { return COLORREF(ReadInt(name, int(fallback))); }

// The built-in positions of the project-editing tool windows: draw tools, alignment,
// page layout.
constexpr CPoint kBuiltInPos[CEditProjModuleSettings::kToolWindowCount] = {
    kv::kDrawToolWndDefaultPos, kv::kAlignToolWndDefaultPos, kv::kPageLayoutWndDefaultPos};
// Rows follow the ToolWindow enumeration, as do those of kBuiltInPos. Changing the order of one
// alone would give a window another window's position.
constexpr const char* kPosNames[CEditProjModuleSettings::kToolWindowCount][2] = {
    {"toolbarDrawX", "toolbarDrawY"}, {"toolbarAlignX", "toolbarAlignY"}, {"pageLayoutX", "pageLayoutY"}};

// A workspace entry is a rectangle, but only its top left corner is used here, so a position
// becomes a rectangle without extent.
CRect PosRect(const CPoint& p) { return CRect(p.x, p.y, p.x, p.y); }

}  // namespace

// ---- CUIModuleSettings

void CUIModuleSettings::ResetLayout() { current_.CopyRectsFrom(default_); }

// The list keeps ownership of the result. The pointer is good only until that workspace is deleted
// or the list is cleared, which Load does too.
CWorkspace* CUIModuleSettings::FindWorkspace(const std::string& name) const {
  for (const auto& ws : workspaces_)
    if (kv::EqualsNoCase(ws->GetName(), name)) return ws.get();
  return nullptr;
}

// Appends without looking for the name. A second "Plan" would stay hidden behind the first, since
// finding, updating and deleting all stop at the first match.
void CUIModuleSettings::AddWorkspace(const std::string& name) {
  auto ws = std::make_unique<CWorkspace>(name);
  ws->CopyRectsFrom(current_);
  workspaces_.push_back(std::move(ws));
}

void CUIModuleSettings::UpdateWorkspace(const std::string& name) {
  if (CWorkspace* ws = FindWorkspace(name)) ws->CopyRectsFrom(current_);
}

bool CUIModuleSettings::LoadWorkspace(const std::string& name) {
  CWorkspace* ws = FindWorkspace(name);
  if (!ws) return false;
  // Copies the rectangles only, so later moves of the tool windows do not change the saved
  // workspace.
  current_.CopyRectsFrom(*ws);
  return true;
}

bool CUIModuleSettings::DeleteWorkspace(const std::string& name) {
  // Searches on its own because erasing needs an iterator; the comparison must stay the same as in
  // FindWorkspace.
  auto it = std::find_if(workspaces_.begin(), workspaces_.end(),
                         [&](const auto& ws) { return kv::EqualsNoCase(ws->GetName(), name); });
  if (it == workspaces_.end()) return false;
  workspaces_.erase(it);
  return true;
}

// ---- template and family selection

bool CSelectTplModuleSettings::Load() {
  previewDelayAutoPopMs_ = ReadInt("previewDelayAutoPop", 5) * 1000;
  previewDelayInitialMs_ = ReadInt("previewDelayInitial", 3) * 1000;
  showTplPreview_ = ReadInt("showTplPreview", 1) != 0;
  return true;
}

bool CSelectTplModuleSettings::Save() {
  // Whole seconds are stored and a remainder is dropped: 3500 milliseconds are written as 3 and
  // come back as 3000.
  WriteInt("previewDelayAutoPop", int(unsigned(previewDelayAutoPopMs_) / 1000u));
  WriteInt("previewDelayInitial", int(unsigned(previewDelayInitialMs_) / 1000u));
  WriteInt("showTplPreview", showTplPreview_ ? 1 : 0);
  return true;
}

// ---- project editing

CEditProjModuleSettings::CEditProjModuleSettings() {
  for (int i = 0; i < kToolWindowCount; ++i) {
    default_.SetToolbarRect(i, PosRect(kBuiltInPos[i]));
    current_.SetToolbarRect(i, PosRect(kBuiltInPos[i]));
  }
}

// An index outside the tool windows yields a default CPoint instead of reading past the table.
CPoint CEditProjModuleSettings::EntryPos(int index) const {
  if (current_.HasToolbarRect(index)) return current_.GetToolbarRect(index).TopLeft();
  return (index >= 0 && index < kToolWindowCount) ? kBuiltInPos[index] : CPoint();
}

void CEditProjModuleSettings::SetEntryPos(int index, const CPoint& pos) {
  // Fill gaps left by a short workspace so that the entry lands at its own index.
  while (current_.GetCount() < index) {
    // If the current workspace has one entry and index 2 is set, the loop first adds entry 1 at
    // its built-in position and then ends, as the count has reached 2.
    const int missing = current_.GetCount();
    current_.SetToolbarRect(missing, PosRect(EntryPos(missing)));
  }
  current_.SetToolbarRect(index, PosRect(pos));
}

bool CEditProjModuleSettings::Load() {
  LoadGrid("");
  editBkColor_ = ReadColor("editbkColor", GetDefaultEditBkColor());
  snapToGrid_ = ReadInt("editprjSnapToGrid", 0) != 0;
  showPolyInfo_ = ReadInt("editprjShowPolyInfo", 1) != 0;
  ReadInt("editprjShowShadow", 1);
  ReadInt("editprjCustomShadow", 1);
  shadowSize_ = ReadInt("editprjShadowSize", 10);
  shadowAngle_ = ReadInt("editprjShadowAngle", 135);
  shadowOpacity_ = ReadInt("editprjShadowOpacity", 75);
  shadowDistance_ = ReadInt("editprjShadowDistance", 25);
  shadowColor_ = ReadColor("editprjShadowColor", RGB(0, 0, 0));
  // Shadows are always on, whatever an older version stored.
  showShadow_ = true;
  customShadow_ = true;
  // Save does not write these two flags, so both tool windows count as shown after every Load.
  drawToolShown_ = true;
  alignToolShown_ = true;

  // Emptied first so that the loop builds exactly one entry for each tool window, whatever the
  // workspaces held before.
  default_.RemoveAll();
  current_.RemoveAll();
  for (int i = 0; i < kToolWindowCount; ++i) {
    default_.SetToolbarRect(i, PosRect(kBuiltInPos[i]));
    // Each coordinate has its own fallback, so a missing x does not discard a stored y.
    const int x = ReadInt(kPosNames[i][0], kBuiltInPos[i].x);
    const int y = ReadInt(kPosNames[i][1], kBuiltInPos[i].y);
    current_.SetToolbarRect(i, CRect(x, y, x, y));
  }

  // Without this a second Load would list every workspace twice.
  workspaces_.clear();
  kv::KeyPath key = Store().ProfileKey("Settings");
  key.push_back("Workspaces");
  key.push_back(kModuleName);
  const std::vector<std::string> names = Store().EnumSubKeys(kv::Hive::CurrentUser, key);
  // The list holds the workspaces in reverse order of the enumeration.
  for (auto it = names.rbegin(); it != names.rend(); ++it) {
    auto ws = std::make_unique<CWorkspace>(*it);
    ws->Load(kModuleName);
    workspaces_.push_back(std::move(ws));
  }
  return true;
}

bool CEditProjModuleSettings::Save() {
  SaveGrid("");
  WriteInt("editbkColor", int(editBkColor_));
  WriteInt("editprjSnapToGrid", snapToGrid_ ? 1 : 0);
  WriteInt("editprjShowPolyInfo", showPolyInfo_ ? 1 : 0);
  WriteInt("editprjShowShadow", showShadow_ ? 1 : 0);
  WriteInt("editprjCustomShadow", customShadow_ ? 1 : 0);
  WriteInt("editprjShadowSize", shadowSize_);
  WriteInt("editprjShadowAngle", shadowAngle_);
  WriteInt("editprjShadowOpacity", shadowOpacity_);
  WriteInt("editprjShadowColor", int(shadowColor_));
  WriteInt("editprjShadowDistance", shadowDistance_);

  for (int i = 0; i < kToolWindowCount; ++i) {
    // Goes through EntryPos because the current workspace may have fewer entries than there are
    // tool windows; a missing one is written with its built-in position.
    const CPoint pos = EntryPos(i);
    WriteInt(kPosNames[i][0], pos.x);
    WriteInt(kPosNames[i][1], pos.y);
  }

  // Rewritten from scratch so that deleted workspaces leave the store.
  kv::KeyPath key = Store().ProfileKey("Settings");
  key.push_back("Workspaces");
  key.push_back(kModuleName);
  Store().DeleteKeyTree(key);
  for (const auto& ws : workspaces_) ws->Save(kModuleName);
  return true;
}

// ---- picture editing

bool CGridModuleSettings::SetGridSpacing(int spacing) {
  // The result lets a caller skip further work when nothing changed. The value is taken as given,
  // without a range check.
  if (spacing == gridSpacing_) return false;
  gridSpacing_ = spacing;
  return true;
}

// The prefix is put directly before each name: "editpicture" reads "editpicturegridSpacing". Load
// and Save of a module must pass the same prefix to find their values again.
void CGridModuleSettings::LoadGrid(const std::string& prefix) {
  gridSpacing_ = ReadInt((prefix + "gridSpacing").c_str(), GetDefaultGridSpacing());
  gridStyle_ = ReadInt((prefix + "gridStyle").c_str(), GetDefaultGridStyle());
  gridColor_ = ReadColor((prefix + "gridColor").c_str(), GetDefaultGridColor());
}

void CGridModuleSettings::SaveGrid(const std::string& prefix) const {
  WriteInt((prefix + "gridSpacing").c_str(), gridSpacing_);
  WriteInt((prefix + "gridStyle").c_str(), gridStyle_);
  WriteInt((prefix + "gridColor").c_str(), int(gridColor_));
}

bool CEditPictureModuleSettings::Load() {
  LoadGrid("editpicture");
  return true;
}

bool CEditPictureModuleSettings::Save() {
  SaveGrid("editpicture");
  return true;
}

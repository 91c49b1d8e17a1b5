#pragma once
// Workspaces: named arrangements of the tool windows of a module. Only the top-left
// corner of each entry counts: it is a tool window's position in the main window's
// client coordinates.
#include <memory>
#include <string>
#include <vector>

#include "platform/GdiTypes.h"

class CWnd;

class CWorkspace {
 public:
  CWorkspace() = default;
  explicit CWorkspace(std::string name) : name_(std::move(name)) {}

  const std::string& GetName() const { return name_; }
  void SetName(const std::string& name) { name_ = name; }

  int GetCount() const { return int(rects_.size()); }
  bool HasToolbarRect(int index) const { return index >= 0 && index < GetCount(); }
  // An empty rectangle for an entry the workspace does not have.
  CRect GetToolbarRect(int index) const;
  // Replaces the entry when it exists, else appends the rectangle as a new last entry.
  void SetToolbarRect(int index, const CRect& rect);
  // Takes every entry of the other workspace; the name stays.
  void CopyRectsFrom(const CWorkspace& other);
  void RemoveAll() { rects_.clear(); }

  // The key "Settings\Workspaces\<module>\<name>" of the program's profile. The name is
  // one key however many separators it holds.
  bool Load(const std::string& moduleName);
  bool Save(const std::string& moduleName) const;

 private:
  std::string name_;
  std::vector<CRect> rects_;
};

using CWorkspaceList = std::vector<std::unique_ptr<CWorkspace>>;

namespace kv {
// Moves each existing tool window (the windows by entry index; null entries are windows
// that do not exist) to its entry of the workspace, converted from the main window's
// client coordinates to the screen; position only. A window without an entry stays
// where it is. Answers how many windows were moved.
int MoveToolWindowsToWorkspace(const CWorkspace& workspace, CWnd* mainWnd, const std::vector<CWnd*>& windows);
}  // namespace kv

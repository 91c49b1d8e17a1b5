/*
 * Keeps tool window positions as an indexed list, stores them in the settings and applies them to
 * windows. The index ties everything together: entry i is stored as "toolbar<i>X" and
 * "toolbar<i>Y" and belongs to window i, so the order of entries must not change between saving,
 * loading and moving.
 */
#include "shell/settings/Workspace.h"

#include "platform/Settings.h"
#include "platform/Text.h"
#include "platform/ui/Wnd.h"

namespace {

// The workspace name is appended as one key name: a name holding "\" or "/" must not
// turn into a path of several keys.
kv::KeyPath WorkspaceKey(const std::string& moduleName, const std::string& name) {
  kv::KeyPath key = kv::SettingsStore::Instance().ProfileKey("Settings");
  key.push_back("Workspaces");
  key.push_back(moduleName);
  key.push_back(name);
  return key;
}

// Save stores coordinates as unsigned; the cast brings negatives back, so -5, stored as
// 4294967291, reads as -5 again.
int ReadInt(const kv::KeyPath& key, const std::string& name, int fallback) {
  uint32_t value = 0;
  if (!kv::SettingsStore::Instance().GetInt(kv::Hive::CurrentUser, key, name, value)) return fallback;
  return static_cast<int>(value);
}

}  // namespace

CRect CWorkspace::GetToolbarRect(int index) const {
  return HasToolbarRect(index) ? rects_[size_t(index)] : CRect();
}

// No gap is filled: with three entries, index 7 lands at index 3.
void CWorkspace::SetToolbarRect(int index, const CRect& rect) {
  if (HasToolbarRect(index))
    rects_[size_t(index)] = rect;
  else
    rects_.push_back(rect);
}

void CWorkspace::CopyRectsFrom(const CWorkspace& other) {
  if (&other == this) return;
  rects_ = other.rects_;
}

bool CWorkspace::Load(const std::string& moduleName) {
  const kv::KeyPath key = WorkspaceKey(moduleName, name_);
  const int count = ReadInt(key, "toolbars", 0);
  // A damaged count must not make us allocate without end; nobody keeps more windows.
  constexpr int kMaxEntries = 1000;
  // Entries are appended to those already held, so stored indices match only when the list starts
  // empty. A negative count reads nothing.
  for (int i = 0; i < count && i < kMaxEntries; ++i) {
    const int x = ReadInt(key, kv::Format("toolbar%dX", i), 0);
    const int y = ReadInt(key, kv::Format("toolbar%dY", i), 0);
    rects_.push_back(CRect(x, y, x, y));
  }
  return true;
}

bool CWorkspace::Save(const std::string& moduleName) const {
  kv::SettingsStore& store = kv::SettingsStore::Instance();
  const kv::KeyPath key = WorkspaceKey(moduleName, name_);
  // The count decides what Load reads: after shrinking from 5 entries to 3, old values for 3 and 4
  // are ignored.
  bool ok = store.SetInt(key, "toolbars", uint32_t(rects_.size()));
  for (size_t i = 0; i < rects_.size(); ++i) {
    // The call stands before "&& ok" so that one failed write does not skip the rest.
    ok = store.SetInt(key, kv::Format("toolbar%dX", int(i)), uint32_t(rects_[i].left)) && ok;
    ok = store.SetInt(key, kv::Format("toolbar%dY", int(i)), uint32_t(rects_[i].top)) && ok;
  }
  return ok;
}

namespace kv {

int MoveToolWindowsToWorkspace(const CWorkspace& workspace, CWnd* mainWnd, const std::vector<CWnd*>& windows) {
  int moved = 0;
  for (size_t i = 0; i < windows.size(); ++i) {
    CWnd* wnd = windows[i];
    // Skipped windows still use up their index, so later windows keep their own entries.
    if (!wnd || !wnd->GetSafeHwnd() || !workspace.HasToolbarRect(int(i))) continue;
    CPoint pos = workspace.GetToolbarRect(int(i)).TopLeft();
    if (mainWnd && mainWnd->GetSafeHwnd()) mainWnd->ClientToScreen(&pos);
    // The flags make the null window and the zero size ignored.
    wnd->SetWindowPos(nullptr, pos.x, pos.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    ++moved;
  }
  return moved;
}

}  // namespace kv

#pragma once
// A combo box of folders as an indented tree: the desktop, the folders on it, home and
// the volumes of "Computer", and below them the path last unfolded. Picking a folder
// asks the parent (FCBN_SELECTFOLDER); only an accepted pick stays, a refused one goes
// back to the last accepted folder.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/ComboBoxEx.h"
#include "ui/FolderListCtrl.h"
#include "ui/ShellFolders.h"
#include "ui/ShellIconCache.h"

// What each item holds: its folder, the folder that contains it (none for the desktop),
// and whether it belongs to the first fill (permanent) or to an unfolded path.
struct structFolderItem {
  bool permanent = false;
  std::optional<kv::shell::FolderItem> parent;
  kv::shell::FolderItem item;
};

class CFolderComboboxEx : public CComboBoxEx {
  DECLARE_DYNAMIC(CFolderComboboxEx)

 public:
  // Unfolds the folder `path` below the permanent items and selects it; false when it
  // cannot be walked to.
  BOOL SelectPath(const std::string& path);
  // Adds `child`, a folder inside the selected one, right below it and selects it.
  BOOL OpenChild(const kv::shell::FolderItem& child);
  const structFolderItem* GetFolderItem(int index) const;
  int GetLastAcceptedSelection() const { return m_nLastSelection; }
  int GetIndent(int index) const;
  const CShellIconCache& GetIconCache() const { return m_Icons; }

 protected:
  void PreSubclassWindow() override;
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 private:
  BOOL FillCombo();
  int InsertFolder(int index, const kv::shell::FolderItem& folder, const std::optional<kv::shell::FolderItem>& parent,
                   int indent, bool permanent);
  BOOL InsertPathItems(const kv::shell::FolderItem& folder, const std::vector<kv::shell::FolderItem>& path,
                       size_t depth, int parentIndex, int level);
  int FindItem(int indent, const kv::shell::FolderItem& folder) const;
  void OnSelChange();
  void RemoveTemporaryItems();
  void RemoveTemporaryItemsAfterSelection();

  CShellIconCache m_Icons;
  std::map<const structFolderItem*, std::unique_ptr<structFolderItem>> m_Records;
  int m_nLastSelection = -1;
};

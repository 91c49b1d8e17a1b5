#pragma once
// A list of the folders inside one folder, with their icons. A double-click asks the
// parent (FLN_OPENFOLDER) and, when it agrees, opens the folder in the list.
#include <optional>
#include <vector>

#include "platform/ui/ListCtrl.h"
#include "ui/ShellFolders.h"
#include "ui/ShellIconCache.h"

// Sent with WM_NOTIFY by the folder controls: the folder holding the item and the item.
// Both live only during the call.
struct structFolderNotify {
  NMHDR hdr;
  const kv::shell::FolderItem* folder;
  const kv::shell::FolderItem* item;
};
constexpr UINT FLN_OPENFOLDER = 1179;
constexpr UINT FCBN_SELECTFOLDER = 1180;

class CFolderListCtrl : public CListCtrl {
  DECLARE_DYNAMIC(CFolderListCtrl)

 public:
  // Lists the folders inside `item` and makes it the current folder; false (the current
  // folder unchanged) when it cannot be read.
  BOOL OpenFolder(const kv::shell::FolderItem& item);
  const kv::shell::FolderItem* GetCurrentFolder() const { return current_ ? &*current_ : nullptr; }
  const kv::shell::FolderItem* GetFolderItem(int index) const;
  const CShellIconCache& GetIconCache() const { return icons_; }
  void OnDblClk();

 protected:
  void PreSubclassWindow() override;
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 private:
  std::optional<kv::shell::FolderItem> current_;
  std::vector<kv::shell::FolderItem> items_;  // in item order
  CShellIconCache icons_;
};

#pragma once
// What the property sheets that edit a working copy share: the pages with edits not yet
// applied, and the commands of one application, run as one undo step.
#include <memory>
#include <vector>

namespace UndoRedo {
class CCommand;
}

// The pages that reported an edit and have not applied it yet.
class CSheetChanges {
 public:
  void Changed(int page);
  // The page applied. True once no page is pending any more and something changed: the
  // changes are then taken (the sheet turns them into commands).
  bool Applied(int page);
  bool IsChanged() const { return m_bChanged; }
  const std::vector<int>& GetPendingPages() const { return m_pending; }

 private:
  std::vector<int> m_pending;
  bool m_bChanged = false;
};

// The commands of one application: an undo group, the first and the last command of it
// refreshing the object.
class CSheetCommandGroup {
 public:
  CSheetCommandGroup();
  void Add(std::unique_ptr<UndoRedo::CCommand> command);
  // Closes the group.
  void End();

 private:
  UndoRedo::CCommand* m_pLast = nullptr;
};

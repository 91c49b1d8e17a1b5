/*
 * Removes and looks up command pointers without deleting any; a removed command is left to the
 * caller.
 */
#include "undo/CommandList.h"

#include <algorithm>
#include <iterator>

namespace UndoRedo {

CCommand* CCommandList::RemoveHead() {
  if (items_.empty()) return nullptr;
  CCommand* command = items_.front();
  items_.pop_front();
  return command;
}

CCommand* CCommandList::RemoveTail() {
  if (items_.empty()) return nullptr;
  CCommand* command = items_.back();
  items_.pop_back();
  return command;
}

bool CCommandList::Remove(const CCommand* command) {
  auto it = std::find(items_.begin(), items_.end(), command);
  if (it == items_.end()) return false;
  items_.erase(it);
  return true;
}

bool CCommandList::Contains(const CCommand* command) const {
  return std::find(items_.begin(), items_.end(), command) != items_.end();
}

// Counts from 0 at the head: with three commands, 2 gives the tail and 3 gives null. The list is
// walked node by node, so cost grows with index.
CCommand* CCommandList::GetAt(int index) const {
  if (index < 0 || index >= GetCount()) return nullptr;
  return *std::next(items_.begin(), index);
}

}  // namespace UndoRedo

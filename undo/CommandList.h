#pragma once
// An ordered list of command pointers: the undo and redo lists and a group's members.
// The list owns nothing; whoever holds it deletes the commands.
#include <list>

namespace UndoRedo {

class CCommand;

class CCommandList {
 public:
  using Items = std::list<CCommand*>;
  using const_iterator = Items::const_iterator;
  using const_reverse_iterator = Items::const_reverse_iterator;

  bool IsEmpty() const { return items_.empty(); }
  int GetCount() const { return static_cast<int>(items_.size()); }
  // Null when the list is empty.
  CCommand* GetHead() const { return items_.empty() ? nullptr : items_.front(); }
  CCommand* GetTail() const { return items_.empty() ? nullptr : items_.back(); }
  void AddHead(CCommand* command) { items_.push_front(command); }
  void AddTail(CCommand* command) { items_.push_back(command); }
  CCommand* RemoveHead();
  CCommand* RemoveTail();
  // Takes the first occurrence out; false when the command is not in the list.
  bool Remove(const CCommand* command);
  bool Contains(const CCommand* command) const;
  // The command at a position from the head, null outside the list.
  CCommand* GetAt(int index) const;
  void RemoveAll() { items_.clear(); }

  const_iterator begin() const { return items_.begin(); }
  const_iterator end() const { return items_.end(); }
  const_reverse_iterator rbegin() const { return items_.rbegin(); }
  const_reverse_iterator rend() const { return items_.rend(); }

 private:
  Items items_;
};

}  // namespace UndoRedo

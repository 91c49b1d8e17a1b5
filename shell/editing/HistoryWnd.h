#pragma once
// "historywnd": the undo history of project editing as a list. "Rückgängig Anfang" goes
// first, then one entry per recorded step (the members of a step of several commands as
// entries below it), done steps bold, undone ones light and italic; the newest done step
// is highlighted. Choosing an entry undoes or redoes to it. The window is the undo
// manager's observer while it exists.
#include <map>

#include "ui/OptionTree.h"
#include "ui/ToolWnd.h"
#include "undo/UndoManager.h"

class CHistoryWnd : public CToolWnd, public UndoRedo::CCommandObserver {
  DECLARE_DYNAMIC(CHistoryWnd)

 public:
  enum : int { kTreeId = 1053 };
  static constexpr COLORREF kDoneText = RGB(0, 0, 0);
  static constexpr COLORREF kDoneBack = RGB(120, 144, 166);
  static constexpr COLORREF kUndoneText = RGB(221, 221, 221);
  static constexpr COLORREF kUndoneBack = RGB(150, 174, 196);

  CHistoryWnd() = default;
  ~CHistoryWnd() override = default;

  // Kinds 0 to 4 of the undo manager, and -1 to build the list anew.
  void OnCommandNotify(int kind, UndoRedo::CCommand* command) override;

  // ---- what tests look at
  OptionTree::COptionTree& GetTree() { return tree_; }
  // The top-level entries' labels in order, and the highlighted one's.
  std::vector<std::string> GetEntryLabels() const;
  std::string GetCurrentLabel() const;
  // Chooses the top-level entry at `index` as the user does.
  void ChooseEntry(int index);

 protected:
  int OnCreate(LPCREATESTRUCT cs) override;
  void OnNcDestroy() override;
  void OnSize(UINT type, int cx, int cy) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  // What an entry stands for: kind 0 done, 1 undone, 2 member of a done step, 3 member
  // of an undone step; no command for the first entry.
  struct Entry {
    int kind = 0;
    UndoRedo::CCommand* command = nullptr;
  };
  OptionTree::CItem* AddEntry(UndoRedo::CCommand* command, int kind, OptionTree::CItem* parent);
  void Choose(OptionTree::CItem* item);
  void TakeStep(const Entry& entry);
  // The entry chosen in the tree, taken once the tree's notification is over.
  static constexpr UINT kMsgChoose = WM_USER + 1;
  Entry pending_{-1, nullptr};

  OptionTree::COptionTree tree_;
  std::map<const OptionTree::CItem*, Entry> entries_;
  OptionTree::CItem* current_ = nullptr;
  bool building_ = false;
};

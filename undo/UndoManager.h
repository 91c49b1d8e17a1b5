#pragma once
// The one undo/redo history of the program: the done and undone commands, the step
// limit, the open group of the current user action and the record-selection switch.
// It draws nothing; the callers refresh the editing view after undo and redo.
#include <functional>
#include <memory>

#include "undo/Command.h"
#include "undo/CommandList.h"

namespace UndoRedo {

class CCommandGroup;

// Kinds passed to the observer after each change of a list.
enum NotifyKind {
  kNotifyAdded = 0,          // a command was appended to the undo list (new or redone)
  kNotifyMovedToRedo = 1,    // a command was moved to the redo list
  kNotifyUndoCleared = 2,
  kNotifyRedoCleared = 3,
  kNotifyOldestDropped = 4,
};

// The history window listens through this.
class CCommandObserver {
 public:
  virtual ~CCommandObserver() = default;
  virtual void OnCommandNotify(int kind, CCommand* command) = 0;
};

class CManager : public CObject {
 public:
  // Asked at every notification, because the history window comes and goes: answers the
  // main window's project-editing group window's history window, or null.
  using ObserverLookup = std::function<CCommandObserver*()>;

  static constexpr int kMinLimit = 1;
  static constexpr int kMaxLimit = 50;

  // Becomes the single instance (g_pUndoManager).
  CManager();
  // Clears both lists (the observer hears kinds 2 and 3) and drops an open group.
  ~CManager() override;
  CManager(const CManager&) = delete;
  CManager& operator=(const CManager&) = delete;

  void SetObserverLookup(ObserverLookup lookup) { m_observerLookup = std::move(lookup); }

  // Performs a new command, or collects it in the open group (performing it at once when
  // doNow is set). The command belongs to the manager from here on; a command that fails
  // outside a group is deleted. Returns Do's result, or true inside a group.
  bool Execute(std::unique_ptr<CCommand> command, bool doNow = false);

  bool BeginGroup();
  // Records the open group: nothing for an empty one, the member itself for a single
  // member, the group otherwise. When the group fails, its done members are undone
  // again and the result is false.
  bool EndGroup();
  // Undoes the open group's done members in reverse and deletes it; records nothing.
  bool CancelGroup();
  bool IsGroupOpen() const { return m_group != nullptr; }

  // n counted steps; silent commands go along without counting.
  void Undo(int n);
  void Redo(int n);
  // Undoes until the target is the newest done command (everything when it is not on
  // the undo list); redoes up to and including the target.
  void UndoTo(const CCommand* target);
  void RedoTo(const CCommand* target);
  bool CanUndo() const { return !m_undo.IsEmpty(); }
  bool CanRedo() const { return !m_redo.IsEmpty(); }

  void ClearAll();
  void ClearUndo();
  void ClearRedo();
  // Non-silent commands on the undo list.
  unsigned GetUndoCount() const;

  // Clamped to 1..50; drops the oldest commands beyond the new limit.
  void SetLimit(unsigned n);
  int GetLimit() const { return m_limit; }
  static int GetDefaultLimit() { return 20; }
  // "UndoSteps" in the profile section "Settings".
  bool LoadSettings();
  bool SaveSettings();

  void SetRecordSelection(bool record) { m_pendingRecordSelection = record; }
  static bool GetDefaultRecordSelection() { return true; }
  void ApplyPendingSelectionSetting();
  bool GetRecordSelection() const { return m_recordSelection; }

  const CCommandList& GetUndoList() const { return m_undo; }
  const CCommandList& GetRedoList() const { return m_redo; }

  void AddToUndo(CCommand* command);
  void AddToRedo(CCommand* command);
  void DropOldest();

 private:
  void Notify(int kind, CCommand* command);
  static int ClampLimit(long long n);

  CCommandList m_undo;  // oldest at the head
  CCommandList m_redo;  // the tail is redone next
  int m_limit = 20;
  bool m_recordSelection = true;
  bool m_pendingRecordSelection = true;
  CCommandGroup* m_group = nullptr;
  ObserverLookup m_observerLookup;
};

}  // namespace UndoRedo

// The single undo manager, set by its constructor.
extern UndoRedo::CManager* g_pUndoManager;

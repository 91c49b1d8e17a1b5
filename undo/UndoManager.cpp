/*
 * Keeps the history as two lists whose tails are the next command to undo and to redo. Execute
 * runs a command and records it, or collects it in the open group until EndGroup records or
 * CancelGroup reverts it; recording a new action empties the redo list. Undo and redo move the
 * same command object from one tail to the other, so one list owns it at a time. Observers are
 * told after a list has changed.
 */
#include "undo/UndoManager.h"

#include <algorithm>

#include "platform/Settings.h"
#include "undo/CommandGroup.h"

UndoRedo::CManager* g_pUndoManager = nullptr;

namespace UndoRedo {

namespace {
constexpr const char* kSection = "Settings";
constexpr const char* kUndoSteps = "UndoSteps";
}  // namespace

CManager::CManager() { g_pUndoManager = this; }

// The lists are cleared while the observer lookup still exists, because clearing notifies. An open
// group is deleted without being undone, unlike in CancelGroup.
CManager::~CManager() {
  ClearAll();
  delete m_group;
  m_group = nullptr;
  if (g_pUndoManager == this) g_pUndoManager = nullptr;
}

void CManager::Notify(int kind, CCommand* command) {
  // Calling an empty std::function would throw, so a manager without a lookup stays silent.
  if (!m_observerLookup) return;
  if (CCommandObserver* observer = m_observerLookup()) observer->OnCommandNotify(kind, command);
}

bool CManager::Execute(std::unique_ptr<CCommand> owned, bool doNow) {
  if (!owned) return false;
  CCommand* command = owned.get();
  if (IsSelectionCommand(command) && !m_recordSelection) command->ChangeFlags(0, CCommand::kSilent);

  // In a group the redo list is left alone; it is cleared only when EndGroup records something.
  if (m_group) {
    if (doNow) command->Do();
    m_group->GetCommands().AddTail(owned.release());
    return true;
  }
  // Runs before ClearRedo, so a failing command leaves the redo list intact.
  if (!command->Do()) return false;  // not recorded; the command dies here
  ClearRedo();
  AddToUndo(owned.release());
  return true;
}

bool CManager::BeginGroup() {
  if (m_group) return false;
  m_group = new CCommandGroup;
  return true;
}

bool CManager::EndGroup() {
  if (!m_group) return false;
  std::unique_ptr<CCommandGroup> group(m_group);
  // Detached first, so the manager has no open group on any path below, failure included.
  m_group = nullptr;

  CCommandList& members = group->GetCommands();
  if (members.IsEmpty()) return true;

  if (members.GetCount() == 1) {
    std::unique_ptr<CCommand> member(members.RemoveHead());
    // A member already performed through doNow is not run a second time.
    if (member->GetState() == CCommand::stateDone || member->Do()) {
      ClearRedo();
      AddToUndo(member.release());
    }
    return true;
  }

  if (!group->Do()) {
    // Members that ran would stay applied without a step that can take them back.
    group->Undo();
    return false;
  }
  // The bit survives only if each member has it: one counted member among silent ones makes the
  // whole group a counted step.
  uint32_t silent = CCommand::kSilent;
  for (const CCommand* member : members) {
    silent &= member->GetFlags();
    if (!(silent & CCommand::kSilent)) break;
  }
  group->ChangeFlags(0, silent);
  ClearRedo();
  AddToUndo(group.release());
  return true;
}

bool CManager::CancelGroup() {
  if (!m_group) return false;
  std::unique_ptr<CCommandGroup> group(m_group);
  m_group = nullptr;
  group->Undo();
  return true;
}

// With a counted A followed by a silent S, Undo(1) reverts S without counting it, then A, and
// stops. The redo tail is then A, with S behind it.
void CManager::Undo(int n) {
  // A command whose Undo fails stays on the list; trying it again would change nothing,
  // so the operation ends there (a failing silent command would otherwise loop forever).
  while (n > 0 && !m_undo.IsEmpty()) {
    CCommand* command = m_undo.GetTail();
    if (!command->Undo()) break;
    m_undo.RemoveTail();
    AddToRedo(command);
    if (!command->IsSilent()) --n;
  }
}

void CManager::Redo(int n) {
  bool reachedCount = false;
  while (n > 0 && !m_redo.IsEmpty()) {
    CCommand* command = m_redo.GetTail();
    if (!command->Do()) return;
    m_redo.RemoveTail();
    AddToUndo(command);
    // Silent commands leave n unchanged. For A and S above, Redo(1) gets to zero at A, and the
    // loop below brings S back as well.
    if (!command->IsSilent()) reachedCount = --n == 0;
  }
  // The silent commands that directly follow the last counted one go along with it.
  while (reachedCount && !m_redo.IsEmpty() && m_redo.GetTail()->IsSilent()) {
    CCommand* command = m_redo.GetTail();
    if (!command->Do()) return;
    m_redo.RemoveTail();
    AddToUndo(command);
  }
}

void CManager::UndoTo(const CCommand* target) {
  while (!m_undo.IsEmpty() && m_undo.GetTail() != target) {
    CCommand* command = m_undo.GetTail();
    if (!command->Undo()) return;
    m_undo.RemoveTail();
    AddToRedo(command);
  }
}

// A target that is not on the list makes this redo everything, unless a command fails.
void CManager::RedoTo(const CCommand* target) {
  while (!m_redo.IsEmpty()) {
    CCommand* command = m_redo.GetTail();
    if (!command->Do()) return;
    m_redo.RemoveTail();
    AddToUndo(command);
    if (command == target) return;
  }
}

void CManager::ClearAll() {
  ClearUndo();
  ClearRedo();
}

void CManager::ClearUndo() {
  while (CCommand* command = m_undo.RemoveTail()) delete command;
  // Sent even if the list was already empty, and with null because the commands are deleted by
  // now.
  Notify(kNotifyUndoCleared, nullptr);
}

void CManager::ClearRedo() {
  while (CCommand* command = m_redo.RemoveTail()) delete command;
  Notify(kNotifyRedoCleared, nullptr);
}

unsigned CManager::GetUndoCount() const {
  return static_cast<unsigned>(
      std::count_if(m_undo.begin(), m_undo.end(), [](const CCommand* c) { return !c->IsSilent(); }));
}

void CManager::AddToUndo(CCommand* command) {
  if (!command) return;
  // Checked before appending, so at a limit of 20 the twenty-first counted step pushes out the
  // head first. Redone commands pass through here too.
  if (GetUndoCount() == static_cast<unsigned>(m_limit)) DropOldest();
  m_undo.AddTail(command);
  Notify(kNotifyAdded, command);
}

void CManager::AddToRedo(CCommand* command) {
  if (!command) return;
  m_redo.AddTail(command);
  Notify(kNotifyMovedToRedo, command);
}

void CManager::DropOldest() {
  CCommand* oldest = m_undo.RemoveHead();
  if (!oldest) return;
  delete oldest;
  Notify(kNotifyOldestDropped, nullptr);
}

// The wide parameter holds any int or unsigned unchanged: 0 becomes 1 and 4000000000 becomes 50.
int CManager::ClampLimit(long long n) {
  return static_cast<int>(std::clamp<long long>(n, kMinLimit, kMaxLimit));
}

void CManager::SetLimit(unsigned n) {
  const int limit = ClampLimit(n);
  while (GetUndoCount() > static_cast<unsigned>(limit)) DropOldest();
  m_limit = limit;
}

bool CManager::LoadSettings() {
  const int steps = kv::SettingsStore::Instance().GetProfileInt(kSection, kUndoSteps, GetDefaultLimit());
  // Clamped before the cast, since a stored -1 would turn into a huge unsigned number and end as
  // 50 instead of 1.
  SetLimit(static_cast<unsigned>(ClampLimit(steps)));
  return true;
}

bool CManager::SaveSettings() {
  kv::SettingsStore::Instance().WriteProfileInt(kSection, kUndoSteps, m_limit);
  return true;
}

// SetRecordSelection stores only the pending value; Execute keeps using the old one until this
// call.
void CManager::ApplyPendingSelectionSetting() {
  if (m_recordSelection != m_pendingRecordSelection) m_recordSelection = m_pendingRecordSelection;
}

}  // namespace UndoRedo

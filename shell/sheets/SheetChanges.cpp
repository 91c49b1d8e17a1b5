/*
 * Tracks which pages still hold unapplied edits and runs the commands of one application as a
 * single undo group.
 */
#include "shell/sheets/SheetChanges.h"

#include <algorithm>

#include "undo/UndoManager.h"

void CSheetChanges::Changed(int page) {
  if (std::find(m_pending.begin(), m_pending.end(), page) == m_pending.end()) m_pending.push_back(page);
  m_bChanged = true;
}

// With pages 2 and 3 pending, Applied(2) returns false and Applied(3) true; a further call returns
// false until Changed is called again.
bool CSheetChanges::Applied(int page) {
  std::erase(m_pending, page);
  if (!m_pending.empty() || !m_bChanged) return false;
  m_bChanged = false;
  return true;
}

CSheetCommandGroup::CSheetCommandGroup() {
  if (g_pUndoManager) g_pUndoManager->BeginGroup();
}

void CSheetCommandGroup::Add(std::unique_ptr<UndoRedo::CCommand> command) {
  command->SetRefreshTarget(m_pLast == nullptr);
  // Taken before the move gives ownership away; without an undo manager it is reset, as the
  // command dies with this call and End would touch freed memory.
  m_pLast = command.get();
  if (g_pUndoManager)
    g_pUndoManager->Execute(std::move(command));
  else
    m_pLast = nullptr;
}

void CSheetCommandGroup::End() {
  if (g_pUndoManager) g_pUndoManager->EndGroup();
  if (m_pLast) m_pLast->SetRefreshTarget(true);
}

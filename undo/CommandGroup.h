#pragma once
// The commands of one user action as one undo step. The group owns its members.
#include "undo/Command.h"
#include "undo/CommandList.h"

namespace UndoRedo {

class CCommandGroup : public CCommand {
  DECLARE_DYNAMIC(CCommandGroup)

 public:
  CCommandGroup();
  // Deletes the members from the last to the first.
  ~CCommandGroup() override;

  // Performs the members that are not done yet, in order; stops at the first failure
  // and leaves the members done so far as they are.
  bool Do() override;
  // Undoes the done members from the last to the first; stops at the first failure.
  bool Undo() override;

  CCommandList& GetCommands() { return m_commands; }
  const CCommandList& GetCommands() const { return m_commands; }

 private:
  CCommandList m_commands;
};

}  // namespace UndoRedo

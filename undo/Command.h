#pragma once
// The base of every undoable edit. A command captures what it needs to change its
// target, and the undo manager calls Do (first time and every redo) and Undo. Commands
// never own their targets unless their own class says so.
#include <cstdint>
#include <string>

#include "platform/Archive.h"

namespace UndoRedo {

class CCommand : public CObject {
  DECLARE_DYNAMIC(CCommand)

 public:
  // Flag value of a command that is kept on the lists but not counted as a step.
  static constexpr uint32_t kSilent = 2;

  enum State : uint8_t {
    stateNew = 0,     // never performed
    stateDone = 1,
    stateUndone = 2,
  };

  CCommand() = default;
  explicit CCommand(std::string description) : m_description(std::move(description)) {}
  ~CCommand() override = default;
  CCommand(const CCommand&) = delete;
  CCommand& operator=(const CCommand&) = delete;

  // The history window's entry label and second text.
  virtual std::string GetLabel() const { return m_description; }
  virtual std::string GetInfoText() const { return m_description; }
  // Both return false and change nothing when the target is missing or of a kind the
  // command does not handle; on success they set the state.
  virtual bool Undo() = 0;
  virtual bool Do() = 0;

  // flags := (flags & ~clearMask) | setBits; true when the value changed.
  bool ChangeFlags(uint32_t clearMask, uint32_t setBits);
  uint32_t GetFlags() const { return m_flags; }
  bool IsSilent() const { return (m_flags & kSilent) != 0; }

  // Several commands of one property sheet on one object: only the first rebuilds the
  // object's computed layout.
  void SetRefreshTarget(bool refresh) { m_refreshTarget = refresh; }
  bool GetRefreshTarget() const { return m_refreshTarget; }

  State GetState() const { return m_state; }
  const std::string& GetDescription() const { return m_description; }

 protected:
  void SetState(State state) { m_state = state; }
  void SetDescription(std::string description) { m_description = std::move(description); }

 private:
  uint32_t m_flags = 0;
  bool m_refreshTarget = true;
  std::string m_description;
  State m_state = stateNew;
};

// Selection and deselection commands become silent while selections are not recorded;
// their classes live with the other placement commands and are recognised by class name.
bool IsSelectionCommand(const CCommand* command);

}  // namespace UndoRedo

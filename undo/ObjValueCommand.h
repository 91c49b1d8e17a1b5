#pragma once
// The common shape of the commands that change one value of a page object: the command
// holds the object (not owned), the new value and the old value. How the old value is
// taken differs between the commands:
//  - on Do: Do reads the old value, then sets the new one; Undo sets the old one;
//  - swapped: as on Do, and Undo first reads the current value as the new one, so a
//    redo sets what the object showed when it was undone;
//  - at construction: the old value is read once, when the command is made.
// Do and Undo fail without the object or for a kind the command does not handle.
#include <string>

#include "undo/Command.h"

class CDrawObj;

namespace UndoRedo {

enum class ValueCapture { OnDo, Swap, AtConstruction };

template <class Value>
class CObjValueCommand : public CCommand {
 public:
  std::string GetLabel() const override { return {}; }
  std::string GetInfoText() const override { return {}; }

  bool Do() override {
    if (!m_pObject || !Accepts(*m_pObject)) return false;
    if (m_capture != ValueCapture::AtConstruction) m_old = Read(*m_pObject);
    Apply(*m_pObject, m_new, false);
    SetState(stateDone);
    return true;
  }

  bool Undo() override {
    if (!m_pObject || !Accepts(*m_pObject)) return false;
    if (m_capture == ValueCapture::Swap) m_new = Read(*m_pObject);
    Apply(*m_pObject, m_old, true);
    SetState(stateUndone);
    return true;
  }

  const Value& GetNewValue() const { return m_new; }
  const Value& GetOldValue() const { return m_old; }

 protected:
  CObjValueCommand(CDrawObj* object, const Value& newValue, const Value& oldValue, ValueCapture capture,
                   std::string description = {})
      : CCommand(std::move(description)), m_pObject(object), m_new(newValue), m_old(oldValue), m_capture(capture) {}

  virtual bool Accepts(CDrawObj& object) const { return true; }
  virtual Value Read(const CDrawObj& object) const = 0;
  // Sets the value; `undoing` tells Undo's call from Do's.
  virtual void Apply(CDrawObj& object, const Value& value, bool undoing) = 0;

  CDrawObj* m_pObject;
  Value m_new;
  Value m_old;

 private:
  ValueCapture m_capture;
};

}  // namespace UndoRedo

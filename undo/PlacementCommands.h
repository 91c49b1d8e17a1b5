#pragma once
// Undoable changes of a page object's frame and angle.
#include "platform/GdiTypes.h"
#include "undo/Command.h"

class CDrawObj;

namespace UndoRedo {

// A new frame, in document units. The frame goes through the object's tracking
// rectangle, so the object's locks hold: a position-locked object keeps its frame, a
// size-locked one its size.
class CPositionCommand : public CCommand {
  DECLARE_DYNAMIC(CPositionCommand)

 public:
  CPositionCommand(CDrawObj* object, int left, int top, int right, int bottom);
  std::string GetLabel() const override;
  std::string GetInfoText() const override;
  bool Do() override;
  bool Undo() override;

 private:
  CDrawObj* m_pObject;
  CRect m_newRect;
  CRect m_oldRect;
};

// A new angle in tenths of a degree.
class CRotationCommand : public CCommand {
  DECLARE_DYNAMIC(CRotationCommand)

 public:
  CRotationCommand(CDrawObj* object, int angle);
  std::string GetLabel() const override;
  std::string GetInfoText() const override;
  bool Do() override;
  bool Undo() override;

 private:
  CDrawObj* m_pObject;
  int m_newAngle;
  int m_oldAngle = 0;
};

}  // namespace UndoRedo

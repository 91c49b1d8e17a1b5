#pragma once
// Undoable changes of a page object's frame and angle, the insertion of an object and the
// change of the current page.
#include <memory>

#include "platform/GdiTypes.h"
#include "undo/Command.h"

class CBaseProject;
class CDrawObj;
class CXmlSheet;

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

// Puts a new object at the top of a side. Whenever the object is off the side (before
// the first Do and after an Undo) the command owns it, so an insertion that leaves the
// history undone takes its object along.
class CDrawObjCommand : public CCommand {
  DECLARE_DYNAMIC(CDrawObjCommand)

 public:
  CDrawObjCommand(CXmlSheet* sheet, std::unique_ptr<CDrawObj> object);
  ~CDrawObjCommand() override;
  std::string GetLabel() const override;
  std::string GetInfoText() const override { return {}; }
  bool Do() override;
  bool Undo() override;
  CDrawObj* GetObject() const { return m_pObject; }

 private:
  CXmlSheet* m_pSheet;
  CDrawObj* m_pObject;
  std::unique_ptr<CDrawObj> m_owned;
};

// Makes another page of a project current. A Do that finds the page current already
// succeeds and changes nothing.
class CCrtPageCommand : public CCommand {
  DECLARE_DYNAMIC(CCrtPageCommand)

 public:
  CCrtPageCommand(CBaseProject* project, int page);
  std::string GetInfoText() const override;
  bool Do() override;
  bool Undo() override;

 private:
  CBaseProject* m_pProject;
  int m_newPage;
  int m_oldPage = -1;
};

}  // namespace UndoRedo

#pragma once
// Selecting and deselecting page objects as undoable steps. Both commands act on the
// editing view that the selection-target lookup answers; without object or view they
// fail and change nothing.
#include <functional>

#include "undo/Command.h"

class CDrawObj;

namespace UndoRedo {

// What the selection commands need of the editing view.
class CSelectionTarget {
 public:
  virtual void SelectDrawObj(CDrawObj* object, bool add) = 0;
  virtual void DeselectDrawObj(CDrawObj* object) = 0;

 protected:
  ~CSelectionTarget() = default;
};

// The editing view of the moment, or null; asked at every Do and Undo.
using SelectionTargetLookup = std::function<CSelectionTarget*()>;
void SetSelectionTargetLookup(SelectionTargetLookup lookup);
CSelectionTarget* FindSelectionTarget();

// What both selection commands do: select (with the add flag) or deselect the object
// in the view, and take the state; false without object or view.
class CSelectionCommandBase : public CCommand {
 public:
  std::string GetInfoText() const override { return {}; }

 protected:
  CSelectionCommandBase(CDrawObj* object, bool add) : m_pObject(object), m_bAdd(add) {}
  bool ApplySelection(CDrawObj* object, bool select, bool add, State state);

  CDrawObj* m_pObject;
  bool m_bAdd;
};

class CSelectCommand : public CSelectionCommandBase {
  DECLARE_DYNAMIC(CSelectCommand)

 public:
  CSelectCommand(CDrawObj* object, bool add) : CSelectionCommandBase(object, add) {}
  std::string GetLabel() const override;
  bool Do() override;
  bool Undo() override;
};

class CUnselectCommand : public CSelectionCommandBase {
  DECLARE_DYNAMIC(CUnselectCommand)

 public:
  CUnselectCommand(CDrawObj* object, bool add) : CSelectionCommandBase(object, add) {}
  std::string GetLabel() const override;
  bool Do() override;
  bool Undo() override;
};

}  // namespace UndoRedo

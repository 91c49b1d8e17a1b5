#pragma once
// Undoable changes of which objects a side holds and in which order: removing an
// object, grouping and ungrouping, moving an object in the stacking order, and keeping it
// always on top.
#include <memory>
#include <vector>

#include "foundation/Xml.h"
#include "undo/Command.h"

class CDrawGroup;
class CDrawObj;
class CXmlSheet;

namespace UndoRedo {

// Takes an object off its side. While the object is off the side (after Do) the command
// owns it, so a removal that the history forgets while it is done deletes its object.
class CDrawObjRemoveCommand : public CCommand {
  DECLARE_DYNAMIC(CDrawObjRemoveCommand)

 public:
  CDrawObjRemoveCommand(CXmlSheet* sheet, CDrawObj* object);
  ~CDrawObjRemoveCommand() override;
  std::string GetLabel() const override;
  std::string GetInfoText() const override { return {}; }
  bool Do() override;
  bool Undo() override;

 private:
  CXmlSheet* m_pSheet;
  CDrawObj* m_pObject;
  // The index the object had; -1 when it was the last of the side.
  int m_nPosition = -1;
  std::unique_ptr<CDrawObj> m_owned;
};

// Moves an object to a new index of its side by swapping it with its neighbours one at a
// time. The swaps do not mark the side modified.
class CZOrderCommand : public CCommand {
  DECLARE_DYNAMIC(CZOrderCommand)

 public:
  CZOrderCommand(CXmlSheet* sheet, CDrawObj* object, int newPosition);
  std::string GetLabel() const override;
  std::string GetInfoText() const override;
  bool Do() override;
  bool Undo() override;

 private:
  CXmlSheet* m_pSheet;
  CDrawObj* m_pObject;
  int m_nNewPosition;
  int m_nOldPosition = -1;
};

// Sets the always-on-top flag and moves the object to the top of its side.
class CAlwaysOnTopCommand : public CCommand {
  DECLARE_DYNAMIC(CAlwaysOnTopCommand)

 public:
  CAlwaysOnTopCommand(CXmlSheet* sheet, CDrawObj* object, bool flag);
  std::string GetLabel() const override { return {}; }
  std::string GetInfoText() const override { return {}; }
  bool Do() override;
  bool Undo() override;

 private:
  CXmlSheet* m_pSheet = nullptr;
  CDrawObj* m_pObject = nullptr;
  int m_nStartPosition = -1;
  int m_nEndPosition = -1;
  bool m_bNew = false;
  bool m_bOld = false;
};

// Makes objects of a side the members of a group, which takes the place above the
// highest of them. The command owns the group while it is off the side.
class CGroupCommand : public CCommand {
  DECLARE_DYNAMIC(CGroupCommand)

 public:
  CGroupCommand(CXmlSheet* sheet, std::unique_ptr<CDrawGroup> group, const std::vector<CDrawObj*>& objects);
  ~CGroupCommand() override;
  std::string GetLabel() const override { return "Objekte gruppieren"; }
  std::string GetInfoText() const override { return {}; }
  bool Do() override;
  bool Undo() override;
  CDrawGroup* GetGroup() const { return m_pGroup; }

 private:
  struct Member {
    CDrawObj* object;
    int index;
  };
  CXmlSheet* m_pSheet;
  CDrawGroup* m_pGroup;
  std::unique_ptr<CDrawGroup> m_owned;
  std::vector<Member> m_members;
};

// Dissolves a group: its members take its place, in their order, after the object that
// followed the group. The command owns the group while it is off the side.
class CUngroupCommand : public CCommand {
  DECLARE_DYNAMIC(CUngroupCommand)

 public:
  CUngroupCommand(CXmlSheet* sheet, CDrawGroup* group);
  ~CUngroupCommand() override;
  std::string GetLabel() const override { return "Objekt-Gruppierung aufgehoben"; }
  std::string GetInfoText() const override { return {}; }
  bool Do() override;
  bool Undo() override;

 private:
  CXmlSheet* m_pSheet;
  CDrawGroup* m_pGroup;
  std::unique_ptr<CDrawGroup> m_owned;
  std::vector<CDrawObj*> m_members;
  int m_nIndex;
  // Members of unknown kinds stand on the side while the group is dissolved: their
  // elements, each with the number of known members before it in the group.
  std::vector<std::pair<XmlElement, size_t>> m_keptOnSide;
};

}  // namespace UndoRedo

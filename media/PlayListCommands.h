#pragma once
// Undoable changes of a CD track list on a page: its whole track list, and which parts
// of the table it shows.
#include <cstdint>
#include <memory>

#include "undo/Command.h"

class CDrawPlayList;
class CPlayListObject;

namespace UndoRedo {

class CPlayListCommand : public CCommand {
  DECLARE_DYNAMIC(CPlayListCommand)

 public:
  // Takes the new track list.
  CPlayListCommand(CDrawPlayList* target, std::unique_ptr<CPlayListObject> list);
  ~CPlayListCommand() override;
  bool Do() override;
  bool Undo() override;

 private:
  bool Exchange(State state);

  CDrawPlayList* m_pTarget;
  std::unique_ptr<CPlayListObject> m_other;  // the list that is not on the object
};

class CPlayListStyleCommand : public CCommand {
  DECLARE_DYNAMIC(CPlayListStyleCommand)

 public:
  CPlayListStyleCommand(CDrawPlayList* target, uint32_t style);
  bool Do() override;
  bool Undo() override;

 private:
  bool Apply(uint32_t style, State state);

  CDrawPlayList* m_pTarget;
  uint32_t m_new;
  uint32_t m_old;
};

}  // namespace UndoRedo

#pragma once
// Undoable changes of a folder list on a page: its whole tree, and each value of its look
// and scan. A command whose refresh flag is set fills the list's cells again after the
// change; the sheet marks the first and the last of a group, so the list follows once
// at the end of a redo and of an undo.
#include <cstdint>
#include <memory>

#include "platform/gfx/GdiDefs.h"
#include "undo/Command.h"

class CDrawFolderList;
class CFolderObject;

namespace UndoRedo {

class CFolderCommand : public CCommand {
  DECLARE_DYNAMIC(CFolderCommand)

 public:
  // Takes the new tree.
  CFolderCommand(CDrawFolderList* target, std::unique_ptr<CFolderObject> root);
  ~CFolderCommand() override;
  bool Do() override;
  bool Undo() override;

 private:
  bool Exchange(State state);

  CDrawFolderList* m_pTarget;
  std::unique_ptr<CFolderObject> m_other;  // the tree that is not on the object
};

// One value of the list: the new one on Do, the one it had on Undo.
template <typename Value, Value (*Get)(const CDrawFolderList&), void (*Put)(CDrawFolderList&, const Value&)>
class CFolderValueCommand : public CCommand {
 public:
  CFolderValueCommand(CDrawFolderList* target, const Value& value)
      : m_pTarget(target), m_new(value), m_old(target ? Get(*target) : Value{}) {}
  bool Do() override { return Apply(m_new, stateDone); }
  bool Undo() override { return Apply(m_old, stateUndone); }

 private:
  bool Apply(const Value& value, State state);

  CDrawFolderList* m_pTarget;
  Value m_new;
  Value m_old;
};

namespace folderlist {
// Accessors of the values the commands change.
COLORREF GetBackgroundColor(const CDrawFolderList& list);
void PutBackgroundColor(CDrawFolderList& list, const COLORREF& color);
int32_t GetStyle(const CDrawFolderList& list);
void PutStyle(CDrawFolderList& list, const int32_t& style);
LOGFONT GetFont(const CDrawFolderList& list);
void PutFont(CDrawFolderList& list, const LOGFONT& font);
COLORREF GetColor(const CDrawFolderList& list);
void PutColor(CDrawFolderList& list, const COLORREF& color);
int32_t GetEffect(const CDrawFolderList& list);
void PutEffect(CDrawFolderList& list, const int32_t& effect);
int32_t GetTabSize(const CDrawFolderList& list);
void PutTabSize(CDrawFolderList& list, const int32_t& size);
int32_t GetLevel(const CDrawFolderList& list);
void PutLevel(CDrawFolderList& list, const int32_t& level);
// Fills the cells when the command asks for it.
void Refresh(CDrawFolderList& list, bool refresh);
}  // namespace folderlist

template <typename Value, Value (*Get)(const CDrawFolderList&), void (*Put)(CDrawFolderList&, const Value&)>
bool CFolderValueCommand<Value, Get, Put>::Apply(const Value& value, State state) {
  if (!m_pTarget) return false;
  Put(*m_pTarget, value);
  folderlist::Refresh(*m_pTarget, GetRefreshTarget());
  SetState(state);
  return true;
}

// The cell background becomes a colour (a picture it had is dropped).
using CFolderBackgroundCommand =
    CFolderValueCommand<COLORREF, folderlist::GetBackgroundColor, folderlist::PutBackgroundColor>;
using CFolderStyleCommand = CFolderValueCommand<int32_t, folderlist::GetStyle, folderlist::PutStyle>;
using CFolderFontCommand = CFolderValueCommand<LOGFONT, folderlist::GetFont, folderlist::PutFont>;
using CFolderColorCommand = CFolderValueCommand<COLORREF, folderlist::GetColor, folderlist::PutColor>;
using CFolderEffectCommand = CFolderValueCommand<int32_t, folderlist::GetEffect, folderlist::PutEffect>;
using CFolderTabSizeCommand = CFolderValueCommand<int32_t, folderlist::GetTabSize, folderlist::PutTabSize>;
using CFolderLevelCommand = CFolderValueCommand<int32_t, folderlist::GetLevel, folderlist::PutLevel>;

}  // namespace UndoRedo

/*
 * Swaps a folder list's tree, or one of its look values, between two states. The tree command
 * keeps whichever tree is off the list and trades it on every call. The free functions further
 * down are the template arguments of the header's value command, which reads the old value once
 * when constructed and later puts the new or the old one. Both kinds then refill the cells if
 * asked and record their state last.
 */
#include "tables/FolderListCommands.h"

#include "tables/DrawFolderList.h"

namespace UndoRedo {

IMPLEMENT_DYNAMIC(CFolderCommand, CCommand)

CFolderCommand::CFolderCommand(CDrawFolderList* target, std::unique_ptr<CFolderObject> root)
    : m_pTarget(target), m_other(std::move(root)) {}

CFolderCommand::~CFolderCommand() = default;

// Do and Undo are the same swap, so they must alternate: a second Do in a row would bring the old
// tree back.
bool CFolderCommand::Exchange(State state) {
  if (!m_pTarget) return false;
  std::unique_ptr<CFolderObject> current = m_pTarget->DetachFolder();
  // The old tree is detached first, because m_other can take it only after handing over its own.
  m_pTarget->SetFolder(std::move(m_other));
  m_other = std::move(current);
  folderlist::Refresh(*m_pTarget, GetRefreshTarget());
  SetState(state);
  return true;
}

bool CFolderCommand::Do() { return Exchange(stateDone); }

bool CFolderCommand::Undo() { return Exchange(stateUndone); }

namespace folderlist {

COLORREF GetBackgroundColor(const CDrawFolderList& list) { return list.GetCellBackground()->GetColor(); }
// The colour comes by const reference because the template's Put parameter demands that exact
// signature.
void PutBackgroundColor(CDrawFolderList& list, const COLORREF& color) {
  CTableBackground* background = list.GetCellBackground();
  background->SetType(0);
  background->SetPicture(nullptr);
  background->SetFilePath({});
  background->SetColor(color);
}
int32_t GetStyle(const CDrawFolderList& list) { return list.GetStyle(); }
void PutStyle(CDrawFolderList& list, const int32_t& style) { list.SetStyle(style); }
LOGFONT GetFont(const CDrawFolderList& list) { return list.GetFont(); }
void PutFont(CDrawFolderList& list, const LOGFONT& font) { list.SetFont(font); }
COLORREF GetColor(const CDrawFolderList& list) { return list.GetColor(); }
void PutColor(CDrawFolderList& list, const COLORREF& color) { list.SetColor(color); }
int32_t GetEffect(const CDrawFolderList& list) { return list.GetEffect(); }
void PutEffect(CDrawFolderList& list, const int32_t& effect) { list.SetEffect(effect); }
int32_t GetTabSize(const CDrawFolderList& list) { return list.GetTabSize(); }
void PutTabSize(CDrawFolderList& list, const int32_t& size) { list.SetTabSize(size); }
int32_t GetLevel(const CDrawFolderList& list) { return list.GetLevel(); }
void PutLevel(CDrawFolderList& list, const int32_t& level) { list.SetLevel(level); }
void Refresh(CDrawFolderList& list, bool refresh) {
  if (refresh) list.FillCells();
}

}  // namespace folderlist
}  // namespace UndoRedo

/*
 * Undoes and redoes table changes by passing ownership instead of copying: a command holds the
 * records that are out of the table, and Do and Undo run the same exchange in opposite directions.
 * The two have to alternate. A second Do in a row fails for the object command, whose new slot is
 * empty by then, while the format command would swap the old list back in.
 */
#include "tables/TableCommands.h"

#include "tables/DrawTable.h"
#include "undo/Parking.h"

namespace UndoRedo {

IMPLEMENT_DYNAMIC(CTableObjectCommand, CCommand)
IMPLEMENT_DYNAMIC(CTableTextFormatCommand, CCommand)

CTableObjectCommand::CTableObjectCommand(CDrawTable* table, std::unique_ptr<CTableContent> content,
                                         std::unique_ptr<CDrawTableObjectInfo> info)
    : m_pTable(table) {
  m_new.content = std::move(content);
  m_new.info = std::move(info);
}

CTableObjectCommand::~CTableObjectCommand() {
  for (Held* held : {&m_new, &m_old}) {
    held->content.reset();
    held->info.reset();
    FreeParkedBlock(held->contentBlock);
    FreeParkedBlock(held->infoBlock);
  }
}

bool CTableObjectCommand::Exchange(Held& in, Held& out) {
  if (!m_pTable || !in.content || !in.info) return false;
  // Both records are brought back into memory before the table is touched, so a failure here
  // leaves the table as it was.
  if (!UnparkRecord(*in.content, in.contentBlock) || !UnparkRecord(*in.info, in.infoBlock)) return false;
  out.content = m_pTable->DetachContent();
  if (out.content) ParkRecord(*out.content, out.contentBlock);
  m_pTable->SetContent(std::move(in.content));
  out.info = m_pTable->DetachObjectInfo();
  if (out.info) ParkRecord(*out.info, out.infoBlock);
  m_pTable->SetObjectInfo(std::move(in.info));
  return true;
}

bool CTableObjectCommand::Do() {
  if (!Exchange(m_new, m_old)) return false;
  SetState(stateDone);
  return true;
}

bool CTableObjectCommand::Undo() {
  if (!Exchange(m_old, m_new)) return false;
  SetState(stateUndone);
  return true;
}

CTableTextFormatCommand::CTableTextFormatCommand(CDrawTable* table, std::unique_ptr<CTextFormatList> formats)
    : m_pTable(table), m_other(std::move(formats)) {}

CTableTextFormatCommand::~CTableTextFormatCommand() = default;

bool CTableTextFormatCommand::Exchange(State state) {
  CDrawTableObjectInfo* info = m_pTable ? m_pTable->GetObjectInfo() : nullptr;
  if (!info) return false;
  // A null list is exchanged like a real one: a command made without a list takes the formats out,
  // and Undo puts them back.
  std::unique_ptr<CTextFormatList> current = info->DetachTextFormats();
  info->SetTextFormats(std::move(m_other));
  m_other = std::move(current);
  if (GetRefreshTarget()) m_pTable->RebuildContent(true);
  SetState(state);
  return true;
}

bool CTableTextFormatCommand::Do() { return Exchange(stateDone); }

bool CTableTextFormatCommand::Undo() { return Exchange(stateUndone); }

}  // namespace UndoRedo

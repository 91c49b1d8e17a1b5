/*
 * Makes colouring, mirroring and region snapshots of an outline undoable. The area colour command
 * remembers one old value, the flip command repeats its own operation, and the snapshot command
 * trades a parked block with the object's current colouring. The line colour and contour-only
 * commands take Do and Undo from CObjValueCommand, so just their info texts are here. The outline
 * is borrowed and has to outlive its commands.
 */
#include "undo/OutlineCommands.h"

#include "foundation/MemMgr.h"
#include "undo/ObjectKindLabel.h"

namespace UndoRedo {

namespace {
RgnInfo RegionColouring(COLORREF color, bool fill) {
  RgnInfo info;
  info.color = color;
  info.fill = fill;
  return info;
}
}  // namespace

// The template CObjValueCommand declares no run-time class of its own, so commands built on it
// name CCommand as their base.
IMPLEMENT_DYNAMIC(CRgnInfoCommand, CCommand)
IMPLEMENT_DYNAMIC(COutlineColorCommand, CCommand)
IMPLEMENT_DYNAMIC(COutlineFlipCommand, CCommand)
IMPLEMENT_DYNAMIC(CDrawOutlineOnlyCommand, CCommand)
IMPLEMENT_DYNAMIC(CRgnInfoDataCommand, CCommand)

CRgnInfoCommand::CRgnInfoCommand(CDrawOutline* outline, const CPoint& offset, const RgnInfo& info)
    : CCommand("Farbe geändert (Outline)"),
      m_pOutline(outline),
      m_offset(offset),
      m_newColor(info.color),
      m_bNewFill(info.fill) {}

std::string CRgnInfoCommand::GetInfoText() const { return AppliedToText(kResTypeOutlines); }

bool CRgnInfoCommand::Do() {
  if (!m_pOutline) return false;
  // Read again on a redo, so Undo restores the colouring found by the latest Do. It must precede
  // the write below, which replaces it.
  const RgnInfo old = m_pOutline->GetRgnInfoAt(m_offset);
  m_oldColor = old.color;
  m_bOldFill = old.fill;
  m_pOutline->SetRgnInfoAt(m_offset, RegionColouring(m_newColor, m_bNewFill));
  SetState(stateDone);
  return true;
}

bool CRgnInfoCommand::Undo() {
  if (!m_pOutline) return false;
  m_pOutline->SetRgnInfoAt(m_offset, RegionColouring(m_oldColor, m_bOldFill));
  SetState(stateUndone);
  return true;
}

std::string COutlineColorCommand::GetInfoText() const { return AppliedToText(kResTypeOutlines); }

// ---- mirroring

COutlineFlipCommand::COutlineFlipCommand(CDrawOutline* outline, bool vertical)
    : CCommand("Blättern (Outline)"), m_pOutline(outline), m_bVertical(vertical) {}

std::string COutlineFlipCommand::GetInfoText() const { return AppliedToText(kResTypeOutlines); }

bool COutlineFlipCommand::Do() {
  if (!m_pOutline) return false;
  if (m_bVertical)
    m_pOutline->FlipVertical();
  else
    m_pOutline->FlipHorizontal();
  SetState(stateDone);
  return true;
}

// A mirroring is its own inverse, so the same call along the same axis restores the drawing.
bool COutlineFlipCommand::Undo() {
  if (!m_pOutline) return false;
  if (m_bVertical)
    m_pOutline->FlipVertical();
  else
    m_pOutline->FlipHorizontal();
  SetState(stateUndone);
  return true;
}

// ---- contour only

std::string CDrawOutlineOnlyCommand::GetInfoText() const { return AppliedToText(kResTypeOutlines); }

// ---- the snapshot of the areas

CRgnInfoDataCommand::CRgnInfoDataCommand(CDrawOutline* outline)
    : CCommand("Bereich geändert (Outline)"), m_pOutline(outline) {}

// The command owns the block it still holds, whether that is the colouring from before or after
// the change.
CRgnInfoDataCommand::~CRgnInfoDataCommand() {
  if (m_hBlock)
    if (CMemMgr* pool = CMemMgr::Instance()) pool->Free(m_hBlock);
}

std::string CRgnInfoDataCommand::GetInfoText() const { return AppliedToText(kResTypeOutlines); }

// Do and Undo share this exchange and differ just in the state they set. Example: Do parks A; the
// areas change to B; Undo parks B and loads A; the next Do parks A again and loads B.
bool CRgnInfoDataCommand::Swap(State state) {
  if (!m_pOutline) return false;
  uint32_t current = 0;
  uint64_t offset = 0;
  // The current colouring is saved before the parked one is loaded over it. If no block results,
  // the object and the parked block stay as they were.
  if (!m_pOutline->WriteRegionsBlock(current, offset) || current == 0) return false;
  if (m_hBlock) {
    uint64_t readOffset = 0;
    m_pOutline->ReadRegionsBlock(m_hBlock, readOffset);
    // The parked colouring is the object's again (or unreadable): its block goes.
    if (CMemMgr* pool = CMemMgr::Instance()) pool->Free(m_hBlock);
  }
  m_hBlock = current;
  SetState(state);
  return true;
}

}  // namespace UndoRedo

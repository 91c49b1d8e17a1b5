#include "undo/SheetCommands.h"

#include <cstdio>

#include "albums/LayoutAlbum.h"
#include "document/XmlPage.h"
#include "document/XmlSheet.h"
#include "undo/ObjectKindLabel.h"

namespace UndoRedo {

IMPLEMENT_DYNAMIC(CCrtSheetCommand, CCommand)
IMPLEMENT_DYNAMIC(CLayoutCommand, CCommand)

namespace {
constexpr const char* kSideName = "Seite";

std::string SideChangeText(int oldIndex, int newIndex) {
  char text[64];
  std::snprintf(text, sizeof text, "Alte Seite: %d\nNeue Seite: %d", oldIndex, newIndex);
  return AppliedToKindText(kSideName, text);
}
}  // namespace

CCrtSheetCommand::CCrtSheetCommand(CXmlPage* page, int sheetIndex)
    : CCommand("Seite geändert"), m_pPage(page), m_nNew(sheetIndex) {}

std::string CCrtSheetCommand::GetInfoText() const { return SideChangeText(m_nOld, m_nNew); }

bool CCrtSheetCommand::Do() {
  if (!m_pPage) return false;
  m_nOld = m_pPage->GetCurrentSheetIndex();
  if (m_nNew != m_nOld) {
    m_pPage->SetCurrentSheet(m_nNew);
    SetState(stateDone);
  }
  return true;
}

bool CCrtSheetCommand::Undo() {
  if (!m_pPage) return false;
  m_pPage->SetCurrentSheet(m_nOld);
  SetState(stateUndone);
  return true;
}

CLayoutCommand::CLayoutCommand(CXmlSheet* sheet, CKVLayout* layout)
    : CCommand("Layout ändern"), m_pSheet(sheet), m_apply(layout) {}

CLayoutCommand::~CLayoutCommand() = default;

std::string CLayoutCommand::GetInfoText() const { return AppliedToKindText(kSideName, {}); }

bool CLayoutCommand::Exchange(std::unique_ptr<CKVLayout>& incoming, std::unique_ptr<CKVLayout>& outgoing) {
  // Without a side to put in, taking the content out would leave the side empty.
  if (!m_pSheet || !incoming) return false;
  if (!incoming->IsDataLoaded()) incoming->LoadData();
  if (!incoming->GetLayoutSheet()) return false;
  // Refused before the side's content is taken out: a refusal leaves the side as it was.
  if (!m_pSheet->HasRoomForLayout(incoming.get())) return false;
  std::unique_ptr<CKVLayout> taken(m_pSheet->TakeLayout());
  if (!taken) return false;
  m_pSheet->ApplyLayout(incoming.get());
  // The layout that went in gave its content to the side; what it still holds is empty.
  incoming.reset();
  outgoing = std::move(taken);
  return true;
}

bool CLayoutCommand::Do() {
  if (!Exchange(m_apply, m_snapshot)) return false;
  SetState(stateDone);
  return true;
}

bool CLayoutCommand::Undo() {
  if (!Exchange(m_snapshot, m_apply)) return false;
  SetState(stateUndone);
  return true;
}

}  // namespace UndoRedo

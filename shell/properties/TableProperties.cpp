/*
 * Runs the table dialog on the live object and turns the outcome into undoable commands. The
 * dialog edits the table directly, so a clone made beforehand serves as the way back. On OK the
 * results are copied out, the table is reset to the clone, and the commands apply the results
 * again, so that they start from the state before the dialog.
 */
#include "shell/properties/TableProperties.h"

#include <memory>

#include "document/XmlSheet.h"
#include "shell/editing/TemplatesView.h"
#include "tables/DrawTable.h"
#include "tables/DrawTablePropertiesDlg.h"
#include "tables/TableCommands.h"
#include "undo/PlacementCommands.h"
#include "undo/UndoManager.h"

bool RunTableProperties(CTemplatesView* view, CDrawObj* object) {
  auto* table = dynamic_cast<CDrawTable*>(object);
  // The cast also accepts derived tables, so the exact runtime class is compared to turn those
  // away.
  if (!view || !table || table->GetRuntimeClass() != RUNTIME_CLASS(CDrawTable)) return false;
  std::unique_ptr<CDrawObj> backupObject = table->Clone();
  auto* backup = dynamic_cast<CDrawTable*>(backupObject.get());
  if (!backup || !backup->GetContent() || !backup->GetObjectInfo()) return true;
  // The side's modified mark from before: the live edits of a cancelled dialog leave none.
  CXmlSheet* side = CTemplatesView::GetCurrentSheet();
  const bool wasModified = side && side->IsModified();
  CDrawTablePropertiesDlg dialog(table, [view, table] { view->InvalidateDrawObj(table); }, view);
  if (dialog.DoModal() != IDOK || !g_pUndoManager || !table->GetContent() || !table->GetObjectInfo()) {
    // Invalidated before and after the copy, since the edited and the restored frame can cover
    // different areas.
    view->InvalidateDrawObj(table);
    table->CopyFrom(backup);
    view->InvalidateDrawObj(table);
    if (side && CTemplatesView::GetCurrentSheet() == side) side->SetModified(wasModified);
    return true;
  }
  if (kv::DrawObjSheet* sheet = table->GetSheet()) sheet->SetModified(true);
  // Copied out before CopyFrom below overwrites the edited state.
  std::unique_ptr<CTableContent> content = table->GetContent()->Clone();
  std::unique_ptr<CDrawTableObjectInfo> info = table->GetObjectInfo()->Clone();
  const int angle = table->GetAngle();
  const CRect frame = table->GetRect();
  view->InvalidateDrawObj(table);
  // The table goes back to where it was; the commands bring the dialog's result.
  table->CopyFrom(backup);
  g_pUndoManager->BeginGroup();
  g_pUndoManager->Execute(std::make_unique<UndoRedo::CTableObjectCommand>(table, std::move(content), std::move(info)));
  // The table holds the backup's angle again, so this compares old with new.
  if (angle != table->GetAngle())
    g_pUndoManager->Execute(std::make_unique<UndoRedo::CRotationCommand>(table, angle));
  if (!(frame == table->GetRect()))
    g_pUndoManager->Execute(
        std::make_unique<UndoRedo::CPositionCommand>(table, frame.left, frame.top, frame.right, frame.bottom));
  g_pUndoManager->EndGroup();
  view->InvalidateDrawObj(table);
  return true;
}

// The editing view's work with album items applied to the selected object: a photo into
// a picture frame, a clipart, mat, stencil or outline onto its object, a user field or a
// counter type assigned, and a layout over the whole side.
#include "albums/ClipartItems.h"
#include "albums/CounterType.h"
#include "albums/ImageItems.h"
#include "albums/LayoutAlbum.h"
#include "albums/MatItems.h"
#include "albums/OutlineItems.h"
#include "albums/StencilItems.h"
#include "albums/UserData.h"
#include "document/BaseProject.h"
#include "document/ProductServices.h"
#include "document/XmlPage.h"
#include "document/XmlSheet.h"
#include "foundation/ExtMgr.h"
#include "foundation/Log.h"
#include "foundation/PictureInfo.h"
#include "pageobjects/DrawClipart.h"
#include "pageobjects/DrawCounter.h"
#include "pageobjects/DrawOutline.h"
#include "pageobjects/DrawPicture.h"
#include "pageobjects/DrawText.h"
#include "pageobjects/DrawUserData.h"
#include "platform/MessageBox.h"
#include "shell/editing/TemplatesView.h"
#include "tables/DrawTable.h"
#include "undo/CounterCommands.h"
#include "undo/ItemCommands.h"
#include "undo/PlacementCommands.h"
#include "undo/SheetCommands.h"
#include "undo/TextCommands.h"
#include "undo/UndoManager.h"

namespace {

// Puts album items into the first selected object, or a layout over the current side, with each
// change run as a command of the shared g_pUndoManager. Each object setter casts the selected
// object to a type that can take the item; an object of the wrong type is left alone and still
// gives true. Items handed over by unique_ptr move on into the command, and one that is not used
// is destroyed on return. The picture and clipart setters also call ClearPlaceholder inside their
// open group, so that the flag changes together with the item.
bool ItemsAuthoringMode() { return kv::GetProductServices().IsAuthoringMode(); }

// A placeholder stops being one when the user's own item goes in; templates being
// authored keep theirs.
void ClearPlaceholder(CDrawObj* object) {
  // g_pUndoManager is used unchecked: both callers have tested it and hold a group open.
  if (!ItemsAuthoringMode() && object->IsPlaceholder())
    g_pUndoManager->Execute(std::make_unique<UndoRedo::CPlaceholderCommand>(object, false));
}

}  // namespace

bool CTemplatesView::SetUserDataToSelectedObject(CUserData* field) {
  // The cast gives null for an empty selection as well as for another type, so both cases end in
  // the same true.
  auto* object = dynamic_cast<CDrawUserData*>(GetFirstSelected());
  if (!object || !field || !g_pUndoManager) return true;
  g_pUndoManager->Execute(std::make_unique<UndoRedo::CAttributeCommand>(object, field->GetId()));
  InvalidateDrawObj(object);
  return true;
}

bool CTemplatesView::SetCounterToSelectedObject(CCounterType* type) {
  auto* counter = dynamic_cast<CDrawCounter*>(GetFirstSelected());
  if (!counter || !g_pUndoManager) return true;
  // Only a selected counter without a type gives false; with no counter selected, a null type
  // still gives true.
  if (!type) return false;
  g_pUndoManager->Execute(std::make_unique<UndoRedo::CCounterCommand>(counter, type->CreateCounter()));
  InvalidateDrawObj(counter);
  return true;
}

bool CTemplatesView::SetPictureKVObjToSelectedObject(std::unique_ptr<CPictureKVObj> item) {
  WriteLog("SetPictureKVObjToSelectedObject\n");
  auto* picture = dynamic_cast<CDrawPicture*>(GetFirstSelected());
  if (!picture || !g_pUndoManager) return true;
  // A picture refused for its size is not put in: the frame keeps what it shows, and the
  // user learns why nothing came.
  if (item && !item->LoadPicture(false) && item->WasRefusedForSize()) {
    kv::ShowMessage(kPictureTooLargeToOpen, kv::MB_OK | kv::MB_ICONWARNING);
    // This return comes before BeginGroup, so no group stays open and nothing is recorded. A load
    // that fails for a reason other than size goes on to the commands below.
    return false;
  }
  InvalidateDrawObj(picture);
  g_pUndoManager->BeginGroup();
  // The effects of the old photo do not belong to the new one.
  if (!picture->GetOperations().empty()) {
    // The current item is read before CPictureCommand replaces it: the effects command gets a
    // clone of the old photo's image, or null when the frame has no item or no image.
    kv::PhotoItem* current = picture->GetItem();
    CPictureInfo* image = current ? current->GetImage() : nullptr;
    g_pUndoManager->Execute(
        std::make_unique<UndoRedo::CPictureOpListCommand>(picture, nullptr, image ? image->Clone() : nullptr));
  }
  g_pUndoManager->Execute(std::make_unique<UndoRedo::CPictureCommand>(picture, std::move(item)));
  ClearPlaceholder(picture);
  InvalidateDrawObj(picture);
  g_pUndoManager->EndGroup();
  InvalidateDrawObj(picture);
  return true;
}

// Gives false only when nothing is selected. A null mat is passed on too; DeleteSelection removes
// a mat with the same command and a null.
bool CTemplatesView::SetMatToSelectedObject(std::unique_ptr<CMatKVObj> mat) {
  CDrawObj* object = GetFirstSelected();
  if (!object) return false;
  const bool takesMat = dynamic_cast<CDrawPicture*>(object) || dynamic_cast<CDrawClipart*>(object) ||
                        dynamic_cast<CDrawText*>(object) || dynamic_cast<CDrawUserData*>(object) ||
                        dynamic_cast<CDrawTable*>(object);
  if (!takesMat || !g_pUndoManager) return true;
  g_pUndoManager->Execute(std::make_unique<UndoRedo::CMatCommand>(object, std::move(mat)));
  InvalidateDrawObj(object);
  return true;
}

bool CTemplatesView::SetStencilToSelectedObject(std::unique_ptr<CStencilKVObj> stencil) {
  CDrawObj* object = GetFirstSelected();
  if (!object) return false;
  auto* picture = dynamic_cast<CDrawPicture*>(object);
  if (!picture || !g_pUndoManager) return true;
  std::unique_ptr<kv::StencilItem> item;
  // The command takes a kv::StencilItem, so the album's stencil is wrapped first. Without a
  // stencil the item stays null, which is also what DeleteSelection passes to remove one.
  if (stencil) item = std::make_unique<kv::albums::StencilAlbumItem>(std::move(stencil));
  g_pUndoManager->Execute(std::make_unique<UndoRedo::CStencilKVObjCommand>(picture, std::move(item)));
  InvalidateDrawObj(picture);
  return true;
}

bool CTemplatesView::SetClipartToSelectedObject(std::unique_ptr<CClipartKVObj> item) {
  auto* clipart = dynamic_cast<CDrawClipart*>(GetFirstSelected());
  if (!clipart || !g_pUndoManager) return true;
  // The data is loaded before the command takes the item, because item is empty after the move.
  if (item && !item->IsDataLoaded()) item->LoadData();
  InvalidateDrawObj(clipart);
  g_pUndoManager->BeginGroup();
  g_pUndoManager->Execute(std::make_unique<UndoRedo::CClipartCommand>(clipart, std::move(item)));
  ClearPlaceholder(clipart);
  g_pUndoManager->EndGroup();
  InvalidateDrawObj(clipart);
  return true;
}

bool CTemplatesView::SetOutlineToSelectedObject(std::unique_ptr<COutlineKVObj> item) {
  auto* outline = dynamic_cast<CDrawOutline*>(GetFirstSelected());
  if (!outline || !g_pUndoManager) return true;
  if (item) item->LoadData();
  // Repainted before and after the command, so that both the old and the new look of the object
  // are covered.
  InvalidateDrawObj(outline);
  g_pUndoManager->Execute(std::make_unique<UndoRedo::COutlineCommand>(outline, std::move(item)));
  InvalidateDrawObj(outline);
  return true;
}

bool CTemplatesView::SetSheetLayout(std::unique_ptr<CKVLayout> layout) {
  CBaseProject* project = GetProject();
  CXmlPage* page = project ? project->GetCurrentPage() : nullptr;
  CXmlSheet* sheet = page ? page->GetCurrentSheet() : nullptr;
  if (!sheet || !layout || !g_pUndoManager) return true;
  g_pUndoManager->BeginGroup();
  // The selection is dropped before the layout changes the side, while members of the old
  // arrangement can still be unselected.
  DeselectAll(false);
  // release() gives up ownership at this point only; on the early return above the unique_ptr
  // still deletes the layout.
  g_pUndoManager->Execute(std::make_unique<UndoRedo::CLayoutCommand>(sheet, layout.release()));
  g_pUndoManager->EndGroup();
  InvalidateAll(true);
  return true;
}

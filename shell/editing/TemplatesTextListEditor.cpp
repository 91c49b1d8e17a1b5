/*
 * Lets the text list act on the view of the project-editing pane. View() looks the view up anew
 * for each call, and without one the methods that depend on it return neutral values or do
 * nothing. Text reaches the page as a new object through InsertTextObject or goes into the
 * selected one through SetTextToSelectedObject.
 */
#include "shell/editing/TemplatesTextListEditor.h"

#include "albums/TextAlbum.h"
#include "document/XmlSheet.h"
#include "pageobjects/DrawText.h"
#include "shell/app/InterfaceMgr.h"
#include "shell/editing/TemplatesView.h"
#include "shell/panes/EditTplProjGroupWnd.h"
#include "undo/PlacementCommands.h"
#include "undo/UndoManager.h"

CTemplatesView* CTemplatesTextListEditor::View() const {
  CEditTplProjGroupWnd* group = CEditTplProjGroupWnd::GetCurrent();
  return group ? group->GetTemplatesView() : nullptr;
}

int CTemplatesTextListEditor::GetAppMode() const { return g_pInterfaceMgr ? int(g_pInterfaceMgr->GetAppMode()) : -1; }

CWnd* CTemplatesTextListEditor::GetTemplatesView() const { return View(); }

int CTemplatesTextListEditor::GetSelectedCount() const {
  CTemplatesView* view = View();
  return view ? view->GetSelectedCount() : 0;
}

bool CTemplatesTextListEditor::IsSelectedObjectText() const {
  CTemplatesView* view = View();
  return view && dynamic_cast<CDrawText*>(view->GetFirstSelected()) != nullptr;
}

void CTemplatesTextListEditor::SetTextToSelectedObject(std::unique_ptr<CKVObj> text) {
  CTemplatesView* view = View();
  // The kind is checked before release(), so an item that is no text stays with its unique_ptr and
  // is freed here.
  if (!view || !dynamic_cast<CTextKVObj*>(text.get())) return;
  view->SetTextToSelectedObject(std::unique_ptr<CTextKVObj>(static_cast<CTextKVObj*>(text.release())));
}

LOGFONT CTemplatesTextListEditor::GetNewTextLogFont(const std::string& text) const {
  // A temporary text object supplies the font a new text starts with; returning the LOGFONT by
  // value lets it outlive that object.
  const CDrawText measure(CRect(0, 0, 0, 0), text);
  return *measure.GetLogFont();
}

CPoint CTemplatesTextListEditor::ClientToDocPoint(CPoint client) const {
  if (CTemplatesView* view = View()) view->ClientToDocPoint(client);
  return client;
}

CPoint CTemplatesTextListEditor::GetPageOrigin() const {
  CTemplatesView* view = View();
  return view ? view->GetPageOrigin() : CPoint(0, 0);
}

bool CTemplatesTextListEditor::InsertTextObject(const std::string& text, const LOGFONT& font, const CRect& frame) {
  CXmlSheet* sheet = CTemplatesView::GetProject() ? CTemplatesView::GetCurrentSheet() : nullptr;
  if (!sheet || !g_pUndoManager) return false;
  auto object = std::make_unique<CDrawText>(CRect(0, 0, 0, 0), text);
  object->SetLogFont(&font);
  object->TrackResize(frame);
  object->CommitTrackRect();
  if (!CTemplatesView::HasRoomFor(*object)) return false;
  // Ownership moves into the command below, so the plain pointer is kept for the redraw.
  CDrawText* placed = object.get();
  if (!g_pUndoManager->Execute(std::make_unique<UndoRedo::CDrawObjCommand>(sheet, std::move(object)), false))
    return false;
  if (CTemplatesView* view = View()) view->InvalidateDrawObj(placed);
  return true;
}

void CTemplatesTextListEditor::BeginDrag(int kind, CPoint hotSpot) {
  // The hot spot becomes half the size of the drag outline: 40, 10 gives an outline 80 wide and 20
  // high around the pointer.
  if (CTemplatesView* view = View()) view->BeginDrag(kind, hotSpot.x, hotSpot.y);
}

void CTemplatesTextListEditor::UpdateScrollButtons() {
  if (updateScrollButtons_) updateScrollButtons_();
}

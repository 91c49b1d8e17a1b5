/*
 * Drives the pane in which a template is picked by project type or by occasion. The category,
 * album and occasion entries are stored here from outside, and the type pane's selection kind
 * decides which of them count for the side buttons and for printing. Showing the pane prepares
 * labels, lists and optional controls; idle updates then keep labels and toolbars in step with the
 * stored pointers. Printing and the properties both go through LoadSelectedTemplate, which builds
 * a separate project from the selected item's master file.
 */
#include "templates/selection/SelTplGroupWnd.h"

#include "albums/KVObjMgr.h"
#include "albums/Occasion.h"
#include "document/KVCategory.h"
#include "document/PrjType.h"
#include "document/ProductServices.h"
#include "document/XmlProject.h"
#include "foundation/Log.h"
#include "platform/MessageBox.h"
#include "platform/ui/ComboBox.h"
#include "templates/catalogue/TplAlbum.h"
#include "templates/catalogue/XmlTplFamily.h"
#include "templates/selection/DocPropSheet.h"
#include "templates/selection/PreviewObj.h"
#include "templates/selection/SelTypeGroupWnd.h"
#include "templates/selection/SelectTplView.h"
#include "templates/selection/SelectionHost.h"
#include "ui/XMLComboBox.h"
#include "ui/XMLToolbar.h"

IMPLEMENT_DYNAMIC(CSelTplGroupWnd, CSelectionPane)

CSelTplGroupWnd::CSelTplGroupWnd(CSelectionHost* host) : CSelectionPane(host) {}

CSelectTplView* CSelTplGroupWnd::GetSelectView() const {
  auto* view = dynamic_cast<CSelectTplView*>(FindScrollView());
  if (view) view->SetPane(const_cast<CSelTplGroupWnd*>(this));
  return view;
}

int CSelTplGroupWnd::GetSelectionKind() const {
  // The choice is not stored in this pane but read from the host's pane 1. Without a host or that
  // pane it counts as 0, selection by project type.
  auto* typePane = host_ ? dynamic_cast<CSelTypeGroupWnd*>(host_->GetPane(1)) : nullptr;
  return typePane ? typePane->GetSelectionKind() : 0;
}

void CSelTplGroupWnd::Show(bool show) {
  if (show) WriteLog("Select template group: show group\n");
  const bool existed = IsCreated();
  CXMLGroupWnd::Show(show);
  CXMLToolbar* lower = FindToolbar(kLowerToolbar);
  CWnd* main = host_ ? host_->GetMainWnd() : nullptr;
  if (!existed && IsCreated())
    if (auto* list = dynamic_cast<CXMLComboBox*>(ToolbarControl(lower, kTplUnitList))) list->SetNotifyWnd(main);
  if (!show) return;
  GetSelectView();  // tells the view its pane

  // The analysis control belongs to the main window, not to this pane's toolbars, so its
  // visibility is set on each showing.
  if (main)
    if (CWnd* analysis = main->GetDlgItem(kCmdAnalysis))
      analysis->ShowWindow(kv::GetProductServices().IsAuthoringMode() ? SW_SHOW : SW_HIDE);

  // Both radio buttons are only ever hidden here; when the host offers the choice they are left as
  // they are.
  if (CWnd* blanko = FindCategoryControl(kRadioBlanko); blanko && !(host_ && host_->OffersBlankoChoice()))
    blanko->ShowWindow(SW_HIDE);
  if (CWnd* designPaper = FindCategoryControl(kRadioDesignPaper);
      designPaper && !(host_ && host_->OffersBlankoChoice()))
    designPaper->ShowWindow(SW_HIDE);
  // With fewer than two project types there is nothing to choose from, so the list is hidden.
  if (CWnd* typeList = FindCategoryControl(kTypeListControl)) {
    CKVObjMgr* manager = CKVObjMgr::Instance();
    if (!manager || manager->GetPrjTypeCount() < 2) typeList->ShowWindow(SW_HIDE);
  }
  const int kind = GetSelectionKind();
  std::string typeText;
  if (kind == 0) {
    // Kind 0 names the current project type, the other kind the selected occasion. If that is
    // missing, the empty text clears the label.
    if (const CPrjType* type = host_ ? host_->GetCurrentPrjType() : nullptr) typeText = type->GetName();
  } else if (const COccasion* occasion = host_ ? host_->GetCategorySelection() : nullptr) {
    typeText = occasion->GetName();
  }
  kv::templates::SetControlText(FindCategoryControl(kLabelType), typeText);

  if (auto* list = dynamic_cast<CComboBox*>(ToolbarControl(lower, kTplUnitList))) {
    list->ResetContent();
    if (CKVCategory* category = host_ ? host_->GetCurrentCategory() : nullptr)
      for (int i = 0; i < category->GetUnitCount(); ++i) {
        CKVCategory::CUnit* unit = category->GetUnit(i);
        // The pointer is attached at the index AddString returns, not at `i`: a sorting list may
        // put the name elsewhere. The list holds bare pointers, so it has to be refilled when the
        // category's units change.
        list->SetItemDataPtr(list->AddString(unit->GetName()), unit);
      }
  }
  if (CWnd* special = ToolbarControl(lower, kSpecialTypeControl)) {
    const CPrjType* type = host_ ? host_->GetCurrentPrjType() : nullptr;
    // Visible only when selecting by project type and the current type has id 21; by occasion it
    // is hidden even for that type.
    special->ShowWindow(kind == 0 && type && type->GetId() == 21 ? SW_SHOW : SW_HIDE);
  }
  if (host_) host_->UpdateNavigationBar();
}

void CSelTplGroupWnd::OnIdleUpdate() {
  UpdateBlankoButtons();
  ShowTypeLabels();
  // While no category or album is set, these labels keep their last text.
  if (category_) kv::templates::SetControlText(FindCategoryControl(kLabelCategory), category_->GetName());
  if (album_) kv::templates::SetControlText(FindCategoryControl(kLabelAlbum), album_->GetName());

  UpdateUpperToolbar(FindToolbar(kUpperToolbar), category_);
  // By project type the stored category decides; by occasion it is the one the occasion entry
  // refers to, or null without an entry.
  CKVCategory* sideCategory = GetSelectionKind() == 0 ? category_
                              : occCategory_          ? occCategory_->FindCategory()
                                                      : nullptr;
  UpdateSideButtons(FindToolbar(kLowerToolbar), sideCategory);
}

void CSelTplGroupWnd::SetCategory(CKVCategory* category) {
  category_ = category;
  FillUnitList(kTplUnitList, category);
}

void CSelTplGroupWnd::SetCurrentUnitId(int unitId) {
  // An unchanged unit ends here, so the view is not filled anew for nothing: with current unit id
  // 3, a call with 3 does nothing and a call with 4 goes on. The category is changed before the
  // host is told, so that the host already finds the new unit there.
  if (!category_ || category_->GetCurrentUnitId() == unitId) return;
  category_->SetCurrentUnitId(unitId);
  if (host_) host_->OnAlbumSelectionChanged();
}

void CSelTplGroupWnd::RefreshAlbum() {
  CSelectTplView* view = GetSelectView();
  if (!view) return;
  // The fill is stopped before the items go, so that it cannot go on adding to the emptied view.
  view->StopFilling();
  view->DeleteAllItems();
  if (view->GetSafeHwnd()) view->RedrawWindow();
}

// The occasion's project types come from the same category window as the albums.
void CSelTplGroupWnd::RefreshFamily() { RefreshAlbum(); }

void CSelTplGroupWnd::SelectCurrentUnitInList() { SelectUnitInList(kTplUnitList, category_); }

void CSelTplGroupWnd::ShowSelectionText(CPreviewObj* item, bool selected) {
  if (!selected) {
    SetSelectionLabel({});
    return;
  }
  // Only a family changes the label; for a selected occasion entry the old text stays.
  if (auto* family = item ? dynamic_cast<CXmlTplFamily*>(item->GetObject()) : nullptr)
    SetSelectionLabel(family->GetName());
}

// Turns the view's selected object into a category and two paths, the template path and the full
// file path, and loads a new project from them that the caller owns. `loaded` is passed on to the
// loader, so it is not written when this returns early.
std::unique_ptr<CXmlProject> CSelTplGroupWnd::LoadSelectedTemplate(bool* loaded) const {
  CSelectTplView* view = GetSelectView();
  CObject* object = view ? view->GetSelectedObject() : nullptr;
  if (!object) {
    kv::ShowMessage(IDS_NO_DOCUMENT_SELECTED, kv::MB_OK);
    return nullptr;
  }
  CXmlTplFamily* family = dynamic_cast<CXmlTplFamily*>(object);
  std::string templatePath, fullPath;
  // A family resolves its own master path. An occasion entry brings a master path of its own,
  // which the object manager resolves for the current project type; the entry's family is then
  // needed only for its category.
  if (family) {
    templatePath = family->GetMasterPath();
    fullPath = family->GetFullPath(templatePath);
  } else if (auto* entry = dynamic_cast<COccTplFamily*>(object)) {
    family = entry->FindFamily();
    templatePath = entry->GetMasterPath();
    CKVObjMgr* manager = CKVObjMgr::Instance();
    fullPath = manager ? manager->GetTemplateFilePath(templatePath, host_ ? host_->GetCurrentPrjType() : nullptr, false)
                       : std::string();
  }
  CKVCategory* category = family ? family->GetCategory() : nullptr;
  // Reached when the entry's family is not found or has no category. Unlike a missing selection,
  // this returns null without a message.
  if (!category) return nullptr;
  return kv::templates::LoadTemplateProject(*category, fullPath, templatePath, loaded);
}

void CSelTplGroupWnd::PrintSelectedTemplate() {
  if (!host_) return;
  bool loaded = false;
  // Loading comes before the question about saving, so a missing selection leaves the current
  // project untouched.
  std::unique_ptr<CXmlProject> project = LoadSelectedTemplate(&loaded);
  if (!project) return;
  // The printed template replaces the current project: that one may need saving first.
  if (!host_->SaveCurrentProjectFirst()) return;
  project->Initialize(-1, -1, nullptr);
  // `project` is empty after the move; the host owns the project and returns the pointer to go on
  // with.
  CXmlProject* current = host_->SetCurrentProject(std::move(project));
  if (!current) return;
  const bool byType = GetSelectionKind() == 0;
  // Type and unit category are taken from the same source, both by project type or both by
  // occasion. Without a category the first page, index 0, is printed.
  CPrjType* type = byType ? host_->GetCurrentPrjType() : occPrjType_ ? occPrjType_->FindPrjType() : nullptr;
  CKVCategory* unitCategory = byType ? category_ : occCategory_ ? occCategory_->FindCategory() : nullptr;
  PrintOneSheet(type, current->GetPage(unitCategory ? unitCategory->GetCurrentUnitIndex() : 0));
}

void CSelTplGroupWnd::EditSelectedProperties() {
  bool loaded = false;
  std::unique_ptr<CXmlProject> project = LoadSelectedTemplate(&loaded);
  // Saving a template that did not load would overwrite it with an empty one.
  if (!project || !loaded) return;
  // The project belongs to this function and is released on return, so the sheet must be finished
  // with it by then.
  kv::templates::EditDocumentProperties(*project, !kv::GetProductServices().IsAuthoringMode(),
                                        host_ ? host_->GetMainWnd() : nullptr);
}

/*
 * Drives the pane that shows the templates of one family, or of the family an occasion entry
 * names. Showing the pane ties the view to it, writes the category, album and family names into
 * the labels and refills the unit list; a choice in that list rebuilds the view at that page.
 * Printing, mailing and the properties start from the view's selected project: the first two work
 * on a clone, the properties on the project itself. The host supplies the current category and
 * takes over a project that is to be printed.
 */
#include "templates/selection/SelFamilyGroupWnd.h"

#include <filesystem>

#include "albums/Occasion.h"
#include "document/KVCategory.h"
#include "document/ProductServices.h"
#include "document/XmlProject.h"
#include "foundation/Log.h"
#include "platform/MessageBox.h"
#include "platform/ui/ComboBox.h"
#include "templates/catalogue/TplAlbum.h"
#include "templates/catalogue/XmlTplFamily.h"
#include "templates/selection/DocPropSheet.h"
#include "templates/selection/PreviewObj.h"
#include "templates/selection/SelectFamilyView.h"
#include "templates/selection/SelectionHost.h"
#include "ui/XMLComboBox.h"
#include "ui/XMLToolbar.h"

IMPLEMENT_DYNAMIC(CSelFamilyGroupWnd, CSelectionPane)

CSelectFamilyView* CSelFamilyGroupWnd::GetSelectView() const {
  // The view is looked up on each call and handed this pane each time, so a newly created view
  // learns its pane at the first request. Null when the scroll view is absent or of another class.
  auto* view = dynamic_cast<CSelectFamilyView*>(FindScrollView());
  if (view) view->SetPane(const_cast<CSelFamilyGroupWnd*>(this));
  return view;
}

CXmlTplFamily* CSelFamilyGroupWnd::GetCurrentTplFamily() const {
  if (auto* family = dynamic_cast<CXmlTplFamily*>(currentItem_)) return family;
  if (auto* entry = dynamic_cast<COccTplFamily*>(currentItem_)) return entry->FindFamily();
  return nullptr;
}

void CSelFamilyGroupWnd::Show(bool show) {
  if (show) WriteLog("Select family group: show group\n");
  // Read before the base class call, which can create the window: only the call that creates it
  // connects the unit list to the main window.
  const bool existed = IsCreated();
  CXMLGroupWnd::Show(show);
  CWnd* main = host_ ? host_->GetMainWnd() : nullptr;
  if (!existed && IsCreated())
    if (auto* list = dynamic_cast<CXMLComboBox*>(ToolbarControl(FindToolbar(kLowerToolbar), kFamilyUnitList)))
      list->SetNotifyWnd(main);
  if (!show) return;
  // Called for its side effect: the view gets its pane.
  GetSelectView();

  ShowTypeLabels();
  CKVCategory* category = host_ ? host_->GetCurrentCategory() : nullptr;
  kv::templates::SetControlText(FindCategoryControl(kLabelCategory), category ? category->GetName() : std::string());
  CXmlTplFamily* family = GetCurrentTplFamily();
  // Without a family or album the text is empty, which clears a name left from the item shown
  // before.
  kv::templates::SetControlText(FindCategoryControl(kLabelAlbum),
                                family && family->GetAlbum() ? family->GetAlbum()->GetName() : std::string());
  kv::templates::SetControlText(FindCategoryControl(kLabelFamily), family ? family->GetName() : std::string());
  FillUnitList(kFamilyUnitList, category);
  if (host_) host_->UpdateNavigationBar();
}

void CSelFamilyGroupWnd::OnIdleUpdate() {
  UpdateUpperToolbar(FindToolbar(0), host_ ? host_->GetCurrentCategory() : nullptr);
  CXmlTplFamily* family = GetCurrentTplFamily();
  // The side buttons follow the family's own category, while the upper toolbar follows the host's
  // current one.
  UpdateSideButtons(FindToolbar(kLowerToolbar), family ? family->GetCategory() : nullptr);
}

void CSelFamilyGroupWnd::OnUnitSelected(int index) {
  CSelectFamilyView* view = GetSelectView();
  if (!view) return;
  view->DeleteAllItems();
  view->ShowFamily(currentItem_, index, host_ && host_->GetCategoryOption());
  if (view->GetSafeHwnd()) view->RedrawWindow();
  // Brings both toolbars in line at once instead of at the next idle time.
  OnIdleUpdate();
}

void CSelFamilyGroupWnd::SelectCurrentUnitInList() {
  SelectUnitInList(kFamilyUnitList, host_ ? host_->GetCurrentCategory() : nullptr);
}

void CSelFamilyGroupWnd::ShowSelectionText(CPreviewObj* item, bool selected) {
  // Null also for a selected item that holds no project; the label then keeps its text.
  auto* project = selected && item ? dynamic_cast<CXmlProject*>(item->GetObject()) : nullptr;
  if (!selected) {
    SetSelectionLabel({});
  } else if (project) {
    // The title the template was given; without one the file it was loaded from, name and
    // extension.
    const std::string title = project->GetTitle();
    SetSelectionLabel(!title.empty() ? title : std::filesystem::path(project->GetPathName()).filename().string());
  }
}

CXmlProject* CSelFamilyGroupWnd::SelectedProject() const {
  CSelectFamilyView* view = GetSelectView();
  // The message is shown here, so callers just return on null.
  CXmlProject* selected = view ? view->GetSelectedItem() : nullptr;
  if (!selected) kv::ShowMessage(IDS_NO_DOCUMENT_SELECTED, kv::MB_OK);
  return selected;
}

void CSelFamilyGroupWnd::PrintSelectedTemplate() {
  if (!host_) return;
  CXmlProject* selected = SelectedProject();
  if (!selected) return;
  // The host takes ownership of what it is given, so it gets a clone and the view keeps its
  // template. Cloning precedes the question about saving: a failed clone leaves the current
  // project alone.
  std::unique_ptr<CXmlProject> copy = selected->Clone(nullptr);
  if (!copy) return;
  if (!host_->SaveCurrentProjectFirst()) return;
  copy->Initialize(-1, -1, nullptr);
  // The move empties `copy`; from here on only the pointer the host returns may be used.
  CXmlProject* current = host_->SetCurrentProject(std::move(copy));
  if (!current) return;
  CKVCategory* category = host_->GetCurrentCategory();
  PrintOneSheet(host_->GetCurrentPrjType(), current->GetPage(category ? category->GetCurrentUnitIndex() : 0));
}

void CSelFamilyGroupWnd::EditSelectedProperties() {
  CXmlProject* project = SelectedProject();
  if (!project) return;
  // The second argument makes the sheet read-only outside authoring mode.
  kv::templates::EditDocumentProperties(*project, !kv::GetProductServices().IsAuthoringMode(),
                                        host_ ? host_->GetMainWnd() : nullptr);
}

void CSelFamilyGroupWnd::MailSelectedTemplate() {
  CXmlProject* selected = SelectedProject();
  if (!selected) return;
  std::unique_ptr<CXmlProject> copy = selected->Clone(nullptr);
  if (!copy || !host_) return;
  copy->Initialize(-1, -1, nullptr);
  // The question comes up only for an empty copy, and any answer but yes ends the mailing.
  if (copy->IsEmpty() && kv::ShowMessage(IDS_MAIL_EMPTY_DOCUMENT, kv::MB_YESNO | kv::MB_ICONQUESTION) != kv::IDYES)
    return;
  host_->MailProject(*copy);
}

/*
 * Runs the template manager list's commands and drops. A command enters at
 * RouteTplListFileCommand, which checks the tree node and selection and then starts a preview walk
 * or adds a unit; both turn catalogue nodes into CatalogueTemplate entries, resolve each to a file
 * and collect the listed paths that fail for one message at the end. A drag runs from BeginDrag
 * through mouse and key messages to DropOnTree, which builds a template or moves families. The
 * frame is reached by messages for progress, details, drop targets and tree nodes.
 */
#include "authoring/TplManagerCommands.h"

#include <memory>

#include "albums/KVObjMgr.h"
#include "albums/PrjTypeManagerPage.h"
#include "authoring/TplManagerViews.h"
#include "document/KVCategory.h"
#include "document/KVCategoryList.h"
#include "document/PrjType.h"
#include "document/ProductServices.h"
#include "document/WritableCopy.h"
#include "document/XmlProject.h"
#include "foundation/ZipArchive.h"
#include "platform/MessageBox.h"
#include "platform/StringTable.h"
#include "platform/Text.h"
#include "platform/ui/Resources.h"
#include "templates/catalogue/TplAlbum.h"
#include "templates/catalogue/XmlTplFamily.h"

namespace kv {

namespace {
// Shared with the rewriting of a category's templates.
enum : unsigned { kStrTemplatesNotUpdated = 65470 };

// The file a listed template is read from: the user's copy first, else the installed one.
std::string TemplateFile(const CatalogueTemplate& entry) {
  const CKVObjMgr* manager = CKVObjMgr::Instance();
  CPrjType* type = entry.category ? entry.category->GetPrjType() : nullptr;
  // Empty when there is no manager or the entry's category has no project type; callers count such
  // a template as failed.
  return manager && type ? manager->GetTemplateFilePath(entry.listed, type, false) : std::string();
}

// An unreadable family adds nothing and is not reported as a failure.
void AddFamilyTemplates(CKVCategory* category, CXmlTplFamily* family, std::vector<CatalogueTemplate>& into) {
  if (!family || !family->Read(false)) return;
  for (const std::string& listed : family->GetTemplateList()) into.push_back({category, family, listed});
}

void AddAlbumTemplates(CKVCategory* category, CTplAlbum* album, std::vector<CatalogueTemplate>& into) {
  if (!album) return;
  for (const auto& family : album->GetFamilies()) AddFamilyTemplates(category, family.get(), into);
}

void AddCategoryTemplates(CKVCategory* category, std::vector<CatalogueTemplate>& into) {
  for (const auto& album : category->GetAlbumList())
    AddAlbumTemplates(category, dynamic_cast<CTplAlbum*>(album.get()), into);
}

// Null categories get no step, while a category without templates still gets an empty one, so
// progress moves on by one for it too.
void AddCategorySteps(CKVCategoryList& categories, std::vector<std::vector<CatalogueTemplate>>& steps) {
  for (CKVCategory* category : categories) {
    if (!category) continue;
    steps.emplace_back();
    AddCategoryTemplates(category, steps.back());
  }
}

// Loads the text by the number under which TemplateRewrite.cpp registers it, so the two constants
// have to stay equal.
void ReportNotUpdated(const std::vector<std::string>& failed) {
  if (failed.empty()) return;
  std::string names;
  for (const std::string& name : failed) names += (names.empty() ? "" : "\n") + name;
  ShowMessage(Format(LoadString(kStrTemplatesNotUpdated).c_str(), names.c_str()), MB_OK | MB_ICONWARNING);
}
}  // namespace

std::vector<std::vector<CatalogueTemplate>> TemplatesUnder(CObject* node) {
  std::vector<std::vector<CatalogueTemplate>> steps;
  // The steps double as the progress range: a type with 3 Blanko and 2 design paper categories
  // gives 5 steps, however many templates each holds.
  if (auto* type = dynamic_cast<CPrjType*>(node)) {
    AddCategorySteps(type->GetBlankoCategories(), steps);
    AddCategorySteps(type->GetDesignPaperCategories(), steps);
  } else if (auto* categories = dynamic_cast<CKVCategoryList*>(node)) {
    AddCategorySteps(*categories, steps);
  } else if (auto* category = dynamic_cast<CKVCategory*>(node)) {
    for (const auto& album : category->GetAlbumList()) {
      steps.emplace_back();
      AddAlbumTemplates(category, dynamic_cast<CTplAlbum*>(album.get()), steps.back());
    }
  } else if (auto* album = dynamic_cast<CTplAlbum*>(node)) {
    for (const auto& family : album->GetFamilies()) {
      // The step is added before the family is read, so an unreadable family below an album leaves
      // an empty step.
      steps.emplace_back();
      AddFamilyTemplates(album->GetCategory(), family.get(), steps.back());
    }
  } else if (auto* family = dynamic_cast<CXmlTplFamily*>(node)) {
    std::vector<CatalogueTemplate> templates;
    AddFamilyTemplates(family->GetCategory(), family, templates);
    // One step per template, so a family that cannot be read or lists nothing ends up with no
    // steps at all.
    for (CatalogueTemplate& entry : templates) steps.push_back({std::move(entry)});
  }
  return steps;
}

bool ApplyTemplatePreviewAction(const CatalogueTemplate& entry, TemplatePreviewAction action, std::string& written) {
  // Set before anything can fail: until a copy has been written, `written` names the file the
  // template was read from.
  written = TemplateFile(entry);
  std::unique_ptr<CXmlProject> project = entry.category && !written.empty() ? entry.category->CreateEmptyProject() : nullptr;
  if (!project) return false;
  if (action == TemplatePreviewAction::Regenerate) {
    // Loading comes before the writable copy is started, so a template that does not load never
    // gets that far.
    if (!project->Load(written, true, true)) return false;
    const std::filesystem::path target = StartWritableCopy(written);
    if (target.empty() || !project->SaveAs(target.string(), false, true)) return false;
    written = target.string();
    return true;
  }
  // Only a template that holds the preview is copied and written.
  if (!project->LoadProperties(written)) return false;
  // Without the preview there is nothing to remove: this counts as success, and `written` stays
  // the file read.
  if (!ZipReader(written).HasEntry(project->GetPreviewEntryName(-1))) return true;
  const std::filesystem::path target = StartWritableCopy(written);
  if (target.empty()) return false;
  // The project is pointed at the user's copy before the preview is deleted; until here its path
  // is still the file it was read from, which may be the installed one.
  project->SetPathName(target.string());
  if (!project->DeletePreview(-1)) return false;
  written = target.string();
  return true;
}

bool AddCategoryUnit(CKVCategory& category, const std::string& name, const std::function<void()>& step,
                     std::vector<std::string>& failed) {
  CKVCategory::CUnit unit;
  // One above the highest id in use: with ids 1, 2 and 5 the new unit gets 6, and gaps are not
  // filled.
  unit.SetId(category.GetMaxUnitId() + 1);
  unit.SetName(name);
  unit.SetVerso(category.IsVerso());
  category.AddUnit(unit);
  // The collection file is written before the templates are touched, so no template file gets a
  // page for a unit the collection file does not hold.
  if (!category.SaveCategoryFile()) return false;
  std::vector<CatalogueTemplate> templates;
  AddCategoryTemplates(&category, templates);
  for (const CatalogueTemplate& entry : templates) {
    const std::string file = TemplateFile(entry);
    std::unique_ptr<CXmlProject> project = file.empty() ? nullptr : category.CreateEmptyProject();
    if (project && project->Load(file, false, true)) {
      // The project was loaded from a full path; the original path name is the one the family
      // lists, which is also what RefreshTemplateItem compares.
      project->SetOriginalPathName(entry.listed);
      std::unique_ptr<CXmlPage> page = project->CreatePage();
      // A two-sided category gives the page two sheets, front and back, any other just one. The
      // page is completed before AddPage takes over its ownership; `page` is empty afterwards.
      for (int side = 0; side < (category.IsVerso() ? 2 : 1); ++side) page->AddSheet(page->CreateSheet());
      page->SetCurrentSheet(0);
      page->SetProject(project.get());
      page->SetUnitId(unit.GetId());
      project->AddPage(std::move(page));
      const std::filesystem::path target = StartWritableCopy(file);
      if (target.empty() || !project->SaveAs(target.string(), false, false)) failed.push_back(entry.listed);
    } else {
      failed.push_back(entry.listed);
    }
    // Called for failed templates as well, so the number of calls matches the number of templates
    // walked.
    if (step) step();
  }
  return true;
}

std::string MakeTemplateFromFirstPages(const std::vector<CXmlProject*>& templates, CXmlTplFamily& target) {
  CKVCategory* category = target.GetCategory();
  CPrjType* type = category ? category->GetPrjType() : nullptr;
  // The listed path has no extension; the file name adds the project type's. Without a type it
  // stays empty and the function returns below, so `type` is not null in the rest of the code.
  const std::string listed = type ? target.MakeNewTemplatePath() : std::string();
  const std::filesystem::path file =
      listed.empty() ? std::filesystem::path()
                     : DataFileForWriting(GetPrjTypeFolder(type) + listed + "." + type->GetTemplateExtension());
  if (file.empty()) return {};
  CXmlProject project(category);
  int page = 1;
  // A null source takes no page number: for A, null, B the first page of A goes to page 1 and that
  // of B to page 2.
  for (CXmlProject* source : templates)
    if (source) project.CopyPageContent(source->GetPage(0), page++);
  // The template file is saved before the family lists it, so a failed save leaves no entry
  // pointing to a missing file.
  project.SetOriginalPathName(listed);
  if (!project.SaveAs(file.string(), false, true)) return {};
  if (target.AddTemplate(listed, true)) return listed;
  // The family file cannot be written: the new file would be listed nowhere.
  target.RemoveTemplate(listed, true, false);
  ShowTplManagerSaveFailed(target.GetPath() + "." + type->GetFamilyExtension());
  return {};
}

bool MoveFamiliesToAlbum(CTplAlbum& from, const std::vector<CXmlTplFamily*>& families, CTplAlbum& target,
                         bool& saved) {
  // Set at once, so a refused move does not look like a failed save; the return value tells the
  // two apart.
  saved = true;
  CKVCategory* source = from.GetCategory();
  CKVCategory* destination = target.GetCategory();
  const CPrjType* sourceType = source ? source->GetPrjType() : nullptr;
  const CPrjType* destinationType = destination ? destination->GetPrjType() : nullptr;
  // Albums are matched by the ids of category and project type, not by object, so the target may
  // belong to the category of the same id in the type's other collection.
  if (&from == &target || !sourceType || !destinationType || source->GetId() != destination->GetId() ||
      sourceType->GetId() != destinationType->GetId())
    return false;
  for (CXmlTplFamily* family : families) {
    // Only a family that its old album lets go is attached to the new one, so it is never attached
    // to both.
    CXmlTplFamily* moved = family;
    if (from.DetachFamily(moved, false)) target.AttachFamily(moved);
  }
  // The families have already moved in memory when the files are written; a failed save changes
  // `saved`, not the result.
  saved = destination->SaveCategoryFile();
  // A category of the same id in the other collection keeps its albums in another file.
  if (CategoryCollectionFile(source) != CategoryCollectionFile(destination)) saved = source->SaveCategoryFile() && saved;
  return true;
}

// ---- the list's commands --------------------------------------------------------------------

namespace {
LRESULT SendToFrame(CTplManagerListView& view, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
  CFrameWnd* frame = view.GetParentFrame();
  return frame ? frame->SendMessage(message, wParam, lParam) : 0;
}

void ShowProgress(CTplManagerListView& view, int range) {
  // The range goes into the high word of wParam and so has only 16 bits.
  SendToFrame(view, WM_TM_PROGRESS, MAKEWPARAM(0, range), MAKELPARAM(1, SW_SHOW));
}

void HideProgress(CTplManagerListView& view) { SendToFrame(view, WM_TM_PROGRESS, 0, MAKELPARAM(1, SW_HIDE)); }

bool WalksTemplates(CObject* node) {
  return dynamic_cast<CPrjType*>(node) || dynamic_cast<CKVCategoryList*>(node) || dynamic_cast<CKVCategory*>(node) ||
         dynamic_cast<CTplAlbum*>(node) || dynamic_cast<CXmlTplFamily*>(node);
}

// The first selected item's object, or null.
CObject* FirstSelected(CTplManagerListView& view) {
  // The rows carry object pointers as item data; callers find out the kind by dynamic_cast, which
  // also passes null through.
  CListCtrl& list = view.GetListCtrl();
  const int row = list.GetNextItem(-1, LVNI_SELECTED);
  return row >= 0 ? reinterpret_cast<CObject*>(list.GetItemData(row)) : nullptr;
}

// The shown family's item of a template takes the file now holding it and shows its
// preview of the current page.
void RefreshTemplateItem(CTplManagerListView& view, const std::string& listed, const std::string& file) {
  CListCtrl& list = view.GetListCtrl();
  for (int row = 0; row < list.GetItemCount(); ++row) {
    auto* project = dynamic_cast<CXmlProject*>(reinterpret_cast<CObject*>(list.GetItemData(row)));
    // Rows are matched by the listed path, ignoring case, since the file path may just have
    // changed from the installed file to the user's copy.
    if (!project || !EqualsNoCase(project->GetOriginalPathName(), listed)) continue;
    project->SetPathName(file);
    view.RefreshItem(project);
    return;
  }
}

void OnPreviewCommand(CTplManagerListView& view, TemplatePreviewAction action) {
  // Only a shown family has templates as rows; for other nodes the files change but no row needs a
  // new path or preview.
  const bool familyShown = view.GetShownFamily() != nullptr;
  const std::vector<std::vector<CatalogueTemplate>> steps = TemplatesUnder(view.GetCurrentNode());
  if (steps.empty()) return;
  ShowProgress(view, int(steps.size()));
  std::vector<std::string> failed;
  for (const std::vector<CatalogueTemplate>& templates : steps) {
    for (const CatalogueTemplate& entry : templates) {
      std::string written;
      if (!ApplyTemplatePreviewAction(entry, action, written))
        failed.push_back(entry.listed);
      else if (familyShown)
        RefreshTemplateItem(view, entry.listed, written);
    }
    // Sent once per step, not per template, to agree with the range given to ShowProgress.
    SendToFrame(view, WM_TM_PROGRESS_STEP);
  }
  HideProgress(view);
  ReportNotUpdated(failed);
}

void OnAddUnit(CTplManagerListView& view) {
  auto* category = dynamic_cast<CKVCategory*>(FirstSelected(view));
  if (!category) return;
  CAddCategoryUnitDlg dialog(&view);
  if (dialog.DoModal() != IDOK) return;
  // The details pane applies what was typed there before the category changes, and shows
  // the category afresh after: its units are no edits to apply.
  SendToFrame(view, WM_TM_SHOW_DETAILS, MAKEWPARAM(0, kTmDetailsNone), 0);
  std::vector<std::string> failed;
  ShowProgress(view, category->GetTemplateCount());
  // When the collection file cannot be written no template is tried, so `failed` stays empty and
  // only the save message appears.
  const bool saved = AddCategoryUnit(*category, dialog.GetName(), [&view] { SendToFrame(view, WM_TM_PROGRESS_STEP); }, failed);
  HideProgress(view);
  SendToFrame(view, WM_TM_SHOW_DETAILS, MAKEWPARAM(1, kTmDetailsCategory), LPARAM(static_cast<CObject*>(category)));
  if (!saved) ShowTplManagerSaveFailed(CategoryCollectionFile(category));
  ReportNotUpdated(failed);
}

bool CanRun(CTplManagerListView& view, UINT id) {
  CObject* node = view.GetCurrentNode();
  // A unit is added to the category selected in the list, which requires a collection as the
  // current node; the preview commands use the node itself and ignore the selection.
  if (id == ID_TM_ADD_UNIT) return dynamic_cast<CKVCategoryList*>(node) && dynamic_cast<CKVCategory*>(FirstSelected(view));
  return WalksTemplates(node);
}
}  // namespace

// The result says whether the id belongs here, `handled` whether the command was taken: a disabled
// command or another notification code gives true with `handled` FALSE. A probe stops short of
// running the command.
bool RouteTplListFileCommand(CTplManagerListView& view, UINT id, int code, CCmdUI* cmdUI, bool probe, BOOL& handled) {
  if (id != ID_TM_REGENERATE && id != ID_TM_REMOVE_PREVIEWS && id != ID_TM_ADD_UNIT) return false;
  const bool enabled = CanRun(view, id);
  handled = TRUE;
  if (code == CN_UPDATE_COMMAND_UI) {
    if (!probe && cmdUI) cmdUI->Enable(enabled);
    return true;
  }
  if (code != CN_COMMAND || !enabled) {
    handled = FALSE;
    return true;
  }
  if (probe) return true;
  if (id == ID_TM_ADD_UNIT)
    OnAddUnit(view);
  else
    OnPreviewCommand(view, id == ID_TM_REGENERATE ? TemplatePreviewAction::Regenerate
                                                  : TemplatePreviewAction::RemoveFirstPage);
  return true;
}

}  // namespace kv

// ---- dragging onto the tree ------------------------------------------------------------------

namespace {
HCURSOR TplDragCursor(unsigned id, HCURSOR fallback) {
  const HCURSOR cursor = kv::LoadCursorResource(id);
  return cursor ? cursor : LoadCursor(fallback);
}
}  // namespace

void CTplManagerListView::BeginDrag() {
  // Dragging starts only where the rows are families or templates, the two kinds DropOnTree can
  // use.
  if (!m_bFilled || (!dynamic_cast<CTplAlbum*>(m_pCurrent) && !dynamic_cast<CXmlTplFamily*>(m_pCurrent))) return;
  SetCursor(TplDragCursor(148, IDC_NO));
  // With the capture, mouse moves and the button's release reach this view even while the cursor
  // is over the tree.
  SetCapture();
  m_list.SetFocus();
  m_bDragging = true;
}

void CTplManagerListView::UpdateDragCursor() {
  CPoint cursor;
  GetCursorPos(&cursor);
  POINT point{cursor.x, cursor.y};
  // The frame gets the address of a local point, which is valid only during this call. Its answer
  // tells whether the cursor is over a possible target.
  const bool target = SendFrame(WM_TM_HIGHLIGHT_DROP, WPARAM(&point), TRUE) != 0;
  if (!target)
    SetCursor(TplDragCursor(148, IDC_NO));
  else
    SetCursor(TplDragCursor(m_bCopyKey ? 717 : 149, IDC_ARROW));
}

void CTplManagerListView::OnMouseMove(UINT flags, CPoint point) {
  if (m_bDragging) UpdateDragCursor();
  CListView::OnMouseMove(flags, point);
}

void CTplManagerListView::OnKeyDown(UINT vk, UINT repeat, UINT flags) {
  if (vk == VK_CONTROL) {
    m_bCopyKey = true;
    // The cursor is refreshed here because pressing the key sends no mouse move.
    if (m_bDragging) UpdateDragCursor();
  }
  CListView::OnKeyDown(vk, repeat, flags);
}

void CTplManagerListView::OnKeyUp(UINT vk, UINT repeat, UINT flags) {
  if (vk == VK_CONTROL) {
    m_bCopyKey = false;
    if (m_bDragging) UpdateDragCursor();
  }
  CListView::OnKeyUp(vk, repeat, flags);
}

void CTplManagerListView::OnLButtonUp(UINT flags, CPoint point) {
  if (!m_bDragging) {
    CListView::OnLButtonUp(flags, point);
    return;
  }
  if (GetCapture() == this) ReleaseCapture();
  SetCursor(LoadCursor(IDC_ARROW));
  // Dragging ends before the drop is carried out, since the drop may show a message box and mouse
  // moves must no longer set a drag cursor. A null target makes DropOnTree do nothing.
  m_bDragging = false;
  DropOnTree(reinterpret_cast<CObject*>(SendFrame(WM_TM_END_DROP)));
}

void CTplManagerListView::DropOnTree(CObject* target) {
  // Rows are gathered first, in ascending order, because the list changes while moved families are
  // taken out.
  std::vector<int> rows;
  for (int row = m_list.GetNextItem(-1, LVNI_SELECTED); row >= 0; row = m_list.GetNextItem(row, LVNI_SELECTED))
    rows.push_back(row);
  auto* shownFamily = GetShownFamily();
  auto* targetFamily = dynamic_cast<CXmlTplFamily*>(target);
  if (shownFamily && targetFamily && targetFamily != shownFamily) {
    std::vector<CXmlProject*> templates;
    // Rows that are no templates become null here and are skipped when the pages are copied.
    for (int row : rows) templates.push_back(dynamic_cast<CXmlProject*>(reinterpret_cast<CObject*>(m_list.GetItemData(row))));
    kv::MakeTemplateFromFirstPages(templates, *targetFamily);
    return;
  }
  auto* shownAlbum = m_bFilled ? dynamic_cast<CTplAlbum*>(m_pCurrent) : nullptr;
  auto* targetAlbum = dynamic_cast<CTplAlbum*>(target);
  if (!shownAlbum || !targetAlbum) return;
  std::vector<CXmlTplFamily*> families;
  for (int row : rows) families.push_back(dynamic_cast<CXmlTplFamily*>(reinterpret_cast<CObject*>(m_list.GetItemData(row))));
  bool saved = true;
  if (!kv::MoveFamiliesToAlbum(*shownAlbum, families, *targetAlbum, saved)) return;
  // Runs from the last row to the first so that the remaining numbers stay right: of rows 1 and 3,
  // deleting 1 first would turn 3 into 2.
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
    // The tree drops the moved family's node below the album shown.
    SendFrame(WM_TM_REMOVE_CHILD, 0, LPARAM(m_list.GetItemData(*it)));
    // The family now belongs to the target album, so the row gives up its pointer before it is
    // deleted; the tree was told of the family above, while the row still held it.
    m_list.SetItemData(*it, 0);
    m_list.DeleteItem(*it);
  }
  WriteStatus(int(m_list.GetSelectedCount()));
  if (!saved) kv::ShowTplManagerSaveFailed(kv::CategoryCollectionFile(targetAlbum->GetCategory()));
}

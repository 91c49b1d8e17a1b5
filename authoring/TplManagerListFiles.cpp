// The template manager list's commands on files: adding template and family files to the
// album shown, importing templates into the album's category, and deleting templates of
// the family shown.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "authoring/TplManagerViews.h"
#include "document/KVCategory.h"
#include "document/PrjType.h"
#include "document/ProductServices.h"
#include "document/XmlProject.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/StringTable.h"
#include "platform/Text.h"
#include "platform/ui/CommonDialogs.h"
#include "templates/catalogue/TplAlbum.h"
#include "templates/catalogue/XmlTplFamily.h"

namespace {
namespace fs = std::filesystem;

enum : unsigned {
  kStrUnreadableTemplate = 22,
  kStrDeleteTemplates = 146,
  kStrDeleteFiles = 349,
  kStrTemplateWord = 31436,
  kStrFamilyFilter = 65505,
  kStrOutsideTypeFolder = 65506,
  kStrDeleteFamilies = 65508,
};

const kv::StringEntry kFileTexts[] = {
    {kStrUnreadableTemplate, "Die Vorlage %s kann nicht gelesen werden!"},
    {kStrDeleteTemplates, "Es werden %d Vorlage(n) aus der Familie '%s' family gelöscht. Sind Sie sicher?"},
    {kStrTemplateWord, "vorlage"},
    {kStrFamilyFilter, "%s Vorlagen-Varianten Dateien (*.%s)|*.%s|%s Master-Vorlagen Dateien (*.%s)|*.%s||"},
    {kStrOutsideTypeFolder, "Die gewählten Vorlagen-Variante(n) befindet(en) sich nicht im richtigen Ordner!"},
};
const kv::StringRegistrar kFileRegistrar(kFileTexts);

constexpr int kIconFamily = 0;
constexpr int kIconSingleTemplate = 2;

CObject* ObjectOfData(uintptr_t data) { return reinterpret_cast<CObject*>(data); }

// The project type's folders, the installed one first, each as a canonical path.
std::vector<fs::path> TypeFolders(const CPrjType& type) {
  const fs::path relative = kv::DataFileRelative(kv::GetPrjTypeFolder(&type));
  std::vector<fs::path> folders;
  if (relative.empty()) return folders;
  for (const fs::path& root : {kv::InstalledDataFolder(), kv::UserDataFolder()}) {
    std::error_code ec;
    const fs::path folder = fs::weakly_canonical(kv::ResolveCaseInsensitive(root / relative), ec);
    if (!ec && !folder.empty()) folders.push_back(folder);
  }
  return folders;
}

// How the catalogue lists a file inside one of the type's folders: "\" before every folder
// and the name, no extension, the letter case as on disk. Empty for a file elsewhere, also
// in a folder whose name merely begins like the type's.
std::string ListedPathOf(const std::string& file, const std::vector<fs::path>& folders) {
  std::error_code ec;
  const fs::path chosen = fs::weakly_canonical(fs::absolute(file, ec), ec);
  if (ec || chosen.empty()) return {};
  for (const fs::path& folder : folders) {
    fs::path relative = chosen.lexically_relative(folder);
    if (relative.empty() || relative == "." || *relative.begin() == "..") continue;
    relative.replace_extension();
    std::string listed;
    for (const fs::path& part : relative) listed += "\\" + part.string();
    return listed;
  }
  return {};
}

// The files the user picks, starting in the type's installed folder (the user's when the
// installation has none).
std::vector<std::string> ChooseFiles(CWnd* owner, const std::string& filter, const std::vector<fs::path>& folders) {
  CFileDialog dialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST, filter.c_str(),
                     owner);
  for (const fs::path& folder : folders) {
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) continue;
    dialog.m_strInitialDir = folder.string();
    break;
  }
  if (dialog.DoModal() != IDOK) return {};
  return dialog.GetPathNames();
}

// Saves a template file into the category, with its previews, as the user's copy of it.
bool ImportTemplate(const std::string& file, CKVCategory& category) {
  CPrjType* fileType = nullptr;
  CKVCategory* fileCategory = nullptr;
  if (!CXmlProject::ReadFileHeader(file, fileType, fileCategory)) return false;
  std::unique_ptr<CXmlProject> project = category.CreateEmptyProject();
  if (!project || !project->Load(file, true, true)) return false;
  project->SetCategory(&category);
  project->SetPathName(kv::WritableCopyOf(file).string());
  // A file that cannot be written is reported by the project; the template is listed as it is.
  project->Save(false, true);
  return true;
}

void ShowUnreadable(const std::string& file) {
  kv::ShowMessage(kv::Format(kv::LoadString(kStrUnreadableTemplate).c_str(), file.c_str()), kv::MB_OK | kv::MB_ICONWARNING);
}

std::string FamilyFile(const CXmlTplFamily& family) {
  const CPrjType* type = family.GetPrjType();
  if (!type) return family.GetPath();
  return kv::DataFileForWriting(kv::GetPrjTypeFolder(type) + family.GetPath() + "." + type->GetFamilyExtension()).string();
}
}  // namespace

void CTplManagerListView::OnAddFiles(bool import) {
  m_list.SetFocus();
  auto* album = dynamic_cast<CTplAlbum*>(m_pCurrent);
  CKVCategory* category = album ? album->GetCategory() : nullptr;
  CPrjType* type = category ? category->GetPrjType() : nullptr;
  if (!type) return;
  const std::string name = type->GetName();
  const std::string tpl = type->GetTemplateExtension();
  const std::string fam = type->GetFamilyExtension();
  const std::string filter =
      import ? kv::Format("%s %s (*.%s)|*.%s||", name.c_str(), kv::LoadString(kStrTemplateWord).c_str(), tpl.c_str(),
                          tpl.c_str())
             : kv::Format(kv::LoadString(kStrFamilyFilter).c_str(), name.c_str(), fam.c_str(), fam.c_str(), name.c_str(),
                          tpl.c_str(), tpl.c_str());
  const std::vector<fs::path> folders = TypeFolders(*type);
  const std::vector<std::string> files = ChooseFiles(this, filter, folders);
  if (files.empty()) return;
  SendFrame(WM_TM_PROGRESS, MAKEWPARAM(0, int(files.size())), MAKELPARAM(1, SW_SHOW));
  bool added = false;
  for (const std::string& file : files) {
    const std::string listed = ListedPathOf(file, folders);
    if (listed.empty()) {
      kv::ShowMessage(kStrOutsideTypeFolder, kv::MB_OK | kv::MB_ICONWARNING);
      break;
    }
    const bool single = import || kv::EqualsNoCase(fs::path(file).extension().string(), "." + tpl);
    if (import && !ImportTemplate(file, *category)) {
      ShowUnreadable(file);
      continue;
    }
    // A single template listed already adds nothing.
    CXmlTplFamily* family = album->AddFamily(listed, single);
    if (!family) continue;
    // A family file that cannot be read is not listed: the list could never show it.
    if (!family->Read(false)) {
      album->RemoveFamily(family, false, false);
      ShowUnreadable(file);
      continue;
    }
    added = true;
    InsertRow(family->GetName(), family->IsSingleTemplate() ? kIconSingleTemplate : kIconFamily, family);
    SendFrame(WM_TM_ADD_OR_UPDATE_CHILD, 0, LPARAM(static_cast<CObject*>(family)));
    SendFrame(WM_TM_PROGRESS_STEP);
  }
  const bool saved = !added || album->SaveListed();
  SendFrame(WM_TM_PROGRESS, 0, MAKELPARAM(1, SW_HIDE));
  WriteStatus(int(m_list.GetSelectedCount()));
  if (!saved) kv::ShowTplManagerSaveFailed(kv::CategoryCollectionFile(category));
}

bool CTplManagerListView::StartDeleting(int count, std::vector<int>& rows) {
  SendFrame(WM_TM_PROGRESS, MAKEWPARAM(0, count), MAKELPARAM(1, SW_SHOW));
  rows.clear();
  for (int row = m_list.GetNextItem(-1, LVNI_SELECTED); row >= 0; row = m_list.GetNextItem(row, LVNI_SELECTED))
    rows.push_back(row);
  SendFrame(WM_TM_SHOW_DETAILS, MAKEWPARAM(1, kTmDetailsNone), 0);
  return kv::ShowMessage(kStrDeleteFiles, kv::MB_YESNO | kv::MB_ICONQUESTION) == IDYES;
}

void CTplManagerListView::OnDeleteTemplates() {
  CXmlTplFamily* family = GetShownFamily();
  CTplAlbum* album = family ? family->GetAlbum() : nullptr;
  const int count = int(m_list.GetSelectedCount());
  if (!album || count == 0) return;
  if (count == int(family->GetTemplateList().size())) {
    DeleteWholeFamily(*family);
    return;
  }
  const std::string question = kv::Format(kv::LoadString(kStrDeleteTemplates).c_str(), count, family->GetName().c_str());
  if (kv::ShowMessage(question, kv::MB_YESNO | kv::MB_ICONQUESTION) != IDYES) return;
  // The family file is one file: another album that lists it loses the templates too.
  if (const CTplAlbum* other = album->FindOtherAlbumListing(*family)) {
    const std::string shared = kv::Format(
        "Die Familie '%s' steht auch im Vorlagen-Archiv '%s'. Die Vorlage(n) fehlen danach auch dort. Trotzdem löschen?",
        family->GetName().c_str(), other->GetName().c_str());
    if (kv::ShowMessage(shared, kv::MB_YESNO | kv::MB_ICONQUESTION) != IDYES) return;
  }
  std::vector<int> rows;
  const bool deleteFiles = StartDeleting(count, rows);
  bool saved = true;
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
    auto* project = dynamic_cast<CXmlProject*>(ObjectOfData(m_list.GetItemData(*it)));
    if (!project) continue;
    const std::string path = project->GetOriginalPathName();
    saved = family->RemoveTemplate(path, deleteFiles, true) && saved;
    const StringList& listed = family->GetTemplateList();
    if (std::find(listed.begin(), listed.end(), path) != listed.end()) continue;
    // The template has left the family also when its file could not be written.
    m_list.DeleteItem(*it);
    m_slots.erase(project);
    std::erase_if(m_projects, [&](const auto& own) { return own.get() == project; });
    SendFrame(WM_TM_PROGRESS_STEP);
  }
  SendFrame(WM_TM_PROGRESS, 0, MAKELPARAM(1, SW_HIDE));
  WriteStatus(int(m_list.GetSelectedCount()));
  if (!saved) kv::ShowTplManagerSaveFailed(FamilyFile(*family));
}

void CTplManagerListView::DeleteWholeFamily(CXmlTplFamily& family) {
  CTplAlbum* album = family.GetAlbum();
  const std::string question = kv::Format(kv::LoadString(kStrDeleteFamilies).c_str(), 1, album->GetName().c_str());
  if (kv::ShowMessage(question, kv::MB_YESNO | kv::MB_ICONQUESTION) != IDYES) return;
  // The details pane drops what was typed for a template that is about to go.
  SendFrame(WM_TM_SHOW_DETAILS, MAKEWPARAM(1, kTmDetailsNone), 0);
  const bool deleteFiles = kv::ShowMessage(kStrDeleteFiles, kv::MB_YESNO | kv::MB_ICONQUESTION) == IDYES;
  const std::string file = kv::CategoryCollectionFile(album->GetCategory());
  CObject* node = &family;
  CXmlTplFamily* removed = &family;
  const bool saved = album->RemoveFamily(removed, deleteFiles, true);
  if (removed) return;
  // The tree shows the album with the families left; the freed family is only compared.
  SendFrame(WM_TM_SELECT_PARENT);
  SendFrame(WM_TM_REMOVE_CHILD, 0, LPARAM(node));
  if (!saved) kv::ShowTplManagerSaveFailed(file);
}

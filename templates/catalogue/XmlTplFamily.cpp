/*
 * Reads and writes a template family: a list of template paths with a folder, a name and a master,
 * or a single template that is its own master. The project type is looked up through the album and
 * its category; without it, or without the object manager, a family can neither be read nor
 * resolve a path. Read(true) on a family file takes name and folder only, so methods that walk
 * m_templates depend on an earlier Read(false). Previews, property copying and occasion matching
 * open the template files as projects.
 */
#include "templates/catalogue/XmlTplFamily.h"

#include <filesystem>
#include <system_error>
#include <unordered_set>

#include "albums/KVObjMgr.h"
#include "albums/Occasion.h"
#include "document/KVCategory.h"
#include "document/PrjType.h"
#include "document/ProductServices.h"
#include "document/SheetPreviewer.h"
#include "document/User.h"
#include "document/XmlPage.h"
#include "document/XmlProject.h"
#include "document/XmlProjectFile.h"
#include "foundation/Log.h"
#include "foundation/PictureInfo.h"
#include "foundation/Xml.h"
#include "platform/Paths.h"
#include "platform/Text.h"
#include "templates/catalogue/TplAlbum.h"

IMPLEMENT_DYNCREATE(CXmlTplFamily, CObject)

namespace {
namespace fs = std::filesystem;

constexpr const char* kFamilyEncoding = "ISO-8859-2";

const CKVObjMgr* FamilyManager() { return CKVObjMgr::Instance(); }

// Compares exactly, case included, unlike the checks for the master; callers must pass a path as
// it stands in the list.
int FindTemplateIndex(const StringList& list, const std::string& path) {
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i] == path) return int(i);
  return -1;
}

// Deleting a catalogue file removes the user's copy only: the installed data stay as shipped.
void RemoveFileQuietly(const std::string& path) {
  if (path.empty()) return;
  std::error_code ec;
  // Both paths are made canonical, so that links and ".." do not hide where the file lies. With
  // the user's data in C:\data, C:\data\tpl\a gives tpl\a and is removed, while C:\prog\a gives a
  // path starting with ".." and stays. An empty result (another drive) and "." (the folder itself)
  // are refused too.
  const fs::path file = fs::weakly_canonical(fs::absolute(path, ec), ec);
  const fs::path relative = file.lexically_relative(fs::weakly_canonical(kv::UserDataFolder(), ec));
  if (ec || relative.empty() || relative == "." || *relative.begin() == "..") return;
  fs::remove(file, ec);
}

bool FileExistsQuietly(const fs::path& path) {
  std::error_code ec;
  return !path.empty() && fs::exists(path, ec);
}
}  // namespace

namespace kv::templates {

std::unique_ptr<CPictureInfo> RenderProjectSide(CXmlProject& project, int sheet, int side, const CSize& size,
                                                COLORREF background, bool showGuides) {
  CXmlPage* page = project.GetPage(sheet);
  CXmlSheet* target = page ? page->GetSheet(side) : nullptr;
  if (!target || size.cx <= 0 || size.cy <= 0) return nullptr;
  CSheetPreviewer previewer(nullptr, size);
  previewer.SetSheet(target);
  previewer.Render(background, false, false, false, false, false, !showGuides, false, false);
  return previewer.GetPicture();
}

std::unique_ptr<CPictureInfo> RenderTemplatePreview(CKVCategory& category, const std::string& fullPath, int sheet,
                                                    int side, const CSize& size, const CUser* user) {
  if (fullPath.empty()) return nullptr;
  std::unique_ptr<CXmlProject> project = category.CreateEmptyProject();
  if (!project) return nullptr;
  // The project owns its user, so it gets a clone and the caller keeps the one passed in.
  project->SetUser(user ? std::unique_ptr<CUser>(user->Clone()) : nullptr);
  project->SetCategory(&category);
  if (!project->Load(fullPath, false, true)) return nullptr;
  return RenderProjectSide(*project, sheet, side, size, RGB(255, 255, 255), false);
}

}  // namespace kv::templates

CXmlTplFamily::CXmlTplFamily() = default;

CXmlTplFamily::CXmlTplFamily(const std::string& path, CTplAlbum* album, bool singleTemplate)
    : m_pAlbum(album), m_strPath(path), m_bSingleTemplate(singleTemplate) {}

CXmlTplFamily::~CXmlTplFamily() = default;

CKVCategory* CXmlTplFamily::GetCategory() const { return m_pAlbum ? m_pAlbum->GetCategory() : nullptr; }

CPrjType* CXmlTplFamily::GetPrjType() const {
  const CKVCategory* category = GetCategory();
  return category ? category->GetPrjType() : nullptr;
}

// For a single template headerOnly makes no difference, and its file is consulted only for the
// title of an absolute path. For a family, false means no type, no manager, no loadable file or
// too many entries; the list in memory then stays as it was.
bool CXmlTplFamily::Read(bool headerOnly) {
  const CPrjType* type = GetPrjType();
  const CKVObjMgr* manager = FamilyManager();
  if (!type || !manager) return false;
  if (m_bSingleTemplate) {
    m_templates.clear();
    m_strMasterPath = m_strPath;
    m_templates.push_back(m_strPath);
    if (fs::path(m_strPath).is_absolute()) {
      // A template of the user's own, kept under its full file name: it goes by the title
      // it was given, else by its file name; its folders are no part of its name.
      const fs::path file(m_strPath);
      m_strFolder = file.parent_path().string();
      m_strName = kv::ReadProjectTitle(m_strPath);
      if (m_strName.empty()) m_strName = file.filename().string();
      return true;
    }
    // "karten\gold\tpl3" gives the folder "karten\gold" and the name "tpl3"; without a backslash
    // the whole path is the name and the folder is empty.
    const size_t slash = m_strPath.rfind('\\');
    m_strFolder = slash == std::string::npos ? std::string() : m_strPath.substr(0, slash);
    m_strName = slash == std::string::npos ? m_strPath : m_strPath.substr(slash + 1);
    return true;
  }
  const std::string file = manager->GetTplFamilyFilePath(m_strPath, type);
  if (file.empty()) return false;
  XmlDocument doc = LoadXmlDocument(file, m_bToldDamaged);
  if (!doc) {
    std::error_code ec;
    // Set once a file that exists has failed to load, so that later reads pass true and the damage
    // is not told again. A missing file leaves it unset.
    m_bToldDamaged = m_bToldDamaged || fs::exists(file, ec);
    return false;
  }
  XmlElement root = GetRootElement(doc);
  // A document without a root counts as read; name, folder and list stay unchanged.
  if (!root) return true;
  GetAttribute(root, "folder", m_strFolder);
  GetAttribute(root, "name", m_strName);
  if (headerOnly) return true;
  const XmlCollection children = GetChildren(root);
  const long count = GetChildCount(children);
  // Checked before the list is cleared, so a refused file leaves the templates in memory alone.
  if (count > kv::templates::kMaxFamilyTemplates) {
    WriteLog("Vorlagenfamilie beschädigt (%ld Einträge): %s\n", count, file.c_str());
    return false;
  }
  // The file replaces the list in memory, so additions that are to be kept must be written before
  // a full read.
  m_templates.clear();
  std::unordered_set<std::string> listed;
  for (long i = 0; i < count; ++i) {
    XmlElement child = GetChildItem(children, i);
    std::string path;
    GetAttribute(child, "path", path);
    std::string master;
    // Comes before the check for duplicates, so a dropped entry can still mark the master. With
    // several marks the last one counts; with none the former m_strMasterPath stays.
    if (GetAttribute(child, "master", master) && kv::EqualsNoCase(master, "true")) m_strMasterPath = path;
    // A family lists each template once: the first entry stays, later ones are dropped.
    if (!listed.insert(kv::ToLower(path)).second) {
      WriteLog("Vorlage doppelt in der Familie, nur einmal übernommen: %s in %s\n", path.c_str(), file.c_str());
      continue;
    }
    m_templates.push_back(path);
  }
  return true;
}

// The master is stored as a mark on its entry, so a master path that is not in the list does not
// reach the file. Saving comes last: if an element cannot be made, the old file stays.
bool CXmlTplFamily::Write() const {
  const CPrjType* type = GetPrjType();
  if (!type) return false;
  const fs::path target =
      kv::DataFileForWriting(kv::GetPrjTypeFolder(type) + m_strPath + "." + type->GetFamilyExtension());
  if (target.empty()) return false;
  XmlDocument doc;
  if (!CreateXmlDocument(doc) || !InitXmlDocument(doc, "tpl_family", kFamilyEncoding)) return false;
  XmlElement root = GetRootElement(doc);
  SetAttribute(root, "folder", m_strFolder);
  SetAttribute(root, "name", m_strName);
  long index = 0;
  for (const std::string& path : m_templates) {
    XmlElement child = CreateElement(doc, XMLELEMTYPE_ELEMENT, "tpl");
    if (!child) return false;
    SetAttribute(child, "path", path);
    SetAttribute(child, "master", kv::EqualsNoCase(path, m_strMasterPath) ? "true" : "false");
    AddChild(root, child, index++);
  }
  return SaveXmlDocument(doc, target.string());
}

std::string CXmlTplFamily::GetFullPath(const std::string& templatePath) const {
  const CPrjType* type = GetPrjType();
  const CKVObjMgr* manager = FamilyManager();
  if (!type || !manager) return {};
  return manager->GetTemplateFilePath(templatePath, type, m_bPathAbsolute);
}

// A family of which only the header was read has no list yet, so its file is loaded on each call
// and the child elements are counted.
int CXmlTplFamily::GetTemplateCount() const {
  return m_templates.empty() ? CountTemplatesInFile() : int(m_templates.size());
}

int CXmlTplFamily::CountTemplatesInFile() const {
  const CPrjType* type = GetPrjType();
  const CKVObjMgr* manager = FamilyManager();
  if (!type || !manager) return 0;
  const std::string file = manager->GetTplFamilyFilePath(m_strPath, type);
  if (file.empty()) return 0;
  // Only counted: reading the family has told of a damaged file already.
  XmlDocument doc = LoadXmlDocument(file, true);
  XmlElement root = GetRootElement(doc);
  return root ? int(GetChildCount(GetChildren(root))) : 0;
}

bool CXmlTplFamily::AddTemplate(const std::string& path, bool write) {
  m_templates.push_back(path);
  return write ? Write() : true;
}

bool CXmlTplFamily::RemoveTemplate(const std::string& path, bool deleteFile, bool write) {
  const int index = FindTemplateIndex(m_templates, path);
  if (index < 0) return true;
  m_templates.erase(m_templates.begin() + index);
  if (deleteFile) {
    const CKVObjMgr* manager = FamilyManager();
    if (manager && GetPrjType()) RemoveFileQuietly(manager->GetTemplateFilePath(path, GetPrjType(), false));
  }
  // The first template left takes over as master, as previews and property copying start from it.
  // When the last template goes, the old master path stays.
  if (kv::EqualsNoCase(path, m_strMasterPath) && !m_templates.empty()) m_strMasterPath = m_templates.front();
  return write ? Write() : true;
}

std::string CXmlTplFamily::MakeNewTemplatePath() const {
  const CPrjType* type = GetPrjType();
  const CKVObjMgr* manager = FamilyManager();
  if (!type || !manager) return {};
  // A name is taken when a template of that name lies in any place templates are found:
  // the user's data folder, the installed data or the install path.
  auto taken = [&](const std::string& candidate) {
    const std::string rel = kv::GetPrjTypeFolder(type) + candidate + "." + type->GetTemplateExtension();
    const fs::path relative = kv::DataFileRelative(rel);
    if (relative.empty()) return true;
    if (FileExistsQuietly(kv::ResolveCaseInsensitive(kv::UserDataFolder() / relative))) return true;
    if (FileExistsQuietly(kv::ResolveCaseInsensitive(kv::InstalledDataFolder() / relative))) return true;
    const std::string& install = manager->GetInstallPath();
    return !install.empty() && FileExistsQuietly(kv::ResolveCaseInsensitive(fs::path(install) / relative));
  };
  // With tpl0 in the user's data, tpl1 in the installed data and tpl2 nowhere, the folder "karten"
  // gives "karten\tpl2". Counting starts from 0 each time, so gaps are filled. Nothing is created:
  // a second call gives the same path until a file of that name exists.
  for (int n = 0;; ++n) {
    const std::string candidate = kv::Format("%s\\tpl%d", m_strFolder.c_str(), n);
    if (!taken(candidate)) return candidate;
  }
}

void CXmlTplFamily::SortTemplates(int key, bool ascending) {
  if (key == 1) {
    // An empty entry ends the sorted part: ascending, c, a, empty, b becomes a, c, empty, b. Each
    // entry is compared with the later ones up to there and swapped when out of order.
    for (size_t i = 0; i < m_templates.size(); ++i) {
      if (m_templates[i].empty()) break;
      for (size_t j = i + 1; j < m_templates.size(); ++j) {
        if (m_templates[j].empty()) break;
        const int order = kv::CompareNoCase(m_templates[i], m_templates[j]);
        if ((ascending && order > 0) || (!ascending && order < 0)) std::swap(m_templates[i], m_templates[j]);
      }
    }
  }
  SaveCollection();
}

// Writes the category list that holds this family's album, blank paper or else design paper. The
// family's own file is the business of Write.
bool CXmlTplFamily::SaveCollection() const {
  CKVCategory* category = GetCategory();
  CPrjType* type = category ? category->GetPrjType() : nullptr;
  if (!type) return false;
  return type->HasBlankoCategory(category) ? type->SaveBlankoCategories() : type->SaveDesignPaperCategories();
}

bool CXmlTplFamily::MoveTemplate(const std::string& path, int to) {
  if (!GetPrjType()) return false;
  const int from = FindTemplateIndex(m_templates, path);
  if (from < 0 || from == to) return false;
  const std::string moved = m_templates[size_t(from)];
  m_templates.erase(m_templates.begin() + from);
  // The target is the final index, from 0 to the old size less 1: in a b c, moving a to 2 leaves b
  // c, and inserting at 2 gives b c a.
  m_templates.insert(m_templates.begin() + to, moved);
  SaveCollection();
  return true;
}

bool CXmlTplFamily::MoveTemplateToFront(const std::string& path) { return MoveTemplate(path, 0); }

bool CXmlTplFamily::MoveTemplateUp(const std::string& path) {
  const int index = FindTemplateIndex(m_templates, path);
  return index > 0 && MoveTemplate(path, index - 1);
}

bool CXmlTplFamily::MoveTemplateDown(const std::string& path) {
  const int index = FindTemplateIndex(m_templates, path);
  // The last entry is turned away here: for index 2 of 3 entries, 3 < 3 fails, so the target stays
  // within the list.
  return index >= 0 && index + 1 < int(m_templates.size()) && MoveTemplate(path, index + 1);
}

bool CXmlTplFamily::MoveTemplateToEnd(const std::string& path) {
  return !m_templates.empty() && MoveTemplate(path, int(m_templates.size()) - 1);
}

int CXmlTplFamily::CompareTemplatePositions(const std::string& a, const std::string& b) const {
  const int ia = FindTemplateIndex(m_templates, a);
  if (ia < 0) return 0;
  // The search starts behind a, so the 1 below also covers b equal to a and b not listed.
  for (size_t i = size_t(ia) + 1; i < m_templates.size(); ++i)
    if (m_templates[i] == b) return -1;
  return 1;
}

// The full read must come first: after a header read the list is empty, and once the family file
// is gone its templates could no longer be learned. A single template has no family file, so only
// its own file is removed.
void CXmlTplFamily::DeleteFiles() {
  Read(false);
  const CPrjType* type = GetPrjType();
  const CKVObjMgr* manager = FamilyManager();
  if (!type || !manager) return;
  if (!m_bSingleTemplate) RemoveFileQuietly(manager->GetTplFamilyFilePath(m_strPath, type));
  for (const std::string& path : m_templates) RemoveFileQuietly(manager->GetTemplateFilePath(path, type, false));
}

std::unique_ptr<CXmlProject> CXmlTplFamily::LoadTemplate(const std::string& fullPath) const {
  CKVCategory* category = GetCategory();
  if (!category || fullPath.empty()) return nullptr;
  std::unique_ptr<CXmlProject> project = category->CreateEmptyProject();
  if (!project || !project->Load(fullPath, false, true)) return nullptr;
  return project;
}

std::unique_ptr<CXmlProject> CXmlTplFamily::LoadMasterProject() const {
  if (m_strMasterPath.empty()) return nullptr;
  return LoadTemplate(GetFullPath(m_strMasterPath));
}

std::unique_ptr<CPictureInfo> CXmlTplFamily::CreatePreview(int sheet, int side, const CSize& size,
                                                           const CUser* user) const {
  CKVCategory* category = GetCategory();
  if (m_strMasterPath.empty() || !category) return nullptr;
  return kv::templates::RenderTemplatePreview(*category, GetFullPath(m_strMasterPath), sheet, side, size, user);
}

std::unique_ptr<CPictureInfo> CXmlTplFamily::CreatePreviewEx(int sheet, int side, const CSize& size,
                                                             const CUser* user) const {
  // The project's second renderer draws the same picture here.
  return CreatePreview(sheet, side, size, user);
}

CSize CXmlTplFamily::GetPageSize() const {
  const CKVCategory* category = GetCategory();
  return category ? category->GetPreviewSize() : CSize(0, 0);
}

bool CXmlTplFamily::IsInOwnTemplatesAlbum() const { return m_pAlbum && m_pAlbum->IsOwnTemplatesAlbum(); }

// Searches the list in memory. GetFullPath gives an empty text without type or manager, and that
// must not match an empty fullPath.
bool CXmlTplFamily::ContainsTemplateFile(const std::string& fullPath) const {
  for (const std::string& path : m_templates) {
    const std::string file = GetFullPath(path);
    if (!file.empty() && kv::EqualsNoCase(file, fullPath)) return true;
  }
  return false;
}

void CXmlTplFamily::CopyPropertiesInto(const CXmlProject& source, const std::string& templatePath) const {
  const CPrjType* type = GetPrjType();
  const CKVObjMgr* manager = FamilyManager();
  const std::string file = type && manager ? manager->GetTemplateFilePath(templatePath, type, false) : std::string();
  std::unique_ptr<CXmlProject> project;
  // A file name is found only with a project type, and that comes from the category, so
  // GetCategory() cannot be null here.
  if (!file.empty()) {
    project = GetCategory()->CreateEmptyProject();
    if (project) project->SetCategory(GetCategory());
    if (project && !project->Load(file, false, true)) project.reset();
  }
  // Saving a template that did not load would replace it with an empty project.
  if (!project) {
    WriteLog("Vorlage nicht geladen, Eigenschaften nicht übernommen: %s\n", templatePath.c_str());
    return;
  }
  project->SetOriginalPathName(templatePath);
  project->SetAuthor(source.GetAuthor());
  project->SetComments(source.GetComments());
  project->SetCompany(source.GetCompany());
  project->SetKeywords(source.GetKeywords());
  project->SetSubject(source.GetSubject());
  project->SetTitle(source.GetTitle());
  // The project is saved where WritableCopyOf points, which need not be where it was loaded from.
  // An empty target skips the save and is logged like a failed one.
  const fs::path target = kv::WritableCopyOf(file);
  if (target.empty() || !project->SaveAs(target.string(), false, true))
    WriteLog("Vorlage nicht gespeichert: %s\n", templatePath.c_str());
}

// The master is loaded once and serves as the source for the others. The loop skips it, as it has
// the properties already.
void CXmlTplFamily::PropagateMasterProperties() const {
  CKVCategory* category = GetCategory();
  if (m_strMasterPath.empty() || !category) return;
  std::unique_ptr<CXmlProject> master = category->CreateEmptyProject();
  const std::string file = GetFullPath(m_strMasterPath);
  if (!master || file.empty()) return;
  master->SetCategory(category);
  if (!master->Load(file, false, true)) return;
  for (const std::string& path : m_templates)
    if (!kv::EqualsNoCase(path, m_strMasterPath)) CopyPropertiesInto(*master, path);
}

// Unlike PropagateMasterProperties, this writes into every template in the list, the master
// included; the list must have been read before.
void CXmlTplFamily::ApplyProperties(const CXmlProject* project) const {
  if (!project || !GetCategory()) return;
  for (const std::string& path : m_templates) CopyPropertiesInto(*project, path);
}

namespace {
// The subject of a template's document properties; false when they cannot be read.
bool ReadTemplateSubject(const CXmlTplFamily& family, const std::string& templatePath, std::string& subject) {
  CKVCategory* category = family.GetCategory();
  const CKVObjMgr* manager = FamilyManager();
  if (!category || !manager) return false;
  const std::string file = manager->GetTemplateFilePath(templatePath, category->GetPrjType(), false);
  std::unique_ptr<CXmlProject> project = category->CreateEmptyProject();
  // The subject is all that is needed, so LoadProperties is used in place of Load; on failure the
  // caller's text is untouched.
  if (file.empty() || !project || !project->LoadProperties(file)) return false;
  subject = project->GetSubject();
  return true;
}

// Null as soon as one link of the chain is missing, for example for an album not yet added to a
// category.
COccasion* OccasionOfAlbum(const COccTplAlbum* album) {
  const COccCategory* category = album ? album->GetCategory() : nullptr;
  const COccPrjType* type = category ? category->GetPrjType() : nullptr;
  return type ? type->GetOccasion() : nullptr;
}
}  // namespace

// The first template whose subject matches is enough, since the entry stands for the whole family
// by its path. A single template is taken from m_strPath and needs no Read; a family needs its
// full list. The caller owns the entry.
COccTplFamily* CXmlTplFamily::CreateOccasionEntry(COccasion* occasion) const {
  if (!occasion) return nullptr;
  const StringList single{m_strPath};
  for (const std::string& path : m_bSingleTemplate ? single : m_templates) {
    std::string subject;
    if (ReadTemplateSubject(*this, path, subject) && occasion->MatchesSubject(subject))
      return new COccTplFamily(m_strPath);
  }
  return nullptr;
}

// A family's entry carries just the templates that match the album's occasion, unlike that of
// CreateOccasionEntry. Templates form the outer loop, so each subject is read once however many
// albums there are; a template whose subject cannot be read is skipped.
void CXmlTplFamily::AddToOccasionAlbums(const std::vector<COccTplAlbum*>& albums) const {
  if (m_bSingleTemplate) {
    std::string subject;
    if (!ReadTemplateSubject(*this, m_strPath, subject)) return;
    for (COccTplAlbum* album : albums) {
      const COccasion* occasion = OccasionOfAlbum(album);
      if (occasion && occasion->MatchesSubject(subject)) album->AddFamily(new COccTplFamily(m_strPath));
    }
    return;
  }
  // Slot i holds the entry for album i, made at the first match, so an album without matches gets
  // none. If t1 suits album 0 and t2 suits both, album 0 gets one entry with t1 and t2, and album
  // 1 one entry with t2.
  std::vector<COccTplFamily*> pending(albums.size(), nullptr);
  for (const std::string& path : m_templates) {
    std::string subject;
    if (!ReadTemplateSubject(*this, path, subject)) continue;
    for (size_t i = 0; i < albums.size(); ++i) {
      const COccasion* occasion = OccasionOfAlbum(albums[i]);
      if (!occasion || !occasion->MatchesSubject(subject)) continue;
      if (!pending[i]) {
        pending[i] = new COccTplFamily(m_strPath);
        pending[i]->SetCustomTplList(true);
        albums[i]->AddFamily(pending[i]);
      }
      pending[i]->AddCustomTemplate(path);
    }
  }
}

/*
 * Keeps the list of project files in two forms: the XML document that is stored, and m_entries
 * with the opened projects. Constructing a manager registers it as the instance and loads the
 * list; adding and removing then change both forms. The stored path text links an element to its
 * entry. The file on disk changes when SaveList runs, which the editing methods do just on
 * request.
 */
#include "document/PrjMgr.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "document/KVCategory.h"
#include "document/XmlProject.h"
#include "platform/Paths.h"

namespace fs = std::filesystem;

namespace {
CPrjMgr* g_pPrjMgrInstance = nullptr;
constexpr const char* kPrjListRoot = "projects";
constexpr const char* kPrjListEntry = "Prj";
constexpr const char* kPrjListFile = "file";
constexpr const char* kPrjListEncoding = "ISO-8859-2";
}  // namespace

// An empty path selects the default list. The instance is registered before loading, so code that
// runs during Load can already reach it.
CPrjMgr::CPrjMgr(std::string path) : m_path(path.empty() ? DefaultListPath() : std::move(path)) {
  g_pPrjMgrInstance = this;
  Load();
}

CPrjMgr::~CPrjMgr() {
  m_root.Release();
  m_document.Release();
  m_entries.clear();
  // A manager created later may have taken the instance over; it must stay registered when this
  // one goes.
  if (g_pPrjMgrInstance == this) g_pPrjMgrInstance = nullptr;
}

CPrjMgr* CPrjMgr::GetInstance() { return g_pPrjMgrInstance; }

std::string CPrjMgr::DefaultListPath() { return (kv::UserDataFolder() / "prjmgr.dat").string(); }

std::unique_ptr<CXmlProject> CPrjMgr::OpenListedFile(const std::string& path) {
  std::error_code ec;
  // The error_code overload keeps an unreachable path from throwing; it simply counts as no file.
  if (path.empty() || !fs::is_regular_file(path, ec)) return nullptr;
  // A file that names no project type leaves the category unset: it is no project here.
  return CXmlProject::LoadFile(path, false, true);
}

void CPrjMgr::StartEmptyList() {
  m_document.Release();
  m_root.Release();
  XmlDocument document;
  // On failure the document and root stay empty, and AddProject and SaveList then answer false.
  if (!CreateXmlDocument(document) || !InitXmlDocument(document, kPrjListRoot, kPrjListEncoding)) return;
  m_document = document;
  m_root = GetRootElement(m_document);
}

bool CPrjMgr::Load() {
  // A loaded document makes further calls do nothing, so entries are not added twice.
  if (m_document) return true;
  std::error_code ec;
  if (!fs::exists(m_path, ec)) {
    StartEmptyList();
    return true;
  }
  XmlDocument document = LoadXmlDocument(m_path);
  XmlElement root = GetRootElement(document);
  if (!document || !root) {
    // A damaged list is kept aside for the user instead of being overwritten later.
    fs::rename(m_path, m_path + ".bak", ec);
    StartEmptyList();
    return true;
  }
  m_document = document;
  m_root = root;
  const XmlCollection children = GetChildren(m_root);
  const long count = GetChildCount(children);
  for (long i = 0; i < count; ++i) {
    std::string path;
    GetAttribute(GetChildItem(children, i), kPrjListFile, path);
    // An element without a path gets no entry but remains in the document, so it is written back
    // on the next save.
    if (path.empty()) continue;
    // A file that cannot be read stays listed without project; the later ones still load.
    m_entries.push_back(Entry{path, OpenListedFile(path)});
  }
  return true;
}

XmlElement CPrjMgr::FindFileElement(const std::string& path) const {
  const XmlCollection children = GetChildren(m_root);
  const long count = GetChildCount(children);
  for (long i = 0; i < count; ++i) {
    XmlElement child = GetChildItem(children, i);
    std::string file;
    // Paths are compared as exact text: a different case or a relative spelling of the same file
    // counts as another file.
    if (GetAttribute(child, kPrjListFile, file) && file == path) return child;
  }
  return XmlElement();
}

bool CPrjMgr::AddProject(const std::string& path, bool save) {
  if (!m_document || !m_root) return false;
  if (FindFileElement(path)) return true;
  // The file is opened before the document is touched, so an unreadable project leaves the list
  // unchanged.
  std::unique_ptr<CXmlProject> project = OpenListedFile(path);
  if (!project) return false;
  XmlElement element = CreateElement(m_document, XMLELEMTYPE_ELEMENT, kPrjListEntry);
  // Position 0 puts the file first in the stored list, while the entry in memory is appended.
  // After A and B, adding C stores C A B but keeps A B C until the next load.
  if (!element || !SetAttribute(element, kPrjListFile, path) || !AddChild(m_root, element, 0)) return false;
  m_entries.push_back(Entry{path, std::move(project)});
  return save ? SaveList() : true;
}

bool CPrjMgr::RemoveProject(CXmlProject* project, bool save) {
  if (!project) return false;
  if (m_document && m_root)
    if (XmlElement element = FindFileElement(project->GetPathName())) RemoveChild(m_root, element);
  const auto found = std::find_if(m_entries.begin(), m_entries.end(),
                                  [project](const Entry& entry) { return entry.project.get() == project; });
  if (found != m_entries.end())
    m_entries.erase(found);
  else
    delete project;  // handed over by the caller
  return save ? SaveList() : true;
}

bool CPrjMgr::RemoveMissing(const std::string& path, bool save) {
  // An entry with a loaded project never matches, even with an equal path; those leave through
  // RemoveProject.
  const auto found = std::find_if(m_entries.begin(), m_entries.end(),
                                  [&path](const Entry& entry) { return !entry.project && entry.path == path; });
  if (found == m_entries.end()) return false;
  m_entries.erase(found);
  if (m_document && m_root)
    if (XmlElement element = FindFileElement(path)) RemoveChild(m_root, element);
  return save ? SaveList() : true;
}

bool CPrjMgr::SaveList() {
  if (!m_document) return false;
  kv::CreateFolders(fs::path(m_path).parent_path());
  return SaveXmlDocument(m_document, m_path);
}

std::unique_ptr<CXmlProjectList> CPrjMgr::GetProjects(int mode, const StringList& words) const {
  auto list = std::make_unique<CXmlProjectList>();
  if (mode != 0 && mode != 1) return list;
  for (const Entry& entry : m_entries) {
    if (!entry.project) continue;
    // Mode 1 filters by the words and mode 0 skips this test. Entries without project were passed
    // over already, so the result holds no null. Its pointers are valid just until the entry is
    // removed or the manager is destroyed.
    if (mode == 1 &&
        !entry.project->ContainsText(words, false, false, false, false, false, false, true, false, true))
      continue;
    list->push_back(entry.project.get());
  }
  return list;
}

// The project file: a ZIP archive with "index.xml" (root "XMLProject") describing the
// project, its user and every sheet of paper, and one preview picture per sheet of paper
// ("thumb.jpg", "thumb_1.jpg", ...).
//
// Writing always makes the complete new archive beside the old file and renames it over
// that, so an interrupted or failed save leaves the old project openable. Reading never changes the
// file or its permissions, and a file that cannot be read completely changes nothing in
// the project it is loaded into.
#include "document/XmlProjectFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <filesystem>

#include "document/KVCategory.h"
#include "document/PrjType.h"
#include "document/ProductServices.h"
#include "document/User.h"
#include "document/XmlProject.h"
#include "foundation/Base64.h"
#include "foundation/ExtMgr.h"
#include "foundation/PictureInfo.h"
#include "foundation/XmlTagCount.h"
#include "foundation/ZipArchive.h"
#include "platform/MessageBox.h"
#include "platform/StringTable.h"
#include "platform/Text.h"

namespace {

namespace fs = std::filesystem;

const kv::StringEntry kProjectFileTexts[] = {
    {172,
     "'%s' konnte nicht gespeichert werden. Die Datei besteht bereits und ist 'Schreibgeschützt'. Speichern Sie die "
     "Datei unter einem anderen Namen oder in einem anderen Speicherort."},
    {31393,
     "Beim Öffnen des Dokuments trat ein Fehler auf.\nMöglicherweise sind ein oder mehrere Objekte nicht mehr "
     "vorhanden und können nicht mehr angezeigt werden.\nWollen Sie dieses Dokument trotzdem öffnen?"},
};
const kv::StringRegistrar kProjectFileTextsRegistrar(kProjectFileTexts);

constexpr char kIndexName[] = "index.xml";
// Larger entries are taken for damage: the description of a book of hundreds of pages
// stays far below this, a project at its limit of page objects below, and a tree of this
// size still parses within a second or two.
constexpr uint64_t kMaxProjectIndexSize = uint64_t{32} << 20;
constexpr uint64_t kMaxPreviewSize = uint64_t{64} << 20;

void ShowDamaged(const std::string& path) {
  std::error_code ec;
  if (!fs::exists(path, ec)) {
    kv::ShowMessage(kv::Format("Das Projekt \"%s\" wurde nicht gefunden.", path.c_str()), kv::MB_OK | kv::MB_ICONERROR);
    return;
  }
  kv::ShowMessage(kv::Format("Das Projekt \"%s\" kann nicht geöffnet werden. Die Datei ist beschädigt oder kein "
                             "Projekt.",
                             path.c_str()),
                  kv::MB_OK | kv::MB_ICONERROR);
}

void ShowUnknownKind(const std::string& path) {
  kv::ShowMessage(kv::Format("Das Projekt \"%s\" kann nicht geöffnet werden. Sein Projekttyp oder seine Kategorie "
                             "ist nicht installiert.",
                             path.c_str()),
                  kv::MB_OK | kv::MB_ICONERROR);
}

void ShowNotSaved(const std::string& path, const std::string& reason) {
  std::string text = kv::Format("Das Projekt \"%s\" konnte nicht gespeichert werden.", path.c_str());
  if (!reason.empty()) text += "\n" + reason;
  kv::ShowMessage(text, kv::MB_OK | kv::MB_ICONERROR);
}

}  // namespace

namespace kv {

bool IsReadOnlyFile(const std::string& path) {
  struct stat st {};
  if (path.empty() || ::stat(path.c_str(), &st) != 0) return false;
  // The owner's write bit is the file's read-only state; the access test also catches
  // files of other users and read-only mounts.
  return (st.st_mode & S_IWUSR) == 0 || ::access(path.c_str(), W_OK) != 0;
}

std::string EncodeProjectText(const std::string& text) {
  // Texts the old 8-bit code page can hold are stored in it, so older programs read them;
  // anything else is stored as UTF-8.
  const std::string narrow = Utf8ToCp1252(text);
  return EncodeBase64Text(Cp1252ToUtf8(narrow) == text ? narrow : text);
}

std::string DecodeProjectText(const std::string& value) {
  return DecodeBase64TextToUtf8(value);
}

bool ResolveProjectKind(const XmlElement& root, const ProductServices& services, CPrjType*& type,
                        CKVCategory*& category, bool& named) {
  named = false;
  const XmlElement typeElement = GetChildElement(root, "project_type");
  if (!typeElement) return true;
  named = true;
  int typeId = -1;
  GetAttributeInt(typeElement, "id", typeId);
  if (typeId < 0) return false;
  CPrjType* foundType = services.FindPrjType(typeId);
  if (!foundType) return false;
  CKVCategory* foundCategory = nullptr;
  if (const XmlElement categoryElement = GetChildElement(root, "category")) {
    int categoryId = -1;
    if (GetAttributeInt(categoryElement, "id", categoryId)) {
      if (categoryId < 0) return false;
      foundCategory = foundType->FindCategoryById(categoryId);
    } else {
      foundCategory = foundType->FindCategoryByName(GetAttributeText(categoryElement, "name"));
    }
    if (!foundCategory) return false;
  }
  type = foundType;
  category = foundCategory;
  return true;
}

namespace {

// The page objects an index holds: its "object" elements, members of groups included.
int CountObjectElements(const XmlElement& element) {
  return static_cast<int>(CountElementsNamed(element, "object"));
}

}  // namespace

namespace {

// The page objects of an index that is not read into a tree, counted as it is inflated; 0
// when it is no project's index. Beyond this size an index is taken for damage unread: it
// would hold millions of objects, and only its reading through would tell.
constexpr uint64_t kMaxCountedIndexSize = uint64_t{1} << 30;

uint64_t CountObjectsUnread(const ZipReader& archive) {
  xml::StartTagCounter objects("object");
  if (!archive.ReadEntryInPieces(kIndexName, kMaxCountedIndexSize, [&objects](std::string_view piece) {
        objects.Feed(piece);
        return objects.IsPlain();
      }))
    return 0;
  return objects.RootName() == "XMLProject" ? objects.Count() : 0;
}

}  // namespace

bool ReadProjectIndex(const std::string& path, std::unique_ptr<ZipReader>& archive, XmlDocument& doc,
                      XmlElement& root, int* tooManyObjects) {
  if (tooManyObjects) *tooManyObjects = 0;
  if (path.empty()) return false;
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return false;
  archive = std::make_unique<ZipReader>(path);
  if (!archive->IsOpen()) return false;
  std::string bytes;
  if (archive->ReadEntry(kIndexName, bytes, kMaxProjectIndexSize)) {
    doc = LoadXmlDocumentToRead(std::move(bytes));
    root = GetRootElement(doc);
    if (root) return true;
  }
  // An index beyond the read limit, or beyond the parser's limits, may be a project with
  // more objects than one can hold rather than a damaged file: the user is told which.
  // The objects are counted as the entry streams by, so such an index buys no memory.
  if (tooManyObjects && archive->HasEntry(kIndexName))
    if (const uint64_t objects = CountObjectsUnread(*archive); objects > uint64_t(CBaseProject::kMaxPageObjects))
      *tooManyObjects = int(std::min<uint64_t>(objects, INT_MAX));
  return false;
}

std::string ReadProjectTitle(const std::string& path) {
  std::unique_ptr<ZipReader> archive;
  XmlDocument doc;
  XmlElement root;
  if (!ReadProjectIndex(path, archive, doc, root)) return {};
  return DecodeProjectText(GetAttributeText(root, "title"));
}

}  // namespace kv

// ---- reading ---------------------------------------------------------------------------

bool CXmlProject::ReadProperties(const XmlElement& root) {
  if (!root) return false;
  CPrjType* type = nullptr;
  CKVCategory* category = nullptr;
  bool named = false;
  // Resolved first, so an unknown kind leaves every property as it was.
  if (!kv::ResolveProjectKind(root, kv::ServicesOf(m_pCategory), type, category, named)) return false;

  SetVersion(GetAttributeText(root, "version"));
  SetTitle(kv::DecodeProjectText(GetAttributeText(root, "title")));
  SetSubject(kv::DecodeProjectText(GetAttributeText(root, "subject")));
  SetAuthor(kv::DecodeProjectText(GetAttributeText(root, "author")));
  SetCompany(kv::DecodeProjectText(GetAttributeText(root, "company")));
  SetKeywords(kv::DecodeProjectText(GetAttributeText(root, "keywords")));
  SetComments(kv::DecodeProjectText(GetAttributeText(root, "comments")));

  std::string name = GetAttributeText(root, "preview_filename");
  std::string extension = GetAttributeText(root, "preview_extension");
  if (extension.empty()) {
    // Older files name the whole entry ("thumb.jpg") in preview_filename.
    extension = name.size() >= 3 ? name.substr(name.size() - 3) : name;
    name = name.size() >= 4 ? name.substr(0, name.size() - 4) : std::string();
  }
  m_previewFileName = name;
  m_previewExtension = extension;
  if (category) m_pCategory = category;
  return true;
}

bool CXmlProject::Load(const std::string& path, bool initialize, bool quiet) {
  // Taken before the reading: a file changed while it is read counts as changed.
  const kv::FileStamp stamp = kv::FileStamp::OfPath(path);
  std::unique_ptr<kv::ZipReader> archive;
  XmlDocument doc;
  XmlElement root;
  int tooMany = 0;
  if (!kv::ReadProjectIndex(path, archive, doc, root, &tooMany)) {
    if (quiet) return false;
    if (tooMany > 0)
      ShowTooManyObjectsIn(path, tooMany);
    else
      ShowDamaged(path);
    return false;
  }
  CPrjType* type = nullptr;
  CKVCategory* category = nullptr;
  bool named = false;
  if (!kv::ResolveProjectKind(root, kv::ServicesOf(m_pCategory), type, category, named)) {
    if (!quiet) ShowUnknownKind(path);
    return false;
  }
  // A project with more objects than one can hold could not be saved again.
  if (const int objects = kv::CountObjectElements(root); objects > kMaxPageObjects) {
    if (!quiet) ShowTooManyObjectsIn(path, objects);
    return false;
  }
  archive.reset();

  // From here on nothing can fail: the file is taken over.
  m_path = path;
  m_originalPath = path;
  RememberFile(path, stamp);
  ReadProperties(root);
  const XmlCollection children = GetChildren(root);
  if (const XmlElement user = GetChildItemByName(children, "user")) {
    auto read = std::make_unique<CUser>();
    read->ReadXml(user);
    m_pUser = std::move(read);
  }
  BeginReadingFile();
  if (const XmlElement sheets = GetChildItemByName(children, "SHEETS")) {
    const XmlCollection list = GetChildren(sheets);
    const long count = GetChildCount(list);
    for (long i = 0; i < count; ++i) {
      const XmlElement sheet = GetChildItem(list, i);
      const XmlElement pages = GetChildElement(sheet, "PAGES");
      if (!pages) continue;
      int unitId = -1;
      GetAttributeInt(sheet, "unitId", unitId);
      std::unique_ptr<CXmlPage> page = CreatePage();
      page->SetUnitId(unitId);
      CXmlPage* added = page.get();
      AddPage(std::move(page));
      added->ReadXml(pages);
    }
  } else if (const XmlElement pages = GetChildItemByName(children, "pages")) {
    std::unique_ptr<CXmlPage> page = CreatePage();
    CXmlPage* added = page.get();
    AddPage(std::move(page));
    added->ReadXml(pages);
    added->SetUnitId(0);
  }
  EndReadingFile();
  doc.Release();

  m_nCurrentPage = m_pages.empty() ? -1 : 0;
  bool result = true;
  if (initialize) result = Initialize(0, -1, nullptr);
  SetModified(false);
  if (!result && !quiet) {
    std::string question = kv::LoadString(31393);
    const std::vector<std::string> missing = FilesNotLoaded();
    if (!missing.empty()) {
      question += "\n\nNicht geladen:";
      for (const std::string& file : missing) question += "\n" + file;
    }
    result = kv::ShowMessage(question, kv::MB_YESNO | kv::MB_ICONQUESTION) == kv::IDYES;
  }
  return result;
}

std::vector<std::string> CXmlProject::FilesNotLoaded() const {
  std::vector<std::string> missing;
  const auto add = [&missing](const std::string& file) {
    if (!file.empty() && std::find(missing.begin(), missing.end(), file) == missing.end()) missing.push_back(file);
  };
  // Photos, mats, cliparts, backgrounds, outlines and design-paper backgrounds taken
  // from the disk are kept by their full paths: those that are gone are named.
  for (int resType : {0, 2, 3, 6, 8, 11}) {
    StringList files;
    CollectResourceFiles(files, resType);
    for (const std::string& file : files) {
      std::error_code ec;
      const fs::path path(file);
      // A path that names no regular file (a named pipe, a folder) was not read either.
      if (path.is_absolute() && !fs::is_regular_file(path, ec)) add(file);
    }
  }
  // A photo that is there but could not be read (no picture, a file of the system that
  // reads as nothing) is named as well.
  for (int i = 0; i < GetPageCount(); ++i) {
    const CXmlPage* page = GetPage(i);
    // The pages prepared so far; the current one was prepared too when it failed.
    if (NeedsInitialize(page) && i != m_nCurrentPage) continue;
    StringList photos;
    page->CollectUnloadedPhotos(photos);
    for (const std::string& photo : photos) add(photo);
  }
  return missing;
}

bool CXmlProject::LoadProperties(const std::string& path) {
  std::unique_ptr<kv::ZipReader> archive;
  XmlDocument doc;
  XmlElement root;
  if (!kv::ReadProjectIndex(path, archive, doc, root)) return false;
  if (!ReadProperties(root)) return false;
  m_path = path;
  m_originalPath = path;
  SetModified(false);
  return true;
}

bool CXmlProject::ReadFileHeader(const std::string& path, CPrjType*& type, CKVCategory*& category,
                                 int* tooManyObjects) {
  std::unique_ptr<kv::ZipReader> archive;
  XmlDocument doc;
  XmlElement root;
  if (!kv::ReadProjectIndex(path, archive, doc, root, tooManyObjects)) return false;
  CPrjType* foundType = nullptr;
  CKVCategory* foundCategory = nullptr;
  bool named = false;
  if (!kv::ResolveProjectKind(root, kv::GetProductServices(), foundType, foundCategory, named)) return false;
  if (named) {
    type = foundType;
    if (foundCategory) category = foundCategory;
  }
  return true;
}

std::unique_ptr<CXmlProject> CXmlProject::LoadFile(const std::string& path, bool initialize, bool quiet) {
  CPrjType* type = nullptr;
  CKVCategory* category = nullptr;
  int tooMany = 0;
  if (!ReadFileHeader(path, type, category, &tooMany) || !category) {
    if (tooMany > 0 && !quiet) ShowTooManyObjectsIn(path, tooMany);
    return nullptr;
  }
  std::unique_ptr<CXmlProject> project = category->CreateEmptyProject();
  if (!project || !project->Load(path, initialize, quiet)) return nullptr;
  return project;
}

std::string CXmlProject::GetPreviewEntryName(int pageIndex) const {
  return kv::PreviewEntryName(m_previewFileName, m_previewExtension, pageIndex);
}

std::unique_ptr<CPictureInfo> CXmlProject::LoadStoredPreview(int pageIndex, int sheetIndex) const {
  if (sheetIndex == 1 || m_path.empty() || pageIndex < 0 || !g_pExtMgr) return nullptr;
  kv::ZipReader archive(m_path);
  if (!archive.IsOpen()) return nullptr;
  std::string bytes;
  if (!archive.ReadEntry(GetPreviewEntryName(pageIndex), bytes, kMaxPreviewSize) || bytes.empty()) return nullptr;
  const kv::GlobalMemory block = kv::GlobalMemory::CopyOf(bytes);
  std::unique_ptr<CPictureInfo> mask;
  return g_pExtMgr->LoadFromMemory(&block, (unsigned long)bytes.size(), m_previewExtension, mask);
}

// ---- writing ---------------------------------------------------------------------------

void CXmlProject::WriteProperties(const XmlDocument& doc, const XmlElement& root) const {
  if (!doc || !root) return;
  SetAttribute(root, "version", m_version);
  SetAttribute(root, "title", kv::EncodeProjectText(m_title));
  SetAttribute(root, "subject", kv::EncodeProjectText(m_subject));
  SetAttribute(root, "author", kv::EncodeProjectText(m_author));
  SetAttribute(root, "company", kv::EncodeProjectText(m_company));
  SetAttribute(root, "preview_filename", m_previewFileName);
  SetAttribute(root, "preview_extension", m_previewExtension);
  SetAttribute(root, "comments", kv::EncodeProjectText(m_comments));
  SetAttribute(root, "keywords", kv::EncodeProjectText(m_keywords));
  const auto* category = dynamic_cast<const CKVCategory*>(m_pCategory);
  if (!category) return;
  XmlElement element = CreateElement(doc, XMLELEMTYPE_ELEMENT, "category");
  SetAttributeInt(element, "id", category->GetId());
  SetAttribute(element, "name", category->GetName());
  AddChild(root, element, 0);
  if (const CPrjType* type = category->GetPrjType()) {
    XmlElement typeElement = CreateElement(doc, XMLELEMTYPE_ELEMENT, "project_type");
    SetAttributeInt(typeElement, "id", type->GetId());
    SetAttribute(typeElement, "name", type->GetName());
    AddChild(root, typeElement, 0);
  }
}

bool CXmlProject::SaveAs(const std::string& path, bool toSecondPath, bool withPreviews) {
  // The project goes by the new name only once the file is written: a failed save leaves
  // it where it was, and the next save goes there.
  const std::string before = toSecondPath ? GetSecondPathName() : GetPathName();
  const auto setPath = [this, toSecondPath](const std::string& to) {
    if (toSecondPath)
      SetSecondPathName(to);
    else
      SetPathName(to);
  };
  setPath(path);
  if (Save(toSecondPath, withPreviews)) return true;
  setPath(before);
  return false;
}

bool CXmlProject::Save(bool toSecondPath, bool withPreviews) {
  const std::string target = toSecondPath ? m_secondPath : m_path;
  if (target.empty()) {
    ShowNotSaved(target, "Es ist kein Dateiname angegeben.");
    return false;
  }
  if (kv::IsReadOnlyFile(target)) {
    kv::ShowMessage(kv::Format(kv::LoadString(172).c_str(), target.c_str()), kv::MB_OK);
    return false;
  }
  // A file the open would refuse is not written: the old one stays.
  if (const int objects = CountPageObjects(); objects > kMaxPageObjects) {
    ShowTooManyObjectsToSave(target, objects);
    return false;
  }

  const std::string oldExtension = m_previewExtension;
  if (withPreviews && m_pCategory) m_previewExtension = m_pCategory->GetPreviewExtension();

  std::vector<kv::ZipEntryData> entries;
  std::string index;
  if (!kv::BuildProjectIndex(*this, toSecondPath, index)) {
    m_previewExtension = oldExtension;
    ShowNotSaved(target, "Die Projektbeschreibung konnte nicht erstellt werden.");
    return false;
  }
  entries.push_back({kIndexName, std::move(index)});
  // Entry names of previews the new archive drops: those in the old extension that the
  // new previews replace.
  std::vector<std::string> dropped;
  if (withPreviews) {
    for (int i = 0; i < GetPageCount(); ++i) {
      CXmlPage* page = GetPage(i);
      if (!page || !page->GetSheet(0)) continue;
      std::string bytes;
      if (!kv::RenderPagePreview(*this, i, m_previewExtension, bytes)) continue;
      dropped.push_back(kv::PreviewEntryName(m_previewFileName, oldExtension, i));
      entries.push_back({GetPreviewEntryName(i), std::move(bytes)});
    }
  }

  std::string error;
  if (!kv::WriteProjectArchive(target, entries, dropped, error)) {
    m_previewExtension = oldExtension;
    ShowNotSaved(target, error);
    return false;
  }
  RememberFile(target, kv::FileStamp::OfPath(target));
  return true;
}

namespace {

// Two names of one file: the same path once made absolute and normal.
bool SamePath(const std::string& a, const std::string& b) {
  std::error_code ec;
  const fs::path first = fs::absolute(a, ec).lexically_normal();
  const fs::path second = fs::absolute(b, ec).lexically_normal();
  return !a.empty() && !b.empty() && first == second;
}

}  // namespace

void CXmlProject::RememberFile(const std::string& path, const kv::FileStamp& stamp) {
  m_knownFile = path;
  m_knownStamp = stamp;
}

bool CXmlProject::IsFileChangedSince(const std::string& path) const {
  if (!SamePath(path, m_knownFile)) return false;
  const kv::FileStamp now = kv::FileStamp::OfPath(path);
  return now.exists && now != m_knownStamp;
}

bool CXmlProject::Resave() {
  if (!Load(m_path, true, true)) return false;
  return SaveAs(m_path, false, true);
}

bool CXmlProject::UpdatePreview(int pageIndex, int sheetIndex) {
  // Thumbnails of pages without a stored preview are drawn live from the prepared page;
  // the file keeps what the last save wrote, so edits are never written behind the
  // user's back (and a template stays untouched).
  Initialize(pageIndex, sheetIndex, nullptr);
  return true;
}

bool CXmlProject::DeletePreview(int pageIndex) {
  std::error_code ec;
  if (m_path.empty() || !fs::exists(m_path, ec)) return false;
  if (kv::IsReadOnlyFile(m_path)) {
    kv::ShowMessage(kv::Format(kv::LoadString(172).c_str(), m_path.c_str()), kv::MB_OK);
    return false;
  }
  kv::ZipReader archive(m_path);
  if (!archive.IsOpen()) return false;
  const std::string name = GetPreviewEntryName(pageIndex);
  if (!archive.HasEntry(name)) return true;
  std::string error;
  // A file that was as the project knew it is so after the project's own change.
  const bool known = !IsFileChangedSince(m_path);
  if (!kv::WriteProjectArchive(m_path, {}, {name}, error)) {
    ShowNotSaved(m_path, error);
    return false;
  }
  if (known && SamePath(m_path, m_knownFile)) RememberFile(m_path, kv::FileStamp::OfPath(m_path));
  return true;
}

namespace kv {

std::string PreviewEntryName(const std::string& fileName, const std::string& extension, int pageIndex) {
  std::string name = fileName;
  if (pageIndex > 0) name += Format("_%d", pageIndex);
  return name + "." + extension;
}

bool BuildProjectIndex(const CXmlProject& project, bool withUser, std::string& text) {
  XmlDocument doc;
  if (!CreateXmlDocument(doc) || !InitXmlDocument(doc, "XMLProject", "")) return false;
  XmlElement root = GetRootElement(doc);
  if (!root) return false;
  project.WriteProperties(doc, root);
  if (withUser && project.GetUser()) {
    const XmlElement user = project.GetUser()->WriteXml(doc);
    if (!user || !AddChild(root, user, 0)) return false;
  }
  XmlElement sheets = CreateElement(doc, XMLELEMTYPE_ELEMENT, "SHEETS");
  if (!sheets) return false;
  for (int i = 0; i < project.GetPageCount(); ++i) {
    const XmlElement sheet = project.GetPage(i)->WriteXml(doc);
    if (!sheet || !AddChild(sheets, sheet, i)) return false;
  }
  if (!AddChild(root, sheets, 0)) return false;
  // The text is made in the caller's string, which the archive's entry takes over.
  // An index the reader would refuse is never written.
  if (SaveXmlDocumentToText(doc, text) && !text.empty() && text.size() <= kMaxProjectIndexSize) return true;
  text.clear();
  return false;
}

bool WriteProjectArchive(const std::string& target, const std::vector<ZipEntryData>& entries,
                         const std::vector<std::string>& dropped, std::string& error) {
  // What the old archive holds besides the new entries is kept (previews of pages not
  // rendered this time, entries of newer programs). An old file that is no archive at
  // all is replaced whole.
  std::error_code ec;
  const ZipReader old = fs::exists(target, ec) ? ZipReader(target) : ZipReader();
  std::string damaged;
  if (WriteZipArchive(target, entries, old, dropped, &error, &damaged)) return true;
  // An entry that cannot be read is not dropped behind the user's back: the file stays as
  // it is and the save is refused.
  if (!damaged.empty())
    error = Format("Der Eintrag \"%s\" der bisherigen Datei ist beschädigt und ginge verloren. Speichern Sie das "
                   "Projekt unter einem anderen Namen.",
                   damaged.c_str());
  return false;
}

}  // namespace kv

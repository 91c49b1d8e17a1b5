/*
 * Loads a project type from a zip archive and manages its blank-paper and design-paper categories.
 * The archive's index.xml supplies the id, extensions, previews and the names of the data files;
 * categories are read from those files afterwards, so Load must succeed first. Own templates of
 * both kinds share a single user file, whose entries are matched to categories by id. Lookups
 * search blank paper before design paper, and reading and writing the user file both depend on
 * that order. Saving always builds a complete new XML document from the objects in memory.
 */
#include "document/PrjType.h"

#include <filesystem>
#include <system_error>

#include "document/KVCategory.h"
#include "document/ProductServices.h"
#include "foundation/PictureInfo.h"
#include "foundation/Xml.h"
#include "foundation/ZipArchive.h"
#include "platform/GlobalMemory.h"
#include "platform/Settings.h"
#include "platform/Text.h"

IMPLEMENT_DYNAMIC(CPrjType, CObject)

namespace {

constexpr const char* kEncoding = "ISO-8859-2";
// 4 << 20 is 4,194,304 bytes (4 MiB): the limit handed to the archive reader for the index. The
// picture limit below is 64 MiB in the same way.
constexpr uint64_t kMaxIndexSize = uint64_t{4} << 20;
constexpr uint64_t kMaxPictureSize = uint64_t{64} << 20;
// Archive entries of the four pictures, in the order of the preview slots.
constexpr const char* kPreviewEntries[4] = {"preview_u.bmp", "preview_uf.bmp", "preview_d.bmp", "preview_df.bmp"};
// The name is appended to the type folder as plain text, so it brings its own separator.
constexpr const char* kDefaultBlankoSaveFile = "\\userprj.dat";
constexpr const char* kDefaultDesignPaperSaveFile = "\\user_dp_prj.dat";

std::unique_ptr<CPictureInfo> ReadPicture(const kv::ZipReader& archive, const std::string& name) {
  std::string bytes;
  // An empty name, an entry that cannot be read within the limit and data that is no bitmap all
  // end the same way: null, meaning no picture.
  if (name.empty() || !archive.ReadEntry(name, bytes, kMaxPictureSize)) return nullptr;
  auto picture = std::make_unique<CPictureInfo>();
  if (!picture->SetFromGlobalBmpFile(kv::GlobalMemory::CopyOf(bytes), int(bytes.size()))) return nullptr;
  return picture;
}

XmlDocument LoadIndex(const kv::ZipReader& archive) { return kv::LoadArchiveIndex(archive); }

bool IsFile(const std::filesystem::path& path) {
  std::error_code ec;
  return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

}  // namespace

namespace kv {

XmlDocument LoadArchiveIndex(const ZipReader& archive) {
  std::string bytes;
  // Failure gives an empty document, which callers notice by the missing root element.
  if (!archive.ReadEntry("index.xml", bytes, kMaxIndexSize)) return {};
  return LoadXmlDocumentFromMemory(GlobalMemory::CopyOf(bytes), bytes.size(), archive.Path().string());
}

bool SaveArchiveIndex(const XmlDocument& doc, std::string& archivePath) {
  size_t size = 0;
  GlobalMemory memory = SaveXmlDocumentToMemory(doc, size);
  if (!memory) return false;
  const std::filesystem::path target = WritableCopyOf(archivePath);
  if (target.empty()) return false;
  // The memory block may be larger than the text in it, so only the first `size` bytes go into the
  // entry.
  if (!WriteZipArchive(target, {{"index.xml", std::string(memory.View().substr(0, size))}}, archivePath)) return false;
  // The caller's path moves to the written copy only after success; a failed save leaves it
  // pointing at the archive it had.
  archivePath = target.string();
  return true;
}

void ReadStatePreviews(const ZipReader& archive, const std::string& previewFile,
                       std::array<std::unique_ptr<CPictureInfo>, 4>& pictures) {
  // All slots are cleared first, so no picture from an earlier load remains where the archive has
  // none.
  for (auto& picture : pictures) picture.reset();
  // The named preview file replaces the first picture only when that entry is absent. An entry
  // that exists but cannot be decoded leaves the slot null.
  pictures[0] = archive.HasEntry(kPreviewEntries[0]) ? ReadPicture(archive, kPreviewEntries[0])
                                                     : ReadPicture(archive, previewFile);
  for (size_t i = 1; i < pictures.size(); ++i) pictures[i] = ReadPicture(archive, kPreviewEntries[i]);
}

}  // namespace kv

CPrjType::CPrjType() = default;

CPrjType::CPrjType(const std::string& archivePath, const kv::ProductServices* services)
    : m_path(archivePath), m_pServices(services) {
  // The category file names come from the index, so without a readable archive there is nothing to
  // load and the lists stay empty.
  if (Load()) LoadCategories();
}

CPrjType::~CPrjType() { DeleteCategories(); }

// Services given at construction take precedence; otherwise the program-wide ones are fetched on
// each call, so a later change there takes effect.
const kv::ProductServices& CPrjType::GetServices() const {
  return m_pServices ? *m_pServices : kv::GetProductServices();
}

// ---- the archive ------------------------------------------------------------------------

bool CPrjType::Load() {
  kv::ZipReader archive(m_path);
  if (!archive.IsOpen()) return false;
  XmlDocument doc = LoadIndex(archive);
  XmlElement root = GetRootElement(doc);
  if (!root) return false;

  m_version = GetAttributeText(root, "version");
  // Reset before reading, so an id from an earlier load cannot outlive a failed read.
  m_nId = -1;
  GetAttributeInt(root, "id", m_nId);
  m_name = GetAttributeText(root, "name");
  m_templateExtension = GetAttributeText(root, "tpl_ext");
  m_projectExtension = GetAttributeText(root, "prj_ext");
  m_familyExtension = GetAttributeText(root, "tpl_family_ext");
  m_previewFile = GetAttributeText(root, "preview_file");
  m_dataPath = GetAttributeText(root, "data_path");
  m_blankoDatFile = GetAttributeText(root, "blanko_dat_file");
  m_designPaperDatFile = GetAttributeText(root, "dp_dat_file");
  m_installKey = GetAttributeText(root, "reg_install_key");

  // -1 stands both for a type without an install key and for a key that has no stored setting.
  m_nInstallType =
      m_installKey.empty() ? -1 : kv::SettingsStore::Instance().GetProfileInt("Settings", m_installKey, -1);

  // Must follow the reading of m_previewFile, which serves as the substitute for the first slot.
  kv::ReadStatePreviews(archive, m_previewFile, m_previews);

  m_blankoSaveFile = GetAttributeText(root, "save_blanko_prj_file");
  // An empty name gets the default, so the user file path always ends in a file name after
  // loading. Save then writes the default out as an explicit name.
  if (m_blankoSaveFile.empty()) m_blankoSaveFile = kDefaultBlankoSaveFile;
  m_designPaperSaveFile = GetAttributeText(root, "save_dp_prj_file");
  if (m_designPaperSaveFile.empty()) m_designPaperSaveFile = kDefaultDesignPaperSaveFile;
  return true;
}

bool CPrjType::Save() {
  XmlDocument doc;
  if (!CreateXmlDocument(doc) || !InitXmlDocument(doc, "Type", kEncoding)) return false;
  XmlElement root = GetRootElement(doc);
  SetAttribute(root, "version", m_version);
  SetAttribute(root, "id", kv::Format("%d", m_nId));
  SetAttribute(root, "name", m_name);
  SetAttribute(root, "tpl_ext", m_templateExtension);
  SetAttribute(root, "prj_ext", m_projectExtension);
  SetAttribute(root, "tpl_family_ext", m_familyExtension);
  SetAttribute(root, "preview_file", m_previewFile);
  SetAttribute(root, "data_path", m_dataPath);
  SetAttribute(root, "blanko_dat_file", m_blankoDatFile);
  SetAttribute(root, "dp_dat_file", m_designPaperDatFile);
  SetAttribute(root, "reg_install_key", m_installKey);
  // The user file names are written too: a type that names its own files must find the
  // user's own templates again after it was saved.
  SetAttribute(root, "save_blanko_prj_file", m_blankoSaveFile);
  SetAttribute(root, "save_dp_prj_file", m_designPaperSaveFile);

  // m_path is passed by reference and may change here: later loads and saves use the copy that was
  // written.
  return kv::SaveArchiveIndex(doc, m_path);
}

// Reads just the id from the index, without building a type or loading pictures and categories.
bool CPrjType::ReadTypeId(const std::string& archivePath, int& id) {
  kv::ZipReader archive(archivePath);
  if (!archive.IsOpen()) return false;
  return GetAttributeInt(GetRootElement(LoadIndex(archive)), "id", id);
}

// ---- categories -----------------------------------------------------------------------------

std::string CPrjType::GetCategoryFilePath(bool blanko) const {
  return kv::GetPrjTypeFolder(this) + (blanko ? m_blankoDatFile : m_designPaperDatFile);
}

// Own templates of design-paper categories go into this file too; SaveUserCategoryData writes both
// kinds to it.
std::string CPrjType::GetUserFilePath() const { return kv::GetPrjTypeFolder(this) + m_blankoSaveFile; }

bool CPrjType::LoadCategories() {
  LoadBlankoCategories();
  LoadDesignPaperCategories();
  return true;
}

bool CPrjType::LoadCategoryFile(bool blanko) {
  CKVCategoryList& list = GetCategories(blanko);
  // The list is emptied before the file is looked for. A missing file therefore means an empty
  // list and still success, and pointers to the previous categories are invalid after any call.
  list.RemoveAll();
  const std::filesystem::path file = kv::DataFileForReading(GetCategoryFilePath(blanko));
  if (!IsFile(file)) return true;
  XmlElement root = GetRootElement(LoadXmlDocument(file.string()));
  XmlCollection children = GetChildren(root);
  const long count = GetChildCount(children);
  for (long i = 0; i < count; ++i) {
    XmlElement element = GetChildItem(children, i);
    if (!element) continue;
    std::unique_ptr<CKVCategory> category = CreateCategory();
    // The steps build on each other: the type is set before reading, the paths are resolved once
    // they have been read, and the files are loaded last.
    category->SetPrjType(this);
    category->ReadXml(element);
    category->ResolvePaths();
    // A category whose pictures are missing is still offered, without them.
    category->LoadFiles();
    // The list takes over ownership; release keeps the unique_ptr from deleting the category at
    // the end of the pass.
    list.AddTail(category.release());
  }
  return true;
}

bool CPrjType::LoadBlankoCategories() {
  LoadCategoryFile(true);
  LoadUserCategoryData();
  return true;
}

bool CPrjType::LoadDesignPaperCategories() {
  // The user file is read with the blank-paper categories, before these exist; their
  // own templates are taken from it now.
  LoadCategoryFile(false);
  LoadOwnTemplates(&m_designPaperCategories);
  return true;
}

// Null means no filter: entries are given to any category whose id is found, in either list.
bool CPrjType::LoadUserCategoryData() { return LoadOwnTemplates(nullptr); }

bool CPrjType::LoadOwnTemplates(const CKVCategoryList* only) {
  const std::filesystem::path file = kv::DataFileForReading(GetUserFilePath());
  if (!IsFile(file)) return true;
  XmlCollection children = GetChildren(GetRootElement(LoadXmlDocument(file.string())));
  const long count = GetChildCount(children);
  for (long i = 0; i < count; ++i) {
    XmlElement element = GetChildItem(children, i);
    // Declared inside the loop, so an element without an id starts from -1 and not from its
    // predecessor's id.
    int id = -1;
    GetAttributeInt(element, "id", id);
    CKVCategory* category = FindCategoryById(id);
    // The filter keeps blank-paper categories from being read again during the design-paper pass.
    // If id 7 exists in both lists, the lookup finds the blank-paper one; it is not in `only`, so
    // the entry is skipped.
    if (category && (!only || only->Find(category) >= 0)) category->ReadOwnTemplatesXml(element);
  }
  return true;
}

bool CPrjType::SaveCategoryFile(bool blanko) {
  // A type without such a file (no name) has nowhere to write it.
  if ((blanko ? m_blankoDatFile : m_designPaperDatFile).empty()) return false;
  XmlDocument doc;
  if (!CreateXmlDocument(doc) || !InitXmlDocument(doc, "categories", kEncoding)) return false;
  XmlElement root = GetRootElement(doc);
  long position = 0;
  // The position advances only when an element was made, so a category that yields none leaves no
  // gap. List order becomes file order, which is how a sort or move survives a restart.
  for (CKVCategory* category : GetCategories(blanko))
    if (XmlElement element = category->WriteXml(doc)) AddChild(root, element, position++);
  const std::filesystem::path file = kv::DataFileForWriting(GetCategoryFilePath(blanko));
  // An empty path means there is no place to write, and the save answers false.
  return !file.empty() && SaveXmlDocument(doc, file.string());
}

bool CPrjType::SaveBlankoCategories() { return SaveCategoryFile(true); }

bool CPrjType::SaveDesignPaperCategories() { return SaveCategoryFile(false); }

bool CPrjType::SaveUserCategoryData() {
  XmlDocument doc;
  if (!CreateXmlDocument(doc) || !InitXmlDocument(doc, "categories", kEncoding)) return false;
  XmlElement root = GetRootElement(doc);
  long position = 0;
  // Blank-paper entries come first in the file, in list order; `position` runs on into the
  // design-paper loop so that those follow.
  for (CKVCategory* category : m_blankoCategories)
    if (XmlElement element = category->WriteOwnTemplatesXml(doc)) AddChild(root, element, position++);
  // Reading finds the category of an entry by id, blank paper first, so a design-paper
  // category whose id a blank-paper category also carries could not get its entry back
  // (it would replace the other one's own templates): only the others are written.
  for (CKVCategory* category : m_designPaperCategories) {
    if (FindCategoryById(category->GetId()) != category) continue;
    if (XmlElement element = category->WriteOwnTemplatesXml(doc)) AddChild(root, element, position++);
  }
  const std::filesystem::path file = kv::DataFileForWriting(GetUserFilePath());
  return !file.empty() && SaveXmlDocument(doc, file.string());
}

void CPrjType::DeleteCategories() {
  DeleteBlankoCategories();
  DeleteDesignPaperCategories();
}

void CPrjType::DeleteBlankoCategories() { m_blankoCategories.RemoveAll(); }

void CPrjType::DeleteDesignPaperCategories() { m_designPaperCategories.RemoveAll(); }

// ---- kinds and copies -------------------------------------------------------------------------

std::unique_ptr<CPrjType> CPrjType::Clone() const {
  auto copy = std::make_unique<CPrjType>();
  copy->CopyFrom(*this);
  return copy;
}

// Categories are not copied, so a clone starts with empty lists and does not share pointers with
// the original. The previews are cloned one by one, since each type owns its pictures.
void CPrjType::CopyFrom(const CPrjType& other) {
  m_path = other.m_path;
  m_version = other.m_version;
  m_name = other.m_name;
  m_previewFile = other.m_previewFile;
  m_projectExtension = other.m_projectExtension;
  m_templateExtension = other.m_templateExtension;
  m_nId = other.m_nId;
  m_blankoDatFile = other.m_blankoDatFile;
  m_designPaperDatFile = other.m_designPaperDatFile;
  m_pServices = other.m_pServices;
  for (size_t i = 0; i < m_previews.size(); ++i)
    m_previews[i] = other.m_previews[i] ? other.m_previews[i]->Clone() : nullptr;
}

// The new category has no type yet; LoadCategoryFile sets it before reading.
std::unique_ptr<CKVCategory> CPrjType::CreateCategory() const { return std::make_unique<CKVCategory>(); }

// ---- lookups --------------------------------------------------------------------------------------

CKVCategory* CPrjType::FindCategoryById(int id) const {
  for (CKVCategory* category : m_blankoCategories)
    if (category->GetId() == id) return category;
  for (CKVCategory* category : m_designPaperCategories)
    if (category->GetId() == id) return category;
  return nullptr;
}

// Case is ignored, and as with ids a blank-paper category hides a design-paper one of the same
// name.
CKVCategory* CPrjType::FindCategoryByName(const std::string& name) const {
  for (CKVCategory* category : m_blankoCategories)
    if (kv::EqualsNoCase(category->GetName(), name)) return category;
  for (CKVCategory* category : m_designPaperCategories)
    if (kv::EqualsNoCase(category->GetName(), name)) return category;
  return nullptr;
}

int CPrjType::GetTemplateCount(bool blanko) const {
  return blanko ? m_blankoCategories.GetTemplateCount() : m_designPaperCategories.GetTemplateCount();
}

int CPrjType::GetAlbumCount(bool blanko) const {
  int count = 0;
  // Both operands are lvalues of the same type, so the loop runs over the chosen list itself; the
  // list class cannot be copied.
  for (CKVCategory* category : blanko ? m_blankoCategories : m_designPaperCategories)
    count += int(category->GetAlbumList().size());
  return count;
}

const CPictureInfo* CPrjType::GetPreviewPicture(bool selected, bool hot) const {
  // Selected counts 2 and hot counts 1: neither gives slot 0, hot 1, selected 2 and both 3,
  // matching the order of kPreviewEntries. An empty slot falls back to slot 0, which may itself be
  // null, so callers must check the result.
  const size_t slot = (selected ? 2 : 0) + (hot ? 1 : 0);
  return m_previews[slot] ? m_previews[slot].get() : m_previews[0].get();
}

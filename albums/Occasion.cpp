/*
 * Keeps, for each occasion, a tree of entries that point into the real template catalogue by
 * project type id, category id, album name and family path. An entry holds no pointer to its real
 * counterpart: each lookup climbs the parent pointers to the occasion's manager and comes back
 * down through the ids and names. Trees come from a data file, from the templates by way of the
 * installed link, or from an entry maker. The link and the maker are shared by the whole program,
 * so both belong in place before trees are built from templates.
 */
#include "albums/Occasion.h"

#include "albums/KVObjMgr.h"
#include "document/KVCategory.h"
#include "document/KVCategoryList.h"
#include "document/PrjType.h"
#include "document/ProductServices.h"
#include "document/TemplateAlbum.h"
#include "document/XmlProject.h"
#include "foundation/PictureInfo.h"
#include "foundation/ZipArchive.h"
#include "platform/GlobalMemory.h"
#include "platform/Text.h"

// Each line supplies the run-time class data that DECLARE_DYNAMIC announces in the class. A
// further class that uses the macro in the header needs its own line here, or linking fails.
IMPLEMENT_DYNAMIC(COccTplFamily, CObject)
IMPLEMENT_DYNAMIC(COccTplAlbum, CObject)
IMPLEMENT_DYNAMIC(COccCategory, CObject)
IMPLEMENT_DYNAMIC(COccPrjType, CObject)
IMPLEMENT_DYNAMIC(COccasion, CObject)

namespace {
constexpr const char* kOccasionEncoding = "ISO-8859-2";

// Not owned. Whoever installs the link keeps the object alive until it is replaced or removed with
// null, because the entries fetch this pointer anew at each lookup.
const COccTemplateLink* g_occTemplateLink = nullptr;

// The static inside the function is constructed on first use, so a maker can be installed even
// while other global objects are still being initialised. Until then it is an empty function,
// which ResetPrjTypes tests for.
COccasion::PrjTypeEntryMaker& EntryMaker() {
  static COccasion::PrjTypeEntryMaker maker;
  return maker;
}

// The fallback for ResetPrjTypes when no maker is installed. The category entries get ids but no
// albums, and the caller takes over the returned entry. A type without categories gives null and
// so no entry.
COccPrjType* MakeEntryOfAllCategories(CPrjType& type, COccasion& occasion) {
  CKVCategoryList& categories = type.GetCategories(true);
  if (categories.GetCount() == 0) return nullptr;
  auto* entry = new COccPrjType(type.GetId(), &occasion);
  for (int i = 0; i < categories.GetCount(); ++i)
    if (CKVCategory* category = categories.GetAt(i)) entry->AddCategory(new COccCategory(category->GetId()));
  return entry;
}

// Every child of the container element `tag` of `element`, whatever its tag, read into a
// new entry that `add` takes.
template <typename Entry, typename Add>
void ReadOccContainer(const XmlElement& element, const char* tag, Add add) {
  const XmlCollection children = GetChildren(GetChildElement(element, tag));
  for (long i = 0; i < GetChildCount(children); ++i) {
    auto* entry = new Entry;
    // The entry is filled before `add` sets its parent pointer. That order works because the
    // ReadXml methods only copy values from the XML and look nothing up in the catalogue.
    entry->ReadXml(GetChildItem(children, i));
    add(entry);
  }
}

// A container element with one child per entry, attached to `parent` at index 0.
template <typename List>
bool WriteOccContainer(const XmlDocument& doc, const XmlElement& parent, const char* tag, const List& entries) {
  XmlElement list = CreateElement(doc, XMLELEMTYPE_ELEMENT, tag);
  if (!list) return false;
  // The index advances only when a child was made, so an entry that fails to write leaves no gap:
  // if the second of three fails, the others get 0 and 1. The loss of one entry does not make the
  // function return false.
  long index = 0;
  for (const auto* entry : entries)
    if (XmlElement child = entry->WriteXml(doc)) AddChild(list, child, index++);
  return AddChild(parent, list, 0);
}

const CKVObjMgr* OccManager(const CKVObjMgr* manager) { return manager ? manager : CKVObjMgr::Instance(); }
}  // namespace

void SetOccTemplateLink(const COccTemplateLink* link) { g_occTemplateLink = link; }
const COccTemplateLink* GetOccTemplateLink() { return g_occTemplateLink; }

// ---- family entries -------------------------------------------------------------------------

XmlElement COccTplFamily::WriteXml(const XmlDocument& doc) const {
  XmlElement element = CreateElement(doc, XMLELEMTYPE_ELEMENT, "family");
  if (!element) return {};
  SetAttribute(element, "path", m_strPath);
  SetAttribute(element, "customTplList", m_bCustomTplList ? "true" : "false");
  // The name "customTplList" serves twice, as the flag attribute and as the child element with the
  // paths. Paths held while the flag is off are not written.
  if (m_bCustomTplList) {
    XmlElement list = CreateElement(doc, XMLELEMTYPE_ELEMENT, "customTplList");
    if (!list) return {};
    long index = 0;
    for (const std::string& path : m_templates) {
      XmlElement tpl = CreateElement(doc, XMLELEMTYPE_ELEMENT, "tpl");
      if (!tpl) continue;
      SetAttribute(tpl, "path", path);
      AddChild(list, tpl, index++);
    }
    AddChild(element, list, 0);
  }
  return element;
}

// Template paths are appended to those already held, so this is meant for a fresh entry, as
// ReadOccContainer makes one for each child.
void COccTplFamily::ReadXml(const XmlElement& element) {
  if (!element) return;
  GetAttribute(element, "path", m_strPath);
  GetAttributeBool(element, "customTplList", m_bCustomTplList);
  if (!m_bCustomTplList) return;
  const XmlCollection children = GetChildren(GetChildElement(element, "customTplList"));
  for (long i = 0; i < GetChildCount(children); ++i) {
    std::string path;
    GetAttribute(GetChildItem(children, i), "path", path);
    m_templates.push_back(path);
  }
}

// Climbs from the album entry through category and project type to the manager on each call;
// nothing is cached, so a catalogue that changed is seen at once. A family is returned only when a
// link is installed, which is why the methods below use GetOccTemplateLink() unchecked once they
// have a family.
CXmlTplFamily* COccTplFamily::FindFamily() const {
  const COccTemplateLink* link = GetOccTemplateLink();
  kv::TemplateAlbum* album = m_pAlbum ? m_pAlbum->FindTplAlbum() : nullptr;
  return link && album ? link->FindFamilyByPath(*album, m_strPath) : nullptr;
}

std::string COccTplFamily::GetMasterPath() const {
  // With its own list the entry answers from the stored path as it stands, without needing the
  // link or the real family. LoadMasterProject and CreatePreviewEx pass the same path through
  // GetFullPath first.
  if (m_bCustomTplList) return m_templates.empty() ? std::string() : m_templates.front();
  const CXmlTplFamily* family = FindFamily();
  return family ? GetOccTemplateLink()->GetMasterPath(*family) : std::string();
}

std::string COccTplFamily::GetFullPath(const std::string& templatePath) const {
  const CXmlTplFamily* family = FindFamily();
  return family ? GetOccTemplateLink()->GetFullPath(*family, templatePath) : std::string();
}

std::string COccTplFamily::GetFamilyPath() const {
  const CXmlTplFamily* family = FindFamily();
  return family ? GetOccTemplateLink()->GetPath(*family) : std::string();
}

std::string COccTplFamily::GetFamilyFolder() const {
  const CXmlTplFamily* family = FindFamily();
  return family ? GetOccTemplateLink()->GetFolder(*family) : std::string();
}

CSize COccTplFamily::GetPageSize() const {
  const CXmlTplFamily* family = FindFamily();
  return family ? GetOccTemplateLink()->GetPageSize(*family) : CSize(0, 0);
}

std::unique_ptr<CXmlProject> COccTplFamily::LoadMasterProject() const {
  const CXmlTplFamily* family = FindFamily();
  if (!family) return nullptr;
  const COccTemplateLink* link = GetOccTemplateLink();
  if (!m_bCustomTplList) return link->LoadMasterProject(*family);
  if (m_templates.empty()) return nullptr;
  // An own template is loaded by path, so the empty project to load it into has to come from the
  // real category. That is found through the album entry's parent, and an entry outside a complete
  // tree gives null here.
  CKVCategory* category = m_pAlbum && m_pAlbum->GetCategory() ? m_pAlbum->GetCategory()->FindCategory() : nullptr;
  if (!category) return nullptr;
  std::unique_ptr<CXmlProject> project = category->CreateEmptyProject();
  const std::string path = link->GetFullPath(*family, m_templates.front());
  // When loading fails, the unique_ptr frees the project on return, so the caller gets either a
  // loaded project or null.
  if (!project || path.empty() || !project->Load(path, false, true)) return nullptr;
  return project;
}

// Shows the family's master even when the entry has its own template list; CreatePreviewEx is the
// variant that follows the list.
std::unique_ptr<CPictureInfo> COccTplFamily::CreatePreview(int sheet, int side, const CSize& size,
                                                           const CUser* user) const {
  const CXmlTplFamily* family = FindFamily();
  return family ? GetOccTemplateLink()->CreatePreview(*family, sheet, side, size, user) : nullptr;
}

std::unique_ptr<CPictureInfo> COccTplFamily::CreatePreviewEx(int sheet, int side, const CSize& size,
                                                             const CUser* user) const {
  const CXmlTplFamily* family = FindFamily();
  if (!family) return nullptr;
  const COccTemplateLink* link = GetOccTemplateLink();
  if (!m_bCustomTplList) return link->CreatePreview(*family, sheet, side, size, user);
  // An entry flagged as having its own list but holding no paths gives no picture, rather than
  // falling back to the family's master.
  if (m_templates.empty()) return nullptr;
  CKVCategory* category = m_pAlbum && m_pAlbum->GetCategory() ? m_pAlbum->GetCategory()->FindCategory() : nullptr;
  const std::string path = link->GetFullPath(*family, m_templates.front());
  if (!category || path.empty()) return nullptr;
  return link->CreateTemplatePreview(*category, path, sheet, side, size, user);
}

// ---- album entries --------------------------------------------------------------------------

COccTplAlbum::~COccTplAlbum() {
  for (COccTplFamily* family : m_families) delete family;
}

// The parent pointer set here is what FindFamily climbs by. A family put straight into the list
// through GetFamilies() would lack it and find nothing.
void COccTplAlbum::AddFamily(COccTplFamily* family) {
  if (!family) return;
  family->SetAlbum(this);
  m_families.push_back(family);
}

kv::TemplateAlbum* COccTplAlbum::FindTplAlbum() const {
  CKVCategory* category = m_pCategory ? m_pCategory->FindCategory() : nullptr;
  return category ? category->FindAlbumByName(m_strName) : nullptr;
}

XmlElement COccTplAlbum::WriteXml(const XmlDocument& doc) const {
  XmlElement element = CreateElement(doc, XMLELEMTYPE_ELEMENT, "album");
  if (!element) return {};
  SetAttribute(element, "name", m_strName);
  // If the container cannot be attached, the album returns an empty element. The category's own
  // container then skips this album and still writes its siblings.
  if (!WriteOccContainer(doc, element, "families", m_families)) return {};
  return element;
}

void COccTplAlbum::ReadXml(const XmlElement& element) {
  if (!element) return;
  GetAttribute(element, "name", m_strName);
  ReadOccContainer<COccTplFamily>(element, "families", [this](COccTplFamily* family) { AddFamily(family); });
}

// ---- category entries -----------------------------------------------------------------------

COccCategory::~COccCategory() {
  for (COccTplAlbum* album : m_albums) delete album;
}

void COccCategory::AddAlbum(COccTplAlbum* album) {
  if (!album) return;
  album->SetCategory(this);
  m_albums.push_back(album);
}

// Ids are looked up within the project type of the parent entry, so the entry has to be added to a
// COccPrjType before this can succeed.
CKVCategory* COccCategory::FindCategory() const {
  CPrjType* type = m_pPrjType ? m_pPrjType->FindPrjType() : nullptr;
  return type ? type->FindCategoryById(m_nId) : nullptr;
}

std::string COccCategory::GetName() const {
  const CKVCategory* category = FindCategory();
  return category ? category->GetName() : std::string();
}

int COccCategory::GetFamilyCount() const {
  int count = 0;
  for (const COccTplAlbum* album : m_albums) count += album->GetFamilyCount();
  return count;
}

void COccCategory::PruneAlbums() {
  // The predicate deletes the album and returns true, so the list drops the dangling pointer in
  // the same pass. std::list calls the predicate once for each element, so nothing is deleted
  // twice.
  std::erase_if(m_albums, [](COccTplAlbum* album) {
    if (album->GetFamilyCount() > 0) return false;
    delete album;
    return true;
  });
}

XmlElement COccCategory::WriteXml(const XmlDocument& doc) const {
  XmlElement element = CreateElement(doc, XMLELEMTYPE_ELEMENT, "category");
  if (!element) return {};
  SetAttribute(element, "id", std::to_string(m_nId));
  if (!WriteOccContainer(doc, element, "albums", m_albums)) return {};
  return element;
}

void COccCategory::ReadXml(const XmlElement& element) {
  if (!element) return;
  GetAttributeInt(element, "id", m_nId);
  ReadOccContainer<COccTplAlbum>(element, "albums", [this](COccTplAlbum* album) { AddAlbum(album); });
}

// ---- project type entries -------------------------------------------------------------------

COccPrjType::~COccPrjType() {
  for (COccCategory* category : m_categories) delete category;
}

void COccPrjType::AddCategory(COccCategory* category) {
  if (!category) return;
  category->SetPrjType(this);
  m_categories.push_back(category);
}

CPrjType* COccPrjType::FindPrjType() const {
  // An entry without an occasion still resolves against the program's manager; one with an
  // occasion uses the manager that occasion was read with.
  const CKVObjMgr* manager = m_pOccasion ? m_pOccasion->GetManager() : CKVObjMgr::Instance();
  return manager ? manager->FindPrjType(m_nId) : nullptr;
}

std::string COccPrjType::GetName() const {
  const CPrjType* type = FindPrjType();
  return type ? type->GetName() : std::string();
}

void COccPrjType::Prune() {
  std::erase_if(m_categories, [](COccCategory* category) {
    // Albums go first, so that a category left without any is dropped in the same pass. With two
    // albums of 0 and 3 families the category stays with one album; with 0 and 0 it is deleted.
    category->PruneAlbums();
    if (category->GetAlbumCount() > 0) return false;
    delete category;
    return true;
  });
}

XmlElement COccPrjType::WriteXml(const XmlDocument& doc) const {
  XmlElement element = CreateElement(doc, XMLELEMTYPE_ELEMENT, "prjtype");
  if (!element) return {};
  SetAttribute(element, "id", std::to_string(m_nId));
  if (!WriteOccContainer(doc, element, "categories", m_categories)) return {};
  return element;
}

void COccPrjType::ReadXml(const XmlElement& element) {
  if (!element) return;
  GetAttributeInt(element, "id", m_nId);
  ReadOccContainer<COccCategory>(element, "categories", [this](COccCategory* category) { AddCategory(category); });
}

// ---- occasions ------------------------------------------------------------------------------

COccasion::COccasion() = default;

// The manager is kept as a plain pointer for later lookups and must outlive the occasion. The data
// file's name comes from the archive's index, so the tree is read only after Load succeeds;
// otherwise it stays empty.
COccasion::COccasion(const std::string& path, const CKVObjMgr* manager) : m_strPath(path), m_pManager(manager) {
  if (Load()) LoadPrjTypes(manager);
}

COccasion::~COccasion() { ClearPrjTypes(); }

const CKVObjMgr* COccasion::GetManager() const { return OccManager(m_pManager); }

bool COccasion::Load() {
  kv::ZipReader zip(m_strPath);
  if (!zip.IsOpen()) return false;
  XmlDocument doc = kv::LoadArchiveIndex(zip);
  XmlElement root = GetRootElement(doc);
  // Up to this point no member has been touched, so a failed reload keeps the earlier description
  // and previews.
  if (!root) return false;
  m_strVersion = GetAttributeText(root, "version");
  m_nId = -1;
  // Set again to -1 in case the failed read left something in the variable, so an occasion without
  // a readable id has -1.
  if (!GetAttributeInt(root, "id", m_nId)) m_nId = -1;
  m_strName = GetAttributeText(root, "name");
  m_strPreviewFile = GetAttributeText(root, "preview_file");
  SetKeywords(GetAttributeText(root, "keywords"));
  m_strDatFile = GetAttributeText(root, "dat_file");
  kv::ReadStatePreviews(zip, m_strPreviewFile, m_previews);
  return true;
}

bool COccasion::Save() {
  XmlDocument doc;
  if (!CreateXmlDocument(doc) || !InitXmlDocument(doc, "Type", kOccasionEncoding)) return false;
  XmlElement root = GetRootElement(doc);
  SetAttribute(root, "version", m_strVersion);
  SetAttribute(root, "id", kv::Format("%d", m_nId));
  SetAttribute(root, "name", m_strName);
  SetAttribute(root, "keywords", GetKeywords());
  SetAttribute(root, "preview_file", m_strPreviewFile);
  SetAttribute(root, "dat_file", m_strDatFile);
  // A new occasion file must exist before its description is saved into it.
  if (!kv::ZipReader(m_strPath).IsOpen()) return false;
  return kv::SaveArchiveIndex(doc, m_strPath);
}

bool COccasion::LoadPrjTypes(const CKVObjMgr* manager) {
  ClearPrjTypes();
  manager = manager ? manager : GetManager();
  const std::string path = manager ? manager->GetOccasionDatFilePath(this) : std::string();
  // No data file path counts as an empty tree and not as an error.
  if (path.empty()) return true;
  XmlDocument doc = LoadXmlDocument(path);
  const XmlCollection children = GetChildren(GetRootElement(doc));
  for (long i = 0; i < GetChildCount(children); ++i) {
    // The id -1 is a placeholder until ReadXml fills it in. The occasion has to be given here,
    // since ReadXml does not set it and lookups take their manager from it.
    auto* entry = new COccPrjType(-1, this);
    entry->ReadXml(GetChildItem(children, i));
    m_prjTypes.push_back(entry);
  }
  return true;
}

void COccasion::ClearPrjTypes() {
  for (COccPrjType* entry : m_prjTypes) delete entry;
  m_prjTypes.clear();
}

// Does not set the entry's occasion, unlike the Add methods of the lower levels. The entry should
// have been constructed with this occasion, or its lookups may use another manager.
void COccasion::AddPrjType(COccPrjType* entry) {
  if (entry) m_prjTypes.push_back(entry);
}

void COccasion::RebuildPrjTypes(const CKVObjMgr* manager) {
  // Cleared before the manager is checked, so without a manager the tree ends up empty and not
  // stale.
  ClearPrjTypes();
  manager = manager ? manager : GetManager();
  const COccTemplateLink* link = GetOccTemplateLink();
  if (!manager) return;
  for (CPrjType* type : manager->GetPrjTypeList()) {
    if (!type) continue;
    auto entry = std::make_unique<COccPrjType>(type->GetId(), this);
    CKVCategoryList& categories = type->GetBlankoCategories();
    for (int i = 0; i < categories.GetCount(); ++i) {
      CKVCategory* category = categories.GetAt(i);
      if (!category) continue;
      auto occCategory = std::make_unique<COccCategory>(category->GetId());
      if (link)
        for (const auto& album : category->GetAlbumList())
          if (album) occCategory->AddAlbum(link->CreateOccasionAlbum(*album, *this));
      // Ownership passes on only for categories that received an album; the others are freed with
      // their unique_ptr. Without a link no category gets one, so the whole tree stays empty.
      if (occCategory->GetAlbumCount() > 0) entry->AddCategory(occCategory.release());
    }
    if (!entry->GetCategories().empty()) m_prjTypes.push_back(entry.release());
  }
}

void COccasion::ResetPrjTypes(const std::list<CPrjType*>& types) {
  ClearPrjTypes();
  const PrjTypeEntryMaker& maker = EntryMaker();
  for (CPrjType* type : types) {
    if (!type) continue;
    // The maker may return null to leave a type out. A returned entry belongs to this occasion
    // from here on and is freed by ClearPrjTypes.
    COccPrjType* entry = maker ? maker(*type, *this) : MakeEntryOfAllCategories(*type, *this);
    if (entry) m_prjTypes.push_back(entry);
  }
}

void COccasion::SetPrjTypeEntryMaker(PrjTypeEntryMaker maker) { EntryMaker() = std::move(maker); }

void COccasion::SetKeywords(const std::string& text) {
  m_keywords.clear();
  SplitString(text, m_keywords, ";,", false);
}

std::string COccasion::GetKeywords() const {
  std::string text;
  for (const std::string& keyword : m_keywords) {
    // Commas are accepted on reading but semicolons are written, so "party,cake" comes back as
    // "party;cake" and is saved that way.
    if (!text.empty()) text += ';';
    text += keyword;
  }
  return text;
}

// Compares whole pieces, not substrings: the subject "Birthday-Wedding" gives "birthday" and
// "wedding", so the keyword "Wedding" matches and "Wed" does not.
bool COccasion::MatchesSubject(const std::string& subject) const {
  StringList pieces;
  SplitString(kv::ToLower(subject), pieces, ",;-", false);
  for (const std::string& keyword : m_keywords) {
    const std::string lower = kv::ToLower(keyword);
    for (const std::string& piece : pieces)
      if (piece == lower) return true;
  }
  return false;
}

CPictureInfo* COccasion::GetPreview(bool selected, bool hover) const {
  // The index follows the order of m_previews: 0 normal, 1 hover, 2 selected, 3 selected and
  // hover. Selected with hover is 2 + 1 = 3, and if that slot is empty the result is slot 0, not
  // slot 2.
  const size_t index = (selected ? 2 : 0) + (hover ? 1 : 0);
  return m_previews[index] ? m_previews[index].get() : m_previews[0].get();
}

std::unique_ptr<COccasion> COccasion::Clone() const {
  auto copy = std::make_unique<COccasion>();
  copy->CopyFrom(*this);
  return copy;
}

// The pictures are cloned because each occasion owns its own. The tree and the manager pointer are
// not touched: the target keeps whatever it had, and a fresh clone has no tree and uses the
// program's manager.
void COccasion::CopyFrom(const COccasion& other) {
  if (&other == this) return;
  m_strPath = other.m_strPath;
  m_strVersion = other.m_strVersion;
  m_strName = other.m_strName;
  m_strPreviewFile = other.m_strPreviewFile;
  m_nId = other.m_nId;
  m_strDatFile = other.m_strDatFile;
  m_keywords = other.m_keywords;
  for (size_t i = 0; i < m_previews.size(); ++i)
    m_previews[i] = other.m_previews[i] ? other.m_previews[i]->Clone() : nullptr;
}

// ---- the list -------------------------------------------------------------------------------

void COccasionList::RebuildCatalogue(const CKVObjMgr* manager) {
  ClearPrjTypes();
  BuildPrjTypes(manager);
}

void COccasionList::ClearPrjTypes() {
  for (COccasion* occasion : *this) occasion->ClearPrjTypes();
}

// Walks the templates once for all occasions instead of once for each. Trees are only appended to,
// so a second call without ClearPrjTypes would add every entry again; RebuildCatalogue does both
// steps in order.
void COccasionList::BuildPrjTypes(const CKVObjMgr* manager) {
  manager = OccManager(manager);
  if (!manager) return;
  const COccTemplateLink* link = GetOccTemplateLink();
  for (CPrjType* type : manager->GetPrjTypeList()) {
    if (!type) continue;
    std::vector<std::unique_ptr<COccPrjType>> entries;
    // One entry for each occasion in list order, also for those that will get no templates. The
    // loop at the end relies on this to pair entries with occasions by position.
    for (COccasion* occasion : *this) entries.push_back(std::make_unique<COccPrjType>(type->GetId(), occasion));
    CKVCategoryList& categories = type->GetBlankoCategories();
    for (int i = 0; i < categories.GetCount(); ++i) {
      CKVCategory* category = categories.GetAt(i);
      if (!category) continue;
      // Borrowed pointers, one for each occasion and owned by the entries. With 3 occasions, each
      // category gives the link 3 targets among which to spread an album's templates.
      std::vector<COccCategory*> made;
      for (auto& entry : entries) {
        auto* occCategory = new COccCategory(category->GetId());
        entry->AddCategory(occCategory);
        made.push_back(occCategory);
      }
      if (link)
        for (const auto& album : category->GetAlbumList())
          if (album) link->AddToOccasionCategories(*album, made);
    }
    auto occasion = begin();
    for (auto& entry : entries) {
      // The link may leave album entries without families, so pruning has to come before the test
      // for emptiness. Entries that end up empty are freed with the vector.
      entry->Prune();
      if (!entry->GetCategories().empty()) (*occasion)->AddPrjType(entry.release());
      // Advances for dropped entries too; otherwise every later entry would go to the wrong
      // occasion.
      ++occasion;
    }
  }
}

// Carries on after a failure so that one bad file does not stop the rest. Names are appended to
// `failed` without clearing it first. Without a manager every occasion counts as failed, while an
// empty list gives true.
bool COccasionList::SavePrjTypes(const CKVObjMgr* manager, StringList* failed) const {
  manager = OccManager(manager);
  bool all = true;
  for (const COccasion* occasion : *this)
    if (!manager || !manager->SavePrjTypesXml(occasion)) {
      all = false;
      if (failed && occasion) failed->push_back(occasion->GetDatFile());
    }
  return all;
}

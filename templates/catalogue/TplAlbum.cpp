/*
 * Keeps the ordered families of a category's album and turns them to and from the XML element of
 * the collection file. ReadXml reads the families' headers only; GetTemplatePaths and the occasion
 * methods fetch the full template lists when they need them. Changes happen in memory first, and
 * the collection file is then written through the project type, which is reached by way of the
 * category. Before files are deleted, the other albums of the type are searched for the same file.
 * A factory and a link object connect the albums to categories and occasions.
 */
#include "templates/catalogue/TplAlbum.h"

#include "albums/Occasion.h"
#include "document/KVCategory.h"
#include "document/PrjType.h"
#include "document/XmlProject.h"
#include "foundation/PictureInfo.h"
#include "platform/Text.h"
#include "templates/catalogue/XmlTplFamily.h"

IMPLEMENT_DYNCREATE(CTplAlbum, CObject)

namespace {

// The kind has to match as well as the path: the same text names a family file in one case and a
// template in the other.
bool SameFamilyFile(const CXmlTplFamily& a, const CXmlTplFamily& b) {
  return a.IsSingleTemplate() == b.IsSingleTemplate() && kv::EqualsNoCase(a.GetPath(), b.GetPath());
}

}  // namespace

CTplAlbum::CTplAlbum() = default;

CTplAlbum::CTplAlbum(const std::string& name, CKVCategory* category) : m_pCategory(category), m_strName(name) {}

CTplAlbum::~CTplAlbum() = default;

// The collection file gives just the path and kind of each family; name and folder come from the
// family itself through Read(true).
void CTplAlbum::ReadXml(const XmlElement& element) {
  for (const kv::TemplateFamilyRef& ref : kv::ReadTemplateAlbumElement(element, m_strName)) {
    auto family = std::make_unique<CXmlTplFamily>(ref.path, this, ref.singleTemplate);
    // A family file that cannot be read still gives a family.
    family->Read(true);
    m_families.push_back(std::move(family));
  }
}

XmlElement CTplAlbum::WriteXml(const XmlDocument& doc) const {
  std::vector<kv::TemplateFamilyRef> refs;
  for (const auto& family : m_families) refs.push_back({family->GetPath(), family->IsSingleTemplate()});
  return kv::WriteTemplateAlbumElement(doc, m_strName, refs);
}

std::unique_ptr<kv::TemplateAlbum> CTplAlbum::CloneHeader() const {
  return std::make_unique<CTplAlbum>(m_strName, m_pCategory);
}

bool CTplAlbum::ContainsTemplate(const std::string& fullPath) const {
  for (const auto& family : m_families)
    if (family->ContainsTemplateFile(fullPath)) return true;
  return false;
}

// Removes files only, the families stay listed. Without a project type the other albums cannot be
// searched, so nothing is deleted.
void CTplAlbum::DeleteAllFiles() {
  if (!m_pCategory || !m_pCategory->GetPrjType()) return;
  for (const auto& family : m_families)
    if (!FindOtherAlbumListing(*family)) family->DeleteFiles();
}

CTplAlbum* CTplAlbum::FindOtherAlbumListing(const CXmlTplFamily& family) const {
  CPrjType* type = m_pCategory ? m_pCategory->GetPrjType() : nullptr;
  if (!type) return nullptr;
  auto lists = [&](const kv::TemplateAlbum* candidate) {
    const auto* album = dynamic_cast<const CTplAlbum*>(candidate);
    if (!album || album == this) return false;
    for (const auto& other : album->m_families)
      if (SameFamilyFile(*other, family)) return true;
    return false;
  };
  // Both category lists are searched, blank paper first, and in each category the ordinary albums
  // before the album of own templates, which is asked for separately.
  for (bool blanko : {true, false})
    for (CKVCategory* category : type->GetCategories(blanko)) {
      if (!category) continue;
      for (const auto& album : category->GetAlbumList())
        if (lists(album.get())) return dynamic_cast<CTplAlbum*>(album.get());
      if (lists(category->GetOwnTemplatesAlbum())) return dynamic_cast<CTplAlbum*>(category->GetOwnTemplatesAlbum());
    }
  return nullptr;
}

int CTplAlbum::GetTemplateCount() const {
  int count = 0;
  for (const auto& family : m_families) count += family->GetTemplateCount();
  return count;
}

CObject* CTplAlbum::AddOwnTemplate(const std::string& fullPath) {
  CXmlTplFamily* family = AddFamily(fullPath, true);
  // Makes GetFullPath treat the template's path as absolute. A template that is listed already
  // gives null and is left as it is.
  if (family) family->SetPathAbsolute(true);
  return family;
}

std::vector<std::string> CTplAlbum::GetTemplatePaths() {
  std::vector<std::string> paths;
  for (const auto& family : m_families) {
    // After ReadXml only the header is known, so the templates are fetched from the family file
    // now.
    if (family->GetLoadedCount() == 0) family->Read(false);
    const StringList& list = family->GetTemplateList();
    paths.insert(paths.end(), list.begin(), list.end());
  }
  return paths;
}

void CTplAlbum::SetPathsAbsolute() {
  for (const auto& family : m_families) family->SetPathAbsolute(true);
}

CXmlTplFamily* CTplAlbum::AddFamily(const std::string& path, bool singleTemplate) {
  for (const auto& family : m_families) {
    if (family->IsSingleTemplate() != singleTemplate) continue;
    // A single template is compared by its master path, which Read sets to the template's own
    // path, the other kind by its family file. A duplicate gives null, so callers must check the
    // result.
    if (kv::EqualsNoCase(singleTemplate ? family->GetMasterPath() : family->GetPath(), path)) return nullptr;
  }
  auto family = std::make_unique<CXmlTplFamily>(path, this, singleTemplate);
  family->Read(true);
  m_families.push_back(std::move(family));
  return m_families.back().get();
}

void CTplAlbum::AttachFamily(CXmlTplFamily* family) {
  if (!family) return;
  family->SetAlbum(this);
  // The raw pointer is wrapped in a unique_ptr: from here on the album deletes the family, so no
  // other album may still own it.
  m_families.emplace_back(family);
}

int CTplAlbum::FindFamilyIndex(const CXmlTplFamily* family) const {
  for (size_t i = 0; i < m_families.size(); ++i)
    if (m_families[i].get() == family) return int(i);
  return -1;
}

bool CTplAlbum::SaveReordered() const {
  CPrjType* type = m_pCategory ? m_pCategory->GetPrjType() : nullptr;
  if (!type) return false;
  return type->HasBlankoCategory(m_pCategory) ? type->SaveBlankoCategories() : type->SaveDesignPaperCategories();
}

bool CTplAlbum::SaveListed() const {
  CPrjType* type = m_pCategory ? m_pCategory->GetPrjType() : nullptr;
  if (!type) return false;
  if (type->HasBlankoCategory(m_pCategory)) return type->SaveBlankoCategories();
  if (type->HasDesignPaperCategory(m_pCategory)) return type->SaveDesignPaperCategories();
  return true;
}

bool CTplAlbum::DetachFamily(CXmlTplFamily*& family, bool save) {
  const int index = FindFamilyIndex(family);
  if (index < 0) return false;
  // Ownership is given up first; erase alone would destroy the family that the caller is to keep.
  m_families[size_t(index)].release();
  m_families.erase(m_families.begin() + index);
  // Without an album the family has no category or project type, so its Read fails until it is
  // attached again.
  family->SetAlbum(nullptr);
  return save ? SaveListed() : true;
}

bool CTplAlbum::RemoveFamily(CXmlTplFamily*& family, bool deleteFiles, bool save) {
  const int index = FindFamilyIndex(family);
  if (!family || index < 0) return true;
  // Files that another album lists as well stay for that album.
  if (deleteFiles && !FindOtherAlbumListing(*family)) family->DeleteFiles();
  // This destroys the family, so its files had to be dealt with before, and the caller's pointer
  // has to be cleared after.
  m_families.erase(m_families.begin() + index);
  family = nullptr;
  return save ? SaveListed() : true;
}

bool CTplAlbum::RenameFamily(CXmlTplFamily*& family, const std::string& name, bool write) {
  if (!family) return true;
  if (!IsFamilyNameUnique(name)) return false;
  family->SetName(name);
  // A single template has no family file in which a new name could be kept, so its name changes in
  // memory only.
  return write && !family->IsSingleTemplate() ? family->Write() : true;
}

bool CTplAlbum::IsFamilyNameUnique(const std::string& name) const {
  for (const auto& family : m_families)
    if (kv::EqualsNoCase(family->GetName(), name)) return false;
  return true;
}

bool CTplAlbum::IsFamilyPathUnique(const std::string& path) const { return FindFamilyByPath(path) == nullptr; }

CXmlTplFamily* CTplAlbum::FindFamilyByPath(const std::string& path) const {
  for (const auto& family : m_families)
    if (kv::EqualsNoCase(family->GetPath(), path)) return family.get();
  return nullptr;
}

std::string CTplAlbum::MakeUniqueFamilyName(const std::string& name) const {
  if (IsFamilyNameUnique(name)) return name;
  // With "Karten" and "karten (2)" in the album, "Karten" becomes "Karten (3)", as names are
  // compared without case.
  for (int n = 2;; ++n) {
    const std::string candidate = kv::Format("%s (%d)", name.c_str(), n);
    if (IsFamilyNameUnique(candidate)) return candidate;
  }
}

// Exchange sort: each place is compared with all later ones. Ascending, C A B becomes A C B after
// the first comparison and A B C after the last. The swaps move the owning pointers, so pointers
// to families stay valid. With another key the order is kept, but the file is still written.
void CTplAlbum::SortFamilies(int key, bool ascending) {
  if (key == 1)
    for (size_t i = 0; i < m_families.size(); ++i)
      for (size_t j = i + 1; j < m_families.size(); ++j) {
        const int order = kv::CompareNoCase(m_families[i]->GetName(), m_families[j]->GetName());
        if ((ascending && order > 0) || (!ascending && order < 0)) std::swap(m_families[i], m_families[j]);
      }
  SaveReordered();
}

bool CTplAlbum::MoveFamily(const CXmlTplFamily* family, int to) {
  if (!m_pCategory || !m_pCategory->GetPrjType()) return false;
  const int from = FindFamilyIndex(family);
  if (from < 0 || from == to) return false;
  auto moved = std::move(m_families[size_t(from)]);
  m_families.erase(m_families.begin() + from);
  // The target is the final index and must lie between 0 and the old size less 1. In A B C D,
  // moving A to 3 leaves B C D, and inserting at 3 gives B C D A.
  m_families.insert(m_families.begin() + to, std::move(moved));
  SaveReordered();
  return true;
}

bool CTplAlbum::MoveFamilyToFront(const CXmlTplFamily* family) { return MoveFamily(family, 0); }

bool CTplAlbum::MoveFamilyUp(const CXmlTplFamily* family) {
  const int index = FindFamilyIndex(family);
  return index > 0 && MoveFamily(family, index - 1);
}

bool CTplAlbum::MoveFamilyDown(const CXmlTplFamily* family) {
  const int index = FindFamilyIndex(family);
  return index >= 0 && index + 1 < int(m_families.size()) && MoveFamily(family, index + 1);
}

bool CTplAlbum::MoveFamilyToEnd(const CXmlTplFamily* family) {
  return !m_families.empty() && MoveFamily(family, int(m_families.size()) - 1);
}

int CTplAlbum::CompareFamilyPositions(const CXmlTplFamily* a, const CXmlTplFamily* b) const {
  const int ia = FindFamilyIndex(a);
  if (ia < 0) return 0;
  for (size_t i = size_t(ia) + 1; i < m_families.size(); ++i)
    if (m_families[i].get() == b) return -1;
  // Reached too when b is a itself or is not listed.
  return 1;
}

bool CTplAlbum::IsOwnTemplatesAlbum() const { return m_pCategory && m_pCategory->GetOwnTemplatesAlbum() == this; }

COccTplAlbum* CTplAlbum::CreateOccasionAlbum(COccasion* occasion) const {
  auto album = std::make_unique<COccTplAlbum>(m_strName);
  for (const auto& family : m_families) {
    // The header alone gives no templates to compare with the occasion, so the full list is needed
    // first.
    family->Read(false);
    album->AddFamily(family->CreateOccasionEntry(occasion));
  }
  // The caller takes ownership; an album without entries is destroyed here.
  return album->GetFamilyCount() > 0 ? album.release() : nullptr;
}

// The albums are added to their categories before any family is: AddToOccasionAlbums finds the
// occasion through album, category and project type, and an album without a category matches
// nothing. Each category given gets an album, even when no family turns out to match.
void CTplAlbum::AddToOccasionCategories(const std::vector<COccCategory*>& categories) const {
  std::vector<COccTplAlbum*> albums;
  for (COccCategory* category : categories) {
    if (!category) continue;
    auto* album = new COccTplAlbum(m_strName);
    category->AddAlbum(album);
    albums.push_back(album);
  }
  for (const auto& family : m_families) {
    family->Read(false);
    family->AddToOccasionAlbums(albums);
  }
}

namespace kv::templates {
namespace {

std::unique_ptr<kv::TemplateAlbum> MakeTplAlbum(const std::string& name, CKVCategory* category) {
  return std::make_unique<CTplAlbum>(name, category);
}

// Answers the occasion entries' calls on albums and families. An album that is not a CTplAlbum
// gives null or does nothing; the family methods pass the call on.
class CatalogueLink final : public COccTemplateLink {
 public:
  COccTplAlbum* CreateOccasionAlbum(kv::TemplateAlbum& album, COccasion& occasion) const override {
    const auto* own = dynamic_cast<const CTplAlbum*>(&album);
    return own ? own->CreateOccasionAlbum(&occasion) : nullptr;
  }
  void AddToOccasionCategories(kv::TemplateAlbum& album, const std::vector<COccCategory*>& categories) const override {
    if (const auto* own = dynamic_cast<const CTplAlbum*>(&album)) own->AddToOccasionCategories(categories);
  }
  CXmlTplFamily* FindFamilyByPath(kv::TemplateAlbum& album, const std::string& path) const override {
    const auto* own = dynamic_cast<const CTplAlbum*>(&album);
    return own ? own->FindFamilyByPath(path) : nullptr;
  }
  std::string GetMasterPath(const CXmlTplFamily& family) const override { return family.GetMasterPath(); }
  std::string GetFullPath(const CXmlTplFamily& family, const std::string& path) const override {
    return family.GetFullPath(path);
  }
  std::string GetPath(const CXmlTplFamily& family) const override { return family.GetPath(); }
  std::string GetFolder(const CXmlTplFamily& family) const override { return family.GetFolder(); }
  CSize GetPageSize(const CXmlTplFamily& family) const override { return family.GetPageSize(); }
  std::unique_ptr<CXmlProject> LoadMasterProject(const CXmlTplFamily& family) const override {
    return family.LoadMasterProject();
  }
  std::unique_ptr<CPictureInfo> CreatePreview(const CXmlTplFamily& family, int sheet, int side, const CSize& size,
                                              const CUser* user) const override {
    return family.CreatePreview(sheet, side, size, user);
  }
  std::unique_ptr<CPictureInfo> CreateTemplatePreview(CKVCategory& category, const std::string& fullPath, int sheet,
                                                      int side, const CSize& size, const CUser* user) const override {
    return RenderTemplatePreview(category, fullPath, sheet, side, size, user);
  }
};

// Static, so the address handed out by InstallTemplateCatalogue stays valid after the call.
const CatalogueLink g_catalogueLink;

}  // namespace

void InstallTemplateCatalogue() {
  kv::SetTemplateAlbumFactory(MakeTplAlbum);
  SetOccTemplateLink(&g_catalogueLink);
}

void UninstallTemplateCatalogue() {
  kv::SetTemplateAlbumFactory(nullptr);
  // A link set by others in the meantime is left in place.
  if (GetOccTemplateLink() == &g_catalogueLink) SetOccTemplateLink(nullptr);
}

}  // namespace kv::templates

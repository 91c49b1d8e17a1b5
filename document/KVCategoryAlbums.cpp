// The template albums of a category: lookup, order and membership. Every change of order
// or membership is written to the category file at once (or when the caller asks).
#include <utility>

#include "document/KVCategory.h"
#include "document/PrjType.h"
#include "platform/StringTable.h"
#include "platform/Text.h"

// The first match in list order wins, with case ignored. The category keeps ownership of the album
// it returns.
kv::TemplateAlbum* CKVCategory::FindAlbumByName(const std::string& name) const {
  for (const auto& album : m_albums)
    if (kv::EqualsNoCase(album->GetName(), name)) return album.get();
  return nullptr;
}

kv::TemplateAlbum* CKVCategory::FindAlbumContainingTemplate(const std::string& path) const {
  for (const auto& album : m_albums)
    if (album->ContainsTemplate(path)) return album.get();
  return nullptr;
}

// A free name comes back unchanged; otherwise numbering starts at 2. With "Cards" and "Cards (2)"
// taken, n = 2 fails the test and n = 3 gives "Cards (3)".
std::string CKVCategory::MakeUniqueAlbumName(const std::string& name) const {
  if (IsAlbumNameFree(name)) return name;
  for (int n = 2;; ++n) {
    std::string candidate = kv::Format("%s (%d)", name.c_str(), n);
    if (IsAlbumNameFree(candidate)) return candidate;
  }
}

bool CKVCategory::SaveCategoryFile() const {
  if (!m_pPrjType) return false;
  // Not being listed as blank paper is enough to choose the design-paper file here;
  // SaveListedCategoryFile checks both lists instead.
  return m_pPrjType->HasBlankoCategory(this) ? m_pPrjType->SaveBlankoCategories()
                                             : m_pPrjType->SaveDesignPaperCategories();
}

// A category without a type, or one that stands in neither of its lists, has no file to write.
// That counts as success, so albums can be edited before the category is listed.
bool CKVCategory::SaveListedCategoryFile() const {
  if (!m_pPrjType) return true;
  if (m_pPrjType->HasBlankoCategory(this)) return m_pPrjType->SaveBlankoCategories();
  if (m_pPrjType->HasDesignPaperCategory(this)) return m_pPrjType->SaveDesignPaperCategories();
  return true;
}

bool CKVCategory::AddAlbum(std::unique_ptr<kv::TemplateAlbum> album, bool save) {
  if (!album) return false;
  // The back pointer must be set before the move, which leaves `album` empty.
  album->SetCategory(this);
  m_albums.push_back(std::move(album));
  return save ? SaveListedCategoryFile() : true;
}

bool CKVCategory::AddAlbumByName(const std::string& name, bool save) {
  AddAlbum(kv::CreateTemplateAlbum(name, this), save);
  return true;
}

int CKVCategory::FindAlbumIndex(const kv::TemplateAlbum* album) const {
  for (size_t i = 0; i < m_albums.size(); ++i)
    if (m_albums[i].get() == album) return int(i);
  return -1;
}

bool CKVCategory::RemoveAlbum(kv::TemplateAlbum* album, bool deleteFiles, bool save) {
  if (!album) return true;
  const int index = FindAlbumIndex(album);
  if (index < 0) return false;
  // Ownership is taken out before the erase, which would otherwise destroy the album while its
  // files still have to be deleted through it.
  std::unique_ptr<kv::TemplateAlbum> removed = std::move(m_albums[size_t(index)]);
  m_albums.erase(m_albums.begin() + index);
  if (deleteFiles) removed->DeleteAllFiles();
  removed.reset();
  // The result reports the write, not the removal: without `save` it is false although the album
  // is gone.
  if (!save || !m_pPrjType) return false;
  if (m_pPrjType->HasBlankoCategory(this)) return m_pPrjType->SaveBlankoCategories();
  if (m_pPrjType->HasDesignPaperCategory(this)) return m_pPrjType->SaveDesignPaperCategories();
  return false;
}

std::unique_ptr<kv::TemplateAlbum> CKVCategory::RemoveAlbumByName(const std::string& name) {
  // An unknown name yields a null album, which has no index, so the caller gets null. Otherwise
  // the caller becomes the owner; the album's files stay and the category file is not written.
  const int index = FindAlbumIndex(FindAlbumByName(name));
  if (index < 0) return nullptr;
  std::unique_ptr<kv::TemplateAlbum> removed = std::move(m_albums[size_t(index)]);
  m_albums.erase(m_albums.begin() + index);
  return removed;
}

bool CKVCategory::RenameAlbum(kv::TemplateAlbum* album, const std::string& name, bool save) {
  if (!album) return true;
  if (!IsAlbumNameFree(name)) return false;
  album->SetName(name);
  return save ? SaveListedCategoryFile() : true;
}

void CKVCategory::RenameAlbumByName(const std::string& oldName, const std::string& newName) {
  if (kv::TemplateAlbum* album = FindAlbumByName(oldName)) album->SetName(newName);
}

void CKVCategory::SortAlbums(int key, bool ascending) {
  if (key == 1) {
    // Exchange sort: slot i is compared with each later slot and swapped when out of order.
    // Ascending, C A B becomes A C B, then A B C. Albums with equal names may change their
    // relative order.
    for (size_t i = 0; i < m_albums.size(); ++i) {
      for (size_t j = i + 1; j < m_albums.size(); ++j) {
        const int order = kv::CompareNoCase(m_albums[i]->GetName(), m_albums[j]->GetName());
        if ((ascending && order > 0) || (!ascending && order < 0)) std::swap(m_albums[i], m_albums[j]);
      }
    }
  }
  SaveCategoryFile();
}

bool CKVCategory::MoveAlbum(kv::TemplateAlbum* album, int to) {
  const int from = FindAlbumIndex(album);
  // Staying in place also answers false, so the file is not rewritten for a move that changes
  // nothing.
  if (from < 0 || to < 0 || to >= int(m_albums.size()) || from == to) return false;
  std::unique_ptr<kv::TemplateAlbum> moving = std::move(m_albums[size_t(from)]);
  m_albums.erase(m_albums.begin() + from);
  // `to` is the position in the finished list. Moving A to 2 in A B C D first leaves B C D, then
  // gives B C A D. The last position equals the shortened list's end, where inserting is still
  // valid.
  m_albums.insert(m_albums.begin() + to, std::move(moving));
  return SaveCategoryFile();
}

bool CKVCategory::MoveAlbumToTop(kv::TemplateAlbum* album) { return MoveAlbum(album, 0); }

// The first album asks for -1 and an unlisted one for -2; MoveAlbum refuses both.
bool CKVCategory::MoveAlbumUp(kv::TemplateAlbum* album) { return MoveAlbum(album, FindAlbumIndex(album) - 1); }

bool CKVCategory::MoveAlbumDown(kv::TemplateAlbum* album) {
  const int index = FindAlbumIndex(album);
  return index >= 0 && MoveAlbum(album, index + 1);
}

bool CKVCategory::MoveAlbumToBottom(kv::TemplateAlbum* album) { return MoveAlbum(album, int(m_albums.size()) - 1); }

int CKVCategory::CompareAlbumPositions(const kv::TemplateAlbum* a, const kv::TemplateAlbum* b) const {
  const int ia = FindAlbumIndex(a);
  if (ia < 0) return 0;
  // An unlisted b has index -1 and so gives 1, as does comparing an album with itself. The result
  // therefore does not suit a standard sort predicate.
  return FindAlbumIndex(b) > ia ? -1 : 1;
}

void CKVCategory::DeleteAllAlbums() { m_albums.clear(); }

// The albums stay listed; just their files are deleted. Albums in m_pOwnTemplates are not touched,
// nor does GetTemplateCount include them.
void CKVCategory::DeleteTemplateFiles() {
  if (!m_pPrjType) return;
  for (const auto& album : m_albums) album->DeleteAllFiles();
}

int CKVCategory::GetTemplateCount() const {
  int count = 0;
  for (const auto& album : m_albums) count += album->GetTemplateCount();
  return count;
}

CObject* CKVCategory::AddOwnTemplate(const std::string& path) {
  // The album for own templates is created on first use and kept outside m_albums, so sorting,
  // moving and name lookup do not see it.
  if (!m_pOwnTemplates) m_pOwnTemplates = kv::CreateTemplateAlbum(kv::LoadString(IDS_OWN_TEMPLATES), this);
  return m_pOwnTemplates->AddOwnTemplate(path);
}

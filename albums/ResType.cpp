/*
 * Keeps the ordered albums of one resource type and mirrors that order in the folder's albums.dat.
 * ReadAlbumsDat fills m_albums from the file; creating, duplicating, deleting, sorting and moving
 * change the list in memory and then call WriteAlbumsDat, and the first three undo their change
 * when writing fails. The type owns its albums. Special albums sit in the m_special slots outside
 * the list: they count in title and membership checks but are not written, sorted or moved. An
 * absolute type folder is used directly, while a relative one is resolved separately for reading
 * and for writing. CExtraAlbumResType adds m_extra as a further owned set.
 */
#include "albums/ResType.h"

#include <algorithm>
#include <system_error>
#include <vector>

#include "albums/KVAlbum.h"
#include "foundation/Xml.h"
#include "platform/Paths.h"
#include "platform/Text.h"

namespace fs = std::filesystem;

namespace {
// "albums.dat" lists at most this many albums; a damaged file cannot make us build more.
constexpr long kMaxAlbums = 10000;

fs::path Relative(const std::string& name) {
  // Leading separators must go: joining a folder with a path that starts with a slash would
  // discard the folder. "\album0.x" becomes "album0.x", and backslashes inside turn into slashes.
  size_t start = 0;
  while (start < name.size() && (name[start] == '\\' || name[start] == '/')) ++start;
  std::string rel = name.substr(start);
  std::replace(rel.begin(), rel.end(), '\\', '/');
  return rel;
}

// An album that is deleted gives its items back to nobody: they leave every cache first.
void Destroy(CKVAlbum* album) {
  if (!album) return;
  album->DeleteObjects();
  delete album;
}
}  // namespace

CResType::CResType(int id, const std::string& name, int installType)
    : m_strName(name), m_nId(id), m_nInstallType(installType) {}

CResType::~CResType() { CResType::DeleteAlbums(); }

fs::path CResType::FolderPath() const {
  if (!m_strFolder.empty() && fs::path(m_strFolder).is_absolute() && m_strFolder[0] == '/') return m_strFolder;
  return Relative(m_strFolder);
}

// The error code overload keeps exists from throwing; a path that cannot be examined counts as
// absent.
bool CResType::FileExistsInData(const std::string& name) const {
  std::error_code ec;
  const fs::path folder = FolderPath();
  if (folder.is_absolute()) return fs::exists(kv::ResolveCaseInsensitive(folder / Relative(name)), ec);
  return fs::exists(kv::DataPathForReading(folder / Relative(name)), ec);
}

fs::path CResType::GetAlbumFilePath(const CKVAlbum* album) const {
  return album ? album->ArchivePathForReading() : fs::path();
}

// Makes an empty album tied to this type's folder and id; the caller owns it until it is put into
// a list. Null when no factory is set or the factory makes nothing.
CKVAlbum* CResType::NewAlbumObject() const {
  if (!m_factory) return nullptr;
  CKVAlbum* album = m_factory();
  if (album) {
    album->SetTypeFolder(FolderPath());
    album->SetResTypeId(m_nId);
  }
  return album;
}

// Orders two albums by their place in the list. With A, B, C, comparing A to C gives -1 and C to A
// gives 1. It does not answer 0: equal or unlisted albums give 1.
int CResType::CompareAlbums(const CKVAlbum* a, const CKVAlbum* b) const {
  auto ia = std::find(m_albums.begin(), m_albums.end(), a);
  if (ia == m_albums.end()) return 1;
  return std::find(std::next(ia), m_albums.end(), b) != m_albums.end() ? -1 : 1;
}

bool CResType::HasAlbum(const CKVAlbum* album) const {
  if (!album) return false;
  return IsSpecialAlbum(album) || std::find(m_albums.begin(), m_albums.end(), album) != m_albums.end();
}

// Frees the objects in memory and does not rewrite albums.dat. The slots are set to null so that a
// second call, such as the one from the destructor, finds nothing left to free.
void CResType::DeleteAlbums() {
  for (CKVAlbum* album : m_albums) Destroy(album);
  m_albums.clear();
  for (CKVAlbum*& slot : m_special) {
    Destroy(slot);
    slot = nullptr;
  }
}

// Case is ignored, and special albums count too. FindAlbum searches just m_albums, so a title can
// be taken although FindAlbum answers null.
bool CResType::IsTitleUnique(const std::string& title) const {
  for (const CKVAlbum* album : m_special)
    if (album && kv::EqualsNoCase(album->GetTitle(), title)) return false;
  return std::none_of(m_albums.begin(), m_albums.end(),
                      [&](const CKVAlbum* a) { return kv::EqualsNoCase(a->GetTitle(), title); });
}

// The slot takes ownership and frees its former album. Setting the same album again must not free
// it, hence the comparison; null empties the slot.
void CResType::SetSpecialAlbum(Special slot, CKVAlbum* album) {
  if (m_special[slot] != album) Destroy(m_special[slot]);
  m_special[slot] = album;
}

bool CResType::IsSpecialAlbum(const CKVAlbum* album) const {
  return album && std::find(std::begin(m_special), std::end(m_special), album) != std::end(m_special);
}

CKVAlbum* CResType::FindAlbum(const std::string& title) const {
  for (CKVAlbum* album : m_albums)
    if (kv::EqualsNoCase(album->GetTitle(), title)) return album;
  return nullptr;
}

// Appends to the caller's list without clearing it. Special albums are not included.
void CResType::GetAlbums(std::list<CKVAlbum*>& albums, bool userAlbum) const {
  for (CKVAlbum* album : m_albums)
    if (album->IsUserAlbum() == userAlbum) albums.push_back(album);
}

// Numbering starts at 2: if "Urlaub" and "Urlaub (2)" are taken, the result is "Urlaub (3)".
std::string CResType::MakeUniqueTitle(const std::string& title) const {
  if (IsTitleUnique(title)) return title;
  for (int i = 2;; ++i) {
    std::string candidate = kv::Format("%s (%d)", title.c_str(), i);
    if (IsTitleUnique(candidate)) return candidate;
  }
}

// Finds the lowest free number but reserves nothing: until a file exists under the name, a second
// call gives the same one.
std::string CResType::GetNewAlbumName() const {
  for (int n = 0;; ++n) {
    std::string name = kv::Format("\\album%d.%s", n, m_strExtension.c_str());
    if (!FileExistsInData(name)) return name;
  }
}

bool CResType::CreateAlbum(const std::string& title, bool userAlbum) {
  if (!IsTitleUnique(title)) return false;
  CKVAlbum* album = NewAlbumObject();
  if (!album) return false;
  album->SetTitle(title);
  album->SetUserAlbum(userAlbum);
  album->SetProducer("KV");
  album->SetFileName(GetNewAlbumName());
  // Up to here the album is in no list, so a failure needs no more than deleting the object.
  if (!album->CreateXml() || !album->SaveIndex()) {
    delete album;
    return false;
  }
  m_albums.push_back(album);
  if (!WriteAlbumsDat()) {
    // The list on disk does not name the new archive: neither does the type.
    m_albums.pop_back();
    std::error_code ec;
    fs::remove(album->ArchivePathForWriting(), ec);
    delete album;
    return false;
  }
  return true;
}

// Null counts as already deleted and answers true. An album outside m_albums, which includes the
// special ones, is refused.
bool CResType::DeleteAlbum(CKVAlbum* album) {
  if (!album) return true;
  auto it = std::find(m_albums.begin(), m_albums.end(), album);
  if (it == m_albums.end()) return false;
  // The list is written first: an archive goes only once no list names it any more.
  const auto next = m_albums.erase(it);
  if (!WriteAlbumsDat()) {
    // erase returned the position after the album, and list iterators stay valid, so inserting
    // there restores the old order exactly.
    m_albums.insert(next, album);
    return false;
  }
  // Only the user's copy can go; an installed archive stays, the list forgets it.
  std::error_code ec;
  const fs::path path = album->ArchivePathForWriting();
  if (fs::exists(path, ec)) fs::remove(path, ec);
  Destroy(album);
  return true;
}

CKVAlbum* CResType::DuplicateAlbum(CKVAlbum* album) {
  // HasAlbum also accepts special albums; the copy of one becomes an ordinary entry at the end of
  // m_albums.
  if (!album || !HasAlbum(album)) return nullptr;
  CKVAlbum* copy = NewAlbumObject();
  if (!copy) return nullptr;
  copy->SetFileName(GetNewAlbumName());
  std::error_code ec;
  const fs::path target = copy->ArchivePathForWriting();
  // The archive is copied as a file and then loaded into the new object. copy_options::none makes
  // an existing target an error instead of overwriting it.
  if (!fs::copy_file(album->ArchivePathForReading(), target, fs::copy_options::none, ec) ||
      !copy->LoadObjects(nullptr, nullptr)) {
    fs::remove(target, ec);
    delete copy;
    return nullptr;
  }
  m_albums.push_back(copy);
  if (!WriteAlbumsDat()) {
    m_albums.pop_back();
    fs::remove(target, ec);
    delete copy;
    return nullptr;
  }
  return copy;
}

// Key 1 sorts by producer and key 2 by title, both ignoring case; another key keeps the order and
// just writes the list. Albums with equal keys may change places: B1, B2, A sorted ascending ends
// as A, B2, B1.
bool CResType::SortAlbums(int key, bool ascending) {
  if (key == 1 || key == 2) {
    std::vector<CKVAlbum*> items(m_albums.begin(), m_albums.end());
    auto keyOf = [&](const CKVAlbum* a) -> const std::string& { return key == 1 ? a->GetProducer() : a->GetTitle(); };
    for (size_t i = 0; i < items.size(); ++i)
      for (size_t j = i + 1; j < items.size(); ++j) {
        const int c = kv::CompareNoCase(keyOf(items[i]), keyOf(items[j]));
        if (ascending ? c > 0 : c < 0) std::swap(items[i], items[j]);
      }
    m_albums.assign(items.begin(), items.end());
  }
  return WriteAlbumsDat();
}

// The cases are 0 top, 1 up, 2 down and 3 bottom. An album already at that end answers false and
// nothing is written. splice relinks the node, so the album itself is untouched.
bool CResType::Move(CKVAlbum* album, int where) {
  auto it = std::find(m_albums.begin(), m_albums.end(), album);
  if (it == m_albums.end()) return false;
  const bool first = it == m_albums.begin();
  const bool last = std::next(it) == m_albums.end();
  switch (where) {
    case 0:
      if (first) return false;
      m_albums.splice(m_albums.begin(), m_albums, it);
      break;
    case 1:
      if (first) return false;
      m_albums.splice(std::prev(it), m_albums, it);
      break;
    case 2:
      if (last) return false;
      // splice inserts before the given position, so one step down means two places ahead: moving
      // A in A, B, C inserts it before C, giving B, A, C. For the last but one album that position
      // is end(), which is valid because the last album was ruled out above.
      m_albums.splice(std::next(it, 2), m_albums, it);
      break;
    default:
      if (last) return false;
      m_albums.splice(m_albums.end(), m_albums, it);
      break;
  }
  WriteAlbumsDat();
  return true;
}

bool CResType::MoveAlbumToTop(CKVAlbum* album) { return Move(album, 0); }
bool CResType::MoveAlbumUp(CKVAlbum* album) { return Move(album, 1); }
bool CResType::MoveAlbumDown(CKVAlbum* album) { return Move(album, 2); }
bool CResType::MoveAlbumToBottom(CKVAlbum* album) { return Move(album, 3); }

bool CResType::ReadAlbumsDat() {
  if (m_nId == 9) return true;  // user data have no archives
  const fs::path folder = FolderPath();
  const fs::path path = folder.is_absolute() ? kv::ResolveCaseInsensitive(folder / "albums.dat")
                                             : kv::DataPathForReading(folder / "albums.dat");
  XmlDocument doc = LoadXmlDocument(path.string());
  XmlElement root = GetRootElement(doc);
  if (!root) return false;
  XmlCollection children = GetChildren(root);
  const long count = std::min(GetChildCount(children), kMaxAlbums);
  // Albums are appended to what m_albums already holds, so reading twice without DeleteAlbums in
  // between lists them twice. An entry that does not load is skipped, and the next WriteAlbumsDat
  // then leaves it out of the file.
  for (long i = 0; i < count; ++i) {
    std::string file;
    GetAttributeAnyCase(GetChildItem(children, i), "path", file);
    CKVAlbum* album = NewAlbumObject();
    if (!album) continue;
    album->SetFileName(file);
    int items = 0;
    if (!file.empty() && album->Load(items))
      m_albums.push_back(album);
    else
      delete album;
  }
  return true;
}

// Writes the whole list anew in list order, which is how sorting and moving are kept. A relative
// folder is written through DataPathForWriting, which need not be the path ReadAlbumsDat read
// from.
bool CResType::WriteAlbumsDat() const {
  XmlDocument doc;
  if (!CreateXmlDocument(doc) || !InitXmlDocument(doc, "ALBUMS", "")) return false;
  XmlElement root = GetRootElement(doc);
  long index = 0;
  for (const CKVAlbum* album : m_albums) {
    XmlElement entry = CreateElement(doc, XMLELEMTYPE_ELEMENT, "ALBUM");
    SetAttribute(entry, "path", album->GetFileName());
    AddChild(root, entry, index++);
  }
  const fs::path folder = FolderPath();
  const fs::path path = folder.is_absolute() ? folder / "albums.dat" : kv::DataPathForWriting(folder / "albums.dat");
  kv::CreateFolders(path.parent_path());
  // SaveXmlDocument replaces the old file only once the new one is complete.
  return SaveXmlDocument(doc, path.string());
}

// The base destructor cannot reach m_extra, so everything is freed here; it then finds empty lists
// and null slots.
CExtraAlbumResType::~CExtraAlbumResType() { CExtraAlbumResType::DeleteAlbums(); }

bool CExtraAlbumResType::HasAlbum(const CKVAlbum* album) const {
  return CResType::HasAlbum(album) || (album && std::find(m_extra.begin(), m_extra.end(), album) != m_extra.end());
}

void CExtraAlbumResType::DeleteAlbums() {
  CResType::DeleteAlbums();
  for (CKVAlbum* album : m_extra) Destroy(album);
  m_extra.clear();
}

bool CExtraAlbumResType::IsTitleUnique(const std::string& title) const {
  if (!CResType::IsTitleUnique(title)) return false;
  return std::none_of(m_extra.begin(), m_extra.end(),
                      [&](const CKVAlbum* a) { return kv::EqualsNoCase(a->GetTitle(), title); });
}

// Creates the images folder and gives the first free image0, image1 and so on, without creating
// the file. For a relative folder, a name found through the reading lookup counts as taken too.
std::filesystem::path CResType::GetNewImagePath(const std::string& extension) const {
  const fs::path folder = FolderPath();
  const fs::path images = folder.is_absolute() ? folder / "images" : kv::UserDataFolder() / folder / "images";
  kv::CreateFolders(images);
  for (int n = 0;; ++n) {
    const std::string name = kv::Format("image%d.%s", n, extension.c_str());
    std::error_code ec;
    if (folder.is_absolute() ? !fs::exists(images / name, ec) : !FileExistsInData("images/" + name))
      return images / name;
  }
}

// Gives the length of the type folder at the start of the path, without the slash after it, or 0
// when the path lies outside. The path must already be normalised and in lower case, since the
// roots are lowered before comparing.
size_t CResType::DataFolderPrefix(const std::string& normal) const {
  const fs::path folder = FolderPath();
  std::vector<fs::path> roots;
  if (folder.is_absolute()) {
    roots.push_back(folder);
  } else {
    roots.push_back(kv::UserDataFolder() / folder);
    roots.push_back(kv::InstalledDataFolder() / folder);
  }
  for (const fs::path& root : roots) {
    std::string base = kv::ToLower(root.lexically_normal().string());
    while (!base.empty() && base.back() == '/') base.pop_back();
    // The slash test keeps sibling folders out: with the base "/data/pics" of 10 characters,
    // "/data/pics/a.jpg" gives 10, but "/data/pics2/a.jpg" has a '2' at index 10 and does not
    // match.
    if (!base.empty() && normal.size() > base.size() && normal.compare(0, base.size(), base) == 0 &&
        normal[base.size()] == '/')
      return base.size();
  }
  return 0;
}

bool CResType::ContainsPath(const std::string& path) const {
  if (m_nInstallType < 0 || m_nInstallType > 2) return false;
  return DataFolderPrefix(kv::ToLower(fs::path(path).lexically_normal().string())) > 0;
}

std::string CResType::GetRelativePath(const std::string& path) const {
  std::string normal = path;
  std::replace(normal.begin(), normal.end(), '\\', '/');
  normal = kv::ToLower(fs::path(normal).lexically_normal().string());
  const size_t prefix = DataFolderPrefix(normal);
  // A path outside the folder, or the folder itself, comes back unchanged. Otherwise the result is
  // in lower case and starts with a backslash: with the type folder "/data/pics",
  // "/data/pics/Sub/A.jpg" becomes "\sub\a.jpg".
  if (prefix == 0 || normal.size() <= prefix + 1) return path;
  std::string rest = normal.substr(prefix);
  std::replace(rest.begin(), rest.end(), '/', '\\');
  return rest;
}

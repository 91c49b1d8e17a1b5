/*
 * Keeps an album as a zip archive with an index.xml, whose OBJECTS element names one XML entry per
 * item, and as a list of items in memory. Loading goes from the index to the item entries. Changes
 * go the other way: the index document is edited, turned into bytes and written with the affected
 * entries by a rewrite of the whole archive. The item list and the index document have to stay in
 * step, so adding and removing touch the list only after the archive was written and undo their
 * index edit when it was not. The album owns its listed items and deletes them.
 */
#include "albums/KVAlbum.h"

#include <algorithm>
#include <system_error>

#include "albums/KVObjMgr.h"
#include "foundation/Crc32Static.h"
#include "foundation/PictureInfo.h"
#include "foundation/ZipArchive.h"
#include "foundation/Xml.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/StringTable.h"
#include "platform/Text.h"

namespace fs = std::filesystem;

namespace {

// Whether `path` names a file below `folder` (both made absolute and normal first).
bool IsInsideFolder(const std::string& path, const fs::path& folder) {
  // The comparison works on path parts, not on text. With the folder /data, /data/a/b.jpg gives
  // a/b.jpg and is inside, /data2/x gives ../data2/x and is not, and the folder itself gives "."
  // and is not. Paths without a common root give an empty result, which also counts as outside.
  if (folder.empty()) return false;
  std::error_code ec;
  const fs::path file = fs::weakly_canonical(fs::absolute(path, ec), ec);
  const fs::path base = fs::weakly_canonical(fs::absolute(folder, ec), ec);
  const fs::path rel = file.lexically_relative(base);
  return !rel.empty() && *rel.begin() != ".." && *rel.begin() != ".";
}
const kv::StringEntry kTexts[] = {
    {65509, "Fehler im Archiv %s die Datei %s ist fehlerhaft."},
};
const kv::StringRegistrar registrar(kTexts);

// Every entry of an album archive is small; this bounds what a damaged size field can ask for.
constexpr uint64_t kMaxEntryBytes = 64u << 20;

// Leading separators must go because joining a folder with a path that starts at the root would
// drop the folder. Backslashes become slashes so that the name splits into folders on every
// platform: "\Sets\a.zip" becomes "Sets/a.zip".
std::string RelativeName(const std::string& fileName) {
  size_t start = 0;
  while (start < fileName.size() && (fileName[start] == '\\' || fileName[start] == '/')) ++start;
  std::string name = fileName.substr(start);
  std::replace(name.begin(), name.end(), '\\', '/');
  return name;
}

std::string FileNamePart(const std::string& path) {
  const size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Failure of any kind gives an empty document; callers notice it by the missing root element or by
// finding no children.
XmlDocument ParseIndex(const kv::ZipReader& zip) {
  std::string bytes;
  if (!zip.ReadEntry("index.xml", bytes, kv::albums::kMaxIndexBytes)) return {};
  kv::GlobalMemory block = kv::GlobalMemory::CopyOf(bytes);
  if (!block) return {};
  return LoadXmlDocumentFromMemory(block, bytes.size(), zip.Path().string());
}

// A missing producer, title or description clears the album's value, while a missing userAlbum
// leaves the flag as it is. When present, any text but "true" (in any case) turns the flag off.
void ReadProperties(const XmlElement& root, CKVAlbum& album) {
  XmlElement prop = GetChildElement(root, "PROPERTY");
  std::string value;
  album.SetProducer(GetAttributeAnyCase(prop, "producer", value) ? value : std::string());
  album.SetTitle(GetAttributeAnyCase(prop, "title", value) ? value : std::string());
  album.SetDescription(GetAttributeAnyCase(prop, "description", value) ? value : std::string());
  if (GetAttributeAnyCase(prop, "userAlbum", value)) album.SetUserAlbum(kv::EqualsNoCase(value, "true"));
}
}  // namespace

CKVAlbum::CKVAlbum() = default;

CKVAlbum::~CKVAlbum() {
  // A deleted album or item must not stay in a cache that later evicts it.
  SetOwner(nullptr);
  CKVAlbum::DeleteObjects();
}

// The same owner again returns early, so an album is not attached twice. The old owner is told
// while m_pOwner still points to it, the new one after m_pOwner has been changed.
void CKVAlbum::SetOwner(CKVObjOwner* owner) {
  if (owner == m_pOwner) return;
  if (m_pOwner) m_pOwner->DetachAlbum(this);
  m_pOwner = owner;
  if (m_pOwner) m_pOwner->AttachAlbum(this);
}

fs::path CKVAlbum::ArchivePathForReading() const {
  const fs::path rel = m_typeFolder / RelativeName(m_strFileName);
  // An absolute type folder already says where the archive lies, so the data folders are searched
  // only for a relative one.
  if (m_typeFolder.is_absolute()) return kv::ResolveCaseInsensitive(rel);
  return kv::DataPathForReading(rel);
}

fs::path CKVAlbum::ArchivePathForWriting() const {
  const fs::path rel = m_typeFolder / RelativeName(m_strFileName);
  if (m_typeFolder.is_absolute()) return kv::ResolveCaseInsensitive(rel);
  return kv::DataPathForWriting(rel);
}

// Answers from the items in memory when there are some, and otherwise reads the archive without
// creating items or keeping its index. Slashes and case don't matter: "Photos/A.jpg" matches
// "photos\a.JPG". The title is written only on a match.
bool CKVAlbum::ListsUrl(const std::string& url, std::string* title) const {
  std::string wanted = url;
  std::replace(wanted.begin(), wanted.end(), '/', '\\');
  if (wanted.empty()) return false;
  const auto same = [&wanted](std::string other) {
    std::replace(other.begin(), other.end(), '/', '\\');
    return kv::EqualsNoCase(other, wanted);
  };
  if (!m_objects.empty()) {
    const auto found =
        std::find_if(m_objects.begin(), m_objects.end(), [&](const CKVObj* obj) { return same(obj->GetUrl()); });
    if (found == m_objects.end()) return false;
    if (title) *title = (*found)->GetTitle();
    return true;
  }
  kv::ZipReader zip(ArchivePathForReading());
  if (!zip.IsOpen()) return false;
  const XmlDocument doc = ParseIndex(zip);
  const XmlCollection children = GetChildren(GetChildElement(GetRootElement(doc), "OBJECTS"));
  const long count = std::min(GetChildCount(children), kv::albums::kMaxItemsPerAlbum);
  for (long i = 0; i < count; ++i) {
    std::string href, bytes, value;
    // An entry without a name or one that cannot be read is passed over, so that a damaged item
    // doesn't hide a match further on.
    if (!GetAttributeAnyCase(GetChildItem(children, i), "href", href) || href.empty() ||
        !zip.ReadEntry(href, bytes, kv::albums::kMaxItemXmlBytes))
      continue;
    const kv::GlobalMemory block = kv::GlobalMemory::CopyOf(bytes);
    const XmlDocument item = block ? LoadXmlDocumentFromMemory(block, bytes.size()) : XmlDocument();
    const XmlElement props = GetChildElement(GetRootElement(item), "PROPERTIES");
    if (props && GetAttributeAnyCase(props, "url", value) && same(value)) {
      if (title) *title = GetAttributeAnyCase(props, "title", value) ? value : std::string();
      return true;
    }
  }
  return false;
}

bool CKVAlbum::EnsureLoaded() {
  if (IsLoaded()) return true;
  // An album with an owner is loaded through it, so the owner takes part in each load asked for
  // here; only an album without one reads its archive directly, with no progress callback.
  if (m_pOwner) return m_pOwner->LoadAlbum(this);
  return LoadObjects(nullptr, nullptr);
}

XmlElement CKVAlbum::ObjectsElement() const { return GetChildElement(m_xmlRoot, "OBJECTS"); }

// Builds the items from the archive and appends them to the list. The list is not emptied first,
// so loading again needs DeleteObjects before it. A damaged item is reported and left out, and the
// result is still true: false means that the archive or its index could not be read.
bool CKVAlbum::LoadObjects(LoadProgressCallback callback, void* argument) {
  const fs::path path = ArchivePathForReading();
  kv::ZipReader zip(path);
  if (!zip.IsOpen()) return false;
  XmlDocument doc = ParseIndex(zip);
  XmlElement root = GetRootElement(doc);
  if (!root) return false;
  // The index is taken over only now that it has a root; a failed load leaves the held document
  // alone.
  m_xmlDoc = doc;
  m_xmlRoot = root;
  ReadProperties(root, *this);
  XmlCollection children = GetChildren(ObjectsElement());
  const long count = std::min(GetChildCount(children), kv::albums::kMaxItemsPerAlbum);
  for (long i = 0; i < count; ++i) {
    std::string href;
    GetAttributeAnyCase(GetChildItem(children, i), "href", href);
    if (CKVObj* obj = CreateObj()) {
      std::string bytes;
      kv::GlobalMemory block;
      bool ok = !href.empty() && zip.ReadEntry(href, bytes, kv::albums::kMaxItemXmlBytes);
      if (ok) block = kv::GlobalMemory::CopyOf(bytes);
      ok = ok && block && obj->LoadXml(block, bytes.size());
      // Owner and folder are set only after the XML was read well, so a rejected item was never
      // given to the owner and can simply be deleted.
      if (ok) {
        obj->SetXmlName(href);
        obj->SetTypeFolder(m_typeFolder.string());
        obj->SetOwner(m_pOwner);
        m_objects.push_back(obj);
      } else {
        kv::ShowMessage(kv::Format(kv::LoadString(65509).c_str(), path.string().c_str(), href.c_str()), kv::MB_OK);
        delete obj;
      }
    }
    // Called for each index entry, also for rejected ones, so that a progress display reaches the
    // full count. The text passed is empty.
    if (callback) {
      std::string text;
      callback(argument, text);
    }
  }
  return true;
}

// Drops the items and the index together, since they describe the same content. Pointers to the
// items held elsewhere are invalid afterwards.
bool CKVAlbum::DeleteObjects() {
  // Each item detaches itself from its owner as it is deleted.
  for (CKVObj* obj : m_objects) delete obj;
  m_objects.clear();
  m_xmlRoot.Release();
  m_xmlDoc.Release();
  return true;
}

// Reads only the properties and the number of index entries, capped like a full load, without
// creating items or keeping the document. On failure the count is left untouched.
bool CKVAlbum::Load(int& count) {
  kv::ZipReader zip(ArchivePathForReading());
  if (!zip.IsOpen()) return false;
  XmlDocument doc = ParseIndex(zip);
  XmlElement root = GetRootElement(doc);
  if (!root) return false;
  ReadProperties(root, *this);
  XmlElement objects = GetChildElement(root, "OBJECTS");
  count = int(std::min(GetChildCount(GetChildren(objects)), kv::albums::kMaxItemsPerAlbum));
  return true;
}

void CKVAlbum::LoadThumbnails(LoadProgressCallback callback, void* argument) {
  kv::ZipReader zip(ArchivePathForReading());
  if (!zip.IsOpen()) return;
  // All items read from the one open archive. The callback also runs for items that already had
  // their thumbnail.
  for (CKVObj* obj : m_objects) {
    if (!obj->IsThumbnailLoaded()) obj->LoadThumbnail(zip.Handle());
    if (callback) {
      std::string text = obj->GetThumbnailName();
      callback(argument, text);
    }
  }
}

bool CKVAlbum::CreateXml() {
  // An existing document is kept as it is; changed properties reach it through
  // SerializeProperties.
  if (m_xmlDoc) return true;
  XmlDocument doc;
  if (!CreateXmlDocument(doc) || !InitXmlDocument(doc, "ALBUM", "ISO-8859-2")) return false;
  m_xmlDoc = doc;
  m_xmlRoot = GetRootElement(doc);
  XmlElement prop = CreateElement(doc, XMLELEMTYPE_ELEMENT, "PROPERTY");
  SetAttribute(prop, "Producer", m_strProducer);
  SetAttribute(prop, "Title", m_strTitle);
  SetAttribute(prop, "description", m_strDescription);
  SetAttribute(prop, "userAlbum", m_bUserAlbum ? "true" : "false");
  AddChild(m_xmlRoot, prop, 0);
  XmlElement objects = CreateElement(doc, XMLELEMTYPE_ELEMENT, "OBJECTS");
  return AddChild(m_xmlRoot, objects, 0);
}

// Copies between the members and the document in memory. Writing changes no file; that takes
// SaveIndex afterwards. Without a document or a PROPERTY element nothing happens.
void CKVAlbum::SerializeProperties(bool read) {
  if (!m_xmlRoot) return;
  XmlElement prop = GetChildElement(m_xmlRoot, "PROPERTY");
  if (!prop) return;
  if (read) {
    ReadProperties(m_xmlRoot, *this);
  } else {
    SetAttributeAnyCase(prop, "producer", m_strProducer);
    SetAttributeAnyCase(prop, "title", m_strTitle);
    SetAttributeAnyCase(prop, "description", m_strDescription);
    SetAttributeAnyCase(prop, "userAlbum", m_bUserAlbum ? "true" : "false");
  }
}

void CKVAlbum::RemoveObjectsElement() {
  if (XmlElement objects = ObjectsElement()) RemoveChild(m_xmlRoot, objects);
}

// Builds the OBJECTS element anew from the item list, in list order, which is how a new order gets
// into the index. Reading does nothing here, as LoadObjects creates the items from that element.
void CKVAlbum::SerializeObjectList(bool read) {
  if (read || !m_xmlRoot) return;
  RemoveObjectsElement();
  XmlElement objects = CreateElement(m_xmlDoc, XMLELEMTYPE_ELEMENT, "OBJECTS");
  AddChild(m_xmlRoot, objects, 0);
  long index = 0;
  for (CKVObj* obj : m_objects) {
    XmlElement entry = CreateElement(m_xmlDoc, XMLELEMTYPE_ELEMENT, "OBJECT");
    SetAttribute(entry, "href", obj->GetXmlName());
    AddChild(objects, entry, index++);
  }
}

bool CKVAlbum::IndexBytes(std::string& bytes) const {
  size_t count = 0;
  kv::GlobalMemory block = SaveXmlDocumentToMemory(m_xmlDoc, count);
  // The byte count comes from the XML writer, so it is held against the block before that many
  // bytes are copied.
  if (!block || count > block.Size()) return false;
  bytes.assign(reinterpret_cast<const char*>(block.Data()), count);
  return true;
}

bool CKVAlbum::RewriteArchive(const std::vector<kv::ZipEntryData>& put, const std::vector<std::string>& remove) const {
  const fs::path source = ArchivePathForReading();
  std::vector<kv::ZipEntryData> entries;
  std::error_code ec;
  // With no archive yet, the new one holds just the entries in `put`.
  if (fs::exists(source, ec)) {
    kv::ZipReader zip(source);
    // An archive that exists but cannot be read is not replaced by a thinner one.
    if (!zip.IsOpen()) return false;
    for (const std::string& name : zip.EntryNames()) {
      auto same = [&](const std::string& other) { return kv::EqualsNoCase(name, other); };
      if (std::any_of(remove.begin(), remove.end(), same)) continue;
      if (std::any_of(put.begin(), put.end(), [&](const kv::ZipEntryData& e) { return same(e.name); })) continue;
      kv::ZipEntryData entry{name, {}};
      // One unreadable entry ends the call before anything is written, since going on would lose
      // that entry.
      if (!zip.ReadEntry(name, entry.bytes, kMaxEntryBytes)) return false;
      entries.push_back(std::move(entry));
    }
  }
  entries.insert(entries.end(), put.begin(), put.end());
  // The target can differ from the source, as reading and writing resolve their paths separately.
  // The reader's scope has ended by now, which matters when both are the same file.
  const fs::path target = ArchivePathForWriting();
  kv::CreateFolders(target.parent_path());
  return kv::WriteZipArchive(target, entries);
}

bool CKVAlbum::SaveIndex() {
  std::string bytes;
  if (!IndexBytes(bytes)) return false;
  return RewriteArchive({{"index.xml", bytes}}, {});
}

bool CKVAlbum::IsXmlNameUnused(const std::string& name) const {
  // An empty name counts as taken, which makes AddObj give a name to an item that has none. The
  // thumbnail names follow the same rule.
  if (name.empty()) return false;
  return std::none_of(m_objects.begin(), m_objects.end(),
                      [&](const CKVObj* o) { return kv::EqualsNoCase(o->GetXmlName(), name); });
}

bool CKVAlbum::IsThumbnailNameUnused(const std::string& name) const {
  if (name.empty()) return false;
  return std::none_of(m_objects.begin(), m_objects.end(),
                      [&](const CKVObj* o) { return kv::EqualsNoCase(o->GetThumbnailName(), name); });
}

bool CKVAlbum::ContainsTitle(const std::string& title) const {
  return std::any_of(m_objects.begin(), m_objects.end(),
                     [&](const CKVObj* o) { return kv::EqualsNoCase(o->GetTitle(), title); });
}

// Counts up from 0 until no listed item has the name: "rose.jpg" gives "rose.jpg(0).xml", then
// "rose.jpg(1).xml". The loop ends because the list is finite.
std::string CKVAlbum::MakeUniqueXmlName(const std::string& base) const {
  for (int i = 0;; ++i) {
    std::string name = kv::Format("%s(%d).xml", base.c_str(), i);
    if (IsXmlNameUnused(name)) return name;
  }
}

std::string CKVAlbum::MakeUniqueThumbnailName(const std::string& base) const {
  for (int i = 0;; ++i) {
    std::string name = kv::Format("%s(%d).thumb.bmp", base.c_str(), i);
    if (IsThumbnailNameUnused(name)) return name;
  }
}

// A free title is returned unchanged. Counting starts at 2 because the title already there is the
// first: "Rose" becomes "Rose (2)".
std::string CKVAlbum::MakeUniqueTitle(const std::string& title) const {
  if (!ContainsTitle(title)) return title;
  for (int i = 2;; ++i) {
    std::string name = kv::Format("%s (%d)", title.c_str(), i);
    if (!ContainsTitle(name)) return name;
  }
}

// Adds an item and writes its XML, its thumbnail and the new index in one rewrite, so the archive
// doesn't list an item whose entries are absent. On success the album owns the item. On false the
// caller still does, though its folder, owner and names may already have been filled in.
bool CKVAlbum::AddObj(CKVObj* obj) {
  if (!obj || !EnsureLoaded()) return false;
  if (obj->GetTypeFolder().empty()) obj->SetTypeFolder(m_typeFolder.string());
  if (!obj->GetOwner()) obj->SetOwner(m_pOwner);
  const std::string base = FileNamePart(obj->GetFilePath());
  // The names must be settled before the entries are built, because the zip entries and the href
  // in the index use them.
  if (!IsXmlNameUnused(obj->GetXmlName())) obj->SetXmlName(MakeUniqueXmlName(base));
  if (!IsThumbnailNameUnused(obj->GetThumbnailName())) obj->SetThumbnailName(MakeUniqueThumbnailName(base));
  if (!obj->CreateXml()) return false;
  obj->SerializeProperties(false);

  std::vector<kv::ZipEntryData> put;
  size_t count = 0;
  kv::GlobalMemory xml = SaveXmlDocumentToMemory(obj->GetXmlDocument(), count);
  if (!xml || count > xml.Size()) return false;
  put.push_back({obj->GetXmlName(), std::string(reinterpret_cast<const char*>(xml.Data()), count)});
  int thumbSize = 0;
  kv::GlobalMemory thumb = obj->CreateThumbnailBmp(&thumbSize);
  // Without a thumbnail the entry stays empty, so that every listed item has both entries.
  put.push_back({obj->GetThumbnailName(),
                 thumb && thumbSize > 0 && size_t(thumbSize) <= thumb.Size()
                     ? std::string(reinterpret_cast<const char*>(thumb.Data()), size_t(thumbSize))
                     : std::string()});

  XmlElement objects = ObjectsElement();
  if (!objects) {
    objects = CreateElement(m_xmlDoc, XMLELEMTYPE_ELEMENT, "OBJECTS");
    AddChild(m_xmlRoot, objects, 0);
  }
  XmlElement entry = CreateElement(m_xmlDoc, XMLELEMTYPE_ELEMENT, "OBJECT");
  SetAttribute(entry, "href", obj->GetXmlName());
  AddChild(objects, entry, long(m_objects.size()));
  std::string index;
  // The comma expression adds the index to `put` only once its bytes exist, and then writes
  // everything together.
  if (!IndexBytes(index) || !(put.push_back({"index.xml", index}), RewriteArchive(put, {}))) {
    RemoveChild(objects, entry);  // the archive did not change, nor does the index
    return false;
  }
  m_objects.push_back(obj);
  return true;
}

// On success the item is deleted and the caller's pointer is dead. On failure the item stays
// listed and alive.
bool CKVAlbum::RemoveObj(CKVObj* obj, bool deleteFile) {
  if (!obj || !EnsureLoaded()) return false;
  const std::string filePath = obj->GetFilePath();
  auto it = std::find(m_objects.begin(), m_objects.end(), obj);
  if (it == m_objects.end()) return false;
  XmlElement objects = ObjectsElement();
  XmlElement entry = FindChildByAttribute(GetChildren(objects), "href", obj->GetXmlName());
  if (entry) RemoveChild(objects, entry);
  std::string index;
  if (!IndexBytes(index) ||
      !RewriteArchive({{"index.xml", index}}, {obj->GetXmlName(), obj->GetThumbnailName()})) {
    // The item is still in the list here, so its position there tells where the index entry goes
    // back.
    if (entry) AddChild(objects, entry, GetObjIndex(obj));
    return false;
  }
  m_objects.erase(it);
  // Only a file of the user's own data goes; installed content and files elsewhere stay.
  if (deleteFile && !filePath.empty() && IsInsideFolder(filePath, kv::UserDataFolder())) {
    std::error_code ec;
    // The error code is dropped: by now the item is out of the archive, and a file that cannot be
    // deleted doesn't change the result.
    fs::remove(filePath, ec);
  }
  delete obj;
  return true;
}

// Writes the item's document as it stands. Changed properties must have been put into it with
// SerializeProperties before the call.
bool CKVAlbum::UpdateObjXml(CKVObj* obj) {
  if (!obj) return false;
  XmlElement entry = FindChildByAttribute(GetChildren(ObjectsElement()), "HREF", obj->GetXmlName());
  if (!entry) entry = FindChildByAttribute(GetChildren(ObjectsElement()), "href", obj->GetXmlName());
  if (!entry) return false;  // not listed: nothing would be written
  size_t count = 0;
  kv::GlobalMemory xml = SaveXmlDocumentToMemory(obj->GetXmlDocument(), count);
  if (!xml || count > xml.Size()) return false;
  return RewriteArchive({{obj->GetXmlName(), std::string(reinterpret_cast<const char*>(xml.Data()), count)}}, {});
}

// Makes thumbnails and checksums anew from the resource files and writes the results in a single
// rewrite at the end. The index is not written, since the entry names stay the same.
bool CKVAlbum::RebuildThumbnails() {
  // The album's own manager knows its type; an album without one asks the program's.
  CKVObjMgr* manager = m_pOwner ? dynamic_cast<CKVObjMgr*>(m_pOwner) : CKVObjMgr::Instance();
  // An owner that is no CKVObjMgr makes the cast null; the type is then null too, and the call
  // ends before the manager is used.
  const CResType* type = manager ? manager->GetAlbumResType(this) : nullptr;
  if (!type || !EnsureLoaded()) return false;
  std::vector<kv::ZipEntryData> put;
  for (CKVObj* obj : m_objects) {
    const std::string path = obj->GetFilePath();
    // When no thumbnail can be made, for instance because the file is gone, the item keeps the one
    // it has. The checksum is likewise replaced only when it could be computed.
    if (auto thumbnail = manager->CreateThumbnail(type, path, CSize(100, 100), RGB(255, 255, 255), 0))
      obj->SetThumbnail(thumbnail.release());
    uint32_t crc = 0;
    if (CCrc32Static::FileCrc32(path, crc) == 0) obj->SetCrc(crc);
    // An item without a document is skipped with both its entries, whose old forms stay in the
    // archive.
    if (!obj->CreateXml()) continue;
    obj->SerializeProperties(false);
    size_t count = 0;
    kv::GlobalMemory xml = SaveXmlDocumentToMemory(obj->GetXmlDocument(), count);
    if (xml && count <= xml.Size())
      put.push_back({obj->GetXmlName(), std::string(reinterpret_cast<const char*>(xml.Data()), count)});
    int size = 0;
    kv::GlobalMemory thumb = obj->CreateThumbnailBmp(&size);
    if (thumb && size > 0 && size_t(size) <= thumb.Size())
      put.push_back({obj->GetThumbnailName(), std::string(reinterpret_cast<const char*>(thumb.Data()), size_t(size))});
  }
  return put.empty() || RewriteArchive(put, {});
}

bool CKVAlbum::UpdateObjThumbnail(CKVObj* obj) {
  if (!obj) return false;
  int size = 0;
  kv::GlobalMemory thumb = obj->CreateThumbnailBmp(&size);
  std::string bytes;
  // Without a usable thumbnail the entry is written empty, as in AddObj.
  if (thumb && size > 0 && size_t(size) <= thumb.Size())
    bytes.assign(reinterpret_cast<const char*>(thumb.Data()), size_t(size));
  return RewriteArchive({{obj->GetThumbnailName(), bytes}}, {});
}

// Only kind 1, by title, changes the order; for other kinds the present order is just written
// again.
bool CKVAlbum::Sort(int& kind, bool& ascending) {
  if (kind == 1) {
    std::vector<CKVObj*> items(m_objects.begin(), m_objects.end());
    // Exchange sort on a copy, as a list has no access by index. Titles that differ only in case
    // count as equal and may change places: ascending, "b", "B", "a" becomes "a", "B", "b".
    for (size_t i = 0; i < items.size(); ++i)
      for (size_t j = i + 1; j < items.size(); ++j) {
        const int c = kv::CompareNoCase(items[j]->GetTitle(), items[i]->GetTitle());
        if (ascending ? c < 0 : c > 0) std::swap(items[i], items[j]);
      }
    m_objects.assign(items.begin(), items.end());
  }
  return StoreOrder();
}

bool CKVAlbum::StoreOrder() {
  SerializeObjectList(false);
  return SaveIndex();
}

// Puts the item in front of `where` and stores the order. The item must be listed, because
// splicing the end iterator is undefined; the callers check that first. Splicing relinks the node,
// so other positions in the list stay valid.
bool CKVAlbum::MoveTo(CKVObj* obj, ObjList::iterator where) {
  auto it = std::find(m_objects.begin(), m_objects.end(), obj);
  m_objects.splice(where, m_objects, it);
  return StoreOrder();
}

bool CKVAlbum::MoveObjToTop(CKVObj* obj) {
  auto it = std::find(m_objects.begin(), m_objects.end(), obj);
  if (it == m_objects.end() || it == m_objects.begin()) return false;
  MoveTo(obj, m_objects.begin());
  return true;
}

bool CKVAlbum::MoveObjUp(CKVObj* obj) {
  auto it = std::find(m_objects.begin(), m_objects.end(), obj);
  if (it == m_objects.end() || it == m_objects.begin()) return false;
  MoveTo(obj, std::prev(it));
  return true;
}

bool CKVAlbum::MoveObjDown(CKVObj* obj) {
  auto it = std::find(m_objects.begin(), m_objects.end(), obj);
  if (it == m_objects.end() || std::next(it) == m_objects.end()) return false;
  // Two steps on, because the item goes in front of the target: in A, B, C, moving A in front of C
  // gives B, A, C, while one step would change nothing. For the last but one item the target is
  // the end.
  MoveTo(obj, std::next(it, 2));
  return true;
}

bool CKVAlbum::MoveObjToBottom(CKVObj* obj) {
  auto it = std::find(m_objects.begin(), m_objects.end(), obj);
  if (it == m_objects.end() || std::next(it) == m_objects.end()) return false;
  MoveTo(obj, m_objects.end());
  return true;
}

int CKVAlbum::CompareObjOrder(const CKVObj* a, const CKVObj* b) const {
  auto ia = std::find(m_objects.begin(), m_objects.end(), a);
  auto ib = std::find(m_objects.begin(), m_objects.end(), b);
  if (ia == m_objects.end()) return ib == m_objects.end() ? 0 : 1;
  // List iterators have no order of their own, so the distances from the front are compared.
  if (ib != m_objects.end() && std::distance(m_objects.begin(), ib) > std::distance(m_objects.begin(), ia))
    return -1;
  return 1;
}

CKVObj* CKVAlbum::GetNextObj(const CKVObj* obj) const {
  auto it = std::find(m_objects.begin(), m_objects.end(), obj);
  // The increment runs only when the item was found, as the end iterator must not be moved on.
  if (it == m_objects.end() || ++it == m_objects.end()) return nullptr;
  return *it;
}

CKVObj* CKVAlbum::GetPrevObj(const CKVObj* obj) const {
  auto it = std::find(m_objects.begin(), m_objects.end(), obj);
  if (it == m_objects.end() || it == m_objects.begin()) return nullptr;
  return *std::prev(it);
}

// Returns the item at `pos` and steps past it; null at the end. The position must come from this
// album's list and becomes invalid when its item is removed.
CKVObj* CKVAlbum::GetNextObjAt(Position& pos) const {
  if (pos == m_objects.end()) return nullptr;
  return *pos++;
}

// An item that is not listed gives the end position, from which GetNextObjAt returns null at once.
CKVAlbum::Position CKVAlbum::GetObjPosition(const CKVObj* obj) const {
  return std::find(m_objects.begin(), m_objects.end(), obj);
}

int CKVAlbum::GetObjIndex(const CKVObj* obj) const {
  auto it = std::find(m_objects.begin(), m_objects.end(), obj);
  return it == m_objects.end() ? -1 : int(std::distance(m_objects.begin(), it));
}

bool CKVAlbum::HasRelativeObj() {
  // An album not yet loaded has no items to ask, so it is loaded first; if that fails, the answer
  // is false.
  if (!IsLoaded()) EnsureLoaded();
  return std::any_of(m_objects.begin(), m_objects.end(), [](const CKVObj* o) { return o->IsRelativePath(); });
}

// Being const, this cannot load the album and looks only at the items in memory; with none there
// the answer is false.
bool CKVAlbum::HasAbsoluteObj() const {
  return std::any_of(m_objects.begin(), m_objects.end(), [](const CKVObj* o) { return !o->IsRelativePath(); });
}

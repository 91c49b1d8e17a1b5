#pragma once
// An album is one ZIP archive holding "index.xml" and, per item, the item's XML file and
// thumbnail. The album keeps the ordered item list and writes every change straight back
// into its archive. Archives the user changes are written into the user's data folder;
// the installed copy is only ever read.
#include <filesystem>
#include <list>
#include <string>
#include <vector>

#include "albums/KVObj.h"
#include "foundation/Xml.h"

namespace kv {
struct ZipEntryData;
}

using LoadProgressCallback = void (*)(void* argument, std::string& text);

class CKVAlbum {
 public:
  using ObjList = std::list<CKVObj*>;
  using Position = ObjList::const_iterator;

  CKVAlbum();
  virtual ~CKVAlbum();
  CKVAlbum(const CKVAlbum&) = delete;
  CKVAlbum& operator=(const CKVAlbum&) = delete;

  virtual bool LoadObjects(LoadProgressCallback callback, void* argument);
  virtual bool DeleteObjects();
  virtual void SerializeProperties(bool read);
  virtual void SerializeObjectList(bool read);
  virtual bool CreateXml();
  virtual bool Load(int& count);
  virtual bool IsLoaded() const { return m_xmlDoc && m_xmlRoot; }
  virtual bool Sort(int& kind, bool& ascending);
  virtual CKVObj* CreateObj() const { return nullptr; }
  virtual void LoadThumbnails(LoadProgressCallback callback, void* argument);

  bool AddObj(CKVObj* obj);
  bool RemoveObj(CKVObj* obj, bool deleteFile);
  bool UpdateObjXml(CKVObj* obj);
  bool UpdateObjThumbnail(CKVObj* obj);
  bool SaveIndex();
  // New thumbnails and CRC values of every item's resource file through the object
  // manager's picture plug-ins, written into the archive in one go. An item whose picture
  // cannot be read keeps its old thumbnail. False when the archive could not be written.
  bool RebuildThumbnails();

  bool MoveObjToTop(CKVObj* obj);
  bool MoveObjUp(CKVObj* obj);
  bool MoveObjDown(CKVObj* obj);
  bool MoveObjToBottom(CKVObj* obj);
  int CompareObjOrder(const CKVObj* a, const CKVObj* b) const;

  std::string MakeUniqueXmlName(const std::string& base) const;
  std::string MakeUniqueThumbnailName(const std::string& base) const;
  std::string MakeUniqueTitle(const std::string& title) const;
  bool IsXmlNameUnused(const std::string& name) const;
  bool IsThumbnailNameUnused(const std::string& name) const;
  bool IsTitleUnused(const std::string& title) const { return !ContainsTitle(title); }
  bool ContainsTitle(const std::string& title) const;

  int GetObjCount() const { return int(m_objects.size()); }
  const ObjList& GetObjList() const { return m_objects; }
  CKVObj* GetFirstObj() const { return m_objects.empty() ? nullptr : m_objects.front(); }
  CKVObj* GetLastObj() const { return m_objects.empty() ? nullptr : m_objects.back(); }
  CKVObj* GetNextObj(const CKVObj* obj) const;
  CKVObj* GetPrevObj(const CKVObj* obj) const;
  Position GetFirstObjAt() const { return m_objects.begin(); }
  // The item at the position, advancing it; null at the end.
  CKVObj* GetNextObjAt(Position& pos) const;
  Position GetObjPosition(const CKVObj* obj) const;
  int GetObjIndex(const CKVObj* obj) const;
  bool HasRelativeObj();
  bool HasAbsoluteObj() const;
  // Whether an item of the album refers to `url` (compared without regard to case or to the
  // kind of its separators). An album whose items are not loaded is read from its archive,
  // and its items stay unloaded. `title`, when given, receives that item's title.
  bool ListsUrl(const std::string& url, std::string* title = nullptr) const;

  const std::string& GetTitle() const { return m_strTitle; }
  void SetTitle(const std::string& v) { m_strTitle = v; }
  const std::string& GetProducer() const { return m_strProducer; }
  void SetProducer(const std::string& v) { m_strProducer = v; }
  const std::string& GetDescription() const { return m_strDescription; }
  void SetDescription(const std::string& v) { m_strDescription = v; }
  bool IsUserAlbum() const { return m_bUserAlbum; }
  void SetUserAlbum(bool v) { m_bUserAlbum = v; }
  const std::string& GetFileName() const { return m_strFileName; }
  void SetFileName(const std::string& v) { m_strFileName = v; }
  const XmlDocument& GetXmlDocument() const { return m_xmlDoc; }
  void RemoveObjectsElement();
  // The id of the resource type that made the album; 255 for none.
  int GetResTypeId() const { return m_nResTypeId; }
  void SetResTypeId(int id) { m_nResTypeId = id; }

  // The folder of the album's resource type: relative to the data folders, or absolute.
  const std::filesystem::path& GetTypeFolder() const { return m_typeFolder; }
  void SetTypeFolder(const std::filesystem::path& folder) { m_typeFolder = folder; }
  // The archive to read (the user's copy when there is one) and the one to write.
  std::filesystem::path ArchivePathForReading() const;
  std::filesystem::path ArchivePathForWriting() const;

  // The manager that loads the album when it is needed and caches its items (see
  // KVObjOwner.h); null for none, and then the album loads itself. The items the album
  // loads or takes without an owner get the album's. The destructor detaches the album.
  CKVObjOwner* GetOwner() const { return m_pOwner; }
  void SetOwner(CKVObjOwner* owner);
  // Forgets the owner without telling it; only for the owner as it goes away.
  void DropOwner() { m_pOwner = nullptr; }

 protected:
  bool EnsureLoaded();
  XmlElement ObjectsElement() const;
  // Rewrites the archive: `put` replaces or adds entries, `remove` drops entries; all other
  // entries are kept. The new archive replaces the old one atomically.
  bool RewriteArchive(const std::vector<kv::ZipEntryData>& put, const std::vector<std::string>& remove) const;
  bool IndexBytes(std::string& bytes) const;
  bool MoveTo(CKVObj* obj, ObjList::iterator where);
  bool StoreOrder();

  std::string m_strTitle;
  std::string m_strProducer;
  std::string m_strFileName;
  std::string m_strDescription;
  bool m_bUserAlbum = false;
  ObjList m_objects;
  XmlDocument m_xmlDoc;
  XmlElement m_xmlRoot;
  std::filesystem::path m_typeFolder;
  int m_nResTypeId = 255;

 private:
  CKVObjOwner* m_pOwner = nullptr;
};

namespace kv::albums {
// Limits for what album archives may claim.
constexpr uint64_t kMaxIndexBytes = 4u << 20;
constexpr uint64_t kMaxItemXmlBytes = 1u << 20;
constexpr long kMaxItemsPerAlbum = 100000;
}  // namespace kv::albums

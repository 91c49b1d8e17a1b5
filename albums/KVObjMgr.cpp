/*
 * Builds the resource types, project types and occasions from settings and data archives, and then
 * answers lookups on them. The constructor reads the base paths; LoadResTypes, LoadPrjTypes and
 * LoadOccasions must run before the lookups that need their lists. Albums and items are attached
 * to their manager, which lists what is loaded, frees the oldest entries beyond a limit and cuts
 * the links when it goes. Resource files are located by install type: 0 means the data folders, 1
 * the install path, 2 both. Several managers may live at once, and the newest supplies the global
 * services.
 */
#include "albums/KVObjMgr.h"

#include "albums/CounterType.h"
#include "albums/UserDataItems.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "albums/AlbumKinds.h"
#include "albums/AlbumSideResources.h"
#include "albums/FontItems.h"
#include "albums/LayoutAlbum.h"
#include "albums/PageItemSource.h"
#include "albums/StencilItems.h"
#include "albums/TextAlbum.h"
#include "albums/UserDataItems.h"
#include "document/CategoryKinds.h"
#include "document/PrjType.h"
#include "document/KVCategory.h"
#include "document/KVCategoryList.h"
#include "document/TemplateAlbum.h"
#include "foundation/WIAMgr.h"
#include "foundation/Crc32Static.h"
#include "foundation/ExtMgr.h"
#include "foundation/PictureFileInfo.h"
#include "foundation/PictureInfo.h"
#include "foundation/StringHelpers.h"
#include "foundation/Ini.h"
#include "platform/Paths.h"
#include "platform/ParseNumber.h"
#include "platform/RegularFile.h"
#include "platform/Text.h"
#include "platform/Settings.h"
#include "platform/StringTable.h"

namespace {
// The managers alive, oldest first; the last one's services are installed. Never
// destroyed: a manager held by a static object goes after the statics of this file.
std::vector<CKVObjMgr*>& LiveManagers() {
  static auto* managers = new std::vector<CKVObjMgr*>;
  return *managers;
}

const kv::StringEntry kTexts[] = {
    {61001, "Fotos"},        {61002, "Passepartouts"},
    {61003, "Fotorahmen"},   {61004, "Clipart"},
    {61005, "Hintergrundmotive"}, {61006, "Umrandungen"},
    {61007, "Ausmalen am PC"},    {61008, "Feldnamen"},
    {61009, "DesignPapier Hintergründe"}, {61010, "Textbausteine"},
    {61011, "Schrift"},      {61012, "Layout"},
    {61020, "Schriftart"},   {61021, "Farbe"},
    {61030, "nach Titel"},   {61031, "nach Autor"},
    {61032, "Benutzerdefiniert..."}, {61033, "nach Text"},
    {61034, "nach Name"},    {61035, "nach Ausrichtung"},
    {61036, "nach Anzahl Seiten"},   {61037, "Bitmap Datei 1BPP (*.bmp)|*.bmp||"},
    {61050, "- von DigiCam (USB) -"}, {61051, "- von DigiCam (WIA) -"},
    {61052, "- von DigiCam (Twain) -"}, {61053, "- von Scanner -"},
    {61054, "- aus dem Internet -"}, {31550, "Privat"}, {31551, "Geschäftlich"},
    {61504, "Anlass"}, {61522, "Teilnehmer"}, {61059, "Zähler"},
    {61038, "Druckvorlagen"}, {61039, "Webvorlagen"}, {61040, "Textdateien"},
};
const kv::StringRegistrar registrar(kTexts);

// One resource type: its id, the names of the settings that give its install type, display name
// and data folder, and the string used when no name is set. A null folderValue leaves the type
// without folder and extension.
struct Kind {
  int id;
  const char* installValue;
  const char* nameValue;
  unsigned nameString;
  const char* folderValue;
};
// The order in which the types are built is the order in which every window shows them.
constexpr Kind kKinds[] = {
    {0, "PictureInstallType", "PhotoName", 61001, "PictureDataPath"},
    {3, "ClipartInstallType", "ClipartName", 61004, "ClipartDataPath"},
    {8, "OutlineInstallType", "OutlineName", 61007, "OutlineDataPath"},
    {6, "BackgroundInstallType", "BackgroundName", 61005, "BackgroundDataPath"},
    {11, "DPBackgroundInstallType", "DPBackgroundName", 61009, "DPBackgroundDataPath"},
    {7, "QFFrameInstallType", "QFFrameName", 61006, "QFFrameDataPath"},
    {2, "FrameInstallType", "FrameName", 61003, "FrameDataPath"},
    {1, "StencilInstallType", "StencilName", 61002, "StencilDataPath"},
    {9, "AttributeInstallType", "AttributeName", 61008, "AttributeDataPath"},
    {12, "TextInstallType", "TextName", 61010, "TextDataPath"},
    {13, "FontInstallType", "FontName", 61011, "FontDataPath"},
    {15, "LayoutInstallType", "LayoutName", 61012, nullptr},
};

// Returns a function that makes an empty album of the type's class, already tied to `owner`, or an
// empty function for ids without an album class here, such as 9, 13 and 15. The owner pointer is
// captured, so the function must not be called once the manager is gone.
CResType::AlbumFactory FactoryFor(int id, CKVObjOwner* owner) {
  auto owned = [owner](CKVAlbum* album) {
    album->SetOwner(owner);
    return album;
  };
  switch (id) {
    case 0: return [owned] { return owned(new CPhotoAlbum); };
    case 1: return [owned] { return owned(new CStencilAlbum); };
    case 2: return [owned] { return owned(new CMatAlbum); };
    case 3: return [owned] { return owned(new CClipartAlbum); };
    case 6: return [owned] { return owned(new CBackgroundKVAlbum); };
    case 7: return [owned] { return owned(new CQFFrameAlbum); };
    case 8: return [owned] { return owned(new COutlineAlbum); };
    case 11: return [owned] { return owned(new CDPBackgroundKVAlbum); };
    case 12: return [owned] { return owned(new CKVTextAlbum); };
    default: return {};
  }
}
}  // namespace

// A null `settings` means the shared store. The helper objects receive `this` while the manager is
// still being built, so their constructors cannot rely on the paths read below.
CKVObjMgr::CKVObjMgr(kv::SettingsStore* settings, std::filesystem::path defaults)
    : m_settings(settings ? *settings : kv::SettingsStore::Instance()),
      m_defaults(std::move(defaults)),
      m_pageItems(std::make_unique<kv::albums::PageItemSource>(this)),
      m_stencilItems(std::make_unique<kv::albums::StencilAlbumItemSource>(this)),
      m_sideResources(std::make_unique<kv::albums::AlbumSideResources>(this)) {
  // The installed defaults go only with the shared store. A caller that brings its own settings
  // and names no defaults file gets an empty text for each value the settings lack.
  if (!settings && m_defaults.empty()) m_defaults = kv::InstalledDataFolder() / "DefaultSettings.ini";
  m_strDataPath = ProfileString("DataPath");
  m_strTypesPath = ProfileString("TypesPath");
  if (m_strTypesPath.empty()) m_strTypesPath = "\\Types";
  m_strOccasionsPath = ProfileString("OccasionsPath");
  if (m_strOccasionsPath.empty()) m_strOccasionsPath = "\\Occasions";
  // Done last, when the paths are set, because from here on other code can reach this manager
  // through Instance and the services.
  LiveManagers().push_back(this);
  InstallServices(this);
}

CKVObjMgr::~CKVObjMgr() {
  // Albums and items may outlive the manager (the caller's layout albums, page items);
  // from now on they manage without one.
  for (CKVObj* obj : m_attachedObjs) obj->DropOwner();
  for (CKVAlbum* album : m_attachedAlbums) album->DropOwner();
  m_attachedObjs.clear();
  m_attachedAlbums.clear();
  m_loadedAlbums.clear();
  m_loadedObjs.clear();
  // The links were cut first, so an album or item destroyed from here on does not call back into
  // the manager.
  for (CResType* type : m_resTypes) delete type;
  m_resTypes.clear();
  for (CPrjType* type : m_prjTypes) delete type;
  m_prjTypes.clear();
  m_occasions.DeleteAll();
  // The manager before this one takes over again when this was the newest.
  std::vector<CKVObjMgr*>& live = LiveManagers();
  // Must be found out before the erase. With managers A, B and C built in that order, deleting B
  // leaves C's services alone, while deleting C brings back B's.
  const bool newest = !live.empty() && live.back() == this;
  live.erase(std::remove(live.begin(), live.end(), this), live.end());
  if (newest) InstallServices(live.empty() ? nullptr : live.back());
}

// Points the global hooks at `manager`. Null clears them all, so that none is left pointing into a
// destroyed manager.
void CKVObjMgr::InstallServices(CKVObjMgr* manager) {
  kv::SetProductServices(manager);
  kv::SetStencilItemSource(manager ? manager->m_stencilItems.get() : nullptr);
  kv::SetAlbumItemSource(manager ? manager->m_pageItems.get() : nullptr);
  kv::SetSideResources(manager ? manager->m_sideResources.get() : nullptr);
  kv::SetItemRegistryFactory(manager ? kv::albums::CreateImageItemRegistry : nullptr);
}

CKVObjMgr* CKVObjMgr::Instance() { return LiveManagers().empty() ? nullptr : LiveManagers().back(); }

// The manager that owns the item. A null item, one without an owner or one whose owner is no
// CKVObjMgr falls back to the newest manager, which is null when none is alive.
CKVObjMgr* CKVObjMgr::Of(const CKVObj* obj) {
  if (auto* own = obj ? dynamic_cast<CKVObjMgr*>(obj->GetOwner()) : nullptr) return own;
  return Instance();
}

kv::SideResources* CKVObjMgr::GetSideResources() const { return m_sideResources.get(); }
kv::AlbumItemSource* CKVObjMgr::GetAlbumItemSource() const { return m_pageItems.get(); }
kv::StencilItemSource* CKVObjMgr::GetStencilItemSource() const { return m_stencilItems.get(); }

// The user's settings come before the defaults file, and a value that is there but empty still
// hides the default. Numbers come back as signed decimal text, so a stored 0xFFFFFFFF reads as
// "-1", the value LoadResTypes tests for.
std::string CKVObjMgr::ProfileString(const std::string& name) const {
  if (auto value = m_settings.GetValue(kv::Hive::CurrentUser, m_settings.ProfileKey("Settings"), name))
    return value->type == kv::SettingValue::Type::Int32 ? std::to_string(int32_t(value->number)) : value->text;
  if (m_defaults.empty()) return {};
  return CIni(m_defaults.string().c_str()).GetString("Settings", name.c_str(), "");
}

int CKVObjMgr::ProfileInt(const std::string& name, int defaultValue) const {
  const std::string text = ProfileString(name);
  if (text.empty()) return defaultValue;
  int value = defaultValue;
  // Text that is no number gives the default, even if ParseInt has already changed `value`.
  return kv::ParseInt(text, value) ? value : defaultValue;
}

// Builds the types in the order of kKinds, with their folders, albums and special albums. Call it
// once per manager: the types are appended to the list, which is not cleared first.
bool CKVObjMgr::LoadResTypes() {
  m_strInstallPath = ProfileString("InstallPath");
  m_bAuthoring = !ProfileString("ST").empty();
  for (const Kind& kind : kKinds) {
    // -1 means the type is not offered, and no object is built for it. Fonts (13) default to 0 and
    // so are there without a setting.
    const int install = ProfileInt(kind.installValue, kind.id == 13 ? 0 : -1);
    if (install == -1) continue;
    std::string name = ProfileString(kind.nameValue);
    if (name.empty()) name = kv::LoadString(kind.nameString);
    CResType* type;
    // Types 13 and 9 need their own classes because the font albums below and the user data albums
    // in LoadSpecialAlbums are added through a dynamic_cast to them.
    if (kind.id == 13)
      type = new CFontResType(kind.id, name, install);
    else if (kind.id == 9)
      type = new CUserDataResType(kind.id, name, install);
    else
      type = new CResType(kind.id, name, install);
    if (kind.folderValue) {
      std::string folder = ProfileString(kind.folderValue);
      if (kind.id == 13 && folder.empty()) folder = "\\fonts";
      type->SetFolder(m_strDataPath + folder);
      type->SetExtension("zip");
    }
    // The factory has to be in place before LoadSpecialAlbums, which asks the type for new album
    // objects.
    type->SetAlbumFactory(FactoryFor(kind.id, this));
    m_resTypes.push_back(type);
    type->ReadAlbumsDat();
    if (kind.id != 11) LoadSpecialAlbums(type);
    if (auto* fonts = dynamic_cast<CFontResType*>(type)) {
      auto* faces = new CKVFontTextAlbum;
      faces->SetTitle(kv::LoadString(61020));
      faces->SetResTypeId(13);
      faces->SetOwner(this);
      if (m_bAuthoring) {
        // In authoring mode, switched on by a non-empty "ST" setting, the album is given a font
        // list file. This must happen before LoadObjects fills the album.
        const std::filesystem::path rel = std::filesystem::path(type->FolderPath()) / "def_fonts.dat";
        faces->SetAuthoringFontList(kv::DataPathForReading(rel).string());
      }
      faces->LoadObjects(nullptr, nullptr);
      fonts->AddFontAlbum(faces);
      auto* colors = new CKVFontColorAlbum;
      colors->SetTitle(kv::LoadString(61021));
      colors->SetResTypeId(13);
      colors->SetOwner(this);
      colors->LoadObjects(nullptr, nullptr);
      fonts->AddFontAlbum(colors);
    }
  }
  return true;
}

// Install type 1 reads from the install path alone and type 2 falls back to it, so either one
// needs it.
bool CKVObjMgr::ResTypesNeedInstallPath() const {
  return std::any_of(m_resTypes.begin(), m_resTypes.end(),
                     [](const CResType* t) { return t->GetInstallType() == 1 || t->GetInstallType() == 2; });
}

// Null also for an id listed in kKinds whose install type was -1, as LoadResTypes built no type
// for it. Callers have to expect that.
CResType* CKVObjMgr::FindResType(int id) const {
  for (CResType* type : m_resTypes)
    if (type->GetId() == id) return type;
  return nullptr;
}

// The index counts the types that were built, not the rows of kKinds: a type that is not offered
// moves the later ones up by one.
CResType* CKVObjMgr::GetResTypeAt(int index) const {
  if (index < 0 || index >= int(m_resTypes.size())) return nullptr;
  return *std::next(m_resTypes.begin(), index);
}

void CKVObjMgr::GetResTypes(std::list<CResType*>& types) const {
  types.insert(types.end(), m_resTypes.begin(), m_resTypes.end());
}

// An album that no resource type made carries the id 255, which no type has, and so gives null.
CResType* CKVObjMgr::GetAlbumResType(const CKVAlbum* album) const {
  return album ? FindResType(album->GetResTypeId()) : nullptr;
}

const std::list<CKVAlbum*>* CKVObjMgr::GetTypeAlbumList(CResType* type) const {
  return type ? &type->GetAlbumList() : nullptr;
}

// Goes through the type's albums in list order and stops at the first one that lists the url.
// Albums that are not loaded are read from their archives, so a miss can cost a read of every
// archive of the type.
CKVAlbum* CKVObjMgr::FindAlbumListing(int resType, const std::string& url, std::string* title) const {
  const std::list<CKVAlbum*>* albums = GetTypeAlbumList(FindResType(resType));
  if (!albums || url.empty()) return nullptr;
  for (CKVAlbum* album : *albums)
    if (album && album->ListsUrl(url, title)) return album;
  return nullptr;
}

bool CKVObjMgr::CreateAlbum(CResType* type, const std::string& title, bool userAlbum) {
  return type && type->CreateAlbum(title, userAlbum);
}

bool CKVObjMgr::DeleteAlbum(CKVAlbum* album) {
  if (!album) return true;
  // Comes before either way of deleting, so that the list of loaded albums does not keep a pointer
  // to an album that is gone.
  ForgetAlbum(album);
  if (CResType* type = GetAlbumResType(album)) return type->DeleteAlbum(album);
  // An album without a resource type has nobody else to delete it, so it is emptied and deleted
  // here.
  album->DeleteObjects();
  delete album;
  return true;
}

CKVAlbum* CKVObjMgr::DuplicateAlbum(CKVAlbum* album) {
  CResType* type = GetAlbumResType(album);
  return type ? type->DuplicateAlbum(album) : nullptr;
}

std::string CKVObjMgr::GetAlbumPath(const CKVAlbum* album) const {
  return album ? album->ArchivePathForReading().string() : std::string();
}

// Loads the album and puts it on the list of loaded albums. The list is ordered by first loading,
// not by last use: loading a listed album again does not move it. Since another album may be
// emptied on the way, item pointers taken from other albums must not be kept across this call.
bool CKVObjMgr::LoadAlbumObjects(CKVAlbum* album, LoadProgressCallback callback, void* argument) {
  if (!album) return true;
  if (!album->GetOwner()) album->SetOwner(this);
  const bool result = album->LoadObjects(callback, argument);
  // Only an album that detaches itself from this manager when deleted may stay in the cache.
  if (result && album->GetOwner() == this &&
      std::find(m_loadedAlbums.begin(), m_loadedAlbums.end(), album) == m_loadedAlbums.end()) {
    m_loadedAlbums.push_back(album);
    // The new album stands at the back and the one listed longest at the front, so with a limit of
    // at least 1 the album just loaded is not the one emptied.
    if (int(m_loadedAlbums.size()) > kLoadedAlbumsLimit) {
      CKVAlbum* oldest = m_loadedAlbums.front();
      m_loadedAlbums.pop_front();
      oldest->DeleteObjects();
    }
  }
  return result;
}

// Deletes a temporary item and leaves a persistent one alone. The result only tells whether there
// was an item, so a caller must not use the pointer afterwards unless it knows the item is
// persistent.
bool CKVObjMgr::ReleaseObj(CKVObj* obj) {
  if (!obj) return false;
  if (!obj->IsPersistent()) {
    ForgetObj(obj);
    delete obj;
  }
  return true;
}

// Does the work of ReleaseObj for callers that hold no manager. It also works when none is alive,
// and then deletes a temporary item directly.
void CKVObjMgr::ReleaseItem(CKVObj* obj) {
  if (!obj) return;
  if (CKVObjMgr* manager = Of(obj))
    manager->ReleaseObj(obj);
  else if (!obj->IsPersistent())
    delete obj;
}

// Loads the item's data and lists the item so that its data can be freed later. Temporary items,
// items of another manager and those that stay loaded are not listed. When the list grows past its
// limit, the item listed longest loses its data but stays valid itself, so data may have to be
// loaded again before use.
bool CKVObjMgr::LoadObjData(CKVObj* obj) {
  if (!obj) return true;
  if (!obj->GetOwner()) obj->SetOwner(this);
  const bool result = obj->LoadData();
  if (result && obj->GetOwner() == this && obj->IsPersistent() && !obj->StaysLoaded() &&
      std::find(m_loadedObjs.begin(), m_loadedObjs.end(), obj) == m_loadedObjs.end()) {
    m_loadedObjs.push_back(obj);
    if (int(m_loadedObjs.size()) > kLoadedObjsLimit) {
      CKVObj* oldest = m_loadedObjs.front();
      m_loadedObjs.pop_front();
      oldest->FreeData();
    }
  }
  return result;
}

// Compares pointers without looking into the item, which may already be in its destructor.
void CKVObjMgr::ForgetObj(const CKVObj* obj) { m_loadedObjs.remove(const_cast<CKVObj*>(obj)); }

void CKVObjMgr::ForgetAlbum(const CKVAlbum* album) { m_loadedAlbums.remove(const_cast<CKVAlbum*>(album)); }

void CKVObjMgr::AttachObj(CKVObj* obj) { m_attachedObjs.insert(obj); }

// The item has to leave both containers: a pointer left in the list would later get FreeData, and
// one left among the attached items would get DropOwner, on freed memory.
void CKVObjMgr::DetachObj(CKVObj* obj) {
  ForgetObj(obj);
  m_attachedObjs.erase(obj);
}

void CKVObjMgr::AttachAlbum(CKVAlbum* album) { m_attachedAlbums.insert(album); }

// As for items, both containers must let go before the album's memory does.
void CKVObjMgr::DetachAlbum(CKVAlbum* album) {
  ForgetAlbum(album);
  m_attachedAlbums.erase(album);
}

// An item knows its type only by the folder text, so the type is found by comparing that text
// exactly. Types that use the install path resolve through ResolvePath; all other items are looked
// up in the data folders.
std::string CKVObjMgr::ResolveObjPath(const CKVObj& obj) const {
  for (const CResType* type : m_resTypes)
    if ((type->GetInstallType() == 1 || type->GetInstallType() == 2) && !obj.GetTypeFolder().empty() &&
        type->FolderPath().string() == obj.GetTypeFolder())
      return ResolvePath(type, obj.GetUrl(), true);
  // GetFilePath would not do here: for a relative item it asks the owner, which is this method
  // again, without end.
  return obj.GetDataFilePath();
}

bool CKVObjMgr::CheckObjCrc(const CKVObj* obj) const {
  if (!obj) return false;
  // A stored 0 stands for no known checksum and passes without the file being read.
  if (obj->GetCrc() == 0) return true;
  uint32_t crc = 0;
  // FileCrc32 returns 0 on success, so an unreadable file counts as a mismatch.
  if (CCrc32Static::FileCrc32(obj->GetFilePath(), crc) != 0) return false;
  return crc == obj->GetCrc();
}

std::vector<int> CKVObjMgr::GetResTypeIds() const {
  std::vector<int> ids;
  for (const CResType* type : m_resTypes) ids.push_back(type->GetId());
  return ids;
}

void CKVObjMgr::GetAlbumList(CResType& type, std::vector<CKVAlbum*>& albums) const {
  albums.insert(albums.end(), type.GetAlbumList().begin(), type.GetAlbumList().end());
}

CKVAlbum* CKVObjMgr::FindAlbumByTitle(CResType& type, const std::string& title) const {
  return type.FindAlbum(title);
}

void CKVObjMgr::GetUserAlbums(CResType& type, std::vector<CKVAlbum*>& albums) const {
  std::list<CKVAlbum*> found;
  type.GetAlbums(found, true);
  albums.insert(albums.end(), found.begin(), found.end());
}

namespace {
// The ".zip" files of a folder below the data folders: the user's copy of an archive
// stands in for the installed one of the same name; folders are skipped.
std::vector<std::filesystem::path> DataArchives(const std::string& dataPath) {
  // The leading separators must go, or joining would drop the data folder: "\data\Types" becomes
  // "data/Types".
  std::string rel = dataPath;
  std::replace(rel.begin(), rel.end(), '\\', '/');
  while (!rel.empty() && rel.front() == '/') rel.erase(rel.begin());
  std::vector<std::filesystem::path> archives;
  std::vector<std::string> seen;
  // The user's folder comes first, and `seen` holds lower-case names, so a user's "Card.zip" hides
  // an installed "card.ZIP".
  for (const auto& folder : {kv::UserDataFolder() / rel, kv::InstalledDataFolder() / rel}) {
    // With the error code, a folder that does not exist yields no entries instead of throwing.
    std::error_code ec;
    std::vector<std::filesystem::path> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
      if (!entry.is_regular_file(ec) || !kv::EqualsNoCase(entry.path().extension().string(), ".zip")) continue;
      const std::string name = kv::ToLower(entry.path().filename().string());
      if (std::find(seen.begin(), seen.end(), name) != seen.end()) continue;
      seen.push_back(name);
      found.push_back(entry.path());
    }
    // Directory order is unspecified, so each folder's archives are sorted. The user's still come
    // ahead of the installed ones, which decides who wins where the first match is taken.
    std::sort(found.begin(), found.end());
    archives.insert(archives.end(), found.begin(), found.end());
  }
  return archives;
}
}  // namespace

// An archive that yields no project type is skipped, and the result is true all the same. The
// manager takes over each type and deletes it in its destructor.
bool CKVObjMgr::LoadPrjTypes() {
  for (const auto& archive : DataArchives(m_strDataPath + m_strTypesPath))
    if (auto type = kv::CreatePrjType(archive.string(), this)) m_prjTypes.push_back(type.release());
  return true;
}

CPrjType* CKVObjMgr::FindPrjType(int id) const {
  for (CPrjType* type : m_prjTypes)
    if (type->GetId() == id) return type;
  return nullptr;
}

// When two types share an extension, the one whose archive was loaded first wins.
CPrjType* CKVObjMgr::FindPrjTypeByTplExt(const std::string& extension) const {
  for (CPrjType* type : m_prjTypes)
    if (kv::EqualsNoCase(type->GetTemplateExtension(), extension)) return type;
  return nullptr;
}

CPrjType* CKVObjMgr::FindPrjTypeByPrjExt(const std::string& extension) const {
  for (CPrjType* type : m_prjTypes)
    if (kv::EqualsNoCase(type->GetProjectExtension(), extension)) return type;
  return nullptr;
}

bool CKVObjMgr::PrjTypesNeedInstallPath() const {
  return std::any_of(m_prjTypes.begin(), m_prjTypes.end(),
                     [](const CPrjType* t) { return t->GetInstallType() == 1 || t->GetInstallType() == 2; });
}

namespace {
// Brings a path into a form for comparing: forward slashes, normalized, lower case. The original
// spelling is lost.
std::string Slashed(std::string path) {
  std::replace(path.begin(), path.end(), '\\', '/');
  return kv::ToLower(NormalizePath(kv::ToLower(path)));
}

// Text files from other systems come in Windows-1252 and with CR LF line ends; a file
// larger than any text module is refused rather than read whole.
std::string ReadTextFile(const std::string& path) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  if (ec || size > kv::albums::kMaxItemXmlBytes) return {};
  kv::RegularFileStream in(path);
  std::string bytes(size_t(size), '\0');
  if (!in.read(bytes.data(), std::streamsize(bytes.size()))) return {};
  bytes = kv::TextFileToUtf8(bytes);
  std::string text;
  text.reserve(bytes.size());
  // Drops a CR only when an LF follows, so a lone one stays: "a\r\nb\rc" becomes "a\nb\rc".
  for (size_t i = 0; i < bytes.size(); ++i)
    if (bytes[i] != '\r' || i + 1 >= bytes.size() || bytes[i + 1] != '\n') text += bytes[i];
  return text;
}

// The entry is made with new and nothing here deletes it; that is up to whoever holds the list.
void AddSort(std::list<_tSORT_ALGORITHM*>& list, int id, unsigned label) {
  list.push_back(new _tSORT_ALGORITHM{id, kv::LoadString(label)});
}
}  // namespace

// Stores a path below one of the type's root folders as a relative url, and any other path as
// given. The roots follow the install type: 0 has the user's and the installed data folder, 1 the
// install path, 2 all three in that order. An absolute type folder is the only root. An owner the
// item already has is kept.
void CKVObjMgr::SetObjUrl(const CResType* type, CKVObj* obj, const std::string& path) const {
  if (!type || !obj) return;
  if (!obj->GetOwner()) obj->SetOwner(AsOwner());
  const std::string normal = Slashed(path);
  std::vector<std::filesystem::path> roots;
  const std::filesystem::path folder = type->FolderPath();
  if (folder.is_absolute()) {
    roots.push_back(folder);
  } else {
    if (type->GetInstallType() == 0 || type->GetInstallType() == 2) {
      roots.push_back(kv::UserDataFolder() / folder);
      roots.push_back(kv::InstalledDataFolder() / folder);
    }
    if ((type->GetInstallType() == 1 || type->GetInstallType() == 2) && !m_strInstallPath.empty())
      roots.push_back(std::filesystem::path(m_strInstallPath) / folder);
  }
  for (const auto& root : roots) {
    std::string base = Slashed(root.string());
    while (!base.empty() && base.back() == '/') base.pop_back();
    // The root must be followed by a slash and at least one more character: "/data/clip" accepts
    // "/data/clip/a.png" but not "/data/clipart/a.png". The length test comes first, so that the
    // later index stays inside the text.
    if (base.empty() || normal.size() <= base.size() + 1 || normal.compare(0, base.size(), base) != 0 ||
        normal[base.size()] != '/')
      continue;
    // The rest keeps its leading separator and is in lower case whatever the file's spelling:
    // "/data/clip/Sub/A.png" below "/data/clip" gives "\sub\a.png". Finding the file again
    // therefore needs a lookup that ignores case.
    std::string rel = normal.substr(base.size());
    std::replace(rel.begin(), rel.end(), '/', '\\');
    obj->SetUrl(rel);
    obj->SetRelativePath(true);
    // ResolveObjPath finds the type by comparing this very text, so both places must use the
    // folder in the same form.
    obj->SetTypeFolder(folder.string());
    return;
  }
  obj->SetUrl(path);
  obj->SetRelativePath(false);
}

// Makes a temporary item, without thumbnail, that the caller owns. Null comes back for a type that
// is not there, an empty url, a url that cannot be resolved or a type without an item class. The
// file itself need not exist, as ResolvePath may return an unchecked path.
std::unique_ptr<CKVObj> CKVObjMgr::CreateTypeItem(int resType, const std::string& url, bool relative) const {
  const CResType* type = FindResType(resType);
  if (!type || url.empty()) return nullptr;
  const std::string path = ResolvePath(type, url, relative);
  if (path.empty()) return nullptr;
  std::unique_ptr<CKVObj> made(CreateObjFromFile(type, false, false, path));
  if (made) made->SetPersistent(false);
  return made;
}

// The caller owns the new item. Types without an item class here, such as 9, 13 and 15, give null.
// A missing or unreadable file does not make the call fail: the item then simply lacks a
// thumbnail, text or checksum.
CKVObj* CKVObjMgr::CreateObjFromFile(const CResType* type, bool persistent, bool withThumbnail,
                                      const std::string& path) const {
  if (!type) return nullptr;
  CKVObj* obj = nullptr;
  // The ids here must agree with the album classes in FactoryFor and with the cases of
  // CreateThumbnail; a new kind of item needs an entry in each.
  switch (type->GetId()) {
    case 12: obj = new CTextKVObj; break;
    case 1: obj = new CStencilKVObj; break;
    case 0: obj = new CPictureKVObj; break;
    case 2: obj = new CMatKVObj; break;
    case 3: obj = new CClipartKVObj; break;
    case 6: obj = new CBackgroundKVObj; break;
    case 7: obj = new CQFFrameKVObj; break;
    case 11: obj = new CDPBackgroundKVObj; break;
    case 8: obj = new COutlineKVObj; break;
    default: return nullptr;
  }
  if (!persistent) obj->SetPersistent(false);
  SetObjUrl(type, obj, path);
  if (auto* text = dynamic_cast<CTextKVObj*>(obj)) text->SetText(ReadTextFile(path));
  // Leaving here also skips the XML name, the thumbnail name and the checksum.
  if (!withThumbnail) return obj;
  obj->SetThumbnail(CreateThumbnail(type, path, CSize(100, 100), RGB(255, 255, 255), 0).release());
  const size_t slash = path.find_last_of("\\/");
  const std::string name = slash == std::string::npos ? std::string() : path.substr(slash + 1);
  // The file's extension stays in both names, so that "rose.jpg" and "rose.png" do not collide:
  // the first gives "rose.jpg.xml" and "rose.jpg.thumb.bmp".
  obj->SetXmlName(name + ".xml");
  obj->SetThumbnailName(name + ".thumb.bmp");
  uint32_t crc = 0;
  // On failure the checksum stays 0, which CheckObjCrc accepts as unknown.
  if (CCrc32Static::FileCrc32(path, crc) == 0) obj->SetCrc(crc);
  return obj;
}

// Null without an extension manager, since it reads the pictures for each type handled here.
// `background` and `option` are passed on to it and have no effect for type 8, which is loaded and
// scaled here.
std::unique_ptr<CPictureInfo> CKVObjMgr::CreateThumbnail(const CResType* type, const std::string& path,
                                                         const CSize& size, COLORREF background, int option) const {
  if (!type || !m_pExtMgr) return nullptr;
  switch (type->GetId()) {
    case 0: case 1: case 2: case 3: case 6: case 7: case 11:
      return m_pExtMgr->CreateThumbnail(path, size, background, option, 1);
    case 8: {
      std::unique_ptr<CPictureInfo> mask;
      auto picture = m_pExtMgr->LoadFile(path, mask, 24);
      if (!picture || picture->GetWidth() <= 0 || picture->GetHeight() <= 0) return nullptr;
      // The smaller ratio keeps the proportions and fits both sides: 400 by 200 into 100 by 100
      // gives 0.25 and so 100 by 50.
      const float ratio = std::min(float(size.cx) / float(picture->GetWidth()), float(size.cy) / float(picture->GetHeight()));
      // A very flat picture would round down to nothing: 1000 by 5 at a ratio of 0.1 has a height
      // of 0.5, which is raised to 1.
      const CSize target(std::max(1, int(float(picture->GetWidth()) * ratio)),
                         std::max(1, int(float(picture->GetHeight()) * ratio)));
      return picture->Resize(target, true);
    }
    default:
      return nullptr;
  }
}

// Fills in the file size, dimensions and colour depth, normally just once: a size of -1 means not
// read yet, and `force` reads again. When the file cannot be read, the old values stay as they
// were.
bool CKVObjMgr::ReadObjFileInfo(CKVObj* obj, bool force) const {
  if (!obj) return false;
  if (!force && obj->GetFileSize() != -1) return true;
  const std::filesystem::path path = obj->GetFilePath();
  kv::PictureFileInfo info;
  std::error_code ec;
  const auto bytes = std::filesystem::file_size(path, ec);
  if (ec || !kv::GetPictureFileInfo(path, info)) return false;
  // A size beyond INT32_MAX is capped; a plain cast could turn negative and even give the -1 that
  // means not read yet.
  obj->SetFileSize(int32_t(std::min<uintmax_t>(bytes, INT32_MAX)));
  obj->SetSize(info.width, info.height);
  obj->SetBitsPerPixel(info.bitsPerPixel);
  return true;
}

std::string CKVObjMgr::GetFileFilter(int typeId, bool withAllPictures) const {
  // Builds one pair of label and pattern and closes the list with a second bar: the label "Text"
  // and "txt" give "Text (*.txt)|*.txt||".
  auto own = [](unsigned label, const char* ext) {
    return kv::Format("%s (*.%s)|*.%s|", kv::LoadString(label).c_str(), ext, ext) + "|";
  };
  switch (typeId) {
    case 0: case 1: case 2: case 3: case 6: case 7: case 11:
      return m_pExtMgr ? m_pExtMgr->GetOpenFilter(withAllPictures) : std::string();
    case 4: return own(61038, "tpl");
    case 5: return own(61039, "wtl");
    case 8: return kv::LoadString(61037);
    case 12: return own(61040, "txt");
    default: return {};
  }
}

// The ids have a meaning only for the kind of owner they were listed for: 1 is by author here but
// by title for an album, while 0 is the user's own order in both.
bool CKVObjMgr::FillSortAlgorithms(const CResType* owner, std::list<_tSORT_ALGORITHM*>& list) const {
  if (!owner) return true;
  AddSort(list, 2, 61030);
  AddSort(list, 1, 61031);
  AddSort(list, 0, 61032);
  return true;
}

bool CKVObjMgr::FillSortAlgorithms(const CKVAlbum* owner, std::list<_tSORT_ALGORITHM*>& list) const {
  if (!owner) return true;
  // A text album offers its text order under id 2, so the choice of label and id has to follow the
  // album's class.
  if (dynamic_cast<const CKVTextAlbum*>(owner)) {
    AddSort(list, 2, 61033);
  } else {
    AddSort(list, 1, 61030);
  }
  AddSort(list, 0, 61032);
  return true;
}

// An owner of any other class, or a null one, adds nothing, and the result is still true.
bool CKVObjMgr::FillSortAlgorithms(const CObject* owner, std::list<_tSORT_ALGORITHM*>& list) const {
  if (dynamic_cast<const CKVCategoryList*>(owner)) {
    AddSort(list, 1, 61034);
    AddSort(list, 2, 61035);
    AddSort(list, 3, 61036);
    AddSort(list, 0, 61032);
  } else if (dynamic_cast<const CKVCategory*>(owner) || dynamic_cast<const kv::TemplateAlbum*>(owner) ||
             (owner && std::string_view(owner->GetRuntimeClass()->m_lpszClassName) == "CXmlTplFamily")) {
    // Template families belong to the templates' library, known here by class name.
    AddSort(list, 1, 61034);
    AddSort(list, 0, 61032);
  }
  return true;
}

// Gives the type its albums that stand for a source such as a folder, a camera, a scanner or the
// internet, and fills type 9 with the user data and counter albums. The type's factory must be set
// by then.
void CKVObjMgr::LoadSpecialAlbums(CResType* type) {
  const int id = type->GetId();
  // May return null when the type makes no album object. The slot then gets null, which
  // GetTypeAlbums leaves out.
  auto titled = [&](unsigned title) {
    CKVAlbum* album = type->NewAlbumObject();
    if (album) album->SetTitle(kv::LoadString(title));
    return album;
  };
  auto hdd = [&](int folder) {
    auto* album = new CVirtualHDDAlbum(folder);
    album->SetOwner(this);
    type->SetHddAlbum(album);
  };
  switch (id) {
    case 0:
    case 6:
      hdd(39);
      type->SetUsbAlbum(titled(61050));
      type->SetTwainAlbum(titled(61052));
      if (CWIAMgr::IsWiaAvailable()) type->SetWiaAlbum(titled(61051));
      type->SetScannerAlbum(titled(61053));
      type->SetInternetAlbum(titled(61054));
      break;
    case 3:
    case 8:
      hdd(39);
      type->SetInternetAlbum(titled(61054));
      break;
    case 1:
    case 2:
    case 7:
      type->SetInternetAlbum(titled(61054));
      break;
    case 12:
      hdd(5);
      break;
    case 9:
      if (auto* users = dynamic_cast<CUserDataResType*>(type))
        for (unsigned title : {31550u, 31551u, 61504u, 61522u}) {
          auto* album = new CUserDataAlbum;
          album->SetTitle(kv::LoadString(title));
          album->SetResTypeId(9);
          album->SetOwner(this);
          // Without a source of user data the album is added all the same, only without entries
          // from it.
          if (const auto* source = kv::albums::GetUserDataSource()) kv::albums::FillUserDataAlbum(*album, *source);
          users->AddUserDataAlbum(album);
        }
      if (auto* users = dynamic_cast<CUserDataResType*>(type)) {
        auto* counters = new CCounterTypeAlbum;
        counters->SetTitle(kv::LoadString(65526));
        counters->SetResTypeId(9);
        counters->SetOwner(this);
        counters->AddDefaultTypes();
        users->AddCounterTypeAlbum(counters);
      }
      break;
    default:
      break;
  }
}

// Appends albums according to `mode`: 0 gives just the hard disk album, and that only for types 0
// and 11; 2 gives the special albums followed by the type's own; any other value gives the type's
// own alone. The albums stay the property of the type.
void CKVObjMgr::GetTypeAlbums(CResType* type, std::list<CKVAlbum*>& list, int mode) const {
  if (!type) return;
  const int id = type->GetId();
  // Slots may be empty, for example the WIA one where WIA is not available, and null must not get
  // into the list.
  auto add = [&](CKVAlbum* album) {
    if (album) list.push_back(album);
  };
  if (mode == 0) {
    if (id == 0 || id == 11) add(type->GetHddAlbum());
    return;
  }
  if (mode == 2) {
    switch (id) {
      case 0:
      case 6:
        for (auto slot : {CResType::kHdd, CResType::kUsb, CResType::kTwain, CResType::kWia, CResType::kScanner,
                          CResType::kInternet})
          add(type->GetSpecialAlbum(slot));
        break;
      case 1:
      case 3:
      case 8:
        add(type->GetHddAlbum());
        add(type->GetInternetAlbum());
        break;
      case 2:
      case 7:
      case 11:
        add(type->GetInternetAlbum());
        break;
      case 12:
        add(type->GetHddAlbum());
        break;
      case 9:
        if (auto* users = dynamic_cast<CUserDataResType*>(type))
          for (CKVAlbum* album : users->GetUserDataAlbumList()) add(album);
        break;
      default:
        break;
    }
  }
  // Types 11 and 15 end here, so the albums in their own list are not reported in any mode.
  if (id == 11 || id == 15) return;
  for (CKVAlbum* album : type->GetAlbumList()) add(album);
}

int CKVObjMgr::GetPrjTypeTemplateCount(const CPrjType* type, bool blankPaper) const {
  return type ? type->GetTemplateCount(blankPaper) : 0;
}

// With `save` off a caller can add several templates and write them once at the end. A false
// result with `save` on may mean that the template was added in memory but not stored.
bool CKVObjMgr::AddOwnTemplate(CKVCategory* category, const std::string& path, bool save) const {
  if (!category) return false;
  category->AddOwnTemplate(path);
  if (!save) return true;
  CPrjType* type = category->GetPrjType();
  return type && type->SaveUserCategoryData();
}

bool CKVObjMgr::AddOwnProject(CKVCategory* category, const std::string& path, bool save) const {
  if (!category || path.empty()) return false;
  // A project saved again under its old name is listed already; that is no failure.
  category->AddOwnTemplate(path);
  if (!save) return true;
  CPrjType* type = category->GetPrjType();
  return type && type->SaveUserCategoryData();
}

// Lists the places where the file may lie, the data folders before the install path, without
// checking that it is there. The list is empty for a null type, a name that leaves the type's
// folder, an install type outside 0 to 2, or type 1 without an install path.
std::vector<std::filesystem::path> CKVObjMgr::ResCandidates(const CResType* type, const std::string& name) const {
  namespace fs = std::filesystem;
  std::vector<fs::path> found;
  if (!type) return found;
  std::string rel = name;
  std::replace(rel.begin(), rel.end(), '\\', '/');
  while (!rel.empty() && rel.front() == '/') rel.erase(rel.begin());
  // A name from a document must not climb out of the type's folder.
  const fs::path relative = fs::path(rel).lexically_normal();
  // The dots inside the name are folded first, so "a/../b.png" passes as "b.png", while
  // "a/../../b.png" becomes "../b.png" and is refused.
  if (relative.empty() || relative.is_absolute() || *relative.begin() == "..") return found;
  const fs::path folder = type->FolderPath();
  auto program = [&] {
    return folder.is_absolute() ? kv::ResolveCaseInsensitive(folder / relative)
                                : kv::DataPathForReading(folder / relative);
  };
  // With an absolute type folder the install path only has to be set; it does not become part of
  // the path.
  auto medium = [&]() -> fs::path {
    if (m_strInstallPath.empty()) return {};
    if (folder.is_absolute()) return kv::ResolveCaseInsensitive(folder / relative);
    return kv::ResolveCaseInsensitive(fs::path(m_strInstallPath) / folder / relative);
  };
  switch (type->GetInstallType()) {
    case 0: found.push_back(program()); break;
    case 1: found.push_back(medium()); break;
    case 2: found.push_back(program()); found.push_back(medium()); break;
    default: break;
  }
  // Takes out the empty path that `medium` gives without an install path, so that ResolvePath can
  // use the last entry of any list that is not empty.
  std::erase_if(found, [](const fs::path& p) { return p.empty(); });
  return found;
}

// Without `resolve` the name already is a path and comes back unchanged. An empty result means
// there is no candidate at all; a filled one may still name a file that does not exist.
std::string CKVObjMgr::ResolvePath(const CResType* type, const std::string& name, bool resolve) const {
  if (!resolve) return name;
  const auto candidates = ResCandidates(type, name);
  if (candidates.empty()) return {};
  std::error_code ec;
  // Install type 2 takes the program's copy when there is one, else the medium's unchecked.
  for (const auto& candidate : candidates)
    if (std::filesystem::is_regular_file(candidate, ec)) return candidate.string();
  return candidates.back().string();
}

// Unlike ResolvePath, this returns a path only when the file was found. The path is tried as given
// first and then as a name below the type's folder; with a null type only the first try counts.
std::string CKVObjMgr::LocateResFile(const CResType* type, const std::string& path) const {
  std::error_code ec;
  if (!path.empty() && std::filesystem::is_regular_file(path, ec)) return path;
  for (const auto& candidate : ResCandidates(type, path))
    if (std::filesystem::is_regular_file(candidate, ec)) return candidate.string();
  return {};
}

// Finds a project type's file by install type and returns an empty text when it is not there; only
// the default case returns its path without that check.
std::string CKVObjMgr::PrjTypeFile(const std::string& name, const CPrjType* type, const std::string& extension) const {
  if (!type) return {};
  // No separator is put around the type's data path, so the parts have to bring their own.
  const std::string rel = m_strDataPath + type->GetDataPath() + name + "." + extension;
  const std::filesystem::path program = kv::DataFileForReading(rel);
  std::error_code ec;
  const bool inProgram = !program.empty() && std::filesystem::exists(program, ec);
  auto onMedium = [&]() -> std::string {
    if (m_strInstallPath.empty()) return {};
    const std::filesystem::path path = kv::ResolveCaseInsensitive(std::filesystem::path(m_strInstallPath) / kv::DataFileRelative(rel));
    return std::filesystem::exists(path, ec) ? path.string() : std::string();
  };
  switch (type->GetInstallType()) {
    case 0: return inProgram ? program.string() : std::string();
    case 1: return onMedium();
    case 2: return inProgram ? program.string() : onMedium();
    default: return program.string();  // no install type given: the program's own, unchecked
  }
}

// With `nameIsPath` the name comes back unchecked, even for a null type.
std::string CKVObjMgr::GetTemplateFilePath(const std::string& name, const CPrjType* type, bool nameIsPath) const {
  if (nameIsPath) return name;
  return type ? PrjTypeFile(name, type, type->GetTemplateExtension()) : std::string();
}

std::string CKVObjMgr::GetTplFamilyFilePath(const std::string& name, const CPrjType* type) const {
  return type ? PrjTypeFile(name, type, type->GetFamilyExtension()) : std::string();
}

// Writes a small document that holds just the folder and the name. GetTplFamilyFilePath looks for
// the same file when given the folder, a backslash and the name as its `name`.
bool CKVObjMgr::WriteTplFamilyFile(const CPrjType* type, const std::string& folder, const std::string& name) const {
  if (!type) return false;
  const std::filesystem::path path =
      kv::DataFileForWriting(m_strDataPath + type->GetDataPath() + folder + "\\" + name + "." + type->GetFamilyExtension());
  if (path.empty()) return false;
  XmlDocument doc;
  if (!CreateXmlDocument(doc) || !InitXmlDocument(doc, "tpl_family", "ISO-8859-2")) return false;
  XmlElement root = GetRootElement(doc);
  SetAttribute(root, "folder", folder);
  SetAttribute(root, "name", name);
  return SaveXmlDocument(doc, path.string());
}

// The occasions are appended in the order of DataArchives, the user's archives first. The list is
// not cleared, so call this once per manager.
bool CKVObjMgr::LoadOccasions() {
  for (const auto& archive : DataArchives(m_strDataPath + m_strOccasionsPath))
    m_occasions.push_back(new COccasion(archive.string(), this));
  return true;
}

std::string CKVObjMgr::GetOccasionDatFilePath(const COccasion* occasion) const {
  if (!occasion || occasion->GetDatFile().empty()) return {};
  // SavePrjTypesXml writes to the same relative path; the two have to be changed together.
  return kv::DataFileForReading(m_strDataPath + m_strOccasionsPath + "\\" + occasion->GetDatFile()).string();
}

// Hands the occasion the manager's project types, so LoadPrjTypes must have run before.
void CKVObjMgr::ResetOccasionPrjTypes(COccasion* occasion) const {
  if (occasion) occasion->ResetPrjTypes(m_prjTypes);
}

// The document is complete before anything is saved, so an entry that cannot be turned into XML
// leaves the stored file untouched.
bool CKVObjMgr::SavePrjTypesXml(const COccasion* occasion) const {
  if (!occasion || occasion->GetDatFile().empty()) return false;
  const std::filesystem::path path =
      kv::DataFileForWriting(m_strDataPath + m_strOccasionsPath + "\\" + occasion->GetDatFile());
  if (path.empty()) return false;
  XmlDocument doc;
  if (!CreateXmlDocument(doc) || !InitXmlDocument(doc, "PRJTYPES", "ISO-8859-2")) return false;
  XmlElement root = GetRootElement(doc);
  long index = 0;
  for (const COccPrjType* entry : occasion->GetPrjTypes()) {
    XmlElement element = entry->WriteXml(doc);
    if (!element || !AddChild(root, element, index++)) return false;
  }
  return SaveXmlDocument(doc, path.string());
}

// Makes one layout album for each template album of the category and appends it to `list`, whose
// holder has to delete it. The templates are not opened: a layout gets just the path, the
// category, the side and `unitId` as its page index.
void CKVObjMgr::BuildLayoutAlbums(CKVCategory* category, int unitId, int sideIndex, std::list<CKVAlbum*>& list) const {
  if (!category) return;
  for (const auto& templates : category->GetAlbumList()) {
    if (!templates) continue;
    auto* album = new CKVLayoutAlbum;
    album->SetTitle(templates->GetName());
    album->SetResTypeId(15);
    // The manager does not own these albums. Being attached, they are told through DropOwner when
    // the manager goes before them.
    album->SetOwner(AsOwner());
    for (const std::string& path : templates->GetTemplatePaths()) {
      auto* layout = new CKVLayout;
      layout->SetTemplateName(path);
      layout->SetCategory(category);
      layout->SetPageIndex(unitId);
      layout->SetSideIndex(sideIndex);
      album->AppendObj(layout);
    }
    list.push_back(album);
  }
}

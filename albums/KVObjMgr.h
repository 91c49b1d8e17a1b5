#pragma once
// The one manager of the album system: the resource types built from the profile, the
// services that turn album items into files, and two small first-in-first-out caches of
// loaded item data and loaded album item lists.
#include <filesystem>
#include <list>
#include <memory>
#include <string>
#include <unordered_set>

#include "albums/KVAlbum.h"
#include "albums/KVObj.h"
#include "albums/KVObjOwner.h"
#include "albums/Occasion.h"
#include "albums/ResType.h"
#include "document/ProductServices.h"
#include "platform/GdiTypes.h"

class CPrjType;
class CKVCategory;
class CExtMgr;
class CObject;
class CPictureInfo;

// A sort choice offered for the children of a container; id 0 is the user's own order.
struct _tSORT_ALGORITHM {
  int id = 0;
  std::string label;
};

namespace kv {
class SettingsStore;
class AlbumItemSource;
class StencilItemSource;
class SideResources;
namespace albums {
class PageItemSource;
class StencilAlbumItemSource;
class AlbumSideResources;
}  // namespace albums
}  // namespace kv

// The manager owns the albums it makes and the items they load (see KVObjOwner.h): each
// answers to its own manager, whichever other manager is alive. Each manager has its own
// item sources and side resources, bound to it; the newest manager alive installs its
// services as the program's, and when it goes the one before it takes over again.
class CKVObjMgr : public kv::ProductServices, public CKVObjOwner {
 public:
  // Reads the profile of `settings` (the program's store when null). Values the profile
  // lacks come from the defaults file ("DefaultSettings.ini" of the installed data when
  // the program's store is used).
  explicit CKVObjMgr(kv::SettingsStore* settings = nullptr, std::filesystem::path defaults = {});
  ~CKVObjMgr() override;
  CKVObjMgr(const CKVObjMgr&) = delete;
  CKVObjMgr& operator=(const CKVObjMgr&) = delete;
  // The newest manager alive, or null.
  static CKVObjMgr* Instance();
  // The manager an item answers to: its owner when that is a manager, else the program's
  // (null when none is running).
  static CKVObjMgr* Of(const CKVObj* obj);

  // Builds the resource types in their fixed order; kinds without install type are absent.
  bool LoadResTypes();
  bool IsAuthoringMode() const override { return m_bAuthoring; }
  // The data path in data-file form ("\Daten"), empty when the data lie in the program folder.
  std::string GetDataPath() const override { return m_strDataPath; }
  const std::string& GetInstallPath() const { return m_strInstallPath; }
  // Relative to the data folders ("\Daten"); empty when the data lie directly there.
  const std::string& GetDataPathPart() const { return m_strDataPath; }
  bool ResTypesNeedInstallPath() const;

  CResType* FindResType(int id) const override;
  std::vector<int> GetResTypeIds() const override;
  void GetAlbumList(CResType& type, std::vector<CKVAlbum*>& albums) const override;
  CKVAlbum* FindAlbumByTitle(CResType& type, const std::string& title) const override;
  void GetUserAlbums(CResType& type, std::vector<CKVAlbum*>& albums) const override;

  // Project types: one per archive in the types folder (installed and the user's own).
  bool LoadPrjTypes();
  const std::list<CPrjType*>& GetPrjTypeList() const { return m_prjTypes; }
  int GetPrjTypeCount() const { return int(m_prjTypes.size()); }
  CPrjType* FindPrjType(int id) const override;
  // This manager's own, bound to it.
  kv::SideResources* GetSideResources() const override;
  kv::AlbumItemSource* GetAlbumItemSource() const override;
  kv::StencilItemSource* GetStencilItemSource() const override;
  // The project type whose templates or projects carry this extension (without dot).
  CPrjType* FindPrjTypeByTplExt(const std::string& extension) const;
  CPrjType* FindPrjTypeByPrjExt(const std::string& extension) const;
  bool PrjTypesNeedInstallPath() const;
  int GetPrjTypeTemplateCount(const CPrjType* type, bool blankPaper) const;
  // Adds the template to the category's own templates; with `save` the type's user file
  // is written and its result returned.
  bool AddOwnTemplate(CKVCategory* category, const std::string& path, bool save) const;
  // Adds a saved project to the category's own projects, which the category keeps with its
  // own templates; with `save` the type's user file is written and its result returned. A
  // project listed already counts as added.
  bool AddOwnProject(CKVCategory* category, const std::string& path, bool save) const;
  // The full path of a template or template-family file of the type; "" where the
  // installation lacks it. A name that is a path already comes back unchanged.
  std::string GetTemplateFilePath(const std::string& name, const CPrjType* type, bool nameIsPath) const;
  std::string GetTplFamilyFilePath(const std::string& name, const CPrjType* type) const;
  // Writes a template-family file into the user's data folder.
  bool WriteTplFamilyFile(const CPrjType* type, const std::string& folder, const std::string& name) const;
  // Occasions: one per archive in the occasions folder (installed and the user's own).
  bool LoadOccasions();
  const COccasionList& GetOccasionList() const { return m_occasions; }
  // The occasion's data file to read (the user's copy first); "" for no occasion, an
  // occasion without data file or a name that leaves the data folder.
  std::string GetOccasionDatFilePath(const COccasion* occasion) const;
  // Builds the occasion's project-type tree anew from all project types.
  void ResetOccasionPrjTypes(COccasion* occasion) const;
  // Writes the occasion's data file into the user's data folder.
  bool SavePrjTypesXml(const COccasion* occasion) const;
  // Makes the occasion's project-type entries anew from the templates; the old entries go.
  void RebuildOccasion(COccasion* occasion) const {
    if (occasion) occasion->RebuildPrjTypes(this);
  }
  CResType* GetResTypeAt(int index) const;
  void GetResTypes(std::list<CResType*>& types) const;
  CResType* GetAlbumResType(const CKVAlbum* album) const;
  const std::list<CKVAlbum*>* GetTypeAlbumList(CResType* type) const;
  // The first album of the type that lists an item of `url` (CKVAlbum::ListsUrl), or null;
  // `title`, when given, receives the title the album gives that item.
  CKVAlbum* FindAlbumListing(int resType, const std::string& url, std::string* title = nullptr) const;
  // Mode 0 the hard-disk album of photos and design papers, 1 the ordinary albums, 2 the
  // special albums followed by the ordinary ones. Layout albums are not built here.
  void GetTypeAlbums(CResType* type, std::list<CKVAlbum*>& list, int mode) const;
  // The layout albums of the category, one per template album (titled with its name), each
  // with a layout item per template naming the category, `unitId` as its page and
  // `sideIndex` as its side (the side being edited: a back side is laid out from the
  // templates' back sides). The caller owns the albums and they own their items. Families
  // kept only as stored records yield their single templates; the catalogue's albums every
  // template of every family.
  void BuildLayoutAlbums(CKVCategory* category, int unitId, int sideIndex, std::list<CKVAlbum*>& list) const;

  bool CreateAlbum(CResType* type, const std::string& title, bool userAlbum);
  bool DeleteAlbum(CKVAlbum* album);
  CKVAlbum* DuplicateAlbum(CKVAlbum* album);
  std::string GetAlbumPath(const CKVAlbum* album) const;
  // Loads the album's items and keeps it among the loaded albums; an album without owner
  // becomes this manager's. An album of another manager is loaded but not kept.
  bool LoadAlbumObjects(CKVAlbum* album, LoadProgressCallback callback, void* argument);

  bool ReleaseObj(CKVObj* obj);
  // ReleaseObj of the item's manager (see Of); without one a temporary item is deleted all
  // the same.
  static void ReleaseItem(CKVObj* obj);
  // Loads the item's data and keeps it among the loaded items, like LoadAlbumObjects.
  bool LoadObjData(CKVObj* obj);
  const std::list<CKVObj*>& GetLoadedObjList() const { return m_loadedObjs; }
  const std::list<CKVAlbum*>& GetLoadedAlbumList() const { return m_loadedAlbums; }
  // Takes an item or album out of the caches; called before either is deleted.
  void ForgetObj(const CKVObj* obj);
  void ForgetAlbum(const CKVAlbum* album);
  bool CheckObjCrc(const CKVObj* obj) const;

  void AttachObj(CKVObj* obj) override;
  void DetachObj(CKVObj* obj) override;
  void AttachAlbum(CKVAlbum* album) override;
  void DetachAlbum(CKVAlbum* album) override;
  bool LoadAlbum(CKVAlbum* album) override { return LoadAlbumObjects(album, nullptr, nullptr); }
  // Items of types whose files lie on the install medium resolve their urls there.
  std::string ResolveObjPath(const CKVObj& obj) const override;

  // The picture plug-ins that make thumbnails and read pictures (not owned).
  void SetExtMgr(const CExtMgr* extMgr) { m_pExtMgr = extMgr; }
  const CExtMgr* GetExtMgr() const { return m_pExtMgr; }
  // Stores the file as the item's url: relative to the type's folder when it lies there
  // (lower case, beginning with a backslash), else the unchanged path.
  void SetObjUrl(const CResType* type, CKVObj* obj, const std::string& path) const;
  std::string GetObjUrl(const CKVObj* obj) const { return obj ? obj->GetUrl() : std::string(); }
  std::string GetObjFilePath(const CKVObj* obj) const { return obj ? obj->GetFilePath() : std::string(); }
  // The full path of a file of the type: `name` unchanged unless `resolve`; else the
  // relative name joined to the type's folder by its install type (0 the data folders,
  // the user's copy first; 1 the install path; 2 the data folders when the file is there,
  // else the install path). "" for an unknown install type or no type.
  std::string ResolvePath(const CResType* type, const std::string& name, bool resolve) const;
  // A path of the type that exists: the path itself when a file is there, else the first
  // existing candidate by install type; "" when there is none.
  std::string LocateResFile(const CResType* type, const std::string& path) const;
  // A new temporary item of the kind of the type of that id for a url (resolved against
  // the type's folder when relative), its data not loaded; null without type or file name.
  std::unique_ptr<CKVObj> CreateTypeItem(int resType, const std::string& url, bool relative) const;
  // A new item of the type's kind for a picture or text file; the caller owns it.
  CKVObj* CreateObjFromFile(const CResType* type, bool persistent, bool withThumbnail, const std::string& path) const;
  std::unique_ptr<CPictureInfo> CreateThumbnail(const CResType* type, const std::string& path, const CSize& size,
                                                COLORREF background, int option) const;
  bool ReadObjFileInfo(CKVObj* obj, bool force) const;
  std::string GetFileFilter(int typeId, bool withAllPictures) const;
  bool FillSortAlgorithms(const CResType* owner, std::list<_tSORT_ALGORITHM*>& list) const;
  bool FillSortAlgorithms(const CKVAlbum* owner, std::list<_tSORT_ALGORITHM*>& list) const;
  bool FillSortAlgorithms(const CObject* owner, std::list<_tSORT_ALGORITHM*>& list) const;

  static constexpr int kLoadedAlbumsLimit = 5;
  static constexpr int kLoadedObjsLimit = 20;

 private:
  // The candidates for a relative name of the type, in the order the install type tries them.
  std::vector<std::filesystem::path> ResCandidates(const CResType* type, const std::string& name) const;
  std::string PrjTypeFile(const std::string& name, const CPrjType* type, const std::string& extension) const;
  void LoadSpecialAlbums(CResType* type);
  std::string ProfileString(const std::string& name) const;
  int ProfileInt(const std::string& name, int defaultValue) const;
  // This manager as the owner that const members hand to the items they make.
  CKVObjOwner* AsOwner() const { return const_cast<CKVObjMgr*>(this); }
  // Makes this manager's services the program's; null for none.
  static void InstallServices(CKVObjMgr* manager);

  const CExtMgr* m_pExtMgr = nullptr;
  kv::SettingsStore& m_settings;
  std::filesystem::path m_defaults;
  std::list<CResType*> m_resTypes;
  std::list<CPrjType*> m_prjTypes;
  std::string m_strTypesPath;
  std::string m_strOccasionsPath;
  COccasionList m_occasions;
  bool m_bAuthoring = true;
  std::list<CKVAlbum*> m_loadedAlbums;
  std::list<CKVObj*> m_loadedObjs;
  // Everything that names this manager as its owner.
  std::unordered_set<CKVObj*> m_attachedObjs;
  std::unordered_set<CKVAlbum*> m_attachedAlbums;
  std::string m_strDataPath;
  std::string m_strInstallPath;
  std::unique_ptr<kv::albums::PageItemSource> m_pageItems;
  std::unique_ptr<kv::albums::StencilAlbumItemSource> m_stencilItems;
  std::unique_ptr<kv::albums::AlbumSideResources> m_sideResources;
};

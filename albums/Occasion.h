#pragma once
// Occasions (a birthday, a wedding, Christmas ...): one ZIP archive each in the occasions
// folder, with an "index.xml" describing the occasion and four preview pictures, and one
// data file naming the project types, categories, template albums and families that hold
// templates for it. A family entry may list only some templates of its family.
//
// The entries name the catalogue by ids, names and paths; the template catalogue, which
// lies above this library, installs the link through which they find the real albums and
// families and build the tree from the templates' subjects.
#include <array>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "foundation/StringHelpers.h"
#include "foundation/Xml.h"
#include "platform/Archive.h"
#include "platform/GdiTypes.h"

class CKVCategory;
class CKVObjMgr;
class COccasion;
class COccCategory;
class COccPrjType;
class COccTplAlbum;
class COccTplFamily;
class CPictureInfo;
class CPrjType;
class CUser;
class CXmlProject;
class CXmlTplFamily;

namespace kv {
class TemplateAlbum;
}

// What the entries need of the template catalogue.
class COccTemplateLink {
 public:
  virtual ~COccTemplateLink() = default;
  // An album entry of the album's families that hold templates for the occasion; null
  // when none does. The caller owns it.
  virtual COccTplAlbum* CreateOccasionAlbum(kv::TemplateAlbum& album, COccasion& occasion) const = 0;
  // Adds to each category entry an album entry of this album and spreads the families'
  // templates over them by the occasion of each entry.
  virtual void AddToOccasionCategories(kv::TemplateAlbum& album,
                                       const std::vector<COccCategory*>& categories) const = 0;
  virtual CXmlTplFamily* FindFamilyByPath(kv::TemplateAlbum& album, const std::string& path) const = 0;
  virtual std::string GetMasterPath(const CXmlTplFamily& family) const = 0;
  virtual std::string GetFullPath(const CXmlTplFamily& family, const std::string& templatePath) const = 0;
  virtual std::string GetPath(const CXmlTplFamily& family) const = 0;
  virtual std::string GetFolder(const CXmlTplFamily& family) const = 0;
  virtual CSize GetPageSize(const CXmlTplFamily& family) const = 0;
  virtual std::unique_ptr<CXmlProject> LoadMasterProject(const CXmlTplFamily& family) const = 0;
  // The family's master template rendered into a new picture of that size.
  virtual std::unique_ptr<CPictureInfo> CreatePreview(const CXmlTplFamily& family, int sheet, int side,
                                                      const CSize& size, const CUser* user) const = 0;
  // A template file of the category rendered the same way.
  virtual std::unique_ptr<CPictureInfo> CreateTemplatePreview(CKVCategory& category, const std::string& fullPath,
                                                              int sheet, int side, const CSize& size,
                                                              const CUser* user) const = 0;
};

// Installed by the template catalogue at start; null removes it. Without a link the entries
// find no families and the tree is built without albums.
void SetOccTemplateLink(const COccTemplateLink* link);
const COccTemplateLink* GetOccTemplateLink();

// One family of an album entry; with its own list it stands only for those templates.
class COccTplFamily : public CObject {
  DECLARE_DYNAMIC(COccTplFamily)

 public:
  COccTplFamily() = default;
  explicit COccTplFamily(const std::string& path) : m_strPath(path) {}

  COccTplAlbum* GetAlbum() const { return m_pAlbum; }
  void SetAlbum(COccTplAlbum* album) { m_pAlbum = album; }
  std::string GetPath() const { return m_strPath; }
  void SetPath(const std::string& path) { m_strPath = path; }
  bool HasCustomTplList() const { return m_bCustomTplList; }
  void SetCustomTplList(bool custom) { m_bCustomTplList = custom; }
  const StringList& GetCustomTemplateList() const { return m_templates; }
  int GetCustomTemplateCount() const { return int(m_templates.size()); }
  void AddCustomTemplate(const std::string& path) { m_templates.push_back(path); }

  // "family" with "path", "customTplList" and, with the flag, the list.
  XmlElement WriteXml(const XmlDocument& doc) const;
  void ReadXml(const XmlElement& element);

  // The real family through album, category and project type; null at any missing link.
  CXmlTplFamily* FindFamily() const;
  // The first own template, or the family's master; empty without either.
  std::string GetMasterPath() const;
  std::string GetFullPath(const std::string& templatePath) const;
  std::string GetFamilyPath() const;
  std::string GetFamilyFolder() const;
  CSize GetPageSize() const;
  std::unique_ptr<CXmlProject> LoadMasterProject() const;
  std::unique_ptr<CPictureInfo> CreatePreview(int sheet, int side, const CSize& size, const CUser* user) const;
  std::unique_ptr<CPictureInfo> CreatePreviewEx(int sheet, int side, const CSize& size, const CUser* user) const;

 private:
  std::string m_strPath;
  COccTplAlbum* m_pAlbum = nullptr;
  bool m_bCustomTplList = false;
  StringList m_templates;
};

using COccTplFamilyList = std::list<COccTplFamily*>;

// A template album of a category, by name; owns its family entries.
class COccTplAlbum : public CObject {
  DECLARE_DYNAMIC(COccTplAlbum)

 public:
  COccTplAlbum() = default;
  explicit COccTplAlbum(const std::string& name) : m_strName(name) {}
  ~COccTplAlbum() override;
  COccTplAlbum(const COccTplAlbum&) = delete;
  COccTplAlbum& operator=(const COccTplAlbum&) = delete;

  COccCategory* GetCategory() const { return m_pCategory; }
  void SetCategory(COccCategory* category) { m_pCategory = category; }
  std::string GetName() const { return m_strName; }
  void SetName(const std::string& name) { m_strName = name; }
  COccTplFamilyList& GetFamilies() { return m_families; }
  const COccTplFamilyList& GetFamilies() const { return m_families; }
  int GetFamilyCount() const { return int(m_families.size()); }
  // Takes ownership; null is ignored.
  void AddFamily(COccTplFamily* family);
  // The album of the real category with this name (no case), or null.
  kv::TemplateAlbum* FindTplAlbum() const;
  XmlElement WriteXml(const XmlDocument& doc) const;
  void ReadXml(const XmlElement& element);

 private:
  COccCategory* m_pCategory = nullptr;
  std::string m_strName;
  COccTplFamilyList m_families;
};

using COccTplAlbumList = std::list<COccTplAlbum*>;

// A category of a project type that holds templates for an occasion; owns its albums.
class COccCategory : public CObject {
  DECLARE_DYNAMIC(COccCategory)

 public:
  explicit COccCategory(int id = -1) : m_nId(id) {}
  ~COccCategory() override;
  COccCategory(const COccCategory&) = delete;
  COccCategory& operator=(const COccCategory&) = delete;

  int GetId() const { return m_nId; }
  void SetId(int id) { m_nId = id; }
  COccPrjType* GetPrjType() const { return m_pPrjType; }
  void SetPrjType(COccPrjType* type) { m_pPrjType = type; }
  COccTplAlbumList& GetAlbums() { return m_albums; }
  const COccTplAlbumList& GetAlbums() const { return m_albums; }
  int GetAlbumCount() const { return int(m_albums.size()); }
  // Takes ownership; null is ignored.
  void AddAlbum(COccTplAlbum* album);
  // The category with this id in the owning entry's project type, or null.
  CKVCategory* FindCategory() const;
  std::string GetName() const;
  int GetFamilyCount() const;
  // Drops the album entries without families.
  void PruneAlbums();
  // "category" with "id" and "albums".
  XmlElement WriteXml(const XmlDocument& doc) const;
  void ReadXml(const XmlElement& element);

 private:
  int m_nId = -1;
  COccPrjType* m_pPrjType = nullptr;
  COccTplAlbumList m_albums;
};

using COccCategoryList = std::list<COccCategory*>;

// The entry of one project type in an occasion's tree; owns its category entries.
class COccPrjType : public CObject {
  DECLARE_DYNAMIC(COccPrjType)

 public:
  COccPrjType() = default;
  COccPrjType(int id, COccasion* occasion) : m_nId(id), m_pOccasion(occasion) {}
  ~COccPrjType() override;
  COccPrjType(const COccPrjType&) = delete;
  COccPrjType& operator=(const COccPrjType&) = delete;

  int GetId() const { return m_nId; }
  void SetId(int id) { m_nId = id; }
  COccasion* GetOccasion() const { return m_pOccasion; }
  void SetOccasion(COccasion* occasion) { m_pOccasion = occasion; }
  const COccCategoryList& GetCategories() const { return m_categories; }
  // Takes ownership and sets the entry's owner; null is ignored.
  void AddCategory(COccCategory* category);
  // The project type of the entry's id, from the manager of its occasion (see
  // COccasion::GetManager).
  CPrjType* FindPrjType() const;
  std::string GetName() const;
  // Drops the album entries without families, then the category entries without albums.
  void Prune();
  // "prjtype" with "id" and "categories"; the caller attaches it.
  XmlElement WriteXml(const XmlDocument& doc) const;
  void ReadXml(const XmlElement& element);

 private:
  int m_nId = -1;
  COccasion* m_pOccasion = nullptr;
  COccCategoryList m_categories;
};

using COccPrjTypeList = std::list<COccPrjType*>;

class COccasion : public CObject {
  DECLARE_DYNAMIC(COccasion)

 public:
  COccasion();
  // Reads the archive's "index.xml"; when that succeeds, the occasion's data file.
  // The tree is read through `manager`, the program's one when null.
  explicit COccasion(const std::string& path, const CKVObjMgr* manager = nullptr);
  ~COccasion() override;
  COccasion(const COccasion&) = delete;
  COccasion& operator=(const COccasion&) = delete;

  // False when the archive or its "index.xml" cannot be read.
  bool Load();
  // Writes a new "index.xml" into the archive; every other entry stays. An occasion of the
  // installed data is copied into the user's data folder first and saved there (the path
  // follows). False when the archive is missing or cannot be written.
  bool Save();
  // The manager that read the occasion, else the program's.
  const CKVObjMgr* GetManager() const;
  // Empties the tree and reads it from the data file; a missing or damaged file leaves it
  // empty. Always true.
  bool LoadPrjTypes(const CKVObjMgr* manager = nullptr);
  void ClearPrjTypes();
  // The tree made anew from the templates of the types' blank-paper categories.
  void RebuildPrjTypes(const CKVObjMgr* manager = nullptr);
  // The tree made anew with an entry for each project type the maker gives one for.
  void ResetPrjTypes(const std::list<CPrjType*>& types);
  // Appends a project type entry and becomes its owner; null is ignored.
  void AddPrjType(COccPrjType* entry);

  const COccPrjTypeList& GetPrjTypes() const { return m_prjTypes; }
  std::string GetPath() const { return m_strPath; }
  void SetPath(const std::string& path) { m_strPath = path; }
  std::string GetName() const { return m_strName; }
  void SetName(const std::string& name) { m_strName = name; }
  int GetId() const { return m_nId; }
  void SetId(int id) { m_nId = id; }
  std::string GetVersion() const { return m_strVersion; }
  void SetVersion(const std::string& version) { m_strVersion = version; }
  std::string GetPreviewFile() const { return m_strPreviewFile; }
  void SetPreviewFile(const std::string& name) { m_strPreviewFile = name; }
  // The data file's name, joined to the occasions folder after a backslash.
  std::string GetDatFile() const { return m_strDatFile; }
  void SetDatFile(const std::string& name) { m_strDatFile = name; }

  // Split at ";" and "," into trimmed, non-empty keywords.
  void SetKeywords(const std::string& text);
  // The keywords joined with ";".
  std::string GetKeywords() const;
  const StringList& GetKeywordList() const { return m_keywords; }
  // True when the subject, split at ",", ";" and "-", holds one of the keywords as a
  // whole piece (no case).
  bool MatchesSubject(const std::string& subject) const;

  // The picture for the state, the normal one when that state has none; null when the
  // normal one is missing too. The occasion keeps it.
  CPictureInfo* GetPreview(bool selected, bool hover) const;
  CPictureInfo* GetPreviewBitmap() const { return m_previews[0].get(); }
  // A copy without the tree.
  std::unique_ptr<COccasion> Clone() const;
  void CopyFrom(const COccasion& other);

  // Makes the entry of a project type for an occasion, or null when the type holds no
  // templates for it. The template catalogue installs the maker that knows the templates;
  // without one every type with blank-paper categories gets an entry holding all of them.
  using PrjTypeEntryMaker = std::function<COccPrjType*(CPrjType&, COccasion&)>;
  static void SetPrjTypeEntryMaker(PrjTypeEntryMaker maker);

 private:
  std::string m_strPath;
  std::string m_strName;
  StringList m_keywords;
  std::string m_strVersion;
  std::string m_strPreviewFile;
  int m_nId = -1;
  std::string m_strDatFile;
  COccPrjTypeList m_prjTypes;
  std::array<std::unique_ptr<CPictureInfo>, 4> m_previews;  // u, uf, d, df
  const CKVObjMgr* m_pManager = nullptr;  // not owned
};

// Owns its occasions.
class COccasionList : public std::list<COccasion*> {
 public:
  COccasionList() = default;
  ~COccasionList() { DeleteAll(); }
  COccasionList(const COccasionList&) = delete;
  COccasionList& operator=(const COccasionList&) = delete;
  void DeleteAll() {
    for (COccasion* occasion : *this) delete occasion;
    clear();
  }

  // Every tree cleared and built anew from the templates in one pass.
  void RebuildCatalogue(const CKVObjMgr* manager = nullptr);
  void ClearPrjTypes();
  void BuildPrjTypes(const CKVObjMgr* manager = nullptr);
  // Writes every occasion's data file; true only when all were written. Every occasion is
  // tried; the data file names of those not written go to `failed`.
  bool SavePrjTypes(const CKVObjMgr* manager = nullptr, StringList* failed = nullptr) const;
  bool SaveAll(const CKVObjMgr* manager = nullptr) const { return SavePrjTypes(manager); }
};

#pragma once
// A project type: one product line the user picks first. It is a ZIP archive in the
// types folder whose entry "index.xml" (root "Type") names the type's data folder, its
// file extensions, its two category files (blank paper and design paper, root
// "categories"), the user's file of own templates and the profile value holding the
// install type; further entries hold the four preview pictures of the type screen.
//
// Category files and user files are read through the data overlay (the user's copy
// first) and written to the user's data folder; a saved description goes into the
// user's copy of the archive.
#include <array>
#include <memory>
#include <string>

#include "document/KVCategoryList.h"
#include "foundation/Xml.h"
#include "platform/Archive.h"

class CKVCategory;
class CPictureInfo;
namespace kv {
class ProductServices;
}

class CPrjType : public CObject {
  DECLARE_DYNAMIC(CPrjType)

 public:
  CPrjType();
  // Loads the description and, when that succeeds, the categories. `services` are those
  // of the manager that loads the type (see GetServices).
  explicit CPrjType(const std::string& archivePath, const kv::ProductServices* services = nullptr);
  ~CPrjType() override;
  CPrjType(const CPrjType&) = delete;
  CPrjType& operator=(const CPrjType&) = delete;

  // ---- the archive ----------------------------------------------------------------------
  // True when "index.xml" of the archive was read.
  bool Load();
  // True when the archive was written with the new "index.xml" and every other entry.
  bool Save();
  // True when "index.xml" of that archive holds an integer "id".
  static bool ReadTypeId(const std::string& archivePath, int& id);

  // ---- categories ---------------------------------------------------------------------------
  bool LoadCategories();
  // Also loads the user's own templates.
  bool LoadBlankoCategories();
  // Also takes the own templates of these categories from the user file.
  bool LoadDesignPaperCategories();
  bool LoadUserCategoryData();
  bool SaveBlankoCategories();
  bool SaveDesignPaperCategories();
  // The own templates of every category the user file can give back.
  bool SaveUserCategoryData();
  void DeleteCategories();
  void DeleteBlankoCategories();
  void DeleteDesignPaperCategories();

  // A new type of the same class holding this one's description; loads nothing.
  virtual std::unique_ptr<CPrjType> Clone() const;
  virtual void CopyFrom(const CPrjType& other);
  // A new, empty category of the class this type reads its categories into.
  virtual std::unique_ptr<CKVCategory> CreateCategory() const;

  // Blank paper first, then design paper.
  CKVCategory* FindCategoryById(int id) const;
  CKVCategory* FindCategoryByName(const std::string& name) const;
  bool HasBlankoCategory(const CKVCategory* category) const { return m_blankoCategories.Find(category) >= 0; }
  bool HasDesignPaperCategory(const CKVCategory* category) const { return m_designPaperCategories.Find(category) >= 0; }
  CKVCategoryList& GetBlankoCategories() { return m_blankoCategories; }
  CKVCategoryList& GetDesignPaperCategories() { return m_designPaperCategories; }
  CKVCategoryList& GetCategories(bool blanko) { return blanko ? m_blankoCategories : m_designPaperCategories; }
  int GetTemplateCount(bool blanko) const;
  int GetAlbumCount(bool blanko) const;
  // Normal, normal and hot, selected, selected and hot; a missing one falls back to the
  // normal picture (which may be null).
  const CPictureInfo* GetPreviewPicture(bool selected, bool hot) const;

  // ---- fields ---------------------------------------------------------------------------------
  int GetId() const { return m_nId; }
  void SetId(int id) { m_nId = id; }
  std::string GetName() const { return m_name; }
  void SetName(const std::string& name) { m_name = name; }
  std::string GetVersion() const { return m_version; }
  std::string GetPath() const { return m_path; }
  std::string GetDataPath() const { return m_dataPath; }
  std::string GetTemplateExtension() const { return m_templateExtension; }
  std::string GetProjectExtension() const { return m_projectExtension; }
  std::string GetFamilyExtension() const { return m_familyExtension; }
  std::string GetPreviewFile() const { return m_previewFile; }
  std::string GetInstallKey() const { return m_installKey; }
  std::string GetBlankoDatFile() const { return m_blankoDatFile; }
  std::string GetDesignPaperDatFile() const { return m_designPaperDatFile; }
  std::string GetBlankoSaveFile() const { return m_blankoSaveFile; }
  std::string GetDesignPaperSaveFile() const { return m_designPaperSaveFile; }
  int GetInstallType() const { return m_nInstallType; }
  // The services of the manager that loaded the type; the program's for a type loaded
  // without one. Its categories and their projects ask these.
  const kv::ProductServices& GetServices() const;
  void SetServices(const kv::ProductServices* services) { m_pServices = services; }

  // Category and user files in data-file form (type folder followed by the file name).
  std::string GetCategoryFilePath(bool blanko) const;
  std::string GetUserFilePath() const;

 protected:
  // Sets the archive path; for the constructors of the kinds, which load themselves.
  void SetPath(const std::string& path) { m_path = path; }

 private:
  bool LoadCategoryFile(bool blanko);
  // The own templates of the user file, for the categories of one list or (null) all.
  bool LoadOwnTemplates(const CKVCategoryList* only);
  bool SaveCategoryFile(bool blanko);

  std::array<std::unique_ptr<CPictureInfo>, 4> m_previews;  // u, uf, d, df
  std::string m_path;
  std::string m_dataPath;
  std::string m_name;
  std::string m_version;
  std::string m_previewFile;
  std::string m_projectExtension;
  std::string m_templateExtension;
  std::string m_installKey;
  int m_nId = -1;
  std::string m_blankoDatFile;
  std::string m_designPaperDatFile;
  std::string m_blankoSaveFile;
  std::string m_designPaperSaveFile;
  CKVCategoryList m_blankoCategories;
  CKVCategoryList m_designPaperCategories;
  std::string m_familyExtension;
  int m_nInstallType = -1;
  const kv::ProductServices* m_pServices = nullptr;  // not owned
};

namespace kv {
class ZipReader;

// The description "index.xml" of a type or occasion archive; null when there is none.
XmlDocument LoadArchiveIndex(const ZipReader& archive);
// Writes the description into the archive, keeping its other entries: an archive of the
// installed data goes to the user's copy, and `archivePath` follows it. False when the
// archive cannot be written (the old one stays).
bool SaveArchiveIndex(const XmlDocument& doc, std::string& archivePath);
// The four state pictures of a type or occasion archive ("preview_u.bmp", "preview_uf.bmp",
// "preview_d.bmp", "preview_df.bmp"); the entry named `previewFile` stands in for a missing
// "preview_u.bmp". A missing or damaged entry leaves its slot empty.
void ReadStatePreviews(const ZipReader& archive, const std::string& previewFile,
                       std::array<std::unique_ptr<CPictureInfo>, 4>& pictures);
}  // namespace kv

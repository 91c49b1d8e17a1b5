#pragma once
// A template family: a named group of templates of one product category, kept either in a
// family file (root "tpl_family", one child per template) or as one template file alone.
// One template, the master, stands for the family in lists and previews.
//
// Template and family paths are relative to the project type's data folder, without
// extension and with backslashes as stored; the families of a category's own-templates
// album hold full file names instead.
#include <memory>
#include <string>

#include "foundation/StringHelpers.h"
#include "platform/Archive.h"
#include "platform/GdiTypes.h"

class CKVCategory;
class COccasion;
class COccTplAlbum;
class COccTplFamily;
class CPictureInfo;
class CPrjType;
class CTplAlbum;
class CUser;
class CXmlProject;

class CXmlTplFamily : public CObject {
  DECLARE_DYNCREATE(CXmlTplFamily)

 public:
  CXmlTplFamily();
  CXmlTplFamily(const std::string& path, CTplAlbum* album, bool singleTemplate);
  ~CXmlTplFamily() override;

  CTplAlbum* GetAlbum() const { return m_pAlbum; }
  void SetAlbum(CTplAlbum* album) { m_pAlbum = album; }
  std::string GetPath() const { return m_strPath; }
  void SetPath(const std::string& path) { m_strPath = path; }
  std::string GetFolder() const { return m_strFolder; }
  void SetFolder(const std::string& folder) { m_strFolder = folder; }
  std::string GetName() const { return m_strName; }
  void SetName(const std::string& name) { m_strName = name; }
  std::string GetMasterPath() const { return m_strMasterPath; }
  void SetMasterPath(const std::string& path) { m_strMasterPath = path; }
  bool IsSingleTemplate() const { return m_bSingleTemplate; }
  void SetSingleTemplate(bool single) { m_bSingleTemplate = single; }
  bool IsPathAbsolute() const { return m_bPathAbsolute; }
  void SetPathAbsolute(bool absolute) { m_bPathAbsolute = absolute; }
  StringList& GetTemplateList() { return m_templates; }
  const StringList& GetTemplateList() const { return m_templates; }
  int GetLoadedCount() const { return int(m_templates.size()); }

  // The category and project type through the album; null at a missing link.
  CKVCategory* GetCategory() const;
  CPrjType* GetPrjType() const;

  // False without album, category or project type, or when the family file cannot be
  // loaded. Header only reads folder and name of a family file.
  bool Read(bool headerOnly);
  // Writes the family file into the user's data folder.
  bool Write() const;
  // The template's file name; empty when it does not exist (relative paths) or without
  // album, category or project type.
  std::string GetFullPath(const std::string& templatePath) const;
  // The list size, or the children of the family file while the list is empty.
  int GetTemplateCount() const;
  int CountTemplatesInFile() const;
  bool AddTemplate(const std::string& path, bool write);
  bool RemoveTemplate(const std::string& path, bool deleteFile, bool write);
  // The first "<folder>\tpl<N>" that names no template file in any place the project
  // type's templates are found.
  std::string MakeNewTemplatePath() const;
  // Key 1 sorts by path (no case); the category's collection file is written.
  void SortTemplates(int key, bool ascending);
  bool MoveTemplateToFront(const std::string& path);
  bool MoveTemplateUp(const std::string& path);
  bool MoveTemplateDown(const std::string& path);
  bool MoveTemplateToEnd(const std::string& path);
  // 0 when a is not listed; -1 when b stands after a; 1 otherwise.
  int CompareTemplatePositions(const std::string& a, const std::string& b) const;
  // Reads the whole family, then deletes the family file and every template file.
  void DeleteFiles();

  // The master template loaded into a new project of the category; null on failure.
  std::unique_ptr<CXmlProject> LoadMasterProject() const;
  std::unique_ptr<CPictureInfo> CreatePreview(int sheet, int side, const CSize& size, const CUser* user) const;
  std::unique_ptr<CPictureInfo> CreatePreviewEx(int sheet, int side, const CSize& size, const CUser* user) const;
  // The category's preview size; 0 by 0 without album or category.
  CSize GetPageSize() const;
  bool IsInOwnTemplatesAlbum() const;
  bool ContainsTemplateFile(const std::string& fullPath) const;

  // Copies the document properties into the family's templates. A template that does not
  // resolve or load is left as it is (and logged): it is never overwritten.
  void PropagateMasterProperties() const;
  void ApplyProperties(const CXmlProject* project) const;

  // Occasion entries: a template belongs to an occasion when its subject holds one of the
  // occasion's keywords.
  COccTplFamily* CreateOccasionEntry(COccasion* occasion) const;
  void AddToOccasionAlbums(const std::vector<COccTplAlbum*>& albums) const;

 private:
  // After a reorder: the collection file of the category (blank paper, else design paper).
  bool SaveCollection() const;
  bool MoveTemplate(const std::string& path, int to);
  // Loads the template at `fullPath` into a new project of the category; null on failure.
  std::unique_ptr<CXmlProject> LoadTemplate(const std::string& fullPath) const;
  void CopyPropertiesInto(const CXmlProject& source, const std::string& templatePath) const;

  CTplAlbum* m_pAlbum = nullptr;
  std::string m_strPath;
  std::string m_strFolder;
  std::string m_strName;
  std::string m_strMasterPath;
  bool m_bSingleTemplate = false;
  bool m_bPathAbsolute = false;
  // The family file was refused as damaged and the user told so: later reads stay quiet.
  mutable bool m_bToldDamaged = false;
  StringList m_templates;
};

namespace kv::templates {
// More entries than any real family holds: a family file listing more is damaged.
inline constexpr long kMaxFamilyTemplates = 10000;
// A template file of the category rendered into a new 24-bit picture of `size` on white;
// null when the file does not load or the sheet or side does not exist. The project gets a
// copy of the user when one is given.
std::unique_ptr<CPictureInfo> RenderTemplatePreview(CKVCategory& category, const std::string& fullPath, int sheet,
                                                    int side, const CSize& size, const CUser* user);
// The side of the project rendered the same way, guides included only when asked; null
// when the sheet or side does not exist.
std::unique_ptr<CPictureInfo> RenderProjectSide(CXmlProject& project, int sheet, int side, const CSize& size,
                                                COLORREF background, bool showGuides);
}  // namespace kv::templates

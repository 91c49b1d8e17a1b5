#pragma once
// A template album: the ordered, named families of one product category, kept in the
// category's collection file as an element "album" with one child per family ("path",
// "tpl"). The album owns its families.
#include <memory>
#include <string>
#include <vector>

#include "document/TemplateAlbum.h"

class CKVCategory;
class COccasion;
class COccCategory;
class COccTplAlbum;
class CXmlTplFamily;

class CTplAlbum : public kv::TemplateAlbum {
  DECLARE_DYNCREATE(CTplAlbum)

 public:
  using FamilyList = std::vector<std::unique_ptr<CXmlTplFamily>>;

  CTplAlbum();
  CTplAlbum(const std::string& name, CKVCategory* category);
  ~CTplAlbum() override;
  CTplAlbum(const CTplAlbum&) = delete;
  CTplAlbum& operator=(const CTplAlbum&) = delete;

  // ---- what a category needs ------------------------------------------------------------
  std::string GetName() const override { return m_strName; }
  void SetName(const std::string& name) override { m_strName = name; }
  CKVCategory* GetCategory() const override { return m_pCategory; }
  void SetCategory(CKVCategory* category) override { m_pCategory = category; }
  // Appends a family per child element, whatever its tag, to the families there are.
  void ReadXml(const XmlElement& element) override;
  XmlElement WriteXml(const XmlDocument& doc) const override;
  std::unique_ptr<kv::TemplateAlbum> CloneHeader() const override;
  bool ContainsTemplate(const std::string& fullPath) const override;
  void DeleteAllFiles() override;
  int GetTemplateCount() const override;
  int GetFamilyCount() const override { return int(m_families.size()); }
  CObject* AddOwnTemplate(const std::string& fullPath) override;
  void SetPathsAbsolute() override;
  std::vector<std::string> GetTemplatePaths() override;

  // ---- families ---------------------------------------------------------------------------
  const FamilyList& GetFamilies() const { return m_families; }
  // A new family with its header read; null when the album lists a family of that kind
  // with that path (a single template by its master path; no case) already.
  virtual CXmlTplFamily* AddFamily(const std::string& path, bool singleTemplate);
  // Takes ownership.
  void AttachFamily(CXmlTplFamily* family);
  // Hands the family to the caller (its pointer stays valid); with `save` the collection
  // file is written.
  bool DetachFamily(CXmlTplFamily*& family, bool save);
  // Deletes the family (and with `deleteFiles` its files, unless another album lists the
  // same file) and clears the pointer.
  bool RemoveFamily(CXmlTplFamily*& family, bool deleteFiles, bool save);
  // Another album of the project type that lists the family's file too; null when none.
  CTplAlbum* FindOtherAlbumListing(const CXmlTplFamily& family) const;
  // False, changing nothing, when a family of the album has that name already.
  bool RenameFamily(CXmlTplFamily*& family, const std::string& name, bool write);
  bool IsFamilyNameUnique(const std::string& name) const;
  bool IsFamilyPathUnique(const std::string& path) const;
  CXmlTplFamily* FindFamilyByPath(const std::string& path) const;
  // The name, or "<name> (<n>)" with the first n from 2 that is free.
  std::string MakeUniqueFamilyName(const std::string& name) const;
  // Key 1 sorts by display name (no case); the collection file is written.
  void SortFamilies(int key, bool ascending);
  bool MoveFamilyToFront(const CXmlTplFamily* family);
  bool MoveFamilyUp(const CXmlTplFamily* family);
  bool MoveFamilyDown(const CXmlTplFamily* family);
  bool MoveFamilyToEnd(const CXmlTplFamily* family);
  // 0 when a is not listed; -1 when b stands after a; 1 otherwise.
  int CompareFamilyPositions(const CXmlTplFamily* a, const CXmlTplFamily* b) const;
  bool IsOwnTemplatesAlbum() const;
  // Writes the album with its category's collection file: the type's blank-paper list,
  // else its design-paper list; true, writing nothing, for a category in neither.
  bool SaveListed() const;

  // ---- occasions ------------------------------------------------------------------------
  // An entry of the families with templates for the occasion; null when none has one.
  COccTplAlbum* CreateOccasionAlbum(COccasion* occasion) const;
  void AddToOccasionCategories(const std::vector<COccCategory*>& categories) const;

 private:
  int FindFamilyIndex(const CXmlTplFamily* family) const;
  bool MoveFamily(const CXmlTplFamily* family, int to);
  // The collection file after a reorder: blank paper when the category is among those,
  // else design paper.
  bool SaveReordered() const;

  CKVCategory* m_pCategory = nullptr;
  std::string m_strName;
  FamilyList m_families;
};

namespace kv::templates {
// Categories make CTplAlbum albums, and the occasion entries find families and build
// their trees through the catalogue. Called once at start.
void InstallTemplateCatalogue();
void UninstallTemplateCatalogue();
}  // namespace kv::templates

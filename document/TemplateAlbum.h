#pragma once
// What a product category needs of its template albums: a named, ordered list of
// template families kept in the category file as an element "album" with one child
// "family" ("path", "tpl") per family. The template subsystem's album implements this
// and installs its factory at start; until then categories keep their albums as stored
// records, so category files are written back with every album and family they held.
#include <memory>
#include <string>
#include <vector>

#include "foundation/Xml.h"
#include "platform/Archive.h"

class CKVCategory;

namespace kv {

class TemplateAlbum : public CObject {
 public:
  virtual std::string GetName() const = 0;
  virtual void SetName(const std::string& name) = 0;
  // The category that holds the album; not owned.
  virtual CKVCategory* GetCategory() const = 0;
  virtual void SetCategory(CKVCategory* category) = 0;
  // Reads "name" (kept when missing) and appends a family per child element.
  virtual void ReadXml(const XmlElement& element) = 0;
  // A new element "album", not yet attached.
  virtual XmlElement WriteXml(const XmlDocument& doc) const = 0;
  // Same name and category, no families.
  virtual std::unique_ptr<TemplateAlbum> CloneHeader() const = 0;
  // True when a family holds the template file of that full path.
  virtual bool ContainsTemplate(const std::string& fullPath) const = 0;
  // Deletes the family and template files of every family.
  virtual void DeleteAllFiles() = 0;
  virtual int GetTemplateCount() const = 0;
  virtual int GetFamilyCount() const = 0;
  // Appends a single-template family for the template file, refused (null) when a
  // single template with that master path (compared without regard to case) is listed.
  // The new family holds absolute template paths; the album keeps it.
  virtual CObject* AddOwnTemplate(const std::string& fullPath) = 0;
  // Marks every family as holding absolute template paths (the user's own templates).
  virtual void SetPathsAbsolute() = 0;
  // The template paths of all families in order; a family not read yet is read first.
  virtual std::vector<std::string> GetTemplatePaths() = 0;
};

using TemplateAlbumFactory = std::unique_ptr<TemplateAlbum> (*)(const std::string& name, CKVCategory* category);

// One family as an album element lists it: "path" and "tpl" (a single template).
struct TemplateFamilyRef {
  std::string path;
  bool singleTemplate = false;
};
// Reads "name" (kept when missing) and a family per child element, whatever its tag.
std::vector<TemplateFamilyRef> ReadTemplateAlbumElement(const XmlElement& element, std::string& name);
// A new element "album" with one child "family" per family, not yet attached.
XmlElement WriteTemplateAlbumElement(const XmlDocument& doc, const std::string& name,
                                     const std::vector<TemplateFamilyRef>& families);

// Null puts the stored-record albums back.
void SetTemplateAlbumFactory(TemplateAlbumFactory factory);
std::unique_ptr<TemplateAlbum> CreateTemplateAlbum(const std::string& name, CKVCategory* category);

// The album as the category file stores it, used until the template subsystem installs
// its own. Family files cannot be read without that subsystem, so only single templates
// count as templates and only single templates with absolute paths are recognised.
class StoredTemplateAlbum final : public TemplateAlbum {
 public:
  struct Family : public CObject {
    std::string path;
    bool singleTemplate = false;
    bool absolutePaths = false;
  };

  StoredTemplateAlbum(std::string name, CKVCategory* category) : m_name(std::move(name)), m_pCategory(category) {}

  std::string GetName() const override { return m_name; }
  void SetName(const std::string& name) override { m_name = name; }
  CKVCategory* GetCategory() const override { return m_pCategory; }
  void SetCategory(CKVCategory* category) override { m_pCategory = category; }
  void ReadXml(const XmlElement& element) override;
  XmlElement WriteXml(const XmlDocument& doc) const override;
  std::unique_ptr<TemplateAlbum> CloneHeader() const override;
  bool ContainsTemplate(const std::string& fullPath) const override;
  void DeleteAllFiles() override {}
  int GetTemplateCount() const override;
  int GetFamilyCount() const override { return int(m_families.size()); }
  CObject* AddOwnTemplate(const std::string& fullPath) override;
  void SetPathsAbsolute() override;
  // Only single templates: family files cannot be read here.
  std::vector<std::string> GetTemplatePaths() override;

  const std::vector<std::unique_ptr<Family>>& GetFamilies() const { return m_families; }

 private:
  std::string m_name;
  CKVCategory* m_pCategory;
  std::vector<std::unique_ptr<Family>> m_families;
};

}  // namespace kv

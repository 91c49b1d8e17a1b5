#pragma once
// Occasions (a birthday, a wedding, Christmas ...): one ZIP archive each in the occasions
// folder, with an "index.xml" naming the occasion and its data file. The data file lists
// the project types and their categories that hold templates for the occasion.
#include <functional>
#include <list>
#include <string>

#include "foundation/Xml.h"

class CKVObjMgr;
class CPrjType;
class COccasion;

// The category of a project type that holds templates for an occasion.
class COccCategory {
 public:
  explicit COccCategory(int id = -1) : m_nId(id) {}
  int GetId() const { return m_nId; }
  void SetId(int id) { m_nId = id; }
  // "category" with "id" and an (empty) "albums".
  XmlElement WriteXml(const XmlDocument& doc) const;
  void ReadXml(const XmlElement& element);

 private:
  int m_nId = -1;
};

// The entry of one project type in an occasion's tree; owns its category entries.
class COccPrjType {
 public:
  COccPrjType() = default;
  COccPrjType(int id, COccasion* occasion) : m_nId(id), m_pOccasion(occasion) {}
  ~COccPrjType();
  COccPrjType(const COccPrjType&) = delete;
  COccPrjType& operator=(const COccPrjType&) = delete;

  int GetId() const { return m_nId; }
  void SetId(int id) { m_nId = id; }
  COccasion* GetOccasion() const { return m_pOccasion; }
  void SetOccasion(COccasion* occasion) { m_pOccasion = occasion; }
  const std::list<COccCategory*>& GetCategories() const { return m_categories; }
  // Takes ownership; null is ignored.
  void AddCategory(COccCategory* category);
  // "prjtype" with "id" and "categories"; the caller attaches it.
  XmlElement WriteXml(const XmlDocument& doc) const;
  void ReadXml(const XmlElement& element);

 private:
  int m_nId = -1;
  COccasion* m_pOccasion = nullptr;
  std::list<COccCategory*> m_categories;
};

using COccPrjTypeList = std::list<COccPrjType*>;

class COccasion {
 public:
  COccasion() = default;
  // Reads the archive's "index.xml"; when that succeeds, the occasion's data file.
  // The tree is read through `manager`, the program's one when null.
  explicit COccasion(const std::string& path, const CKVObjMgr* manager = nullptr);
  ~COccasion();
  COccasion(const COccasion&) = delete;
  COccasion& operator=(const COccasion&) = delete;

  // False when the archive or its "index.xml" cannot be read.
  bool Load();
  // Empties the tree and reads it from the data file; a missing or damaged file leaves it
  // empty. Always true.
  bool LoadPrjTypes(const CKVObjMgr* manager = nullptr);
  void ClearPrjTypes();
  // The tree made anew with an entry for each project type the maker gives one for.
  void ResetPrjTypes(const std::list<CPrjType*>& types);

  const COccPrjTypeList& GetPrjTypes() const { return m_prjTypes; }
  const std::string& GetPath() const { return m_strPath; }
  const std::string& GetName() const { return m_strName; }
  int GetId() const { return m_nId; }
  // The data file's name, joined to the occasions folder after a backslash.
  const std::string& GetDatFile() const { return m_strDatFile; }
  void SetDatFile(const std::string& name) { m_strDatFile = name; }

  // Makes the entry of a project type for an occasion, or null when the type holds no
  // templates for it. The template catalogue installs the maker that knows the templates;
  // without one every type with blank-paper categories gets an entry holding all of them.
  using PrjTypeEntryMaker = std::function<COccPrjType*(CPrjType&, COccasion&)>;
  static void SetPrjTypeEntryMaker(PrjTypeEntryMaker maker);

 private:
  std::string m_strPath;
  std::string m_strName;
  std::string m_strDatFile;
  int m_nId = -1;
  COccPrjTypeList m_prjTypes;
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
};

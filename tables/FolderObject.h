#pragma once
// The tree of a folder as a folder list shows it: one entry for the folder, one for every
// sub-folder and file below it, each with its display name. A scan fills it once; from
// then on it is a copy that is stored with the project (XML element "folderobject" and an
// archive form), cloned, undone and redone, but never compared with the disk again.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/StringHelpers.h"
#include "foundation/Xml.h"
#include "platform/Archive.h"

class CFolderObject;
class CTableContent;
class CDrawTableObjectInfo;
class CTransPicture;

// The entries directly below one entry, in display order; owns them.
class CFolderObjectList {
 public:
  int GetCount() const { return int(m_items.size()); }
  CFolderObject* GetAt(int index) const;
  void AddTail(std::unique_ptr<CFolderObject> entry);
  void RemoveAll() { m_items.clear(); }
  std::unique_ptr<CFolderObjectList> Clone() const;
  auto begin() const { return m_items.begin(); }
  auto end() const { return m_items.end(); }

 private:
  std::vector<std::unique_ptr<CFolderObject>> m_items;
};

class CFolderObject : public CObject {
  DECLARE_SERIAL(CFolderObject)

 public:
  enum : uint32_t { kNoKind = 0, kFolder = 1, kFile = 2 };
  // Deeper trees are refused when read: a damaged project cannot nest without end.
  static constexpr int kMaxDepth = 256;

  CFolderObject() = default;
  CFolderObject(uint32_t type, std::string path) : m_strPath(std::move(path)), m_nType(type) {}
  ~CFolderObject() override;

  void SetType(uint32_t type) { m_nType = type; }
  uint32_t GetType() const { return m_nType; }
  void SetPath(const std::string& path) { m_strPath = path; }
  std::string GetPath() const { return m_strPath; }
  void SetSize(int32_t size) { m_nSize = size; }
  int32_t GetSize() const { return m_nSize; }

  // Deletes the present children and takes the given list (or none).
  void SetChildren(std::unique_ptr<CFolderObjectList> children) { m_pChildren = std::move(children); }
  CFolderObjectList* GetChildren() const { return m_pChildren.get(); }
  int GetChildCount() const { return m_pChildren ? m_pChildren->GetCount() : 0; }
  bool HasChildren() const { return m_pChildren != nullptr; }

  // Adds the number of entries of the subtree, this one included.
  void CountEntries(int& counter) const;
  // Adds the subtree's depth: 1 without children, else 1 plus the deepest child's.
  void GetDepth(int& counter) const;
  // Whether an entry below this one (not this one) has the type.
  bool ContainsType(uint32_t type) const;
  // No kind, no name, size 0 and no children.
  void Clear();
  std::unique_ptr<CFolderObject> Clone() const;

  // The parking of the memory manager's records: a tree always stays in memory.
  bool LoadFromPool(uint32_t&, uint32_t&) { return true; }
  bool SaveToPool(uint32_t&, uint32_t&) { return true; }

  // "folderobject" with "type", "path", "size" and a "children" element when there are any.
  XmlElement WriteXml(const XmlDocument& doc) const;
  // False (and the entry cleared) when the element nests deeper than kMaxDepth.
  bool ReadXml(const XmlElement& element);
  // A tree nesting deeper than kMaxDepth or counting more children than the bytes left
  // throws kv::ArchiveError.
  void Serialize(CArchive& ar) override;

  // Whether the name of an entry of the subtree holds one of the keywords.
  bool ContainsAnyKeyword(const StringList& keywords, bool ignoreCase) const;

  // Flags of FillTableCells.
  enum : int { kShown = 1, kLines = 2, kParentLine = 4, kSiblingFollows = 8 };
  // Writes this entry and its subtree into the cells from `row` on (advanced), the entry
  // in `column`; the content tags name the icon to draw before the name.
  void FillTableCells(CTableContent* content, CDrawTableObjectInfo* layout, int& row, int column,
                      const CTransPicture* folderIcon, const CTransPicture* fileIcon, int flags) const;

 private:
  bool ReadXmlAt(const XmlElement& element, int depth);
  void SerializeAt(CArchive& ar, int depth);

  std::unique_ptr<CFolderObjectList> m_pChildren;
  int32_t m_nSize = 0;
  std::string m_strPath;
  uint32_t m_nType = kNoKind;
};

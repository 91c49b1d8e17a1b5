/*
 * Keeps a folder tree in which each entry owns the list of its children, and nearly every
 * operation is a recursion over that list. XML and archive reading carry a depth that starts at 1,
 * so a damaged file cannot nest without end. Both build the child list aside and attach it only
 * once all children have been read. FillTableCells walks the tree in display order, one row per
 * shown entry, and draws the connecting lines with the help of the row above.
 */
#include "tables/FolderObject.h"

#include "pageobjects/CounterText.h"
#include "tables/TableCellContent.h"
#include "tables/TableContent.h"
#include "tables/TableLayoutInfo.h"

IMPLEMENT_SERIAL(CFolderObject, CObject, 0)

namespace {

// Type, an empty name, size and child count take at least these many bytes.
constexpr size_t kMinEntryBytes = 4 + 1 + 4 + 4;

}  // namespace

// ---- child list -----------------------------------------------------------------------

CFolderObject* CFolderObjectList::GetAt(int index) const {
  return index >= 0 && index < GetCount() ? m_items[size_t(index)].get() : nullptr;
}

void CFolderObjectList::AddTail(std::unique_ptr<CFolderObject> entry) {
  // Null entries are dropped here, so the loops over a list can use each child unchecked.
  if (entry) m_items.push_back(std::move(entry));
}

std::unique_ptr<CFolderObjectList> CFolderObjectList::Clone() const {
  auto copy = std::make_unique<CFolderObjectList>();
  for (const auto& entry : m_items) copy->AddTail(entry->Clone());
  return copy;
}

// ---- entry ----------------------------------------------------------------------------

CFolderObject::~CFolderObject() = default;

void CFolderObject::CountEntries(int& counter) const {
  // The caller's counter is added to, never reset, so it must start at 0 for a plain count.
  ++counter;
  if (m_pChildren)
    for (const auto& child : *m_pChildren) child->CountEntries(counter);
}

void CFolderObject::GetDepth(int& counter) const {
  int deepest = 0;
  if (m_pChildren)
    for (const auto& child : *m_pChildren) {
      // Each child needs a fresh 0, since GetDepth adds to what it is given. A folder holding a
      // file (1) and a sub-folder with one file (2) adds 1 + 2 = 3.
      int depth = 0;
      child->GetDepth(depth);
      if (depth > deepest) deepest = depth;
    }
  counter += 1 + deepest;
}

bool CFolderObject::ContainsType(uint32_t type) const {
  if (!m_pChildren) return false;
  for (const auto& child : *m_pChildren)
    if (child->m_nType == type || child->ContainsType(type)) return true;
  return false;
}

void CFolderObject::Clear() {
  m_nType = kNoKind;
  m_strPath.clear();
  m_nSize = 0;
  m_pChildren.reset();
}

std::unique_ptr<CFolderObject> CFolderObject::Clone() const {
  auto copy = std::make_unique<CFolderObject>(m_nType, m_strPath);
  // The constructor takes only type and name, so the size is copied separately.
  copy->m_nSize = m_nSize;
  if (m_pChildren) copy->m_pChildren = m_pChildren->Clone();
  return copy;
}

XmlElement CFolderObject::WriteXml(const XmlDocument& doc) const {
  XmlElement element = CreateElement(doc, XMLELEMTYPE_ELEMENT, "folderobject");
  if (!element) return element;
  SetAttributeInt(element, "type", int32_t(m_nType));
  SetAttribute(element, "path", m_strPath);
  SetAttributeInt(element, "size", m_nSize);
  if (m_pChildren) {
    if (XmlElement children = CreateElement(doc, XMLELEMTYPE_ELEMENT, "children")) {
      long index = 0;
      for (const auto& child : *m_pChildren)
        if (XmlElement item = child->WriteXml(doc)) AddChild(children, item, index++);
      AddChild(element, children, 0);
    }
  }
  return element;
}

bool CFolderObject::ReadXml(const XmlElement& element) {
  // A failure at any level returns straight up to here, where the half-filled top entry is
  // cleared.
  if (ReadXmlAt(element, 1)) return true;
  Clear();
  return false;
}

bool CFolderObject::ReadXmlAt(const XmlElement& element, int depth) {
  Clear();
  if (depth > kMaxDepth) return false;
  // A missing element reads as an empty entry, not as a failure.
  if (!element) return true;
  int value = 0;
  if (GetAttributeInt(element, "type", value)) m_nType = uint32_t(value);
  GetAttribute(element, "path", m_strPath);
  // `value` still holds the type at this point, so the size is taken only when its attribute was
  // found.
  if (GetAttributeInt(element, "size", value)) m_nSize = value;
  const XmlCollection children = ::GetChildren(element);
  if (!children) return true;
  XmlElement list = GetChildItemByName(children, "children");
  if (!list) return true;
  const XmlCollection items = ::GetChildren(list);
  const long count = items ? ::GetChildCount(items) : 0;
  if (count < 1) return true;
  auto entries = std::make_unique<CFolderObjectList>();
  for (long i = 0; i < count; ++i) {
    XmlElement item = GetChildItem(items, i);
    if (!item) continue;
    auto entry = std::make_unique<CFolderObject>();
    if (!entry->ReadXmlAt(item, depth + 1)) return false;
    entries->AddTail(std::move(entry));
  }
  // When no item could be used the pointer stays null, so HasChildren answers false.
  if (entries->GetCount() > 0) m_pChildren = std::move(entries);
  return true;
}

void CFolderObject::Serialize(CArchive& ar) { SerializeAt(ar, 1); }

void CFolderObject::SerializeAt(CArchive& ar, int depth) {
  if (ar.IsStoring()) {
    // The reading branch below takes these four values in the same order, and the children follow
    // directly after their parent.
    ar << m_nType << m_strPath << m_nSize << uint32_t(GetChildCount());
    if (m_pChildren)
      for (const auto& child : *m_pChildren) child->SerializeAt(ar, depth + 1);
    return;
  }
  // Checked before anything is read at this level: depth 256 still passes, 257 throws.
  if (depth > kMaxDepth) throw kv::ArchiveError("folder tree: nested too deep");
  uint32_t count = 0;
  // The count is checked before the loop relies on it: with 130 bytes left, at least 13 per entry,
  // 10 children pass and 11 throw.
  ar >> m_nType >> m_strPath >> m_nSize >> count;
  m_pChildren.reset();
  if (count == 0) return;
  // Each entry takes bytes of its own: a count larger than the data left is damage.
  if (count > ar.BytesLeft() / kMinEntryBytes) throw kv::ArchiveError("folder tree: child count past the data");
  auto entries = std::make_unique<CFolderObjectList>();
  for (uint32_t i = 0; i < count; ++i) {
    auto entry = std::make_unique<CFolderObject>();
    entry->SerializeAt(ar, depth + 1);
    entries->AddTail(std::move(entry));
  }
  // If a child throws, this line is not reached and the entry is left without children.
  m_pChildren = std::move(entries);
}

bool CFolderObject::ContainsAnyKeyword(const StringList& keywords, bool ignoreCase) const {
  if (kv::counters::TextContainsAnyKeyword(m_strPath, keywords, ignoreCase)) return true;
  if (m_pChildren)
    for (const auto& child : *m_pChildren)
      if (child->ContainsAnyKeyword(keywords, ignoreCase)) return true;
  return false;
}

void CFolderObject::FillTableCells(CTableContent* content, CDrawTableObjectInfo* layout, int& row, int column,
                                   const CTransPicture* folderIcon, const CTransPicture* fileIcon,
                                   int flags) const {
  if (!content || !layout) return;
  if (flags & kShown) {
    // The connector belongs to this entry's row, but `row` has moved on by the time it is drawn.
    const int r = row;
    CTableCellContent* cell = content->GetCell(r, column);
    CDrawTableCellInfo* format = layout->GetCellInfo(r, column);
    if (cell && format) {
      format->SetOverlap(true);
      cell->SetText(m_strPath);
      const CTransPicture* icon = m_nType == kFolder ? folderIcon : m_nType == kFile ? fileIcon : nullptr;
      // The tag holds the bare address, so the picture must outlive any use of the tag.
      cell->SetTag(reinterpret_cast<uintptr_t>(icon));
      // Without a cell and its format the row does not advance, and the next entry tries the same
      // one.
      ++row;
    }
    if ((flags & kLines) && column > 0) {
      CTableCellContent* left = content->GetCell(r, column - 1);
      CDrawTableCellInfo* connector = layout->GetCellInfo(r, column - 1);
      if (left && connector) {
        // Bits are added to what the connector cell already has: a middle child gets 2 + 1 + 4 =
        // 7, the last child 2 + 1 = 3.
        int lines = connector->GetLinesStyle() | 2;
        if (flags & kParentLine) lines |= 1;
        if (flags & kSiblingFollows) lines |= 4;
        connector->SetLinesStyle(lines);
        // The vertical lines of the ancestors that still have siblings to come run on.
        for (int e = column - 2; e >= 0; --e) {
          CDrawTableCellInfo* here = layout->GetCellInfo(r, e);
          CDrawTableCellInfo* above = r > 0 ? layout->GetCellInfo(r - 1, e) : nullptr;
          // 5 is 1 + 4, so the cell carries bit 4 itself and the next row finds it there. Below a
          // last child, whose 3 lacks bit 4, the line ends.
          if (here && above && (above->GetLinesStyle() & 4)) here->SetLinesStyle(5);
        }
      }
    }
  }
  if (!m_pChildren) return;
  // A start entry that is not shown takes no column, so its children begin in the column it was
  // given.
  const int childColumn = (flags & kShown) ? column + 1 : column;
  const int count = m_pChildren->GetCount();
  for (int i = 0; i < count; ++i) {
    // Of three children the first two get kSiblingFollows and the third does not.
    const int childFlags = (flags & kLines) | kShown | kParentLine | (i + 1 < count ? kSiblingFollows : 0);
    m_pChildren->GetAt(i)->FillTableCells(content, layout, row, childColumn, folderIcon, fileIcon, childFlags);
  }
}

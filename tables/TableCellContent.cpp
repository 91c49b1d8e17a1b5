/*
 * Adds a background to a cell's text and, for calendar cells, a kind and a value, and carries them
 * through the archive, the pool, XML and copying. The text part comes first and the background
 * after it, and reading depends on that order. Parking a cell in the pool releases its background
 * until LoadFromPool reads it again.
 */
#include "tables/TableCellContent.h"

#include "foundation/MemMgr.h"
#include "foundation/PoolStream.h"

IMPLEMENT_SERIAL(CTableCellContent, CTextContent, 0)
IMPLEMENT_SERIAL(CCalendarCellContent, CTableCellContent, 0)

CTableCellContent::CTableCellContent() = default;

void CTableCellContent::Serialize(CArchive& ar) {
  CTextContent::Serialize(ar);
  // Needed when storing as well: the archive form has no mark for a missing background, and the
  // reader expects its fields.
  if (!GetBackground()) SetBackground(new CTableBackground, true);
  GetBackground()->SerializeValues(ar);
}

uint32_t CTableCellContent::GetStoredSize() const {
  return uint32_t(GetText().size() + 4 + 90 + (GetBackground() ? GetBackground()->GetStoredSize() : 0));
}

bool CTableCellContent::WritePoolRecord(CPoolStream& out) const {
  return out.WriteText(GetText()) && m_background.WritePoolRecord(out);
}

bool CTableCellContent::SaveToPool(uint32_t& handle, uint64_t& offset) {
  if (!CPoolStream::SaveRecord(handle, offset, GetStoredSize(), [this](CPoolStream& out) { return WritePoolRecord(out); }))
    return false;
  // A failed save returns before this and leaves the background in place.
  ReleaseParked();
  return true;
}

bool CTableCellContent::LoadFromPool(uint32_t handle, uint64_t& offset) {
  if (!CTextContent::LoadFromPool(handle, offset)) return false;
  // The stream starts at `offset` as the base class left it after the text, so the base call has
  // to come first.
  CPoolStream in(CMemMgr::Instance(), handle, offset);
  return m_background.LoadFromPool(in, handle, offset);
}

std::unique_ptr<CTextContent> CTableCellContent::Clone() const {
  auto copy = std::make_unique<CTableCellContent>();
  copy->CopyFrom(*this);
  return copy;
}

void CTableCellContent::CopyFrom(const CTextContent& source) {
  if (&source == this) return;
  CTextContent::CopyFrom(source);
  // Plain text content has no background to give; the cell then keeps its own.
  if (const auto* cell = dynamic_cast<const CTableCellContent*>(&source)) m_background.CopyFrom(cell->m_background);
}

XmlElement CTableCellContent::WriteXml(const XmlDocument& doc) const {
  XmlElement element = CreateElement(doc, XMLELEMTYPE_ELEMENT, "cellobject");
  if (!element) return {};
  WriteXmlAttributes(element);
  if (GetBackground())
    if (XmlElement background = GetBackground()->WriteXml(doc)) AddChild(element, background, -1);
  return element;
}

void CTableCellContent::ReadXml(const XmlElement& element) {
  if (!element) return;
  // Released before the child is looked for, so an element without one leaves the cell with no
  // background.
  m_background.Release();
  ReadXmlAttributes(element);
  if (XmlElement child = GetChildElement(element, "background")) {
    auto background = std::make_unique<CTableBackground>();
    background->ReadXml(child);
    SetBackground(background.release(), true);
  }
}

void CCalendarCellContent::Serialize(CArchive& ar) {
  CTableCellContent::Serialize(ar);
  // The value goes before the kind, and both branches have to agree on it.
  if (ar.IsStoring())
    ar << m_nValue << m_nKind;
  else
    ar >> m_nValue >> m_nKind;
}

std::unique_ptr<CTextContent> CCalendarCellContent::Clone() const {
  auto copy = std::make_unique<CCalendarCellContent>();
  copy->CopyFrom(*this);
  return copy;
}

void CCalendarCellContent::CopyFrom(const CTextContent& source) {
  CTableCellContent::CopyFrom(source);
  // A plain cell as source leaves the kind and value as they are.
  if (const auto* calendar = dynamic_cast<const CCalendarCellContent*>(&source)) {
    m_nKind = calendar->m_nKind;
    m_nValue = calendar->m_nValue;
  }
}

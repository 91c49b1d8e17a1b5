/*
 * Moves a user's data between memory, the binary archive and XML. A field stores and loads its
 * members in the same order, and the list puts a count in front and leaves the rest to its fields.
 */
#include "document/UserField.h"

#include <memory>
#include <new>

#include "platform/Text.h"

IMPLEMENT_DYNCREATE(CUserField, CObject)

void CUserField::Serialize(CArchive& ar) {
  if (ar.IsStoring())
    ar << m_nId << m_name << m_value;
  else
    ar >> m_nId >> m_name >> m_value;
}

void CUserField::ReadXml(const XmlElement& element) {
  if (!element) return;
  // Reset first, so that nothing of the former datum stays when an attribute is missing.
  m_nId = 0;
  m_name.clear();
  m_value.clear();
  GetAttributeInt(element, "id", m_nId);
  GetAttribute(element, "name", m_name);
  GetAttribute(element, "value", m_value);
}

XmlElement CUserField::WriteXml(const XmlDocument& doc, bool) const {
  XmlElement field = CreateElement(doc, XMLELEMTYPE_ELEMENT, "field");
  if (!field) return {};
  SetAttribute(field, "name", m_name);
  SetAttribute(field, "id", kv::Format("%d", m_nId));
  SetAttribute(field, "value", m_value);
  return field;
}

CUserField* CUserFieldList::GetAt(int position) const {
  return position >= 0 && position < GetCount() ? m_fields[size_t(position)] : nullptr;
}

void CUserFieldList::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar << int32_t(m_fields.size());
    for (CUserField* field : m_fields) field->Serialize(ar);
    return;
  }
  int32_t count = 0;
  ar >> count;
  // Every field takes at least its id and two length bytes: a larger count is damage.
  if (count > 0 && uint64_t(count) * 6 > ar.BytesLeft()) throw kv::ArchiveError("Zu viele Benutzerfelder.");
  for (int32_t i = 0; i < count; ++i) {
    std::unique_ptr<CUserField> field;
    try {
      field = std::make_unique<CUserField>();
      // Room is made while the unique_ptr still owns the field: a push_back that had to grow could
      // throw and leak the released pointer. A full list of 8 asks for 8 * 2 + 8 = 24 places.
      if (m_fields.size() == m_fields.capacity()) m_fields.reserve(m_fields.size() * 2 + 8);
    } catch (const std::bad_alloc&) {
      return;
    }
    field->Serialize(ar);
    m_fields.push_back(field.release());
  }
}

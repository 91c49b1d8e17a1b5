/*
 * Gives the counter kinds their common part: an empty element to fill and a copy of the format
 * index.
 */
#include "pageobjects/CounterItem.h"

IMPLEMENT_SERIAL(CCounterItem, CObject, 0)

void CCounterItem::Serialize(CArchive&) {}

XmlElement CCounterItem::WriteXml(const XmlDocument& doc) { return CreateElement(doc, XMLELEMTYPE_ELEMENT, "counter"); }

void CCounterItem::CopyFrom(const CCounterItem* other) {
  if (other) m_nFormatType = other->m_nFormatType;
}

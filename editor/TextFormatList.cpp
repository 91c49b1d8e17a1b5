/*
 * Keeps an owner's cell formats in order and copies, stores and looks them up. Copying and both
 * ways of reading append, so a caller who wants a replacement calls DeleteAll first.
 */
#include "editor/TextFormatList.h"

std::unique_ptr<CTextFormatList> CTextFormatList::Clone() const {
  auto copy = std::make_unique<CTextFormatList>();
  copy->CopyFrom(this);
  return copy;
}

void CTextFormatList::CopyFrom(const CTextFormatList* source) {
  // Copying the list onto itself would append to the very list being walked and never finish.
  if (!source || source == this) return;
  for (const auto& format : source->m_formats) {
    auto copy = std::make_unique<CTextFormat>();
    copy->CopyFrom(*format);
    m_formats.push_back(std::move(copy));
  }
}

XmlElement CTextFormatList::WriteXml(const XmlDocument& doc, const XmlElement& context) const {
  XmlElement list = CreateElement(doc, XMLELEMTYPE_ELEMENT, "textformats");
  if (!list) return {};
  long index = 0;
  for (const auto& format : m_formats) {
    XmlElement child = format->WriteXml(doc, context);
    // The position advances only after a child is attached, so a failed one leaves no gap.
    if (child && AddChild(list, child, index)) ++index;
  }
  return list;
}

void CTextFormatList::ReadXml(const XmlElement& element) {
  XmlCollection children = GetChildren(element);
  const long count = GetChildCount(children);
  for (long i = 0; i < count; ++i) {
    auto format = std::make_unique<CTextFormat>();
    format->ReadXml(GetChildItem(children, i));
    m_formats.push_back(std::move(format));
  }
}

// The list still owns the result, which DeleteAll invalidates. With duplicate ids the earlier
// entry hides later ones.
CTextFormat* CTextFormatList::FindByTypeId(int32_t typeId) const {
  for (const auto& format : m_formats) {
    if (format->TypeId == typeId) return format.get();
  }
  return nullptr;
}

void CTextFormatList::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar.WriteCount(uint32_t(m_formats.size()));
    for (const auto& format : m_formats) ar.WriteObject(format.get());
    return;
  }
  const uint32_t count = ar.ReadCount();
  // Each stored object takes at least one byte, so a count of 500 with 100 bytes left is refused
  // before anything is appended.
  if (count > ar.BytesLeft()) throw kv::ArchiveError("Die Textformate sind beschädigt.");
  for (uint32_t i = 0; i < count; ++i) {
    std::unique_ptr<CObject> object(ar.ReadNewObject(RUNTIME_CLASS(CTextFormat)));
    auto* format = dynamic_cast<CTextFormat*>(object.get());
    // A null or an object of another class is skipped, and the unique_ptr frees it. Otherwise
    // ownership passes from that pointer to the list.
    if (!format) continue;
    object.release();
    m_formats.push_back(std::unique_ptr<CTextFormat>(format));
  }
}

#include "editor/TextFormatList.h"

std::unique_ptr<CTextFormatList> CTextFormatList::Clone() const {
  auto copy = std::make_unique<CTextFormatList>();
  copy->CopyFrom(this);
  return copy;
}

void CTextFormatList::CopyFrom(const CTextFormatList* source) {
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

CTextFormat* CTextFormatList::FindByTypeId(int32_t typeId) const {
  for (const auto& format : m_formats) {
    if (format->TypeId == typeId) return format.get();
  }
  return nullptr;
}

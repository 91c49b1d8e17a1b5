/*
 * Adds an owner-chosen type id and a background colour to the text format record and carries both
 * through copying, archive and XML. Archive and copy run the base class first and then handle the
 * two extra fields; the XML form is put together here, with the font in a child element.
 */
#include "editor/TextFormat.h"

#include "platform/Text.h"

IMPLEMENT_SERIAL(CTextFormat, CTextInfo, 0)

void CTextFormat::Serialize(CArchive& ar) {
  // The base record comes first in both directions, then the id and the colour; the order is the
  // format.
  CTextInfo::Serialize(ar);
  if (ar.IsStoring()) {
    ar << TypeId << uint32_t{m_backgroundColor};
  } else {
    uint32_t background = 0;
    ar >> TypeId >> background;
    m_backgroundColor = background;
  }
}

std::unique_ptr<CTextInfo> CTextFormat::Clone() const {
  auto copy = std::make_unique<CTextFormat>();
  copy->CopyFrom(*this);
  return copy;
}

void CTextFormat::CopyFrom(const CTextInfo& source) {
  CTextInfo::CopyFrom(source);
  // From a plain text record only the base part is taken, and this format keeps its own id and
  // background.
  if (!source.IsKindOf(RUNTIME_CLASS(CTextFormat))) return;
  const auto& format = static_cast<const CTextFormat&>(source);
  TypeId = format.TypeId;
  m_backgroundColor = format.m_backgroundColor;
}

XmlElement CTextFormat::WriteXml(const XmlDocument& doc, const XmlElement&) const {
  XmlElement element = CreateElement(doc, XMLELEMTYPE_ELEMENT, "textformat");
  if (!element) return {};
  auto put = [&](const char* name, int32_t value) { SetAttribute(element, name, kv::Format("%d", value)); };
  put("TypeId", TypeId);
  // Colours are written as signed decimals, so kNoBackground (0xFF000000) appears as -16777216,
  // and the cast in ReadXml restores it.
  put("BackgroundColor", static_cast<int32_t>(m_backgroundColor));
  put("TextColor", static_cast<int32_t>(GetFillColor()));
  put("hAlign", GetHAlign());
  put("vAlign", GetVAlign());
  put("Effect", GetTextEffect());
  if (XmlElement font = CreateElement(doc, XMLELEMTYPE_ELEMENT, "font")) {
    WriteFontXml(font);
    AddChild(element, font, 0);
  }
  return element;
}

// Each missing attribute leaves its field as it is, so a new format without "TypeId" stays at -1.
void CTextFormat::ReadXml(const XmlElement& element) {
  if (!element) return;
  int value = 0;
  if (GetAttributeInt(element, "TypeId", value)) TypeId = value;
  if (GetAttributeInt(element, "BackgroundColor", value)) m_backgroundColor = static_cast<COLORREF>(value);
  if (GetAttributeInt(element, "TextColor", value)) SetFillColor(static_cast<COLORREF>(value));
  if (GetAttributeInt(element, "hAlign", value)) SetHAlign(value);
  if (GetAttributeInt(element, "vAlign", value)) SetVAlign(value);
  if (GetAttributeInt(element, "Effect", value)) SetTextEffect(value);
  if (XmlElement font = GetChildItemByName(GetChildren(element), "font")) ReadFontXml(font);
}

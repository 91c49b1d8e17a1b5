/*
 * Creates, copies and stores day types, pairing the format of the day cell with that of the
 * holiday name. The type's id is held three times, in the object and in both formats, and copying
 * and reading finish with SetId so that the three agree. Reading accepts two file forms: one with
 * a separate element for the name's format, and one from which that format is derived out of the
 * day's format.
 */
#include "calendar/HolidayType.h"

#include "calendar/RecordLists.h"
#include "editor/TextInfo.h"
#include "platform/Text.h"
#include "platform/gfx/DeviceContext.h"

namespace {

std::string HolidayTypeNumber(int value) { return kv::Format("%d", value); }

tHOLIDAYNAME_TEXT_FORMAT DefaultHolidayNameFormat() {
  tHOLIDAYNAME_TEXT_FORMAT format{};
  // The stock font supplies the LOGFONT fields not set below; without it they stay zero from the
  // initialisation above.
  if (const CFont* gui = CDC::StockFont(DEFAULT_GUI_FONT)) gui->GetLogFont(&format.font);
  kv::SetLogFontFaceName(format.font, "Arial");
  // A negative height asks GDI for a character height of 21 units instead of a cell height.
  format.font.lfHeight = -21;
  format.TextColor = 0;
  format.vAlign = 8;
  format.Effect = 0;
  format.ShowHolidayName = 0;
  return format;
}

}  // namespace

std::unique_ptr<CHolidayTextFormatList> CHolidayTextFormatList::Clone() const {
  auto copy = std::make_unique<CHolidayTextFormatList>();
  for (const auto& item : items) copy->items.push_back(std::make_unique<tHOLIDAYNAME_TEXT_FORMAT>(*item));
  return copy;
}

CHolidayType::CHolidayType() : m_holidayTextFormat(DefaultHolidayNameFormat()) {
  m_textFormat.SetBackgroundColor(CTextFormat::kNoBackground);
  SetId(-1);
}

void CHolidayType::SetId(int id) {
  m_id = id;
  m_textFormat.TypeId = id;
  m_holidayTextFormat.TypeId = id;
}

void CHolidayType::CopyFrom(const CHolidayType& other) {
  if (&other == this) return;
  m_class = other.m_class;
  m_name = other.m_name;
  m_color = other.m_color;
  m_textFormat.CopyFrom(other.m_textFormat);
  m_holidayTextFormat = other.m_holidayTextFormat;
  // SetId comes last because the name's format was copied as a block, TypeId included; this brings
  // both formats back in line with the type.
  SetId(other.m_id);
}

std::unique_ptr<CHolidayType> CHolidayType::Clone() const {
  auto copy = std::make_unique<CHolidayType>();
  copy->CopyFrom(*this);
  return copy;
}

XmlElement CHolidayType::WriteXml(const XmlDocument& doc) const {
  XmlElement element = CreateElement(doc, XMLELEMTYPE_ELEMENT, "type");
  if (!element) return {};
  SetAttribute(element, "id", HolidayTypeNumber(m_id));
  SetAttribute(element, "class", HolidayTypeNumber(m_class));
  SetAttribute(element, "name", m_name);
  SetAttribute(element, "color", HolidayTypeNumber(static_cast<int>(m_color)));
  long position = 0;
  if (XmlElement format = m_textFormat.WriteXml(doc)) AddChild(element, format, position++);
  // Placeholder and cell types (classes 0 and 1) get no name element. When they are read back,
  // ReadXml therefore takes the path for older files and derives the name's format from the day's
  // format.
  if (m_class == kTypeClassSpecial || m_class == kTypeClassHoliday) {
    XmlElement names = CreateElement(doc, XMLELEMTYPE_ELEMENT, "holidaytextformat");
    if (names) {
      const tHOLIDAYNAME_TEXT_FORMAT& f = m_holidayTextFormat;
      SetAttribute(names, "TypeId", HolidayTypeNumber(f.TypeId));
      SetAttribute(names, "TextColor", HolidayTypeNumber(static_cast<int>(f.TextColor)));
      SetAttribute(names, "vAlign", HolidayTypeNumber(f.vAlign));
      SetAttribute(names, "Effect", HolidayTypeNumber(f.Effect));
      SetAttribute(names, "ShowHolidayName", f.ShowHolidayName ? "1" : "0");
      if (XmlElement font = CreateElement(doc, XMLELEMTYPE_ELEMENT, "font")) {
        WriteLogFontXml(font, f.font);
        AddChild(names, font, 0);
      }
      AddChild(element, names, position++);
    }
  }
  return element;
}

void CHolidayType::ReadXml(const XmlElement& element) {
  if (!element) return;
  int id = 0;
  GetAttributeInt(element, "id", id);
  GetAttributeInt(element, "class", m_class);
  GetAttribute(element, "name", m_name);
  int value = 0;
  // The type's colour is a starting value for the fill and the name's text. The format elements
  // are read afterwards, so what they hold can replace it.
  if (GetAttributeInt(element, "color", value)) {
    m_color = static_cast<COLORREF>(value);
    m_textFormat.SetFillColor(m_color);
    m_holidayTextFormat.TextColor = m_color;
  }
  const XmlCollection children = GetChildren(element);
  const XmlElement names = GetChildItemByName(children, "holidaytextformat");
  if (XmlElement format = GetChildItemByName(children, "textformat")) {
    m_textFormat.ReadXml(format);
    if (!names) {
      // Files of the older form keep the name's format inside the day's format.
      tHOLIDAYNAME_TEXT_FORMAT& f = m_holidayTextFormat;
      f.TextColor = m_textFormat.GetFillColor();
      f.vAlign = 8;
      f.Effect = 0;
      f.TypeId = m_textFormat.TypeId;
      f.font = *m_textFormat.GetLogFont();
      if (GetAttributeInt(format, "ShowHolidayName", value)) f.ShowHolidayName = value != 0 ? 1 : 0;
      // This must follow the font copy above, which would otherwise overwrite the height with that
      // of the day number.
      if (GetAttributeInt(format, "HolidayNameFontSize", value)) f.font.lfHeight = value;
    }
  }
  if (names) {
    tHOLIDAYNAME_TEXT_FORMAT& f = m_holidayTextFormat;
    GetAttributeInt(names, "TypeId", f.TypeId);
    if (GetAttributeInt(names, "TextColor", value)) f.TextColor = static_cast<COLORREF>(value);
    GetAttributeInt(names, "vAlign", f.vAlign);
    GetAttributeInt(names, "Effect", f.Effect);
    value = 0;
    GetAttributeInt(names, "ShowHolidayName", value);
    f.ShowHolidayName = value != 0 ? 1 : 0;
    if (XmlElement font = GetChildItemByName(GetChildren(names), "font")) ReadLogFontXml(font, f.font);
  }
  // The type's own id wins over the TypeId values read with the formats, so it is set after both
  // of them.
  SetId(id);
}

void CHolidayTypeList::CopyFrom(const CHolidayTypeList& source) { kv::CopyElementwise(items, source.items); }

int CHolidayTypeList::GetNextId() const { return kv::NextFreeId(items, 0); }

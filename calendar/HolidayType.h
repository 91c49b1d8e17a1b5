#pragma once
// Kinds of day (Sunday, public holiday, birthday, a user's own kind ...) with the formats
// in which a calendar prints the day number and the holiday name of such a day.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "editor/TextFormat.h"
#include "foundation/Xml.h"
#include "platform/gfx/GdiDefs.h"

// Format of a holiday name in a day cell; copied as a whole block.
struct tHOLIDAYNAME_TEXT_FORMAT {
  int32_t TypeId;
  LOGFONT font;
  COLORREF TextColor;
  int32_t vAlign;           // codes of the text format's vertical alignment
  int32_t Effect;           // text effect flags
  int32_t ShowHolidayName;  // 0 or 1
};

// The holiday-name formats of a month calendar, one per type; owns its records.
class CHolidayTextFormatList {
 public:
  std::unique_ptr<CHolidayTextFormatList> Clone() const;
  std::vector<std::unique_ptr<tHOLIDAYNAME_TEXT_FORMAT>> items;
};

// Built-in day types.
enum : int {
  kDayTypeUnknown = -1,
  kDayTypeNormal = 1000000,
  kDayTypeSunday = 1000001,
  kDayTypeSaturday = 1000002,
  kDayTypeOtherMonth = 1000003,
  kDayTypeMonthHeading = 1000004,
  kDayTypeWeekdayHeading = 1000005,
  kDayTypeSchoolHolidays = 1000006,
  kDayTypePublicHoliday = 1000007,
  kDayTypeSpecialDay = 1000008,
  kDayTypeBirthday = 1000009,
};

// Type classes: the placeholder, cell kinds, special kinds of day, holiday types.
enum : int { kTypeClassPlaceholder = 0, kTypeClassCell = 1, kTypeClassSpecial = 2, kTypeClassHoliday = 3 };

class CHolidayType {
 public:
  CHolidayType();
  CHolidayType(const CHolidayType&) = delete;
  CHolidayType& operator=(const CHolidayType&) = delete;

  int GetId() const { return m_id; }
  // Also the type id of both formats.
  void SetId(int id);
  const std::string& GetName() const { return m_name; }
  void SetName(const std::string& name) { m_name = name; }
  int GetClass() const { return m_class; }
  void SetClass(int typeClass) { m_class = typeClass; }
  COLORREF GetColor() const { return m_color; }
  void SetColor(COLORREF color) { m_color = color; }
  CTextFormat& GetTextFormat() { return m_textFormat; }
  const CTextFormat& GetTextFormat() const { return m_textFormat; }
  tHOLIDAYNAME_TEXT_FORMAT& GetHolidayTextFormat() { return m_holidayTextFormat; }
  const tHOLIDAYNAME_TEXT_FORMAT& GetHolidayTextFormat() const { return m_holidayTextFormat; }
  void SetHolidayTextFormat(const tHOLIDAYNAME_TEXT_FORMAT& format) { m_holidayTextFormat = format; }

  void CopyFrom(const CHolidayType& other);
  std::unique_ptr<CHolidayType> Clone() const;

  // A new "type" element, not attached; null when it cannot be created.
  XmlElement WriteXml(const XmlDocument& doc) const;
  void ReadXml(const XmlElement& element);

 private:
  int m_id = -1;
  std::string m_name;
  int m_class = kTypeClassHoliday;
  COLORREF m_color = 0;
  CTextFormat m_textFormat;
  tHOLIDAYNAME_TEXT_FORMAT m_holidayTextFormat{};
};

class CHolidayTypeList {
 public:
  void CopyFrom(const CHolidayTypeList& source);
  // The largest id plus 1, starting from -1.
  int GetNextId() const;
  std::vector<std::unique_ptr<CHolidayType>> items;
};

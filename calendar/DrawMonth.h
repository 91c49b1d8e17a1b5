#pragma once
// The month calendar on a page: a table whose cells are generated from the month shown,
// the calendar year of the holiday manager and the layout settings (first weekday,
// orientation, headers, days per line, outside days, moon phases, frames). Each kind of
// day is drawn with its own text format, holidays can show their names and the days of
// the moon's main phases a moon picture. The cells are never stored: reading and every
// change of a setting lay them out again.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "calendar/HolidayType.h"
#include "calendar/MonthObject.h"
#include "foundation/TransPicture.h"
#include "tables/DrawTable.h"
#include "tables/TableCellContent.h"

class CDrawMonth : public CDrawTable {
  DECLARE_SERIAL(CDrawMonth)

 public:
  CDrawMonth();
  explicit CDrawMonth(const CRect& rect);
  CDrawMonth(const CRect& rect, int rows, int columns);
  ~CDrawMonth() override;

  // ---- settings: each setter does nothing when the value is unchanged, else it marks
  // the side modified; laying the cells out again is the caller's task.
  void SetBorder(const LOGPEN& pen);
  LOGPEN GetBorder() const { return m_border; }
  void SetBorderLayout(int layout);
  int GetBorderLayout() const { return m_nBorderLayout; }
  void SetOrientation(int orientation);
  int GetOrientation() const { return m_nOrientation; }
  void SetHeaderMonth(int header);
  int GetHeaderMonth() const { return m_nHeaderMonth; }
  void SetHeaderWeekDays(int header);
  int GetHeaderWeekDays() const { return m_nHeaderWeekDays; }
  void SetStartWeekDay(int day);
  int GetStartWeekDay() const { return m_nStartWeekDay; }
  void SetMPhDisplay(int display);
  int GetMPhDisplay() const { return m_nMPhDisplay; }
  void SetWeekSize(int size);
  int GetWeekSize() const { return m_nWeekSize; }
  void SetWeekHeaderAlign(int align);
  int GetWeekHeaderAlign() const { return m_nWeekHeaderAlign; }
  void SetShowOutsideDays(bool show);
  bool GetShowOutsideDays() const { return m_bShowOutsideDays; }
  void SetSameAsDay(bool same);
  bool GetSameAsDay() const { return m_bSameAsDay; }
  void SetOwnTextFormats(bool own);
  bool GetOwnTextFormats() const { return m_bUseOwnTextFormats; }
  void SetOwnHolidayNameTextFormats(bool own);
  bool GetOwnHolidayNameTextFormats() const { return m_bUseOwnHolidayNameTextFormats; }

  // ---- owned parts, replaced as a whole (null allowed); the side is marked modified
  void SetMonthObject(std::unique_ptr<CMonthObject> month);
  CMonthObject* GetMonthObject() const { return m_pMonth.get(); }
  std::unique_ptr<CMonthObject> DetachMonthObject() { return std::move(m_pMonth); }
  void SetGlobalHolidayTextFormat(std::unique_ptr<CHolidayTextFormatList> formats);
  CHolidayTextFormatList* GetGlobalHolidayTextFormat() const { return m_pHolidayFormats.get(); }
  std::unique_ptr<CHolidayTextFormatList> DetachGlobalHolidayTextFormat() { return std::move(m_pHolidayFormats); }
  // The month object's new date (its moon phases follow); the side is marked in any case.
  void SetMonthDate(const COleDateTime& date);

  // ---- formats (borrowed; null when neither the calendar nor the holiday type has one)
  CTextFormat* FindTextFormat(int typeId) const;
  const CTextFormat* GetOwnTextFormat(int typeId) const;
  const CTextFormat* GetTextFormat(int typeId) const;
  const tHOLIDAYNAME_TEXT_FORMAT* GetOwnHolidayNameTextFormat(int typeId) const;
  const tHOLIDAYNAME_TEXT_FORMAT* GetHolidayNameTextFormat(int typeId) const;

  // The word of the current word list for the month shown; empty without one.
  void GetMonthName(std::string& name) const;
  // Day kinds whose own font is larger than the ordinary day's: true when one is found
  // (without repair) or something was changed (with repair: such fonts get the ordinary
  // day's height, and missing kinds are added from the holiday types at that height).
  bool FitDayFontSizes(bool repair);
  // The text of a cell of this calendar.
  void GetCellText(std::string& text, const CTableCellContent* content) const;
  // The year the cells are laid out for.
  static int GetLayoutYear();
  // Copies of the holiday manager's moon pictures turned by the angle; emptied at 0.
  void RebuildMoonPictures();
  void RefreshRotated() { RebuildMoonPictures(); }

  // ---- table operations
  bool SetSize(int rows, int columns) override;
  void RebuildContent(bool redraw) override;
  void PrintCell(CDC* dc, CRect rect, CTableCellContent* content, CDrawTableCellInfo* format, const CRgn* tableClip,
                 int overfillPercent) override;
  void DrawCellScaled(CDC* dc, CRect rect, CTableCellContent* content, CDrawTableCellInfo* format, double sx,
                      double sy) override;
  void DrawCell(CDC* dc, bool option, CRect rect, CTableCellContent* content, CDrawTableCellInfo* format,
                bool fillBackground) override;
  void GetFontNames(StringList& names) const override;

  // ---- page object
  void Serialize(CArchive& ar) override;
  std::unique_ptr<CDrawObj> Clone() const override;
  void CopyFrom(const CDrawObj* other) override;
  // "object" of type "monthobject" with "month" and "properties"; no cells.
  XmlElement WriteXml(const XmlDocument& doc) override;
  void ReadXml(const XmlElement& element) override;
  bool PrepareContent() override;
  bool SetAngle(int angle) override;
  void CommitTrackRect() override;
  void CommitTrackAngle() override;
  bool ContainsAnyKeyword(const StringList&, bool, bool, bool) const override { return false; }

 private:
  enum class Paint { kScreen, kScaled, kPrint };
  struct CellLook;
  void InitDefaults();
  // Settings outside their ranges (from a damaged file) lay out as the defaults.
  int StartWeekDayUsed() const;
  int WeekSizeUsed() const;
  bool DecideCellLook(const CCalendarCellContent& cell, CellLook& look) const;
  void PaintMonthCell(CDC* dc, CRect rect, CCalendarCellContent& cell, CDrawTableCellInfo& format, Paint paint,
                      double sx, double sy, const CRgn* tableClip, int overfillPercent);
  void DrawMoonPhase(CDC* dc, const CRect& rect, const COleDateTime& date);
  // The cell format the table's painters use for one layer of a month cell.
  void PaintLayer(CDC* dc, const CRect& rect, const std::string& text, CDrawTableCellInfo& layer, Paint paint,
                  double sx, double sy, const CRgn* tableClip, int overfillPercent);

  int m_nWeekHeaderAlign = 0;
  int m_nWeekSize = 0;
  int m_nMPhDisplay = 0;
  std::unique_ptr<CHolidayTextFormatList> m_pHolidayFormats;
  bool m_bUseOwnHolidayNameTextFormats = true;
  bool m_bUseOwnTextFormats = true;
  int m_nStartWeekDay = 1;
  int m_nHeaderWeekDays = 0;
  int m_nHeaderMonth = 0;
  int m_nOrientation = 0;
  std::unique_ptr<CMonthObject> m_pMonth;
  int m_nBorderLayout = 0;
  LOGPEN m_border{PS_SOLID, {2, 0}, 0};
  bool m_bShowOutsideDays = true;
  bool m_bSameAsDay = true;
  std::array<CTransPicture, 4> m_rotatedMoons;
};

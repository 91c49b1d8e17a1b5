// The month calendar page object: its layout, settings, stored forms, copies and what it
// draws, with the shipped holiday files (Bavaria) and word lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <set>

#include "calendar/DrawMonth.h"
#include "calendar/HolidayManager.h"
#include "calendar/KVDictionary.h"
#include "document/KVCategory.h"
#include "document/PrjType.h"
#include "document/XmlPage.h"
#include "document/XmlProject.h"
#include "document/XmlSheet.h"
#include "editor/TextFormatList.h"
#include "pageobjects/DrawRect.h"
#include "pageobjects/DrawText.h"
#include "platform/Archive.h"
#include "platform/ui/TreeCtrl.h"
#include "platform/ui/UiTest.h"
#include "templates/analysis/ATResourcesPage.h"
#include "templates/selection/DocPropSheet.h"
#include "tests/calendar/CalendarTestSupport.h"
#include "tests/calendar/MonthPrintCheck.h"
#include "tests/document/ProjectFileTestSupport.h"
#include "tests/editor/EditorTestSupport.h"
#include "tests/pageobjects/PageObjectTestSupport.h"
#include "tests/support/TestPaths.h"
#include "tests/tables/TableTestSupport.h"

using kv::test::D;
using kv::test::Attr;
using kv::test::XmlFixture;

namespace {

// The shipped holiday files and word lists, Germany, Bavaria, 2009.
class MonthCalendar : public ::testing::Test {
 protected:
  // Chooses country 1, region 2 and the year 2009, on which the dates and holidays in the tests
  // rest. A test that needs another year sets it before it calls Month.
  void SetUp() override {
    ASSERT_TRUE(holidays_.LoadAll());
    holidays_.SetCurrentCountry(1, false);
    holidays_.SetCurrentRegion(2, false);
    holidays_.SetCurrentYear(2009, true);
    ASSERT_TRUE(words_.LoadDictionaries());
    // Picked by name, because the tests compare German words such as "Juni" and "Mon".
    for (const auto& list : words_.GetDictionaries())
      if (list->GetName() == "Deutsch") words_.SetCurrentDictionary(list.get());
    ASSERT_NE(words_.GetCurrentDictionary(), nullptr);
  }

  // A calendar of 700 × 500 showing `month` with the given settings, laid out.
  static std::unique_ptr<CDrawMonth> Month(int month, int start, int weekSize = 0, bool outside = true,
                                           const CRect& rect = CRect(0, 0, 700, 500)) {
    // The month record takes its year from GetLayoutYear, so the holiday manager's year must be
    // set before this call. Start 0 is Sunday and 1 Monday; week size 2 puts the whole month in
    // one line. Settings changed on the returned calendar show in its cells only after another
    // RebuildContent.
    auto calendar = std::make_unique<CDrawMonth>(rect, 1, 1);
    auto record = std::make_unique<CMonthObject>();
    record->ComputeMoonPhases(D(CDrawMonth::GetLayoutYear(), month, 1));
    calendar->SetMonthObject(std::move(record));
    calendar->SetStartWeekDay(start);
    calendar->SetWeekSize(weekSize);
    calendar->SetShowOutsideDays(outside);
    calendar->RebuildContent(true);
    return calendar;
  }

  // Null when the cell is not a calendar cell, so callers that dereference the result rely on a
  // position inside the laid-out grid.
  static CCalendarCellContent* Cell(const CDrawMonth& month, int r, int c) {
    return dynamic_cast<CCalendarCellContent*>(month.GetContent()->GetCell(r, c));
  }
  static std::string Text(const CDrawMonth& month, int r, int c) {
    std::string text;
    month.GetCellText(text, month.GetContent()->GetCell(r, c));
    return text;
  }
  // Kind 1 is the month header, 2 a weekday header, 3 a day outside the month and 4 a day of the
  // month. The value is the day number, or the weekday number in a weekday header. A cell of
  // another type gives (-1, -1), which fails the comparison instead of crashing.
  static std::pair<int, int> KindValue(const CDrawMonth& month, int r, int c) {
    const CCalendarCellContent* cell = Cell(month, r, c);
    return cell ? std::pair{cell->GetKind(), cell->GetValue()} : std::pair{-1, -1};
  }

  // Declared before the two managers, so the program folder is set before they are built and is
  // put back only after they are gone.
  kv::test::ProgramFolderScope folder_{kv::test::BinDir()};
  // Calendars get no manager passed in, yet a year set here changes what CDrawMonth::GetLayoutYear
  // returns. This object therefore has to live as long as the calendars that a test lays out.
  CHolidayManager holidays_;
  CKVDictionaryMgr words_;
};

// The stored form as text. Two calendars with equal text agree in everything that WriteXml writes,
// which lets the tests compare whole objects without going through the getters.
std::string XmlOf(CDrawMonth& month) {
  XmlFixture xml;
  XmlElement element = month.WriteXml(xml.doc);
  EXPECT_TRUE(element);
  AddChild(xml.root, element, -1);
  return xml.SaveAndLint();
}

}  // namespace

TEST_F(MonthCalendar, LinesAndOutsideDaysFollowTheFirstWeekday) {
  // June 2009 begins on a Monday and has 30 days.
  auto june = Month(6, 1);
  // 30 days from the first cell on need 5 lines of 7. The 5 cells left over, columns 2 to 6 of the
  // last line, are 1 to 5 July.
  EXPECT_EQ(june->GetContent()->GetRowCount(), 5);
  EXPECT_EQ(june->GetContent()->GetColumnCount(), 7);
  EXPECT_EQ(KindValue(*june, 0, 0), std::pair(4, 1));
  for (int i = 0; i < 5; ++i) EXPECT_EQ(KindValue(*june, 4, 2 + i), std::pair(3, 1 + i));
  // With Sunday first, 1 June moves to the second cell and 31 May fills the first. 1 + 30 = 31
  // cells still fit in 5 lines.
  auto sundayFirst = Month(6, 0);
  EXPECT_EQ(sundayFirst->GetContent()->GetRowCount(), 5);
  EXPECT_EQ(KindValue(*sundayFirst, 0, 0), std::pair(3, 31));
  // February 2009 begins on a Sunday and has 28 days.
  EXPECT_EQ(Month(2, 0)->GetContent()->GetRowCount(), 4);
  // With Monday first, six January days come before Sunday 1 February. 6 + 28 = 34 cells make 5
  // lines, where the Sunday start needs only 4.
  auto mondayFirst = Month(2, 1);
  EXPECT_EQ(mondayFirst->GetContent()->GetRowCount(), 5);
  EXPECT_EQ(KindValue(*mondayFirst, 0, 5), std::pair(3, 31));
  EXPECT_EQ(KindValue(*mondayFirst, 0, 6), std::pair(4, 1));
  // A first weekday out of range (a damaged file) lays out as Monday.
  auto damaged = Month(2, 99);
  // The same picture as with Monday first: 34 cells are taken, so the 35th and last one is 1
  // March.
  EXPECT_EQ(damaged->GetContent()->GetRowCount(), 5);
  EXPECT_EQ(KindValue(*damaged, 0, 6), std::pair(4, 1));
  EXPECT_EQ(KindValue(*damaged, 4, 6), std::pair(3, 1));
}

TEST_F(MonthCalendar, HeadersOrientationAndWidths) {
  auto june = Month(6, 1, 0, true, CRect(0, 0, 1000, 700));
  june->SetHeaderMonth(2);
  june->SetHeaderWeekDays(3);
  june->RebuildContent(true);
  ASSERT_EQ(june->GetContent()->GetRowCount(), 7);
  EXPECT_EQ(Cell(*june, 0, 0)->GetKind(), 1);
  EXPECT_EQ(june->GetObjectInfo()->GetCellInfo(0, 0)->GetColSpan(), 7);
  EXPECT_TRUE(june->GetObjectInfo()->GetCellInfo(0, 0)->GetOverlap());
  EXPECT_EQ(Text(*june, 0, 0), "Juni - 2009");
  EXPECT_EQ(KindValue(*june, 1, 0), std::pair(2, 1));
  EXPECT_EQ(Text(*june, 1, 0), "Mon");
  EXPECT_EQ(KindValue(*june, 2, 0), std::pair(4, 1));
  // The 1000 units do not divide by 7: 7 × 142 = 994, and the 6 left over go one each to the first
  // six columns. The widths thus add up to the full frame.
  for (int c = 0; c < 7; ++c) {
    int width = 0;
    june->GetObjectInfo()->GetColumnWidth(c, width);
    EXPECT_EQ(width, c < 6 ? 143 : 142) << c;
  }
  // Turned: weeks become columns, the weekday header the first column.
  june->SetOrientation(1);
  june->RebuildContent(true);
  // Eight rows are the month header and seven weekdays; six columns are the weekday header and
  // five weeks.
  EXPECT_EQ(june->GetContent()->GetRowCount(), 8);
  EXPECT_EQ(june->GetContent()->GetColumnCount(), 6);
  EXPECT_EQ(Cell(*june, 0, 0)->GetKind(), 1);
  EXPECT_EQ(KindValue(*june, 1, 0), std::pair(2, 1));
  // In the turned grid a step down is the next day and a step right the next week: below 1 June
  // stands the 2nd, beside it the 8th.
  EXPECT_EQ(KindValue(*june, 1, 1), std::pair(4, 1));
  EXPECT_EQ(KindValue(*june, 2, 1), std::pair(4, 2));
  EXPECT_EQ(KindValue(*june, 1, 2), std::pair(4, 8));
}

TEST_F(MonthCalendar, TheWholeMonthInOneLine) {
  // Must come before Month, which reads the layout year when it makes the month record.
  holidays_.SetCurrentYear(2010, true);
  // August 2010 from Tuesday 27 July to Monday 6 September.
  auto august = Month(8, 2, 2, true);
  ASSERT_EQ(august->GetContent()->GetRowCount(), 1);
  // Six full weeks. 1 August 2010 is a Sunday, so with Tuesday first the five days from 27 to 31
  // July come before it and the 1st is cell 5. 42 - 5 - 31 leaves 6 cells for September.
  ASSERT_EQ(august->GetContent()->GetColumnCount(), 42);
  EXPECT_EQ(KindValue(*august, 0, 0), std::pair(3, 27));
  EXPECT_EQ(KindValue(*august, 0, 5), std::pair(4, 1));
  EXPECT_EQ(KindValue(*august, 0, 41), std::pair(3, 6));
  // Without outside days: 31 cells from the 1st; in June the 31st cell shows nothing.
  auto june = Month(6, 2, 2, false);
  ASSERT_EQ(june->GetContent()->GetColumnCount(), 31);
  // The line has 31 cells even for a month of 30 days. The last one is still laid out as 1 July
  // with kind 3, but its text stays empty because outside days are off.
  EXPECT_EQ(KindValue(*june, 0, 0), std::pair(4, 1));
  EXPECT_EQ(KindValue(*june, 0, 30), std::pair(3, 1));
  EXPECT_EQ(Text(*june, 0, 30), "");
  june->SetHeaderWeekDays(2);
  june->RebuildContent(true);
  // 1 June 2010 is a Tuesday.
  EXPECT_EQ(KindValue(*june, 0, 0), std::pair(2, 2));
  // The weekday line now sits above the days, and its first cell names the weekday of the 1st.
  EXPECT_EQ(Text(*june, 0, 0), "Di");
}

TEST_F(MonthCalendar, AMissingWordLeavesTheHeaderEmpty) {
  kv::test::TempDir dir;
  kv::test::WriteFile(dir / "dictionaries" / "kurz.dat",
                      "<dictionary name=\"Kurz\"><entries><entry id=\"Monday_2L\" value=\"Mo\"/></entries></dictionary>");
  kv::test::ProgramFolderScope scope(dir.Path());
  // This later manager's words are the ones the calendar shows: "Deutsch" in words_ has a word for
  // Tuesday, while this list has none. It owns the list that is made current below and lives to
  // the end of the test.
  CKVDictionaryMgr words;
  ASSERT_TRUE(words.LoadDictionaries());
  words.SetCurrentDictionary(words.GetDictionaries().front().get());
  auto june = Month(6, 1);
  june->SetHeaderWeekDays(2);
  june->RebuildContent(true);
  // Only Monday has a two-letter word. Tuesday's header cell is still there, but empty, with no
  // key and no word of another list in its place.
  EXPECT_EQ(Text(*june, 0, 0), "Mo");
  EXPECT_EQ(Text(*june, 0, 1), "");
}

TEST_F(MonthCalendar, NoChosenYearShowsThePresentYear) {
  // A year of -1 stands for no choice. The layout year, the month header and the date in the month
  // record must then all agree on the present year.
  holidays_.SetCurrentYear(-1, false);
  const int now = COleDateTime::GetCurrentTime().GetYear();
  EXPECT_EQ(CDrawMonth::GetLayoutYear(), now);
  auto month = Month(3, 1);
  month->SetHeaderMonth(2);
  month->RebuildContent(true);
  EXPECT_EQ(Text(*month, 0, 0), "März - " + std::to_string(now));
  EXPECT_EQ(month->GetMonthObject()->GetDate().GetYear(), now);
}

TEST_F(MonthCalendar, DefaultsAndSettersThatChangeNothing) {
  // Made without Month, so it has no month record. The setters below have to work on such a
  // calendar too.
  CDrawMonth month;
  EXPECT_EQ(month.GetStartWeekDay(), 1);
  EXPECT_EQ(month.GetBorder().lopnStyle, uint32_t(PS_SOLID));
  EXPECT_EQ(month.GetBorder().lopnWidth.x, 2);
  EXPECT_EQ(month.GetBorder().lopnColor, 0u);
  EXPECT_TRUE(month.GetShowOutsideDays());
  EXPECT_TRUE(month.GetSameAsDay());
  EXPECT_TRUE(month.GetOwnTextFormats());
  EXPECT_TRUE(month.GetOwnHolidayNameTextFormats());
  EXPECT_EQ(month.GetMonthObject(), nullptr);
  EXPECT_EQ(month.GetHeaderMonth() + month.GetHeaderWeekDays() + month.GetOrientation() + month.GetWeekSize() +
                month.GetMPhDisplay() + month.GetBorderLayout() + month.GetWeekHeaderAlign(),
            0);

  // Counts how often the calendar reports a change. Setting a value that is already there must not
  // mark the document as modified.
  kv::test::CountingSheet side;
  month.AttachToSheet(&side);
  month.SetStartWeekDay(1);
  month.SetHeaderMonth(0);
  month.SetHeaderWeekDays(0);
  month.SetOrientation(0);
  month.SetWeekSize(0);
  month.SetMPhDisplay(0);
  month.SetBorderLayout(0);
  month.SetWeekHeaderAlign(0);
  month.SetShowOutsideDays(true);
  month.SetSameAsDay(true);
  month.SetOwnTextFormats(true);
  month.SetOwnHolidayNameTextFormats(true);
  // The y part of a pen's width has no meaning in a LOGPEN, so a y of 9 is no change as long as
  // style, x and colour stay the same.
  month.SetBorder(LOGPEN{PS_SOLID, {2, 9}, 0});
  EXPECT_EQ(side.modifiedCalls, 0);
  // A real change reports once; repeating it reports nothing.
  month.SetShowOutsideDays(false);
  EXPECT_EQ(side.modifiedCalls, 1);
  month.SetShowOutsideDays(false);
  EXPECT_EQ(side.modifiedCalls, 1);
  // Now x goes from 2 to 3, and that does count.
  month.SetBorder(LOGPEN{PS_SOLID, {3, 9}, 0});
  EXPECT_EQ(side.modifiedCalls, 2);
}

TEST_F(MonthCalendar, XmlReadsBackEqual) {
  // The values set here differ from the defaults, so a field that is not written or not read back
  // shows up as a difference.
  auto month = Month(5, 0);
  month->SetHeaderMonth(1);
  month->SetHeaderWeekDays(4);
  month->SetMPhDisplay(3);
  month->SetBorderLayout(6);
  month->SetBorder(LOGPEN{PS_DOT, {4, 0}, 0x123456});
  month->SetSameAsDay(false);
  month->SetOwnHolidayNameTextFormats(false);
  auto format = std::make_unique<CTextFormat>();
  format->TypeId = kDayTypeSunday;
  format->SetFillColor(0x0000FF);
  month->GetObjectInfo()->AddTextFormat(std::move(format));
  auto names = std::make_unique<CHolidayTextFormatList>();
  // A copy of the names format that the holiday type 1000007 has, since the list owns its items.
  names->items.push_back(std::make_unique<tHOLIDAYNAME_TEXT_FORMAT>(*holidays_.GetTypeHolidayTextFormat(1000007)));
  month->SetGlobalHolidayTextFormat(std::move(names));
  month->RebuildContent(true);
  const std::string text = XmlOf(*month);
  // These checks pin the attribute names letter for letter, as well as the two ways a flag is
  // written: "false" for one, "0" for the other.
  EXPECT_NE(text.find("MoonPhasesDsiplay=\"3\""), std::string::npos);
  EXPECT_NE(text.find("UseOwnHolidayNameTextFormats=\"false\""), std::string::npos);
  EXPECT_NE(text.find("SameAsDay=\"0\""), std::string::npos);

  XmlFixture xml;
  XmlElement element = month->WriteXml(xml.doc);
  CDrawMonth read;
  read.ReadXml(element);
  // Writing the calendar that was read must give the same text again, so loss in either direction
  // is found.
  EXPECT_EQ(XmlOf(read), text);
  ASSERT_NE(read.GetMonthObject(), nullptr);
  EXPECT_EQ(read.GetMonthObject()->GetDate().GetMonth(), 5);
  // ReadXml lays out the grid itself: the rows are there without a call to RebuildContent.
  EXPECT_EQ(read.GetContent()->GetRowCount(), month->GetContent()->GetRowCount());

  // The older layout keeps the names' settings in the day formats.
  XmlFixture old;
  XmlElement object = CreateElement(old.doc, XMLELEMTYPE_ELEMENT, "object");
  XmlElement properties = CreateElement(old.doc, XMLELEMTYPE_ELEMENT, "properties");
  XmlElement formats = CreateElement(old.doc, XMLELEMTYPE_ELEMENT, "textformats");
  // Each day format in this layout carries the settings of its holiday name as extra attributes.
  // Reading must make one names format from each, in the same order, with HolidayNameFontSize1 as
  // the font height.
  for (int id : {1000007, 1000008}) {
    XmlElement day = CreateElement(old.doc, XMLELEMTYPE_ELEMENT, "textformat");
    SetAttributeInt(day, "TypeId", id);
    SetAttributeInt(day, "ShowHolidayName", 1);
    SetAttributeInt(day, "HolidayNameFontSize1", -30);
    AddChild(formats, day, -1);
  }
  AddChild(properties, formats, -1);
  AddChild(object, properties, -1);
  CDrawMonth older;
  older.ReadXml(object);
  ASSERT_NE(older.GetGlobalHolidayTextFormat(), nullptr);
  ASSERT_EQ(older.GetGlobalHolidayTextFormat()->items.size(), 2u);
  EXPECT_EQ(older.GetGlobalHolidayTextFormat()->items[1]->TypeId, 1000008);
  EXPECT_EQ(older.GetGlobalHolidayTextFormat()->items[0]->font.lfHeight, -30);
  // The day formats themselves stay as well; they are not used up by making the names formats.
  EXPECT_EQ(older.GetObjectInfo()->GetTextFormats()->GetCount(), 2);
}

TEST_F(MonthCalendar, ArchiveRoundTripAndDamage) {
  // The Sunday start, 0, differs from the default 1 and from the 4 used in the damage check below,
  // so the source of a value can be told.
  auto month = Month(11, 0);
  month->SetMPhDisplay(5);
  month->SetHeaderWeekDays(1);
  auto format = std::make_unique<CTextFormat>();
  format->TypeId = kDayTypeSaturday;
  month->GetObjectInfo()->AddTextFormat(std::move(format));
  const std::string bytes = kv::test::ArchiveBytes(*month);
  CDrawMonth read;
  {
    CArchive in(bytes);
    read.Serialize(in);
  }
  // Compared through the XML form, which covers the settings, the month and the format in one
  // step.
  EXPECT_EQ(XmlOf(read), XmlOf(*month));

  // UseOwnTextFormats of 2 reads as false: the value sits 62 bytes before the end of a
  // calendar without month object, formats and names.
  CDrawMonth bare;
  // The offset counts from the end and holds only for a calendar this bare; a month record, a
  // format or a names list would change the distance.
  std::string plain = kv::test::ArchiveBytes(bare);
  const int32_t two = 2;
  std::memcpy(&plain[plain.size() - 62], &two, 4);
  CDrawMonth twice;
  {
    CArchive in(plain);
    twice.Serialize(in);
  }
  EXPECT_FALSE(twice.GetOwnTextFormats());

  // A short archive throws and leaves the object as it was.
  CDrawMonth kept;
  // 4 is neither the default 1 nor the 0 in the archive, so a start day taken over before the read
  // failed would be noticed.
  kept.SetStartWeekDay(4);
  // Only the last 10 bytes are missing. Most fields can still be read before the error, so this
  // passes only if nothing is stored in the object until the whole read has succeeded.
  const std::string cut = bytes.substr(0, bytes.size() - 10);
  CArchive in(cut);
  EXPECT_THROW(kept.Serialize(in), kv::ArchiveError);
  EXPECT_EQ(kept.GetStartWeekDay(), 4);
  EXPECT_EQ(kept.GetMonthObject(), nullptr);
  // A format count beyond the bytes left is refused before anything is read.
  std::string many = kv::test::ArchiveBytes(bare);
  const uint32_t huge = 0x7FFFFFFF;
  // The count lies 66 bytes before the end, directly in front of the 4 bytes of UseOwnTextFormats
  // changed above, because no formats stand between them.
  std::memcpy(&many[many.size() - 66], &huge, 4);
  CArchive hugeIn(many);
  EXPECT_THROW(kept.Serialize(hugeIn), kv::ArchiveError);
}

namespace {
// Gives `month` an own format of the day kind `id` in a font of `points` points.
void AddDayFormat(CDrawMonth& month, int id, int points) {
  auto format = std::make_unique<CTextFormat>();
  format->TypeId = id;
  LOGFONT font = *format->GetLogFont();
  // Points to tenths of a millimetre: 254 units and 72 points to the inch, with 36 added before
  // the division. 12 points give 3084 / 72 = 42 and 14 points 3592 / 72 = 49. The negative sign
  // marks a character height in a LOGFONT, as opposed to a cell height.
  font.lfHeight = -(points * 254 + 36) / 72;
  format->SetLogFont(font);
  month.GetObjectInfo()->AddTextFormat(std::move(format));
}
}  // namespace

TEST_F(MonthCalendar, FitDayFontSizes) {
  CDrawMonth month;
  // Without formats of its own there is nothing to fit, even when asked to apply.
  EXPECT_FALSE(month.FitDayFontSizes(true));
  AddDayFormat(month, kDayTypeNormal, 12);
  AddDayFormat(month, kDayTypeSunday, 14);
  const int before = month.GetObjectInfo()->GetTextFormats()->GetCount();
  // With false the call only asks. It answers true because Sunday is larger than the ordinary day,
  // and leaves both heights as they are.
  EXPECT_TRUE(month.FitDayFontSizes(false));
  EXPECT_NE(month.FindTextFormat(kDayTypeSunday)->GetLogFont()->lfHeight,
            month.FindTextFormat(kDayTypeNormal)->GetLogFont()->lfHeight);
  // The ordinary day sets the height; Sunday goes from -49 to -42.
  EXPECT_TRUE(month.FitDayFontSizes(true));
  EXPECT_EQ(month.FindTextFormat(kDayTypeSunday)->GetLogFont()->lfHeight,
            month.FindTextFormat(kDayTypeNormal)->GetLogFont()->lfHeight);
  // The missing kinds came from the holiday types, at the ordinary day's height.
  EXPECT_GT(month.GetObjectInfo()->GetTextFormats()->GetCount(), before);
  ASSERT_NE(month.FindTextFormat(kDayTypePublicHoliday), nullptr);
  EXPECT_EQ(month.FindTextFormat(kDayTypePublicHoliday)->GetLogFont()->lfHeight,
            month.FindTextFormat(kDayTypeNormal)->GetLogFont()->lfHeight);
}

// A project fits the day formats of the month calendars on its pages and sides: asking
// leaves a larger Sunday as it is, applying fits it, and then nothing is left to fit; a
// month without formats of its own and the other objects answer false.
TEST_F(MonthCalendar, AProjectFitsTheDayFormatsOfItsMonthCalendars) {
  kv::test::ShippedTypes shipped;
  CPrjType* calendars = shipped.FindPrjType(12);
  ASSERT_NE(calendars, nullptr);
  CKVCategory* wall = nullptr;
  for (int i = 0; i < calendars->GetCategories(true).GetCount(); ++i)
    if (calendars->GetCategories(true).GetAt(i)->GetName() == "Wandkalender A4 hoch")
      wall = calendars->GetCategories(true).GetAt(i);
  ASSERT_NE(wall, nullptr);
  std::unique_ptr<CXmlProject> project = wall->CreateProject();
  ASSERT_GE(project->GetPageCount(), 6);
  // An object that is no month calendar, so that the walk over the sheet meets one and has to pass
  // it by.
  project->GetPage(0)->GetSheet(0)->AddObject(std::make_unique<CDrawRect>(CRect(0, 0, 500, 500)), true);
  EXPECT_FALSE(project->UpdateMonthTextFormats(true));

  std::unique_ptr<CDrawMonth> may = Month(5, 1);
  AddDayFormat(*may, kDayTypeNormal, 12);
  AddDayFormat(*may, kDayTypeSunday, 14);
  // The sheet takes ownership below and `may` becomes null. The calendar object itself stays where
  // it is, so the test goes on watching it through this reference.
  const CDrawMonth& fitted = *may;
  project->GetPage(5)->GetSheet(0)->AddObject(std::move(may), true);
  // A default calendar has no day formats, so its page must answer false although it does hold a
  // month.
  project->GetPage(1)->GetSheet(0)->AddObject(std::make_unique<CDrawMonth>(), true);
  // Read anew at each call, because fitting changes Sunday's height. The ordinary day's height is
  // the measure and can be read once.
  const auto sundayHeight = [&] { return fitted.FindTextFormat(kDayTypeSunday)->GetLogFont()->lfHeight; };
  const auto normalHeight = fitted.FindTextFormat(kDayTypeNormal)->GetLogFont()->lfHeight;
  EXPECT_FALSE(project->GetPage(1)->UpdateMonthTextFormats(true));
  // Asking gives the same answer from the sheet and from the project, and the check after it shows
  // that neither call changed the font.
  EXPECT_TRUE(project->GetPage(5)->GetSheet(0)->UpdateMonthTextFormats(false));
  EXPECT_TRUE(project->UpdateMonthTextFormats(false));
  EXPECT_NE(sundayHeight(), normalHeight);
  EXPECT_TRUE(project->UpdateMonthTextFormats(true));
  EXPECT_EQ(sundayHeight(), normalHeight);
  EXPECT_FALSE(project->UpdateMonthTextFormats(false));
}

// ---- drawing ----------------------------------------------------------------------------

namespace {

// Ink of one colour (or, with `any`, of every colour but white) in a canvas area.
struct InkBox {
  // Right and bottom lie one past the last pixel found, so Width and Height are pixel counts. The
  // box stays empty when nothing was found.
  CRect box;
  int count = 0;
};

// Colours are COLORREF values with red in the low byte: 0x0000FF is red, 0x00C000 green and
// 0xFF0000 blue. Only exact matches count, so pixels blended at the edges of letters are left out.
// With `any`, the colour passed in is ignored.
InkBox FindInk(kv::test::TableCanvas& canvas, const CRect& area, COLORREF colour, bool any = false) {
  InkBox ink;
  for (int y = area.top; y < area.bottom; ++y)
    for (int x = area.left; x < area.right; ++x) {
      const COLORREF c = canvas.At(x, y);
      if (any ? c == 0xFFFFFF : c != colour) continue;
      ++ink.count;
      // The first hit replaces the empty box. Growing from (0, 0, 0, 0) instead would pull left
      // and top to 0.
      if (ink.box.IsRectEmpty()) ink.box = CRect(x, y, x + 1, y + 1);
      ink.box.left = std::min<int>(ink.box.left, x);
      ink.box.top = std::min<int>(ink.box.top, y);
      ink.box.right = std::max<int>(ink.box.right, x + 1);
      ink.box.bottom = std::max<int>(ink.box.bottom, y + 1);
    }
  return ink;
}

// Copies the format of the holiday type, so only the text colour differs from it. The returned
// pointer belongs to the calendar's format list and is good for further changes while that list
// keeps the format. The holiday manager must know the type, since its result is dereferenced.
CTextFormat* OwnFormat(CDrawMonth& month, int typeId, COLORREF text) {
  auto format = std::make_unique<CTextFormat>();
  format->CopyFrom(*CHolidayManager::Instance()->GetTypeTextFormat(typeId));
  format->TypeId = typeId;
  format->SetFillColor(text);
  CTextFormat* kept = format.get();
  month.GetObjectInfo()->AddTextFormat(std::move(format));
  return kept;
}

// The month calendar of the sheet of `month` in a shipped calendar template, read into
// `calendar` and moved to the page's corner.
void ReadShippedMonth(const std::string& file, int month, CDrawMonth& calendar) {
  const XmlDocument doc = LoadXmlDocument(file);
  ASSERT_TRUE(doc);
  XmlElement found;
  const XmlCollection sheets = GetChildren(GetChildItemByName(GetChildren(GetRootElement(doc)), "SHEETS"));
  // Stops at the first sheet with the wanted unitId that has a month calendar on its first page.
  // Sheets without a unitId are passed over.
  for (long i = 0; i < GetChildCount(sheets) && !found; ++i) {
    const XmlElement unit = GetChildItem(sheets, i);
    int id = -1;
    if (!GetAttributeInt(unit, "unitId", id) || id != month) continue;
    const XmlElement page = GetChildItem(GetChildren(GetChildItemByName(GetChildren(unit), "PAGES")), 0);
    const XmlCollection objects = GetChildren(GetChildItemByName(GetChildren(page), "objects"));
    for (long k = 0; k < GetChildCount(objects); ++k)
      if (Attr(GetChildItem(objects, k), "type") == "monthobject") found = GetChildItem(objects, k);
  }
  // A failed ASSERT only leaves this helper. Callers must check HasFatalFailure before they use
  // the calendar.
  ASSERT_TRUE(found);
  calendar.ReadXml(found);
  const CRect frame = calendar.GetRect();
  // Keeps the size and drops the position on the page, so that drawing can start at the canvas
  // corner. The grid is laid out again for the moved frame.
  calendar.SetRect(CRect(0, 0, frame.Width(), frame.Height()));
  calendar.RebuildContent(false);
}

// Draws cell (r, c) alone into `rect` of a 400 × 300 canvas (printing at 300 dpi).
void PaintOne(CDrawMonth& month, int r, int c, const CRect& rect, kv::test::TableCanvas& canvas, bool print = false) {
  CTableCellContent* cell = month.GetContent()->GetCell(r, c);
  CDrawTableCellInfo* format = month.GetObjectInfo()->GetCellInfo(r, c);
  ASSERT_NE(cell, nullptr);
  if (print)
    month.PrintCell(&canvas.dc, rect, cell, format, nullptr, 0);
  else
    month.DrawCell(&canvas.dc, false, rect, cell, format, false);
}

}  // namespace

// The document properties' "Inhalt" lists a month calendar with the name of its month.
TEST_F(MonthCalendar, TheContentsPageNamesTheMonth) {
  kv::test::ShippedTypes shipped;
  CPrjType* calendars = shipped.FindPrjType(12);
  ASSERT_NE(calendars, nullptr);
  ASSERT_GT(calendars->GetCategories(true).GetCount(), 0);
  std::unique_ptr<CXmlProject> project = calendars->GetCategories(true).GetAt(0)->CreateProject();
  ASSERT_NE(project, nullptr);
  CXmlSheet* side = project->GetPage(0)->GetSheet(0);
  // Removes what the template put on the side, so that the calendar is the only object in the
  // tree.
  side->GetObjectList().clear();
  side->AddObject(Month(5, 1), true);
  std::vector<std::string> shown;
  // Has to be registered before DoModal, which does not return until the dialog is closed. The
  // function runs while the dialog is up, copies the tree's texts into `shown` and closes it.
  kv::uitest::WhenModal([&] {
    auto* sheet = dynamic_cast<CDocPropSheet*>(CWnd::GetActiveWindow());
    ASSERT_NE(sheet, nullptr);
    sheet->SetActivePage(&sheet->GetContentsPage());
    const CTreeCtrl* tree = sheet->GetContentsPage().GetTree();
    ASSERT_NE(tree, nullptr);
    // "Blatt 1" / "Seite" / "Objekte" / the calendar.
    HTREEITEM objects = tree->GetChildItem(tree->GetChildItem(tree->GetRootItem()));
    while (objects && tree->GetItemText(objects) != "Objekte") objects = tree->GetNextSiblingItem(objects);
    HTREEITEM month = objects ? tree->GetChildItem(objects) : nullptr;
    // Without an "Objekte" branch or a calendar in it, `shown` stays empty and the size check
    // after the dialog fails.
    if (month) shown.push_back(tree->GetItemText(month));
    for (HTREEITEM line = month ? tree->GetChildItem(month) : nullptr; line; line = tree->GetNextSiblingItem(line))
      shown.push_back(tree->GetItemText(line));
    sheet->EndDialog(IDCANCEL);
  });
  CDocPropSheet sheet(IDS_DOCUMENT_PROPERTIES, project.get());
  sheet.DoModal();
  // The calendar's own line and two lines below it; the second of these names the month.
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0], "Monat");
  EXPECT_EQ(shown[2], "Wert = Mai");
}

// The template-analysis check of fonts finds the fonts of a month calendar beside the
// faces of the texts, in the order of the side's objects.
TEST_F(MonthCalendar, TheFontCheckOfTemplatesListsTheMonthsFonts) {
  kv::test::ShippedTypes shipped;
  CPrjType* calendars = shipped.FindPrjType(12);
  ASSERT_NE(calendars, nullptr);
  std::unique_ptr<CXmlProject> project = calendars->GetCategories(true).GetAt(0)->CreateProject();
  ASSERT_NE(project, nullptr);
  CXmlSheet* side = project->GetPage(0)->GetSheet(0);
  side->GetObjectList().clear();
  std::unique_ptr<CDrawMonth> may = Month(5, 1);
  StringList expected;
  // Asked before the calendar is moved into the sheet, as the pointer is null afterwards.
  may->GetFontNames(expected);
  ASSERT_FALSE(expected.empty());
  auto text = std::make_unique<CDrawText>(CRect(0, 0, 800, 200), "Mai");
  std::string face;
  text->GetFaceName(face);
  // The text is added to the sheet before the calendar, so its face has to come first.
  expected.insert(expected.begin(), face);
  side->AddObject(std::move(text), true);
  side->AddObject(std::move(may), true);
  StringList names;
  kv::templates::analysis::CollectFontNames(*project, names);
  EXPECT_EQ(names, expected);
}

TEST_F(MonthCalendar, WeekendHeadersTakeTheWeekendColourWhenSameAsDay) {
  auto june = Month(6, 0);
  june->SetHeaderWeekDays(4);
  june->RebuildContent(true);
  // Red for the Sunday format and black for the weekday heading, so the colour of the letters
  // tells which format the header cell used. With Sunday first, cell (0, 0) is the Sunday header.
  OwnFormat(*june, kDayTypeSunday, 0x0000FF);
  OwnFormat(*june, kDayTypeWeekdayHeading, 0x000000);
  const CRect cell(10, 10, 390, 290);
  kv::test::TableCanvas same(400, 300);
  PaintOne(*june, 0, 0, cell, same);
  EXPECT_GT(FindInk(same, cell, 0x0000FF).count, 20);
  // SameAsDay is on by default; switched off, the same cell falls back to the heading's black.
  june->SetSameAsDay(false);
  kv::test::TableCanvas plain(400, 300);
  PaintOne(*june, 0, 0, cell, plain);
  EXPECT_EQ(FindInk(plain, cell, 0x0000FF).count, 0);
  EXPECT_GT(FindInk(plain, cell, 0x000000).count, 20);
}

TEST_F(MonthCalendar, MoonPicturesSitInsideTheFrameOverTheBackground) {
  // 7 June 2009 is a full moon, a Sunday, the second cell of the first line.
  auto june = Month(6, 0);
  ASSERT_EQ(june->GetMonthObject()->GetMoonPhaseOfDay(D(2009, 6, 7)), kMoonFull);
  ASSERT_EQ(june->GetMonthObject()->GetMoonPhaseOfDay(D(2009, 6, 6)), kMoonNone);
  // White text on green: whatever is neither white nor green in the cell must come from the moon
  // picture.
  CTextFormat* sunday = OwnFormat(*june, kDayTypeSunday, 0xFFFFFF);
  sunday->SetBackgroundColor(0x00C000);
  june->SetMPhDisplay(5);
  // No frame line is painted in this layout, so none is counted as moon ink. The pen's width still
  // moves the picture inwards, which is what the two pens below compare.
  june->SetBorderLayout(0);
  const CRect cell(20, 20, 276, 276);
  const auto moon = [&](const LOGPEN& pen) {
    june->SetBorder(pen);
    kv::test::TableCanvas canvas(400, 300);
    PaintOne(*june, 1, 0, cell, canvas);
    // At least 51200 of the cell's 65536 pixels stay green: the picture must not replace the
    // background around it.
    EXPECT_GT(FindInk(canvas, cell, 0x00C000).count, 256 * 200) << "background";
    InkBox ink;
    // FindInk can leave out only white; here the green background has to be skipped as well.
    for (int y = cell.top; y < cell.bottom; ++y)
      for (int x = cell.left; x < cell.right; ++x) {
        const COLORREF c = canvas.At(x, y);
        if (c == 0x00C000 || c == 0xFFFFFF) continue;
        ++ink.count;
        ink.box = ink.box.IsRectEmpty() ? CRect(x, y, x + 1, y + 1) : ink.box;
        ink.box.left = std::min<int>(ink.box.left, x);
        ink.box.top = std::min<int>(ink.box.top, y);
        ink.box.right = std::max<int>(ink.box.right, x + 1);
        ink.box.bottom = std::max<int>(ink.box.bottom, y + 1);
      }
    return ink;
  };
  const InkBox framed = moon(LOGPEN{PS_SOLID, {4, 0}, 0});
  const InkBox bare = moon(LOGPEN{PS_NULL, {4, 0}, 0});
  ASSERT_GT(framed.count, 50);
  // A quarter of the cell at most, in the bottom right corner, 7 and 3 units in.
  EXPECT_LE(framed.box.Width(), 64);
  EXPECT_LE(framed.box.right, cell.right - 7);
  EXPECT_LE(framed.box.bottom, cell.bottom - 7);
  EXPECT_GT(framed.box.left, cell.left + 128);
  // A PS_NULL pen counts as no width although its x is 4, so the picture moves 4 units nearer to
  // the corner in both directions.
  EXPECT_EQ(bare.box.right - framed.box.right, 4);
  EXPECT_EQ(bare.box.bottom - framed.box.bottom, 4);
  // Another Sunday, without a phase, shows no moon: only background and white text.
  kv::test::TableCanvas none(400, 300);
  // Cell (2, 0) is 14 June, which uses the same Sunday format.
  PaintOne(*june, 2, 0, cell, none);
  int other = 0;
  for (int y = cell.top; y < cell.bottom; ++y)
    for (int x = cell.left; x < cell.right; ++x)
      if (none.At(x, y) != 0x00C000 && none.At(x, y) != 0xFFFFFF) ++other;
  EXPECT_EQ(other, 0);
}

TEST_F(MonthCalendar, BorderLayoutChoosesTheFramedCells) {
  auto june = Month(6, 1, 0, true, CRect(0, 0, 350, 320));
  june->SetHeaderMonth(1);
  june->SetHeaderWeekDays(2);
  june->SetBorder(LOGPEN{PS_SOLID, {2, 0}, 0xFF0000});
  june->RebuildContent(true);
  // Paints one cell on a fresh canvas. A frame one pixel wide around these 100 × 50 pixels has 296
  // of them, so a count above 300 also shows that the pen's width of 2 was used.
  const auto blueAt = [&](int layout, int r, int c) {
    june->SetBorderLayout(layout);
    kv::test::TableCanvas canvas(400, 300);
    PaintOne(*june, r, c, CRect(10, 10, 110, 60), canvas);
    return FindInk(canvas, CRect(10, 10, 110, 60), 0xFF0000).count;
  };
  EXPECT_GT(blueAt(2, 2, 0), 300);      // a day
  EXPECT_GT(blueAt(2, 6, 6), 300);      // an outside day
  EXPECT_EQ(blueAt(2, 0, 0), 0);        // the month header
  EXPECT_EQ(blueAt(2, 1, 0), 0);        // a weekday
  // Layout 5 is the reverse of layout 2: both headers are framed and the days are not.
  EXPECT_GT(blueAt(5, 0, 0), 300);
  EXPECT_GT(blueAt(5, 1, 0), 300);
  EXPECT_EQ(blueAt(5, 2, 0), 0);
}

TEST_F(MonthCalendar, TheMonthHeaderIsOneUnclippedLine) {
  auto june = Month(9, 1);
  june->SetHeaderMonth(2);
  june->RebuildContent(true);
  kv::test::TableCanvas canvas(400, 300);
  // Only 50 units wide, much too narrow for "September - 2009".
  const CRect narrow(10, 100, 60, 200);
  PaintOne(*june, 0, 0, narrow, canvas);
  // Searches the whole canvas, not only the cell. Clipped text could not be wider than 150 and
  // wrapped text would be taller, so both checks together mean one line that runs out of the cell.
  const InkBox ink = FindInk(canvas, CRect(0, 0, 400, 300), 0, true);
  EXPECT_GT(ink.box.Width(), 150);
  EXPECT_LT(ink.box.Height(), 80);
}

TEST_F(MonthCalendar, HolidayNamesOnTheTopOrBottomLine) {
  // Whit Monday, 1 June 2009, a public holiday in Bavaria.
  auto june = Month(6, 1);
  ASSERT_EQ(holidays_.GetDayType(6, 1), kDayTypePublicHoliday);
  // A white day number leaves the red name as the only red in the cell.
  OwnFormat(*june, kDayTypePublicHoliday, 0xFFFFFF);
  tHOLIDAYNAME_TEXT_FORMAT names = *holidays_.GetTypeHolidayTextFormat(kDayTypePublicHoliday);
  names.ShowHolidayName = 1;
  names.TextColor = 0x0000FF;
  names.font.lfHeight = -30;
  // Captures by reference, so later changes to `names`, such as switching the name off below, take
  // effect at the next call. Each call builds a new list because the calendar takes ownership of
  // it.
  const auto redAt = [&](int vAlign) {
    names.vAlign = vAlign;
    auto list = std::make_unique<CHolidayTextFormatList>();
    list->items.push_back(std::make_unique<tHOLIDAYNAME_TEXT_FORMAT>(names));
    june->SetGlobalHolidayTextFormat(std::move(list));
    kv::test::TableCanvas canvas(400, 300);
    PaintOne(*june, 0, 0, CRect(10, 10, 390, 290), canvas);
    return FindInk(canvas, CRect(10, 10, 390, 290), 0x0000FF);
  };
  // 8 is the bottom line and 4 the top line. In a cell from 10 to 290 the first must begin below
  // 220 and the second end above 60.
  const InkBox bottom = redAt(8);
  ASSERT_GT(bottom.count, 20);
  EXPECT_GT(bottom.box.top, 220);
  const InkBox top = redAt(4);
  ASSERT_GT(top.count, 20);
  EXPECT_LT(top.box.bottom, 60);
  // The flag alone decides: the format is still there with its colour and font, but no name is
  // drawn.
  names.ShowHolidayName = 0;
  EXPECT_EQ(redAt(8).count, 0);
}

TEST_F(MonthCalendar, PrintingWithoutOwnFormatsUsesTheHolidayTypes) {
  auto june = Month(6, 1);
  OwnFormat(*june, kDayTypeSunday, 0x00C000);
  // The green format stays in the calendar and is merely not used, as the second print below shows
  // once the switch is on again.
  june->SetOwnTextFormats(false);
  // 7 June 2009, a Sunday: the type's colour is red (255).
  kv::test::TableCanvas printed(400, 300, 300);
  PaintOne(*june, 0, 6, CRect(10, 10, 390, 290), printed, true);
  EXPECT_GT(FindInk(printed, CRect(10, 10, 390, 290), 0x0000FF).count, 50);
  EXPECT_EQ(FindInk(printed, CRect(10, 10, 390, 290), 0x00C000).count, 0);
  june->SetOwnTextFormats(true);
  kv::test::TableCanvas own(400, 300, 300);
  PaintOne(*june, 0, 6, CRect(10, 10, 390, 290), own, true);
  EXPECT_GT(FindInk(own, CRect(10, 10, 390, 290), 0x00C000).count, 50);
}

TEST_F(MonthCalendar, AClonePaintsLikeItsSourceAlsoTurned) {
  auto june = Month(6, 1, 0, true, CRect(0, 0, 380, 280));
  june->SetHeaderMonth(1);
  june->SetHeaderWeekDays(3);
  june->SetMPhDisplay(3);
  june->SetBorderLayout(7);
  june->RebuildContent(true);
  // Draws the whole grid on a fresh canvas and returns its 400 × 300 pixels line by line, so two
  // calendars can be compared pixel for pixel.
  const auto paint = [](CDrawMonth& month) {
    kv::test::TableCanvas canvas(400, 300);
    month.DrawContent(&canvas.dc, false, CRect(0, 0, 380, 280), CRect(0, 0, 400, 300), false);
    std::vector<COLORREF> pixels;
    for (int y = 0; y < 300; ++y)
      for (int x = 0; x < 400; ++x) pixels.push_back(canvas.At(x, y));
    return pixels;
  };
  std::unique_ptr<CDrawObj> clone = june->Clone();
  auto* copy = dynamic_cast<CDrawMonth*>(clone.get());
  ASSERT_NE(copy, nullptr);
  // The clone needs a month record of its own; a shared one would tie the copy to the life and the
  // changes of its source.
  EXPECT_NE(copy->GetMonthObject(), june->GetMonthObject());
  EXPECT_TRUE(paint(*copy) == paint(*june));
  // Turned, the moons are turned copies and the cells still draw.
  june->SetAngle(900);
  const std::vector<COLORREF> turned = paint(*june);
  // Only a check that something is drawn: the turned picture has more than 500 pixels that are not
  // white.
  EXPECT_GT(std::count_if(turned.begin(), turned.end(), [](COLORREF c) { return c != 0xFFFFFF; }), 500);
}

// The shipped wall calendar's January and May 2026, printed at 150 dpi in Bavaria: the
// weekdays in the public-holiday colour are exactly the outside calendar's public holidays,
// and moon pictures sit top right in exactly the cells of the phase days (Berlin time).
TEST_F(MonthCalendar, TheShippedDeskCalendarPrintsHolidayNamesInsideTheirCells) {
  // February 2027 in Bavaria: Rosenmontag, Faschingsdienstag and Aschermittwoch side by
  // side in narrow cells.
  holidays_.SetCurrentYear(2027, true);
  // Default values only; the grid, formats and size all come from the template that is read next.
  CDrawMonth calendar;
  ReadShippedMonth((kv::test::SourceDir() / "data/Kalender/tischkalender/tpl0.kkt/index.xml").string(), 2, calendar);
  // An ASSERT that failed in the helper did not end this test, so it has to stop here itself.
  if (HasFatalFailure()) return;
  const int dpi = 150;
  // Pixels per unit of a tenth of a millimetre, about 0.59 at 150 dpi. A cell 250 units wide
  // becomes int(147.6 + 0.5) = 148 pixels.
  const double f = dpi / 254.0;
  const CDrawTableObjectInfo& info = *calendar.GetObjectInfo();
  int named = 0;
  for (int r = 0; r < calendar.GetContent()->GetRowCount(); ++r)
    for (int c = 0; c < calendar.GetContent()->GetColumnCount(); ++c) {
      const CCalendarCellContent* cell = Cell(calendar, r, c);
      // Days of February only; headers and outside days are passed over.
      if (!cell || cell->GetKind() != 4) continue;
      const COleDateTime day(2027, 2, cell->GetValue(), 0, 0, 0);
      if (holidays_.GetDayHolidayNames(day, true).empty()) continue;
      ++named;
      int w = 0, h = 0;
      info.GetColumnWidth(c, w);
      info.GetRowHeight(r, h);
      // The cell alone, printed in the middle of a canvas three cells wide.
      const int cw = int(w * f + 0.5), ch = int(h * f + 0.5);
      // The cell takes the middle third, with 20 pixels free above and below. The outer thirds
      // start out white, so any ink in them has run over the cell's left or right edge.
      kv::test::TableCanvas canvas(3 * cw, ch + 40, dpi);
      const CRect rect(cw, 20, 2 * cw, 20 + ch);
      calendar.PrintCell(&canvas.dc, rect, calendar.GetContent()->GetCell(r, c),
                         calendar.GetObjectInfo()->GetCellInfo(r, c), nullptr, 0);
      // Ink in the cell itself is needed, or the two checks of the neighbours would also pass for
      // a cell that drew nothing.
      EXPECT_GT(FindInk(canvas, rect, 0, true).count, 0) << cell->GetValue();
      EXPECT_EQ(FindInk(canvas, CRect(0, 0, cw, ch + 40), 0, true).count, 0)
          << "the names of " << cell->GetValue() << ". reach into the cell on the left";
      EXPECT_EQ(FindInk(canvas, CRect(2 * cw, 0, 3 * cw, ch + 40), 0, true).count, 0)
          << "the names of " << cell->GetValue() << ". reach into the cell on the right";
    }
  // The three carnival days at least must have been met. Without this the test would pass if no
  // day had a name.
  EXPECT_GE(named, 3);
}

TEST_F(MonthCalendar, TheShippedWallCalendarPrintsBavariasHolidaysAndTheMoon) {
  // Declared first, so the time zone holds while the calendars below are read and printed, and is
  // put back after they are gone.
  const kv::test::BerlinTime berlin;
  holidays_.SetCurrentYear(2026, true);
  const kv::test::MonthMarks marks = kv::test::OracleMonthMarks(2026);
  // Taken from the holiday types and not written as a number, so the check follows the shipped
  // colour.
  const COLORREF holidayColour = holidays_.GetTypeTextFormat(kDayTypePublicHoliday)->GetFillColor();
  for (int month : {1, 5}) {
    SCOPED_TRACE(month);
    // The calendar of the month's sheet.
    CDrawMonth calendar;
    ReadShippedMonth((kv::test::SourceDir() / "data/Kalender/wandkalender/tpl0.kkt/index.xml").string(), month, calendar);
    if (HasFatalFailure()) return;
    const CRect frame = calendar.GetRect();
    const int dpi = 150;
    const double f = dpi / 254.0;
    // The frame's size in pixels, rounded: 2100 units at 150 dpi give int(1240.2 + 0.5) = 1240.
    const CRect target(0, 0, int(frame.Width() * f + 0.5), int(frame.Height() * f + 0.5));
    kv::test::TableCanvas canvas(target.Width() + 2, target.Height() + 2, dpi);
    calendar.PrintContent(&canvas.dc, &target, 0, 0, 1, 1, CRect(), 0);
    const auto at = [&canvas](int x, int y) { return canvas.At(x, y); };
    // January and May both have 31 days, so the count shows that no day of the month was left out
    // of the comparison.
    EXPECT_EQ(kv::test::ExpectPrintedMonthMarks(calendar, 2026, month, f, at, holidayColour, 0, marks), 31);
  }
}

// On the screen at small zooms the month's grid keeps its last line: the shipped wall and
// desk calendars drawn at 27 % and 37 % show the bottom and right lines of their grids.
TEST_F(MonthCalendar, TheGridKeepsItsLastLinesOnTheScreenAtSmallZooms) {
  for (const char* file : {"wandkalender", "tischkalender"}) {
    CDrawMonth calendar;
    ReadShippedMonth((kv::test::SourceDir() / "data/Kalender" / file / "tpl0.kkt/index.xml").string(), 2, calendar);
    if (HasFatalFailure()) return;
    const CRect size = calendar.GetRect();
    // Moved in by 100 units, so there is white paper on all sides and the outer lines do not fall
    // on the edge of the canvas.
    const CRect frame(100, 100, 100 + size.Width(), 100 + size.Height());
    calendar.SetRect(frame);
    for (int zoom : {27, 37}) {
      SCOPED_TRACE(std::string(file) + " " + std::to_string(zoom));
      kv::test::TableCanvas screen((frame.right + 100) * zoom / 100, (frame.bottom + 100) * zoom / 100);
      // The extents take effect only in a scalable mapping mode, so the mode comes first. At zoom
      // 27, 100 logical units become 27 pixels, and several units share one pixel.
      screen.dc.SetMapMode(MM_ANISOTROPIC);
      screen.dc.SetWindowExt(100, 100);
      screen.dc.SetViewportExt(zoom, zoom);
      calendar.Draw(&screen.dc, CRect(0, 0, frame.right + 100, frame.bottom + 100), false);
      // The last units inside the frame, as right and bottom are exclusive. They are converted
      // while the zoom is still set, which gives the pixels where the last lines must lie.
      POINT last[2] = {{frame.left, frame.top}, {frame.right - 1, frame.bottom - 1}};
      screen.dc.LPtoDP(last, 2);
      // Back to one unit per pixel, since the positions from here on are device pixels.
      screen.dc.SetMapMode(MM_TEXT);
      // Ink along the bottom line under the lower half of the grid, down the right line
      // beside the days of the last row.
      int bottom = 0, right = 0;
      // The bottom line is checked from the middle to the right, the right line over the lowest
      // eighth of the height.
      const int x0 = (last[0].x + last[1].x) / 2, y0 = last[1].y - (last[1].y - last[0].y) / 8;
      for (int x = x0; x < last[1].x; ++x) bottom += screen.At(x, last[1].y) != 0xFFFFFFu;
      for (int y = y0; y < last[1].y; ++y) right += screen.At(last[1].x, y) != 0xFFFFFFu;
      // Equal, not merely greater than zero: one white pixel in the stretch is a gap in the line
      // and fails the test.
      EXPECT_EQ(bottom, last[1].x - x0) << "the bottom line";
      EXPECT_EQ(right, last[1].y - y0) << "the right line";
    }
  }
}

// Holiday records: dates in a year, the region search, the XML forms and list copies.
#include <gtest/gtest.h>

#include <limits>

#include "calendar/HolidayCountry.h"
#include "calendar/HolidayType.h"
#include "tests/calendar/CalendarTestSupport.h"

namespace {

using kv::test::D;

// Sets the start before the end, because SetEndDate refuses an end that lies before the stored
// start. With no end the record keeps its start alone and covers a single day. A date that a
// setter refuses fails the calling test at once.
std::unique_ptr<CHoliday> Holiday(int type, COleDateTime start, std::optional<COleDateTime> end, bool everyYear) {
  auto holiday = std::make_unique<CHoliday>();
  holiday->SetType(type);
  EXPECT_TRUE(holiday->SetStartDate(start));
  if (end) EXPECT_TRUE(holiday->SetEndDate(*end));
  holiday->SetEveryYear(everyYear);
  return holiday;
}

// The caller supplies the document, so the tree behind the returned root stays with the caller
// after this function ends. The text's own size goes along, so the length read does not depend on
// the size of the memory block.
XmlElement ParseRoot(const std::string& text, XmlDocument& doc) {
  kv::GlobalMemory block = kv::GlobalMemory::CopyOf(text);
  doc = LoadXmlDocumentFromMemory(block, text.size());
  return GetRootElement(doc);
}

TEST(HolidayDates, YearlySpanOverTheTurnOfTheYearCoversBothEnds) {
  // 24 December to 6 January every year: the end of one year and the start of the next.
  auto yearly = Holiday(1000006, D(2007, 12, 24), D(2008, 1, 6), true);
  // The stored years 2007 and 2008 do not count here; 2010 and 2011 are judged by day and month
  // alone. Since the start (24 December) is later in the year than the end (6 January), a day
  // belongs to the span if it is on or after the start or on or before the end. 1 June would pass
  // if the two ends were simply swapped.
  for (auto [y, m, d, on] : std::vector<std::tuple<int, int, int, bool>>{{2010, 12, 23, false},
                                                                         {2010, 12, 24, true},
                                                                         {2010, 12, 31, true},
                                                                         {2011, 1, 1, true},
                                                                         {2011, 1, 6, true},
                                                                         {2011, 1, 7, false},
                                                                         {2011, 6, 1, false}})
    EXPECT_EQ(yearly->IsOnDate(D(y, m, d), true), on) << y << "-" << m << "-" << d;

  // Once, over 2007 and 2008.
  auto once = Holiday(1000006, D(2007, 12, 24), D(2008, 1, 6), false);
  // GetDatesForYear cuts a span to the year asked for: 24 December 2007 to 6 January 2008 gives 1
  // to 6 January for 2008 and 24 to 31 December for 2007. Where the span does not touch the year,
  // it answers false.
  COleDateTime first, last;
  ASSERT_TRUE(once->GetDatesForYear(2008, first, last));
  EXPECT_EQ(kv::test::IsoDate(first), "2008-01-01");
  EXPECT_EQ(kv::test::IsoDate(last), "2008-01-06");
  ASSERT_TRUE(once->GetDatesForYear(2007, first, last));
  EXPECT_EQ(kv::test::IsoDate(first), "2007-12-24");
  EXPECT_EQ(kv::test::IsoDate(last), "2007-12-31");
  EXPECT_FALSE(once->GetDatesForYear(2009, first, last));
  // 1 January lies inside the span by day and month, but a record that does not repeat is bound to
  // its own years.
  EXPECT_FALSE(once->IsOnDate(D(2009, 1, 1), true));
}

TEST(HolidayDates, OneDayLeapDayLowerBoundAndDisabled) {
  // The record starts in 2000, yet it also holds for 1970: yearly repetition runs backwards from
  // the stored year as well as forwards, down to the lower bound.
  auto single = Holiday(1000007, D(2000, 5, 1), std::nullopt, true);
  EXPECT_TRUE(single->IsOnDate(D(2031, 5, 1), true));
  EXPECT_FALSE(single->IsOnDate(D(2031, 5, 2), true));
  // No holiday before 1970, whatever the record says.
  EXPECT_FALSE(single->IsOnDate(D(1969, 5, 1), true));
  EXPECT_TRUE(single->IsOnDate(D(1970, 5, 1), true));

  auto leap = Holiday(1000008, D(2008, 2, 29), std::nullopt, true);
  EXPECT_TRUE(leap->IsOnDate(D(2012, 2, 29), true));
  // In a year without 29 February the holiday drops out. It moves neither back to 28 February nor
  // on to 1 March.
  for (int day : {28}) EXPECT_FALSE(leap->IsOnDate(D(2011, 2, day), true));
  EXPECT_FALSE(leap->IsOnDate(D(2011, 3, 1), true));

  single->SetEnabled(false);
  EXPECT_FALSE(single->IsOnDate(D(2031, 5, 1), true));
  // The second argument decides whether the enabled flag counts: with true a disabled record is on
  // no date, with false its dates are judged as if it were enabled.
  EXPECT_TRUE(single->IsOnDate(D(2031, 5, 1), false));
}

TEST(HolidayDates, StartAfterEndIsRefused) {
  auto holiday = Holiday(1000007, D(2008, 3, 1), D(2008, 3, 5), false);
  // Each setter checks the new date against the other end as stored. A refused date changes
  // nothing: 6 March is after the end on 5 March, so the start stays at 1 March, and 28 February
  // is before that start, so the end stays too.
  EXPECT_FALSE(holiday->SetStartDate(D(2008, 3, 6)));
  EXPECT_EQ(kv::test::IsoDate(holiday->GetStartDate()), "2008-03-01");
  EXPECT_FALSE(holiday->SetEndDate(D(2008, 2, 28)));
  EXPECT_EQ(kv::test::IsoDate(*holiday->GetEndDate()), "2008-03-05");
}

TEST(HolidayRegionSearch, SkipsSpecialKindsWhenAskedAndHonoursTypes) {
  CHolidayRegion region;
  auto birthday = Holiday(1000009, D(2008, 6, 7), std::nullopt, true);
  birthday->SetName("Geburtstag Anna");
  // Both records fall on 7 June, and the birthday goes in first, so the search below has to pass
  // over it to reach the other one.
  region.AddHoliday(std::move(birthday));
  auto own = Holiday(1000010, D(2008, 6, 7), std::nullopt, true);
  own->SetName("Vereinsfest");
  region.AddHoliday(std::move(own));

  // A type of -1 accepts every type. The third argument skips special kinds, here the record of
  // type 1000009, while type 1000010 is still found.
  const CHoliday* found = region.FindHoliday(D(2009, 6, 7), -1, true, true);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->GetName(), "Vereinsfest");
  found = region.FindHoliday(D(2009, 6, 7), -1, false, true);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->GetName(), "Geburtstag Anna");
  EXPECT_TRUE(region.HasHoliday(D(2009, 6, 7), 1000009, false, true));
  // Date and type must both match: 7 June has holidays, but none of type 1000007, and on 8 June
  // even -1 finds nothing.
  EXPECT_FALSE(region.HasHoliday(D(2009, 6, 7), 1000007, false, true));
  EXPECT_FALSE(region.HasHoliday(D(2009, 6, 8), -1, false, true));
}

TEST(HolidayXml, HolidayWritesItsAttributesInOrderAndReadsThemBack) {
  XmlDocument doc;
  ASSERT_TRUE(CreateXmlDocument(doc));
  ASSERT_TRUE(InitXmlDocument(doc, "countries", ""));
  auto holiday = Holiday(1000007, D(2007, 12, 24), D(2008, 1, 6), false);
  holiday->SetName("Weihnachtsferien & mehr");
  // WriteXml returns an element that is not yet in the tree; AddChild puts it under the root, and
  // without that the saved text would lack it.
  const XmlElement element = holiday->WriteXml(doc);
  ASSERT_TRUE(AddChild(GetRootElement(doc), element, 0));
  size_t size = 0;
  kv::GlobalMemory text = SaveXmlDocumentToMemory(doc, size);
  // The view is cut to the size reported by the save, so whatever the block holds beyond the
  // document stays out of the search.
  const std::string xml(text.View().substr(0, size));
  // The tag is compared as one string, which fixes the order of the attributes as well as their
  // values. Months and days carry no leading zero, flags are 0 or 1, and the ampersand in the name
  // is escaped.
  EXPECT_NE(xml.find("<holiday type=\"1000007\" name=\"Weihnachtsferien &amp; mehr\" start_year=\"2007\" "
                     "start_month=\"12\" start_day=\"24\" end_year=\"2008\" end_month=\"1\" end_day=\"6\" "
                     "every_year=\"0\" sysHoliday=\"0\" enabled=\"1\"/>"),
            std::string::npos)
      << xml;
  EXPECT_EQ(xml.find("<?xml"), std::string::npos);

  CHoliday back;
  // This reads the element in memory, not the saved text, so the name comes back with a plain
  // ampersand.
  back.ReadXml(element);
  EXPECT_EQ(back.GetName(), "Weihnachtsferien & mehr");
  EXPECT_EQ(kv::test::IsoDate(back.GetStartDate()), "2007-12-24");
  ASSERT_TRUE(back.GetEndDate());
  EXPECT_EQ(kv::test::IsoDate(*back.GetEndDate()), "2008-01-06");
  EXPECT_FALSE(back.IsEveryYear());
}

TEST(HolidayXml, RegionReadsEveryChildAsHolidayAndCountryEveryChildAsRegion) {
  XmlDocument doc;
  // The children feiertag and bezirk are there on purpose: child elements are taken by position,
  // whatever their tag is called. Both also lack most attributes.
  const XmlElement root = ParseRoot(
      "<country id=\"4\" name=\"Schweiz\" sysCountry=\"2\">"
      "<region id=\"2\" name=\"Bern\" sysregion=\"1\"><holiday type=\"1000007\" name=\"A\" start_year=\"2000\" "
      "start_month=\"8\" start_day=\"1\" every_year=\"1\" enabled=\"1\"/><feiertag name=\"B\"/></region>"
      "<bezirk/></country>",
      doc);
  CHolidayCountry country;
  country.ReadXml(root);
  EXPECT_EQ(country.GetId(), 4);
  EXPECT_EQ(country.GetName(), "Schweiz");
  EXPECT_FALSE(country.IsSysCountry());  // only 1 counts
  ASSERT_EQ(country.regions.size(), 2u);
  EXPECT_TRUE(country.regions[0]->IsSysRegion());
  ASSERT_EQ(country.regions[0]->GetHolidayCount(), 2);
  EXPECT_EQ(country.regions[0]->GetHolidays()[1]->GetName(), "B");
  // An element without an id reads as id 0 and still becomes a region.
  EXPECT_EQ(country.regions[1]->GetId(), 0);
  EXPECT_TRUE(country.HasHolidayOn(D(2015, 8, 1), true));
}

TEST(HolidayTypeXml, OlderFormDerivesTheHolidayNameFormat) {
  XmlDocument doc;
  // This form has one textformat element and no separate one for the holiday names. Their format
  // is built from it: face and colour are taken over, while the height comes from
  // HolidayNameFontSize, so -30 and not the font's -50.
  const XmlElement root = ParseRoot(
      "<type id=\"1000012\" class=\"3\" name=\"Schulfest\" color=\"65280\">"
      "<textformat TypeId=\"1000012\" TextColor=\"32768\" hAlign=\"0\" vAlign=\"0\" Effect=\"1\" "
      "ShowHolidayName=\"1\" HolidayNameFontSize=\"-30\"><font lfFaceName=\"Verdana\" lfHeight=\"-50\" "
      "lfWeight=\"700\"/></textformat></type>",
      doc);
  CHolidayType type;
  type.ReadXml(root);
  EXPECT_EQ(type.GetId(), 1000012);
  EXPECT_EQ(type.GetName(), "Schulfest");
  EXPECT_EQ(type.GetColor(), 65280u);
  const tHOLIDAYNAME_TEXT_FORMAT& names = type.GetHolidayTextFormat();
  EXPECT_EQ(names.font.lfHeight, -30);
  EXPECT_EQ(kv::LogFontFaceName(names.font), "Verdana");
  EXPECT_EQ(names.TextColor, 32768u);
  // The vertical alignment is not taken over: the file says 0, the derived format has 8.
  EXPECT_EQ(names.vAlign, 8);
  EXPECT_EQ(names.ShowHolidayName, 1);
  EXPECT_EQ(names.TypeId, 1000012);
  EXPECT_EQ(type.GetTextFormat().TypeId, 1000012);
}

TEST(HolidayTypeXml, LongFaceNamesAreCutAndRoundTrip) {
  CHolidayType type;
  type.SetId(1000010);
  type.SetClass(3);
  kv::SetLogFontFaceName(type.GetHolidayTextFormat().font, std::string(40, 'x') + "ä");
  // lfFaceName has room for 32 characters including the closing zero, so 31 of the 40 letters
  // remain and index 31 holds the zero.
  EXPECT_EQ(kv::LogFontFaceName(type.GetHolidayTextFormat().font), std::string(31, 'x'));
  EXPECT_EQ(type.GetHolidayTextFormat().font.lfFaceName[31], '\0');

  XmlDocument doc;
  ASSERT_TRUE(CreateXmlDocument(doc));
  ASSERT_TRUE(InitXmlDocument(doc, "types", ""));
  const XmlElement element = type.WriteXml(doc);
  ASSERT_TRUE(element);
  CHolidayType back;
  back.ReadXml(element);
  EXPECT_EQ(kv::LogFontFaceName(back.GetHolidayTextFormat().font), std::string(31, 'x'));
  EXPECT_EQ(back.GetId(), 1000010);
}

TEST(HolidayLists, ElementwiseCopyKeepsTargetObjectsAndDropsTheSurplus) {
  CHolidayCountryList source, target;
  for (int i = 0; i < 3; ++i) {
    auto country = std::make_unique<CHolidayCountry>();
    country->SetId(10 + i);
    source.items.push_back(std::move(country));
  }
  for (int i = 0; i < 5; ++i) target.items.push_back(std::make_unique<CHolidayCountry>());
  const CHolidayCountry* firstBefore = target.items[0].get();
  target.CopyFrom(source);
  ASSERT_EQ(target.items.size(), 3u);
  // The same address before and after shows that CopyFrom writes into the objects already there
  // instead of replacing them, so a pointer to a kept entry stays good. Of the five entries the
  // last two go, as the source has three.
  EXPECT_EQ(target.items[0].get(), firstBefore);
  EXPECT_EQ(target.items[2]->GetId(), 12);

  CHolidayTypeList types;
  EXPECT_EQ(types.GetNextId(), 0);
  // After the largest id a file can hold, a new type takes the lowest id that is free.
  for (int id : {0, 1, std::numeric_limits<int>::max()}) {
    types.items.push_back(std::make_unique<CHolidayType>());
    types.items.back()->SetId(id);
  }
  // One more than the largest id would overflow an int here. With 0 and 1 taken, the search for a
  // gap ends at 2.
  EXPECT_EQ(types.GetNextId(), 2);
}

}  // namespace

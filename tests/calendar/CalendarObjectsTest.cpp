// The year text object and the undoable settings of calendar objects.
#include <gtest/gtest.h>

#include "calendar/CalendarCommands.h"
#include "calendar/DrawYear.h"
#include "calendar/HolidayManager.h"
#include "platform/Archive.h"
#include "tests/calendar/CalendarTestSupport.h"
#include "tests/editor/EditorTestSupport.h"
#include "tests/pageobjects/PageObjectTestSupport.h"
#include "tests/tables/TableTestSupport.h"

using kv::test::Attr;
using kv::test::D;
using kv::test::XmlFixture;

namespace {

// The year objects in these tests are never handed holidays_, yet their text follows its current
// year, so the tie runs through shared state and not through an argument.
class CalendarObjects : public ::testing::Test {
 protected:
  // The expected strings, such as "Kalender 2008" and "MMVIII", depend on this year being set
  // before each test body runs.
  void SetUp() override { holidays_.SetCurrentYear(2008, false); }
  CHolidayManager holidays_;
};

std::string Shown(const CDrawYear& year) {
  std::string text;
  year.GetDisplayText(text);
  return text;
}

}  // namespace

// One object is carried through all the steps, so each expectation builds on the setters called
// before it, and reordering them changes the results.
TEST_F(CalendarObjects, YearFormatsSeparatorsAndPositions) {
  CDrawYear year(CRect(0, 0, 500, 100));
  year.SetText("Kalender ");
  year.SetYearPos(9);
  EXPECT_EQ(Shown(year), "Kalender 2008");
  year.SetSeparatorType(3);
  EXPECT_EQ(Shown(year), "Kalender 2-0-0-8");
  year.SetFormatType(1);
  // The hyphens of type 3 have to go first, since separators apply to Roman numerals as well, as
  // the spaced form below shows.
  year.SetSeparatorType(0);
  EXPECT_EQ(year.FormatYear(), "MMVIII");
  year.SetSeparatorType(1);
  EXPECT_EQ(year.FormatYear(), "M M V I I I");
  // Format 2 leaves the year out altogether, and the separator type 1 still in force adds nothing
  // to the text.
  year.SetFormatType(2);
  EXPECT_EQ(Shown(year), "Kalender ");
  year.SetFormatType(0);
  // Separator type 9 puts nothing between the digits, just as type 0 does.
  year.SetSeparatorType(9);
  // The text has 9 characters. Position -3 acts like 0, 40 acts like 9, and 3 splits the text
  // after "Kal".
  for (const auto& [pos, shown] : {std::pair{0, "2008Kalender "}, std::pair{-3, "2008Kalender "},
                                   std::pair{40, "Kalender 2008"}, std::pair{3, "Kal2008ender "}}) {
    year.SetYearPos(pos);
    EXPECT_EQ(Shown(year), shown) << pos;
  }
  // The year follows the calendar's; no year chosen counts as the present one.
  holidays_.SetCurrentYear(2011, false);
  // No setter of the year object is called after the change, so the year is looked up when it is
  // formatted and not stored in the object.
  EXPECT_EQ(year.FormatYear(), "2011");
  holidays_.SetCurrentYear(-1, false);
  EXPECT_EQ(year.FormatYear(), std::to_string(COleDateTime::GetCurrentTime().GetYear()));
  // Keywords search the user's text only.
  EXPECT_TRUE(year.ContainsAnyKeyword({"kalender"}, true, false, true));
  EXPECT_FALSE(year.ContainsAnyKeyword({"2011"}, true, false, true));
  // With the first flag false even the exact spelling finds nothing, while with it true the
  // lower-case word matched.
  EXPECT_FALSE(year.ContainsAnyKeyword({"Kalender"}, false, false, true));
}

TEST_F(CalendarObjects, YearStoredFormsAndCopies) {
  CDrawYear year(CRect(10, 20, 510, 120));
  // The position is set before the texts and must read back as 2 for each of them, so SetText may
  // not reset it.
  year.SetYearPos(2);
  year.SetFormatType(1);
  year.SetSeparatorType(4);
  // The double space and the line break each force base64, while the plain word is stored without
  // an encoding attribute. The plain word has to stay last, because the archive check after the
  // loop expects it.
  for (const std::string& text : {std::string("Jahr  eins"), std::string("Zeile\nzwei"), std::string("schlicht")}) {
    year.SetText(text);
    XmlFixture xml;
    XmlElement element = year.WriteXml(xml.doc);
    ASSERT_TRUE(element);
    AddChild(xml.root, element, -1);
    const std::string saved = xml.SaveAndLint();
    EXPECT_NE(saved.find("type=\"year\""), std::string::npos);
    EXPECT_EQ(saved.find("<frame"), std::string::npos);
    const XmlElement properties = GetChildItemByName(GetChildren(element), "properties");
    EXPECT_EQ(Attr(properties, "encoding"), text == "schlicht" ? "<absent>" : "base64") << text;
    CDrawYear read;
    read.ReadXml(element);
    EXPECT_EQ(read.GetText(), text);
    EXPECT_EQ(read.GetYearPos(), 2);
    EXPECT_EQ(read.GetFormatType(), 1);
    EXPECT_EQ(read.GetSeparatorType(), 4);
  }
  std::string bytes = kv::test::ArchiveBytes(year);
  // The mat flag is the last value: 0 without a mat.
  EXPECT_EQ(bytes.substr(bytes.size() - 4), std::string(4, '\0'));
  CDrawYear loaded;
  {
    CArchive in(bytes);
    loaded.Serialize(in);
  }
  EXPECT_EQ(loaded.GetText(), "schlicht");
  EXPECT_EQ(loaded.GetMatItem(), nullptr);
  // A copy for a sheet needs a target: null yields no object, and otherwise the copy belongs to
  // the sheet passed in.
  EXPECT_EQ(year.CloneForSheet(nullptr), nullptr);
  kv::test::CountingSheet side;
  std::unique_ptr<CDrawObj> copy = year.CloneForSheet(&side);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetSheet(), &side);
  // The cast to a reference throws if the copy is not a CDrawYear, so this line checks the type as
  // well as the text.
  EXPECT_EQ(Shown(dynamic_cast<CDrawYear&>(*copy)), Shown(year));
  std::unique_ptr<CDrawObj> clone = year.Clone();
  EXPECT_EQ(Shown(dynamic_cast<CDrawYear&>(*clone)), Shown(year));
}

TEST_F(CalendarObjects, MonthValueCommandsRestoreWhatTheyCaptured) {
  CDrawMonth month(CRect(0, 0, 700, 500), 1, 1);
  month.PrepareContent();
  // The command captures the old value when it is built. The start day is 1 then, so Undo goes
  // back to 1 and not to the 5 set in between.
  UndoRedo::CMonthStartWeekDayCommand command(&month, 3);
  month.SetStartWeekDay(5);
  EXPECT_TRUE(command.Do());
  EXPECT_EQ(month.GetStartWeekDay(), 3);
  EXPECT_TRUE(command.Undo());
  EXPECT_EQ(month.GetStartWeekDay(), 1);

  // Without a month the old value falls back to a neutral one, here 0 and for the border a null
  // pen of width 0, and Do and Undo report failure.
  UndoRedo::CMonthOrientationCommand none(nullptr, 1);
  EXPECT_EQ(none.GetOldValue(), 0);
  EXPECT_FALSE(none.Do());
  EXPECT_FALSE(none.Undo());
  UndoRedo::CMonthBorderCommand border(nullptr, LOGPEN{PS_SOLID, {3, 0}, 0});
  EXPECT_EQ(border.GetOldValue().lopnStyle, uint32_t(PS_NULL));
  EXPECT_EQ(border.GetOldValue().lopnWidth.x, 0);
  EXPECT_FALSE(border.Do());
  UndoRedo::CMonthOwnTextFormatsCommand own(nullptr, true);
  EXPECT_FALSE(own.GetOldValue());

  // The exchange of the month: the record out of the calendar belongs to the command.
  CMonthObject* original = month.GetMonthObject();
  auto next = std::make_unique<CMonthObject>();
  // This call also gives the record its date, which is how the month 12 is recognised at the end.
  next->ComputeMoonPhases(D(2008, 12, 1));
  // The raw pointer must be taken before the move below, which leaves next empty.
  CMonthObject* replacement = next.get();
  {
    // Do and Undo swap the two records between month and command, so whichever one the month is
    // not using is held here. The inner block ends the command's life while the new record is in
    // use.
    UndoRedo::CMonthCommand change(&month, std::move(next));
    EXPECT_TRUE(change.Do());
    EXPECT_TRUE(change.Undo());
    EXPECT_EQ(month.GetMonthObject(), original);
    EXPECT_EQ(change.GetHeldRecord(), replacement);
    EXPECT_TRUE(change.Do());
    EXPECT_EQ(month.GetMonthObject(), replacement);
    EXPECT_EQ(change.GetHeldRecord(), original);
  }
  // The command took the old record with it; the calendar keeps the new one.
  EXPECT_EQ(month.GetMonthObject(), replacement);
  EXPECT_EQ(month.GetMonthObject()->GetDate().GetMonth(), 12);

  auto names = std::make_unique<CHolidayTextFormatList>();
  const CHolidayTextFormatList* kept = names.get();
  // The command owns the list until Do hands that same object to the month. Undo takes it back,
  // leaving the month with null as before.
  UndoRedo::CMonthGlobalHolidayTextFormatCommand formats(&month, std::move(names));
  EXPECT_TRUE(formats.Do());
  EXPECT_EQ(month.GetGlobalHolidayTextFormat(), kept);
  EXPECT_TRUE(formats.Undo());
  EXPECT_EQ(month.GetGlobalHolidayTextFormat(), nullptr);
  EXPECT_EQ(formats.GetHeldFormats(), kept);
}

TEST_F(CalendarObjects, YearCommandsAndTheirLabels) {
  CDrawYear year(CRect(0, 0, 500, 100));
  year.SetText("Alt");
  year.SetYearPos(3);
  // Text and position change as one step: 4 is the length of "Neu ", which puts the year at the
  // end, and Undo restores both "Alt" and 3.
  UndoRedo::CYearTextCommand text(&year, "Neu ", 4);
  EXPECT_EQ(text.GetLabel(), "Text geändert (Jahr)");
  EXPECT_TRUE(text.Do());
  EXPECT_EQ(Shown(year), "Neu 2008");
  EXPECT_TRUE(text.Undo());
  EXPECT_EQ(year.GetText(), "Alt");
  EXPECT_EQ(year.GetYearPos(), 3);
  UndoRedo::CYearFormatCommand format(&year, 1);
  EXPECT_EQ(format.GetLabel(), "Format geändert ()");
  EXPECT_TRUE(format.Do());
  EXPECT_EQ(year.GetFormatType(), 1);
  EXPECT_TRUE(format.Undo());
  EXPECT_EQ(year.GetFormatType(), 0);
  UndoRedo::CYearSeparatorCommand separator(&year, 2);
  EXPECT_EQ(separator.GetLabel(), "   ()");
  // A target of another type still gets the label, but Do refuses it. Only the null target further
  // down has an empty label.
  CDrawMonth notAYear;
  UndoRedo::CYearTextCommand wrong(&notAYear, "x", 1);
  EXPECT_EQ(wrong.GetLabel(), "Text geändert (Jahr)");
  EXPECT_FALSE(wrong.Do());
  UndoRedo::CYearTextCommand nothing(nullptr, "x", 1);
  EXPECT_EQ(nothing.GetLabel(), "");
}

// The letter, decimal and date sequences of counters: counting, texts by format, the
// element "counter" and the archive.
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>

#include "ShapeTestSupport.h"
#include "pageobjects/CharCounter.h"
#include "pageobjects/DateCounter.h"
#include "pageobjects/DoubleCounter.h"
#include "pageobjects/IntCounter.h"
#include "tests/support/TestSupport.h"

namespace {

// The marker "(none)" keeps a missing attribute apart from one that is present but empty.
std::string Attribute(const XmlElement& element, const char* name) {
  std::string text;
  return GetAttribute(element, name, text) ? text : "(none)";
}

COleDateTime Day(int year, int month, int day, int hour = 0) { return COleDateTime(year, month, day, hour, 0, 0); }

}  // namespace

// The format changes only how the letter is shown, not where the sequence stands: after one step
// in lower case, going back to format 0 shows "B".
TEST(CounterSequences, LettersGoRoundTheAlphabetBothWays) {
  CCharCounter letters;
  EXPECT_EQ(letters.GetText(), "A");
  letters.SetFormatType(1);
  EXPECT_EQ(letters.GetText(), "a");
  letters.Advance(1);
  EXPECT_EQ(letters.GetText(), "b");
  letters.SetFormatType(0);
  EXPECT_EQ(letters.GetText(), "B");

  // Letters count from 0 for 'a', modulo 26. From 'y', 24 + 3 = 27 leaves 1, which is 'b'; from
  // 'a', 2 * 200 = 400 leaves 10, which is 'k'. Backwards, 'b' gives 1 - 3 = -2, which has to
  // become 24, 'y', although the C++ remainder would stay negative.
  struct Case {
    char from;
    int step, n;
    char to;
  } cases[] = {{'y', 1, 3, 'b'}, {'b', 1, -3, 'y'}, {'a', 1, -1, 'z'}, {'a', 2, 200, 'k'},
               {'C', 1, 2, 'e'},  // an upper-case start counts like its lower-case letter
               {'7', 1, 5, '7'},  // no letter: stays
               {'m', 2147483647, 2147483647, 'v'}};  // 12 + (2^31 - 1)^2 = 21 modulo 26
  for (const Case& c : cases) {
    CCharCounter counter;
    counter.SetStep(c.step);
    counter.SetChar(uint8_t(c.from));
    counter.Advance(c.n);
    EXPECT_EQ(char(counter.GetChar()), c.to) << c.from << " " << c.step << " " << c.n;
    // Only the row with the huge step goes back as well. The product of step and count does not
    // fit 32 bits, so both directions must reduce it without overflow to arrive at 'm' again.
    if (c.step == 2147483647) {
      counter.Advance(-c.n);
      EXPECT_EQ(char(counter.GetChar()), 'm');
    }
  }
  // A format index without a form gives an empty text instead of falling back to another form.
  letters.SetFormatType(2);
  EXPECT_EQ(letters.GetText(), "");
}

TEST(CounterSequences, DecimalsShowACommaAndStoreThousandths) {
  CDoubleCounter decimals;
  // A quarter has an exact binary form, so the sums below carry no rounding error of their own.
  decimals.SetStep(0.25);
  decimals.SetFormatType(1);
  EXPECT_EQ(decimals.GetText(), "0,00");
  decimals.Advance(1);
  EXPECT_EQ(decimals.GetText(), "0,25");
  decimals.Advance(1);
  EXPECT_EQ(decimals.GetText(), "0,50");
  // Format 0 drops zeros at the end, format 1 shows two places and format 2 three; index 3 has no
  // form.
  decimals.SetFormatType(0);
  EXPECT_EQ(decimals.GetText(), "0,5");
  decimals.SetFormatType(2);
  EXPECT_EQ(decimals.GetText(), "0,500");
  decimals.SetFormatType(3);
  EXPECT_EQ(decimals.GetText(), "");

  XmlDocument doc;
  CreateXmlDocument(doc);
  XmlElement element = decimals.WriteXml(doc);
  EXPECT_EQ(Attribute(element, "type"), "double");
  EXPECT_EQ(Attribute(element, "step"), "250");
  EXPECT_EQ(Attribute(element, "startValue"), "0");
  // The current value is not part of the element, which is why a sequence read back begins at its
  // start value.
  EXPECT_EQ(Attribute(element, "value"), "(none)");

  // Whole thousandths: a half is no thousandth, and 1.001 keeps its last digit although
  // its product with 1000 lies just below 1001.
  CDoubleCounter written;
  written.SetStep(0.0005);
  EXPECT_EQ(Attribute(written.WriteXml(doc), "step"), "0");
  written.SetStartValue(1.001);
  EXPECT_EQ(Attribute(written.WriteXml(doc), "startValue"), "1001");
  // Differences are counted instead of checked one by one, so an error gives one failure and not
  // thousands. The comparison is exact: the slightest deviation in any thousandth up to 20 counts.
  int differing = 0;
  for (int k = 1; k <= 20000; ++k) {
    written.SetStartValue(k / 1000.0);
    CDoubleCounter read;
    read.ReadXml(written.WriteXml(doc));
    differing += read.GetStartValue() != k / 1000.0;
  }
  EXPECT_EQ(differing, 0);

  // Missing values keep what the sequence had; the current value starts over.
  CDoubleCounter kept;
  kept.SetStep(2.5);
  kept.SetStartValue(4);
  kept.SetValue(9);
  XmlDocument sparse;
  // The element carries only the format. Step 2.5 and start 4 stay, while the current value 9
  // gives way to the start value.
  kept.ReadXml(kv::test::ParseElement(R"(<counter type="double" formatType="2"/>)", sparse));
  EXPECT_EQ(kept.GetStep(), 2.5);
  EXPECT_EQ(kept.GetValue(), 4.0);
  EXPECT_EQ(kept.GetText(), "4,000");
}

TEST(CounterSequences, DatesByDaysInEveryForm) {
  XmlDocument doc;
  CDateCounter dates;
  dates.ReadXml(kv::test::ParseElement(
      R"(<counter type="date" step="1" year="2008" month="2" day="28" formatType="5"/>)", doc));
  EXPECT_EQ(dates.GetText(), "28.02.2008");
  // 2008 is a leap year, so the first step reaches 29 February and the second 1 March.
  dates.Advance(1);
  EXPECT_EQ(dates.GetText(), "29.02.2008");
  dates.Advance(1);
  EXPECT_EQ(dates.GetText(), "01.03.2008");
  dates.Reset();
  EXPECT_EQ(dates.GetText(), "28.02.2008");

  // The index in this list is the format number. The last entry is empty because format 7 has no
  // form.
  const char* const forms[] = {"28/02/08", "28/02/2008", "02/28/08", "02/28/2008",
                               "28.02.08", "28.02.2008", "28.Feb.2008", ""};
  for (int format = 0; format < 8; ++format) {
    dates.SetFormatType(format);
    EXPECT_EQ(dates.GetText(), forms[format]) << format;
  }
  dates.SetDate(Day(2008, 3, 3));
  dates.SetFormatType(6);
  // Months are shown by German short names, whose spelling differs from the English ones in March
  // and December.
  EXPECT_EQ(dates.GetText(), "03.Mrz.2008");
  dates.SetDate(Day(2008, 12, 24));
  EXPECT_EQ(dates.GetText(), "24.Dez.2008");

  COleDateTime invalid = Day(2008, 1, 1);
  // Only the status changes; the object still holds a usable day, so the text has to follow the
  // status and not the stored number.
  invalid.SetStatus(COleDateTime::invalid);
  dates.SetDate(invalid);
  EXPECT_EQ(dates.GetText(), "Invalid DateTime");
  dates.Advance(3);
  EXPECT_EQ(dates.GetText(), "Invalid DateTime");
  // A null date shows nothing, unlike an invalid one, which shows a message.
  invalid.SetStatus(COleDateTime::null);
  dates.SetDate(invalid);
  EXPECT_EQ(dates.GetText(), "");

  // Written back: the start date's parts; an impossible day reads as invalid; a missing
  // part keeps the start date's.
  dates.Reset();
  XmlElement element = dates.WriteXml(doc);
  EXPECT_EQ(Attribute(element, "year") + "-" + Attribute(element, "month") + "-" + Attribute(element, "day"),
            "2008-2-28");
  // 2009 is no leap year, so 29 February does not exist; it must not roll over to 1 March.
  CDateCounter impossible;
  impossible.ReadXml(kv::test::ParseElement(R"(<counter type="date" year="2009" month="2" day="29"/>)", doc));
  EXPECT_EQ(impossible.GetText(), "Invalid DateTime");
  CDateCounter partial;
  // Only the year is given below, so month 5 and day 17 come from this start date.
  partial.SetStartDate(Day(2010, 5, 17, 13));
  partial.ReadXml(kv::test::ParseElement(R"(<counter type="date" year="2011" formatType="5"/>)", doc));
  EXPECT_EQ(partial.GetText(), "17.05.2011");
}

// Day steps across leap years and the epoch agree with Python's calendar arithmetic and
// keep the time of day.
TEST(CounterSequences, DateStepsAgreeWithPython) {
  if (!kv::test::HaveCommand("python3")) GTEST_SKIP() << "python3 is not installed";
  // The starts cross February in leap years (1600, 2000, 2008) and in 1900 and 2100, which are
  // none, and the day 1899-12-30, which COleDateTime counts as 0. Before it the time of day counts
  // away from zero: 1899-12-25 06:00 is -5.25. Plainly adding 3 twice would give 0.75, the 30th at
  // 18:00, instead of the 31st at 06:00.
  struct Start {
    int year, month, day, step;
  } starts[] = {{1899, 12, 25, 3}, {1900, 2, 25, 2}, {2000, 2, 27, 1}, {2100, 2, 27, 1},
                {1600, 2, 27, 1},  {2008, 3, 1, -1}, {1899, 12, 31, 366}, {1999, 12, 31, -36525}};
  std::string script = "import datetime\n";
  std::string ours;
  for (const Start& s : starts) {
    script += "d=datetime.datetime(" + std::to_string(s.year) + "," + std::to_string(s.month) + "," +
              std::to_string(s.day) + ",6)\nfor i in range(4):\n d+=datetime.timedelta(days=" +
              std::to_string(s.step) + ")\n print(d.strftime('%d.%m.%Y %H'))\n";
    // The step is in days, so each Advance(1) matches one timedelta of the script. Both sides
    // start at six o'clock, to show that the hour survives.
    CDateCounter counter;
    counter.SetStep(s.step);
    counter.SetDate(Day(s.year, s.month, s.day, 6));
    counter.SetFormatType(5);
    for (int i = 0; i < 4; ++i) {
      counter.Advance(1);
      // Python's %H always writes two digits, so a single digit gets a leading zero here.
      ours += counter.GetText() + " " + (counter.GetDate().GetHour() < 10 ? "0" : "") +
              std::to_string(counter.GetDate().GetHour()) + "\n";
    }
  }
  kv::test::TempDir temp;
  const std::string path = (temp / "dates.py").string();
  kv::test::WriteFile(path, script);
  // Starting from -1, the status check passes only if the command reported success.
  int status = -1;
  EXPECT_EQ(ours, kv::test::RunCommand("python3 '" + path + "'", &status));
  EXPECT_EQ(status, 0);
}

TEST(CounterSequences, ArchivesClonesAndCopies) {
  CCharCounter letters;
  letters.SetStartChar('c');
  letters.SetStep(3);
  letters.SetChar('f');
  letters.SetFormatType(1);
  // The start letter takes one byte, the step four with the lowest first, then the current letter
  // one and the format four: 10 bytes. The length is given because the data contains zeros, and
  // the literal is split before "f" because a hex escape would otherwise take that letter as
  // another digit.
  EXPECT_EQ(kv::test::StoreObject(letters), std::string("c\x03\x00\x00\x00" "f\x01\x00\x00\x00", 10));
  CDoubleCounter decimals;
  decimals.SetStartValue(1.5);
  decimals.SetStep(0.5);
  decimals.SetValue(3);
  decimals.SetFormatType(2);
  CDateCounter dates;
  // This start lies before COleDateTime's day 0 and has a time of day, so its number is negative
  // with a fraction, -1.25.
  dates.SetStartDate(Day(1899, 12, 29, 6));
  dates.SetDate(Day(2024, 2, 29));
  dates.SetStep(7);
  dates.SetFormatType(6);

  for (CCounterItem* original : std::initializer_list<CCounterItem*>{&letters, &decimals, &dates}) {
    SCOPED_TRACE(original->GetRuntimeClass()->m_lpszClassName);
    // CreateObject hands over a new object with default values, which the unique_ptr owns; all
    // that matches later came from the archive.
    std::unique_ptr<CObject> made(original->GetRuntimeClass()->CreateObject());
    auto* loaded = dynamic_cast<CCounterItem*>(made.get());
    ASSERT_NE(loaded, nullptr);
    kv::test::LoadObject(*loaded, kv::test::StoreObject(*original));
    EXPECT_EQ(loaded->GetText(), original->GetText());
    const auto clone = original->Clone();
    ASSERT_TRUE(clone && clone->GetRuntimeClass() == original->GetRuntimeClass());
    EXPECT_EQ(clone->GetText(), original->GetText());
    // The first text depends only on current value and format. Advancing also compares the steps,
    // and resetting the start values.
    loaded->Advance(2);
    clone->Advance(2);
    EXPECT_EQ(loaded->GetText(), clone->GetText());
    loaded->Reset();
    clone->Reset();
    EXPECT_EQ(loaded->GetText(), clone->GetText());
  }
  // Loading, cloning and counting in the copies left the original where it was.
  EXPECT_EQ(dates.GetText(), "29.Feb.2024");

  // From another kind only the format index comes over.
  CCharCounter target;
  target.SetChar('q');
  // Format 2 is no form of the letter sequence, whose text would be empty, so index and letter are
  // checked directly.
  target.CopyFrom(&decimals);
  EXPECT_EQ(target.GetFormatType(), 2);
  EXPECT_EQ(char(target.GetChar()), 'q');
  target.SetFormatType(0);
  // From the same kind everything is taken: the current letter 'f' and format 1, which shows it in
  // lower case.
  target.CopyFrom(&letters);
  EXPECT_EQ(target.GetText(), "f");
}

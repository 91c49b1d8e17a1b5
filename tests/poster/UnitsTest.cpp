// Lengths, their German text form, size fitting and paper names of the poster program.
#include <gtest/gtest.h>

#include <clocale>

#include "poster/Units.h"

namespace {

using namespace kv::poster;

// The constant is 2.539961 cm to the inch, so that many centimetres give exactly 1 inch. Pixels go
// through inches: 720 / 72 dpi is 10 inches, or 25.39961 cm. Percent needs the reference length:
// 50 % of 1200 is 600. The unknown unit 9 yields 0.
TEST(PosterUnits, ConversionsKeepTheProgramsInchConstant) {
  struct Case {
    int from, to;
    double value;
    unsigned dpi;
    double reference;
    long double expected;
  };
  const Case cases[] = {
      {kUnitCm, kUnitInch, 2.539961, 72, 0, 1.0L},
      {kUnitCm, kUnitInch, 2.539961, 300, 0, 1.0L},
      {kUnitInch, kUnitCm, 1, 96, 0, 2.539961L},
      {kUnitPixel, kUnitCm, 720, 72, 0, 25.39961L},
      {kUnitCm, kUnitMm, 1, 72, 0, 10.0L},
      {kUnitPercent, kUnitPixel, 50, 72, 1200, 600.0L},
      {kUnitPixel, kUnitPercent, 300, 72, 1200, 25.0L},
      {kUnitCm, 9, 1, 72, 0, 0.0L},
      // A picture without a resolution counts as 72 dpi instead of dividing by zero.
      {kUnitPixel, kUnitCm, 720, 0, 0, 25.39961L},
      {kUnitCm, kUnitPixel, 25.39961, 0, 0, 720.0L},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << "->" << c.to << " " << c.value << " @" << c.dpi);
    EXPECT_NEAR(double(ConvertUnits(c.from, c.to, c.value, c.dpi, c.reference)), double(c.expected), 1e-9);
  }
}

TEST(PosterUnits, TextFormUsesTheGermanCommaWhateverTheLocale) {
  struct Case {
    int from, to;
    double value;
    unsigned dpi;
    const char* expected;
  };
  // Pixels lose their fraction (99.9 gives "99"), while lengths round to two places: 1200 px at
  // 300 dpi is 4 inches, 10.159844 cm, shown as "10,16". An unknown target unit gives an empty
  // text.
  const Case cases[] = {
      {kUnitInch, kUnitCm, 1, 72, "2,54"},
      {kUnitPixel, kUnitPixel, 99.9, 72, "99"},
      {kUnitCm, kUnitMm, 0.635, 72, "6,35"},
      {kUnitCm, kUnitCm, 0.635, 72, "0,64"},
      {kUnitCm, kUnitInch, 21.0, 72, "8,27"},
      {kUnitCm, kUnitInch, 29.7, 72, "11,69"},
      {kUnitPixel, kUnitCm, 1200, 300, "10,16"},
      {kUnitCm, 7, 1, 72, ""},
  };
  for (const char* locale : {"C", "de_DE.UTF-8"}) {
    // A null result leaves the former locale in force, so the cases still have to hold and only
    // the trace text differs.
    const bool switched = std::setlocale(LC_ALL, locale) != nullptr;
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << locale << (switched ? "" : " (not installed)") << " " << c.expected);
      EXPECT_EQ(FormatInUnit(c.from, c.to, c.value, c.dpi, 0), c.expected);
    }
    EXPECT_DOUBLE_EQ(ParseGermanNumber("66,67"), 66.67);
  }
  // The locale belongs to the whole process, so it is put back for the tests that run afterwards.
  std::setlocale(LC_ALL, "C");
}

TEST(PosterUnits, ReadsTypedNumbersWithTheComma) {
  // Reading stops at the first character that does not fit, a point included, so "12.5" is 12 and
  // "3x" is 3. Text without a leading number gives 0.
  const std::pair<const char*, double> cases[] = {
      {"64,00", 64.0}, {" 0,2", 0.2}, {"-1,5", -1.5}, {"900", 900.0}, {"12.5", 12.0},
      {"abc", 0.0},    {"", 0.0},     {",5", 0.5},    {"3x", 3.0},
  };
  for (const auto& [text, value] : cases) EXPECT_DOUBLE_EQ(ParseGermanNumber(text), value) << text;
}

TEST(PosterUnits, RoundingFittingAndNames) {
  // The result is the scaled integer, not a fraction: 1.234 * 100 is 123.4 and becomes 123.
  EXPECT_EQ(RoundToDecimals(1.234, 2), 123);
  EXPECT_EQ(RoundToDecimals(1.236, 2), 124);
  // The sides keep their proportion and the fraction is cut off: 200 * 100 / 300 is 66.67, giving
  // 66. An empty source size returns the box itself.
  EXPECT_EQ(FitSizeInRect(100, 100, {300, 200}), (IntSize{100, 66}));
  EXPECT_EQ(FitSizeInRect(100, 100, {200, 300}), (IntSize{66, 100}));
  EXPECT_EQ(FitSizeInRect(200, 300, {2100, 2970}), (IntSize{200, 282}));
  EXPECT_EQ(FitSizeInRect(100, 0, {0, 0}), (IntSize{100, 0}));

  const std::pair<int, const char*> papers[] = {{1, "Letter"}, {2, "Paper"}, {8, "A3"}, {9, "A4"},
                                                {10, "A4 Small"}, {17, "11x17"}, {119, "11x17"},
                                                {120, "Screen"}, {-1, "Paper"}};
  for (const auto& [code, name] : papers) EXPECT_EQ(GetPaperName(code), name) << code;

  // An unknown unit must leave the caller's string as it was, hence the filled start value.
  std::string name = "unverändert";
  GetUnitName(5, name);
  EXPECT_EQ(name, "unverändert");
  GetUnitName(kUnitInch, name);
  EXPECT_EQ(name, "inch");

  EXPECT_EQ(ExtensionForFilter("png", 1), "jpg");
  EXPECT_EQ(ExtensionForFilter("png", 5), "tiff");
  EXPECT_EQ(ExtensionForFilter("png", 0), "png");
  EXPECT_EQ(GetFolderOfPath("/bilder/a.jpg"), "/bilder");
  EXPECT_EQ(GetFolderOfPath("a.jpg"), "");
}

}  // namespace

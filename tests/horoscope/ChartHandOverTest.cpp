/*
 * Checks the byte layout of the record built from a chart state and a person's texts: twelve
 * three-digit numbers, each closed by a NUL, then name, date, time and place at fixed offsets, 128
 * bytes together. Both cases use the same chart, so only the text fields differ.
 */
#include <gtest/gtest.h>

#include "horoscope/ChartHandOver.h"

namespace {

TEST(ChartHandOver, RecordHasItsFixedFields) {
  ChartState state;
  // Sonne, Mond, Merkur .. Pluto in the record's order, then ascendant and Medium Coeli.
  state.natalPositions[9] = 45.5;
  state.natalPositions[10] = 359.9;
  state.natalPositions[1] = 7.99;
  for (int body = 2; body <= 8; ++body) state.natalPositions[static_cast<size_t>(body)] = 100 + body;
  state.houseCusps[0] = 312.0;
  state.houseCusps[9] = 0.4;
  struct Case {
    kv::HandOverTexts texts;
    std::string name, date, time, place;
  } cases[] = {
      {{"Annemarie Mustermann-Lü", "5", "3", "1970", "14,30", "Hannover"},
       "Annemarie Mustermann", "5.3.1970  ", "14,30", "Hannover            "},
      {{"Jörg", "15", "11", "1970", "9", "Ostseebad Kühlungsborn"},
       "J\xF6rg                ", "15.11.1970", "9    ", "Ostseebad K\xFChlungsbo"},
  };
  for (const Case& c : cases) {
    const std::string record = kv::MakeHandOverRecord(state, c.texts);
    ASSERT_EQ(record.size(), kv::kHandOverRecordSize);
    // Degrees are cut, not rounded: 7.99 gives 007. Each number is a literal of its own because
    // "\0" followed by digits would read as an octal escape, and the length 48 keeps the embedded
    // NULs.
    EXPECT_EQ(record.substr(0, 48), std::string("045\0" "359\0" "007\0" "102\0" "103\0" "104\0" "105\0" "106\0"
                                                "107\0" "108\0" "312\0" "000\0", 48));
    EXPECT_EQ(record.substr(48, 20), c.name);
    EXPECT_EQ(record.substr(69, 10), c.date);
    EXPECT_EQ(record.substr(80, 5), c.time);
    EXPECT_EQ(record.substr(86, 20), c.place);
    for (size_t at : {68u, 79u, 85u}) EXPECT_EQ(record[at], '\0') << at;
    EXPECT_EQ(record.substr(106), std::string(22, '\0'));
  }
}

}  // namespace

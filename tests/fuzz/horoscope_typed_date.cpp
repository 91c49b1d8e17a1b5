// Arbitrary text as a typed start or birth date: an accepted date is a day of the calendar
// in the years the readings compute, it reads back from its own form, and the Chinese signs
// and a year's steps from it stay in their ranges.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "horoscope/BirthData.h"
#include "horoscope/ChineseReading.h"
#include "horoscope/TransitReading.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (int today : {1800, 1999, 2026, 2199}) {
    kv::CalendarDay day;
    if (!kv::ReadTypedDate(text, today, day)) continue;
    if (day.year < kv::kFirstBirthYear || day.year > kv::kLastBirthYear) std::abort();
    if (!kv::IsCalendarDate(day.year, day.month, day.day)) std::abort();
    kv::CalendarDay again;
    if (!kv::ReadTypedDate(kv::FormatDay(day), today, again) || !(again == day)) std::abort();
    const kv::CalendarDay later = kv::AddDays(day, 364);
    if (!kv::IsCalendarDate(later.year, later.month, later.day)) std::abort();
    const kv::ChineseSigns signs = kv::ComputeChineseSigns(day, (data[0] % 24) + 0.59, day);
    for (int sign : {signs.yearSign, signs.daySign, signs.hourSign, signs.prognosis})
      if (sign < 1 || sign > 12) std::abort();
    for (int element : {signs.yearElement, signs.dayElement})
      if (element < 1 || element > 5) std::abort();
  }
  return 0;
}

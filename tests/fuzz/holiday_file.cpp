// Feeds random bytes to the holiday manager as "holiday.dat": whatever it reads must give
// a day table, and what it writes must read and write back alike.
#include <cstddef>
#include <cstdint>

#include "calendar/HolidayManager.h"
#include "tests/fuzz/FuzzCalendarSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  kv::fuzz::CalendarFuzzFolder();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto& folder = kv::fuzz::CalendarFuzzFolder();
  std::filesystem::remove(folder / "data" / kv::AppMaker() / kv::AppProduct() / "holiday.dat");
  kv::fuzz::WriteFuzzFile(folder / "program" / "holiday.dat", data, size);
  CHolidayManager manager;
  if (!manager.LoadCountries()) return 0;
  for (const auto& country : manager.GetCountries(false).items) {
    manager.SetCurrentCountry(country->GetId(), false);
    for (const auto& region : country->regions) {
      manager.SetCurrentRegion(region->GetId(), false);
      manager.SetCurrentYear(2024, true);
      manager.GetDayHolidayNames(COleDateTime(2024, 12, 24, 0, 0, 0), true);
    }
  }
  manager.CopyCountries(false);
  manager.CopyCountries(true);
  if (!manager.SaveCountries()) return 0;
  const auto written = kv::UserDataFolder() / "holiday.dat";
  const std::string first = kv::fuzz::ReadFuzzFile(written);
  CHolidayManager again;
  if (!again.LoadCountries() || !again.SaveCountries()) __builtin_trap();
  if (kv::fuzz::ReadFuzzFile(written) != first) __builtin_trap();
  return 0;
}

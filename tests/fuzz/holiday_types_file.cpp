// Feeds random bytes to the holiday manager as "holiday_types.dat": what it reads must
// write and read back alike. A file may turn a built-in type into a placeholder; such a
// type is not saved and the next load brings it back with its defaults, so the saved form
// then settles one round later.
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
  std::filesystem::remove(folder / "data" / kv::AppMaker() / kv::AppProduct() / "holiday_types.dat");
  kv::fuzz::WriteFuzzFile(folder / "program" / "holiday_types.dat", data, size);
  CHolidayManager manager;
  if (!manager.LoadTypes()) return 0;
  bool placeholders = false;
  for (const auto& type : manager.GetTypes(false).items)
    if (type->GetClass() == kTypeClassPlaceholder) placeholders = true;
  manager.AddType("Neu", false);
  manager.CopyTypes(false);
  manager.RemoveTypeByName("Neu", true);
  manager.CopyTypes(true);
  if (!manager.SaveTypes()) return 0;
  const auto written = kv::UserDataFolder() / "holiday_types.dat";
  if (placeholders) {
    CHolidayManager settled;
    if (!settled.LoadTypes() || !settled.SaveTypes()) __builtin_trap();
  }
  const std::string first = kv::fuzz::ReadFuzzFile(written);
  CHolidayManager again;
  if (!again.LoadTypes() || !again.SaveTypes()) __builtin_trap();
  if (kv::fuzz::ReadFuzzFile(written) != first) __builtin_trap();
  return 0;
}

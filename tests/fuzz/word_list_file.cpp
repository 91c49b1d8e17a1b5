// Feeds random bytes to the calendar word lists as a file of the dictionaries folder:
// a list that reads must answer every key, one that does not leaves the built-in list.
#include <cstddef>
#include <cstdint>

#include "calendar/KVDictionary.h"
#include "tests/fuzz/FuzzCalendarSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  kv::fuzz::CalendarFuzzFolder();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto& folder = kv::fuzz::CalendarFuzzFolder();
  kv::fuzz::WriteFuzzFile(folder / "program" / "dictionaries" / "fuzz.dat", data, size);
  CKVDictionaryMgr manager;
  manager.LoadSettings();
  manager.LoadDictionaries();
  CKVDictionary* current = manager.GetCurrentDictionary();
  if (!current || manager.GetDictionaries().size() != 1) __builtin_trap();
  std::string word;
  for (const char* key : {"January", "December", "Sunday", "Saturday_3L", ""}) current->Lookup(key, word);
  manager.SetCurrentDictionary(nullptr);
  manager.GetCurrentName();
  return 0;
}

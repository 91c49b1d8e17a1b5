#pragma once
// Helpers of the calendar tests: a program folder of the test's own (with the holiday
// libraries beside it) or the staged one, and the user's copies of the holiday files
// removed around every test.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/OleDateTime.h"
#include "platform/Paths.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TestSupport.h"

namespace kv::test {

inline void RemoveUserHolidayFiles() {
  std::error_code ec;
  for (const char* name : {"holiday.dat", "holiday_types.dat", "dictionaries"})
    std::filesystem::remove_all(kv::UserDataFolder() / name, ec);
}

// Points the program folder at `folder` for the life of the object.
class ProgramFolderScope {
 public:
  explicit ProgramFolderScope(const std::filesystem::path& folder) : old_(kv::ProgramFolder()) {
    kv::SetProgramFolder(folder);
    RemoveUserHolidayFiles();
  }
  ~ProgramFolderScope() {
    RemoveUserHolidayFiles();
    kv::SetProgramFolder(old_);
  }

 private:
  std::filesystem::path old_;
};

// A program folder of the test's own whose "holidays" folder is the built one.
class OwnProgramFolder {
 public:
  OwnProgramFolder() : scope_(dir_.Path()) {
    std::filesystem::create_directory_symlink(kv::test::BinDir() / "holidays", dir_ / "holidays");
  }
  const std::filesystem::path& Path() const { return dir_.Path(); }
  std::filesystem::path operator/(const std::filesystem::path& rel) const { return dir_ / rel; }

 private:
  TempDir dir_;
  ProgramFolderScope scope_;
};

// Berlin time for the life of the object (the moon's phase days are Berlin days).
class BerlinTime {
 public:
  BerlinTime() {
    const char* old = std::getenv("TZ");
    had_ = old != nullptr;
    if (old) old_ = old;
    ::setenv("TZ", "Europe/Berlin", 1);
    ::tzset();
  }
  ~BerlinTime() {
    if (had_)
      ::setenv("TZ", old_.c_str(), 1);
    else
      ::unsetenv("TZ");
    ::tzset();
  }

 private:
  bool had_ = false;
  std::string old_;
};

// "YYYY-MM-DD" of a date.
// Midnight of a day.
inline COleDateTime D(int y, int m, int d) { return COleDateTime(y, m, d, 0, 0, 0); }

inline std::string IsoDate(const COleDateTime& date) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.GetYear(), date.GetMonth(), date.GetDay());
  return text;
}

// The outside calendars' dates by key ("public BY", "easter", "gcal muttertag", ...).
inline std::map<std::string, std::vector<std::string>> OracleDates(int firstYear, int lastYear,
                                                                   const std::string& kinds) {
  int status = -1;
  const std::string out = RunCommand("/usr/bin/python3 " + (kv::test::SourceDir() / "tests/calendar/holiday_oracle.py").string() + " " +
                                         std::to_string(firstYear) + " " + std::to_string(lastYear) + " " + kinds,
                                     &status);
  EXPECT_EQ(status, 0) << "the outside calendars did not answer";
  std::map<std::string, std::vector<std::string>> dates;
  size_t start = 0;
  while (start < out.size()) {
    size_t end = out.find('\n', start);
    if (end == std::string::npos) end = out.size();
    const std::string line = out.substr(start, end - start);
    start = end + 1;
    const size_t last = line.rfind(' ');
    if (last != std::string::npos) dates[line.substr(0, last)].push_back(line.substr(last + 1));
  }
  return dates;
}

}  // namespace kv::test

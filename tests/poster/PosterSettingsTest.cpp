// The poster program's stored window placement.
#include <gtest/gtest.h>

#include "platform/Settings.h"
#include "poster/PosterSettings.h"
#include "tests/support/TestSupport.h"

namespace {

using namespace kv::poster;

// Round-trips the window rectangle and state through one settings store: the rectangle counts only
// as a binary value of exactly 16 bytes, and otherwise the default comes back.
TEST(PosterSettings, PositionCountsOnlyWithExactlySixteenBytes) {
  kv::SettingsStore store(kv::test::SandboxRoot() / "poster-settings.json");
  EXPECT_EQ(ReadWindowPosition(store), (WindowRect{100, 100, 900, 700}));
  WriteWindowPosition(store, {10, 20, 610, 420});
  EXPECT_EQ(ReadWindowPosition(store), (WindowRect{10, 20, 610, 420}));
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(store.GetBinary(kv::Hive::CurrentUser, SettingsKey(), "Position", bytes));
  // Four little-endian 32-bit numbers in the rectangle's order: 610 is 0x0262, stored as 62 02,
  // and 420 is 0x01A4.
  EXPECT_EQ(bytes, (std::vector<uint8_t>{10, 0, 0, 0, 20, 0, 0, 0, 0x62, 2, 0, 0, 0xA4, 1, 0, 0}));

  for (size_t length : {0u, 12u, 15u, 17u, 20u}) {
    store.SetBinary(SettingsKey(), "Position", std::vector<uint8_t>(length, 7));
    EXPECT_EQ(ReadWindowPosition(store), (WindowRect{100, 100, 900, 700})) << length;
  }
  // Text with usable numbers is still not binary, so it is not parsed.
  store.SetString(SettingsKey(), "Position", "10,20,610,420");
  EXPECT_EQ(ReadWindowPosition(store), (WindowRect{100, 100, 900, 700}));

  EXPECT_EQ(ReadWindowState(store), 1);
  WriteWindowState(store, 3);
  EXPECT_EQ(ReadWindowState(store), 3);
}

}  // namespace

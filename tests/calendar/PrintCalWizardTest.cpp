// The calendar print wizard's page range: what a range reads as and what it refuses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "calendar/PrintCalWizard.h"

namespace {

TEST(PrintCalWizardRange, ARangeReadsItsNumbersInTextOrder) {
  const struct {
    const char* text;
    std::vector<int> numbers;
  } cases[] = {
      {"1-3,7", {1, 2, 3, 7}},
      {"5-3", {5, 4, 3}},
      {"2,2", {2, 2}},
      {"1,", {1}},
      // Numbers beyond the pages are read; they add no page.
      {"0,99", {0, 99}},
      {"13", {13}},
      {"2147483647", {2147483647}},
  };
  for (const auto& c : cases) {
    std::vector<int> numbers{42};
    EXPECT_TRUE(CPrintCalWPage3::ReadPageRange(c.text, numbers)) << c.text;
    EXPECT_EQ(numbers, c.numbers) << c.text;
  }
}

TEST(PrintCalWizardRange, AnythingElseIsNoRangeAndLeavesTheNumbersAlone) {
  for (const char* text : {",1", "1,,2", "3-", "-3", "1-2-3", "1 2", "a", "99999999999", "2147483648", "1-99999999999",
                           ",", "-"}) {
    std::vector<int> numbers{42};
    EXPECT_FALSE(CPrintCalWPage3::ReadPageRange(text, numbers)) << text;
    EXPECT_EQ(numbers, std::vector<int>{42}) << text;
  }
}

}  // namespace


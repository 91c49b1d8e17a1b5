// Numbers the poster program shows and reads do not depend on the process locale: the
// unit, sheet-grid and dialog tests run again in a child process under de_DE.UTF-8 (made
// by the build with localedef, so the machine's locales are not touched).
#include <gtest/gtest.h>

#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

// Set in the child: its locale must really be German, or the run proves nothing.
TEST(PosterGermanLocale, ChildRunsUnderTheGermanLocale) {
  const char* wanted = std::getenv("KV_POSTER_REQUIRE_LOCALE");
  if (!wanted) GTEST_SKIP() << "only in the child run";
  ASSERT_NE(std::setlocale(LC_ALL, wanted), nullptr);
  char text[16];
  std::snprintf(text, sizeof text, "%.1f", 1.5);
  EXPECT_STREQ(text, std::string(wanted) == "C" ? "1.5" : "1,5");
}

TEST(PosterGermanLocale, NumbersReadTheSameUnderCAndGerman) {
  if (std::getenv("KV_POSTER_REQUIRE_LOCALE")) GTEST_SKIP() << "the child does not start another";
  const fs::path locales = kv::test::GermanNumbers::Folder();
  if (locales.empty()) GTEST_SKIP() << "the build could not make the German locale with localedef";
  char self[4096] = {};
  const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
  ASSERT_GT(length, 0);
  const std::string filter =
      "PosterGermanLocale.ChildRuns*:PosterUnits.*:TessalyGrid.ShowsSheet*:"
      "Tessaly.GlueEdges*:Tessaly.PicturePropertiesShow*:Tessaly.PosterSizeDialog*:Tessaly.SheetMode*";
  for (const char* locale : {"C", "de_DE.UTF-8"}) {
    SCOPED_TRACE(locale);
    const std::string command = std::string("LOCPATH='") + locales.string() + "' LC_ALL=" + locale +
                                " KV_POSTER_REQUIRE_LOCALE=" + locale +
                                // The C library keeps a few bytes of a locale loaded from LOCPATH;
                                // the parent run checks leaks, the child checks numbers.
                                " ASAN_OPTIONS=detect_leaks=0 QT_QPA_PLATFORM=offscreen '" +
                                std::string(self, size_t(length)) + "' --gtest_filter='" + filter +
                                "' --gtest_brief=1 >/dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0);
  }
}

}  // namespace

#pragma once
// A data folder of small text files written by the test, a chart state whose 480 planet
// texts are "Zeile <n>", and the reading document the readings write into.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "horoscope/ChartState.h"
#include "horoscope/DataFiles.h"
#include "horoscope/ReadingText.h"
#include "platform/Paths.h"
#include "tests/support/TestSupport.h"

namespace kv::test {

class ReadingFilesFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    std::error_code ec;
    std::filesystem::remove_all(UserDataFolder(), ec);
    SetProgramFolder(dir_.Path());
    state_.planetTexts.resize(480);
    for (int i = 0; i < 480; ++i) state_.planetTexts[static_cast<size_t>(i)] = "Zeile " + std::to_string(i);
  }
  void Put(const std::string& name, const std::vector<std::string>& lines) { WriteFile(dir_ / name, JoinTextLines(lines)); }
  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (const ReadingLine& line : document_.Lines()) texts.push_back(line.text);
    return texts;
  }
  bool Has(const std::string& text) const {
    const auto texts = Texts();
    return std::find(texts.begin(), texts.end(), text) != texts.end();
  }
  TempDir dir_;
  ChartState state_;
  ReadingDocument document_;
};

}  // namespace kv::test

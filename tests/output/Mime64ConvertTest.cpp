// The Base64 file converter: encoding a file into a MIME part, decoding the Base64
// sections of a mail into the files they name, and what it does with bad names and texts.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "output/mail/Mime64Convert.h"
#include "platform/MessageBox.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

class Mime64ConvertTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = fs::current_path();
    fs::current_path(dir_.Path());
  }
  void TearDown() override { fs::current_path(previous_); }

  // Runs the converter with the arguments after the program name; `printed` receives
  // what it wrote to standard output.
  int Run(std::vector<std::string> arguments, std::string* printed = nullptr) {
    arguments.insert(arguments.begin(), "mime64");
    std::vector<const char*> argv;
    for (const std::string& argument : arguments) argv.push_back(argument.c_str());
    testing::internal::CaptureStdout();
    const int result = Mime64Convert(int(argv.size()), argv.data());
    const std::string out = testing::internal::GetCapturedStdout();
    if (printed) *printed = out;
    return result;
  }

  // The files of the work folder.
  std::vector<std::string> Files() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_.Path())) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  kv::test::TempDir dir_;
  fs::path previous_;
  kv::MessageRecorder messages_;
};

TEST_F(Mime64ConvertTest, EncodingWritesThePartHeaderAndLinesOfSixtyCharacters) {
  kv::test::WriteFile(dir_ / "drei.bin", "abc");
  ASSERT_EQ(Run({"-e", "drei.bin", "drei.txt"}), 0);
  EXPECT_EQ(kv::test::ReadFile(dir_ / "drei.txt"),
            "Content-Type: application/octet-stream; name=drei.bin\nContent-transfer-encoding: base64\n"
            "Content-Disposition: attachment; filename=drei.bin\n\nYWJj\n");
  kv::test::WriteFile(dir_ / "vier.bin", "abcd");
  ASSERT_EQ(Run({"vier.bin", "-E", "vier.txt"}), 0);
  EXPECT_EQ(kv::test::ReadFile(dir_ / "vier.txt").substr(kv::test::ReadFile(dir_ / "vier.txt").rfind("\n\n") + 2), "YWJjZA==\n");

  // Long input: lines of 60 characters; without an output file the text replaces the
  // input, and no other file is left behind.
  std::string bytes;
  for (int i = 0; i < 100; ++i) bytes += char(i * 7);
  kv::test::WriteFile(dir_ / "lang.bin", bytes);
  ASSERT_EQ(Run({"-e", "lang.bin"}), 0);
  const std::string text = kv::test::ReadFile(dir_ / "lang.bin");
  const std::string body = text.substr(text.find("\n\n") + 2);
  EXPECT_EQ(body.find('\n'), 60u);
  EXPECT_EQ(Files(), (std::vector<std::string>{"drei.bin", "drei.txt", "lang.bin", "vier.bin", "vier.txt"}));

  // ... and decodes back to the bytes.
  ASSERT_EQ(Run({"lang.bin", "zurueck.bin"}), 0);
  EXPECT_EQ(kv::test::ReadFile(dir_ / "zurueck.bin"), bytes);
}

TEST_F(Mime64ConvertTest, EachSectionGoesToTheFileItNamesAndOnlyThere) {
  kv::test::WriteFile(dir_ / "post.txt",
                      "From: a@example.org\nSubject: Bilder\n\n--grenze\n"
                      "Content-Type: application/octet-stream; name=\"eins.bin\"\nContent-transfer-encoding: base64\n\n"
                      "SGFs\nbG8=\n\n--grenze\n"
                      "Content-Type: application/octet-stream; name=../../zwei.bin\nContent-Transfer-Encoding: BASE64\n\n"
                      "V2VsdA==\n\n--grenze--\n");
  std::string printed;
  ASSERT_EQ(Run({"post.txt"}, &printed), 0);
  EXPECT_EQ(kv::test::ReadFile(dir_ / "eins.bin"), "Hallo");
  EXPECT_EQ(kv::test::ReadFile(dir_ / "zwei.bin"), "Welt");  // the folders of the name are dropped
  EXPECT_FALSE(fs::exists(dir_.Path().parent_path().parent_path() / "zwei.bin"));
  EXPECT_NE(printed.find("Creating eins.bin\n"), std::string::npos) << printed;
  EXPECT_NE(kv::test::ReadFile(dir_ / "post.txt").find("From: a@example.org"), std::string::npos);  // kept
  EXPECT_EQ(Files(), (std::vector<std::string>{"eins.bin", "post.txt", "zwei.bin"}));

  // "." and ".." are no names: the section replaces the input.
  kv::test::WriteFile(dir_ / "punkte.txt", "Content-Type: x; name=..\n\nQUJD\n");
  ASSERT_EQ(Run({"punkte.txt"}), 0);
  EXPECT_EQ(kv::test::ReadFile(dir_ / "punkte.txt"), "ABC");
  EXPECT_TRUE(fs::is_directory(dir_.Path()));
}

TEST_F(Mime64ConvertTest, TextsWithoutBase64AndBrokenCommandLinesChangeNothing) {
  kv::test::WriteFile(dir_ / "brief.txt", "Hallo,\nwie geht's?\n");
  kv::test::WriteFile(dir_ / "ziel.bin", "alt");
  std::string printed;
  ASSERT_EQ(Run({"brief.txt", "ziel.bin"}, &printed), 0);
  EXPECT_EQ(printed, "No MIME base64 lines found in brief.txt\n");
  EXPECT_FALSE(fs::exists("ziel.bin"));
  EXPECT_EQ(kv::test::ReadFile(dir_ / "brief.txt"), "Hallo,\nwie geht's?\n");

  // No input: the help text; a missing input: its message and 1.
  ASSERT_EQ(Run({}, &printed), 0);
  EXPECT_EQ(printed.rfind("mime64 infile [outfile]", 0), 0u);
  EXPECT_EQ(Run({"fehlt.txt"}), 1);
  ASSERT_EQ(messages_.Texts().size(), 1u);
  EXPECT_EQ(messages_.Texts()[0], "fehlt.txt Datei nicht gefunden!\n");

  // A section that is no Base64: 3, nothing written.
  kv::test::WriteFile(dir_ / "sieben.txt", "Content-Type: text/plain; name=a.txt\nContent-Transfer-Encoding: 7bit\n\nQUJD\nREVG\n");
  EXPECT_EQ(Run({"sieben.txt"}, &printed), 3);
  EXPECT_NE(printed.find("not MIME base64"), std::string::npos);
  EXPECT_FALSE(fs::exists("a.txt"));

  // Two sections for the input's name: 2, the input unchanged.
  const std::string twice = "Content-Type: x; name=doppelt.txt\n\nQUJD\n\nContent-Type: x; name=doppelt.txt\n\nREVG\n";
  kv::test::WriteFile(dir_ / "doppelt.txt", twice);
  EXPECT_EQ(Run({"doppelt.txt"}), 2);
  EXPECT_EQ(kv::test::ReadFile(dir_ / "doppelt.txt"), twice);

  // A cut-off section keeps its bytes and says so.
  kv::test::WriteFile(dir_ / "kurz.txt", "Content-Type: x; name=kurz.bin\n\nQUJDR");
  ASSERT_EQ(Run({"kurz.txt"}, &printed), 0);
  EXPECT_EQ(kv::test::ReadFile(dir_ / "kurz.bin"), "ABC");
  EXPECT_NE(printed.find("Unexpected end of file encountered in kurz.bin"), std::string::npos) << printed;
}

}  // namespace

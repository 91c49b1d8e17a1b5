// Files from outside are read only when they are regular files: a named pipe that nobody
// writes to, a device without end and a folder are refused at once.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "platform/AtomicFile.h"
#include "platform/FileError.h"
#include "platform/RegularFile.h"
#include "tests/support/TestSupport.h"

namespace kv {
namespace {

using test::TempDir;
using test::WriteFile;

TEST(RegularFile, OnlyRegularFilesOpenAndNothingElseBlocks) {
  TempDir dir;
  WriteFile(dir / "bild.png", "PNG-Daten");
  ASSERT_EQ(::mkfifo((dir / "pipe.png").c_str(), 0600), 0);
  struct Case {
    std::filesystem::path path;
    int error;
  };
  const Case cases[] = {
      {dir / "bild.png", 0},
      {dir / "pipe.png", kNotARegularFile},  // would wait for a writer for ever
      {"/dev/zero", kNotARegularFile},       // never ends
      {dir.Path(), EISDIR},
      {dir / "fehlt.png", ENOENT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.string());
    const RegularFile file(c.path);
    EXPECT_EQ(file.IsOpen(), c.error == 0);
    EXPECT_EQ(file.Error(), c.error);
    std::string bytes;
    EXPECT_EQ(ReadWholeFile(c.path, bytes), c.error == 0);
    RegularFileStream stream(c.path);
    EXPECT_EQ(bool(stream), c.error == 0);
    std::string first;
    EXPECT_EQ(bool(std::getline(stream, first)), c.error == 0);
    std::FILE* plain = OpenRegularFileStream(c.path);
    EXPECT_EQ(plain != nullptr, c.error == 0);
    if (plain) std::fclose(plain);
    if (c.error == 0) {
      EXPECT_EQ(file.Size(), 9u);
      EXPECT_EQ(bytes, "PNG-Daten");
      EXPECT_EQ(first, "PNG-Daten");
    }
  }
  EXPECT_EQ(FileErrorText("/tmp/pipe.png", kNotARegularFile),
            "/tmp/pipe.png ist keine gewöhnliche Datei und kann nicht gelesen werden.");
}

TEST(RegularFile, AStreamSeeksAndReadsAsAFileStreamDoes) {
  TempDir dir;
  WriteFile(dir / "daten.bin", std::string("0123456789"));
  RegularFileStream in(dir / "daten.bin");
  ASSERT_TRUE(in.is_open());
  in.seekg(0, std::ios::end);
  EXPECT_EQ(in.tellg(), 10);
  in.seekg(4);
  char four[4] = {};
  ASSERT_TRUE(in.read(four, 4));
  EXPECT_EQ(std::string(four, 4), "4567");
  EXPECT_FALSE(in.read(four, 4));
}

}  // namespace
}  // namespace kv

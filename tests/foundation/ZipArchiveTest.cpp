/*
 * Writes ZIP archives with kv::WriteZipArchive, reads them back with ZipReader and has the
 * external unzip tool confirm them. The tests cover entry order, lookup without regard to letter
 * case, the size limit on reading, and replacing entries while the others are carried over. A
 * failed write has to leave the existing archive byte for byte as it was.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/ZipArchive.h"
#include "tests/support/TestSupport.h"

using kv::ZipEntryData;
using kv::ZipReader;
using kv::test::TempDir;

namespace {

// Without unzip the skip returns from this helper alone, and the calling test goes on with its own
// checks.
void ExpectIntact(const std::filesystem::path& path) {
  if (!kv::test::HaveCommand("unzip")) GTEST_SKIP() << "unzip is not installed";
  int status = -1;
  const std::string out = kv::test::RunCommand("unzip -t '" + path.string() + "' 2>&1", &status);
  EXPECT_EQ(status, 0) << out;
}

std::string Entry(const ZipReader& reader, const std::string& name) {
  std::string bytes;
  EXPECT_TRUE(reader.ReadEntry(name, bytes, 1 << 20)) << name;
  return bytes;
}

}  // namespace

TEST(ZipArchive, WrittenArchiveHoldsTheEntriesInOrder) {
  TempDir dir;
  const std::string big(100000, 'x');
  ASSERT_TRUE(kv::WriteZipArchive(dir / "a.zip", {{"index.xml", "<Type id=\"1\"/>"}, {"b/pic.bmp", big}}));
  ExpectIntact(dir / "a.zip");
  ZipReader reader(dir / "a.zip");
  ASSERT_TRUE(reader.IsOpen());
  EXPECT_EQ(reader.EntryNames(), (std::vector<std::string>{"index.xml", "b/pic.bmp"}));
  EXPECT_EQ(Entry(reader, "INDEX.XML"), "<Type id=\"1\"/>");
  EXPECT_EQ(Entry(reader, "b/pic.bmp"), big);
  EXPECT_TRUE(reader.HasEntry("B/Pic.bmp"));
  EXPECT_FALSE(reader.HasEntry("c"));
  std::string bytes;
  // The entry holds 100000 bytes, so a limit of 1000 makes the read fail.
  EXPECT_FALSE(reader.ReadEntry("b/pic.bmp", bytes, 1000));
}

TEST(ZipArchive, RewritingInPlaceReplacesOneEntryAndKeepsTheOthers) {
  TempDir dir;
  const auto path = dir / "type.zip";
  ASSERT_TRUE(kv::WriteZipArchive(path, {{"Index.xml", "old"}, {"p1.bmp", "one"}, {"p2.bmp", "two"}}));
  // The third argument names the archive whose other entries are kept, here the target itself.
  // "Index.xml" is replaced despite its different case, and the new entry goes after the kept
  // ones.
  ASSERT_TRUE(kv::WriteZipArchive(path, {{"index.xml", "new"}}, path));
  ExpectIntact(path);
  ZipReader reader(path);
  EXPECT_EQ(reader.EntryNames(), (std::vector<std::string>{"p1.bmp", "p2.bmp", "index.xml"}));
  EXPECT_EQ(Entry(reader, "index.xml"), "new");
  EXPECT_EQ(Entry(reader, "p2.bmp"), "two");
}

TEST(ZipArchive, FailedWriteLeavesTheOldFile) {
  TempDir dir;
  const auto path = dir / "type.zip";
  ASSERT_TRUE(kv::WriteZipArchive(path, {{"index.xml", "old"}}));
  const std::string before = kv::test::ReadFile(path);
  kv::test::WriteFile(dir / "damaged.zip", "PK\3\4 not really an archive");
  std::string error;
  EXPECT_FALSE(kv::WriteZipArchive(path, {{"index.xml", "new"}}, dir / "damaged.zip", &error));
  EXPECT_NE(error.find("damaged.zip"), std::string::npos) << error;
  EXPECT_FALSE(kv::WriteZipArchive(path, {{"index.xml", "new"}}, dir / "missing.zip"));
  // An empty list with no source archive is refused.
  EXPECT_FALSE(kv::WriteZipArchive(path, {}));
  EXPECT_FALSE(kv::WriteZipArchive(dir / "no" / "folder.zip", {{"a", "b"}}));
  EXPECT_EQ(kv::test::ReadFile(path), before);
  EXPECT_FALSE(ZipReader(dir / "damaged.zip").IsOpen());
  EXPECT_FALSE(ZipReader(dir / "missing.zip").IsOpen());
}

// Every reader of files from outside meets a named pipe that nobody writes to (a card,
// album or workbook sent to the user can name one): each refuses it at once instead of
// waiting for a writer for ever, as it refuses a missing file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <string>
#include <vector>

#include "foundation/Crc32Static.h"
#include "foundation/Metafile.h"
#include "foundation/PictureFileInfo.h"
#include "foundation/PictureInfo.h"
#include "foundation/PictureTags.h"
#include "foundation/Workbook.h"
#include "foundation/Xml.h"
#include "foundation/ZipArchive.h"
#include "platform/MessageBox.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

TEST(NamedPipeReaders, EachReaderRefusesANamedPipeAtOnce) {
  kv::test::TempDir dir;
  kv::MessageRecorder messages;
  struct Reader {
    const char* name;
    std::function<bool(const fs::path&)> reads;
  };
  const std::vector<Reader> readers = {
      {"XML", [](const fs::path& p) { return bool(GetRootElement(LoadXmlDocument(p.string()))); }},
      {"ZIP", [](const fs::path& p) { return kv::ZipReader(p).IsOpen(); }},
      {"workbook",
       [](const fs::path& p) {
         std::vector<kv::WorkSheet> sheets;
         std::string error;
         return kv::ReadWorkbook(p, sheets, error);
       }},
      {"picture tags", [](const fs::path& p) { return !kv::ReadPictureTags(p).empty(); }},
      {"picture header",
       [](const fs::path& p) {
         kv::PictureFileInfo info;
         return kv::GetPictureFileInfo(p, info);
       }},
      {"BMP file", [](const fs::path& p) { return CPictureInfo().LoadBmpFile(p); }},
      {"metafile", [](const fs::path& p) { return CMetafile().LoadFile(p.string()); }},
      {"checksum",
       [](const fs::path& p) {
         uint32_t crc = 0;
         return CCrc32Static::FileCrc32(p.string(), crc) == 0;
       }},
  };
  for (const char* name : {"karte.xml", "karte.kdp", "tabelle.xlsx", "foto.jpg", "bild.bmp", "bild.wmf"}) {
    ASSERT_EQ(::mkfifo((dir / name).c_str(), 0600), 0) << name;
    for (const Reader& reader : readers) EXPECT_FALSE(reader.reads(dir / name)) << reader.name << " " << name;
  }
}

}  // namespace

// The product data shipped beside the program: the type archives and category files the
// build stages into the program folder load, and their products make the right projects.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

#include "ProductTestSupport.h"
#include "document/CategoryKinds.h"
#include "document/PrjType.h"
#include "document/ProjectKinds.h"
#include "foundation/PictureInfo.h"
#include "tests/support/TestPaths.h"

using kv::test::DataFolders;

namespace {

namespace fs = std::filesystem;

// Serves both as the place to look for archives and as the installed folder given to DataFolders,
// so types and category files come from the same staged data.
const fs::path kProgram = kv::test::BinDir();

// Every type archive of the program folder's types folder, by id.
std::map<int, std::unique_ptr<CPrjType>> LoadShippedTypes() {
  // The map owns the types, and a category pointer taken from one is valid only while the map
  // lives. Callers set up DataFolders first, since loading a type also reads its category files.
  std::map<int, std::unique_ptr<CPrjType>> types;
  std::error_code ec;
  // With the error code, a missing folder gives an empty loop instead of an exception, and the
  // callers' checks on the map report it.
  for (const auto& entry : fs::directory_iterator(kProgram / "Types", ec)) {
    if (entry.path().extension() != ".zip") continue;
    std::unique_ptr<CPrjType> type = kv::CreatePrjType(entry.path().string());
    EXPECT_NE(type, nullptr) << entry.path();
    // A second archive with the same id would replace the first, so the size of the map counts
    // distinct ids.
    if (type) types[type->GetId()] = std::move(type);
  }
  return types;
}

// Reads two bytes, low byte first: D7 CD gives 0xCDD7. The casts to uint8_t keep bytes from 0x80
// up from being sign-extended where char is signed. The caller makes sure that at + 1 is inside
// the string.
uint16_t Word(const std::string& bytes, size_t at) {
  return uint16_t(uint8_t(bytes[at]) | (uint8_t(bytes[at + 1]) << 8));
}

// A placeable metafile: key, checksum over its header, bounding box, and records that
// end with the end-of-file record exactly at the end of the file.
void ExpectPlaceableMetafile(const fs::path& path, int width, int height) {
  const std::string bytes = kv::test::ReadFile(path);
  // The least possible size is 46 bytes: 22 for the placeable header, 18 for the metafile header
  // and 6 for the closing record. The fixed offsets read below rely on it.
  ASSERT_GE(bytes.size(), 22u + 18u + 6u) << path;
  EXPECT_EQ(Word(bytes, 0) | (uint32_t(Word(bytes, 2)) << 16), 0x9AC6CDD7u);
  uint16_t checksum = 0;
  // The checksum is the XOR of the ten words before it, at offsets 0 to 18; it is stored at offset
  // 20 itself.
  for (size_t i = 0; i < 20; i += 2) checksum ^= Word(bytes, i);
  EXPECT_EQ(Word(bytes, 20), checksum);
  // Offsets 10 and 12 hold the right and bottom edges, which equal width and height for a picture
  // starting at 0, 0. Coordinates are signed, hence the cast.
  EXPECT_EQ(int16_t(Word(bytes, 10)), width);
  EXPECT_EQ(int16_t(Word(bytes, 12)), height);
  // At 254 units per inch one unit is a tenth of a millimetre, the unit of the product sizes, so
  // 1170 is 117 mm.
  EXPECT_EQ(Word(bytes, 14), 254);
  // The word at 24 is the metafile header's length in words. With the usual 9, the first record
  // starts at 22 + 18 = 40.
  size_t at = 22 + 2 * Word(bytes, 24);
  // The size field counts words and leaves out the 22 bytes of the placeable header.
  EXPECT_EQ((Word(bytes, 28) | (uint32_t(Word(bytes, 30)) << 16)) * 2, bytes.size() - 22);
  // Starts at a value other than 0, so a file without records fails the check for the end-of-file
  // record.
  uint32_t lastFunction = 0xFFFF;
  while (at + 6 <= bytes.size()) {
    const uint32_t size = Word(bytes, at) | (uint32_t(Word(bytes, at + 2)) << 16);
    lastFunction = Word(bytes, at + 4);
    // A record's size includes its own three words of size and function. A size of 0 would also
    // keep the loop from moving on.
    ASSERT_GE(size, 3u);
    at += size * 2;
  }
  // A record that claims more than the file holds pushes `at` past the end, which this comparison
  // catches.
  EXPECT_EQ(at, bytes.size());
  EXPECT_EQ(lastFunction, 0u);
  // The converter is an optional second opinion; without it only the checks above run. Error
  // output is merged into the text so that a failure shows it.
  if (kv::test::HaveCommand("wmf2svg")) {
    int status = -1;
    const std::string svg = kv::test::RunCommand("wmf2svg '" + path.string() + "' 2>&1", &status);
    EXPECT_EQ(status, 0) << svg;
    EXPECT_NE(svg.find("<ellipse"), std::string::npos) << svg;
  }
}

}  // namespace

TEST(ShippedProducts, TypeArchivesAndCategoryFilesAreIntact) {
  ASSERT_TRUE(fs::is_directory(kProgram / "Types")) << "the data are staged by the build target kv_data";
  for (const char* archive : {"Drucksachen.zip", "CD.zip", "Buecher.zip", "Zeitungen.zip", "Kalender.zip"})
    kv::test::ExpectIntactArchive(kProgram / "Types" / archive);
  for (const char* file : {"Drucksachen/Category.dat", "CD/Category.dat", "Buecher/Category.dat", "Zeitungen/Category.dat",
                           "Kalender/Category.dat"})
    kv::test::ExpectWellFormedXml(kProgram / file);
}

TEST(ShippedProducts, CardsAndLabelsMakeTheirProjects) {
  DataFolders folders(kProgram);
  auto types = LoadShippedTypes();
  // Five distinct ids match the five archives named in the test above.
  ASSERT_EQ(types.size(), 5u);
  CPrjType& prints = *types.at(1);
  ASSERT_EQ(types.count(4), 1u);
  // CD covers and labels are a type of their own.
  CPrjType& discs = *types.at(4);
  EXPECT_EQ(discs.GetName(), "CD-Hüllen und Etiketten");
  EXPECT_EQ(prints.GetRuntimeClass(), RUNTIME_CLASS(CPrjType));
  EXPECT_EQ(prints.GetName(), "Karten und Etiketten");
  for (bool selected : {false, true}) {
    for (bool hot : {false, true}) {
      const CPictureInfo* picture = prints.GetPreviewPicture(selected, hot);
      ASSERT_NE(picture, nullptr);
      EXPECT_EQ(picture->GetWidth(), 96);
      EXPECT_EQ(picture->GetHeight(), 72);
    }
  }
  // A missing picture would be replaced by the normal one and give the same pointer, so different
  // pointers prove that the archive has a picture of its own for this state.
  EXPECT_NE(prints.GetPreviewPicture(false, false), prints.GetPreviewPicture(true, true));

  // Sizes are in tenths of a millimetre, so A4 is 2100 by 2970. `sheets` is compared with the
  // project's page count and `sides` with the sheet count of its first page.
  struct Product {
    const char* name;
    CSize size;
    int sheets;
    int sides;
  };
  const Product products[] = {
      {"Briefbogen A4", CSize(2100, 2970), 1, 1},
      {"Grußkarte A5 gefaltet", CSize(2970, 2100), 1, 2},
      {"CD-Etikett rund", CSize(1170, 1170), 1, 1},
      {"CD-Cover 12 × 12 cm", CSize(1200, 1200), 1, 1},
  };
  // Two and two make the four rows of the table, so no blank-paper category goes unchecked.
  ASSERT_EQ(prints.GetBlankoCategories().GetCount(), 2);
  ASSERT_EQ(discs.GetBlankoCategories().GetCount(), 2);
  for (const Product& product : products) {
    CKVCategory* category = prints.FindCategoryByName(product.name);
    if (!category) category = discs.FindCategoryByName(product.name);
    ASSERT_NE(category, nullptr) << product.name;
    EXPECT_EQ(category->GetSize(), product.size);
    std::unique_ptr<CXmlProject> project = category->CreateProject();
    EXPECT_EQ(project->GetRuntimeClass(), RUNTIME_CLASS(CXmlProject));
    ASSERT_EQ(project->GetPageCount(), product.sheets) << product.name;
    EXPECT_EQ(project->GetPage(0)->GetSheetCount(), product.sides) << product.name;
    EXPECT_EQ(project->GetPageSize(0), product.size);
  }

  CKVCategory* label = discs.FindCategoryByName("CD-Etikett rund");
  EXPECT_EQ(label->GetUsedType(2), 1);
  EXPECT_EQ(label->GetUsedType(7), 1);
  EXPECT_EQ(label->GetUsedType(3), 0);
  // The getters return a path even for a file that does not exist, and the shape getter returns
  // the data folder when no shape is named. Only a test for a regular file rules out both.
  ASSERT_TRUE(fs::is_regular_file(label->GetContourFullPath()));
  ASSERT_TRUE(fs::is_regular_file(label->GetShapeFullPath()));
  ExpectPlaceableMetafile(label->GetContourFullPath(), 1170, 1170);
  ExpectPlaceableMetafile(label->GetShapeFullPath(), 1170, 1170);
  EXPECT_EQ(prints.FindCategoryByName("Briefbogen A4")->GetContourFullPath(), "");
}

TEST(ShippedProducts, BooksAndNewspapersMakeProjectsOfTheirKind) {
  DataFolders folders(kProgram);
  auto types = LoadShippedTypes();
  ASSERT_TRUE(types.count(13) && types.count(27));

  CPrjType& books = *types.at(13);
  EXPECT_EQ(books.GetRuntimeClass(), RUNTIME_CLASS(CBookPrjType));
  ASSERT_EQ(books.GetBlankoCategories().GetCount(), 1);
  CKVCategory* book = books.GetBlankoCategories().GetAt(0);
  EXPECT_EQ(book->GetRuntimeClass(), RUNTIME_CLASS(CBookCategory));
  std::unique_ptr<CXmlProject> bookProject = book->CreateProject();
  EXPECT_EQ(bookProject->GetRuntimeClass(), RUNTIME_CLASS(CBookProject));
  // An inner page, the title page and the back cover.
  EXPECT_EQ(bookProject->GetPageCount(), 3);
  EXPECT_EQ(bookProject->GetSheetCount(), 3);

  CPrjType& newspapers = *types.at(27);
  EXPECT_EQ(newspapers.GetRuntimeClass(), RUNTIME_CLASS(CNewspaperPrjType));
  ASSERT_EQ(newspapers.GetBlankoCategories().GetCount(), 1);
  CKVCategory* newspaper = newspapers.GetBlankoCategories().GetAt(0);
  EXPECT_EQ(newspaper->GetRuntimeClass(), RUNTIME_CLASS(CNewspaperCategory));
  std::unique_ptr<CXmlProject> paper = newspaper->CreateProject();
  EXPECT_EQ(paper->GetRuntimeClass(), RUNTIME_CLASS(CNewspaperProject));
  ASSERT_EQ(paper->GetPageCount(), 2);
  // Two pages with two sides each make four; the book above has as many sides as pages.
  EXPECT_EQ(paper->GetSheetCount(), 4);
  EXPECT_EQ(paper->GetPage(1)->GetUnitId(), 1);

  // Extensions tell the types apart.
  EXPECT_NE(books.GetTemplateExtension(), newspapers.GetTemplateExtension());
  EXPECT_NE(books.GetProjectExtension(), types.at(1)->GetProjectExtension());
}

TEST(ShippedProducts, ChangesGoToTheUsersCopyAndAreReadFromThere) {
  DataFolders folders(kProgram);
  const std::string shipped = kv::test::ReadFile(kProgram / "Zeitungen" / "Category.dat");
  {
    // The changed types are destroyed at the end of the block, so the new name below has to come
    // from the saved file.
    auto types = LoadShippedTypes();
    CKVCategory* newspaper = types.at(27)->GetBlankoCategories().GetAt(0);
    newspaper->SetName("Vereinszeitung A3");
    ASSERT_TRUE(types.at(27)->SaveBlankoCategories());
  }
  EXPECT_EQ(kv::test::ReadFile(kProgram / "Zeitungen" / "Category.dat"), shipped);
  kv::test::ExpectWellFormedXml(folders.User() / "Zeitungen" / "Category.dat");
  auto types = LoadShippedTypes();
  CKVCategory* newspaper = types.at(27)->GetBlankoCategories().GetAt(0);
  EXPECT_EQ(newspaper->GetName(), "Vereinszeitung A3");
  // The units and the verso flag were not touched, but they are now read from the user's copy, so
  // saving must have written the whole category.
  EXPECT_EQ(newspaper->GetUnitIds(), (std::vector<int>{0, 1}));
  EXPECT_TRUE(newspaper->IsVerso());
}

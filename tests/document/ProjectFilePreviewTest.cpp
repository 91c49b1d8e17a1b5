// The preview pictures of the project file: one per sheet of paper, written by saves
// with previews only, in the category's picture format, readable by other programs.
#include <gtest/gtest.h>

#include <string>

#include "ProjectFileTestSupport.h"
#include "foundation/ExtMgr.h"
#include "foundation/PictureInfo.h"
#include "platform/MessageBox.h"
#include "tests/support/TestPaths.h"

using kv::test::EntryOf;
using kv::test::TempDir;
using kv::test::TestCategory;

namespace {

namespace fs = std::filesystem;

// A category whose preview format can change, as after an update of the product data.
class FormatCategory : public TestCategory {
 public:
  // Three pages, hence the three entries thumb, thumb_1 and thumb_2 that the tests look for.
  FormatCategory() : TestCategory(3, true) {}
  // Read from the public field below, so a test can switch the format between two saves of the
  // same project.
  std::string GetPreviewExtension() const override { return extension; }
  std::string extension = "jpg";
};

// Each test declares this first, so the plug-in host is destroyed after the projects that render
// with it.
struct Plugins {
  CExtMgr host;
  Plugins() { host.LoadPlugins(kv::test::BinDir()); }
  // Both formats are needed because one test goes from jpg to bmp; with either missing, the tests
  // skip instead of failing.
  bool Ready() const { return host.FindSavePlugin("jpg") && host.FindSavePlugin("bmp"); }
};

// What ImageMagick reads from an entry: "format width height".
std::string Identify(const TempDir& dir, const std::string& bytes, const std::string& extension) {
  // One file name per extension: a later call with the same extension overwrites the file of the
  // earlier one.
  const fs::path file = dir / ("vorschau." + extension);
  kv::test::WriteFile(file, bytes);
  int status = -1;
  // The quotes keep the path one shell word, and 2>&1 brings the tool's complaint into the
  // returned text.
  const std::string out = kv::test::RunCommand("identify -format '%m %w %h' '" + file.string() + "' 2>&1", &status);
  // The prefix keeps a failed call from passing as a picture's description and gives callers
  // something to test for.
  return status == 0 ? out : "error: " + out;
}

}  // namespace

TEST(ProjectFilePreview, ASaveWithPreviewsStoresOnePerSheetInTheCategoryFormat) {
  Plugins plugins;
  if (!plugins.Ready()) GTEST_SKIP() << "picture plug-ins not built";
  if (!kv::test::HaveCommand("identify")) GTEST_SKIP() << "ImageMagick is not installed";
  kv::MessageRecorder messages;
  FormatCategory category;
  CXmlProject project(&category);
  kv::test::FillWithShapes(project);
  TempDir dir;
  const fs::path path = dir / "projekt.kvp";
  // Without previews nothing is rendered.
  ASSERT_TRUE(project.SaveAs(path.string(), false, false));
  // The whole list is compared, so an unexpected extra entry fails as well.
  EXPECT_EQ(kv::ZipReader(path).EntryNames(), std::vector<std::string>{"index.xml"});

  // The first flag chooses the second path, here not used; the second asks for previews.
  ASSERT_TRUE(project.Save(false, true));
  // 250 wide; 250 * 1480 / 2100 + 0.5 = 176 high.
  for (const char* name : {"thumb.jpg", "thumb_1.jpg", "thumb_2.jpg"})
    EXPECT_EQ(Identify(dir, EntryOf(path, name), "jpg"), "JPEG 250 176") << name;
  // Page 2 is the last of three and has one stored picture, number 0. Picture 1 of that page and
  // page 3 do not exist, and both must give null instead of another page's picture.
  std::unique_ptr<CPictureInfo> stored = project.LoadStoredPreview(2, 0);
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(stored->GetWidth(), 250);
  EXPECT_EQ(stored->GetHeight(), 176);
  EXPECT_EQ(project.LoadStoredPreview(2, 1), nullptr);
  EXPECT_EQ(project.LoadStoredPreview(3, 0), nullptr);

  // The new format replaces the old pictures; the description names it.
  category.extension = "bmp";
  ASSERT_TRUE(project.Save(false, true));
  const std::vector<std::string> names = kv::ZipReader(path).EntryNames();
  // A save carries over entries it does not know, so the pictures of the old format have to be
  // dropped on purpose. Otherwise the archive would hold both sets.
  for (const char* name : {"thumb.jpg", "thumb_1.jpg", "thumb_2.jpg"})
    EXPECT_EQ(std::count(names.begin(), names.end(), name), 0) << name;
  const std::string bmp = Identify(dir, EntryOf(path, "thumb_1.bmp"), "bmp");
  EXPECT_EQ(bmp.substr(0, 3), "BMP");  // "BMP3" to newer ImageMagick versions
  // Cutting at the first blank leaves the size alone: "BMP3 250 176" and "BMP 250 176" both give "
  // 250 176".
  EXPECT_EQ(bmp.substr(bmp.find(' ')), " 250 176");
  EXPECT_NE(EntryOf(path, "index.xml").find("preview_extension=\"bmp\""), std::string::npos);
  // A fresh project knows the file only through its description, so this shows that the stored
  // extension leads to the picture.
  CXmlProject loaded;
  loaded.SetCategory(&category);
  ASSERT_TRUE(loaded.Load(path.string(), false, true));
  EXPECT_NE(loaded.LoadStoredPreview(0, 0), nullptr);

  // A later save without previews keeps them.
  project.SetTitle("Neu");
  ASSERT_TRUE(project.Save(false, false));
  EXPECT_TRUE(kv::ZipReader(path).HasEntry("thumb_2.bmp"));
  kv::test::ExpectIntactArchive(path);
  EXPECT_TRUE(messages.Messages().empty());
}

// Runs over the real product data, where page size and format differ by category, so the expected
// names and widths come from the project itself.
TEST(ProjectFilePreview, EveryShippedCategoryGetsDecodablePreviews) {
  Plugins plugins;
  if (!plugins.Ready()) GTEST_SKIP() << "picture plug-ins not built";
  if (!kv::test::HaveCommand("identify")) GTEST_SKIP() << "ImageMagick is not installed";
  kv::test::ShippedTypes shipped;
  kv::MessageRecorder messages;
  TempDir dir;
  int n = 0;
  for (CKVCategory* category : shipped.Categories()) {
    SCOPED_TRACE(category->GetName());
    std::unique_ptr<CXmlProject> project = category->CreateProject();
    kv::test::FillWithShapes(*project);
    const fs::path path = dir / ("projekt" + std::to_string(n++) + ".kvp");
    ASSERT_TRUE(project->SaveAs(path.string(), true, true));
    for (int i = 0; i < project->GetPageCount(); ++i) {
      const std::string name = project->GetPreviewEntryName(i);
      const std::string seen = Identify(dir, EntryOf(path, name), project->GetPreviewExtension());
      // Searching backwards from position 0 matches at the start of the text only, which is where
      // Identify puts its error mark.
      EXPECT_EQ(seen.rfind("error", 0), std::string::npos) << name << ": " << seen;
      // In "JPEG 250 176" only the width has a blank on both sides, so a height of the same number
      // cannot match by accident.
      EXPECT_NE(seen.find(" " + std::to_string(project->GetPreviewSize().cx) + " "), std::string::npos) << seen;
    }
    std::unique_ptr<CXmlProject> loaded = category->CreateEmptyProject();
    ASSERT_TRUE(loaded->Load(path.string(), false, true));
    EXPECT_EQ(kv::test::ProjectContent(*loaded), kv::test::ProjectContent(*project));
    kv::test::ExpectIntactArchive(path);
  }
  EXPECT_TRUE(messages.Messages().empty());
}

TEST(ProjectFilePreview, ResavingATemplateAddsItsPreviewsAndKeepsItsContent) {
  Plugins plugins;
  if (!plugins.Ready()) GTEST_SKIP() << "picture plug-ins not built";
  kv::MessageRecorder messages;
  FormatCategory category;
  TempDir dir;
  const fs::path path = dir / "vorlage.kvt";
  CXmlProject made(&category);
  kv::test::FillWithShapes(made);
  made.SetTitle("Vorlage");
  ASSERT_TRUE(made.SaveAs(path.string(), false, false));

  // No Load here: the project gets only a category and a path, and Resave has to read the file
  // itself before it writes it. The page count below shows that it did.
  CXmlProject project;
  project.SetCategory(&category);
  project.SetPathName(path.string());
  ASSERT_TRUE(project.Resave());
  EXPECT_EQ(project.GetPageCount(), 3);
  EXPECT_EQ(kv::test::ProjectContent(project), kv::test::ProjectContent(made));
  const std::vector<std::string> names = kv::ZipReader(path).EntryNames();
  // The description and one picture for each of the three pages.
  EXPECT_EQ(names.size(), 4u);
  EXPECT_NE(project.LoadStoredPreview(2, 0), nullptr);
  EXPECT_TRUE(messages.Messages().empty());
}

// The running program on a virtual X server: the layouts of the birthday card's category
// show their pages as thumbnails in the item pane; one clicked lays its page onto the
// card's side, and one Ctrl+Z gives the card its own page back. On the card's inside the
// layouts are the templates' insides.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <QImage>

#include "albums/KVObjMgr.h"
#include "document/KVCategory.h"
#include "document/PrjType.h"
#include "document/TemplateAlbum.h"
#include "document/XmlProject.h"
#include "platform/Settings.h"
#include "templates/catalogue/TplAlbum.h"
#include "tests/document/ProjectFileTestSupport.h"
#include "tests/shell/support/AppProcessSupport.h"
#include "tests/shell/support/CardEditingWalk.h"
#include "tests/support/TestSupport.h"

namespace layout_items_walk {

namespace fs = std::filesystem;
using namespace kv::apptest;
using AppLayoutItemsProcess = CardEditingWalk;

// The files of the templates the first template album of the card's category lists, in
// its order: the layouts its layout album shows.
std::vector<fs::path> FirstAlbumTemplates(const fs::path& settingsFolder) {
  // The categories' albums read their families as the program's do.
  kv::templates::InstallTemplateCatalogue();
  struct Uninstall {
    ~Uninstall() { kv::templates::UninstallTemplateCatalogue(); }
  } uninstall;
  kv::test::ShippedTypes shipped;
  CPrjType* type = nullptr;
  CKVCategory* category = nullptr;
  std::vector<fs::path> files;
  if (!CXmlProject::ReadFileHeader(CardTemplate().string(), type, category) || !category ||
      category->GetAlbumList().empty())
    return files;
  kv::SettingsStore settings(settingsFolder);
  CKVObjMgr objects(&settings, kv::test::BinDir() / "DefaultSettings.ini");
  for (const std::string& path : category->GetAlbumList().front()->GetTemplatePaths())
    files.push_back(objects.GetTemplateFilePath(path, category->GetPrjType(), false));
  return files;
}

// How many pixels of a picture file inside `area` are of a strong colour.
int ColouredPixels(const fs::path& picture, const QRect& area) {
  const QImage image = QImage(QString::fromStdString(picture.string())).convertToFormat(QImage::Format_RGB32);
  int coloured = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) {
      if (!image.valid(x, y)) continue;
      const QRgb c = image.pixel(x, y);
      if (std::max({qRed(c), qGreen(c), qBlue(c)}) - std::min({qRed(c), qGreen(c), qBlue(c)}) > 60) ++coloured;
    }
  return coloured;
}

TEST_F(AppLayoutItemsProcess, ALayoutShowsItsPageAndAClickLaysItOntoTheSideUndoneInOneStep) {
  const fs::path project = WriteCardProject();
  ASSERT_FALSE(project.empty()) << "the data are staged by the build target kv_data";
  // The card's red frames its front; a layout of another colour shows the change.
  const QRgb red = qRgb(200, 40, 60);
  const std::vector<fs::path> templates = FirstAlbumTemplates(dir_ / "settings");
  ASSERT_GE(templates.size(), 2u) << "the card's category lists no templates";
  size_t other = 0;
  while (other < templates.size() &&
         kv::test::EntryOf(templates[other], "index.xml").find("brushColor=\"3942600\"") != std::string::npos)
    ++other;
  ASSERT_LT(other, templates.size()) << "every layout is framed in the card's red";

  ASSERT_TRUE(StartEditing({project.string()})) << kv::test::ReadFile(log_);
  auto shown = [](const QRect& box) { return box.width() > 40 && box.height() > 40; };
  const QRect frame = WaitForScreenColour(Artefact("layout-items", "1-card"), red, shown);
  ASSERT_TRUE(shown(frame)) << "the card is not shown\n" << kv::test::ReadFile(log_);
  // A point of the red border at the front's right edge.
  const QPoint border(frame.right() - 4, frame.center().y());
  ASSERT_EQ(PixelAt(Artefact("layout-items", "1-card"), border) & 0xFFFFFF, red & 0xFFFFFF);

  const size_t chosen = TextMark(log_);
  ASSERT_TRUE(ChooseResourceType(15)) << "the category offers no layouts\n" << kv::test::ReadFile(log_);
  GrabScreen(display_, Artefact("layout-items", "2-chosen"));
  // One item window a template, each showing its page. (The log names a window again only
  // where it moved: the places of those the photo album had are named before.)
  const auto first = ControlOnScreen(0, "AfxWnd 1000", "ObjWnd");
  const auto picked = ControlOnScreen(0, "AfxWnd " + std::to_string(1000 + other), "ObjWnd");
  ASSERT_TRUE(first && picked) << kv::test::ReadFile(log_);
  EXPECT_FALSE(WaitForControlReport(log_, chosen, main_, "AfxWnd " + std::to_string(1000 + templates.size()), "ObjWnd",
                                    0, [this] { return Alive(); }))
      << "more layouts than templates";
  EXPECT_TRUE(WaitForScreen(display_, Artefact("layout-items", "2-layouts"), [&] {
    return ColouredPixels(Artefact("layout-items", "2-layouts"), *first) > 20 &&
           ColouredPixels(Artefact("layout-items", "2-layouts"), *picked) > 20;
  })) << "the layouts show no pages";

  ASSERT_TRUE(ClickHandled(picked->center()));
  EXPECT_TRUE(WaitForScreen(display_, Artefact("layout-items", "3-applied"), [&] {
    return (PixelAt(Artefact("layout-items", "3-applied"), border) & 0xFFFFFF) != (red & 0xFFFFFF);
  })) << "the click does not change the side";
  const QRect applied = ScreenColourBox(Artefact("layout-items", "3-applied"), red);
  EXPECT_FALSE(applied.contains(border)) << "the card's red frame is still there";

  // One Ctrl+Z: the card's own page again.
  const size_t undo = TextMark(log_);
  PressKey(display_, "ctrl+z");
  ASSERT_FALSE(WaitForWindowReport(log_, undo, "idle", "", kWaitMs, [this] { return Alive(); }).empty());
  EXPECT_TRUE(WaitForScreen(display_, Artefact("layout-items", "4-undone"), [&] {
    return (PixelAt(Artefact("layout-items", "4-undone"), border) & 0xFFFFFF) == (red & 0xFFFFFF);
  })) << "Ctrl+Z does not give the card its page back";

  const auto code = Quit();
  ASSERT_TRUE(code.has_value()) << "the program did not end";
  EXPECT_EQ(*code, 0) << kv::test::ReadFile(dir_ / "kolvane.txt");
}

// On the card's inside ("Rückseite") the layouts are the templates' insides: the item of a
// template whose outside has red bars shows its pale inside without them, and a click lays
// that inside onto the card's inside, not a second outside.
TEST_F(AppLayoutItemsProcess, OnTheInsideALayoutLaysItsTemplatesInsideOntoIt) {
  const fs::path project = WriteCardProject();
  ASSERT_FALSE(project.empty()) << "the data are staged by the build target kv_data";
  const std::vector<fs::path> templates = FirstAlbumTemplates(dir_ / "settings");
  // The third birthday design: a rose inside, an outside of that rose between red bars.
  const auto barred = std::find_if(templates.begin(), templates.end(),
                                   [](const fs::path& file) { return file.filename() == "tpl3.kdt"; });
  ASSERT_NE(barred, templates.end()) << "the card's category lists no third design";
  const size_t other = size_t(barred - templates.begin());
  const QRgb red = qRgb(200, 40, 60), rose = qRgb(0xF5, 0xDC, 0xDD);

  ASSERT_TRUE(StartEditing({project.string()})) << kv::test::ReadFile(log_);
  auto shown = [](const QRect& box) { return box.width() > 40 && box.height() > 40; };
  const QRect frame = WaitForScreenColour(Artefact("layout-inside", "1-card"), red, shown);
  ASSERT_TRUE(shown(frame)) << "the card is not shown\n" << kv::test::ReadFile(log_);
  // The outside is the right half of the unfolded card, the inside's pages lie side by side:
  // a point near the inside's left edge, where no text lies.
  const QPoint insideLeft(frame.left() - frame.width() + frame.width() / 12, frame.top() + frame.height() / 12);
  const QRect card(frame.left() - frame.width(), frame.top(), 2 * frame.width(), frame.height());

  const auto back = ControlOnScreen(0, "BUTTON 3010", "Rückseite");
  ASSERT_TRUE(back) << "no \"Rückseite\"\n" << kv::test::ReadFile(log_);
  ASSERT_TRUE(ClickHandled(back->center()));
  EXPECT_TRUE(WaitForScreen(display_, Artefact("layout-inside", "2-inside"), [&] {
    return ColouredPixels(Artefact("layout-inside", "2-inside"), card) == 0;
  })) << "the inside is not shown";

  const size_t chosen = TextMark(log_);
  ASSERT_TRUE(ChooseResourceType(15)) << "the category offers no layouts\n" << kv::test::ReadFile(log_);
  const auto picked = ControlOnScreen(chosen, "AfxWnd " + std::to_string(1000 + other), "ObjWnd");
  ASSERT_TRUE(picked) << kv::test::ReadFile(log_);
  // The item shows its template's rose inside; red bars would be the outside.
  const fs::path items = Artefact("layout-inside", "3-layouts");
  EXPECT_TRUE(WaitForScreen(display_, items, [&] {
    return !BoxWhere(items, *picked, [&](QRgb c) { return Near(c, rose, 6); }).isEmpty();
  })) << "the layout shows no page";
  EXPECT_LT(ColouredPixels(items, *picked), 10) << "the layout on the inside shows the template's outside";

  ASSERT_TRUE(ClickHandled(picked->center()));
  const fs::path applied = Artefact("layout-inside", "4-applied");
  EXPECT_TRUE(WaitForScreen(display_, applied, [&] { return Near(PixelAt(applied, insideLeft), rose, 6); }))
      << "the click does not lay the template's inside onto the card's inside";
  EXPECT_EQ(ColouredPixels(applied, card), 0) << "the inside got an outside's red bars";

  const auto code = Quit();
  ASSERT_TRUE(code.has_value()) << "the program did not end";
  EXPECT_EQ(*code, 0) << kv::test::ReadFile(dir_ / "kolvane.txt");
}

}  // namespace layout_items_walk

// The running program on a virtual X server: the picture dialog opened from a photo
// placeholder shows the user's photo in ~/Bilder as a thumbnail in its first view.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include <QImage>

#include "document/KVCategory.h"
#include "document/PrjType.h"
#include "document/XmlProject.h"
#include "tests/document/ProjectFileTestSupport.h"
#include "tests/shell/support/AppProcessSupport.h"
#include "tests/shell/support/ScreenWalkFixture.h"
#include "tests/shell/support/SkinPlaceSupport.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;
using namespace kv::apptest;

namespace picture_dialog_walk {

using AppPictureDialogProcess = ScreenWalk;

// The birthday card's photo placeholder double-clicked: the picture dialog opens on the
// user's pictures and, in "Vorschaubilder", draws the photo there; the first click on it
// chooses it.
TEST_F(AppPictureDialogProcess, APlaceholderDoubleClickedShowsThePhotoInBilderAsAThumbnail) {
  const std::string& display = display_;
  // The birthday card, saved as the user's project.
  kv::test::ShippedTypes shipped;
  CPrjType* cards = shipped.FindPrjType(1);
  ASSERT_NE(cards, nullptr) << "the data are staged by the build target kv_data";
  std::string dataPath = cards->GetDataPath();
  std::replace(dataPath.begin(), dataPath.end(), '\\', '/');
  const fs::path shippedCard =
      kv::test::BinDir() / dataPath.substr(1) / "karten" / "geburtstag" / ("tpl0." + cards->GetTemplateExtension());
  CPrjType* type = nullptr;
  CKVCategory* category = nullptr;
  ASSERT_TRUE(CXmlProject::ReadFileHeader(shippedCard.string(), type, category) && category);
  std::unique_ptr<CXmlProject> project = category->CreateEmptyProject();
  const fs::path card = dir_ / ("Karte." + cards->GetProjectExtension());
  ASSERT_TRUE(project->Load(shippedCard.string(), false, true) && project->SaveAs(card.string(), false, false));
  // One photo in ~/Bilder, of a colour nothing else on the screen has, as large as a
  // camera's, so that its thumbnail takes a moment to make.
  const QRgb photoColour = qRgb(0x21, 0xB4, 0x5C);
  fs::create_directories(dir_ / "home" / "Bilder");
  QImage photo(4000, 3000, QImage::Format_RGB32);
  photo.fill(photoColour);
  ASSERT_TRUE(photo.save(QString::fromStdString((dir_ / "home" / "Bilder" / "Urlaub.png").string()), "PNG"));

  Start({"-log", card.string()});
  ASSERT_TRUE(WaitForLog("Edit template group: show group")) << kv::test::ReadFile(log_);
  auto large = [](const QRect& box) { return box.width() > 40 && box.height() > 40; };
  const QRect placeholder = WaitForScreenColour(dir_ / "side.png", qRgb(192, 192, 192), large, 30000);
  ASSERT_TRUE(large(placeholder)) << "the side shows no photo placeholder";

  // Both clicks in one run of xdotool: the X server queues them back to back, within the
  // double-click interval.
  RunXdotool(display, "mousemove --sync " + std::to_string(placeholder.center().x()) + " " +
           std::to_string(placeholder.center().y()) + " click --repeat 2 --delay 0 1");
  // With no folders named by the desktop, the dialog opens on the user's own "Bilder"; its
  // title names the folder it shows.
  ASSERT_TRUE(WaitForLog("CBrowseFileDlg expand initial folder " + (dir_ / "home" / "Bilder").string()))
      << kv::test::ReadFile(log_);
  const std::string dialog =
      WaitForWindow(display, "^Bild einfügen - " + (dir_ / "home" / "Bilder").string() + "$", program_.pid, 20000);
  ASSERT_FALSE(dialog.empty()) << "the dialog did not open on ~/Bilder";
  // At once one click where the photo's thumbnail is about to appear, the middle of the
  // list's first place: it chooses the photo, and Return takes it.
  const auto list =
      WaitForControlReport(log_, 0, dialog, "SysListView32 6004", ".*", 10000, [this] { return Alive(); });
  ASSERT_TRUE(list.has_value()) << "the log names no file list of the dialog";
  const std::optional<QRect> listOnScreen = ScreenRectOf(display, *list);
  ASSERT_TRUE(listOnScreen.has_value());
  const QPoint photoPlace = listOnScreen->topLeft() + QPoint(62, 53);
  RunXdotool(display, "mousemove --sync " + std::to_string(photoPlace.x()) + " " +
           std::to_string(photoPlace.y()) + " click 1");
  auto thumbnail = [](const QRect& box) { return box.width() > 20 && box.height() > 15; };
  // The wait is the making of the large photo's thumbnail.
  const QRect shown = WaitForScreenColour(dir_ / "dialog.png", photoColour, thumbnail, 20000);
  EXPECT_TRUE(thumbnail(shown)) << "the dialog shows no thumbnail of the photo\n" << kv::test::ReadFile(log_);
  RunXdotool(display, "key --clearmodifiers Return");
  EXPECT_TRUE(WaitForLog("CBrowseFileDlg end OnOK", 10000)) << "the first click chose nothing\n"
                                                            << kv::test::ReadFile(log_);

  const auto code = Quit();
  ASSERT_TRUE(code.has_value()) << "the program did not end";
  EXPECT_EQ(*code, 0);
}

}  // namespace picture_dialog_walk

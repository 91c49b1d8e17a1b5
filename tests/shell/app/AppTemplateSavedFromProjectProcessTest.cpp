// The running program in authoring on a virtual X server: a design of a family opened from
// template selection and saved with "Speichern als" as the template type under a bare name
// is one more design of that family, in the user's copy of the catalogue, and shows there
// after the program was ended and started again.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <QImage>

#include "platform/Settings.h"
#include "tests/shell/support/AppProcessSupport.h"
#include "tests/shell/support/ScreenWalkFixture.h"
#include "tests/shell/support/SkinPlaceSupport.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TestSupport.h"

namespace template_saved_walk {

namespace fs = std::filesystem;
using namespace kv::apptest;

class AppTemplateSavedFromProjectProcess : public ScreenWalk {
 protected:
  // What the walk clicks, as the shipped skin places it.
  bool ReadSkin() {
    const size_t typeGroup = index_.find("<wndgroup id=\"1\">");
    const size_t templateGroup = index_.find("<wndgroup id=\"2\">");
    const size_t familyGroup = index_.find("<wndgroup id=\"3\">");
    const size_t editGroup = index_.find("<wndgroup id=\"5\">");
    mainWnd_ = SkinTagRect(index_, "<mainwnd ");
    typeFrame_ = SkinTagRect(index_, "<window id=\"1100\"", typeGroup);
    templateFrame_ = SkinTagRect(index_, "<window id=\"1102\"", templateGroup);
    familyFrame_ = SkinTagRect(index_, "<window id=\"1103\"", familyGroup);
    scrollBar_ = SkinTagRect(index_, "<scrollbar ", index_.find("<window id=\"1100\"", typeGroup));
    editToolbar_ = SkinTagRect(index_, "<window id=\"1040\"", editGroup);
    saveAs_ = SkinTagRect(index_, "<textbmpbutton id=\"3003\" title=\"Speichern als\"", editGroup);
    itemPane_ = SkinTagRect(index_, "<window id=\"1306\"", editGroup);
    itemFrame_ = SkinTagRect(index_, "<window id=\"1307\"", editGroup);
    typeColour_ = SkinViewColour(index_, "selecttype", typeGroup);
    templateColour_ = SkinViewColour(index_, "selecttpl", templateGroup);
    familyColour_ = SkinViewColour(index_, "selectfamily", familyGroup);
    return mainWnd_ && typeFrame_ && templateFrame_ && familyFrame_ && scrollBar_ && editToolbar_ && saveAs_ &&
           itemPane_ && itemFrame_ &&
           typeColour_ && templateColour_ && familyColour_;
  }

  // A frame of the skin stretched with the shown main window, without its scroll bars. The
  // upper toolbar's edge reaches a few pixels into the selection views: they start below it.
  QRect View(const QRect& frame, int top = 0) const {
    return QRect(frame.topLeft(), frame.size() + window_.size() - mainWnd_->size())
        .adjusted(0, top, -scrollBar_->width(), -scrollBar_->width())
        .translated(window_.topLeft());
  }

  // Both clicks of a double click in one run of xdotool: the X server queues them back to
  // back, within the double-click interval.
  void DoubleClick(const QPoint& at) const {
    RunXdotool(display_, "mousemove --sync " + std::to_string(at.x()) + " " +
             std::to_string(at.y()) + " click --repeat 2 --delay 0 1 2>&1");
  }

  // The tiles the view shows once `ready` holds for them, a picture of the screen kept in
  // `picture`; empty after a while.
  template <typename Ready>
  std::vector<QRect> WaitForTiles(const QRect& view, QRgb background, const fs::path& picture, Ready ready) const {
    std::vector<QRect> tiles;
    const bool shown = WaitForScreen(display_, picture, [&] {
      tiles = ViewTiles(QImage(QString::fromStdString(picture.string())).convertToFormat(QImage::Format_RGB32), view,
                        background);
      return Alive() && ready(tiles);
    });
    return shown ? tiles : std::vector<QRect>{};
  }

  // The program started in authoring and led from the main screen to the family of the
  // letterheads, the first category's first album: the designs the family view shows
  // once there are `designs` of them. Pictures of the steps are named with `step`.
  std::vector<QRect> StartAndShowTheLetterheads(size_t designs, const std::string& step) {
    std::error_code ec;
    fs::remove(log_, ec);
    Start({"-log"});
    if (!WaitForLog("Start-up: main window shown")) return {};
    const std::string id = WaitForWindow(display_, "^Kolvane Lunavel 2008$", program_.pid, 30000);
    window_ = id.empty() ? QRect() : ShownWindowRect(display_, id);
    EXPECT_FALSE(window_.isEmpty()) << "no main window";
    if (window_.isEmpty()) return {};
    const int cardIndex = TypeTileIndex(1);
    EXPECT_GE(cardIndex, 0) << "no card type staged";
    const fs::path mainScreen = Artefact(step + "-1-types");
    std::vector<QRect> types;
    EXPECT_TRUE(WaitForScreen(display_, mainScreen, [&] {
      types = TypeTiles(QImage(QString::fromStdString(mainScreen.string())).convertToFormat(QImage::Format_RGB32),
                        View(*typeFrame_), *typeColour_);
      return cardIndex >= 0 && int(types.size()) > cardIndex;
    })) << types.size() << " types shown";
    if (cardIndex < 0 || int(types.size()) <= cardIndex) return {};
    DoubleClick(types[size_t(cardIndex)].center());
    if (!WaitForLog("Select template group: show group")) return {};
    // In authoring the first category and its first album show at once: the letterheads,
    // after the blank that stands for a new family and the category's picture their one
    // family.
    const std::vector<QRect> shown =
        WaitForTiles(View(*templateFrame_, 8), *templateColour_, Artefact(step + "-2-templates"),
                     [](const std::vector<QRect>& tiles) { return tiles.size() == 3; });
    EXPECT_EQ(shown.size(), 3u) << "template selection does not show the family of letterheads";
    if (shown.size() != 3) return {};
    DoubleClick(shown.back().center());
    if (!WaitForLog("Select family group: show group")) return {};
    return WaitForTiles(View(*familyFrame_, 8), *familyColour_, Artefact(step + "-3-family"),
                        [designs](const std::vector<QRect>& tiles) { return tiles.size() == designs; });
  }

  bool WaitForLog(const std::string& text) const {
    const bool found = ScreenWalk::WaitForLog(text);
    EXPECT_TRUE(found) << "the log does not say \"" << text << "\"\n" << kv::test::ReadFile(log_);
    return found;
  }
  static fs::path Artefact(const std::string& step) {
    const fs::path folder = kv::test::BinDir().parent_path() / "artefacts";
    std::error_code ec;
    fs::create_directories(folder, ec);
    return folder / ("template-saved-" + step + ".png");
  }
  // The files below `folder` whose names end in `suffix`.
  static std::vector<fs::path> FilesEndingIn(const fs::path& folder, const std::string& suffix) {
    std::vector<fs::path> found;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
      const std::string name = it->path().filename().string();
      if (it->is_regular_file() && name.size() >= suffix.size() &&
          name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
        found.push_back(it->path());
    }
    return found;
  }

  std::optional<QRect> mainWnd_, typeFrame_, templateFrame_, familyFrame_, scrollBar_, editToolbar_, saveAs_, itemPane_,
      itemFrame_;
  std::optional<QRgb> typeColour_, templateColour_, familyColour_;
  QRect window_;
};

TEST_F(AppTemplateSavedFromProjectProcess, ATemplateSavedFromADesignShowsInItsFamilyAfterARestart) {
  ASSERT_TRUE(ReadSkin()) << "the shipped skin lacks a control of the way";
  const std::string family = kv::test::ReadFile(kv::test::BinDir() / "Drucksachen" / "briefbogen.kdf");
  size_t listed = 0;
  for (size_t at = family.find("<tpl "); at != std::string::npos; at = family.find("<tpl ", at + 1)) ++listed;
  ASSERT_GT(listed, 0u) << "no letterheads staged";
  // The user edits the catalogue: authoring is on.
  {
    std::error_code ec;
    fs::create_directories(dir_ / "home" / "config" / "Orlenhaus", ec);
    kv::SettingsStore store(dir_ / "home" / "config" / "Orlenhaus" / "registry.conf");
    ASSERT_TRUE(store.SetString({"Software", "Orlenhaus", "Kolvane Lunavel 2008", "Settings"}, "ST", "1"));
  }

  // The first design opened from its family and saved as a template under a bare name.
  const std::vector<QRect> before = StartAndShowTheLetterheads(listed, "first");
  ASSERT_EQ(before.size(), listed) << "the family view does not show the letterheads";
  DoubleClick(before.front().center());
  ASSERT_TRUE(WaitForLog("Edit template group: show group"));
  // Project editing fills the photo album of its item frame with the wait cursor up and
  // takes clicks once the album's photos show below the album lists.
  ASSERT_TRUE(WaitForLog("resource type = photo"));
  const QRect items = itemFrame_->translated(window_.topLeft() + itemPane_->topLeft());
  const fs::path editing = Artefact("first-4-editing");
  ASSERT_TRUE(WaitForScreen(display_, editing, [&] {
    const QImage shot = QImage(QString::fromStdString(editing.string())).convertToFormat(QImage::Format_RGB32);
    int coloured = 0;
    for (int y = items.top(); y <= items.bottom(); ++y)
      for (int x = items.left(); x <= items.right(); ++x) {
        const QRgb c = shot.pixel(x, y);
        if (std::max({qRed(c), qGreen(c), qBlue(c)}) - std::min({qRed(c), qGreen(c), qBlue(c)}) > 60) ++coloured;
      }
    return coloured >= 200;
  })) << "the photo album shows no photos";
  const QRect saveAs = saveAs_->translated(window_.topLeft() + editToolbar_->topLeft());
  const size_t mark = TextMark(log_);
  ClickAt(display_, saveAs.center().x(), saveAs.center().y());
  const std::string dialog =
      WaitForWindowReport(log_, mark, "activated", "^Speichern unter$", kStartTimeoutMs, [this] { return Alive(); });
  GrabScreen(display_, Artefact("first-5-save-dialog"));
  ASSERT_FALSE(dialog.empty()) << "no save dialog\n" << kv::test::ReadFile(log_);
  // The name field has the focus and the type list is the next field: its second type is
  // the template type.
  const fs::path typed = dir_ / "Briefkopf";
  const size_t beforeSave = TextMark(log_);
  RunXdotool(display_, "windowfocus --sync " + dialog +
           " key --clearmodifiers Tab Down shift+Tab ctrl+a 2>&1");
  RunXdotool(display_, "type --delay 5 '" + typed.string() + "' 2>&1");
  RunXdotool(display_, "key --clearmodifiers Return 2>&1");
  ASSERT_FALSE(
      WaitForWindowReport(log_, beforeSave, "hidden", "^Speichern unter$", kStartTimeoutMs, [this] { return Alive(); })
          .empty())
      << "the save dialog stays open";
  // The program says where the template went; the message is closed.
  const std::string told =
      WaitForWindowReport(log_, beforeSave, "idle", "^Kolvane Lunavel 2008$", kStartTimeoutMs, [this] { return Alive(); });
  ASSERT_FALSE(told.empty()) << "nothing says where the template went\n" << kv::test::ReadFile(log_);
  PressIn(display_, told, "Return");
  // Saving runs before the program takes its end.
  const auto code = Quit();
  ASSERT_TRUE(code.has_value()) << "the program did not end";
  EXPECT_EQ(*code, 0) << kv::test::ReadFile(dir_ / "kolvane.txt");
  // The typed place got nothing; the user's data got the template and the family's copy.
  for (const char* suffix : {"", ".kdt", ".kdp"}) EXPECT_FALSE(fs::exists(typed.string() + suffix)) << suffix;
  const std::vector<fs::path> templates = FilesEndingIn(dir_ / "home", ".kdt");
  ASSERT_EQ(templates.size(), 1u) << "no template in the user's data";
  const std::vector<fs::path> families = FilesEndingIn(dir_ / "home", "briefbogen.kdf");
  ASSERT_EQ(families.size(), 1u) << "no copy of the family in the user's data";
  EXPECT_NE(kv::test::ReadFile(families.front()).find(templates.front().stem().string()), std::string::npos)
      << kv::test::ReadFile(families.front());

  // Started again: the family shows one design more.
  const std::vector<QRect> after = StartAndShowTheLetterheads(listed + 1, "again");
  EXPECT_EQ(after.size(), listed + 1) << "the family view does not show the saved template";
  const auto again = Quit();
  ASSERT_TRUE(again.has_value()) << "the program did not end";
  EXPECT_EQ(*again, 0);
}

}  // namespace template_saved_walk

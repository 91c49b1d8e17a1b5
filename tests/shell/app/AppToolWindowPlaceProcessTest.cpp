// The tool windows of project editing (the drawing tools and the alignment window) under a
// window manager (openbox) on a virtual X server: after a saved card opens, after
// "Wiederherstellen" and after "Maximieren" they lie inside the main window, on the
// screen, and off the part of the card's sheet that the view shows; so too after a start
// in a window that is not maximised, with the places they had in a maximised one. A window
// left small starts whole on the screen at least at its minimum; a card in the smallest
// window shows as large as the view allows; picture editing's tool window and "Historie"
// keep off the photo and off each other as the window changes size.
//
// The walks wait for what the program reports in its log ("Window exposed|idle") and act
// once on each report.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include <QImage>
#include <QPainter>
#include <QRect>

#include "platform/Settings.h"
#include "tests/shell/support/AppProcessSupport.h"
#include "tests/shell/support/CardEditingWalk.h"
#include "tests/shell/support/PhotoCardSupport.h"
#include "tests/support/TestSupport.h"

namespace app_tool_window_place_test {

namespace fs = std::filesystem;
using namespace kv::apptest;

constexpr QRgb kCardPhoto = qRgb(60, 100, 140);
// The sheet is white; the view around it grey.
constexpr QRgb kSheet = qRgb(255, 255, 255);
// The skin's sizes of the drawing tools and of the alignment window, of the main window's
// caption buttons; the virtual screen's size.
const QSize kDrawTools(88, 200), kAlignTools(115, 171), kCaptionButton(46, 40);
// The skin's size of picture editing's tool window; the height of the caption of "Historie".
constexpr int kCaptionPx = 22;
const QSize kPictureTools(88, 116);
const QRect kScreen(0, 0, 1280, 1024);
// The caption buttons "Wiederherstellen" and "Maximieren".
constexpr int kRestore = 1002, kMaximize = 1005;

// How the program was left at its last end: maximised or in `window`, the drawing tools
// and the alignment window at these places of the main window.
struct LeftAs {
  const char* name;
  bool birthdayCard;  // the shipped birthday card (its two pages side by side), else a card with a photo
  bool maximized;
  QRect window;
  QPoint drawTools, alignTools;
};

class AppToolWindowPlace : public ManagedCardEditingWalk {
 protected:
  // The settings the program left at its last end.
  void Leave(const LeftAs& left) {
    fs::create_directories(dir_ / "home" / "config" / "Orlenhaus");
    kv::SettingsStore settings(dir_ / "home" / "config" / "Orlenhaus" / "registry.conf");
    const kv::KeyPath key = kv::ParseKeyPath("Software\\Orlenhaus\\Kolvane Lunavel 2008\\Settings");
    settings.SetInt(key, "maximizedWnd", left.maximized ? 1 : 0);
    settings.SetInt(key, "positionWndL", left.window.left());
    settings.SetInt(key, "positionWndT", left.window.top());
    settings.SetInt(key, "positionWndR", left.window.left() + left.window.width());
    settings.SetInt(key, "positionWndB", left.window.top() + left.window.height());
    settings.SetInt(key, "toolbarDrawX", left.drawTools.x());
    settings.SetInt(key, "toolbarDrawY", left.drawTools.y());
    settings.SetInt(key, "toolbarAlignX", left.alignTools.x());
    settings.SetInt(key, "toolbarAlignY", left.alignTools.y());
  }

  // The program started with the card until its start is done and both tool windows show.
  void OpenCard(const fs::path& card) {
    ASSERT_TRUE(StartEditing({card.string()})) << Log();
    ASSERT_TRUE(WaitForLog("Start-up: main window shown")) << Log();
    for (const QSize& size : {kDrawTools, kAlignTools}) {
      tools_.push_back(WaitForUntitledWindowOfSize(display_, log_, 0, size, kWaitMs, [this] { return Alive(); }));
      ASSERT_FALSE(tools_.back().empty()) << "no tool window of " << size.width() << "x" << size.height() << "\n"
                                          << Log();
    }
  }

  // A caption button of the main window clicked, and the program's report that it
  // handled the click. (The scroll bars' buttons carry the same ids, at another size.)
  void ClickCaptionButton(int id) {
    const auto button = ControlOnScreen(0, "BUTTON " + std::to_string(id), "", main_, kCaptionButton);
    ASSERT_TRUE(button) << "no caption button " << id << "\n" << Log();
    ASSERT_TRUE(ClickHandled(button->center())) << Log();
  }

  // What the picture `shot` of the screen shows wrong: a tool window outside the main
  // window or the screen, or on the sheet as far as the view shows it (its white, the tool
  // windows left out); empty when all lies well.
  std::string Misplaced(const fs::path& shot) const {
    const QRect window = ShownWindowRect(display_, main_);
    const auto view = ControlOnScreen(0, "AfxWnd 1105", "Ansicht");
    QImage image = QImage(QString::fromStdString(shot.string())).convertToFormat(QImage::Format_RGB32);
    if (image.isNull() || window.isEmpty() || !view) return "no main window with its view";
    std::vector<QRect> tools;
    QPainter painter(&image);
    for (const std::string& id : tools_) {
      tools.push_back(ShownWindowRect(display_, id));
      painter.fillRect(tools.back(), Qt::black);
    }
    painter.end();
    const QRect sheet = ColourBox(image, kSheet, *view);
    const auto name = [](const QRect& r) {
      return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
             std::to_string(r.height());
    };
    std::string wrong = sheet.width() < 100 ? "no sheet in sight; " : "";
    for (size_t i = 0; i < tools.size(); ++i) {
      const std::string what = (i == 0 ? "the drawing tools " : "the alignment window ") + name(tools[i]);
      if (!window.contains(tools[i])) wrong += what + " outside the main window " + name(window) + "; ";
      if (!kScreen.contains(tools[i])) wrong += what + " off the screen; ";
      if (tools[i].intersects(sheet)) wrong += what + " on the sheet " + name(sheet) + "; ";
    }
    return wrong;
  }

  // Whether the tool windows lie well `when`. The window manager carries out the
  // program's moves of its windows after the program reported its work done: pictures of
  // the screen are taken until the X server shows them in place.
  ::testing::AssertionResult ToolWindowsLieWell(const std::string& when) const {
    const fs::path shot = Artefact("tool-window-place", when);
    std::string wrong;
    WaitForScreen(display_, shot, [&] { return (wrong = Misplaced(shot)).empty(); }, 10000);
    if (wrong.empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << when << ": " << wrong << "\n" << Log();
  }

  // A saved card opened from the command line with the settings `left`, then
  // "Wiederherstellen" and "Maximieren" (the other way round when the window starts
  // restored): the tool windows lie well each time.
  void Walk(const LeftAs& left) {
    fs::path card = dir_ / "Karte.kvp";
    if (left.birthdayCard)
      card = SaveBirthdayCard(dir_.Path());
    else if (!SaveCardWithPhoto(card, dir_ / "foto.png", QSize(240, 180), kCardPhoto))
      card.clear();
    ASSERT_FALSE(card.empty()) << "the data are staged by the build target kv_data";
    Leave(left);
    OpenCard(card);
    if (HasFatalFailure()) return;
    EXPECT_TRUE(ToolWindowsLieWell(std::string(left.name) + "-opened"));
    for (int button : left.maximized ? std::vector<int>{kRestore, kMaximize} : std::vector<int>{kMaximize, kRestore}) {
      ClickCaptionButton(button);
      if (HasFatalFailure()) return;
      EXPECT_TRUE(ToolWindowsLieWell(std::string(left.name) + (button == kRestore ? "-restored" : "-maximised")));
    }
    const auto code = Quit();
    ASSERT_TRUE(code.has_value()) << Log();
    EXPECT_EQ(*code, 0);
  }

  // The card's photo chosen for picture editing ("Bearbeiten" > "Foto-Effekte") until its
  // tool window and "Historie" show.
  void EditPhoto() {
    const fs::path shot = Artefact("picture-windows", "card");
    const QRect photo = WaitForScreenColour(shot, kCardPhoto, [](const QRect& box) { return box.width() > 40; });
    ASSERT_GT(photo.width(), 40) << "the card shows no photo\n" << Log();
    ASSERT_TRUE(ClickHandled(photo.center())) << Log();
    const size_t mark = TextMark(log_);
    ASSERT_TRUE(ChooseMenuItem("Bearbeiten", "Foto-Effekte")) << Log();
    ASSERT_TRUE(WaitForLog("Edit picture group: show group")) << Log();
    pictureTools_ = WaitForUntitledWindowOfSize(display_, log_, mark, kPictureTools, kWaitMs, [this] { return Alive(); });
    ASSERT_FALSE(pictureTools_.empty()) << "no tool window of picture editing\n" << Log();
    history_ = WaitForWindowReport(log_, mark, "exposed", "^Historie$", kWaitMs, [this] { return Alive(); });
    ASSERT_FALSE(history_.empty()) << "no \"Historie\"\n" << Log();
  }

  // The place of the window `id` with its frame and the caption above it, which the X
  // server leaves out of the window's place.
  QRect FramedPlace(const std::string& id) const {
    const QRect inner = PlaceOnScreen(display_, id);
    return inner.isEmpty() ? inner : inner.adjusted(-2, -kCaptionPx, 2, 2);
  }

  // What the picture `shot` of the screen shows wrong in picture editing: its tool window
  // or "Historie" outside the main window, on each other, or on the photo (its colour, the
  // two windows left out); empty when all lies well.
  std::string PictureWindowsMisplaced(const fs::path& shot) const {
    const QRect window = PlaceOnScreen(display_, main_);
    const QRect tools = FramedPlace(pictureTools_), history = FramedPlace(history_);
    QImage image = QImage(QString::fromStdString(shot.string())).convertToFormat(QImage::Format_RGB32);
    if (image.isNull() || window.isEmpty() || tools.isEmpty() || history.isEmpty()) return "a window is missing";
    QPainter painter(&image);
    painter.fillRect(tools, Qt::black);
    painter.fillRect(history, Qt::black);
    painter.end();
    // The photo: the bluish pixels of the view (the effect shown for a preview brightens
    // its colour).
    const auto view = ControlOnScreen(0, "AfxWnd 1106", "Ansicht");
    if (!view) return "no picture view";
    QRect photo;
    const QRect inside = *view & image.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y)
      for (int x = inside.left(); x <= inside.right(); ++x)
        if (const QRgb at = image.pixel(x, y); qBlue(at) > qRed(at) + 40 && qRed(at) > 50) photo |= QRect(x, y, 1, 1);
    const auto name = [](const QRect& r) {
      return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
             std::to_string(r.height());
    };
    std::string wrong = photo.width() < 40 ? "no photo in sight; " : "";
    for (const auto& [what, rect] : {std::pair{"the tool window ", tools}, std::pair{"\"Historie\" ", history}}) {
      if (!window.contains(rect)) wrong += what + name(rect) + " outside the main window " + name(window) + "; ";
      if (rect.intersects(photo)) wrong += what + name(rect) + " on the photo " + name(photo) + "; ";
    }
    if (tools.intersects(history)) wrong += "the tool window " + name(tools) + " on \"Historie\" " + name(history) + "; ";
    return wrong;
  }

  ::testing::AssertionResult PictureWindowsLieWell(const std::string& when) const {
    const fs::path shot = Artefact("picture-windows", when);
    std::string wrong;
    WaitForScreen(display_, shot, [&] { return (wrong = PictureWindowsMisplaced(shot)).empty(); }, 10000);
    if (wrong.empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << when << ": " << wrong << "\n" << Log();
  }

  // The card with a photo opened with the settings `left`, the photo edited, then the
  // window's size changed by the caption buttons `buttons` in turn: picture editing's
  // windows lie well each time.
  void PictureWalk(const LeftAs& left, const std::vector<int>& buttons) {
    const fs::path card = dir_ / "Karte.kvp";
    ASSERT_TRUE(SaveCardWithPhoto(card, dir_ / "foto.png", QSize(240, 180), kCardPhoto))
        << "the data are staged by the build target kv_data";
    Leave(left);
    OpenCard(card);
    if (HasFatalFailure()) return;
    EditPhoto();
    if (HasFatalFailure()) return;
    EXPECT_TRUE(PictureWindowsLieWell(std::string(left.name) + "-opened"));
    for (size_t i = 0; i < buttons.size(); ++i) {
      ClickCaptionButton(buttons[i]);
      if (HasFatalFailure()) return;
      EXPECT_TRUE(PictureWindowsLieWell(std::string(left.name) + "-" + std::to_string(i + 1) +
                                        (buttons[i] == kRestore ? "-restored" : "-maximised")));
    }
    const auto code = Quit();
    ASSERT_TRUE(code.has_value()) << Log();
    EXPECT_EQ(*code, 0);
  }

  std::vector<std::string> tools_;
  std::string pictureTools_, history_;
};

// Each start a walk of its own (a program run each): the built-in places in a maximised
// window, with a card whose photo leaves wide margins and with the birthday card, whose two
// pages side by side fill the view's width; the built-in places and those of a maximised
// window (beyond a restored one) in a restored window, also one at the screen's corner.
TEST_F(AppToolWindowPlace, AfterAMaximisedStart) {
  Walk({"maximised", false, true, QRect(128, 128, 1024, 768), QPoint(232, 100), QPoint(720, 70)});
}

TEST_F(AppToolWindowPlace, AfterAMaximisedStartWithTheBirthdayCard) {
  Walk({"maximisedBirthdayCard", true, true, QRect(128, 128, 1024, 768), QPoint(232, 100), QPoint(720, 70)});
}

TEST_F(AppToolWindowPlace, AfterARestoredStartWithTheirPlacesInAMaximisedWindow) {
  Walk({"restored", false, false, QRect(200, 180, 1024, 768), QPoint(232, 100), QPoint(1150, 70)});
}

TEST_F(AppToolWindowPlace, AfterARestoredStartWithTheBirthdayCard) {
  Walk({"restoredBirthdayCard", true, false, QRect(200, 180, 1024, 768), QPoint(232, 100), QPoint(720, 70)});
}

TEST_F(AppToolWindowPlace, AfterARestoredStartAtTheScreensCorner) {
  Walk({"restoredAtTheCorner", false, false, QRect(256, 256, 1024, 768), QPoint(20, 600), QPoint(1150, 850)});
}

// The window was left small and partly off the screen's bottom right corner (the place a
// larger screen had room for), or smaller than the skin's minimum (800 by 600) so near the
// bottom that the minimum no longer fits there (as earlier builds wrote it): the next start
// shows it whole on the screen, at its size but never below the minimum, and the window
// manager knows the smallest size the window can be given.
TEST_F(AppToolWindowPlace, AStartAfterTheWindowWasLeftSmallAtTheScreensCornerShowsItWhole) {
  struct Case {
    const char* name;
    QRect left;
    QSize shown;
  };
  for (const Case& c : {Case{"leftSmall", QRect(900, 700, 800, 600), QSize(800, 600)},
                        Case{"leftBelowTheMinimum", QRect(790, 430, 800, 560), QSize(800, 600)}}) {
    SCOPED_TRACE(c.name);
    Leave({c.name, false, false, c.left, QPoint(232, 100), QPoint(720, 70)});
    std::error_code ec;
    fs::remove(log_, ec);
    ASSERT_TRUE(StartEditing({}, "^Kolvane Lunavel 2008$")) << Log();
    ASSERT_TRUE(WaitForLog("Start-up: main window shown")) << Log();
    QRect shown;
    WaitForScreen(display_, Artefact("tool-window-place", c.name), [&] {
      shown = PlaceOnScreen(display_, main_);
      return kScreen.contains(shown);
    }, 10000);
    EXPECT_TRUE(kScreen.contains(shown)) << shown.x() << "," << shown.y() << " " << shown.width() << "x"
                                         << shown.height() << "\n" << Log();
    EXPECT_EQ(shown.size(), c.shown);
    const std::string hints = OutputOf(OnDisplay(display_) + "xprop -id " + main_ + " WM_NORMAL_HINTS 2>/dev/null");
    EXPECT_NE(hints.find("minimum size: 800 by 600"), std::string::npos) << hints;
    const auto code = Quit();
    ASSERT_TRUE(code.has_value()) << Log();
    EXPECT_EQ(*code, 0);
  }
}

// The birthday card opened in a main window of the skin's smallest size (800 by 600): its
// pages show whole as large as the view allows (16 %), not shrunk to the smallest zoom to
// leave the drawing tools a margin beside them.
TEST_F(AppToolWindowPlace, ACardOpenedInTheSmallestWindowShowsAsLargeAsTheViewAllows) {
  const fs::path card = SaveBirthdayCard(dir_.Path());
  ASSERT_FALSE(card.empty()) << "the data are staged by the build target kv_data";
  Leave({"smallest", true, false, QRect(200, 180, 800, 600), QPoint(232, 100), QPoint(720, 70)});
  OpenCard(card);
  if (HasFatalFailure()) return;
  // The zoom box names the zoom the page came in at, once the program is idle after opening.
  const std::regex zoomBox("Control: 0x[0-9a-f]+ COMBOBOX 1003 [-0-9,]+ \"(\\d+) %\"\n");
  std::string zoom;
  WaitForScreen(display_, Artefact("tool-window-place", "smallest"), [&] {
    const std::string said = ReadText(log_);
    for (std::sregex_iterator m(said.begin(), said.end(), zoomBox), end; m != end; ++m) zoom = (*m)[1];
    return zoom == "16";
  }, 10000);
  EXPECT_EQ(zoom, "16") << Log();
  const auto code = Quit();
  ASSERT_TRUE(code.has_value()) << Log();
  EXPECT_EQ(*code, 0);
}

// Picture editing's tool window and "Historie" lie inside the main window, off the photo
// and off each other: in a window of the skin's smallest size (800 by 600), and in a
// maximised window made that small and larger again.
TEST_F(AppToolWindowPlace, PictureEditingsWindowsInTheSmallestWindow) {
  PictureWalk({"pictureSmallest", false, false, QRect(200, 180, 800, 600), QPoint(232, 100), QPoint(720, 70)}, {});
}

TEST_F(AppToolWindowPlace, PictureEditingsWindowsAfterTheWindowWasMadeSmallAndLargeAgain) {
  PictureWalk({"pictureResized", false, true, QRect(200, 180, 800, 600), QPoint(232, 100), QPoint(720, 70)},
              {kRestore, kMaximize});
}

// The window of the skin's smallest size moved by the window manager into the screen's lower
// right corner, first so far that part of it lies off the screen, then to stand there
// whole: picture editing's windows go along, inside the window, off the photo and off
// each other.
TEST_F(AppToolWindowPlace, PictureEditingsWindowsAfterTheWindowWasMovedIntoTheScreensCorner) {
  const fs::path card = dir_ / "Karte.kvp";
  ASSERT_TRUE(SaveCardWithPhoto(card, dir_ / "foto.png", QSize(240, 180), kCardPhoto))
      << "the data are staged by the build target kv_data";
  Leave({"pictureMoved", false, false, QRect(200, 180, 800, 600), QPoint(232, 100), QPoint(720, 70)});
  OpenCard(card);
  if (HasFatalFailure()) return;
  EditPhoto();
  if (HasFatalFailure()) return;
  EXPECT_TRUE(PictureWindowsLieWell("pictureMoved-opened"));
  for (const QPoint to : {QPoint(560, 500), QPoint(480, 424)}) {
    RunXdotool(display_, "windowmove --sync " + main_ + " " + std::to_string(to.x()) + " " + std::to_string(to.y()));
    EXPECT_TRUE(PictureWindowsLieWell("pictureMoved-" + std::to_string(to.x()) + "-" + std::to_string(to.y())));
  }
  const auto code = Quit();
  ASSERT_TRUE(code.has_value()) << Log();
  EXPECT_EQ(*code, 0);
}

}  // namespace app_tool_window_place_test

// Picture editing in the running program on a virtual X server, driven with xdotool as a
// user would: a photo of a card saved through "Speichern als" with the file type "JPEG
// Dateien" and a bare name is a JPEG file; after "Rote Augen entfernen" the whole photo
// chosen takes sepia all over; on a large photo shown at 20 % the crop frame's corner is
// dragged and the crop is what the frame shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <QImage>

#include "tests/shell/support/AppProcessSupport.h"
#include "tests/shell/support/PhotoCardSupport.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TestSupport.h"
#include "ui/Skin.h"

namespace app_photo_output_test {

namespace fs = std::filesystem;
using namespace kv::apptest;

constexpr int kStartTimeoutMs = 90000;  // sanitizer builds start slowly
const char* const kLogName = "Kolvane Lunavel 2008.log";
constexpr QRgb kPhoto = qRgb(60, 100, 140);

// ---- the screen --------------------------------------------------------------------------

std::string Xdo(const std::string& display, const std::string& what) {
  return RunXdotool(display, what + " 2>/dev/null");
}
std::string At(const QPoint& p) { return std::to_string(p.x()) + " " + std::to_string(p.y()); }
void Click(const std::string& display, const QPoint& p) { Xdo(display, "mousemove --sync " + At(p) + " click 1"); }

fs::path Artefacts() {
  const fs::path folder = std::getenv("KV_TEST_ARTEFACTS") ? fs::path(std::getenv("KV_TEST_ARTEFACTS"))
                                                           : kv::test::BinDir().parent_path() / "artefacts";
  fs::create_directories(folder);
  return folder;
}


QImage Read(const fs::path& file) {
  return QImage(QString::fromStdString(file.string())).convertToFormat(QImage::Format_RGB32);
}

// The smallest rectangle holding every pixel of `colour` inside `area` of a picture.
QRect BoxOf(const QImage& image, QRgb colour, const QRect& area) {
  const QRect inside = area & image.rect();
  int left = image.width(), top = image.height(), right = -1, bottom = -1;
  for (int y = inside.top(); y <= inside.bottom(); ++y)
    for (int x = inside.left(); x <= inside.right(); ++x)
      if ((image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF)) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
  return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

std::optional<QRect> RectOf(const std::string& display, const std::string& id) {
  const QRect shown = ShownWindowRect(display, id);
  if (shown.isNull()) return std::nullopt;
  return shown;
}

// The words OCR reads in a window, with their centres on the screen, once all of `wanted`
// are among them.
std::map<std::string, QPoint> WordsOf(const std::string& display, const std::string& id, const fs::path& picture,
                                      const std::vector<std::string>& wanted) {
  constexpr int kScale = 3;
  std::map<std::string, QPoint> words;
  WaitForScreen(display, picture, [&] {
    const auto rect = RectOf(display, id);
    if (!rect) return false;
    const fs::path enlarged = picture.parent_path() / (picture.stem().string() + "-ocr.png");
    kv::test::RunCommand("convert '" + picture.string() + "' -crop " + std::to_string(rect->width()) + "x" +
                         std::to_string(rect->height()) + "+" + std::to_string(rect->x()) + "+" +
                         std::to_string(rect->y()) + " +repage -colorspace Gray -resize 300% -threshold 50% '" +
                         enlarged.string() + "' 2>/dev/null");
    std::istringstream tsv(kv::test::RunCommand("OMP_THREAD_LIMIT=1 timeout 60 tesseract '" + enlarged.string() +
                                                "' - -l deu --psm 11 tsv 2>/dev/null"));
    words.clear();
    for (std::string line; std::getline(tsv, line);) {
      std::vector<std::string> fields;
      std::istringstream columns(line);
      for (std::string field; std::getline(columns, field, '\t');) fields.push_back(field);
      if (fields.size() < 12 || fields[0] != "5" || fields[11].empty()) continue;
      std::string word = fields[11];
      while (!word.empty() && std::string(":;,.").find(word.back()) != std::string::npos) word.pop_back();
      if (word.empty()) continue;
      const int left = std::stoi(fields[6]), top = std::stoi(fields[7]);
      const int width = std::stoi(fields[8]), height = std::stoi(fields[9]);
      words.emplace(word, rect->topLeft() + QPoint((left + width / 2) / kScale, (top + height / 2) / kScale));
    }
    return std::all_of(wanted.begin(), wanted.end(), [&](const std::string& w) { return words.count(w) > 0; });
  });
  return words;
}

// The centre of the first element of the shipped skin that starts with `start`, in the
// main window's client coordinates (the skin places the menu buttons and panes there).
std::optional<QPoint> SkinCentre(const std::string& start) {
  std::string index;
  if (!CSkin(kv::test::BinDir() / "Skins" / "Standard.zip", "standard").ReadEntry("index.xml", index))
    return std::nullopt;
  const size_t at = index.find(start);
  if (at == std::string::npos) return std::nullopt;
  const std::string tag = index.substr(at, index.find('>', at) - at);
  int values[4] = {0, 0, 0, 0};
  const char* names[4] = {"left", "top", "width", "height"};
  for (int i = 0; i < 4; ++i) {
    std::smatch m;
    if (!std::regex_search(tag, m, std::regex(std::string("\\s") + names[i] + "=\"(-?\\d+)\""))) return std::nullopt;
    values[i] = std::stoi(m[1]);
  }
  return QPoint(values[0] + values[2] / 2, values[1] + values[3] / 2);
}

class AppPhotoOutputProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(kv::test::BinDir() / "kolvane")) GTEST_SKIP() << "the program is not built";
    for (const char* tool : {"import", "xdotool", "tesseract", "convert"})
      if (!kv::test::HaveCommand(tool)) GTEST_SKIP() << tool << " is needed to drive and read the screen";
    ASSERT_TRUE(MakeProgramFolder(kv::test::BinDir(), dir_ / "bin"));
    log_ = dir_ / "bin" / kLogName;
    env_ = FreshUser(dir_ / "home");
    env_["ASAN_OPTIONS"] = "detect_leaks=0";
    x_ = std::make_unique<VirtualDisplay>(1280, 1024, dir_ / "xvfb.txt");
    if (x_->Display().empty()) GTEST_SKIP() << "no X server: " << kv::test::ReadFile(dir_ / "xvfb.txt");
    ShowOnDisplay(env_, x_->Display());
  }
  void TearDown() override {
    if (pid_ > 0) Kill(pid_);
  }

  // The program started on a card whose photo has `size` pixels, the photo clicked and
  // "Bearbeiten" → "Foto-Effekte" chosen: picture editing shows. False (with a failure)
  // when a step does not come.
  bool OpenPhotoInPictureEditing(const QSize& size, const std::string& prefix) {
    const fs::path project = dir_ / "Fotokarte.kvp";
    EXPECT_TRUE(SaveCardWithPhoto(project, dir_ / "foto.png", size, kPhoto))
        << "the data are staged by the build target kv_data";
    prefix_ = prefix;
    pid_ = Spawn({(dir_ / "bin" / "kolvane").string(), "-log", project.string()}, Environment(env_),
                 dir_ / "kolvane.txt");
    if (!Log("Edit template group: show group")) return false;
    // The main window takes clicks once the X server has mapped it.
    const pid_t pid = pid_;
    const auto alive = [pid] { return ::kill(pid, 0) == 0; };
    const std::string main = WaitForReportedShown(log_, "^Fotokarte - Kolvane Lunavel 2008$", kStartTimeoutMs, alive);
    const auto window = main.empty() ? std::nullopt : RectOf(display(), main);
    EXPECT_TRUE(window) << "no main window\n" << kv::test::ReadFile(log_);
    if (!window) return false;
    window_ = *window;
    // The alignment window of project editing stands over the side; a user drags it aside.
    const std::string align = WaitForUntitledWindowOfSize(display(), log_, 0, QSize(115, 171), 30000, alive);
    EXPECT_FALSE(align.empty()) << "no alignment window\n" << kv::test::ReadFile(log_);
    if (!align.empty()) Xdo(display(), "windowmove --sync " + align + " 1160 813");
    const bool shown = WaitForScreen(display(), Shot("1-card"), [&] {
      cardPhoto_ = BoxOf(Read(Shot("1-card")), kPhoto, window_);
      return cardPhoto_.width() > 40 && cardPhoto_.height() > 30;
    });
    EXPECT_TRUE(shown) << "the card shows no photo\n" << kv::test::ReadFile(log_);
    if (!shown) return false;
    Click(display(), cardPhoto_.center());
    const auto edit = SkinCentre("<menubutton id=\"1219\"");
    EXPECT_TRUE(edit);
    if (!edit) return false;
    editing_ = TextMark(log_);
    const bool chosen = ChooseFromMenu(window_.topLeft() + *edit, "Foto-Effekte");
    EXPECT_TRUE(chosen) << "no \"Foto-Effekte\" in \"Bearbeiten\"";
    return chosen && Log("Edit picture group: show group");
  }

  // The menu of a skinned menu button opened by a click and its entry whose text begins
  // with `item` clicked where the log names it.
  bool ChooseFromMenu(const QPoint& button, const std::string& item) {
    const size_t mark = TextMark(log_);
    Click(display(), button);
    const pid_t pid = pid_;
    const auto entry =
        WaitForControlReport(log_, mark, "", "MenuItem", item + ".*", 10000, [pid] { return ::kill(pid, 0) == 0; });
    const auto at = entry ? ScreenRectOf(display(), *entry) : std::nullopt;
    if (!at) return false;
    Click(display(), at->center());
    return true;
  }

  // A click, and the wait until the program reports it handled ("idle": all it set off is
  // done), so that the next input meets the state it set.
  void ClickHandled(const QPoint& at) {
    const size_t mark = TextMark(log_);
    Click(display(), at);
    const pid_t pid = pid_;
    EXPECT_FALSE(
        WaitForWindowReport(log_, mark, "idle", "Kolvane Lunavel 2008$", 10000, [pid] { return ::kill(pid, 0) == 0; })
            .empty())
        << "the click was never handled\n" << kv::test::ReadFile(log_);
  }

  bool Log(const std::string& text) {
    const pid_t pid = pid_;
    const bool found = WaitForText(log_, text, kStartTimeoutMs, [pid] { return ::kill(pid, 0) == 0; });
    EXPECT_TRUE(found) << "the log does not say \"" << text << "\"\n" << kv::test::ReadFile(log_);
    return found;
  }
  const std::string& display() const { return x_->Display(); }
  fs::path Shot(const std::string& step) const { return Artefacts() / (prefix_ + "-" + step + ".png"); }
  // The picture view's area: right of the effect pane, between the toolbar and the strip.
  QRect ViewArea() const {
    return QRect(window_.topLeft() + QPoint(220, 78), QSize(window_.width() - 220, window_.height() - 160));
  }
  // The photo's box in the view once it shows: picture editing previews its first effect
  // at once, so the photo is the box of the colour in the view's middle, neither the grey
  // around it nor the white page of project editing, and larger than on the card.
  QRect PhotoInView(const std::string& step) {
    constexpr QRgb kAround = qRgb(197, 196, 195);
    QRect box;
    WaitForScreen(display(), Shot(step), [&] {
      const QImage shot = Read(Shot(step));
      const QRgb middle = shot.pixel(ViewArea().center());
      if ((middle & 0xFFFFFF) == (kAround & 0xFFFFFF) || qGray(middle) > 240) return false;
      box = BoxOf(shot, middle, ViewArea());
      return box.width() > cardPhoto_.width() + 20 && box.height() > cardPhoto_.height() + 20;
    });
    return box;
  }
  // A row of the effect list of picture editing (0 is "Helligkeit").
  QPoint EffectRow(int row) const { return window_.topLeft() + QPoint(60, 78 + 8 + row * 22 + 11); }
  // The middle of a button of the photo tools' window (88 x 116).
  QPoint ToolButton(const QPoint& inWindow) {
    if (toolsAt_.isNull()) {
      const pid_t pid = pid_;
      const std::string tools = WaitForUntitledWindowOfSize(display(), log_, editing_, QSize(88, 116), 30000,
                                                            [pid] { return ::kill(pid, 0) == 0; });
      EXPECT_FALSE(tools.empty()) << "no photo tools window";
      if (const auto rect = RectOf(display(), tools)) toolsAt_ = rect->topLeft();
    }
    return toolsAt_ + inWindow;
  }
  // The pointer pressed at `from`, moved in small steps to `to` and released, as a hand
  // moves: moves queued together reach the program as one.
  void Drag(const QPoint& from, const QPoint& to) {
    std::string moves = "mousemove --sync " + At(from) + " mousedown 1";
    for (int i = 1; i <= 16; ++i) moves += " mousemove --sync " + At(from + (to - from) * i / 16) + " sleep 0.05";
    Xdo(display(), moves + " mouseup 1");
  }

  kv::test::TempDir dir_;
  fs::path log_;
  std::map<std::string, std::string> env_;
  std::unique_ptr<VirtualDisplay> x_;
  pid_t pid_ = -1;
  QRect window_;
  QRect cardPhoto_;
  QPoint toolsAt_;
  size_t editing_ = 0;  // the log's length before picture editing was chosen
  std::string prefix_;
};

// "Datei" → "Speichern als...", the file type "JPEG Dateien" chosen in the dialog and the
// name typed without a suffix: the file written is "retusche.jpg", a JPEG file.
TEST_F(AppPhotoOutputProcess, SpeichernAlsWithJpegDateienWritesAJpegFile) {
  ASSERT_TRUE(OpenPhotoInPictureEditing(QSize(240, 180), "save-jpeg"));
  ASSERT_FALSE(PhotoInView("3-view").isEmpty()) << "the photo view shows no photo";
  const auto file = SkinCentre("<menubutton id=\"1223\"");
  ASSERT_TRUE(file);
  const size_t mark = TextMark(log_);
  ASSERT_TRUE(ChooseFromMenu(window_.topLeft() + *file, "Speichern als")) << "no \"Speichern als...\" in \"Datei\"";
  // The dialog takes the keys once it is active.
  const pid_t pid = pid_;
  const std::string dialog =
      WaitForWindowReport(log_, mark, "activated", "^Speichern unter$", 30000, [pid] { return ::kill(pid, 0) == 0; });
  ASSERT_FALSE(dialog.empty()) << "no save dialog\n" << kv::test::ReadFile(log_);
  // The name field has the focus; the type list is the next field. "J" there chooses the
  // first type that starts with it, "JPEG Dateien".
  const fs::path typed = dir_ / "retusche";
  PressKeys(display(), "Tab J shift+Tab ctrl+a");
  TypeText(display(), typed.string());
  ASSERT_TRUE(WordsOf(display(), dialog, Shot("6-typed"), {"JPEG"}).count("JPEG"))
      << "the dialog does not show the type \"JPEG Dateien\"";
  Xdo(display(), "key --clearmodifiers Return");
  const fs::path jpeg = dir_ / "retusche.jpg";
  ASSERT_TRUE(WaitForScreen(display(), Shot("7-saved"), [&] { return !Read(jpeg).isNull(); }, 30000))
      << "no retusche.jpg; the folder holds:\n"
      << kv::test::RunCommand("ls -la '" + dir_.Path().string() + "'");
  EXPECT_NE(kv::test::RunCommand("file -b '" + jpeg.string() + "'").find("JPEG image data"), std::string::npos);
  EXPECT_EQ(Read(jpeg).size(), QSize(240, 180));
  for (const char* other : {"retusche", "retusche.wmf", "retusche.bmp"}) EXPECT_FALSE(fs::exists(dir_ / other)) << other;
}

// A rectangle over the upper left quarter, "Rote Augen entfernen" (which works on an
// ellipse), then "Ganzes Bild" and "Sepia": the preview colours the whole photo, the
// lower right quarter too.
TEST_F(AppPhotoOutputProcess, AfterRedEyeTheWholePhotoChosenTakesSepiaAllOver) {
  ASSERT_TRUE(OpenPhotoInPictureEditing(QSize(240, 180), "red-eye-sepia"));
  const QRect whole = PhotoInView("3-view");
  ASSERT_FALSE(whole.isEmpty()) << "the photo view shows no photo";
  // "Rechteck": the frame around the whole photo; its lower right corner to the middle.
  ClickHandled(ToolButton(QPoint(44, 16)));
  Drag(whole.bottomRight() + QPoint(1, 1), whole.center());
  Click(display(), EffectRow(7));  // "Rote Augen entfernen"
  ClickHandled(ToolButton(QPoint(16, 16)));  // "Ganzes Bild"
  Click(display(), EffectRow(6));  // "Sepia"
  const QPoint lowerRight = whole.center() + QPoint(whole.width() / 4, whole.height() / 4);
  const QPoint upperLeft = whole.topLeft() + QPoint(whole.width() / 4, whole.height() / 4);
  // Sepia turns the bluish photo brown: more red than blue.
  const auto brown = [](QRgb c) { return qRed(c) > qBlue(c) + 20; };
  QRgb seen = 0;
  EXPECT_TRUE(WaitForScreen(display(), Shot("4-sepia"), [&] {
    const QImage shot = Read(Shot("4-sepia"));
    seen = shot.pixel(lowerRight);
    return brown(shot.pixel(upperLeft)) && brown(seen);
  }, 30000)) << "the lower right quarter stayed " << std::hex << seen;
}

// A photo of 4000 x 3000 shows at 20 % or below (the tool windows beside it). "Zuschneiden"
// frames all of it; a press just beside the frame's lower right corner takes the corner,
// which is dragged to the middle, and "Übernehmen" leaves the upper left quarter.
TEST_F(AppPhotoOutputProcess, AtTwentyPercentACornerDragResizesTheCropFrame) {
  ASSERT_TRUE(OpenPhotoInPictureEditing(QSize(4000, 3000), "crop-20"));
  const QRect whole = PhotoInView("3-view");
  ASSERT_FALSE(whole.isEmpty()) << "the photo view shows no photo";
  ASSERT_LE(whole.width(), 804) << "the photo shows above 20 %";
  ASSERT_NEAR(whole.width() * 3, whole.height() * 4, 16) << "the photo does not show whole";
  ClickHandled(ToolButton(QPoint(44, 100)));  // "Zuschneiden"
  // One screen pixel beyond the corner: five or more picture pixels at this zoom.
  Drag(whole.bottomRight() + QPoint(2, 2), whole.center());
  Click(display(), window_.topLeft() + QPoint(110, 78 + 600 + (window_.height() - 768) + 12));  // "Übernehmen"
  QRect cropped;
  EXPECT_TRUE(WaitForScreen(display(), Shot("4-cropped"), [&] {
    const QImage shot = Read(Shot("4-cropped"));
    cropped = BoxOf(shot, shot.pixel(ViewArea().center()), ViewArea());
    return std::abs(cropped.width() - whole.width() / 2) <= 6 && std::abs(cropped.height() - whole.height() / 2) <= 6;
  }, 30000)) << "the crop is " << cropped.width() << " x " << cropped.height() << " on the screen, not half of "
             << whole.width() << " x " << whole.height();
}

}  // namespace app_photo_output_test

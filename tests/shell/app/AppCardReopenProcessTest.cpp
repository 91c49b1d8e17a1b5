// The running program on a virtual X server opens saved cards again. A card whose photo
// was renamed on the disk: the question on opening names the missing file, and the card
// shows the photo's frame where the photo was; saved so and the photo renamed back, the
// card opens with the photo again. A card whose text got a vertical tab pasted from the
// clipboard: saved, it opens again with the tab as a line break of its text.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <csignal>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include <QImage>
#include <QRect>

#include "albums/ImageItems.h"
#include "document/KVCategory.h"
#include "document/PrjType.h"
#include "document/XmlProject.h"
#include "document/XmlSheet.h"
#include "pageobjects/DrawPicture.h"
#include "pageobjects/DrawText.h"
#include "tests/document/ProjectFileTestSupport.h"
#include "tests/shell/support/AppProcessSupport.h"
#include "tests/shell/support/ProgramWalkFixture.h"
#include "tests/support/HostilePictures.h"
#include "tests/support/LargePictures.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TestSupport.h"

namespace app_card_reopen_test {

namespace fs = std::filesystem;
using namespace kv::apptest;

constexpr int kStartMs = 90000;  // sanitizer builds start slowly
constexpr int kWindowMs = 30000;
constexpr QRgb kPhoto = qRgb(40, 150, 90);

class AppCardReopenProcess : public ProgramWalk {
 protected:
  AppCardReopenProcess() : ProgramWalk({"xdotool", "convert", "tesseract", "xclip"}) {}
  void TearDown() override {
    ProgramWalk::TearDown();
    Kill(clipboard_);
  }

  // A message of this start (a window titled as the program) once it is active: it takes
  // the keys from then on.
  std::string MessageBox() {
    return WaitForWindowReport(log_, 0, "activated", "^Kolvane Lunavel 2008$", kStartMs, [this] { return Alive(); });
  }
  // The program started on `project_`. Each start writes its log afresh; the log of the
  // start before is gone first, so that the waits below hear this start only.
  void Start() { Launch({"-log", project_.string()}, "out.txt", true); }
  // The main window once the card shows in it.
  QRect CardWindow() {
    // Project editing shows the card once it reports its group shown (the main window's
    // title comes earlier, over the start picture).
    const auto alive = [this] { return Alive(); };
    if (!WaitForText(log_, "Edit template group: show group", kStartMs, alive)) return {};
    const std::string title = "^" + project_.stem().string() + " - Kolvane Lunavel 2008$";
    const std::string id = WaitForReportedShown(log_, title, kStartMs, alive);
    return id.empty() ? QRect() : RectOf(id);
  }
  // What OCR reads in the window `id` once the screen, kept in `shot`, is taken.
  std::string TextOf(const std::string& id, const fs::path& shot) {
    const QRect rect = RectOf(id);
    GrabScreen(x_->Display(), shot);
    const fs::path enlarged = dir_ / "ocr.png";
    kv::test::RunCommand("convert '" + shot.string() + "' -crop " + std::to_string(rect.width()) + "x" +
                         std::to_string(rect.height()) + "+" + std::to_string(rect.x()) + "+" +
                         std::to_string(rect.y()) + " +repage -colorspace Gray -resize 300% '" + enlarged.string() +
                         "' 2>/dev/null");
    return kv::test::RunCommand("OMP_THREAD_LIMIT=1 timeout 60 tesseract '" + enlarged.string() +
                                "' - -l deu 2>/dev/null");
  }
  // A new card named `name` holding the object that `place` makes for the page's size,
  // saved in the test's folder; `project_` is its file and `extension_` its type's.
  template <typename Place>
  bool SaveCard(const std::string& name, Place place) {
    kv::test::ShippedTypes shipped;
    EXPECT_FALSE(shipped.Categories().empty()) << "the data are staged by the build target kv_data";
    if (shipped.Categories().empty()) return false;
    CKVCategory* category = shipped.Categories().front();
    extension_ = category->GetPrjType()->GetProjectExtension();
    project_ = dir_ / (name + "." + extension_);
    std::unique_ptr<CXmlProject> card = category->CreateProject();
    CXmlSheet* sheet = card ? card->GetCurrentSheet() : nullptr;
    return sheet && sheet->AddObject(place(sheet->GetSize()), true) && card->SaveAs(project_.string(), false, false);
  }
  // A card named `name` with a photo in its upper left quarter: a plain green picture
  // saved as `photo`.
  bool SavePhotoCard(const std::string& name, const fs::path& photo) {
    QImage picture(240, 180, QImage::Format_RGB32);
    picture.fill(kPhoto);
    return picture.save(QString::fromStdString(photo.string())) && SaveCard(name, [&](const CSize& side) {
             return std::make_unique<CDrawPicture>(CRect(side.cx / 5, side.cy / 5, side.cx / 2, side.cy / 2),
                                                   std::make_unique<CPictureKVObj>(photo.string()));
           });
  }
  // The toolbar's button at `button` in the main window clicked, the name of `project_`
  // typed into the save dialog's name field, which has the focus, and Return: whether the
  // project was written.
  bool SaveAs(const QRect& window, const QPoint& button) {
    const size_t mark = TextMark(log_);
    ClickAt(x_->Display(), window.x() + button.x(), window.y() + button.y());
    // Typed once the dialog took the keyboard: its name field has the focus from then on
    // (before, the keys reach whatever the window system gave them to).
    const std::string dialog = WaitForWindowReport(log_, mark, "activated", "^Speichern unter$", kWindowMs,
                                                   [this] { return ::kill(pid_, 0) == 0; });
    EXPECT_FALSE(dialog.empty()) << "no save dialog";
    if (dialog.empty()) return false;
    AnswerActiveFileDialog(x_->Display(), project_);
    EXPECT_FALSE(WaitForWindowReport(log_, mark, "hidden", "^Speichern unter$", kWindowMs,
                                     [this] { return ::kill(pid_, 0) == 0; })
                     .empty());
    // The project file, which the program writes once the dialog is gone.
    for (const auto start = std::chrono::steady_clock::now(); !fs::exists(project_) && ElapsedMs(start) < kWindowMs;)
      ::usleep(200000);
    EXPECT_TRUE(fs::exists(project_)) << "not saved; the folder holds:\n"
                                      << kv::test::RunCommand("find '" + dir_.Path().string() + "' -name '*." +
                                                              project_.extension().string().substr(1) + "'");
    return fs::exists(project_);
  }
  // The box of the pixels of `colour` in `area` once it is larger than `least` pixels each way;
  // empty when it does not come. The last screen stays in `shot`.
  QRect BoxOnScreen(QRgb colour, const QRect& area, const fs::path& shot, int least = 30) {
    for (const auto start = std::chrono::steady_clock::now(); ElapsedMs(start) < kWindowMs;) {
      if (!GrabScreen(x_->Display(), shot)) continue;
      const QImage image = QImage(QString::fromStdString(shot.string())).convertToFormat(QImage::Format_RGB32);
      QRect box;
      for (int y = std::max(0, area.top()); y <= std::min(image.height() - 1, area.bottom()); ++y)
        for (int x = std::max(0, area.left()); x <= std::min(image.width() - 1, area.right()); ++x)
          if ((image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF)) box |= QRect(x, y, 1, 1);
      if (box.width() > least && box.height() > least) return box;
    }
    return {};
  }

  fs::path project_;
  std::string extension_;
  pid_t clipboard_ = -1;
};

TEST_F(AppCardReopenProcess, ARenamedPhotoIsNamedItsFrameStaysAndItComesBack) {
  const fs::path photo = dir_ / "Urlaubsfoto.png";
  const fs::path renamed = dir_ / "Urlaubsfoto-alt.png";
  ASSERT_TRUE(SavePhotoCard("Fotokarte", photo));
  fs::rename(photo, renamed);

  // Opening asks whether to open the card anyway and names the photo.
  Start();
  const std::string box = MessageBox();
  ASSERT_FALSE(box.empty()) << "no question on opening\n" << kv::test::ReadFile(dir_ / "out.txt");
  const fs::path artefacts = std::getenv("KV_TEST_ARTEFACTS") ? fs::path(std::getenv("KV_TEST_ARTEFACTS"))
                                                              : kv::test::BinDir().parent_path() / "artefacts";
  fs::create_directories(artefacts);
  // The box may be read before it is painted: the screen is read again until the name shows.
  std::string read;
  for (const auto start = std::chrono::steady_clock::now();
       read.find("Urlaubsfoto.png") == std::string::npos && ElapsedMs(start) < kWindowMs;)
    read = TextOf(box, artefacts / "missing-photo-0-question.png");
  EXPECT_NE(read.find("Urlaubsfoto.png"), std::string::npos) << read;
  PressKeys(x_->Display(), "Return");  // "Ja"
  QRect window = CardWindow();
  ASSERT_TRUE(window.isValid()) << kv::test::ReadFile(log_);
  const QRect frame = BoxOnScreen(qRgb(192, 192, 192), window, artefacts / "missing-photo-1-frame.png");
  EXPECT_FALSE(frame.isEmpty()) << "the card shows no frame where the photo was";

  // Saved with the toolbar's "Speichern als" under a new name ("Speichern" is off for
  // an unchanged card).
  project_ = dir_ / ("Fotokarte gespeichert." + extension_);
  ASSERT_TRUE(SaveAs(window, QPoint(315, 62)));
  Quit();

  // The photo back in its place: the card opens without a question and shows it in the frame.
  fs::rename(renamed, photo);
  Start();
  window = CardWindow();
  ASSERT_TRUE(window.isValid()) << kv::test::ReadFile(log_);
  const QRect shown = BoxOnScreen(kPhoto, window, artefacts / "missing-photo-2-photo.png");
  ASSERT_FALSE(shown.isEmpty()) << "the card shows no photo";
  EXPECT_LE((shown.center() - frame.center()).manhattanLength(), 4);
  Quit();
}

// A card whose photo is a whole picture too large to open (one colour over 16,000 pixels a
// side, under a megabyte), and one whose photo path leads out of its folder: each opens
// after the question a missing photo gets, naming the photo, the first with the reason.
TEST_F(AppCardReopenProcess, PhotosTooLargeOrOutsideAreNamedWhenTheCardOpens) {
  // The flat poster at 16000 x 16000, and a TIFF of 17000 x 17000 whose strips all name the
  // same row (its real pixel data one row: 51 KB).
  const struct {
    const char* card;
    std::string photo;
    std::vector<std::string> named;
    std::function<bool(const std::string&)> write;
  } cases[] = {{"Plakatkarte", (dir_ / "Plakat.png").string(), {"Plakat.png", "zu gro"},
                [](const std::string& path) { return kv::test::WriteFlatPng(path, 16000, 16000); }},
               {"Streifenkarte", (dir_ / "Streifen.tif").string(), {"Streifen.tif", "zu gro"},
                [](const std::string& path) {
                  return kv::test::WriteBytes(path, kv::test::SharedStripsTiff(17000, 17000));
                }},
               {"Fremdkarte", "../../../../etc/passwd", {"etc/passwd"}, nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.card);
    ASSERT_TRUE(SaveCard(c.card, [&](const CSize& side) {
      return std::make_unique<CDrawPicture>(CRect(side.cx / 5, side.cy / 5, side.cx / 2, side.cy / 2),
                                            std::make_unique<CPictureKVObj>(c.photo));
    }));
    if (c.write) ASSERT_TRUE(c.write(c.photo));
    Start();
    const std::string box = MessageBox();
    ASSERT_FALSE(box.empty()) << "no question on opening\n" << kv::test::ReadFile(dir_ / "out.txt");
    const fs::path shot = dir_ / (std::string(c.card) + ".png");
    // The box may be read before it is painted: the screen is read again until it names the photo.
    std::string read;
    const auto named = [&] {
      for (const std::string& part : c.named)
        if (read.find(part) == std::string::npos) return false;
      return true;
    };
    for (const auto start = std::chrono::steady_clock::now(); !named() && ElapsedMs(start) < kWindowMs;)
      read = TextOf(box, shot);
    EXPECT_TRUE(named()) << read;
    PressKeys(x_->Display(), "Return");  // "Ja"
    EXPECT_TRUE(CardWindow().isValid()) << kv::test::ReadFile(log_);
    Quit();
  }
}

// A card whose photo is a named pipe (anyone can send such a card): the program does not
// wait for the pipe, opens the card without the photo and asks as for a missing one; a
// signal while the question waits ends the program in order.
TEST_F(AppCardReopenProcess, APhotoThatIsANamedPipeIsPassedOverAndASignalEndsTheLoad) {
  const fs::path photo = dir_ / "Pipe.png";
  ASSERT_TRUE(SavePhotoCard("Pipekarte", photo));
  fs::remove(photo);
  ASSERT_EQ(::mkfifo(photo.c_str(), 0600), 0);

  Start();
  ASSERT_FALSE(MessageBox().empty()) << "no question on opening\n" << kv::test::ReadFile(log_);
  ::kill(pid_, SIGTERM);
  const auto code = WaitExit(pid_, kStartMs);
  ASSERT_TRUE(code.has_value()) << "the program did not end";
  pid_ = -1;
  EXPECT_EQ(*code, 0);
  const std::string log = kv::test::ReadFile(log_);
  EXPECT_NE(log.find("Start-up ends: the session ended"), std::string::npos) << log;
  EXPECT_NE(log.find("Shut-down done, exit code 0"), std::string::npos) << log;
}

// A text with a vertical tab (a word processor's manual line break) pasted into a card's
// text in "Text-Eigenschaften" and saved: the card opens again, with the line broken there.
TEST_F(AppCardReopenProcess, APastedVerticalTabBreaksTheLineAndOpensAgain) {
  ASSERT_TRUE(SaveCard("Textkarte", [](const CSize& side) {
    return std::make_unique<CDrawText>(CRect(side.cx / 5, side.cy / 5, side.cx * 4 / 5, side.cy * 2 / 5), "Hallo");
  }));
  // The clipboard holds the text until it was pasted once.
  const fs::path pasted = dir_ / "eingefuegt.txt";
  kv::test::WriteFile(pasted, "Erste Zeile\vzweite Zeile");
  clipboard_ = Spawn({"/usr/bin/xclip", "-quiet", "-loops", "1", "-selection", "clipboard", pasted.string()},
                     Environment(env_), dir_ / "xclip.txt");
  Start();
  const QRect window = CardWindow();
  ASSERT_TRUE(window.isValid()) << kv::test::ReadFile(log_);
  const fs::path artefacts = std::getenv("KV_TEST_ARTEFACTS") ? fs::path(std::getenv("KV_TEST_ARTEFACTS"))
                                                              : kv::test::BinDir().parent_path() / "artefacts";
  fs::create_directories(artefacts);
  // The page is the white right of the panes, larger than the start picture's; the text
  // lies in its upper part.
  const QRect page = BoxOnScreen(qRgb(255, 255, 255), window.adjusted(230, 85, -60, -60), artefacts / "vtab-1-card.png", 300);
  ASSERT_FALSE(page.isEmpty()) << "no page";
  const QPoint text(page.left() + page.width() / 2, page.top() + page.height() * 3 / 10);
  size_t mark = TextMark(log_);
  Xdo("mousemove --sync " + std::to_string(text.x()) + " " + std::to_string(text.y()) + " click --repeat 2 --delay 80 1");
  const std::string dialog =
      WaitForWindowReport(log_, mark, "activated", "^Text-Eigenschaften$", kWindowMs, [this] { return Alive(); });
  ASSERT_FALSE(dialog.empty()) << "no \"Text-Eigenschaften\"\n" << kv::test::ReadFile(log_);
  // Into the text box at the top, all of it selected and replaced by the clipboard's; Tab
  // leaves the box, and Return is the dialog's OK.
  const QRect box = RectOf(dialog);
  ClickAt(x_->Display(), box.x() + 60, box.y() + 30);
  PressKeys(x_->Display(), "ctrl+a ctrl+v");
  ASSERT_TRUE(WaitExit(clipboard_, kWindowMs).has_value()) << "nothing was pasted";
  clipboard_ = -1;
  mark = TextMark(log_);
  PressKeys(x_->Display(), "Tab Return");
  ASSERT_FALSE(
      WaitForWindowReport(log_, mark, "hidden", "^Text-Eigenschaften$", kWindowMs, [this] { return Alive(); }).empty());
  // "Speichern" asks for a name.
  project_ = dir_ / ("Textkarte gespeichert." + extension_);
  ASSERT_TRUE(SaveAs(window, QPoint(223, 62)));
  Quit();

  // Opened again without a question; the vertical tab is a line break of the text.
  Start();
  ASSERT_TRUE(CardWindow().isValid()) << kv::test::ReadFile(log_);
  Quit();
  kv::test::ShippedTypes shipped;
  CXmlProject opened;
  ASSERT_TRUE(opened.Load(project_.string(), false, true));
  std::vector<std::string> texts;
  for (const auto& object : opened.GetPage(0)->GetSheet(0)->GetObjectList())
    if (auto* drawn = dynamic_cast<CDrawText*>(object.get())) drawn->GetPlainText(texts.emplace_back());
  EXPECT_EQ(texts, std::vector<std::string>{"Erste Zeile\nzweite Zeile"});
}

}  // namespace app_card_reopen_test

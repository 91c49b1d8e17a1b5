// The program rorevuve as a user runs it: on a virtual X server, with the birth data of
// the last run in the settings, one reading by a click and the window closed by its close
// box; the program ends with code 0 and has written its settings back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <QDate>
#include <QImage>
#include <QPainter>

#include "horoscope/DataFiles.h"
#include "horoscope/program/Biorhythm.h"
#include "platform/Text.h"
#include "tests/output/PrintTestSupport.h"
#include "tests/output/PrivateScheduler.h"
#include "tests/shell/support/AppProcessSupport.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using namespace kv::apptest;

constexpr int kProcessTimeoutMs = 90000;  // sanitizer builds start slowly

std::string PixelOfWindow(const std::string& display, const fs::path& picture, int x, int y) {
  kv::test::RunCommand("DISPLAY=" + display + " import -window root '" + picture.string() + "' 2>/dev/null");
  return PixelOf(picture, x, y);
}

// The star field is drawn once the data files and the stored input are in the form (the
// window is shown before them): from then on the readings take clicks. Any pixel of the
// field is blue or a yellow star.
bool WaitForStarField(const std::string& display, const fs::path& picture, int x, int y) {
  for (const auto start = std::chrono::steady_clock::now(); ElapsedMs(start) < kProcessTimeoutMs;) {
    const std::string pixel = PixelOfWindow(display, picture, x, y);
    if (pixel == "0,0,255" || pixel == "255,255,0") return true;
  }
  return false;
}

// Settings of a user whose last run typed 15.1.1970 12,00 in Hannover (no summer time that
// year, so no question comes up), with `more` lines added.
int HannoverIndex() {
  const std::vector<std::string> places =
      kv::SplitTextLines(kv::test::ReadFile(kv::test::BinDir() / "Rorevuve" / "staedte.dat"));
  for (size_t i = 0; i < places.size(); ++i)
    if (kv::Trim(kv::NameOfLine(places[i])) == "Hannover") return static_cast<int>(i);
  return -1;
}

std::string BirthSettings(const std::string& more = {}) {
  const int hannover = HannoverIndex();
  if (hannover < 0) return {};
  return "[Software\\Feldmoor\\Quivra]\n\"Tag\"=int:15\n\"Monat\"=int:1\n\"Jahr\"=int:1970\n"
         "\"Name\"=string:\"Erika\"\n\"Zeit\"=string:\"12,00\"\n\"Ort\"=int:" +
         std::to_string(hannover) + "\n" + more;
}

// Starts the program for a fresh user below `dir` with `settings` on the display.
pid_t StartRorevuve(const fs::path& dir, const std::string& display, const std::string& settings) {
  auto env = FreshUser(dir / "home");
  kv::test::WriteFile(dir / "home" / "config" / "Feldmoor" / "registry.conf", settings);
  env["ASAN_OPTIONS"] = "detect_leaks=0";
  ShowOnDisplay(env, display);
  return Spawn({(kv::test::BinDir() / "rorevuve").string()}, Environment(env), dir / "output.txt");
}

// The main form, its X id and its top-left corner on the screen, once the star field shows
// (the readings take clicks from then on); an empty id when it did not come.
struct ShownForm {
  std::string window;
  int left = 0, top = 0;
};
ShownForm WaitForForm(const std::string& display, pid_t pid, const fs::path& picture) {
  ShownForm form;
  const std::string window = WaitForWindow(display, "^Quenmark - Ihr Rorevuve$", pid, kProcessTimeoutMs);
  const std::string geometry = window.empty() ? std::string()
                                              : kv::test::RunCommand("DISPLAY=" + display +
                                                                     " xdotool getwindowgeometry --shell " + window);
  std::smatch m;
  if (!std::regex_search(geometry, m, std::regex("X=(\\d+)\\s+Y=(\\d+)"))) return form;
  const int left = std::stoi(m[1]), top = std::stoi(m[2]);
  if (!WaitForStarField(display, picture, left + 600, top + 410)) return form;
  return {window, left, top};
}

TEST(RorevuveProcess, ShowsAReadingOnAnXServerAndClosesWithCodeZero) {
  const fs::path program = kv::test::BinDir() / "rorevuve";
  if (!fs::exists(program)) GTEST_SKIP() << "the program is not built";
  if (!kv::test::HaveCommand("import") || !kv::test::HaveCommand("xdotool"))
    GTEST_SKIP() << "ImageMagick's import and xdotool are needed";
  kv::test::TempDir dir;
  VirtualDisplay x(1024, 768, dir / "xvfb.txt");
  if (x.Display().empty()) GTEST_SKIP() << "no X server: " << kv::test::ReadFile(dir / "xvfb.txt");

  const std::string birth = BirthSettings();
  ASSERT_FALSE(birth.empty());
  const fs::path settings = dir / "home" / "config" / "Feldmoor" / "registry.conf";
  const pid_t pid = StartRorevuve(dir.Path(), x.Display(), birth);
  ProcessReaper reaper{pid};

  // The main window, found by its title.
  const std::string xdotool = "DISPLAY=" + x.Display() + " xdotool ";
  std::string window;
  const auto start = std::chrono::steady_clock::now();
  while (window.empty() && ElapsedMs(start) < kProcessTimeoutMs && ::kill(pid, 0) == 0) {
    window = kv::test::RunCommand(xdotool + "search --onlyvisible --name '^Quenmark - Ihr Rorevuve$' 2>/dev/null");
    while (!window.empty() && window.back() == '\n') window.pop_back();
    if (window.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  ASSERT_FALSE(window.empty()) << kv::test::ReadFile(dir / "output.txt");
  window = window.substr(0, window.find('\n'));
  const std::string geometry = kv::test::RunCommand(xdotool + "getwindowgeometry --shell " + window);
  std::smatch m;
  ASSERT_TRUE(std::regex_search(geometry, m, std::regex("X=(\\d+)\\s+Y=(\\d+)\\s+WIDTH=(\\d+)\\s+HEIGHT=(\\d+)")))
      << geometry;
  const int left = std::stoi(m[1]), top = std::stoi(m[2]);
  EXPECT_EQ(std::stoi(m[3]), 640);
  EXPECT_EQ(std::stoi(m[4]), 424);

  // The reading pane replaces the star field once "Charakterdeutung" is clicked.
  const int paneX = left + 600, paneY = top + 410;
  ASSERT_TRUE(WaitForStarField(x.Display(), dir / "before.png", paneX, paneY));
  kv::test::RunCommand(xdotool + "mousemove " + std::to_string(left + 60) + " " + std::to_string(top + 193) +
                       " click 1");
  std::string pixel;
  for (int round = 0; round < 150 && pixel != "255,255,255"; ++round) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    pixel = PixelOfWindow(x.Display(), dir / "reading.png", paneX, paneY);
  }
  EXPECT_EQ(pixel, "255,255,255");
  const fs::path artefacts = kv::test::BinDir().parent_path() / "artefacts";
  fs::create_directories(artefacts);
  kv::test::RunCommand("DISPLAY=" + x.Display() + " import -window " + window + " '" +
                       (artefacts / "rorevuve-reading.png").string() + "' 2>/dev/null");

  ASSERT_TRUE(SendCloseRequest(x.Display(), std::stoul(window)));
  const auto code = WaitExit(pid, kProcessTimeoutMs);
  ASSERT_TRUE(code.has_value()) << "the program did not end";
  EXPECT_EQ(*code, 0) << kv::test::ReadFile(dir / "output.txt");
  reaper.pid = -1;
  // Closing wrote the settings back, the birth data among them.
  const std::string written = kv::test::ReadFile(settings);
  EXPECT_NE(written.find("# Settings of the current user"), std::string::npos) << written;
  EXPECT_NE(written.find("\"Jahr\"=int:1970"), std::string::npos) << written;
  EXPECT_NE(written.find("\"Ort\"=int:" + std::to_string(HannoverIndex())), std::string::npos) << written;
}

// Ticked at start, the word processor asks for its file after a reading; unticked in
// "Optionen", the next reading opens no save dialog, without a restart.
TEST(RorevuveProcess, UntickedWordProcessorOpensNoSaveDialog) {
  if (!fs::exists(kv::test::BinDir() / "rorevuve")) GTEST_SKIP() << "the program is not built";
  if (!kv::test::HaveCommand("import") || !kv::test::HaveCommand("xdotool"))
    GTEST_SKIP() << "ImageMagick's import and xdotool are needed";
  kv::test::TempDir dir;
  VirtualDisplay x(1024, 768, dir / "xvfb.txt");
  if (x.Display().empty()) GTEST_SKIP() << "no X server: " << kv::test::ReadFile(dir / "xvfb.txt");
  const std::string birth = BirthSettings("\"Optionen\"=string:\"100000000\"\n");
  ASSERT_FALSE(birth.empty());
  const pid_t pid = StartRorevuve(dir.Path(), x.Display(), birth);
  ProcessReaper reaper{pid};
  const std::string xdotool = "DISPLAY=" + x.Display() + " xdotool ";
  const auto click = [&](int px, int py) { ClickAt(x.Display(), px, py); };
  const fs::path reading = dir / "home" / "data" / "Feldmoor" / "Quivra" / "deutung.rtf";
  const auto alive = [&] { return ::kill(pid, 0) == 0; };

  const ShownForm form = WaitForForm(x.Display(), pid, dir / "stars.png");
  ASSERT_FALSE(form.window.empty()) << kv::test::ReadFile(dir / "output.txt");
  const std::string& window = form.window;
  const int left = form.left, top = form.top;

  // "Charakterdeutung" with the switch on: the word processor's file is asked for.
  click(left + 60, top + 193);
  const std::string save = WaitForWindow(x.Display(), "^Speichern$", pid, kProcessTimeoutMs);
  ASSERT_FALSE(save.empty()) << kv::test::ReadFile(dir / "output.txt");
  PressIn(x.Display(), save, "Escape");
  ASSERT_TRUE(WaitForText(reading, "\\rtf1", kProcessTimeoutMs, alive));
  fs::remove(reading);

  // "Optionen" drops its menu over the window's corner; its first line is the switch.
  click(left + 213, top + 323);
  std::string pixel;
  for (const auto start = std::chrono::steady_clock::now();
       pixel != "255,255,255" && ElapsedMs(start) < kProcessTimeoutMs;)
    pixel = PixelOfWindow(x.Display(), dir / "menu.png", left + 205, top + 60);
  ASSERT_EQ(pixel, "255,255,255");
  click(left + 100, top + 11);

  // The next reading is saved as always, and no save dialog comes up before it.
  click(left + 60, top + 193);
  ASSERT_TRUE(WaitForText(reading, "\\rtf1", kProcessTimeoutMs, alive)) << kv::test::ReadFile(dir / "output.txt");
  EXPECT_TRUE(OutputOf(xdotool + "search --onlyvisible --name '^Speichern$' 2>/dev/null").empty());

  ASSERT_TRUE(SendCloseRequest(x.Display(), std::stoul(window)));
  const auto code = WaitExit(pid, kProcessTimeoutMs);
  ASSERT_TRUE(code.has_value()) << "the program did not end";
  EXPECT_EQ(*code, 0) << kv::test::ReadFile(dir / "output.txt");
  reaper.pid = -1;
  const std::string written = kv::test::ReadFile(dir / "home" / "config" / "Feldmoor" / "registry.conf");
  EXPECT_NE(written.find("\"Optionen\"=string:\"0"), std::string::npos) << written;
}

// The biorhythm as a user prints it, on a driverless printer's queue (300 dots per inch)
// and on a queue that prints to the edge at its own 600: "Biorhythmus", then "Druck". Read
// back from the paper, the grid spans more than half the page's width, and text
// recognition reads the legend's three words and every day number under the grid apart.
TEST(RorevuveProcess, ThePrintedBiorhythmFillsThePageAndItsDayNumbersStandApart) {
  if (!fs::exists(kv::test::BinDir() / "rorevuve")) GTEST_SKIP() << "the program is not built";
  if (!kv::test::HaveScheduler()) GTEST_SKIP() << kv::test::kNoSchedulerReason;
  for (const char* tool : {"import", "xdotool", "pdftoppm", "tesseract"})
    if (!kv::test::HaveCommand(tool)) GTEST_SKIP() << tool << " is needed";
  kv::test::TempDir dir;
  VirtualDisplay x(1024, 768, dir / "xvfb.txt");
  if (x.Display().empty()) GTEST_SKIP() << "no X server: " << kv::test::ReadFile(dir / "xvfb.txt");
  kv::test::TestQueue queue;
  ASSERT_TRUE(queue.failure.empty()) << queue.failure;
  ASSERT_TRUE(queue.scheduler.AddDriverlessQueue());
  constexpr char kFineQueue[] = "KvTestFein";
  ASSERT_TRUE(queue.scheduler.AddQueue(kFineQueue, kv::test::Name600DpiAsOwn));
  const std::string birth = BirthSettings();
  ASSERT_FALSE(birth.empty());
  const fs::path artefacts = kv::test::BinDir().parent_path() / "artefacts";
  fs::create_directories(artefacts);

  for (const char* printer : {kv::test::kDriverlessQueue, kFineQueue}) {
    SCOPED_TRACE(printer);
    ASSERT_TRUE(queue.scheduler.SetDefault(printer));
    const pid_t pid = StartRorevuve(dir.Path(), x.Display(), birth);
    ProcessReaper reaper{pid};
    const std::string window = WaitForWindow(x.Display(), "^Quenmark - Ihr Rorevuve$", pid, kProcessTimeoutMs);
    ASSERT_FALSE(window.empty()) << kv::test::ReadFile(dir / "output.txt");
    const std::string geometry =
        kv::test::RunCommand("DISPLAY=" + x.Display() + " xdotool getwindowgeometry --shell " + window);
    std::smatch m;
    ASSERT_TRUE(std::regex_search(geometry, m, std::regex("X=(\\d+)\\s+Y=(\\d+)"))) << geometry;
    const int left = std::stoi(m[1]), top = std::stoi(m[2]);
    ASSERT_TRUE(WaitForStarField(x.Display(), dir / "stars.png", left + 600, top + 410));
    // "Biorhythmus": the picture turns black behind the curves.
    ClickAt(x.Display(), left + 60, top + 323);
    std::string pixel;
    for (const auto start = std::chrono::steady_clock::now();
         pixel != "0,0,0" && ElapsedMs(start) < kProcessTimeoutMs;)
      pixel = PixelOfWindow(x.Display(), dir / "biorhythm.png", left + 600, top + 410);
    ASSERT_EQ(pixel, "0,0,0");
    const QDate start = QDate::currentDate();
    ClickAt(x.Display(), left + 158, top + 349);  // "Druck"
    const fs::path job = queue.scheduler.JobOf(printer);
    ASSERT_TRUE(kv::test::WaitForWholePdf(job)) << kv::test::ReadFile(queue.root.path / "log/error_log");
    ASSERT_TRUE(SendCloseRequest(x.Display(), std::stoul(window)));
    ASSERT_TRUE(WaitExit(pid, kProcessTimeoutMs).has_value()) << "the program did not end";
    reaper.pid = -1;

    // The paper as a scanner reads it at 300 dots per inch.
    const fs::path stem = artefacts / (std::string("rorevuve-biorhythm-") + printer);
    const QImage paper = kv::test::PdfPagePicture(job, 300, stem);
    ASSERT_FALSE(paper.isNull());
    // The grid's level lines: the rows with the longest runs of ink.
    std::vector<int> longest(size_t(paper.height()), 0);
    for (int y = 0; y < paper.height(); ++y)
      for (int x = 0, run = 0; x < paper.width(); ++x) {
        const QRgb c = paper.pixel(x, y);
        run = std::min({qRed(c), qGreen(c), qBlue(c)}) < 230 ? run + 1 : 0;
        longest[size_t(y)] = std::max(longest[size_t(y)], run);
      }
    const int gridWidth = *std::max_element(longest.begin(), longest.end());
    EXPECT_GT(gridWidth, paper.width() / 2) << "the grid is " << gridWidth << " of " << paper.width() << " wide";
    std::vector<int> lines;  // the first row of each
    for (int y = 0; y < paper.height(); ++y)
      if (longest[size_t(y)] > gridWidth * 9 / 10 && (lines.empty() || y > lines.back() + 2)) lines.push_back(y);
    ASSERT_GE(lines.size(), 3u);
    // The day numbers stand below the last level line, the legend below them: a level line
    // is 20 units below the one before, the numbers 10 units below the last, the legend 45.
    const int last = lines.back(), before = lines[lines.size() - 2];
    const double unit = (last - before) / 20.0;
    const auto readIn = [&](const QImage& part, const std::string& name, const std::string& options) {
      const fs::path file = artefacts / ("rorevuve-biorhythm-" + std::string(printer) + "-" + name + ".png");
      part.save(QString::fromStdString(file.string()));
      std::vector<std::string> words;
      std::istringstream read(kv::test::RunCommand("OMP_THREAD_LIMIT=1 tesseract " + kv::test::Quote(file) +
                                                   " - -l deu " + options + " 2>/dev/null"));
      for (std::string word; read >> word;) words.push_back(word);
      return words;
    };
    const std::vector<std::string> days =
        readIn(paper.copy(0, last + 3, paper.width(), int(40 * unit)), "days",
               "--psm 11 -c tessedit_char_whitelist=0123456789");
    for (const int day : kv::BiorhythmDayNumbers(start, false))
      EXPECT_TRUE(std::find(days.begin(), days.end(), std::to_string(day)) != days.end())
          << "day " << day << " of " << testing::PrintToString(days);
    // The legend: white words on coloured boxes, each box apart from the next; each read
    // turned dark on light.
    const QImage legend = paper.copy(0, last + int(40 * unit), paper.width(), int(40 * unit));
    const auto dark = [](QRgb c) { return std::min({qRed(c), qGreen(c), qBlue(c)}) < 200; };
    std::vector<std::pair<int, int>> boxes;  // first and last column
    for (int x = 0, gap = 0; x < legend.width(); ++x) {
      bool ink = false;
      for (int y = 0; y < legend.height() && !ink; ++y) ink = dark(legend.pixel(x, y));
      if (!ink) {
        ++gap;
        continue;
      }
      if (boxes.empty() || gap > 2) boxes.emplace_back(x, x);
      boxes.back().second = x;
      gap = 0;
    }
    std::vector<std::string> words;
    for (size_t i = 0; i < boxes.size(); ++i) {
      int top = -1, bottom = -1;
      for (int y = 0; y < legend.height(); ++y)
        for (int x = boxes[i].first; x <= boxes[i].second; ++x)
          if (dark(legend.pixel(x, y))) {
            if (top < 0) top = y;
            bottom = y;
          }
      QImage inverted = legend.copy(boxes[i].first, top, boxes[i].second - boxes[i].first + 1, bottom - top + 1);
      inverted.invertPixels();
      // On white paper with a margin, as text recognition reads best.
      QImage box(inverted.width() + 40, inverted.height() + 40, QImage::Format_RGB32);
      box.fill(Qt::white);
      QPainter(&box).drawImage(20, 20, inverted);
      const std::vector<std::string> read = readIn(box, "legend-" + std::to_string(i), "--psm 7");
      words.push_back(read.empty() ? std::string() : read.front());
    }
    EXPECT_EQ(words, (std::vector<std::string>{"Geist", "Körper", "Gefühle"}));
    fs::copy_file(job, artefacts / (std::string("rorevuve-biorhythm-") + printer + ".pdf"),
                  fs::copy_options::overwrite_existing);
    fs::remove(job);
  }
}

// The wheel after "Charakterdeutung" and "Grafik": the hover label of "A" clicked opens
// nothing and says nothing; the label of a body clicked opens "Text anpassen".
TEST(RorevuveProcess, TheLabelOfAOpensNothingAndABodysLabelOpensItsText) {
  if (!fs::exists(kv::test::BinDir() / "rorevuve")) GTEST_SKIP() << "the program is not built";
  if (!kv::test::HaveCommand("import") || !kv::test::HaveCommand("xdotool"))
    GTEST_SKIP() << "ImageMagick's import and xdotool are needed";
  kv::test::TempDir dir;
  VirtualDisplay x(1024, 768, dir / "xvfb.txt");
  if (x.Display().empty()) GTEST_SKIP() << "no X server: " << kv::test::ReadFile(dir / "xvfb.txt");
  const std::string birth = BirthSettings();
  ASSERT_FALSE(birth.empty());
  const pid_t pid = StartRorevuve(dir.Path(), x.Display(), birth);
  ProcessReaper reaper{pid};
  const std::string xdotool = "DISPLAY=" + x.Display() + " xdotool ";
  const ShownForm form = WaitForForm(x.Display(), pid, dir / "stars.png");
  ASSERT_FALSE(form.window.empty()) << kv::test::ReadFile(dir / "output.txt");
  const std::string& window = form.window;
  const int left = form.left, top = form.top;
  ClickAt(x.Display(), left + 60, top + 193);  // "Charakterdeutung"
  const fs::path reading = dir / "home" / "data" / "Feldmoor" / "Quivra" / "deutung.rtf";
  ASSERT_TRUE(WaitForText(reading, "\\rtf1", kProcessTimeoutMs, [&] { return ::kill(pid, 0) == 0; }));
  ClickAt(x.Display(), left + 221, top + 193);  // "Grafik"
  const fs::path artefacts = kv::test::BinDir().parent_path() / "artefacts";
  fs::create_directories(artefacts);
  const fs::path screen = dir / "screen.png";
  // The wheel is drawn once the picture's white shows where the star field was.
  ASSERT_TRUE(WaitForScreen(x.Display(), screen, [&] { return PixelOf(screen, left + 450, top + 420) == "255,255,255"; },
                            kProcessTimeoutMs));
  // The hover label, yellow, opens at the pointer and reaches right and down from it.
  const auto labelAt = [&](int px, int py) {
    return WaitForScreen(x.Display(), screen, [&] {
      return PixelOf(screen, px + 12, py + 6) == "255,255,0" && PixelOf(screen, px + 40, py + 6) == "255,255,0";
    }, kProcessTimeoutMs);
  };
  const auto shownWindows = [&] {
    std::set<std::string> ids;
    std::istringstream shown(OutputOf(xdotool + "search --onlyvisible --pid " + std::to_string(pid) + " 2>/dev/null"));
    for (std::string id; std::getline(shown, id);)
      if (!id.empty()) ids.insert(id);
    return ids;
  };
  const std::set<std::string> shownBefore = shownWindows();
  // "A" at the wheel's left end: its label clicked asks nothing, opens nothing.
  const QPoint mark(left + 265, top + 191);
  RunXdotool(x.Display(), PointerTo(mark.x(), mark.y()));
  ASSERT_TRUE(labelAt(mark.x(), mark.y())) << "no label over \"A\"";
  GrabScreen(x.Display(), artefacts / "rorevuve-label-1-a.png");
  ClickAt(x.Display(), mark.x() + 20, mark.y() + 6);
  // A body's label: its click opens "Text anpassen", and nothing came before it.
  const QPoint mars(left + 352, top + 77);
  RunXdotool(x.Display(), PointerTo(mars.x(), mars.y()));
  ASSERT_TRUE(labelAt(mars.x(), mars.y())) << "no label over Mars";
  ClickAt(x.Display(), mars.x() + 20, mars.y() + 6);
  const std::string editor = WaitForWindow(x.Display(), "^Text anpassen$", pid, kProcessTimeoutMs);
  GrabScreen(x.Display(), artefacts / "rorevuve-label-2-editor.png");
  ASSERT_FALSE(editor.empty()) << "the body's label opened no \"Text anpassen\"\n" << kv::test::ReadFile(dir / "output.txt");
  for (const std::string& id : shownWindows())
    if (id != editor && !shownBefore.count(id))
      ADD_FAILURE() << "another window came: \"" << OutputOf(xdotool + "getwindowname " + id) << "\"";
  PressIn(x.Display(), editor, "Escape");
  ASSERT_TRUE(WaitForWindowGone(x.Display(), "^Text anpassen$", kProcessTimeoutMs));
  ASSERT_TRUE(SendCloseRequest(x.Display(), std::stoul(window)));
  const auto code = WaitExit(pid, kProcessTimeoutMs);
  ASSERT_TRUE(code.has_value()) << "the program did not end";
  EXPECT_EQ(*code, 0) << kv::test::ReadFile(dir / "output.txt");
  reaper.pid = -1;
}

}  // namespace

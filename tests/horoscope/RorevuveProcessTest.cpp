// The program rorevuve as a user runs it: on a virtual X server, with the birth data of
// the last run in the settings, one reading by a click and the window closed by its close
// box; the program ends with code 0 and has written its settings back.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include "horoscope/DataFiles.h"
#include "platform/Text.h"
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

// The program rorevuve as a user runs it: on a virtual X server, with the birth data of
// the last run in the settings, one reading by a click and the window closed by its close
// box; the program ends with code 0 and has written its settings back.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <regex>
#include <string>
#include <thread>

#include "horoscope/DataFiles.h"
#include "platform/Text.h"
#include "tests/shell/support/AppProcessSupport.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using namespace kv::apptest;

constexpr int kProcessTimeoutMs = 90000;  // sanitizer builds start slowly

// The X client message a window manager sends when the user clicks a window's close box,
// laid out as the X library's event union (the library is loaded at run time, and its
// header's macros stay out of the test program).
struct CloseClientMessage {
  int type;
  unsigned long serial;
  int sendEvent;
  void* display;
  unsigned long window;
  unsigned long messageType;
  int format;
  long data[5];
};
union CloseEventBuffer {
  CloseClientMessage message;
  long pad[24];
};
constexpr int kClientMessageType = 33;

bool SendCloseRequest(const std::string& display, unsigned long window) {
  void* x11 = ::dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
  if (!x11) return false;
  auto open = reinterpret_cast<void* (*)(const char*)>(::dlsym(x11, "XOpenDisplay"));
  auto atom = reinterpret_cast<unsigned long (*)(void*, const char*, int)>(::dlsym(x11, "XInternAtom"));
  auto send = reinterpret_cast<int (*)(void*, unsigned long, int, long, CloseEventBuffer*)>(::dlsym(x11, "XSendEvent"));
  auto flush = reinterpret_cast<int (*)(void*)>(::dlsym(x11, "XFlush"));
  auto close = reinterpret_cast<int (*)(void*)>(::dlsym(x11, "XCloseDisplay"));
  bool sent = false;
  if (open && atom && send && flush && close) {
    if (void* d = open(display.c_str())) {
      CloseEventBuffer event{};
      event.message.type = kClientMessageType;
      event.message.window = window;
      event.message.messageType = atom(d, "WM_PROTOCOLS", 0);
      event.message.format = 32;
      event.message.data[0] = static_cast<long>(atom(d, "WM_DELETE_WINDOW", 0));
      event.message.data[1] = 0;  // the current time
      sent = send(d, window, 0, 0, &event) != 0;
      flush(d);
      close(d);
    }
  }
  ::dlclose(x11);
  return sent;
}

std::string PixelOfWindow(const std::string& display, const fs::path& picture, int x, int y) {
  kv::test::RunCommand("DISPLAY=" + display + " import -window root '" + picture.string() + "' 2>/dev/null");
  return PixelOf(picture, x, y);
}

TEST(RorevuveProcess, ShowsAReadingOnAnXServerAndClosesWithCodeZero) {
  const fs::path program = fs::path(KV_BIN_DIR) / "rorevuve";
  if (!fs::exists(program)) GTEST_SKIP() << "the program is not built";
  if (!kv::test::HaveCommand("import") || !kv::test::HaveCommand("xdotool"))
    GTEST_SKIP() << "ImageMagick's import and xdotool are needed";
  kv::test::TempDir dir;
  VirtualDisplay x(1024, 768, dir / "xvfb.txt");
  if (x.Display().empty()) GTEST_SKIP() << "no X server: " << kv::test::ReadFile(dir / "xvfb.txt");

  // The birth data of the last run: 15.1.1970 12,00 in Hannover (no summer time that year,
  // so no question comes up).
  const std::vector<std::string> places =
      kv::SplitTextLines(kv::test::ReadFile(fs::path(KV_BIN_DIR) / "Rorevuve" / "staedte.dat"));
  int hannover = -1;
  for (size_t i = 0; i < places.size() && hannover < 0; ++i)
    if (kv::Trim(kv::NameOfLine(places[i])) == "Hannover") hannover = static_cast<int>(i);
  ASSERT_GE(hannover, 0);
  auto env = FreshUser(dir / "home");
  const fs::path settings = dir / "home" / "config" / "Feldmoor" / "registry.conf";
  kv::test::WriteFile(settings, "[Software\\Feldmoor\\Quivra]\n\"Tag\"=int:15\n\"Monat\"=int:1\n\"Jahr\"=int:1970\n"
                                "\"Name\"=string:\"Erika\"\n\"Zeit\"=string:\"12,00\"\n\"Ort\"=int:" +
                                    std::to_string(hannover) + "\n");
  env["ASAN_OPTIONS"] = "detect_leaks=0";
  env["QT_QPA_PLATFORM"] = "";
  env["WAYLAND_DISPLAY"] = "";
  env["DISPLAY"] = x.Display();
  const pid_t pid = Spawn({program.string()}, Environment(env), dir / "output.txt");
  struct Reaper {
    pid_t pid;
    ~Reaper() { Kill(pid); }
  } reaper{pid};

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
  EXPECT_NE(PixelOfWindow(x.Display(), dir / "before.png", paneX, paneY), "255,255,255");
  kv::test::RunCommand(xdotool + "mousemove " + std::to_string(left + 60) + " " + std::to_string(top + 193) +
                       " click 1");
  std::string pixel;
  for (int round = 0; round < 150 && pixel != "255,255,255"; ++round) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    pixel = PixelOfWindow(x.Display(), dir / "reading.png", paneX, paneY);
  }
  EXPECT_EQ(pixel, "255,255,255");
  const fs::path artefacts = fs::path(KV_BIN_DIR).parent_path() / "artefacts";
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
  EXPECT_NE(written.find("\"Ort\"=int:" + std::to_string(hannover)), std::string::npos) << written;
}

}  // namespace

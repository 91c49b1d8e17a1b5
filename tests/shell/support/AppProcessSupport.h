#pragma once
// Running the real program in tests and benchmarks: a private program folder (the
// program file linked in, everything else of the build's program folder linked beside
// it, so the log and user data stay apart from other runs), child processes with their
// own environment, waiting for their end or for a line in a file without fixed sleeps,
// and a virtual X server.
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include <QImage>
#include <QRect>

#include "platform/Settings.h"

extern char** environ;

namespace kv::apptest {

namespace fs = std::filesystem;

inline std::string ReadText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// `folder` becomes a program folder: the program file hard-linked (copied where that is
// impossible), every other entry of `binFolder` symlinked, logs left out.
inline bool MakeProgramFolder(const fs::path& binFolder, const fs::path& folder) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  for (const auto& entry : fs::directory_iterator(binFolder, ec)) {
    const fs::path name = entry.path().filename();
    if (name.extension() == ".log") continue;
    if (name == "kolvane") {
      fs::create_hard_link(entry.path(), folder / name, ec);
      if (ec) fs::copy_file(entry.path(), folder / name, ec);
    } else {
      fs::create_directory_symlink(entry.path(), folder / name, ec);
      if (ec) fs::create_symlink(entry.path(), folder / name, ec);
    }
    if (ec) return false;
  }
  return fs::exists(folder / "kolvane");
}

// The current environment with `changes` applied (an empty value removes the variable).
inline std::vector<std::string> Environment(const std::map<std::string, std::string>& changes) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('='));
    if (!changes.count(name)) env.push_back(entry);
  }
  for (const auto& [name, value] : changes)
    if (!value.empty()) env.push_back(name + "=" + value);
  return env;
}

// Starts `argv` with `env`; its output goes to `output`. `passFd`, when not negative, is
// handed to the child as descriptor 3; `folder`, when given, is its current folder.
inline pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                   const fs::path& output, int passFd = -1, const fs::path& folder = {}) {
  std::vector<char*> args, envp;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid != 0) return pid;
  const int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (out >= 0) {
    ::dup2(out, 1);
    ::dup2(out, 2);
  }
  if (passFd == 3)
    ::fcntl(3, F_SETFD, 0);
  else if (passFd >= 0)
    ::dup2(passFd, 3);
  if (!folder.empty() && ::chdir(folder.c_str()) != 0) ::_exit(126);
  ::execve(args[0], args.data(), envp.data());
  ::_exit(127);
}

inline int ElapsedMs(std::chrono::steady_clock::time_point since) {
  return int(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - since).count());
}

// The exit status (or 128 + signal) once the process ended, nothing after `timeoutMs`.
inline std::optional<int> WaitExit(pid_t pid, int timeoutMs) {
  const int fd = int(::syscall(SYS_pidfd_open, pid, 0));
  if (fd >= 0) {
    pollfd p{fd, POLLIN, 0};
    ::poll(&p, 1, timeoutMs);
    ::close(fd);
  }
  int status = 0;
  if (::waitpid(pid, &status, WNOHANG) != pid) return std::nullopt;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Ends a process that did not end by itself and collects it.
inline void Kill(pid_t pid) {
  if (pid <= 0) return;
  ::kill(pid, SIGKILL);
  int status = 0;
  ::waitpid(pid, &status, 0);
}

// Waits until `found` answers true for the text of `file` from the offset `from` on, woken
// by changes in its folder; false after `timeoutMs` or when `alive` says the writer is gone.
template <typename Found, typename Alive>
bool WaitForFileText(const fs::path& file, size_t from, Found found, int timeoutMs, Alive alive) {
  const auto start = std::chrono::steady_clock::now();
  const int fd = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
  if (fd >= 0) ::inotify_add_watch(fd, file.parent_path().c_str(), IN_MODIFY | IN_CREATE | IN_CLOSE_WRITE);
  bool seen = false;
  for (;;) {
    const std::string text = ReadText(file);
    if (text.size() > from && found(std::string_view(text).substr(from))) {
      seen = true;
      break;
    }
    const int left = timeoutMs - ElapsedMs(start);
    if (left <= 0 || !alive()) break;
    pollfd p{fd, POLLIN, 0};
    // A bounded wait per round also covers writers the watch does not see.
    if (fd < 0 || ::poll(&p, 1, std::min(left, 200)) > 0) {
      char buffer[4096];
      while (fd >= 0 && ::read(fd, buffer, sizeof buffer) > 0) {
      }
    }
  }
  if (fd >= 0) ::close(fd);
  return seen;
}

// Waits until `file` holds `text` (after the offset `from`); false after `timeoutMs` or
// when `alive` says the writer is gone.
template <typename Alive>
bool WaitForText(const fs::path& file, const std::string& text, int timeoutMs, Alive alive, size_t from = 0) {
  return WaitForFileText(
      file, from, [&](std::string_view said) { return said.find(text) != std::string_view::npos; }, timeoutMs, alive);
}

// The length of `file` now: the mark after which the lines written from now on stand.
inline size_t TextMark(const fs::path& file) {
  std::error_code ec;
  const auto size = fs::file_size(file, ec);
  return ec ? 0 : size_t(size);
}

// The program's log tells of each top-level window shown, activated or hidden and of each
// modal dialog whose loop first ran dry ("idle": it takes input from then on), as
// `Window <what>: 0x<X id> "<title>"`. The X id (in decimal, as xdotool names windows) of
// the first window reported as `what` after `from` whose title matches `title` (a regular
// expression as xdotool takes it: a part of the title, or with ^ and $ its start and end)
// and that is none of `known` (a message box carries the program's name as its title, as
// the main window does); empty after `timeoutMs` or once `alive` says the program ended.
template <typename Alive>
std::string WaitForNewWindowReport(const fs::path& log, size_t from, const std::string& what,
                                   const std::string& title, const std::vector<std::string>& known, int timeoutMs,
                                   Alive alive) {
  std::string core = title;
  const bool fromStart = !core.empty() && core.front() == '^', toEnd = !core.empty() && core.back() == '$';
  if (fromStart) core.erase(0, 1);
  if (toEnd) core.pop_back();
  const std::string rest = "[^\"\n]*";
  const std::regex line("Window " + what + ": 0x([0-9a-f]+) \"" + (fromStart ? "" : rest) + "(" + core + ")" +
                        (toEnd ? "" : rest) + "\"\n");
  std::string id;
  WaitForFileText(
      log, from,
      [&](std::string_view said) {
        using Lines = std::regex_iterator<std::string_view::const_iterator>;
        for (Lines m(said.begin(), said.end(), line); m != Lines(); ++m) {
          id = std::to_string(std::stoul((*m)[1].str(), nullptr, 16));
          if (std::find(known.begin(), known.end(), id) == known.end()) return true;
        }
        id.clear();
        return false;
      },
      timeoutMs, alive);
  return id;
}

// The same without windows to pass over.
template <typename Alive>
std::string WaitForWindowReport(const fs::path& log, size_t from, const std::string& what, const std::string& title,
                                int timeoutMs, Alive alive) {
  return WaitForNewWindowReport(log, from, what, title, {}, timeoutMs, alive);
}

// Whether the log reports the window `id` (in decimal, as xdotool names windows) as `what`
// after the offset `from`, waited for up to `timeoutMs` while `alive` says the program runs.
template <typename Alive>
bool WaitForReportOfWindow(const fs::path& log, size_t from, const std::string& what, const std::string& id,
                           int timeoutMs, Alive alive) {
  char line[96];
  std::snprintf(line, sizeof line, "Window %s: 0x%lx ", what.c_str(), std::stoul(id));
  return WaitForText(log, line, timeoutMs, alive, from);
}

// A control as the program's log names it: the window holding it (its X id in decimal, as
// xdotool names windows) and its place inside that window.
struct ReportedControl {
  std::string window;
  QRect rect;
};

// Before the log tells that a top-level window was mapped or is idle, it names the window's
// controls that came or changed since it last named them, one line each: `Control: 0x<X id>
// <class> <id> <x>,<y>,<width>,<height> "<text>"`; menus name their items as class
// "MenuItem", tab rows their tabs as "Tab". The first control named after `from` of the
// window `window` (in decimal; empty: any window) whose class matches `kind` (or class and
// id, as "EDIT 1235") and whose whole text matches `text` (regular expressions); nothing
// after `timeoutMs` or once `alive` says the program ended.
template <typename Alive>
std::optional<ReportedControl> WaitForControlReport(const fs::path& log, size_t from, const std::string& window,
                                                    const std::string& kind, const std::string& text, int timeoutMs,
                                                    Alive alive) {
  char hex[32] = "[0-9a-f]+";
  if (!window.empty()) std::snprintf(hex, sizeof hex, "%lx", std::stoul(window));
  const std::string classAndId = kind.find(' ') == std::string::npos ? kind + " -?\\d+" : kind;
  const std::regex line("Control: 0x(" + std::string(hex) + ") (?:" + classAndId +
                        ") (-?\\d+),(-?\\d+),(\\d+),(\\d+) \"(?:" + text + ")\"\n");
  std::optional<ReportedControl> found;
  WaitForFileText(
      log, from,
      [&](std::string_view said) {
        std::match_results<std::string_view::const_iterator> m;
        if (!std::regex_search(said.begin(), said.end(), m, line)) return false;
        found = ReportedControl{std::to_string(std::stoul(m[1].str(), nullptr, 16)),
                                QRect(std::stoi(m[2].str()), std::stoi(m[3].str()), std::stoi(m[4].str()),
                                      std::stoi(m[5].str()))};
        return true;
      },
      timeoutMs, alive);
  return found;
}

// Sends `signal` to the program `pid` `delayMs` after its log `log` got its first line (it
// runs its own code from then on); nothing when that line does not come in `timeoutMs`.
inline void SignalAfterFirstLogLine(pid_t pid, const fs::path& log, int delayMs, int signal, int timeoutMs) {
  if (!WaitForText(log, "Kolvane Lunavel 2008\n", timeoutMs, [pid] { return ::kill(pid, 0) == 0; })) return;
  // The delay is the moment asked for, not a wait for the program.
  ::usleep(useconds_t(delayMs) * 1000);
  ::kill(pid, signal);
}

// The standard output of a shell command.
inline std::string OutputOf(const std::string& command) {
  std::string output;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
    ::pclose(pipe);
  }
  return output;
}

// The place of the shown window `id` on the screen; empty when the X server does not say.
inline QRect ShownWindowRect(const std::string& display, const std::string& id) {
  const std::string said = OutputOf("DISPLAY=" + display + " xdotool getwindowgeometry --shell " + id + " 2>/dev/null");
  std::smatch m;
  if (!std::regex_search(said, m, std::regex(R"(X=(-?\d+)\s+Y=(-?\d+)\s+WIDTH=(\d+)\s+HEIGHT=(\d+))"))) return {};
  return QRect(std::stoi(m[1]), std::stoi(m[2]), std::stoi(m[3]), std::stoi(m[4]));
}

// The place of the window `id` on the screen `display`, also of a window that a window
// manager keeps in a frame (xdotool counts the offset of such a window in its frame twice;
// xwininfo tells its place); empty when the X server does not say.
inline QRect PlaceOnScreen(const std::string& display, const std::string& id) {
  const std::string said = OutputOf("DISPLAY=" + display + " xwininfo -id " + id + " 2>/dev/null");
  std::smatch m;
  if (!std::regex_search(said, m,
                         std::regex(R"(Absolute upper-left X:\s+(-?\d+)[\s\S]*?Absolute upper-left Y:\s+(-?\d+))"
                                    R"([\s\S]*?Width:\s+(\d+)[\s\S]*?Height:\s+(\d+))")))
    return {};
  return QRect(std::stoi(m[1]), std::stoi(m[2]), std::stoi(m[3]), std::stoi(m[4]));
}

// The place on the screen `display` of a control the log named: its place inside its
// window, from where the X server shows that window now; nothing when it is not shown.
inline std::optional<QRect> ScreenRectOf(const std::string& display, const ReportedControl& control) {
  const QRect window = ShownWindowRect(display, control.window);
  if (window.isEmpty()) return std::nullopt;
  return control.rect.translated(window.topLeft());
}

// The smallest rectangle holding every pixel of `colour` in a picture (only those inside
// `area`, when given); empty without one.
inline QRect ColourBox(const QImage& image, QRgb colour, const QRect& area = {}) {
  const QRect inside = area.isNull() ? image.rect() : area & image.rect();
  int left = image.width(), top = image.height(), right = -1, bottom = -1;
  for (int y = inside.top(); y <= inside.bottom(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = inside.left(); x <= inside.right(); ++x)
      if ((row[x] & 0xFFFFFF) == (colour & 0xFFFFFF)) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
  }
  return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

// The smallest rectangle holding every pixel of `colour` in a screen picture; empty when
// the picture cannot be read or has no such pixel. With `area`, only pixels inside it count.
inline QRect ColourBox(const fs::path& picture, QRgb colour, const QRect& area = {}) {
  return ColourBox(QImage(QString::fromStdString(picture.string())).convertToFormat(QImage::Format_RGB32), colour, area);
}

// Whether `file` is there and done: it has a size that stayed the same over a tenth of a
// second; false when it is not within `timeoutMs`.
inline bool WaitForFinishedFile(const fs::path& file, int timeoutMs) {
  std::uintmax_t size = 0;
  for (int waited = 0; waited < timeoutMs; waited += 100) {
    std::error_code ec;
    const std::uintmax_t now = fs::file_size(file, ec);
    if (!ec && now > 0 && now == size) return true;
    if (!ec) size = now;
    ::usleep(100000);
  }
  return false;
}

// The colour of one pixel of a picture file, as "r,g,b" (ImageMagick's convert); empty
// when it cannot be read.
inline std::string PixelOf(const fs::path& picture, int x, int y) {
  std::string rgb = OutputOf("convert '" + picture.string() + "' -crop 1x1+" + std::to_string(x) + "+" +
                             std::to_string(y) +
                             " -format '%[fx:int(255*r)],%[fx:int(255*g)],%[fx:int(255*b)]' info: 2>/dev/null");
  while (!rgb.empty() && (rgb.back() == '\n' || rgb.back() == ' ')) rgb.pop_back();
  return rgb;
}

// Types `file` into the name field of the file dialog `id` (an X window) and confirms it,
// once the X server has given the dialog the keyboard focus: the keys then queue up
// behind the focus change and reach the field in their order.
inline void AnswerFileDialogOf(const std::string& display, const std::string& id, const fs::path& file) {
  const std::string xdotool = "DISPLAY=" + display + " xdotool ";
  // (xdotool's "type" takes all the words after it as text: Return goes in a call of its own.)
  const std::string type = xdotool + "windowfocus --sync " + id + " key --clearmodifiers ctrl+a type --delay 5 '" +
                           file.string() + "' >/dev/null 2>&1";
  std::system(type.c_str());
  const std::string confirm = xdotool + "key --clearmodifiers Return >/dev/null 2>&1";
  std::system(confirm.c_str());
}

// The same for the first shown file dialog titled `title` (a regular expression).
inline void AnswerFileDialogNamed(const std::string& display, const std::string& title, const fs::path& file) {
  std::string id = OutputOf("DISPLAY=" + display + " xdotool search --onlyvisible --name '" + title + "' 2>/dev/null");
  id = id.substr(0, id.find('\n'));
  AnswerFileDialogOf(display, id, file);
}

// The X client message a window manager sends when the user clicks a window's close box,
// laid out as the X library's event union (the library is loaded at run time, and its
// header's macros stay out of the test programs).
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

inline bool SendCloseRequest(const std::string& display, unsigned long window) {
  constexpr int kClientMessageType = 33;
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

// The first shown window whose title matches `title` (a regular expression), waited for up to
// `timeoutMs` while the process `pid` runs; empty when none showed. A poll of the X server's
// windows, for programs that write no log of their windows; a walk of the program waits
// for its window reports instead (WaitForWindowReport).
inline std::string WaitForWindow(const std::string& display, const std::string& title, pid_t pid, int timeoutMs) {
  const std::string search = "DISPLAY=" + display + " xdotool search --onlyvisible --name '" + title + "' 2>/dev/null";
  for (const auto start = std::chrono::steady_clock::now(); ElapsedMs(start) < timeoutMs && ::kill(pid, 0) == 0;) {
    const std::string found = OutputOf(search);
    if (!found.empty()) return found.substr(0, found.find('\n'));
    ::usleep(200000);
  }
  return {};
}

// Ends a process at the end of the scope unless it was seen to end (pid set to -1).
struct ProcessReaper {
  pid_t pid;
  ~ProcessReaper() { Kill(pid); }
};

// xdotool's `arguments` for `display` without the "mousemove --sync X Y" steps that would
// not move the pointer: xdotool waits about 15 s for a motion from where the pointer
// stood, which never comes when it stands at the goal already (a second click on the
// same button, a double click on what a click just selected, a drag that ends where it
// began). The pointer's place is asked of the X server once and followed through the
// chain's own moves.
inline std::string WithoutStillPointerMoves(const std::string& display, const std::string& arguments) {
  static const std::regex move(R"(mousemove(_relative)?( --sync)? (-?\d+) (-?\d+) ?)");
  if (arguments.find("mousemove --sync") == std::string::npos) return arguments;
  std::optional<std::pair<int, int>> at;
  const std::string said = OutputOf("DISPLAY=" + display + " xdotool getmouselocation --shell 2>/dev/null");
  std::smatch place;
  if (static const std::regex shell(R"(X=(\d+)\nY=(\d+)\n)"); std::regex_search(said, place, shell))
    at = std::make_pair(std::stoi(place[1]), std::stoi(place[2]));
  std::string kept;
  auto from = arguments.cbegin();
  for (std::sregex_iterator it(arguments.begin(), arguments.end(), move), end; it != end; ++it) {
    const std::smatch& step = *it;
    kept.append(from, step[0].first);
    from = step[0].second;
    if (step[1].matched) {  // a move by an offset: the place is known no more
      at.reset();
      kept += step.str();
      continue;
    }
    const std::pair<int, int> goal(std::stoi(step[3]), std::stoi(step[4]));
    if (!(step[2].matched && at == goal)) kept += step.str();
    at = goal;
  }
  kept.append(from, arguments.cend());
  return kept;
}

// xdotool on `display` with `arguments` (its pointer moves only where the pointer has to
// go); what it wrote to its standard output.
inline std::string RunXdotool(const std::string& display, const std::string& arguments) {
  return OutputOf("DISPLAY=" + display + " xdotool " + WithoutStillPointerMoves(display, arguments) + " 2>/dev/null");
}

// "mousemove --sync X Y " for xdotool's arguments.
inline std::string PointerTo(int x, int y) {
  return "mousemove --sync " + std::to_string(x) + " " + std::to_string(y) + " ";
}

// A click of the left button at a place of the screen.
inline void ClickAt(const std::string& display, int x, int y) { RunXdotool(display, PointerTo(x, y) + "click 1"); }

// A double click of the left button at a place of the screen.
inline void DoubleClickOn(const std::string& display, const QPoint& at) {
  RunXdotool(display, PointerTo(at.x(), at.y()) + "click --repeat 2 --delay 80 1");
}

// A key pressed in a window, once it has the focus.
inline void PressIn(const std::string& display, const std::string& window, const std::string& key) {
  RunXdotool(display, "windowfocus --sync " + window + " key --clearmodifiers " + key + " 2>&1");
}

// A key (xdotool's names: "Return", "ctrl+z") pressed by XTEST in the window that has the
// keyboard focus. It is sent once the program reported the window it is aimed at
// "activated": the X server has given that window the focus then, and the key reaches it.
inline void PressKey(const std::string& display, const std::string& key) {
  RunXdotool(display, "key --clearmodifiers " + key + " 2>&1");
}

// The name field of the file dialog that has the keyboard focus (the program reported it
// "activated") selected, `file` typed and confirmed with Return, by XTEST.
inline void AnswerActiveFileDialog(const std::string& display, const fs::path& file) {
  // (xdotool's "type" takes all the words after it as text: Return goes in a call of its own.)
  RunXdotool(display, "key --clearmodifiers ctrl+a type --delay 5 '" + file.string() + "' 2>&1");
  PressKey(display, "Return");
}

// Whether no shown window's title matches `title` any more, waited for up to `timeoutMs`:
// a poll of the X server, which unmaps a window once it has read the program's request.
inline bool WaitForWindowGone(const std::string& display, const std::string& title, int timeoutMs) {
  const std::string search = "DISPLAY=" + display + " xdotool search --onlyvisible --name '" + title + "' 2>/dev/null";
  for (const auto start = std::chrono::steady_clock::now(); ElapsedMs(start) < timeoutMs;) {
    if (OutputOf(search).empty()) return true;
    ::usleep(200000);
  }
  return false;
}

// The head of the X library's image structure, as its header lays it out (the library is
// loaded at run time, as for SendCloseRequest).
struct XImageHead {
  int width, height, xoffset, format;
  char* data;
  int byteOrder, bitmapUnit, bitmapBitOrder, bitmapPad, depth, bytesPerLine, bitsPerPixel;
  unsigned long redMask, greenMask, blueMask;
};

// The picture of the whole screen of `display` as a picture file (PNG unless the name says
// otherwise), read from the X server in this process: starting a program to grab it and
// compressing the picture cost about a second each, which the polls of the walks repeat
// hundreds of times. Whether the file was written.
inline bool GrabScreen(const std::string& display, const fs::path& file) {
  constexpr int kZPixmap = 2;
  void* x11 = ::dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
  if (!x11) return false;
  auto open = reinterpret_cast<void* (*)(const char*)>(::dlsym(x11, "XOpenDisplay"));
  auto root = reinterpret_cast<unsigned long (*)(void*)>(::dlsym(x11, "XDefaultRootWindow"));
  auto width = reinterpret_cast<int (*)(void*, int)>(::dlsym(x11, "XDisplayWidth"));
  auto height = reinterpret_cast<int (*)(void*, int)>(::dlsym(x11, "XDisplayHeight"));
  auto screen = reinterpret_cast<int (*)(void*)>(::dlsym(x11, "XDefaultScreen"));
  auto get = reinterpret_cast<XImageHead* (*)(void*, unsigned long, int, int, unsigned, unsigned, unsigned long, int)>(
      ::dlsym(x11, "XGetImage"));
  auto destroy = reinterpret_cast<int (*)(XImageHead*)>(::dlsym(x11, "XDestroyImage"));
  auto close = reinterpret_cast<int (*)(void*)>(::dlsym(x11, "XCloseDisplay"));
  bool saved = false;
  if (open && root && width && height && screen && get && destroy && close) {
    if (void* d = open(display.c_str())) {
      const int number = screen(d);
      if (XImageHead* image = get(d, root(d), 0, 0, unsigned(width(d, number)), unsigned(height(d, number)), ~0UL,
                                  kZPixmap)) {
        // Xvfb's screens of depth 24 hold a pixel in 32 bits, red in the high byte.
        if (image->bitsPerPixel == 32 && image->redMask == 0xFF0000 && image->blueMask == 0xFF) {
          const QImage picture(reinterpret_cast<const uchar*>(image->data), image->width, image->height,
                               image->bytesPerLine, QImage::Format_RGB32);
          // Quality 100 writes an uncompressed PNG: quick to write and to read again.
          saved = picture.save(QString::fromStdString(file.string()), nullptr, 100);
        }
        destroy(image);
      }
      close(d);
    }
  }
  ::dlclose(x11);
  return saved;
}

// Pictures of the whole screen into `file` until `ready` (which may read the file) holds,
// a tenth of a second apart; false when it does not within `timeoutMs`. For what is drawn:
// the X server shows the program's drawing once it has read its requests, which the
// program does not report.
template <typename Ready>
bool WaitForScreen(const std::string& display, const fs::path& file, Ready ready, int timeoutMs = 30000) {
  const auto start = std::chrono::steady_clock::now();
  for (;;) {
    if (GrabScreen(display, file) && ready()) return true;
    if (ElapsedMs(start) >= timeoutMs) return false;
    ::usleep(100000);
  }
}

// A virtual X server on a free display; Display() is empty when none could start. On a
// machine shared by several test runs KV_TEST_DISPLAYS ("first-last") names the display
// numbers this run may take; otherwise the server picks a free one itself.
class VirtualDisplay {
 public:
  VirtualDisplay(int width, int height, const fs::path& logFile) {
    const char* xvfb = "/usr/bin/Xvfb";
    if (::access(xvfb, X_OK) != 0) return;
    int first = -1, last = -1;
    if (const char* range = std::getenv("KV_TEST_DISPLAYS"); range && std::sscanf(range, "%d-%d", &first, &last) == 2) {
      for (int number = first; number <= last && display_.empty(); ++number)
        Start(xvfb, width, height, logFile, ":" + std::to_string(number));
    } else {
      Start(xvfb, width, height, logFile, "");
    }
  }
  ~VirtualDisplay() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      if (!WaitExit(pid_, 5000)) Kill(pid_);
    }
  }
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;
  const std::string& Display() const { return display_; }

 private:
  // Starts the server on `display` (empty: any free one); display_ stays empty when it
  // did not come up.
  void Start(const char* xvfb, int width, int height, const fs::path& logFile, const std::string& display) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return;
    // The child gets the write end as descriptor 3 (dup2 clears close-on-exec).
    const std::string size = std::to_string(width) + "x" + std::to_string(height) + "x24";
    // Without key repeat: xdotool presses and releases a key in two requests, and on a
    // loaded machine the server would repeat a key held for longer than its repeat delay,
    // so that one Return or Escape answered two dialogs.
    std::vector<std::string> argv = {xvfb};
    if (!display.empty()) argv.push_back(display);
    for (const char* arg : {"-displayfd", "3", "-screen", "0"}) argv.push_back(arg);
    argv.push_back(size);
    for (const char* arg : {"-nolisten", "tcp", "-noreset", "-r"}) argv.push_back(arg);
    pid_ = Spawn(argv, Environment({}), logFile, fds[1]);
    ::close(fds[1]);
    std::string number;
    const auto start = std::chrono::steady_clock::now();
    while (ElapsedMs(start) < 10000) {
      pollfd p{fds[0], POLLIN, 0};
      if (::poll(&p, 1, 10000 - ElapsedMs(start)) <= 0) break;
      char c;
      const ssize_t n = ::read(fds[0], &c, 1);
      if (n <= 0 || c == '\n') break;
      number += c;
    }
    ::close(fds[0]);
    if (number.empty()) {
      Kill(pid_);
      pid_ = -1;
      return;
    }
    display_ = ":" + number;
  }

  pid_t pid_ = -1;
  std::string display_;
};

// A window manager (openbox) on `display` for the life of the object; none for an empty
// display.
class WindowManager {
 public:
  WindowManager(const std::string& display, const fs::path& log) {
    if (display.empty()) return;
    pid_ = Spawn({"/usr/bin/openbox", "--sm-disable"}, Environment({{"DISPLAY", display}}), log);
    // The manager announces itself on the root window once it manages the screen: a poll
    // of the root window's property, as the window manager reports nothing else.
    const std::string ask = "DISPLAY=" + display + " xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null";
    for (const auto start = std::chrono::steady_clock::now(); ElapsedMs(start) < 20000; ::usleep(50000)) {
      if (WaitExit(pid_, 0)) {
        pid_ = -1;
        return;
      }
      if (OutputOf(ask).find("window id") != std::string::npos) {
        running_ = true;
        return;
      }
    }
  }
  ~WindowManager() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    if (!WaitExit(pid_, 5000)) Kill(pid_);
  }
  WindowManager(const WindowManager&) = delete;
  WindowManager& operator=(const WindowManager&) = delete;
  bool Running() const { return running_; }

 private:
  pid_t pid_ = -1;
  bool running_ = false;
};

// The X tools' way to the display `display`; the environment's display when empty.
inline std::string OnDisplay(const std::string& display) {
  return display.empty() ? std::string() : "DISPLAY=" + display + " ";
}

// The top-level X windows, bottom first: as the window manager stacks the windows it
// manages, else as the X server stacks the children of the root window.
inline std::vector<unsigned long> StackingOrder(const std::string& display = {}) {
  std::vector<unsigned long> ids;
  const auto collect = [&](const std::string& said) {
    for (size_t at = said.find("0x"); at != std::string::npos; at = said.find("0x", at + 2))
      ids.push_back(std::stoul(said.substr(at, 12), nullptr, 16));
  };
  collect(OutputOf(OnDisplay(display) + "xprop -root _NET_CLIENT_LIST_STACKING 2>/dev/null | grep 'window id'"));
  if (ids.empty()) {
    // xwininfo names the root's children topmost first.
    const std::string said = OutputOf(OnDisplay(display) + "xwininfo -root -children 2>/dev/null");
    const size_t list = said.find("children:");
    if (list != std::string::npos) collect(said.substr(list));
    std::reverse(ids.begin(), ids.end());
  }
  return ids;
}

// The place of `id` in a stacking order (its size when it is not there).
inline size_t StackPlace(const std::vector<unsigned long>& order, unsigned long id) {
  return size_t(std::find(order.begin(), order.end(), id) - order.begin());
}

// The window that an X window is transient for (WM_TRANSIENT_FOR), 0 for none.
inline unsigned long TransientFor(unsigned long id, const std::string& display = {}) {
  const std::string said =
      OutputOf(OnDisplay(display) + "xprop -id " + std::to_string(id) + " WM_TRANSIENT_FOR 2>/dev/null");
  const size_t at = said.find("window id # 0x");
  return at == std::string::npos ? 0 : std::stoul(said.substr(at + 12), nullptr, 16);
}

// The environment of a fresh user below `home` with its own runtime folder. Unless
// `askForUserData`, the user has answered the first start's question for their data.
inline std::map<std::string, std::string> FreshUser(const fs::path& home, bool askForUserData = false) {
  std::error_code ec;
  for (const char* sub : {"config", "data", "cache", "runtime"}) fs::create_directories(home / sub, ec);
  fs::permissions(home / "runtime", fs::perms::owner_all, ec);
  if (!askForUserData) {
    fs::create_directories(home / "config" / "Orlenhaus", ec);
    kv::SettingsStore store(home / "config" / "Orlenhaus" / "registry.conf");
    store.SetInt({"Software", "Orlenhaus", "Kolvane Lunavel 2008", "Settings"}, "InitUserData", 1);
  }
  return {{"HOME", home.string()},
          {"XDG_CONFIG_HOME", (home / "config").string()},
          {"XDG_DATA_HOME", (home / "data").string()},
          {"XDG_CACHE_HOME", (home / "cache").string()},
          {"XDG_RUNTIME_DIR", (home / "runtime").string()}};
}

// The program's windows go to the X server `display`, never offscreen or to Wayland.
inline void ShowOnDisplay(std::map<std::string, std::string>& env, const std::string& display) {
  env["QT_QPA_PLATFORM"] = "";
  env["WAYLAND_DISPLAY"] = "";
  env["DISPLAY"] = display;
}

// Whether the screen picture `picture` shows the printer list of the print dialog whose
// corner is `dialog` rolled open: rows over the list's box filled with the selection
// colour (a closed box is white; its focus frame is a line, not rows).
inline bool PrinterListOpenIn(const fs::path& picture, const QPoint& dialog) {
  const QImage image = QImage(QString::fromStdString(picture.string())).convertToFormat(QImage::Format_RGB32);
  const auto near = [](int value, int to) { return value > to - 14 && value < to + 14; };
  int filledRows = 0;
  for (int y = std::max(0, dialog.y() + 40); y < std::min(image.height(), dialog.y() + 140); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    int run = 0, longest = 0;
    for (int x = std::max(0, dialog.x() + 470); x < std::min(image.width(), dialog.x() + 790); ++x) {
      const QRgb c = row[x];
      run = near(qRed(c), 48) && near(qGreen(c), 140) && near(qBlue(c), 198) ? run + 1 : 0;
      longest = std::max(longest, run);
    }
    if (longest >= 100) ++filledRows;
  }
  return filledRows >= 6;
}

// In the open print dialog whose corner is `dialog`: the printer list opened and its
// second entry, the PDF target, clicked, as a user does. The list is a window of its own
// that the X server maps and the program then draws; the entry is clicked once the screen
// (kept in `picture`) shows the list drawn open, and the list closing is waited for.
// Whether it closed.
inline bool ChoosePdfTarget(const std::string& display, const QPoint& dialog, const fs::path& picture) {
  const auto click = [&](int x, int y) { RunXdotool(display, PointerTo(dialog.x() + x, dialog.y() + y) + "click 1"); };

  click(632, 82);
  if (!WaitForScreen(display, picture, [&] { return PrinterListOpenIn(picture, dialog); })) return false;
  click(560, 92);
  return WaitForScreen(display, picture, [&] { return !PrinterListOpenIn(picture, dialog); });
}

// Keys pressed with the X server's test input, as a user presses them: they reach the
// window that holds the keyboard focus. A walk presses them once the program reported the
// window it aims at "activated" (the focus is there then), never by forcing the focus.
inline void PressKeys(const std::string& display, const std::string& keys) { PressKey(display, keys); }

// Text typed as PressKeys presses keys.
inline void TypeText(const std::string& display, const std::string& text) {
  RunXdotool(display, "type --delay 20 '" + text + "' 2>&1");
}

// A click of the left button at a place of the screen, and the program's report that it
// handled it: the X id of the window the log tells "idle" after it (the window active
// then: a dialog the click opened, or the one clicked); empty when no such report came in
// `timeoutMs` or the program ended.
template <typename Alive>
std::string ClickAndWaitIdle(const std::string& display, const fs::path& log, int x, int y, int timeoutMs,
                             Alive alive) {
  const size_t mark = TextMark(log);
  ClickAt(display, x, y);
  return WaitForWindowReport(log, mark, "idle", "", timeoutMs, alive);
}

// The X id (in decimal) of the first window without a title that the log tells "exposed"
// after `from` and that the X server shows `size` large: the program's tool windows have no
// title, and the skin gives each its own size. (Each one exposed is asked again as the
// wait goes on: the X server may show a window at its final size only after the program
// reported it exposed.) Empty after `timeoutMs` or once `alive` says the program ended.
template <typename Alive>
std::string WaitForUntitledWindowOfSize(const std::string& display, const fs::path& log, size_t from,
                                        const QSize& size, int timeoutMs, Alive alive) {
  const std::regex line("Window exposed: 0x([0-9a-f]+) \"\"\n");
  std::string id;
  WaitForFileText(
      log, from,
      [&](std::string_view said) {
        for (std::regex_iterator<std::string_view::const_iterator> it(said.begin(), said.end(), line), end; it != end;
             ++it) {
          const std::string candidate = std::to_string(std::stoul((*it)[1].str(), nullptr, 16));
          if (ShownWindowRect(display, candidate).size() == size) {
            id = candidate;
            return true;
          }
        }
        return false;
      },
      timeoutMs, alive);
  return id;
}

// The windows whose title matches `title` (as WaitForWindowReport takes it) that the log
// `said` tells exposed and not hidden since: those the program shows now, by their X ids
// in decimal. A window's title is the one its last report names (a title that changes
// while the window is shown, as the main window's as a project opens, comes with the next
// report of the window, its activation or its "idle").
inline std::vector<std::string> ReportedShown(std::string_view said, const std::string& title) {
  std::string core = title;
  const bool fromStart = !core.empty() && core.front() == '^', toEnd = !core.empty() && core.back() == '$';
  if (fromStart) core.erase(0, 1);
  if (toEnd) core.pop_back();
  const std::regex titled(std::string(fromStart ? "" : ".*") + "(" + core + ")" + (toEnd ? "" : ".*"));
  std::vector<std::pair<std::string, std::string>> shown;  // id and title, in the order exposed
  // Only the window lines go through the expression: the log is long.
  for (size_t at = 0, end; (end = said.find('\n', at)) != std::string_view::npos; at = end + 1) {
    const std::string_view line = said.substr(at, end - at);
    if (line.rfind("Window ", 0) != 0) continue;
    const size_t idAt = line.find(": 0x");
    const size_t space = idAt == std::string_view::npos ? idAt : line.find(' ', idAt + 4);
    if (space == std::string_view::npos || line.size() < space + 3 || line[space + 1] != '"' || line.back() != '"')
      continue;
    const std::string_view what = line.substr(7, idAt - 7);
    const std::string id = std::to_string(std::stoul(std::string(line.substr(idAt + 4, space - idAt - 4)), nullptr, 16));
    std::string named(line.substr(space + 2, line.size() - space - 3));
    const auto known = std::find_if(shown.begin(), shown.end(), [&](const auto& w) { return w.first == id; });
    if (what == "hidden") {
      if (known != shown.end()) shown.erase(known);
    } else if (known != shown.end()) {
      known->second = std::move(named);
    } else if (what == "exposed") {
      shown.emplace_back(id, std::move(named));
    }
  }
  std::vector<std::string> ids;
  for (const auto& [id, named] : shown)
    if (std::regex_match(named, titled)) ids.push_back(id);
  return ids;
}

// The X id of the window titled `title` that the program's log tells shown now (the first
// one exposed when there are several), waited for up to `timeoutMs` while `alive`; empty
// when none comes.
template <typename Alive>
std::string WaitForReportedShown(const fs::path& log, const std::string& title, int timeoutMs, Alive alive) {
  std::string id;
  WaitForFileText(
      log, 0,
      [&](std::string_view said) {
        const std::vector<std::string> shown = ReportedShown(said, title);
        if (!shown.empty()) id = shown.front();
        return !shown.empty();
      },
      timeoutMs, alive);
  return id;
}

// Whether the program's log tells no window titled `title` shown any more (each one
// exposed was hidden since), waited for up to `timeoutMs` while `alive`.
template <typename Alive>
bool WaitForReportedGone(const fs::path& log, const std::string& title, int timeoutMs, Alive alive) {
  return WaitForFileText(
      log, 0, [&](std::string_view said) { return ReportedShown(said, title).empty(); }, timeoutMs, alive);
}

// Keys pressed one after the other (PressKeys), each once the program reported the one
// before handled ("idle" in its log `log`: all the key set off is done); false when one
// was not within `timeoutMs`.
template <typename Alive>
bool PressKeysHandled(const std::string& display, const fs::path& log, const std::string& keys, int timeoutMs,
                      Alive alive) {
  for (size_t at = keys.find_first_not_of(' '); at != std::string::npos; at = keys.find_first_not_of(' ', at)) {
    const size_t end = std::min(keys.find(' ', at), keys.size());
    const size_t mark = TextMark(log);
    PressKeys(display, keys.substr(at, end - at));
    if (WaitForWindowReport(log, mark, "idle", "", timeoutMs, alive).empty()) return false;
    at = end;
  }
  return true;
}

// Text typed a character at a time (TypeText), each once the program reported the one
// before handled; false when one was not within `timeoutMs`.
template <typename Alive>
bool TypeTextHandled(const std::string& display, const fs::path& log, const std::string& text, int timeoutMs,
                     Alive alive) {
  for (size_t at = 0; at < text.size();) {
    // A character of UTF-8 with its continuation bytes.
    size_t length = 1;
    while (at + length < text.size() && (static_cast<unsigned char>(text[at + length]) & 0xC0) == 0x80) ++length;
    const size_t mark = TextMark(log);
    TypeText(display, text.substr(at, length));
    if (WaitForWindowReport(log, mark, "idle", "", timeoutMs, alive).empty()) return false;
    at += length;
  }
  return true;
}

// The X id (in decimal) of the first window whose title matches `title` that the log tells
// shown after `from`, once the log tells it exposed: a window that the input after `from`
// opened (a menu, a drop-down list), not one of those that were shown before and are
// exposed only now (the tool windows of a program that just started). Empty after
// `timeoutMs` or once `alive` says the program ended.
template <typename Alive>
std::string WaitForNewWindowExposed(const fs::path& log, size_t from, const std::string& title, int timeoutMs,
                                    Alive alive) {
  const std::string id = WaitForWindowReport(log, from, "shown", title, timeoutMs, alive);
  if (id.empty()) return id;
  char exposed[64];
  std::snprintf(exposed, sizeof exposed, "Window exposed: 0x%lx \"", std::stoul(id));
  return WaitForText(log, exposed, timeoutMs, alive, from) ? id : std::string();
}

}  // namespace kv::apptest

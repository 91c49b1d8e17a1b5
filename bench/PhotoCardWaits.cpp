// What a user with a camera photo waits for in the whole program: Kolvane started on a
// virtual X server of the benchmark's own, as a new user (a fresh home each round), on a
// card whose side holds a 24-megapixel JPEG photo, driven with xdotool as a user drives it.
// Each wait runs from the input (the click or key that starts it) until the program reports
// that it has handled everything the input set off ("idle" in its log, or the job in the
// print scheduler's hands), never a fixed pause; a click that does nothing gives what the
// input and the report cost by themselves:
//  - opening picture editing by a double click on the photo (goal 1.0 s);
//  - "Sepia" chosen (its preview), then "Übernehmen" ten times (goal 0.3 s each: the
//    slowest take counts, not only the median);
//  - "Zurück" → "Ja", the way back to the card;
//  - "PDF Datei..." of the card's sides with the photo's ten steps (goal 3 s), and the
//    resident memory the program keeps after it (goal: at most 20 MB more than before);
//  - "Grafik Datei..." at 300 dpi (goal 2 s);
//  - "Drucken" on a queue of a print scheduler of the benchmark's own, until each job is
//    in the scheduler's hands (its access log tells the document received), beside `lp`
//    handing the PDF of the same sides to the same queue (goal 1.5 x `lp`), and how long
//    the print dialog stays on the screen after "Drucken". The click comes once the
//    program has rendered the side while the dialog waited, as a user's click comes some
//    time after the dialog opened; how long that rendering took is given too.
// For every wait the time of the first window the program showed after the input is given
// (a progress window), or "none"; a wait over half a second should show one at once.
//
// Build optimised with the benchmarks and run from the build tree (KV_TEST_DISPLAYS holds
// the X display numbers it may take, as for the walks):
//   tools/setup.sh run && cmake -S . -B build -DKV_TESTS=ON
//   cmake --build build --target kolvane bench_PhotoCardWaits
//   build/bench/bench_PhotoCardWaits [rounds]
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <QImage>
#include <QRect>

#include "bench/CameraPhotos.h"
#include "bench/RoundTiming.h"
#include "platform/Settings.h"
#include "tests/document/ProjectFileTestSupport.h"
#include "tests/output/PdfTestSupport.h"
#include "tests/output/PrivateScheduler.h"
#include "tests/shell/support/AppProcessSupport.h"
#include "tests/shell/support/ProgramWalkFixture.h"
#include "tests/shell/support/SkinPlaceSupport.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TestSupport.h"
#include "ui/Skin.h"

namespace {

namespace fs = std::filesystem;
using namespace kv::apptest;
using Clock = std::chrono::steady_clock;

constexpr int kWaitMs = 60000;
// The steps of picture editing the photo goes back to the card with.
constexpr int kSteps = 10;
constexpr const char* kLogName = "Kolvane Lunavel 2008.log";
constexpr const char* kProgram = "^Kolvane Lunavel 2008$";

double MsSince(Clock::time_point from) { return std::chrono::duration<double, std::milli>(Clock::now() - from).count(); }

double Median(std::vector<double> values) {
  if (values.empty()) return -1;
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// One wait: how long it took and when the first window shown after the input came (-1:
// none); failed when the program never reported the end.
struct Wait {
  double ms = -1, progressMs = -1;
  std::string progress;
  bool failed = true;
};

// The photo's box on the screen: the pixels of strong colour in the main window `window`
// below its tool bar and right of its left pane and the draw-tool window beside it (the
// page around the photo is white, the rest of the view grey); empty while it is not shown.
QRect PhotoBox(const QImage& shot, const QRect& window) {
  const QRect area = QRect(window.topLeft() + QPoint(340, 90), window.size() - QSize(350, 180)) & shot.rect();
  int left = shot.width(), top = shot.height(), right = -1, bottom = -1;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(shot.constScanLine(y));
    for (int x = area.left(); x <= area.right(); ++x) {
      const int r = qRed(row[x]), g = qGreen(row[x]), b = qBlue(row[x]);
      if (std::max({r, g, b}) - std::min({r, g, b}) < 90) continue;
      left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
    }
  }
  return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

// One start of the program as a new user on a card with the photo, on its own X server.
class Session {
 public:
  Session(const fs::path& folder, const fs::path& photo) : dir_(folder) {
    fs::create_directories(dir_);
    if (!MakeProgramFolder(kv::test::BinDir(), dir_ / "bin")) {
      Fail("no program folder");
      return;
    }
    log_ = dir_ / "bin" / kLogName;
    card_ = kv::test::SavePhotoCard(dir_, photo);
    if (card_.empty()) {
      Fail("no card: the data are staged by the build target kv_data");
      return;
    }
    env_ = FreshUser(dir_ / "home");
    {
      kv::SettingsStore settings(dir_ / "home" / "config" / "Orlenhaus" / "registry.conf");
      const auto key = kv::ParseKeyPath("Software\\Orlenhaus\\Kolvane Lunavel 2008\\Settings");
      settings.SetInt(key, "PdfOpenPrintout", 0);
      settings.SetString(key, "ImageExportFolder", (dir_ / "Bilder").string());
    }
    x_ = std::make_unique<VirtualDisplay>(1280, 1024, dir_ / "xvfb.txt");
    if (x_->Display().empty()) {
      Fail("no X server could be started");
      return;
    }
    ShowOnDisplay(env_, x_->Display());
    std::string index;
    if (!CSkin(kv::test::BinDir() / "Skins" / "Standard.zip", "standard").ReadEntry("index.xml", index)) {
      Fail("no skin");
      return;
    }
    const auto file = SkinTagRect(index, "<menubutton id=\"1218\"");
    if (!file) {
      Fail("the skin has no file menu");
      return;
    }
    fileMenu_ = file->center();
    ok_ = true;
  }
  ~Session() {
    Kill(pid_);
    x_.reset();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  bool Ok() const { return ok_; }
  const std::string& Why() const { return why_; }
  const fs::path& Log() const { return log_; }

  // The program started on the card; true once the card shows the photo.
  bool Start() {
    pid_ = Spawn({(dir_ / "bin" / "kolvane").string(), "-log", card_.string()}, Environment(env_), dir_ / "out.txt");
    if (!WaitForText(log_, "Edit template group: show group", kWaitMs, Alive())) return Fail("the card did not open");
    // The main window once the splash is gone and the X server shows it.
    const std::string main = WaitForWindowReport(log_, 0, "exposed", "^Fotokarte - Kolvane Lunavel 2008$", kWaitMs, Alive());
    window_ = main.empty() ? QRect() : ShownWindowRect(x_->Display(), main);
    if (window_.isEmpty()) return Fail("no main window");
    // The photo drawn: a box of its shape (3 : 2) that stays the same in two pictures of the
    // screen.
    const fs::path shot = dir_ / "card.png";
    QRect before;
    if (!WaitForScreen(x_->Display(), shot, [&] {
          photo_ = PhotoBox(QImage(QString::fromStdString(shot.string())).convertToFormat(QImage::Format_RGB32), window_);
          const bool same = photo_ == before;
          before = photo_;
          return same && photo_.width() > 30 && std::abs(photo_.width() * 2 - photo_.height() * 3) < photo_.width() / 5;
        }, kWaitMs))
      return Fail("the card shows no photo");
    // A click selects the photo.
    if (ClickAndWaitIdle(x_->Display(), log_, photo_.center().x(), photo_.center().y(), kWaitMs, Alive()).empty())
      return Fail("the click on the photo was never handled");
    return true;
  }

  // `input` done at once, then the wait until `done` holds for the log's text after the
  // mark taken before the input.
  Wait Measure(const std::function<void()>& input, const std::function<bool(std::string_view)>& done,
               const QPoint& aim = QPoint(-1, -1)) {
    Wait wait;
    Aim(aim);
    const size_t mark = TextMark(log_);
    const auto start = Clock::now();
    // xdotool sleeps a tenth of a second after its last click before it ends: the input
    // goes out beside the wait, which starts with it.
    std::thread sending(input);
    // (A message box carries the program's name: it tells the end, it is no progress.)
    const std::regex shown("Window exposed: 0x[0-9a-f]+ \"((?!Kolvane Lunavel 2008\")[^\"\n]*)\"\n");
    wait.failed = !WaitForFileText(
        log_, mark,
        [&](std::string_view said) {
          if (wait.progressMs < 0) {
            std::match_results<std::string_view::const_iterator> m;
            if (std::regex_search(said.begin(), said.end(), m, shown)) {
              wait.progressMs = MsSince(start);
              wait.progress = m[1].str();
            }
          }
          return done(said);
        },
        kWaitMs, Alive());
    wait.ms = MsSince(start);
    sending.join();
    return wait;
  }
  // Whether the log after the mark tells `text` and after it a window "idle".
  static bool IdleAfter(std::string_view said, std::string_view text) {
    const size_t at = text.empty() ? 0 : said.find(text);
    return at != std::string_view::npos && said.find("Window idle: ", at) != std::string_view::npos;
  }

  Wait OpenPictureEditing() {
    Wait wait = Measure([&] { ClickHere(2); },
                        [](std::string_view said) { return IdleAfter(said, "Edit picture group: show group"); },
                        photo_.center());
    pane_ = EffectPaneOf(window_);
    return wait;
  }
  Wait Click(const QPoint& at) {
    return Measure([&] { ClickHere(); },
                   [](std::string_view said) { return IdleAfter(said, {}); }, at);
  }
  // A click on the status bar, which does nothing: what the input and the report cost
  // without the program's work, the floor of every figure.
  Wait Nothing() { return Click(QPoint(window_.center().x(), window_.bottom() - 8)); }
  Wait Sepia() { return Click(pane_.sepia); }
  Wait Take() { return Click(pane_.take); }
  // "Zurück", then "Ja" (Return) to the question: the wait runs from the answer.
  Wait Back() {
    const size_t mark = TextMark(log_);
    ClickAt(x_->Display(), pane_.back.x(), pane_.back.y());
    const std::string question = WaitForWindowReport(log_, mark, "activated", kProgram, kWaitMs, Alive());
    if (question.empty()) return {};
    return Measure([&] { PressIn(x_->Display(), question, "Return"); },
                   [](std::string_view said) { return IdleAfter(said, "picture back on the side after"); });
  }

  // The item of the file menu beginning with `item` chosen, and the dialog titled `title`
  // it opens, once its loop runs: its X id.
  std::string OpenFromFileMenu(const std::string& item, const std::string& title) {
    const size_t mark = TextMark(log_);
    const QPoint menu = window_.topLeft() + fileMenu_;
    ClickAt(x_->Display(), menu.x(), menu.y());
    const auto entry = WaitForControlReport(log_, mark, "", "MenuItem", item + ".*", kWaitMs, Alive());
    const auto at = entry ? ScreenRectOf(x_->Display(), *entry) : std::nullopt;
    if (!at) return {};
    ClickAt(x_->Display(), at->center().x(), at->center().y());
    const std::string dialog = WaitForWindowReport(log_, mark, "idle", title, kWaitMs, Alive());
    if (dialog.empty() || !WaitForReportOfWindow(log_, mark, "exposed", dialog, kWaitMs, Alive())) return {};
    opened_ = mark;
    return dialog;
  }
  // The place on the screen of the control of `dialog` whose text matches `text`.
  std::optional<QRect> ControlOf(const std::string& dialog, const std::string& text) {
    const auto control = WaitForControlReport(log_, opened_, dialog, "\\S+", text, kWaitMs, Alive());
    return control ? ScreenRectOf(x_->Display(), *control) : std::nullopt;
  }
  void CloseDialog(const std::string& dialog) {
    const size_t mark = TextMark(log_);
    PressIn(x_->Display(), dialog, "Escape");
    WaitForReportOfWindow(log_, mark, "hidden", dialog, kWaitMs, Alive());
  }

  // A click on `button` that starts an export: the wait until the program's message after
  // it (the export done) takes input; the message answered "Nein" and `dialog` closed.
  Wait Export(const std::string& dialog, const QRect& button) {
    const size_t mark = TextMark(log_);
    const std::regex told("Window activated: 0x[0-9a-f]+ \"Kolvane Lunavel 2008\"\n");
    Wait wait = Measure([&] { ClickHere(); },
                        [&](std::string_view said) {
                          std::match_results<std::string_view::const_iterator> m;
                          return std::regex_search(said.begin(), said.end(), m, told);
                        },
                        button.center());
    const std::string question = WaitForWindowReport(log_, mark, "activated", kProgram, kWaitMs, Alive());
    if (!question.empty()) {
      const size_t answered = TextMark(log_);
      PressIn(x_->Display(), question, "Escape");
      WaitForReportOfWindow(log_, answered, "hidden", question, kWaitMs, Alive());
    }
    if (!ReportedShown(ReadText(log_), "^" + dialogTitle_ + "$").empty()) CloseDialog(dialog);
    return wait;
  }

  // The program's resident memory in MB; -1 when it cannot be read.
  double ResidentMb() const {
    const std::string status = kv::test::ReadFile("/proc/" + std::to_string(pid_) + "/status");
    const size_t at = status.find("VmRSS:");
    return at == std::string::npos ? -1 : std::atof(status.c_str() + at + 6) / 1024;
  }

  // "PDF Datei...", its "PDF-Export"; `pdf` is then the file written.
  Wait ExportPdf(fs::path* pdf) {
    const std::string dialog = OpenFromFileMenu("PDF Datei", "^PDF Export$");
    const auto button = dialog.empty() ? std::nullopt : ControlOf(dialog, "PDF-Export");
    if (!button) return {};
    const std::set<fs::path> before = PdfsInHome();
    dialogTitle_ = "PDF Export";
    Wait wait = Export(dialog, *button);
    for (const fs::path& file : PdfsInHome())
      if (!before.count(file)) *pdf = file;
    if (pdf->empty() || !WaitForFinishedFile(*pdf, kWaitMs)) wait.failed = true;
    return wait;
  }

  // "Grafik Datei..." at 300 dpi.
  Wait ExportPictures() {
    const std::string dialog = OpenFromFileMenu("Grafik Datei", "^Grafik Export$");
    if (dialog.empty()) return {};
    const auto dpi = ControlOf(dialog, "300 dpi");
    const auto button = ControlOf(dialog, "Grafik Export");
    if (!dpi || !button) return {};
    ClickAndWaitIdle(x_->Display(), log_, dpi->left() + 6, dpi->center().y(), kWaitMs, Alive());
    dialogTitle_ = "Grafik Export";
    return Export(dialog, *button);
  }

  // "Drucken" in the print dialog on the scheduler's queue: the wait until the scheduler
  // holds every job of the card (a prompt to turn the paper answered at once, its wait
  // left out); how long the dialog stayed shown after "Drucken" goes to `dialogMs`.
  Wait Print(const fs::path& accessLog, double* dialogMs, double* aheadMs) {
    const std::string dialog = OpenFromFileMenu("Drucken", "^Drucken\\.\\.\\.$");
    const auto button = dialog.empty() ? std::nullopt : ControlOf(dialog, "Drucken");
    if (!button) return {};
    // While the dialog waits for the user the program renders the side it prints; the
    // time that took after the dialog was ready goes to `aheadMs`. A user's click comes
    // later than that; a click before it would wait for the rest.
    const auto ready = Clock::now();
    *aheadMs = WaitForText(log_, "rendered ahead", kWaitMs, Alive(), opened_) ? MsSince(ready) : -1;
    const size_t received = Received(accessLog);
    const size_t mark = TextMark(log_);
    Wait wait;
    Aim(button->center());
    const auto start = Clock::now();
    // xdotool sleeps a tenth of a second after its click: the click's thread is joined
    // when the wait is over, not before the job is looked for.
    std::jthread sending([&] { ClickHere(); });
    // The dialog's end, then the job; a prompt to turn the paper starts a second one.
    *dialogMs = WaitForReportOfWindow(log_, mark, "hidden", dialog, kWaitMs, Alive()) ? MsSince(start) : -1;
    double waited = 0;
    auto from = start;
    size_t jobs = received;
    for (size_t asked = mark;;) {
      if (!WaitForFileText(
              accessLog, 0, [&](std::string_view) { return Received(accessLog) > jobs; }, kWaitMs, Alive()))
        return wait;
      waited += MsSince(from);
      ++jobs;
      const std::string prompt = WaitForNewWindowReport(log_, asked, "activated", "^Drucken$", {}, 3000, Alive());
      if (prompt.empty()) break;
      asked = TextMark(log_);
      from = Clock::now();
      PressIn(x_->Display(), prompt, "Return");
    }
    wait.ms = waited;
    wait.failed = false;
    return wait;
  }

  // How many documents the scheduler has received whole, by its access log.
  static size_t Received(const fs::path& accessLog) {
    const std::string text = ReadText(accessLog);
    size_t count = 0;
    for (const char* done : {"Print-Job successful", "Send-Document successful"})
      for (size_t at = text.find(done); at != std::string::npos; at = text.find(done, at + 1)) ++count;
    return count;
  }

 private:
  bool Fail(const std::string& why) {
    why_ = why;
    ok_ = false;
    return false;
  }
  std::function<bool()> Alive() const {
    const pid_t pid = pid_;
    return [pid] { return pid > 0 && ::kill(pid, 0) == 0; };
  }
  // Before an input is timed the pointer is taken where it acts (`aim`; for a key, off the
  // windows to the screen's corner), as a user's hand is there before the click: the timed
  // input is then the click alone, not xdotool's wait for the pointer's move.
  void Aim(const QPoint& aim) const {
    const QPoint to = aim.x() < 0 ? QPoint(1279, 1023) : aim;
    RunXdotool(x_->Display(), PointerTo(to.x(), to.y()));
  }
  // The timed click (two for a double click) where `Aim` took the pointer: one xdotool
  // process, which does not ask first where the pointer stands.
  void ClickHere(int clicks = 1) const {
    OutputOf("DISPLAY=" + x_->Display() + " xdotool click " + (clicks > 1 ? "--repeat 2 --delay 80 " : "") + "1 2>&1");
  }
  std::set<fs::path> PdfsInHome() const {
    std::set<fs::path> found;
    std::error_code ec;
    for (const auto& entry : fs::recursive_directory_iterator(dir_ / "home", ec))
      if (entry.path().extension() == ".pdf") found.insert(entry.path());
    return found;
  }

  fs::path dir_, log_, card_;
  std::map<std::string, std::string> env_;
  std::unique_ptr<VirtualDisplay> x_;
  pid_t pid_ = -1;
  QRect window_, photo_;
  QPoint fileMenu_;
  EffectPanePoints pane_;
  size_t opened_ = 0;
  std::string dialogTitle_;
  bool ok_ = false;
  std::string why_;
};

// `lp` handing `file` to the queue: the time until the scheduler holds it.
double LpTime(const fs::path& file, const fs::path& accessLog) {
  const size_t before = Session::Received(accessLog);
  const auto start = Clock::now();
  OutputOf("lp -s -d " + std::string(kv::test::kQueue) + " " + kv::test::Quote(file) + " 2>&1");
  if (!WaitForFileText(
          accessLog, 0, [&](std::string_view) { return Session::Received(accessLog) > before; }, kWaitMs,
          [] { return true; }))
    return -1;
  return MsSince(start);
}

struct Figure {
  const char* name;
  double goal;  // ms, or a ratio to the anchor
  std::vector<Wait> waits;
  std::vector<double> anchors;  // for a ratio
};

void PrintFigures(const std::vector<Figure>& figures) {
  std::printf("\n%-34s %10s %10s %10s %10s %8s  %s\n", "wait (median of the rounds)", "ours ms", "slowest", "goal",
              "anchor ms", "ratio", "first window shown after the input");
  for (const Figure& f : figures) {
    std::vector<double> ms, progress;
    int failed = 0;
    std::string shown;
    for (const Wait& w : f.waits) {
      if (w.failed) {
        ++failed;
        continue;
      }
      ms.push_back(w.ms);
      if (w.progressMs >= 0) {
        progress.push_back(w.progressMs);
        shown = w.progress;
      }
    }
    const double ours = Median(ms);
    const double slowest = ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end());
    char progressText[160] = "none";
    if (!progress.empty())
      std::snprintf(progressText, sizeof progressText, "\"%s\" after %.0f ms (%zu of %zu)", shown.c_str(),
                    Median(progress), progress.size(), ms.size());
    if (failed) std::printf("%-34s FAILED in %d of %zu\n", f.name, failed, f.waits.size());
    if (ms.empty()) continue;
    if (f.anchors.empty()) {
      // Against a time the slowest wait counts.
      std::printf("%-34s %10.0f %10.0f %10.0f %10s %8.2f  %s\n", f.name, ours, slowest, f.goal, "-",
                  f.goal > 0 ? slowest / f.goal : 0.0, progressText);
    } else {
      const double anchor = Median(f.anchors);
      std::printf("%-34s %10.0f %10.0f %9.1fx %10.0f %8.2f  %s\n", f.name, ours, slowest, f.goal, anchor, ours / anchor,
                  progressText);
    }
    std::printf("%-34s", "  each wait:");
    for (double v : ms) std::printf(" %.0f", v);
    std::printf("\n");
  }
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2;
  if (!fs::exists(kv::test::BinDir() / "kolvane")) {
    std::fprintf(stderr, "the program is not built: %s\n", (kv::test::BinDir() / "kolvane").c_str());
    return 1;
  }
  if (!kv::test::HaveScheduler()) {
    std::fprintf(stderr, "%s\n", kv::test::kNoSchedulerReason);
    return 1;
  }
  const std::string loadAtStart = kv::bench::LoadAverage();
  std::printf("making the 24-megapixel photo (once) ...\n");
  const fs::path photo = kv::bench::CameraPhotos("kv_bench_camera_24mp", 1, 6000, 4000).front();
  kv::test::TestQueue queue;
  if (!queue.failure.empty()) {
    std::fprintf(stderr, "no print queue: %s\n", queue.failure.c_str());
    return 1;
  }
  const fs::path accessLog = queue.root.path / "log" / "access_log";

  std::vector<Figure> figures = {
      {"a click that does nothing (floor)", 0, {}, {}},
      {"opening picture editing (dbl-click)", 1000, {}, {}},
      {"\"Sepia\" (preview)", 0, {}, {}},
      {"\"Übernehmen\"", 300, {}, {}},
      {"\"Zurück\" -> \"Ja\"", 0, {}, {}},
      {"\"PDF Datei...\" (the sides)", 3000, {}, {}},
      {"\"Grafik Datei...\" at 300 dpi", 2000, {}, {}},
      {"\"Drucken\" to the job in the queue", 1.5, {}, {}},
      {"print dialog shown after \"Drucken\"", 0, {}, {}},
      {"side rendered ahead (dialog ready ->)", 0, {}, {}},
  };
  int failures = 0;
  for (int round = 0; round < rounds; ++round) {
    std::printf("round %d ...\n", round + 1);
    std::fflush(stdout);
    char pattern[] = "/tmp/kv-photocard-XXXXXX";
    const char* made = ::mkdtemp(pattern);
    if (!made) return 1;
    Session session(fs::path(made) / "run", photo);
    if (!session.Ok() || !session.Start()) {
      std::fprintf(stderr, "round %d: %s\n", round + 1, session.Why().c_str());
      ++failures;
      std::error_code ec;
      fs::remove_all(made, ec);
      continue;
    }
    figures[0].waits.push_back(session.Nothing());
    figures[1].waits.push_back(session.OpenPictureEditing());
    figures[2].waits.push_back(session.Sepia());
    for (int i = 0; i < kSteps; ++i) figures[3].waits.push_back(session.Take());
    figures[4].waits.push_back(session.Back());
    fs::path pdf;
    // What the export leaves with the program waiting on the card (goal: at most 20 MB).
    const double beforeExport = session.ResidentMb();
    figures[5].waits.push_back(session.ExportPdf(&pdf));
    const double afterExport = session.ResidentMb();
    std::printf("  resident on the card %.1f MB, after \"PDF Datei...\" %.1f MB (%+.1f MB, goal at most +20)\n",
                beforeExport, afterExport, afterExport - beforeExport);
    figures[6].waits.push_back(session.ExportPictures());
    double dialogMs = -1, aheadMs = -1;
    Wait printed = session.Print(accessLog, &dialogMs, &aheadMs);
    queue.WaitForJob();
    const double lp = pdf.empty() ? -1 : LpTime(pdf, accessLog);
    queue.WaitForJob();
    if (lp > 0) figures[7].anchors.push_back(lp);
    figures[7].waits.push_back(printed);
    Wait dialog;
    dialog.ms = dialogMs;
    dialog.failed = dialogMs < 0;
    figures[8].waits.push_back(dialog);
    Wait ahead;
    ahead.ms = aheadMs;
    ahead.failed = aheadMs < 0;
    figures[9].waits.push_back(ahead);
    std::printf("  PDF %s (%s pages)\n", pdf.filename().c_str(),
                pdf.empty() ? "no" : kv::test::PdfInfoField(kv::test::Tool("pdfinfo " + kv::test::Quote(pdf)), "Pages").c_str());
    std::error_code ec;
    fs::remove_all(made, ec);
  }
  PrintFigures(figures);
  std::printf("load average at the start: %s, at the end: %s\n", loadAtStart.c_str(), kv::bench::LoadAverage().c_str());
  return failures ? 1 : 0;
}

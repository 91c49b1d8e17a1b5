#include "platform/ui/EventLoop.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QSocketNotifier>
#include <QThread>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/GlobalMemory.h"
#include "platform/ui/WindowCore.h"
#include "platform/ui/Wnd.h"

namespace kv {

namespace {

// Calls the idle handler when the dispatcher is about to sleep, as often as it asks,
// and again only after an event that is neither painting nor a timer arrived.
class IdleDriver : public QObject {
 public:
  explicit IdleDriver(IdleHandler handler) : handler_(std::move(handler)) {
    QCoreApplication::instance()->installEventFilter(this);
    if (QAbstractEventDispatcher* d = QAbstractEventDispatcher::instance())
      connect(d, &QAbstractEventDispatcher::aboutToBlock, this, &IdleDriver::AboutToBlock);
  }
  ~IdleDriver() override {
    if (QCoreApplication::instance()) QCoreApplication::instance()->removeEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::Paint:
      case QEvent::UpdateRequest:
      case QEvent::UpdateLater:
      case QEvent::Timer:
      case QEvent::ZeroTimerEvent:
      case QEvent::DeferredDelete:
        break;
      default:
        if (!inIdle_) {
          armed_ = true;
          count_ = 0;
        }
        break;
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  void AboutToBlock() {
    if (!armed_ || inIdle_ || !handler_) return;
    inIdle_ = true;
    const bool more = handler_(count_++);
    inIdle_ = false;
    if (more) {
      // Another round before sleeping: wake the dispatcher without an event.
      if (QAbstractEventDispatcher* d = QAbstractEventDispatcher::instance()) d->wakeUp();
    } else {
      armed_ = false;
      count_ = 0;
      // The first time the loop has nothing left to do, start-up is over: what it freed
      // goes back to the system instead of staying with the waiting program.
      if (!startUpHeapGiven_) {
        startUpHeapGiven_ = true;
        GiveBackFreedHeap();
      }
    }
  }

  IdleHandler handler_;
  bool armed_ = true;
  bool inIdle_ = false;
  long count_ = 0;
  bool startUpHeapGiven_ = false;
};

SessionEndHandler& EndHandler() {
  static SessionEndHandler handler;
  return handler;
}

// The signals of a session's end reach the event loop through a pipe: a signal handler
// may do nothing but write to it (and set a flag).
int g_signalPipe[2] = {-1, -1};
volatile sig_atomic_t g_sessionEndPending = 0;
bool g_watchedForProcess = false;
constexpr int kSessionSignals[] = {SIGTERM, SIGHUP, SIGINT};

void OnSessionSignal(int) {
  const int saved = errno;
  g_sessionEndPending = 1;
  const char byte = 1;
  [[maybe_unused]] const ssize_t n = ::write(g_signalPipe[1], &byte, 1);
  errno = saved;
}

bool OpenSignalPipe() { return g_signalPipe[0] >= 0 || ::pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) == 0; }

void CatchSessionSignals(struct sigaction* previous) {
  for (size_t i = 0; i < std::size(kSessionSignals); ++i) {
    struct sigaction action {};
    action.sa_handler = OnSessionSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(kSessionSignals[i], &action, previous ? &previous[i] : nullptr);
  }
}

void EndSession() {
  if (EndHandler())
    EndHandler()();
  else
    QuitUiEventLoop(0);
}

// RunUiEventLoop calls that run.
int g_eventLoops = 0;
// A signal read while no event loop ran: the next loop ends the session at once.
bool g_sessionEndOwed = false;

// Reads the signal pipe on the user-interface thread from the first event or modal loop
// on. Each signal ends the modal loops that run (a dialog waiting for its answer would
// hold up the end for ever), and then, inside the event loop, the session; outside it
// start-up and shut-down look at SessionEndPending themselves.
void WatchSignalPipe() {
  static QPointer<QSocketNotifier> notifier;
  if (notifier || !QCoreApplication::instance() || !OpenSignalPipe()) return;
  notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
  QObject::connect(notifier.data(), &QSocketNotifier::activated, [] {
    char bytes[16];
    for (ssize_t n; (n = ::read(g_signalPipe[0], bytes, sizeof bytes)) > 0;)
      for (ssize_t i = 0; i < n; ++i) {
        ui::EndModalLoops();
        if (g_eventLoops > 0)
          EndSession();
        else
          g_sessionEndOwed = true;
      }
  });
}

// Hands the signals to the running event loop; catches them for the loop's time unless
// the program catches them for its whole life.
class SessionWatch {
 public:
  SessionWatch() {
    ++g_eventLoops;
    if (!OpenSignalPipe()) return;
    WatchSignalPipe();
    if (g_sessionEndOwed) {
      // Back into the pipe, where the loop finds it as soon as it runs.
      g_sessionEndOwed = false;
      const char byte = 1;
      [[maybe_unused]] const ssize_t n = ::write(g_signalPipe[1], &byte, 1);
    }
    if (!g_watchedForProcess) {
      CatchSessionSignals(previous_);
      installed_ = true;
    }
  }
  ~SessionWatch() {
    --g_eventLoops;
    if (installed_)
      for (size_t i = 0; i < std::size(kSessionSignals); ++i) ::sigaction(kSessionSignals[i], &previous_[i], nullptr);
  }
  SessionWatch(const SessionWatch&) = delete;
  SessionWatch& operator=(const SessionWatch&) = delete;

 private:
  struct sigaction previous_[std::size(kSessionSignals)] {};
  bool installed_ = false;
};

bool ConnectsUnix(const std::string& path, bool abstract) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const size_t offset = abstract ? 1 : 0;
  if (path.size() + offset >= sizeof address.sun_path) {
    ::close(fd);
    return false;
  }
  std::memcpy(address.sun_path + offset, path.data(), path.size());
  const socklen_t length = socklen_t(offsetof(sockaddr_un, sun_path) + offset + path.size() + (abstract ? 0 : 1));
  const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), length) == 0;
  ::close(fd);
  return ok;
}

bool ConnectsTcp(const std::string& host, int port) {
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) return false;
  bool ok = false;
  for (addrinfo* a = found; a && !ok; a = a->ai_next) {
    const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) continue;
    ok = ::connect(fd, a->ai_addr, a->ai_addrlen) == 0;
    ::close(fd);
  }
  ::freeaddrinfo(found);
  return ok;
}

// "[host]:display[.screen]" (host may be "unix"); false for anything else.
bool XDisplayAnswers(const std::string& name) {
  const size_t colon = name.rfind(':');
  if (colon == std::string::npos) return false;
  const std::string host = name.substr(0, colon);
  const std::string rest = name.substr(colon + 1);
  char* end = nullptr;
  const long number = std::strtol(rest.c_str(), &end, 10);
  if (end == rest.c_str() || number < 0 || number > 65535 - 6000) return false;
  if (host.empty() || host == "unix") {
    const std::string socket = "/tmp/.X11-unix/X" + std::to_string(number);
    return ConnectsUnix(socket, true) || ConnectsUnix(socket, false);
  }
  if (host.front() == '/') return ConnectsUnix(name.substr(0, colon), false);  // launchd-style path
  return ConnectsTcp(host, 6000 + int(number));
}

}  // namespace

int RunUiEventLoop(IdleHandler onIdle) {
  EnsureUiApplication();
  QApplication::setQuitOnLastWindowClosed(false);
  IdleDriver driver(std::move(onIdle));
  SessionWatch session;
  // A signal of the start-up waits in the pipe: the notifier reports it at once.
  ui::SetServingOtherThreads(true);
  const int code = QApplication::exec();
  // Nobody handles messages of other threads any more.
  ui::SetServingOtherThreads(false);
  return code;
}

void QuitUiEventLoop(int exitCode) {
  // With no loop running on the user-interface thread there is nothing to end; asking the
  // application to quit then would make every later dialog's loop end at once.
  QCoreApplication* app = QCoreApplication::instance();
  if (app && QThread::currentThread() == app->thread() && QThread::currentThread()->loopLevel() == 0) return;
  QCoreApplication::exit(exitCode);
}

void SetSessionEndHandler(SessionEndHandler handler) { EndHandler() = std::move(handler); }

void WatchSessionEnd() {
  if (g_watchedForProcess || !OpenSignalPipe()) return;
  CatchSessionSignals(nullptr);
  g_watchedForProcess = true;
}

bool SessionEndPending() { return g_sessionEndPending != 0; }

bool SessionEnded() { return g_watchedForProcess && g_sessionEndPending != 0; }

void ui::WatchSessionEndInModalLoops() {
  if (g_watchedForProcess || g_eventLoops > 0) WatchSignalPipe();
}

bool DisplayAvailable(std::string* reason) {
  auto fail = [&](const char* text) {
    if (reason) *reason = text;
    return false;
  };
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  if (platform && *platform && std::strncmp(platform, "xcb", 3) != 0) return true;
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if (wayland && *wayland && !platform) return true;
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) return fail("Es ist keine grafische Anzeige eingestellt (DISPLAY ist leer).");
  if (!XDisplayAnswers(display)) return fail("Die grafische Anzeige antwortet nicht.");
  return true;
}

}  // namespace kv

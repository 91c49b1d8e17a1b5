/*
 * A thread waits on two descriptors: an inotify watch on the folder and an eventfd that Stop
 * writes to end the wait. Each batch read is folded into at most one report of each kind and
 * posted to the user-interface thread. The posted closures hold the callback weakly, so reports
 * still queued when Stop resets it do nothing.
 */
#include "ui/FolderWatch.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "platform/ui/UiThread.h"

namespace {

// IN_ONLYDIR is no event: it makes adding the watch fail for a path that is not a folder. Writes
// to a file's contents are not watched.
constexpr uint32_t kWatchedChanges =
    IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

void PostFolderReport(const std::weak_ptr<CFolderWatch::Callback>& target, CFolderWatch::Report report) {
  kv::PostToUiThread([target, report] {
    if (const std::shared_ptr<CFolderWatch::Callback> callback = target.lock()) (*callback)(report);
  });
}

// Waits for changes until `wake` is written or the folder itself goes.
void WatchFolderChanges(int notify, int wake, std::weak_ptr<CFolderWatch::Callback> target) {
  alignas(inotify_event) char buffer[8192];
  for (;;) {
    pollfd fds[2] = {{notify, POLLIN, 0}, {wake, POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    // Checked before the changes, so a stop wins over events still waiting.
    if (fds[1].revents) return;
    const ssize_t length = read(notify, buffer, sizeof buffer);
    if (length <= 0) {
      if (length < 0 && errno == EINTR) continue;
      return;
    }
    bool folders = false, files = false, gone = false;
    // Records vary in length: a 16-byte header, then len bytes of name, so len 16 makes a step of
    // 32.
    for (ssize_t at = 0; at + ssize_t(sizeof(inotify_event)) <= length;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      // IN_IGNORED means the kernel has dropped the watch. An overflow lost events of unknown
      // kind, so both reports are due.
      if (event->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED)) gone = true;
      else if (event->mask & IN_Q_OVERFLOW) folders = files = true;
      else if (event->mask & IN_ISDIR) folders = true;
      else files = true;
      at += ssize_t(sizeof(inotify_event)) + ssize_t(event->len);
    }
    if (folders) PostFolderReport(target, CFolderWatch::kFolders);
    // A folder that went lists no more files: the report lets the dialog find that out.
    if (files || gone) PostFolderReport(target, CFolderWatch::kFiles);
    // The thread ends by itself here, yet IsActive stays true until Stop joins it.
    if (gone) return;
  }
}

}  // namespace

bool CFolderWatch::Start(const std::string& folder, Callback callback) {
  Stop();
  notify_ = inotify_init1(IN_CLOEXEC);
  wake_ = eventfd(0, EFD_CLOEXEC);
  if (notify_ < 0 || wake_ < 0 || inotify_add_watch(notify_, folder.c_str(), kWatchedChanges) < 0) {
    // Closes whichever descriptor did open.
    Stop();
    return false;
  }
  callback_ = std::make_shared<Callback>(std::move(callback));
  thread_ = std::thread(WatchFolderChanges, notify_, wake_, std::weak_ptr<Callback>(callback_));
  return true;
}

void CFolderWatch::Stop() {
  callback_.reset();
  if (thread_.joinable()) {
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = write(wake_, &one, sizeof one);
    thread_.join();
  }
  // Closed only once the thread has left its wait.
  if (notify_ >= 0) close(notify_);
  if (wake_ >= 0) close(wake_);
  notify_ = wake_ = -1;
}

#pragma once
// Watches one folder, not its subfolders, for names that come, go or change. Reports
// reach the callback on the user-interface thread: kFolders when a subfolder did,
// kFiles when a file did (a burst of changes gives one report of each kind). Nothing is
// reported once Stop has returned.
#include <functional>
#include <memory>
#include <string>
#include <thread>

class CFolderWatch {
 public:
  enum Report : int { kFolders = 0, kFiles = 1 };
  using Callback = std::function<void(Report)>;

  CFolderWatch() = default;
  ~CFolderWatch() { Stop(); }
  CFolderWatch(const CFolderWatch&) = delete;
  CFolderWatch& operator=(const CFolderWatch&) = delete;

  // Ends a running watch first. False when the folder cannot be watched.
  bool Start(const std::string& folder, Callback callback);
  void Stop();
  bool IsActive() const { return thread_.joinable(); }

 private:
  int notify_ = -1;
  int wake_ = -1;
  std::thread thread_;
  // Reports queued for the user-interface thread hold this weakly, so stopping drops them.
  std::shared_ptr<Callback> callback_;
};

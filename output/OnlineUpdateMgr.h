#pragma once
// Word of program updates. At start-up the manager asks the update service for the date
// of its update-information file (profile "Settings" / "onlineupdatefile"); when the
// server's copy is newer than the one kept in the user's data folder ("onlineupdate.dat")
// or none is kept, the file is fetched as that copy (only kept, never run or opened) and,
// once the main window shows, the user is asked once whether to open the update page.
// "Online-Update..." opens the update page, whose address is the profile's "webupdate"
// with the installation's name, the program version and a language code filled in.
// Addresses are HTTPS (plain HTTP only to this machine); nothing personal is sent.
#include <atomic>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "foundation/Event.h"

class COnlineUpdateMgr {
 public:
  static constexpr const char* kSessionName = "Kolvane Lunavel 2008";
  static constexpr const char* kLocalFileName = "onlineupdate.dat";
  static constexpr unsigned kTimeoutMs = 7500;
  // The longest the whole check may take, both requests together; a server that keeps
  // sending a byte now and then never reaches the silence time-out above.
  static constexpr unsigned kDeadlineMs = 20000;

  // Registers the object as g_pOnlineUpdateMgr; the copy lives in `dataFolder` (the
  // user's data folder when empty).
  explicit COnlineUpdateMgr(const std::filesystem::path& dataFolder = {});
  // Ends a running check at once and waits for its thread.
  ~COnlineUpdateMgr();
  COnlineUpdateMgr(const COnlineUpdateMgr&) = delete;
  COnlineUpdateMgr& operator=(const COnlineUpdateMgr&) = delete;

  // Reads the two addresses from the profile.
  bool LoadSettings();
  // The start-up request: true when the server answered (below 400). A newer file is
  // stored and marked for the question.
  bool CheckForUpdate();
  // Runs CheckForUpdate on a thread of its own, so that nothing waits for the server;
  // `finished` is called on that thread when the check is over. One check at a time:
  // false when one runs already.
  bool StartCheckForUpdate(std::function<void()> finished);
  // Whether a check started by StartCheckForUpdate is over (or none was started).
  bool IsCheckFinished() const { return !m_bChecking; }
  // Whether a newer file came and the user was not asked yet.
  bool HasNews() const { return m_bNews; }
  // Asks once (when there is news) whether to open the update page.
  void AskAboutNews();
  // Opens the update page in the browser; false (and nothing opened) without a format or
  // with one that is not exactly "%s", "%s", "%d" in this order, and when the browser
  // does not start (then message 31307).
  bool OpenWebUpdatePage();
  // Whether the settings name an update page to open.
  bool HasWebUpdatePage() const { return !m_strWebUpdate.empty(); }

  // Accepted addresses: https, or http to the loopback host.
  static bool IsAllowedAddress(const std::string& url);
  // The Last-Modified text ("Mon, 14 Dec 2026 23:00:00 GMT") as a time; -1 when unreadable.
  static std::time_t ParseLastModified(const std::string& text);
  // The page address of `format` with the three values; empty when the format is refused.
  static std::string FormatPageAddress(const std::string& format, const std::string& name,
                                       const std::string& version, int code);

  std::filesystem::path LocalFile() const { return m_dataFolder / kLocalFileName; }

 private:
  std::filesystem::path m_dataFolder;
  std::string m_strInfoUrl;
  std::string m_strWebUpdate;
  std::atomic<bool> m_bNews{false};
  std::atomic<bool> m_bChecking{false};
  // Set at shut-down: ends the request of a running check.
  kv::Event m_stop;
  std::thread m_checker;
};

extern COnlineUpdateMgr* g_pOnlineUpdateMgr;

/*
 * Finds out whether a file on a server is newer than the local copy, fetches it and then offers to
 * open the update page. LoadSettings supplies both addresses and has to come before a check.
 * StartCheckForUpdate runs CheckForUpdate on its own thread, which reports news only through the
 * flag m_bNews; AskAboutNews picks that up later and shows the question.
 */
#include "output/OnlineUpdateMgr.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <system_error>

#include "foundation/HttpDownload.h"
#include "foundation/StringHelpers.h"
#include "foundation/WebAddress.h"
#include "platform/AtomicFile.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/Settings.h"
#include "platform/ui/Shell.h"
#include "platform/StringTable.h"
#include "platform/Text.h"

COnlineUpdateMgr* g_pOnlineUpdateMgr = nullptr;

namespace {

constexpr std::string_view kSection = "Settings";
constexpr unsigned kStrUpdateQuestion = 31308;
// What the page address carries: the program, its version and the language of its texts.
constexpr char kInstallationName[] = "Kolvane";
constexpr char kProgramVersion[] = "4.0";
constexpr int kLanguageCode = 49;

const kv::StringEntry kUpdateTexts[] = {
    {kStrUpdateQuestion,
     "Für Kolvane gibt es Neuigkeiten zum Online-Update.\n\nMöchten Sie die Update-Seite jetzt im Browser öffnen?"},
};
const kv::StringRegistrar kUpdateTextRegistrar(kUpdateTexts);

bool IsLoopbackHost(const std::string& host) {
  return host == "127.0.0.1" || host == "localhost" || host == "[::1]";
}

}  // namespace

COnlineUpdateMgr::COnlineUpdateMgr(const std::filesystem::path& dataFolder)
    : m_dataFolder(dataFolder.empty() ? kv::UserDataFolder() : dataFolder) {
  g_pOnlineUpdateMgr = this;
}

COnlineUpdateMgr::~COnlineUpdateMgr() {
  // Set before the join, since the grabber of a running check holds this event. The thread uses
  // members of this object, so it must have ended before they are destroyed.
  m_stop.Set();
  if (m_checker.joinable()) m_checker.join();
  if (g_pOnlineUpdateMgr == this) g_pOnlineUpdateMgr = nullptr;
}

bool COnlineUpdateMgr::LoadSettings() {
  kv::SettingsStore& store = kv::SettingsStore::Instance();
  m_strInfoUrl = store.GetProfileString(kSection, "onlineupdatefile");
  m_strWebUpdate = store.GetProfileString(kSection, "webupdate");
  return true;
}

bool COnlineUpdateMgr::IsAllowedAddress(const std::string& url) {
  const std::string lower = kv::ToLower(url);
  // The bare scheme is 8 characters long, so something has to follow it.
  if (lower.rfind("https://", 0) == 0) return lower.size() > 8;
  if (lower.rfind("http://", 0) != 0) return false;
  // The host ends at the path, the port or the query; user names are not accepted.
  const std::string rest = lower.substr(7);
  // Without this test "localhost:80@host" would be cut at the colon and pass as "localhost". When
  // there is no slash, find gives npos and any '@' counts.
  if (rest.find('@') != std::string::npos && rest.find('@') < rest.find('/')) return false;
  std::string host = rest.substr(0, rest.find_first_of("/?#"));
  if (host.rfind("[", 0) == 0) {
    // The brackets stay on, as the loopback comparison expects them. Without a closing one, npos +
    // 1 is 0 and the host becomes empty, which is refused.
    host = host.substr(0, host.find(']') + 1);
  } else {
    host = host.substr(0, host.find(':'));
  }
  return IsLoopbackHost(host);
}

// Gives -1 for a text it can't use. "Thu, 01 Jan 1970 00:01:00 GMT" fills all seven fields and
// gives 60; the zone at the end is not read.
std::time_t COnlineUpdateMgr::ParseLastModified(const std::string& text) {
  char weekday[16] = {}, month[16] = {};
  int day = 0, year = 0, hour = 0, minute = 0, second = 0;
  if (std::sscanf(text.c_str(), "%15s %d %15s %d %d:%d:%d", weekday, &day, month, &year, &hour, &minute, &second) !=
      7)
    return -1;
  const int monthNumber = MonthFromName(month);
  if (monthNumber < 1 || monthNumber > 12 || day < 1 || day > 31 || year < 1970 || hour > 23 || minute > 59 ||
      second > 60)
    return -1;
  std::tm parts{};
  // tm counts years from 1900 and months from 0, so January 1970 is 70 and 0.
  parts.tm_year = year - 1900;
  parts.tm_mon = monthNumber - 1;
  parts.tm_mday = day;
  parts.tm_hour = hour;
  parts.tm_min = minute;
  parts.tm_sec = second;
  return ::timegm(&parts);  // servers state GMT
}

std::string COnlineUpdateMgr::FormatPageAddress(const std::string& format, const std::string& name,
                                                const std::string& version, int code) {
  // Exactly the three values in this order; any other conversion would read what is
  // not there.
  std::string kinds;
  // Collects the conversion letters: "n=%s&v=%s&l=%d" gives "ssd" and passes. "%%" adds nothing, a
  // lone '%' at the end is refused, and "%5d" fails because it yields '5'.
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') continue;
    if (i + 1 >= format.size()) return {};
    const char kind = format[++i];
    if (kind != '%') kinds += kind;
  }
  if (kinds != "ssd") return {};
  return FillWebAddress(format, {name, version, std::to_string(code)});
}

bool COnlineUpdateMgr::StartCheckForUpdate(std::function<void()> finished) {
  // The exchange tests and sets in one step, so of two simultaneous calls only one starts a check.
  if (m_bChecking.exchange(true)) return false;
  // A finished thread stays joinable until joined, and assigning over a joinable std::thread ends
  // the program.
  if (m_checker.joinable()) m_checker.join();
  m_checker = std::thread([this, finished = std::move(finished)] {
    CheckForUpdate();
    m_bChecking = false;
    // Runs on the checker thread, so it must not start another check: that would join the thread
    // it is running on.
    if (finished) finished();
  });
  return true;
}

// False means there is no usable address or answer. True says only that the server answered, even
// if the download or the writing fails afterwards.
bool COnlineUpdateMgr::CheckForUpdate() {
  if (m_strInfoUrl.empty() || !IsAllowedAddress(m_strInfoUrl)) return false;
  const auto started = std::chrono::steady_clock::now();
  CPageGrabber grabber;
  grabber.SetTimeout(kTimeoutMs);
  grabber.SetDeadline(kDeadlineMs);
  grabber.SetReload(true);
  grabber.SetStopEvent(&m_stop);
  std::string lastModified;
  uint64_t length = 0;
  uint32_t status = 0;
  if (!grabber.GetPageInfo(m_strInfoUrl, lastModified, length, status, kSessionName, nullptr) || status > 399)
    return false;
  const std::time_t serverTime = ParseLastModified(lastModified);
  const std::filesystem::path local = LocalFile();
  struct stat info {};
  const bool haveLocal = ::stat(local.c_str(), &info) == 0;
  // With a copy dated 1000, a server date of 1000 ends here and 1060 goes on. An unreadable date
  // counts as no news once a copy exists.
  if (haveLocal && (serverTime < 0 || serverTime <= info.st_mtime)) return true;
  // Newer, or nothing kept yet: the file becomes the copy, dated as the server's.
  // The download gets what is left of the check's time.
  const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
  // Also keeps the unsigned subtraction below from wrapping round.
  if (spent.count() >= static_cast<long long>(kDeadlineMs)) return true;
  grabber.SetDeadline(kDeadlineMs - static_cast<unsigned>(spent.count()));
  std::string body;
  if (!grabber.GetPage(m_strInfoUrl, body, kSessionName, nullptr) || grabber.GetStatusCode() > 399) return true;
  std::error_code error;
  // The error is not looked at: without the folder the write below fails and no news is reported.
  std::filesystem::create_directories(m_dataFolder, error);
  if (!kv::WriteFileAtomically(local, body)) return true;
  if (serverTime >= 0) {
    // The next check compares against this date, so an unchanged server file is not fetched again.
    const struct timespec times[2] = {{serverTime, 0}, {serverTime, 0}};
    ::utimensat(AT_FDCWD, local.c_str(), times, 0);
  }
  m_bNews = true;
  return true;
}

void COnlineUpdateMgr::AskAboutNews() {
  // Clears the flag while reading it, so each piece of news is asked about once, whatever the
  // answer.
  if (!m_bNews.exchange(false)) return;
  if (kv::ShowMessage(kStrUpdateQuestion, kv::MB_YESNO | kv::MB_ICONQUESTION) == kv::IDYES) OpenWebUpdatePage();
}

bool COnlineUpdateMgr::OpenWebUpdatePage() {
  if (m_strWebUpdate.empty()) return false;
  const std::string address = FormatPageAddress(m_strWebUpdate, kInstallationName, kProgramVersion, kLanguageCode);
  // Tests the filled-in address, as that is the one opened; it is empty when the format was
  // refused.
  if (address.empty() || !IsAllowedAddress(address)) return false;
  // As with ShellExecute, only a result above 32 means success.
  if (kv::OpenAddress(address) > 32) return true;
  kv::ShowMessage(kIdsBrowserFailed, kv::MB_OK | kv::MB_ICONERROR);
  return false;
}

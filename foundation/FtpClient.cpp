/*
 * Runs blocking FTP operations for one server through a single libcurl easy handle. Connect
 * creates the handle and proves the login with a request for the root folder; later operations
 * reset the handle's options, set their own and finish in Perform, which adds the login, TLS and
 * timeout options and maps the outcome to a result code. The current folder is kept here and used
 * by GetDirInfo, while the other operations send paths from the root. Nothing is locked, so a
 * client must not be used by two threads at once.
 */
#include "foundation/FtpClient.h"

#include <string.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "foundation/CurlLibrary.h"
#include "platform/RegularFile.h"

namespace {

CURL* Easy(void* handle) { return static_cast<CURL*>(handle); }

// A CR, LF or NUL would end the FTP command and start another one.
bool IsSafeText(const std::string& text) { return text.find_first_of(std::string("\r\n\0", 3)) == std::string::npos; }

// Host names and addresses only: nothing that could add a user, a path or a port.
bool IsSafeHost(const std::string& host) {
  if (host.empty()) return false;
  // The colon is let through for IPv6 addresses, which Address puts in brackets. The characters
  // are unsigned because isalnum is undefined for negative values.
  for (unsigned char c : host)
    if (!(std::isalnum(c) || c == '.' || c == '-' || c == '_' || c == ':')) return false;
  return true;
}

// One flag for the whole process, shared by all clients. While it is true, even "localhost" counts
// as remote and Perform insists on TLS.
bool& ThisMachineIsRemote() {
  static bool remote = false;
  return remote;
}

// Whether the host is this machine, to which a password may go without TLS.
bool IsThisMachine(const std::string& host) {
  if (ThisMachineIsRemote()) return false;
  return host == "localhost" || host == "::1" || host.rfind("127.", 0) == 0;
}

// "/a//b/" -> "/a/b"; the root stays "/".
std::string NormalPath(const std::string& path) {
  // Starting with "/" makes every result absolute: "a/b" becomes "/a/b" and an empty path becomes
  // "/".
  std::string out = "/";
  for (char c : path) {
    if (c == '/' && out.back() == '/') continue;
    out += c;
  }
  if (out.size() > 1 && out.back() == '/') out.pop_back();
  return out;
}

// Takes one path segment at a time, since a slash inside it would be encoded too: "a b" becomes
// "a%20b". The text belongs to libcurl and must go back through its own free.
std::string PercentEncoded(CURL* h, const std::string& segment) {
  std::string out;
  if (char* e = kv::Curl()->easy_escape(h, segment.c_str(), int(segment.size()))) {
    out = e;
    kv::Curl()->free(e);
  }
  return out;
}

// Failures to reach the server, including a certificate that does not verify, share one code.
// Whatever is not named here becomes kRefused, among it the missing-file error that GetDirInfo
// looks at again.
int ResultOf(CURLcode code) {
  switch (code) {
    case CURLE_OK: return CUT_FTPClient::kOk;
    case CURLE_OPERATION_TIMEDOUT: return CUT_FTPClient::kTimedOut;
    case CURLE_LOGIN_DENIED: return CUT_FTPClient::kLoginRefused;
    case CURLE_USE_SSL_FAILED: return CUT_FTPClient::kNoTls;
    case CURLE_URL_MALFORMAT: return CUT_FTPClient::kBadAddress;
    case CURLE_READ_ERROR: return CUT_FTPClient::kLocalFile;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_GOT_NOTHING:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_FTP_ACCEPT_FAILED:
    case CURLE_FTP_CANT_GET_HOST:
    case CURLE_FTP_WEIRD_PASV_REPLY:
    case CURLE_FTP_WEIRD_227_FORMAT: return CUT_FTPClient::kCannotConnect;
    default: return CUT_FTPClient::kRefused;
  }
}

// Must report the full byte count, as libcurl aborts a transfer when less is taken. Without this
// callback libcurl would write the data to standard output.
size_t DiscardBody(char*, size_t size, size_t count, void*) { return size * count; }

// Carries GetDirInfo's local vector to the callback, so it is valid only while that method runs.
struct Listing {
  std::vector<CUT_FTPClient::DirEntry>* entries;
};

// libcurl calls this for each match of the wildcard before it would fetch the file.
long OnListedEntry(const void* info, void* data, int) {
  const auto* file = static_cast<const curl_fileinfo*>(info);
  auto* listing = static_cast<Listing*>(data);
  if (file && file->filename)
    listing->entries->push_back({file->filename, file->filetype == CURLFILETYPE_DIRECTORY});
  return CURL_CHUNK_BGN_FUNC_SKIP;  // the names only: nothing is downloaded
}

long OnEntryEnd(void*) { return CURL_CHUNK_END_FUNC_OK; }

}  // namespace

CUT_FTPClient::CUT_FTPClient() = default;

CUT_FTPClient::~CUT_FTPClient() { Close(); }

void CUT_FTPClient::SetTimeouts(long connectSeconds, long responseSeconds) {
  connectSeconds_ = connectSeconds;
  responseSeconds_ = responseSeconds;
}

std::string CUT_FTPClient::Address(const std::string& path, bool folder) const {
  // "/%2F" starts at the server's root, not at the login folder.
  std::string url = "ftp://" + (host_.find(':') != std::string::npos ? "[" + host_ + "]" : host_) + "/%2F";
  const std::string normal = NormalPath(path);
  size_t start = 1;
  while (start < normal.size()) {
    size_t end = normal.find('/', start);
    if (end == std::string::npos) end = normal.size();
    url += "/" + PercentEncoded(Easy(handle_), normal.substr(start, end - start));
    start = end + 1;
  }
  // The closing slash tells libcurl that the last segment is a folder to enter, not a file.
  if (folder) url += "/";
  return url;
}

// Must be the last step of an operation, after its own options. The options here are set on each
// call because easy_reset clears them, while the connection survives.
int CUT_FTPClient::Perform() {
  CURL* h = Easy(handle_);
  // Limits the handle to plain "ftp" addresses; encryption is then negotiated on that connection
  // by the option below.
  kv::Curl()->easy_setopt(h, CURLOPT_PROTOCOLS_STR, "ftp");
  kv::Curl()->easy_setopt(h, CURLOPT_PORT, long(port_));
  kv::Curl()->easy_setopt(h, CURLOPT_USERNAME, user_.c_str());
  kv::Curl()->easy_setopt(h, CURLOPT_PASSWORD, password_.c_str());
  // The password goes only over TLS, or to a server on this machine.
  kv::Curl()->easy_setopt(h, CURLOPT_USE_SSL, long(IsThisMachine(host_) ? CURLUSESSL_TRY : CURLUSESSL_ALL));
  kv::Curl()->easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
  // The value 2 demands that the certificate be issued for the host being addressed.
  kv::Curl()->easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
  if (const char* bundle = std::getenv("SSL_CERT_FILE"); bundle && *bundle) kv::Curl()->easy_setopt(h, CURLOPT_CAINFO, bundle);
  kv::Curl()->easy_setopt(h, CURLOPT_CONNECTTIMEOUT, connectSeconds_);
  kv::Curl()->easy_setopt(h, CURLOPT_SERVER_RESPONSE_TIMEOUT, responseSeconds_);
  // A data channel that stalls ends the transfer as well.
  kv::Curl()->easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
  // With the default of 30, a transfer averaging under 1 byte per second for 30 seconds ends as
  // kTimedOut.
  kv::Curl()->easy_setopt(h, CURLOPT_LOW_SPEED_TIME, responseSeconds_);
  // Keeps libcurl from using signals for its timeouts, which would disturb a program with several
  // threads.
  kv::Curl()->easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  kv::Curl()->easy_setopt(h, CURLOPT_WRITEFUNCTION, DiscardBody);
  return ResultOf(kv::Curl()->easy_perform(h));
}

// The old connection is closed first, so it is gone even when the new arguments are refused.
int CUT_FTPClient::Connect(const std::string& host, int port, const std::string& user, const std::string& password) {
  Close();
  if (!IsSafeHost(host) || port <= 0 || port > 65535) return kBadAddress;
  if (!IsSafeText(user) || !IsSafeText(password)) return kBadName;
  const kv::CurlLibrary* curl = kv::Curl();
  // A missing library leaves the handle null. The other methods call through kv::Curl() unchecked,
  // relying on a handle existing only when the library was there.
  handle_ = curl ? curl->easy_init() : nullptr;
  if (!handle_) return kCannotConnect;
  host_ = host;
  port_ = port;
  user_ = user;
  password_ = password;
  // Address reads host_ and handle_, so both are assigned above. libcurl copies the string, which
  // lets the temporary end here.
  kv::Curl()->easy_setopt(Easy(handle_), CURLOPT_URL, Address("/", true).c_str());
  // No listing is transferred; logging in and entering the root is enough to test the connection.
  kv::Curl()->easy_setopt(Easy(handle_), CURLOPT_NOBODY, 1L);
  const int result = Perform();
  if (result != kOk) {
    Close();
    return result;
  }
  // Set only here and cleared only by Close; a later operation that fails leaves it true.
  connected_ = true;
  currentDir_ = "/";
  return kOk;
}

void CUT_FTPClient::Close() {
  if (handle_) kv::Curl()->easy_cleanup(Easy(handle_));
  handle_ = nullptr;
  connected_ = false;
  // Overwrites the characters before clear(), which only sets the length to 0 and may leave them
  // in memory. Unlike memset, this call is not optimised away.
  explicit_bzero(password_.data(), password_.size());
  password_.clear();
  entries_.clear();
  currentDir_ = "/";
}

int CUT_FTPClient::ChDir(const std::string& path) {
  if (!connected_) return kNotConnected;
  if (!IsSafeText(path)) return kBadName;
  CURL* h = Easy(handle_);
  kv::Curl()->easy_reset(h);  // keeps the connection
  kv::Curl()->easy_setopt(h, CURLOPT_URL, Address(path, true).c_str());
  kv::Curl()->easy_setopt(h, CURLOPT_NOBODY, 1L);
  const int result = Perform();
  // Changed only on success, so after a refusal the previous folder stays current.
  if (result == kOk) currentDir_ = NormalPath(path);
  return result;
}

int CUT_FTPClient::GetDirInfo() {
  entries_.clear();
  if (!connected_) return kNotConnected;
  CURL* h = Easy(handle_);
  kv::Curl()->easy_reset(h);
  // Entries collect here and move to entries_ only on success; a listing that breaks off leaves
  // the client with none, not with some.
  std::vector<DirEntry> entries;
  Listing listing{&entries};
  // The star is added after encoding, since Address would turn it into "%2A" and it would no
  // longer be a wildcard.
  kv::Curl()->easy_setopt(h, CURLOPT_URL, (Address(currentDir_, true) + "*").c_str());
  kv::Curl()->easy_setopt(h, CURLOPT_WILDCARDMATCH, 1L);
  kv::Curl()->easy_setopt(h, CURLOPT_CHUNK_BGN_FUNCTION, OnListedEntry);
  kv::Curl()->easy_setopt(h, CURLOPT_CHUNK_END_FUNCTION, OnEntryEnd);
  kv::Curl()->easy_setopt(h, CURLOPT_CHUNK_DATA, &listing);
  int result = Perform();
  // An empty folder matches nothing, which libcurl reports as a missing file.
  if (result == kRefused && entries.empty()) {
    long code = 0;
    kv::Curl()->easy_getinfo(h, CURLINFO_RESPONSE_CODE, &code);
    // FTP replies from 400 up are errors. An empty folder whose last reply is 226 becomes kOk with
    // no entries, while a 550 stays kRefused.
    if (code < 400) result = kOk;
  }
  if (result == kOk) entries_ = std::move(entries);
  return result;
}

bool CUT_FTPClient::GetDirEntry(int index, DirEntry& entry) const {
  if (index < 0 || index >= int(entries_.size())) return false;
  entry = entries_[size_t(index)];
  return true;
}

int CUT_FTPClient::Quote(const std::vector<std::string>& commands) {
  if (!connected_) return kNotConnected;
  // All commands are checked before the first is sent, so a bad one cannot leave the sequence half
  // done.
  for (const std::string& c : commands)
    if (!IsSafeText(c)) return kBadName;
  CURL* h = Easy(handle_);
  kv::Curl()->easy_reset(h);
  curl_slist* list = nullptr;
  for (const std::string& c : commands) list = kv::Curl()->slist_append(list, c.c_str());
  kv::Curl()->easy_setopt(h, CURLOPT_URL, Address("/", true).c_str());
  kv::Curl()->easy_setopt(h, CURLOPT_NOBODY, 1L);
  // libcurl sends these in order before the request itself and stops at the first error reply. It
  // keeps only the pointer, so the list must outlive Perform.
  kv::Curl()->easy_setopt(h, CURLOPT_QUOTE, list);
  const int result = Perform();
  // Detached before it is freed, so the handle is not left pointing at released memory.
  kv::Curl()->easy_setopt(h, CURLOPT_QUOTE, nullptr);
  kv::Curl()->slist_free_all(list);
  return result;
}

int CUT_FTPClient::RenameFile(const std::string& from, const std::string& to) {
  // RNTO must directly follow RNFR on the same connection; if the server refuses the first, the
  // second is not sent.
  return Quote({"RNFR " + NormalPath(from), "RNTO " + NormalPath(to)});
}

int CUT_FTPClient::MkDir(const std::string& path) { return Quote({"MKD " + NormalPath(path)}); }

int CUT_FTPClient::RmDir(const std::string& path) { return Quote({"RMD " + NormalPath(path)}); }

int CUT_FTPClient::DelFile(const std::string& path) { return Quote({"DELE " + NormalPath(path)}); }

int CUT_FTPClient::SendFile(const std::string& localPath, const std::string& remotePath) {
  if (!connected_) return kNotConnected;
  // A path that reduces to the root, such as "" or "//", names no file to store.
  if (!IsSafeText(remotePath) || NormalPath(remotePath) == "/") return kBadName;
  std::error_code ec;
  // The error_code form reports a missing file or a folder as a result instead of throwing.
  const auto size = std::filesystem::file_size(localPath, ec);
  FILE* file = ec ? nullptr : kv::OpenRegularFileStream(localPath);
  if (!file) return kLocalFile;
  CURL* h = Easy(handle_);
  kv::Curl()->easy_reset(h);
  kv::Curl()->easy_setopt(h, CURLOPT_URL, Address(remotePath, false).c_str());
  kv::Curl()->easy_setopt(h, CURLOPT_UPLOAD, 1L);
  // No read callback is set, so libcurl reads this stream with fread; it must stay open until
  // Perform returns.
  kv::Curl()->easy_setopt(h, CURLOPT_READDATA, file);
  kv::Curl()->easy_setopt(h, CURLOPT_INFILESIZE_LARGE, curl_off_t(size));
  const int result = Perform();
  std::fclose(file);
  return result;
}

std::string CUT_FTPClient::GetErrorText(int result) {
  switch (result) {
    case kOk: return {};
    case kNotConnected: return "Es besteht keine Verbindung zum FTP-Server.";
    case kBadName: return "Der Name enthält unzulässige Zeichen.";
    case kBadAddress: return "Die Adresse des FTP-Servers ist ungültig.";
    case kCannotConnect: return "Der FTP-Server ist nicht erreichbar.";
    case kLoginRefused: return "Die Anmeldung wurde abgelehnt. Bitte prüfen Sie Benutzername und Kennwort.";
    case kTimedOut: return "Der FTP-Server antwortet nicht (Zeitüberschreitung).";
    case kLocalFile: return "Die Datei kann nicht gelesen werden.";
    case kNoTls:
      return "Der FTP-Server bietet keine verschlüsselte Verbindung an. Das Kennwort wird nicht unverschlüsselt "
             "gesendet.";
    // Covers kRefused as well as numbers outside the enumeration.
    default: return "Der FTP-Server hat den Befehl abgelehnt.";
  }
}

// Stays in force for all clients of the process until called again.
void CUT_FTPClient::SetThisMachineIsRemoteForTesting(bool remote) { ThisMachineIsRemote() = remote; }

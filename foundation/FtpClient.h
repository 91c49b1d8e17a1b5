#pragma once
// A client of one FTP server over libcurl: one logged-in connection, kept open by the
// client's transfer handle, through which every operation runs. Every operation answers
// 0 on success, else one of the error codes below, whose German text GetErrorText gives.
//
// Remote paths are absolute ("/folder/file"); repeated slashes count as one. A path or
// name holding a carriage return, a line feed or a NUL would end the command early and
// start another one, so it is refused before anything is sent. The password is given to
// libcurl as its password option (never in an address), kept only while connected and
// never logged. TLS is used when the server offers it; its certificate is then checked
// against the system's trust store (SSL_CERT_FILE names another bundle). A server on
// another machine that offers no TLS is refused before the password goes out; only this
// machine ("localhost", 127.x.x.x, ::1) is sent it in clear.
#include <string>
#include <vector>

class CUT_FTPClient {
 public:
  enum Result : int {
    kOk = 0,
    kNotConnected = 1,
    kBadName = 2,
    kBadAddress = 3,
    kCannotConnect = 4,
    kLoginRefused = 5,
    kTimedOut = 6,
    kRefused = 7,
    kLocalFile = 8,
    kNoTls = 9,
  };
  struct DirEntry {
    std::string name;
    bool isFolder = false;
  };

  CUT_FTPClient();
  ~CUT_FTPClient();
  CUT_FTPClient(const CUT_FTPClient&) = delete;
  CUT_FTPClient& operator=(const CUT_FTPClient&) = delete;

  // Seconds to wait for the connection and for each answer of the server.
  void SetTimeouts(long connectSeconds, long responseSeconds);

  // Connects to `host` (a name or address, no scheme) on `port` and logs in.
  int Connect(const std::string& host, int port, const std::string& user, const std::string& password);
  // Closes the connection and forgets the login.
  void Close();
  bool IsConnected() const { return connected_; }

  // Makes `path` the current folder when the server can enter it.
  int ChDir(const std::string& path);
  const std::string& GetCurrentDir() const { return currentDir_; }
  // Lists the current folder; nothing is downloaded.
  int GetDirInfo();
  int GetDirInfoCount() const { return int(entries_.size()); }
  // The listed entry at `index`; false beyond the listing.
  bool GetDirEntry(int index, DirEntry& entry) const;

  int RenameFile(const std::string& from, const std::string& to);
  int MkDir(const std::string& path);
  int RmDir(const std::string& path);
  int DelFile(const std::string& path);
  // Stores the local file `localPath` as `remotePath`.
  int SendFile(const std::string& localPath, const std::string& remotePath);

  // The German text of a result code.
  static std::string GetErrorText(int result);
  // Tests let a server on this machine stand for one on another machine.
  static void SetThisMachineIsRemoteForTesting(bool remote);

 private:
  int Quote(const std::vector<std::string>& commands);
  int Perform();
  std::string Address(const std::string& path, bool folder) const;

  void* handle_ = nullptr;  // the CURL easy handle that owns the connection
  bool connected_ = false;
  std::string host_;
  int port_ = 21;
  std::string user_;
  std::string password_;
  std::string currentDir_ = "/";
  std::vector<DirEntry> entries_;
  long connectSeconds_ = 20;
  long responseSeconds_ = 30;
};

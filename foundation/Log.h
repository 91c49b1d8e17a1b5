#pragma once
// The diagnostic log: written only when the program was started with "-log"
// ("-log2" turns on the second writer into the same file).
#include <string>
#include <vector>

// One-time set-up from the command line. Every writer calls it first.
void InitLog();
void WriteLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
void WriteLog2(const char* format, ...) __attribute__((format(printf, 1, 2)));
bool LogSystemInfo();
bool LogLoadedModules();
// Whether the first writer writes (the program was started with "-log" or "-log2").
bool LogEnabled();

namespace kv {
// The command line the log set-up reads (the application object hands it over at
// start). Without it the log stays off for the whole run.
void SetLogCommandLine(const std::vector<std::string>& arguments);
// Where the log file goes: beside the program when that folder is writable, else in the
// user's data folder.
std::string LogFilePath();
// Forgets the set-up so a test can start again.
void ResetLogForTesting();
}  // namespace kv

// Version texts of a module file. Linux shared libraries carry no version resource; the
// version is taken from the file name ("libfoo.so.1.2.3" gives "1,2,3,0").
class CModuleVersionInfo {
 public:
  CModuleVersionInfo() = default;
  virtual ~CModuleVersionInfo();
  void Close();
  bool Open(const std::string& path);
  std::string GetStringValue(const std::string& name, unsigned translation = 0) const;
  bool GetFixedFileInfo(unsigned (&fixed)[13]) const;
  std::string GetFileVersionText() const;
  std::string GetProductVersionText() const;
  std::string GetFileDescription() const { return GetStringValue("FileDescription"); }
  std::string GetFileVersion() const { return GetStringValue("FileVersion"); }
  std::string GetProductName() const { return GetStringValue("ProductName"); }
  std::string GetProductVersion() const { return GetStringValue("ProductVersion"); }

 private:
  bool loaded_ = false;
  unsigned translation_ = 0;
  unsigned version_[4] = {0, 0, 0, 0};
  std::string description_;
  std::string productName_;
};

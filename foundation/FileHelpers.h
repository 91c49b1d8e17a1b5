#pragma once
// Folders, file times and sizes, error codes, the modules of a process and library
// versions. None keeps state; none changes the process's current folder.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Creates every missing folder of `folderPath` up to its last "/"; the text after it is
// not created ("a/b/" makes a and a/b, "a/b/c.txt" makes a and a/b). Relative paths
// are taken from the current folder. New folders get the default rights under the
// umask, never write access for others. False at the first folder that cannot be made;
// the folders made so far stay.
bool CreateFolderTree(std::string_view folderPath);
// Creates the folders of `path` level by level (a file's folder when `pathIsFile`) and
// answers whether that folder exists afterwards.
bool EnsureFolderExists(std::string_view path, bool pathIsFile);

// File times as 100-nanosecond intervals since 1 January 1601 (UTC). The creation time
// is the birth time where the file system keeps one, else the last status change.
// Answers 0 or an error code (HResultFromLastError).
uint32_t GetFileTimes(const std::string& fileName, uint64_t& creation, uint64_t& lastAccess,
                      uint64_t& lastWrite);
// The file's size in bytes; 0 or an error code.
uint32_t GetFileSizeByName(const std::string& fileName, uint64_t& size);
// The error code of the calling thread's last error (errno): 0x8007xxxx for a system
// error, 0x80004005 when there is none.
uint32_t HResultFromLastError();

// The files of the modules (the program and its shared libraries) mapped into a process
// (0: this one), sorted ascending by bytes. False when the process cannot be read.
// Both print the insertions to standard output, as the diagnostic build always did.
bool ListModulesToolhelp(int processId, std::vector<std::string>& modules);
bool ListModulesPsapi(int processId, std::vector<std::string>& modules);

// major * 65536 + minor from the library's export "DllGetVersion"; 0 when the library
// does not load, has no such export or the call fails.
uint32_t GetDllVersion(const std::string& libraryFile);

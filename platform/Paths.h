#pragma once
// Where the program's files live on Linux.
//  - installed data: the program folder (read-only for users);
//  - the user's data folder ($XDG_DATA_HOME/<maker>/<product>): every file the program
//    writes; reads look there first and fall back to the installed data;
//  - the user's config folder ($XDG_CONFIG_HOME/<maker>) and the temporary folder.
#include <filesystem>
#include <string>
#include <string_view>

namespace kv {

namespace fs = std::filesystem;

// Maker and product name of the running program ("Orlenhaus", "Kolvane Lunavel 2008").
void SetAppIdentity(std::string maker, std::string product);
const std::string& AppMaker();
const std::string& AppProduct();

// The folder of the executable. Tests may point it elsewhere.
fs::path ProgramFolder();
void SetProgramFolder(const fs::path& folder);

fs::path InstalledDataFolder();
fs::path UserDataFolder();
fs::path UserConfigFolder();
fs::path TempFolder();

// A path as written in a data file ("\\" separators, maybe a leading "\\") made native.
fs::path FromDataPath(std::string_view text);

// The path itself when it exists; otherwise the same path with each component matched
// without regard to letter case where the exact name is absent. Returns the input
// unchanged when nothing matches.
fs::path ResolveCaseInsensitive(const fs::path& path);

// A data file for reading: the user's copy when there is one, else the installed one
// (case-insensitive lookup in both). `relative` is relative to the data folders.
fs::path DataPathForReading(const fs::path& relative);
// Where a data file is written: always below the user's data folder (folders created).
fs::path DataPathForWriting(const fs::path& relative);

// Creates a folder and its parents with the default permissions under the umask.
bool CreateFolders(const fs::path& folder);

}  // namespace kv

// Feeds random and mutated users files to the user manager. Whatever reads is written
// again and must read back to the same users; damaged files give false and leave a current
// user, never crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "albums/UserMgr.h"
#include "platform/AtomicFile.h"
#include "platform/Paths.h"
#include "platform/Settings.h"

namespace {

struct UsersWorld;
UsersWorld& World();

struct UsersWorld {
  std::filesystem::path dir;
  std::unique_ptr<kv::SettingsStore> settings;
  UsersWorld() {
    // A folder of its own under TMPDIR, removed when the fuzzer ends.
    std::string pattern = (std::filesystem::temp_directory_path() / "fuzz_users_XXXXXX").string();
    if (!::mkdtemp(pattern.data())) __builtin_trap();
    dir = pattern;
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(World().dir, ec);
    });
    ::setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
    std::filesystem::create_directories(dir / "program");
    kv::SetProgramFolder(dir / "program");
    settings = std::make_unique<kv::SettingsStore>(dir / "settings");
  }
};

UsersWorld& World() {
  static UsersWorld* world = new UsersWorld;
  return *world;
}

std::string UsersText(CUserMgr& mgr) {
  std::string text = std::to_string(mgr.GetCurrentIndex());
  for (const CUser* user : *mgr.GetUsers())
    for (const CUserField* field : *user->GetFieldList())
      text += "|" + std::to_string(field->GetId()) + ":" + field->GetName() + "=" + field->GetValue();
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  UsersWorld& world = World();
  const std::filesystem::path file = CUserMgr::UsersFileForWriting();
  if (!kv::WriteFileAtomically(file, data, size)) __builtin_trap();
  std::string first;
  {
    CUserMgr mgr(world.settings.get());
    mgr.CreateSampleUser();
    const bool loaded = mgr.LoadUsersAndCurrent();
    if (!mgr.GetCurrentUser()) __builtin_trap();
    if (!loaded) return 0;
    if (!mgr.SaveUsers()) __builtin_trap();
    first = UsersText(mgr);
  }
  CUserMgr back(world.settings.get());
  if (!back.LoadUsers()) __builtin_trap();
  if (UsersText(back) != first) __builtin_trap();
  return 0;
}

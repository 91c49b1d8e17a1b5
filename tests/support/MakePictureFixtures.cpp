// Writes the hostile picture files of every kind (HostilePictures.h) and the ordinary large
// pictures (LargePictures.h) into the folder named by its first argument, each file beside
// it first and then renamed into place, several at once; then touches the stamp named by its
// second argument. The build runs it once, and again only when the makers change, so the
// test programs that read these files never make them themselves.
#include <cstdio>
#include <filesystem>
#include <functional>
#include <future>
#include <string>
#include <vector>

#include "tests/support/HostilePictures.h"
#include "tests/support/LargePictures.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <folder> <stamp>\n", argv[0]);
    return 2;
  }
  const fs::path folder = argv[1];
  std::error_code ec;
  fs::create_directories(folder, ec);
  std::vector<std::pair<std::string, std::function<bool(const fs::path&)>>> files;
  for (const kv::test::HostilePicture& kind : kv::test::HostilePictureKinds())
    files.emplace_back(kind.name, [make = kind.make](const fs::path& f) { return kv::test::WriteBytes(f, make()); });
  for (const kv::test::OrdinaryLargePicture& kind : kv::test::OrdinaryLargePictureKinds())
    files.emplace_back(kind.name, kind.write);
  std::vector<std::future<bool>> made;
  for (const auto& [name, write] : files)
    made.push_back(std::async(std::launch::async, [&, name = name, write = write] {
      const fs::path part = folder / (name + ".part");
      std::error_code error;
      if (!write(part)) return false;
      fs::rename(part, folder / name, error);
      return !error;
    }));
  bool ok = true;
  for (size_t i = 0; i < made.size(); ++i)
    if (!made[i].get()) {
      std::fprintf(stderr, "%s could not be written\n", files[i].first.c_str());
      ok = false;
    }
  if (!ok) return 1;
  return kv::test::WriteBytes(argv[2], "") ? 0 : 1;
}

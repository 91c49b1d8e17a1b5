/*
 * Keeps one version string for the whole program, starting at kFileFormatVersion until
 * SetLoadingVersion replaces it.
 */
#include "editor/LoadingVersion.h"

namespace kv {

namespace {
std::string& Current() {
  static std::string version = kFileFormatVersion;
  return version;
}
}  // namespace

std::string GetLoadingVersion() { return Current(); }
void SetLoadingVersion(std::string version) { Current() = std::move(version); }

}  // namespace kv

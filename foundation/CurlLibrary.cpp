#include "foundation/CurlLibrary.h"

#include <mutex>
#include <string>

#include "platform/DynamicLibrary.h"

namespace kv {

namespace {

// The run-time name of the libcurl the programs are built against (its ABI has kept this
// name since version 7.16).
constexpr const char* kCurlLibraryName = "libcurl.so.4";

struct LoadedCurl {
  DynamicLibrary library;
  CurlLibrary functions{};
  bool ready = false;
  std::string error;
};

template <typename Fn>
bool Resolve(DynamicLibrary& library, const char* name, Fn& target, std::string& error) {
  target = library.Function<Fn>(name);
  if (!target && error.empty()) error = library.Error();
  return target != nullptr;
}

LoadedCurl& Load() {
  // Never unloaded: a worker may still be inside a transfer while the program ends.
  static LoadedCurl& loaded = *new LoadedCurl;
  static std::once_flag once;
  std::call_once(once, [] {
    if (!loaded.library.Open(kCurlLibraryName)) {
      loaded.error = loaded.library.Error();
      return;
    }
    CurlLibrary& f = loaded.functions;
    std::string& e = loaded.error;
    bool ok = Resolve(loaded.library, "curl_easy_init", f.easy_init, e);
    ok = Resolve(loaded.library, "curl_easy_cleanup", f.easy_cleanup, e) && ok;
    ok = Resolve(loaded.library, "curl_easy_reset", f.easy_reset, e) && ok;
    ok = Resolve(loaded.library, "curl_easy_setopt", f.easy_setopt, e) && ok;
    ok = Resolve(loaded.library, "curl_easy_getinfo", f.easy_getinfo, e) && ok;
    ok = Resolve(loaded.library, "curl_easy_perform", f.easy_perform, e) && ok;
    ok = Resolve(loaded.library, "curl_easy_strerror", f.easy_strerror, e) && ok;
    ok = Resolve(loaded.library, "curl_easy_escape", f.easy_escape, e) && ok;
    ok = Resolve(loaded.library, "curl_free", f.free, e) && ok;
    ok = Resolve(loaded.library, "curl_slist_append", f.slist_append, e) && ok;
    ok = Resolve(loaded.library, "curl_slist_free_all", f.slist_free_all, e) && ok;
    ok = Resolve(loaded.library, "curl_url", f.url, e) && ok;
    ok = Resolve(loaded.library, "curl_url_cleanup", f.url_cleanup, e) && ok;
    ok = Resolve(loaded.library, "curl_url_set", f.url_set, e) && ok;
    ok = Resolve(loaded.library, "curl_url_get", f.url_get, e) && ok;
    decltype(&::curl_global_init) globalInit = nullptr;
    ok = Resolve(loaded.library, "curl_global_init", globalInit, e) && ok;
    // The global set-up is not thread-safe in every libcurl, so it runs here, once, before
    // any handle is made.
    if (ok && globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
      e = "libcurl could not be set up";
      ok = false;
    }
    loaded.ready = ok;
  });
  return loaded;
}

}  // namespace

const CurlLibrary* Curl() {
  LoadedCurl& loaded = Load();
  return loaded.ready ? &loaded.functions : nullptr;
}

const char* CurlLoadError() { return Load().error.c_str(); }

}  // namespace kv

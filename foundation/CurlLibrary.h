#pragma once
// libcurl, loaded when the first transfer asks for it. Most runs of the programs never
// transfer anything, and the library brings some thirty others with it (TLS, Kerberos,
// LDAP, ...) that would otherwise be loaded, relocated and initialised at every start.
#include <curl/curl.h>

namespace kv {

// The functions of libcurl that the transfers use, under the library's own names without
// the "curl_" prefix.
struct CurlLibrary {
  decltype(&::curl_easy_init) easy_init;
  decltype(&::curl_easy_cleanup) easy_cleanup;
  decltype(&::curl_easy_reset) easy_reset;
  decltype(&::curl_easy_setopt) easy_setopt;
  decltype(&::curl_easy_getinfo) easy_getinfo;
  decltype(&::curl_easy_perform) easy_perform;
  decltype(&::curl_easy_strerror) easy_strerror;
  decltype(&::curl_easy_escape) easy_escape;
  decltype(&::curl_free) free;
  decltype(&::curl_slist_append) slist_append;
  decltype(&::curl_slist_free_all) slist_free_all;
  decltype(&::curl_url) url;
  decltype(&::curl_url_cleanup) url_cleanup;
  decltype(&::curl_url_set) url_set;
  decltype(&::curl_url_get) url_get;
};

// libcurl with its global set-up done, loaded on the first call; null when the library
// cannot be loaded or lacks one of the functions (the reason is then in CurlLoadError()).
// Safe to call from any thread.
const CurlLibrary* Curl();
// What the user reads when a transfer cannot start for want of the library.
inline constexpr const char* kCurlMissingText =
    "Die Bibliothek für Internetverbindungen (libcurl) konnte nicht geladen werden.";
const char* CurlLoadError();

}  // namespace kv

#pragma once
// The web pages the program opens: shop and information pages whose address comes from
// the settings with the page's values filled in.
#include <string>
#include <vector>

// "Fehler beim Starten des Browsers"
constexpr unsigned kIdsBrowserFailed = 31307;

// The address of a shop or information page: the template from the settings with its
// "%s" and "%d" filled in order by `values`, each percent-encoded ("%%" is a percent
// sign). Empty unless the result is an http or https address.
std::string FillWebAddress(const std::string& addressTemplate, const std::vector<std::string>& values);
// Opens that address with the desktop's browser; false when there is no such address or
// the browser cannot be started.
bool OpenWebAddress(const std::string& addressTemplate, const std::vector<std::string>& values);

#pragma once
// The ink-saving test page: text and two photos at eight saving levels, each row with a
// mask ORed over it that leaves a share of its pixels paper white. And the web pages the
// print dialog opens for a printer or a paper format.
#include <string>
#include <vector>

class CPrinterObject;

// The saving levels of the rows, top to bottom, in percent.
constexpr int kInkTestLevels[8] = {0, 5, 10, 20, 30, 40, 50, 75};

// Prints the test page on A4 on `target`; false, without a word, when the target has no
// A4 paper or any step of the page fails.
bool PrintInkTestPage(CPrinterObject* target);

// The level a slider position stores: below 1 none, above 74 the most there is.
int ClampInkSaving(int level);

// The address of a shop or information page: the template from the settings with its
// "%s" and "%d" filled in order by `values`, each percent-encoded ("%%" is a percent
// sign). Empty unless the result is an http or https address.
std::string FillWebAddress(const std::string& addressTemplate, const std::vector<std::string>& values);
// Opens that address with the desktop's browser; false when there is no such address or
// the browser cannot be started.
bool OpenWebAddress(const std::string& addressTemplate, const std::vector<std::string>& values);

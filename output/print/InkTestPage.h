#pragma once
// The ink-saving test page: text and two photos at eight saving levels, each row with a
// mask ORed over it that leaves a share of its pixels paper white.
#include <string>
#include <vector>

#include "foundation/WebAddress.h"

class CPrinterObject;

// The saving levels of the rows, top to bottom, in percent.
constexpr int kInkTestLevels[8] = {0, 5, 10, 20, 30, 40, 50, 75};

// Prints the test page on A4 on `target`; false, without a word, when the target has no
// A4 paper or any step of the page fails.
bool PrintInkTestPage(CPrinterObject* target);

// The level a slider position stores: below 1 none, above 74 the most there is.
int ClampInkSaving(int level);

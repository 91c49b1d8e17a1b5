#pragma once
// The font height a new table kind (sudoku, folder list, track list) starts with: a share
// of the current page's smaller side, or -67 without a page. The shell installs the
// provider that knows the current page; without one the default height holds.
#include <functional>

#include "platform/GdiTypes.h"

namespace kv {

// Answers true and the current page's size in tenths of a millimetre, or false when no
// project with a current page is open.
using CurrentPageSizeProvider = std::function<bool(CSize& size)>;

// Installs the provider (empty restores the default: no page).
void SetCurrentPageSizeProvider(CurrentPageSizeProvider provider);

// The current page's size through the provider; false without a provider or a page.
bool CurrentPageSize(CSize& size);

// -trunc(min(width, height) * 0.0319 + 0.5) for the current page, -67 without one.
int NewObjectFontHeight();
// The same rule for a given page size.
int FontHeightForPage(const CSize& page);

}  // namespace kv

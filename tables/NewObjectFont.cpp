/*
 * Derives a starting font height from the smaller side of the current page, which an installed
 * provider supplies.
 */
#include "tables/NewObjectFont.h"

#include <algorithm>
#include <utility>

namespace kv {
namespace {

constexpr int kDefaultFontHeight = -67;

CurrentPageSizeProvider& Provider() {
  static CurrentPageSizeProvider provider;
  return provider;
}

}  // namespace

void SetCurrentPageSizeProvider(CurrentPageSizeProvider provider) { Provider() = std::move(provider); }

int FontHeightForPage(const CSize& page) {
  const int smaller = std::min(page.cx, page.cy);
  if (smaller <= 0) return kDefaultFontHeight;
  // A page of 2100 x 2970 gives 66.99 + 0.5 = 67.49, cut to 67, so the height is -67.
  return -int(smaller * 0.0319 + 0.5);
}

bool CurrentPageSize(CSize& size) { return Provider() && Provider()(size); }

int NewObjectFontHeight() {
  CSize page(0, 0);
  if (!CurrentPageSize(page)) return kDefaultFontHeight;
  return FontHeightForPage(page);
}

}  // namespace kv

/*
 * Asks the object's own sheet for the page size first, then falls back to the current page, whose
 * sides must be positive.
 */
#include "tables/ObjectPage.h"

#include "pageobjects/DrawObj.h"
#include "pageobjects/DrawObjSheet.h"
#include "tables/NewObjectFont.h"

namespace kv {

bool PageSizeOf(const CDrawObj& object, CSize& page) {
  if (const DrawObjSheet* side = object.GetSheet(); side && side->GetPageExtent(page)) return true;
  return CurrentPageSize(page) && page.cx > 0 && page.cy > 0;
}

}  // namespace kv

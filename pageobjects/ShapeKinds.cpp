/*
 * Registers the page-object classes by their runtime class records, once per process.
 */
#include "pageobjects/ShapeKinds.h"

#include "pageobjects/CounterItem.h"
#include "pageobjects/DrawGroup.h"
#include "pageobjects/DrawPoly.h"
#include "pageobjects/DrawRect.h"
#include "pageobjects/IntCounter.h"

namespace kv {

void RegisterShapeKinds() {
  // The initialiser runs on the first call; later calls find the static already set and skip the
  // loop.
  static const bool registered = [] {
    for (const CRuntimeClass* cls :
         {RUNTIME_CLASS(CDrawRect), RUNTIME_CLASS(CDrawPoly), RUNTIME_CLASS(CCounterItem), RUNTIME_CLASS(CIntCounter),
          RUNTIME_CLASS(CDrawGroup)})
      CRuntimeClass::Register(cls);
    return true;
  }();
  (void)registered;
}

}  // namespace kv

// Offers "helligkeit" too, and "Zweiter"; paints every pixel (2, 2, 2).
#include "foundation/Effect.h"
#include "foundation/EffectPluginExports.h"
#include "foundation/PictureInfo.h"

// Registers two static effects, and ApplyEffect ignores which one it is given, so both names yield
// the same fill.
bool LoadLibraries() { return true; }

void GetEffectsAvailable(kv::plugin::EffectList& effects) {
  static CEffect lower("helligkeit");
  static CEffect own("Zweiter");
  effects.push_back(&lower);
  effects.push_back(&own);
}

CPictureInfo* ApplyEffect(const CPictureInfo* source, const CEffect&) {
  // release() hands the clone to the caller as a raw pointer.
  CPictureInfo* result = source->Clone().release();
  for (int i = 0; i < result->GetBitsSize(); ++i) result->GetBits()[i] = 2;
  return result;
}

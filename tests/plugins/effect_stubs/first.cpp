// Offers "HELLIGKEIT" and paints every pixel (1, 1, 1): tells which plug-in applied it.
#include "foundation/Effect.h"
#include "foundation/EffectPluginExports.h"
#include "foundation/PictureInfo.h"

// Registers one static effect and fills a released clone of the source, so the source itself stays
// unchanged.
int GetPluginVersion() { return 7; }
bool LoadLibraries() { return true; }

void GetEffectsAvailable(kv::plugin::EffectList& effects) {
  // Static, because the list receives its address and outlives this call.
  static CEffect effect("HELLIGKEIT");
  effects.push_back(&effect);
}

CPictureInfo* ApplyEffect(const CPictureInfo* source, const CEffect&) {
  CPictureInfo* result = source->Clone().release();
  for (int i = 0; i < result->GetBitsSize(); ++i) result->GetBits()[i] = 1;
  return result;
}

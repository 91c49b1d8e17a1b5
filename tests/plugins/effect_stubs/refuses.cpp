// An effect plug-in whose libraries are missing: it must offer nothing.
#include "foundation/Effect.h"
#include "foundation/EffectPluginExports.h"

bool LoadLibraries() { return false; }

void GetEffectsAvailable(kv::plugin::EffectList& effects) {
  static CEffect effect("Abgelehnt");
  effects.push_back(&effect);
}

CPictureInfo* ApplyEffect(const CPictureInfo*, const CEffect&) { return nullptr; }

// Effects that go wrong: no picture, a throw, an empty picture, a picture of another size.
#include <new>

#include "foundation/Effect.h"
#include "foundation/EffectPluginExports.h"
#include "foundation/PictureInfo.h"

bool LoadLibraries() { return true; }

void GetEffectsAvailable(kv::plugin::EffectList& effects) {
  static CEffect none("Nichts"), throws("Wirft"), empty("Leer"), small("Klein");
  for (CEffect* effect : {&none, &throws, &empty, &small}) effects.push_back(effect);
}

CPictureInfo* ApplyEffect(const CPictureInfo* source, const CEffect& effect) {
  const std::string name = effect.GetName();
  if (name == "Wirft") throw std::bad_alloc();
  if (name == "Leer") return new CPictureInfo();
  if (name == "Klein") return source->Crop(CRect(0, 0, 1, 1)).release();
  return nullptr;
}

/*
 * Walks the albums of the font resource type and adds the title of each CFontKVObj to the combo
 * box; items of other classes are skipped, and a missing resource type leaves the list as it was.
 */
#include "albums/FontFaceNames.h"

#include "albums/FontItems.h"
#include "albums/KVAlbum.h"
#include "albums/KVObjMgr.h"
#include "albums/ResType.h"
#include "platform/ui/ComboBox.h"

namespace kv {

void FillFontFaceNames(CComboBox& list) {
  constexpr int kFontResType = 13;
  const CKVObjMgr* manager = CKVObjMgr::Instance();
  auto* fonts = manager ? dynamic_cast<CFontResType*>(manager->FindResType(kFontResType)) : nullptr;
  if (!fonts) return;
  for (const CKVAlbum* album : fonts->GetFontAlbumList())
    for (const CKVObj* item : album->GetObjList())
      if (dynamic_cast<const CFontKVObj*>(item)) list.AddString(item->GetTitle());
}

}  // namespace kv

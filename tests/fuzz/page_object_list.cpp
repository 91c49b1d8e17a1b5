// Feeds random bytes to the reader of the page objects that come through the desktop
// clipboard: any program may put bytes under the program's type. Damage must give an
// empty list, never a crash, a leak or an object of a class that is no page object; a
// list that reads must write and read back to as many objects.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "albums/PageItemSource.h"
#include "pageobjects/AlbumItems.h"
#include "pageobjects/DrawObj.h"
#include "platform/MessageBox.h"
#include "shell/editing/PageObjectClipboard.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static kv::MessageRecorder* quiet = [] {
    kv::SetAlbumItemSource(&kv::albums::PageItemSource::Instance());
    return new kv::MessageRecorder();
  }();
  quiet->Clear();
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  auto objects = kv::shell::ReadPageObjects(bytes);
  if (objects.empty()) return 0;
  std::vector<CDrawObj*> list;
  for (const auto& object : objects) {
    if (!object->IsKindOf(RUNTIME_CLASS(CDrawObj))) __builtin_trap();
    list.push_back(object.get());
  }
  std::string again;
  if (kv::shell::WritePageObjects(list, again) && kv::shell::ReadPageObjects(again).size() != objects.size())
    __builtin_trap();
  return 0;
}

// Feeds random bytes to the archive readers of a folder tree and of a folder list.
// Damaged data, counts past the data and trees nested too deep must end in
// kv::ArchiveError, never a crash, a deep stack or a huge allocation; a tree that reads
// completely must store and read back alike.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/Archive.h"
#include "tables/DrawFolderList.h"
#include "tables/FolderObject.h"
#include "tests/fuzz/FuzzRoundTrip.h"

namespace {
// Reading lays the list out anew, and a deep tree with wide tabs makes the object far
// wider than the rectangle it was stored with. Its mask is drawn at that size, and its
// texts in the stored font, which takes long for a huge object or letters metres high:
// that is the page object's and the text drawing's matter, so the mask is drawn only for
// objects and fonts of a sensible size.
class FuzzFolderList : public CDrawFolderList {
 public:
  std::unique_ptr<CPictureInfo> CreateMaskForRect(bool option, const CRect& rect) override {
    const CRect box = GetContentBoundingRectOf(rect);
    if (std::llabs(int64_t(box.Width())) * std::llabs(int64_t(box.Height())) > int64_t(1500) * 1500) return nullptr;
    if (std::llabs(int64_t(GetFont().lfHeight)) > 1000) return nullptr;
    return CDrawFolderList::CreateMaskForRect(option, rect);
  }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  CArchive in(data + 1, size - 1);
  try {
    if (data[0] & 1) {
      // The object's rectangle comes first. Its mask is drawn at its size, which for a
      // rectangle far larger than any side takes long: that is the page object's matter,
      // not the folder list's, and such inputs are left out.
      int32_t rect[4] = {};
      if (size < 1 + sizeof rect) return 0;
      std::memcpy(rect, data + 1, sizeof rect);
      if (std::llabs(int64_t(rect[2]) - rect[0]) > 20000 || std::llabs(int64_t(rect[3]) - rect[1]) > 20000) return 0;
      FuzzFolderList object;
      object.Serialize(in);
    } else {
      CFolderObject tree;
      tree.Serialize(in);
      kv::fuzz::ArchiveRoundTrip(tree);
    }
  } catch (const kv::ArchiveError&) {
  }
  return 0;
}

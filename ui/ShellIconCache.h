#pragma once
// The small pictures of the folder controls: four predefined ones (bitmap 165: shared,
// shortcut, generic item, folder; the first two also serve as overlays 1 and 2) and the
// desktop's icons, each added once under its key "<icon>,<index>". A key's position in
// the key list is its image's index.
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/ImageList.h"

namespace kv::shell {
struct FolderItem;
}

class CShellIconCache {
 public:
  static constexpr int kGenericImage = 2;
  static constexpr int kFolderImage = 3;

  bool Create();
  CImageList* GetImageList() const { return images_.get(); }
  int FindIconKey(const std::string& key) const;
  // The image of the item's icon (`open`: as an open folder); -1 without an image list.
  int GetIconIndex(const kv::shell::FolderItem& item, bool open);
  int GetImageCount() const { return images_ ? images_->GetImageCount() : 0; }

 private:
  std::unique_ptr<CImageList> images_;
  std::vector<std::string> keys_;
};

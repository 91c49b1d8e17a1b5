#pragma once
// The small pictures of the folder controls: four predefined ones (bitmap 165: shared,
// shortcut, generic item, folder; the first two also serve as overlays 1 and 2) and the
// desktop's icons, each added once under its key "<icon>,<index>". A key's position in
// the key list is its image's index.
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/ImageList.h"

namespace kv {
struct IconImage;
}

namespace kv::shell {
struct FolderItem;
// Icon pixels that are mostly transparent show the background through this colour.
inline constexpr COLORREF kIconMask = RGB(255, 0, 255);
// The icon as a bitmap for an image list with kIconMask as its transparent colour.
std::unique_ptr<CBitmap> IconBitmap(const kv::IconImage& icon);
}  // namespace kv::shell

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

/*
 * Keeps an image list and a parallel list of keys, so that each icon is rendered and added once.
 * Create has to succeed first: it loads the predefined pictures and gives them the first keys.
 * GetIconIndex then looks up the icon's key, and on a miss renders the icon, turns it into a
 * masked bitmap and appends image and key together.
 */
#include "ui/ShellIconCache.h"

#include <algorithm>

#include "platform/DibFormat.h"
#include "platform/Text.h"
#include "platform/gfx/GdiObjects.h"
#include "platform/ui/Resources.h"
#include "platform/ui/Shell.h"
#include "ui/ShellFolders.h"

namespace {

constexpr UINT kItemPicturesBitmap = 165;
constexpr COLORREF kItemPicturesMask = RGB(0, 128, 128);

}  // namespace

std::unique_ptr<CBitmap> kv::shell::IconBitmap(const kv::IconImage& icon) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = icon.width;
  info.bmiHeader.biHeight = -icon.height;  // rows top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  std::vector<uint32_t> bits(icon.pixels.size());
  // An image list mask has no partial transparency, so alpha is cut at 128: 0x7F123456 becomes the
  // mask colour, 0x80123456 becomes the solid colour 0x123456.
  std::transform(icon.pixels.begin(), icon.pixels.end(), bits.begin(), [](uint32_t argb) {
    return (argb >> 24) < 128 ? 0xFF00FFu : (argb & 0xFFFFFFu);  // BGRA in memory = 0xRRGGBB value
  });
  auto bitmap = std::make_unique<CBitmap>();
  if (!bitmap->CreateFromDib(&info, bits.data())) return nullptr;
  return bitmap;
}

bool CShellIconCache::Create() {
  auto images = std::make_unique<CImageList>();
  if (!images->Create(16, 16, ILC_MASK | ILC_COLOR16, 0, 1)) return false;
  // Without the four pictures key positions would not be image indexes.
  std::unique_ptr<CBitmap> pictures = kv::LoadBitmapResource(kItemPicturesBitmap);
  if (!pictures || images->Add(pictures.get(), kItemPicturesMask) != 0 || images->GetImageCount() != 4) return false;
  images->SetOverlayImage(0, 1);
  images->SetOverlayImage(1, 2);
  // The members change only after every step has succeeded, so a failed call leaves an earlier
  // list and its keys in use.
  images_ = std::move(images);
  keys_.clear();
  for (int i = 0; i < 4; ++i) keys_.push_back(kv::Format("PredefinedBrisoldeIcon,%d", i));
  return true;
}

int CShellIconCache::FindIconKey(const std::string& key) const {
  const auto found = std::find(keys_.begin(), keys_.end(), key);
  return found == keys_.end() ? -1 : int(found - keys_.begin());
}

int CShellIconCache::GetIconIndex(const kv::shell::FolderItem&, bool) {
  if (!images_) return -1;
  // Every folder, open or not, shows the desktop's folder icon.
  const std::string iconName = kv::FolderIconName();
  const std::string key = kv::Format("%s,%d", iconName.c_str(), 0);
  if (const int found = FindIconKey(key); found >= 0) return found;
  const kv::IconImage icon = kv::RenderIcon(iconName, 16);
  std::unique_ptr<CBitmap> bitmap = icon.IsNull() || icon.width != 16 || icon.height != 16 ? nullptr : kv::shell::IconBitmap(icon);
  const int image = bitmap ? images_->Add(bitmap.get(), kv::shell::kIconMask) : -1;
  // The new image must land at the index its key is about to get, or later lookups would return
  // the wrong picture. A failed rendering or Add gives -1 and ends here too; no key is stored
  // then, so the next call tries again.
  if (image != int(keys_.size())) {
    const int generic = FindIconKey("PredefinedBrisoldeIcon,2");
    return generic >= 0 ? generic : kGenericImage;
  }
  keys_.push_back(key);
  return image;
}

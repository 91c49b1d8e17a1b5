#include "albums/AlbumSideResources.h"

#include "albums/BackgroundItems.h"
#include "albums/ClipartItems.h"
#include "albums/PageItemSource.h"
#include "pageobjects/DrawBackground.h"
#include "platform/Text.h"

namespace kv::albums {

namespace {

// The item of the type for the element's "path" and "relpath"; null for an empty path.
template <class Item>
std::unique_ptr<Item> ReadFileItemReference(const XmlElement& element, int resType) {
  std::string path;
  std::string relative;
  GetAttributeAnyCase(element, "path", path);
  GetAttributeAnyCase(element, "relpath", relative);
  if (path.empty()) return nullptr;
  const bool isRelative = kv::IsTrueText(relative);
  std::unique_ptr<CKVObj> made = CreateTypeItemFromUrl(resType, path, isRelative);
  std::unique_ptr<Item> item(dynamic_cast<Item*>(made.get()));
  if (item) {
    made.release();
  } else {
    item = std::make_unique<Item>();
    item->SetPersistent(false);
  }
  item->SetUrl(path);
  item->SetRelativePath(isRelative);
  return item;
}

}  // namespace

std::unique_ptr<CDrawObj> AlbumSideResources::ReadBackground(const XmlElement& element, bool designPaper) {
  std::unique_ptr<CBackgroundKVObj> item =
      designPaper ? std::unique_ptr<CBackgroundKVObj>(ReadFileItemReference<CDPBackgroundKVObj>(element, 11))
                  : ReadFileItemReference<CBackgroundKVObj>(element, 6);
  if (!item) return nullptr;
  item->ReadXmlRef(element);
  return std::make_unique<CDrawBackground>(std::move(item));
}

void AlbumSideResources::WriteBackgroundRef(CDrawObj& background, const XmlElement& element) {
  if (auto* object = dynamic_cast<CDrawBackground*>(&background)) object->WriteItemRef(element);
}

bool AlbumSideResources::IsDesignPaperBackground(const CDrawObj& background) const {
  const auto* object = dynamic_cast<const CDrawBackground*>(&background);
  return object && object->GetItem() && object->GetItem()->IsDesignPaper();
}

std::unique_ptr<CObject> AlbumSideResources::ReadFrame(const XmlElement& element) {
  return ReadFileItemReference<CQFFrameKVObj>(element, 7);
}

XmlElement AlbumSideResources::WriteFrame(CObject& frame, const XmlDocument& doc) {
  const auto* item = dynamic_cast<const CQFFrameKVObj*>(&frame);
  return item ? item->WriteXmlElement(doc) : XmlElement();
}

std::unique_ptr<CObject> AlbumSideResources::CloneFrame(const CObject& frame) {
  const auto* item = dynamic_cast<const CQFFrameKVObj*>(&frame);
  return item ? std::unique_ptr<CObject>(item->Clone()) : nullptr;
}

bool AlbumSideResources::PrepareFrame(CObject& frame) {
  auto* item = dynamic_cast<CQFFrameKVObj*>(&frame);
  return item && (item->IsDataLoaded() || item->LoadData());
}

AlbumSideResources& AlbumSideResources::Instance() {
  static AlbumSideResources resources;
  return resources;
}

}  // namespace kv::albums

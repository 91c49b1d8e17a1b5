#pragma once
// What a stencil needs of its album item (the stencil item of the stencil albums) and
// of the object manager that makes such items. The albums install their own source at
// start; without one, stencils read no items.
#include <memory>
#include <string>
#include <vector>

class CArchive;
class CPictureInfo;

namespace kv {

class StencilItem {
 public:
  virtual ~StencilItem() = default;
  // The item's own archive form.
  virtual void Serialize(CArchive& ar) = 0;
  virtual std::unique_ptr<StencilItem> Clone() const = 0;
  virtual bool IsDataLoaded() const = 0;
  virtual bool LoadData() = 0;
  virtual bool UrlContainsAny(const std::vector<std::string>& keywords) const = 0;
  // The loaded grey-level picture, or null.
  virtual CPictureInfo* GetImage() const = 0;
  virtual std::string GetUrl() const = 0;
  // Whether the url is relative to the stencil resource type's folder.
  virtual bool IsRelativePath() const = 0;
};

class StencilItemSource {
 public:
  // An empty item for the archive reader to fill.
  virtual std::unique_ptr<StencilItem> CreateEmpty() = 0;
  // The item of the stencil resource type for a url (resolved against the type's folder
  // when relative), its data not loaded; null when none can be made.
  virtual std::unique_ptr<StencilItem> CreateFromUrl(const std::string& url, bool relative) = 0;

 protected:
  ~StencilItemSource() = default;
};

void SetStencilItemSource(StencilItemSource* source);
StencilItemSource* GetStencilItemSource();

}  // namespace kv

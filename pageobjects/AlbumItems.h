#pragma once
// What page objects need of the album items they show (photos, backgrounds and design
// papers, mats) and of the service that makes such items from a file reference. The album
// items implement these interfaces themselves, so a pointer handed to a side's registry is
// the item the albums know; the object manager installs the source at start. Without a
// source, objects read their references but make no items.
//
// Ownership: an object owns its items (it deletes them through these interfaces) unless it
// registered one with its project, which then keeps the shared instance.
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/StringHelpers.h"
#include "foundation/Xml.h"
#include "platform/GdiTypes.h"

class CArchive;
class CDC;
class CPictureInfo;
class CTransPicture;

namespace kv {

class AlbumItem {
 public:
  virtual ~AlbumItem() = default;
  virtual bool IsDataLoaded() const = 0;
  virtual bool LoadData() = 0;
  virtual void FreeData() = 0;
  virtual uint32_t GetDataSize() const = 0;
  // The item's own archive form.
  virtual void Serialize(CArchive& ar) = 0;
  // The item's url and whether it is relative to its resource type's folder.
  virtual std::string GetItemUrl() const = 0;
  virtual bool IsItemRelative() const = 0;
  virtual bool ItemUrlContainsAny(const StringList& keywords) const = 0;
};

// A photo of the photo albums.
class PhotoItem : public AlbumItem {
 public:
  // A private copy (not persistent, not registered); the caller owns it.
  virtual std::unique_ptr<PhotoItem> ClonePhoto() const = 0;
  // The loaded picture, or null.
  virtual CPictureInfo* GetImage() const = 0;
  // The picture's size in pixels as the item knows it (also while not loaded).
  virtual CSize GetPixelSize() const = 0;
  // Brings the picture into memory: back from a parked block, else read from its file.
  virtual bool LoadPicture() = 0;
  // Whether its file was last refused because the picture is too large to open.
  virtual bool IsRefusedForSize() const = 0;
  // From `offset`: the picture's 32-bit length and bytes. Writing frees the picture.
  virtual bool WriteDataBlock(uint32_t& handle, uint64_t& offset) = 0;
  virtual bool ReadDataBlock(uint32_t& handle, uint64_t& offset) = 0;
};

// A background or design paper, drawn tiled or stretched.
class BackgroundItem : public AlbumItem {
 public:
  virtual std::unique_ptr<BackgroundItem> CloneBackground() const = 0;
  virtual CPictureInfo* GetImage() const = 0;
  virtual bool IsDesignPaper() const = 0;
  // Tiles anchored at the logical origin, or the picture stretched over `frame`; only the
  // part inside `visible` is drawn.
  virtual bool DrawBackground(CDC* dc, const CRect& frame, const CRect& visible) = 0;
  // "path", "relpath", "tile" (and "format" for design papers).
  virtual void WriteXmlRef(const XmlElement& element) const = 0;
  virtual bool LoadFromPool(uint32_t& handle, uint64_t& offset) = 0;
  virtual bool SaveToPool(uint32_t& handle, uint64_t& offset) = 0;
};

// A mat drawn over a picture, with the inner window the picture shows through.
class MatItem : public AlbumItem {
 public:
  virtual std::unique_ptr<MatItem> CloneMat() const = 0;
  virtual int GetImageWidth() const = 0;
  virtual int GetImageHeight() const = 0;
  virtual bool IsEllipse() const = 0;
  // A copy turned to `angle` (tenths of a degree) at `size`; none at multiples of 3600.
  virtual bool RotateImage(const CSize& size, int angle) = 0;
  // The rectangle of `frame` that the inner window covers.
  virtual void MapWindowRect(CRect& result, const CRect& frame) const = 0;
  virtual CTransPicture& GetPicture() = 0;
  // The copy made by RotateImage; empty when none.
  virtual CTransPicture& GetRotatedPicture() = 0;
  // The turned picture when there is one, else the original, into `rect` within `clip`.
  virtual void DrawMasked(CDC* dc, const CRect& clip, const CRect& rect, bool exact) const = 0;
};

// A clipart: a picture with its transparency mask.
class ClipartItem : public AlbumItem {
 public:
  virtual std::unique_ptr<ClipartItem> CloneClipart() const = 0;
  virtual CTransPicture& GetPicture() = 0;
  virtual const CTransPicture& GetPicture() const = 0;
  virtual CSize GetPictureSize() const = 0;
  // From `offset`: picture size, picture, mask size (0 without mask), mask.
  virtual bool LoadFromPool(uint32_t& handle, uint64_t& offset) = 0;
  virtual bool SaveToPool(uint32_t& handle, uint64_t& offset) = 0;
};

// A line drawing that outline objects trace into colourable areas.
class OutlineItem : public AlbumItem {
 public:
  virtual std::unique_ptr<OutlineItem> CloneOutline() const = 0;
  // The loaded picture (8 bits per pixel), or null.
  virtual CPictureInfo* GetImage() const = 0;
  // The archive form; with data a marker and the picture follow.
  virtual void SerializeWithData(CArchive& ar, bool withData) = 0;
  // From `offset`: int present (1/0), then the picture's 32-bit length and bytes. Writing
  // frees the picture.
  virtual bool ReadDataBlock(uint32_t& handle, uint64_t& offset) = 0;
  virtual bool WriteDataBlock(uint32_t& handle, uint64_t& offset) = 0;
  virtual uint32_t GetDataBlockSize() const = 0;
};

// Makes items for the references page objects read. Resource types: 0 photo, 2 mat,
// 3 clipart, 6 background, 8 outline, 11 design paper.
class AlbumItemSource {
 public:
  // The item for a url (resolved against the type's folder when relative), its data not
  // loaded and not persistent; null when none can be made.
  virtual std::unique_ptr<AlbumItem> CreateFromUrl(int resType, const std::string& url, bool relative) = 0;
  // An empty item of the type for an archive reader to fill.
  virtual std::unique_ptr<AlbumItem> CreateEmpty(int resType) = 0;

 protected:
  ~AlbumItemSource() = default;
};

void SetAlbumItemSource(AlbumItemSource* source);
// "true" in any case.
bool IsTrueText(const std::string& text);
AlbumItemSource* GetAlbumItemSource();

// The item of the source for a url, when it is of the wanted interface. Without `source`
// the program's source makes it.
template <class Item>
std::unique_ptr<Item> CreateAlbumItem(int resType, const std::string& url, bool relative,
                                      AlbumItemSource* source = nullptr) {
  if (!source) source = GetAlbumItemSource();
  if (!source) return nullptr;
  std::unique_ptr<AlbumItem> made = source->CreateFromUrl(resType, url, relative);
  auto* item = dynamic_cast<Item*>(made.get());
  if (!item) return nullptr;
  made.release();
  return std::unique_ptr<Item>(item);
}

template <class Item>
std::unique_ptr<Item> CreateEmptyAlbumItem(int resType, AlbumItemSource* source = nullptr) {
  if (!source) source = GetAlbumItemSource();
  std::unique_ptr<AlbumItem> made = source ? source->CreateEmpty(resType) : nullptr;
  auto* item = dynamic_cast<Item*>(made.get());
  if (!item) return nullptr;
  made.release();
  return std::unique_ptr<Item>(item);
}

// The reference element of an item (`tag` with "path" and "relpath"), not yet attached.
XmlElement WriteItemReference(const XmlDocument& doc, const char* tag, const AlbumItem& item);

// The item of the source for a reference element's "path" and "relpath"; null for an
// empty path.
template <class Item>
std::unique_ptr<Item> ReadItemReference(const XmlElement& element, int resType, AlbumItemSource* source = nullptr) {
  std::string path;
  std::string relative;
  GetAttribute(element, "path", path);
  GetAttribute(element, "relpath", relative);
  if (path.empty()) return nullptr;
  return CreateAlbumItem<Item>(resType, path, IsTrueText(relative), source);
}

// A project's registry of shared items: equal items are kept once, with a use count.
class ItemRegistry {
 public:
  virtual ~ItemRegistry() = default;
  // Takes the item; answers the instance to use from now on (an equal one registered
  // before, the given one then released, or the given one).
  virtual AlbumItem* Add(AlbumItem* item) = 0;
  // One use less; at the last the registry releases its instance. False for an item it
  // does not hold.
  virtual bool Release(AlbumItem* item) = 0;
  virtual void OnItemUsed(AlbumItem* item) = 0;
  virtual void OnItemUnused(AlbumItem* item) = 0;
};

using ItemRegistryFactory = std::unique_ptr<ItemRegistry> (*)();
void SetItemRegistryFactory(ItemRegistryFactory factory);
// Null while no factory is installed: the project then shares nothing.
std::unique_ptr<ItemRegistry> CreateItemRegistry();

}  // namespace kv

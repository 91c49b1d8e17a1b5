#pragma once
// A grey-level picture from the stencil albums that makes parts of a photo transparent:
// the prepared map is read as the photo's weight (255 the photo, 0 the background).
// Every picture object owns one; it also turns a picture with an elliptic mat into an
// ellipse.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "editor/StencilItem.h"
#include "foundation/PictureInfo.h"
#include "foundation/Xml.h"
#include "platform/Archive.h"

class CStencil : public CObject {
  DECLARE_SERIAL(CStencil)

 public:
  static constexpr uint8_t kDefaultIntensity = 100;

  CStencil() = default;
  ~CStencil() override;
  CStencil(const CStencil&) = delete;
  CStencil& operator=(const CStencil&) = delete;

  bool HasItem() const { return m_item != nullptr; }
  kv::StencilItem* GetItem() const { return m_item.get(); }
  // The item's picture as grey levels, independent of any object size.
  CPictureInfo* GetMask() const { return m_mask.get(); }
  // The map for one size and angle, with intensity and inversion applied.
  CPictureInfo* GetPreparedMask() const { return m_prepared.get(); }
  int GetPreparedMaskSize() const { return m_prepared ? m_prepared->GetSize() : 0; }

  // Takes the item and rebuilds the mask.
  void SetItem(std::unique_ptr<kv::StencilItem> item);
  // Hands the item to the caller; the masks stay.
  std::unique_ptr<kv::StencilItem> DetachItem() { return std::move(m_item); }
  void DeleteItem() { m_item.reset(); }
  // Loads the item's data and rebuilds the mask; true without item.
  bool LoadItem();
  bool IsReady() const;

  // True when the flag changed.
  bool SetInverted(bool invert);
  bool IsInverted() const { return m_invert; }
  // A percentage: values above 100 are kept at 100.
  void SetIntensity(uint8_t percent) { m_intensity = percent > 100 ? 100 : percent; }
  uint8_t GetIntensity() const { return m_intensity; }

  // Rebuilds the prepared map for a target size in pixels and an angle in tenths of a
  // degree; `ellipse` for a picture whose mat is an ellipse.
  void PrepareMask(const CSize& size, int angle, bool ellipse);
  bool UrlContainsAny(const std::vector<std::string>& keywords, bool enabled) const;

  std::unique_ptr<CStencil> Clone() const;
  // Both expect a new, empty stencil. The first ignores objects of other classes.
  virtual void CopyFrom(const CObject* other);
  void CopyFrom(const CStencil& other);

  // Item flag (32 bits), the item, then one byte: the intensity, with the top bit set
  // for an inverted stencil (intensities never reach 128, so older data reads alike).
  // Reading makes the item with `source`, the program's stencil item source when null.
  void Serialize(CArchive& ar) override { Serialize(ar, nullptr); }
  void Serialize(CArchive& ar, kv::StencilItemSource* source);
  // Child element "stencil" with "path", "relpath", "invert" and "intensity"; nothing
  // (null) without item.
  XmlElement WriteXml(const XmlElement& parent) const;
  // Reads a "stencil" element with `source` as above; the item's data is not loaded.
  void ReadXml(const XmlElement& element, kv::StencilItemSource* source = nullptr);

 private:
  void BuildMask();

  std::unique_ptr<kv::StencilItem> m_item;
  std::unique_ptr<CPictureInfo> m_mask;
  std::unique_ptr<CPictureInfo> m_prepared;
  bool m_invert = false;
  uint8_t m_intensity = kDefaultIntensity;
};

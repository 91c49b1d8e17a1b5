#pragma once
// Two-colour gradient fills of rectangles and polygons: the value record every page
// object carries, and the drawable effect with its rendered bitmap that a side keeps
// once per distinct record, shared by its objects through a use count.
#include <cstdint>
#include <memory>
#include <mutex>

#include "foundation/PictureInfo.h"
#include "foundation/Xml.h"
#include "platform/Archive.h"
#include "platform/GdiTypes.h"

// Fill types: 0 plain fill, 1 horizontal gradient (color1 on the right), 2 vertical
// gradient (color1 at the top). Other values draw nothing special.
struct CFillEffectData {
  int32_t type = 0;
  COLORREF color1 = 0;         // black
  COLORREF color2 = 0xFFFFFF;  // white

  CFillEffectData() = default;
  CFillEffectData(int32_t type_, COLORREF color1_, COLORREF color2_)
      : type(type_), color1(color1_), color2(color2_) {}
  bool operator==(const CFillEffectData& o) const {
    return type == o.type && color1 == o.color1 && color2 == o.color2;
  }
  bool operator!=(const CFillEffectData& o) const { return !(*this == o); }
};

class CFillEffect : public CObject {
  DECLARE_DYNCREATE(CFillEffect)

 public:
  // The rendered gradient: 240 by 240 pixels at 24 bits.
  static constexpr int kBitmapSize = 240;

  // Use count 0, default record, no bitmap.
  CFillEffect() = default;
  // Use count 1; when asked, the bitmap is built the first time it is needed (a project's
  // sides are read without building the gradients of sides nobody looks at).
  CFillEffect(const CFillEffectData& data, bool createBitmap);
  ~CFillEffect() override;

  int32_t GetType() const { return m_data.type; }
  COLORREF GetColor1() const { return m_data.color1; }
  COLORREF GetColor2() const { return m_data.color2; }
  const CFillEffectData& GetData() const { return m_data; }
  CPictureInfo* GetBitmap() const;

  // Release does not delete: the owning list deletes an effect nobody references.
  void AddRef() { ++m_useCount; }
  void Release() { --m_useCount; }
  bool IsReferenced() const { return m_useCount > 0; }
  int32_t GetUseCount() const { return m_useCount; }

  // Use count 0, the same record and a copy of the bitmap.
  std::unique_ptr<CFillEffect> Clone() const;

  // Element "fill_effect" with "type", "color1", "color2" as signed decimals.
  virtual bool ReadXml(const XmlElement& element);
  virtual XmlElement WriteXml(const XmlElement& parent) const;

  // Nothing when a bitmap exists already or the type has no gradient. Sides are drawn on
  // several threads at once: the bitmap is built once.
  void CreateGradientBitmap();

 private:
  void BuildGradientBitmap();

  int32_t m_useCount = 0;
  CFillEffectData m_data;
  bool m_bitmapWanted = false;
  std::once_flag m_bitmapBuilt;
  std::unique_ptr<CPictureInfo> m_bitmap;
};

/*
 * Turns an album picture into the per-pixel weights that fade a photo, in three stages: the item
 * supplies an image, BuildMask derives a size-independent grey mask from it, and PrepareMask
 * scales, turns, dims and inverts that into the prepared map. SetItem and LoadItem run the second
 * stage, but the third runs only when PrepareMask is called. After Serialize has read a stencil,
 * the order is therefore LoadItem, then PrepareMask. The archive and XML forms keep the item, the
 * inversion and the intensity, not the two maps.
 */
#include "editor/Stencil.h"

#include <algorithm>

#include "platform/Text.h"

IMPLEMENT_SERIAL(CStencil, CObject, 0)

namespace {

// Not owned here. Serialize and ReadXml fall back to it when their caller passes no source. While
// it is null, reading an archived item throws, whereas ReadXml leaves the stencil without an item.
kv::StencilItemSource* g_stencilItemSource = nullptr;

constexpr uint8_t kInvertedBit = 0x80;

// An 8-bit picture with the identity grey table. Coloured pictures go through their grey
// level (0.299 R + 0.587 G + 0.114 B).
std::unique_ptr<CPictureInfo> ToGreyMap(std::unique_ptr<CPictureInfo> picture) {
  if (!picture || !picture->IsValid()) return nullptr;
  if (picture->GetBitCount() == 8 && picture->IsGrayscale(false)) {
    picture->NormalizeGrayPalette();
    return picture;
  }
  // ExtractChannel is applied to a 24-bit picture here, so other depths are first redrawn at the
  // same size in 24 bits.
  auto full = picture->GetBitCount() == 24 ? std::move(picture)
                                           : picture->Scale(CSize(picture->GetWidth(), picture->GetHeight()), 24, 0);
  if (!full) return nullptr;
  full->MakeGrayscale();
  return full->ExtractChannel(1);
}

}  // namespace

namespace kv {
void SetStencilItemSource(StencilItemSource* source) { g_stencilItemSource = source; }
StencilItemSource* GetStencilItemSource() { return g_stencilItemSource; }
}  // namespace kv

CStencil::~CStencil() = default;

// An item whose data is not loaded yet leaves the mask empty until LoadItem. The prepared map
// still belongs to the earlier item until PrepareMask runs.
void CStencil::SetItem(std::unique_ptr<kv::StencilItem> item) {
  m_item = std::move(item);
  BuildMask();
}

// If loading fails, the existing mask is left alone.
bool CStencil::LoadItem() {
  if (!m_item) return true;
  if (!m_item->LoadData()) return false;
  BuildMask();
  return true;
}

bool CStencil::IsReady() const {
  if (!m_item) return true;
  return m_item->IsDataLoaded() && m_mask && m_prepared;
}

// Only the flag is stored. The prepared map keeps its old polarity, so a true result means that
// PrepareMask is due.
bool CStencil::SetInverted(bool invert) {
  if (invert == m_invert) return false;
  m_invert = invert;
  return true;
}

// The mask stays null without loaded data, for an invalid image, for a coloured palette and for
// depths other than 8 and 24 bits.
void CStencil::BuildMask() {
  m_mask.reset();
  if (!m_item || !m_item->IsDataLoaded()) return;
  const CPictureInfo* image = m_item->GetImage();
  if (!image || !image->IsValid()) return;
  switch (image->GetBitCount()) {
    case 8:
      // A coloured palette picture cannot serve as weights.
      if (image->IsGrayscale(false)) {
        // Normalising rewrites the palette, so it works on a clone and the item keeps its own
        // image as loaded.
        m_mask = image->Clone();
        m_mask->NormalizeGrayPalette();
      }
      break;
    case 24:
      m_mask = image->ExtractChannel(1);  // the green byte
      break;
    default:
      break;
  }
}

void CStencil::PrepareMask(const CSize& size, int angle, bool ellipse) {
  // Dropped first, so that a failure further down leaves no map of the previous size behind.
  m_prepared.reset();
  // Full turns count as unturned: 7200 gives 0, while -900 keeps its remainder of -900 and is
  // turned.
  const bool turned = angle % 3600 != 0;
  if (!ellipse) {
    if (m_mask && m_mask->IsValid()) {
      std::unique_ptr<CPictureInfo> scaled = m_mask->Scale(size, 8, 0);
      // Corners outside the turned rectangle are black: transparent.
      if (scaled && turned) scaled = scaled->RotateWithFill(angle, 0, 0, 1);
      m_prepared = std::move(scaled);
    }
  } else {
    std::unique_ptr<CPictureInfo> shape = CPictureInfo::CreateFilled(size, 0xFFFFFF, 24);
    if (shape) shape = shape->TrimAndFillEllipse(CRect(0, 0, size.cx, size.cy), 0);
    // Without a loaded image the plain ellipse becomes the map, so an elliptic mat works with no
    // stencil at all.
    const CPictureInfo* image = m_item && m_item->IsDataLoaded() ? m_item->GetImage() : nullptr;
    std::unique_ptr<CPictureInfo> result;
    if (image && image->IsValid()) {
      // The stencil inside the ellipse, black outside it.
      std::unique_ptr<CPictureInfo> scaled = image->Scale(size, 0, 0);
      if (scaled && shape) result = scaled->Combine(shape.get(), CRect(0, 0, size.cx, size.cy), CPictureInfo::kCombineAnd);
      if (result && turned) result = result->Rotate(angle, 0);
    } else if (shape) {
      result = shape->Rotate(angle, 0);
    }
    // The weights are read one byte per pixel: a 24-bit result becomes a grey map too.
    m_prepared = ToGreyMap(std::move(result));
  }
  if (!m_prepared) return;
  m_prepared->NormalizeGrayPalette();
  // Dimming has to precede inversion because the two do not commute. Halving a weight of 200 gives
  // 100, which inverts to 155; inverting first gives 55, which halves to 27.
  m_prepared->ScaleBrightness(m_intensity);
  m_prepared->NormalizeGrayPalette();
  if (m_invert) {
    m_prepared->Invert();
    m_prepared->NormalizeGrayPalette();
  }
}

bool CStencil::UrlContainsAny(const std::vector<std::string>& keywords, bool enabled) const {
  return enabled && m_item && m_item->UrlContainsAny(keywords);
}

std::unique_ptr<CStencil> CStencil::Clone() const {
  auto copy = std::make_unique<CStencil>();
  copy->CopyFrom(*this);
  return copy;
}

void CStencil::CopyFrom(const CObject* other) {
  if (!other || !other->IsKindOf(RUNTIME_CLASS(CStencil))) return;
  CopyFrom(*static_cast<const CStencil*>(other));
}

// Both maps are cloned rather than rebuilt, so the copy keeps the prepared size and angle without
// another PrepareMask.
void CStencil::CopyFrom(const CStencil& other) {
  if (&other == this) return;
  m_item = other.m_item ? other.m_item->Clone() : nullptr;
  m_prepared = other.m_prepared ? other.m_prepared->Clone() : nullptr;
  m_mask = other.m_mask ? other.m_mask->Clone() : nullptr;
  m_invert = other.m_invert;
  m_intensity = other.m_intensity;
}

void CStencil::Serialize(CArchive& ar, kv::StencilItemSource* source) {
  if (ar.IsStoring()) {
    ar << int32_t{m_item ? 1 : 0};
    if (m_item) m_item->Serialize(ar);
    // An inverted stencil at 60 percent is stored as 0x3C | 0x80 = 0xBC; reading splits that into
    // the flag and 60 again.
    ar << static_cast<uint8_t>((m_intensity & ~kInvertedBit) | (m_invert ? kInvertedBit : 0));
    return;
  }
  int32_t flag = 0;
  ar >> flag;
  // The item is read into a local and the members are assigned only after the last read, so an
  // exception leaves the stencil as it was. A flag other than 1 reads as no item and needs no
  // source.
  std::unique_ptr<kv::StencilItem> item;
  if (flag == 1) {
    if (!source) source = kv::GetStencilItemSource();
    if (!source || !(item = source->CreateEmpty())) {
      throw kv::ArchiveError("Die Schablone kann nicht gelesen werden.");
    }
    item->Serialize(ar);
  }
  uint8_t intensity = 0;
  ar >> intensity;
  m_item = std::move(item);
  m_mask.reset();
  m_prepared.reset();
  m_invert = (intensity & kInvertedBit) != 0;
  // The seven low bits reach 127; a percentage beyond 100 is damage and reads as 100.
  m_intensity = std::min<uint8_t>(intensity & ~kInvertedBit, 100);
}

// The returned element is already attached to the parent. Unlike the archive byte, inversion and
// intensity are separate attributes here.
XmlElement CStencil::WriteXml(const XmlElement& parent) const {
  if (!m_item || !parent) return {};
  XmlElement element = CreateElement(XmlDocument(parent.Doc()), XMLELEMTYPE_ELEMENT, "stencil");
  if (!element || !AddChild(parent, element, -1)) return {};
  SetAttribute(element, "path", m_item->GetUrl());
  SetAttributeBool(element, "relpath", m_item->IsRelativePath());
  SetAttributeBool(element, "invert", m_invert);
  SetAttribute(element, "intensity", kv::Format("%d", int{m_intensity}));
  return element;
}

void CStencil::ReadXml(const XmlElement& element, kv::StencilItemSource* source) {
  if (!element) return;
  std::string path;
  bool relative = false;
  GetAttribute(element, "path", path);
  GetAttributeBool(element, "relpath", relative);
  if (!source) source = kv::GetStencilItemSource();
  m_item = source ? source->CreateFromUrl(path, relative) : nullptr;

  // Files written before the stencil kept these have neither: not inverted, full.
  bool invert = false;
  int intensity = kDefaultIntensity;
  GetAttributeBool(element, "invert", invert);
  GetAttributeInt(element, "intensity", intensity);
  m_invert = invert;
  m_intensity = static_cast<uint8_t>(std::clamp(intensity, 0, 100));
}

/*
 * Renders a two-colour gradient record into a square bitmap on demand, and reads and writes that
 * record as XML. GetBitmap leads through CreateGradientBitmap, where a once flag lets a single
 * caller run BuildGradientBitmap, whose result stays in m_bitmap for later calls. The record must
 * be settled before the first bitmap request, because even a type without a gradient spends the
 * flag.
 */
#include "editor/FillEffect.h"

#include <array>
#include <cstring>

#include "platform/DibFormat.h"
#include "platform/Text.h"

IMPLEMENT_DYNCREATE(CFillEffect, CObject)

namespace {

// The ramp runs from color2 (entry 0) to color1 (entry 235).
constexpr int kRampLast = 235;

struct Bgr {
  uint8_t b, g, r;
};

}  // namespace

CFillEffect::CFillEffect(const CFillEffectData& data, bool createBitmap)
    : m_useCount(1), m_data(data), m_bitmapWanted(createBitmap) {}

CPictureInfo* CFillEffect::GetBitmap() const {
  if (m_bitmapWanted) const_cast<CFillEffect*>(this)->CreateGradientBitmap();
  return m_bitmap.get();
}

CFillEffect::~CFillEffect() { m_useCount = 0; }

std::unique_ptr<CFillEffect> CFillEffect::Clone() const {
  auto copy = std::make_unique<CFillEffect>();
  copy->m_data = m_data;
  // GetBitmap first builds a bitmap that is wanted but not there yet, so the copy gets pixels of
  // its own. The copy does not want a bitmap itself, and its GetBitmap will not build one.
  if (const CPictureInfo* bitmap = GetBitmap()) copy->m_bitmap = bitmap->Clone();
  return copy;
}

bool CFillEffect::ReadXml(const XmlElement& element) {
  if (!element) return false;
  int value = 0;
  // An attribute that cannot be read leaves its field as it was.
  if (GetAttributeInt(element, "type", value)) m_data.type = value;
  if (GetAttributeInt(element, "color1", value)) m_data.color1 = static_cast<COLORREF>(value);
  if (GetAttributeInt(element, "color2", value)) m_data.color2 = static_cast<COLORREF>(value);
  return true;
}

XmlElement CFillEffect::WriteXml(const XmlElement& parent) const {
  if (!parent) return {};
  XmlElement element = CreateElement(XmlDocument(parent.Doc()), XMLELEMTYPE_ELEMENT, "fill_effect");
  if (!element || !AddChild(parent, element, -1)) return {};
  SetAttribute(element, "type", kv::Format("%d", m_data.type));
  SetAttribute(element, "color1", kv::Format("%d", static_cast<int32_t>(m_data.color1)));
  SetAttribute(element, "color2", kv::Format("%d", static_cast<int32_t>(m_data.color2)));
  return element;
}

void CFillEffect::CreateGradientBitmap() {
  std::call_once(m_bitmapBuilt, [this] { BuildGradientBitmap(); });
}

void CFillEffect::BuildGradientBitmap() {
  if (m_bitmap) return;
  const int type = m_data.type;
  if (type != 1 && type != 2) return;

  std::array<Bgr, kRampLast + 1> ramp{};
  // With 255 for c1 and 0 for c2, entry 47 gives 255 * 47 / 235 = 51, and entry 235 gives exactly
  // c1.
  auto mix = [](int c1, int c2, int i) { return static_cast<uint8_t>((c1 * i + c2 * (kRampLast - i)) / kRampLast); };
  const COLORREF c1 = m_data.color1, c2 = m_data.color2;
  for (int i = 0; i <= kRampLast; ++i) {
    ramp[i] = {mix(GetBValue(c1), GetBValue(c2), i), mix(GetGValue(c1), GetGValue(c2), i),
               mix(GetRValue(c1), GetRValue(c2), i)};
  }

  constexpr int kSide = kBitmapSize;
  constexpr int kRowBytes = kSide * 3;  // 720, already a multiple of 4
  constexpr int kImageSize = kRowBytes * kSide;
  constexpr int kBlockSize = int(sizeof(BITMAPINFOHEADER)) + kImageSize;
  std::unique_ptr<uint8_t[]> block(new uint8_t[kBlockSize]());
  BITMAPINFOHEADER header{};
  header.biSize = sizeof(BITMAPINFOHEADER);
  header.biWidth = kSide;
  header.biHeight = kSide;  // bottom-up
  header.biPlanes = 1;
  header.biBitCount = 24;
  header.biCompression = BI_RGB;
  header.biSizeImage = kImageSize;
  std::memcpy(block.get(), &header, sizeof header);

  uint8_t* bits = block.get() + sizeof(BITMAPINFOHEADER);
  for (int y = 0; y < kSide; ++y) {  // stored row 0 is the bottom row
    uint8_t* row = bits + y * kRowBytes;
    for (int x = 0; x < kSide; ++x) {
      // Scales 0..239 onto 0..235: pixel 120 takes entry 117 and pixel 239 takes entry 235, so the
      // index stays inside the ramp. In type 2 the last stored row, the top one, gets color1.
      const Bgr& c = ramp[(type == 1 ? x : y) * kRampLast / (kSide - 1)];
      row[x * 3] = c.b;
      row[x * 3 + 1] = c.g;
      row[x * 3 + 2] = c.r;
    }
  }
  auto bitmap = std::make_unique<CPictureInfo>();
  if (bitmap->SetBlock(std::move(block), kBlockSize)) m_bitmap = std::move(bitmap);
}

#include "foundation/Metafile.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "foundation/DrawSurface.h"
#include "foundation/MetafilePlayer.h"
#include "foundation/PictureInfo.h"
#include "platform/RegularFile.h"
#include "platform/Text.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/LittleEndian.h"

IMPLEMENT_SERIAL(CMetafile, CObject, 1 | VERSIONABLE_SCHEMA)

namespace {

using kv::Le16;
using kv::Le32;

using kv::kPlaceableMetafileHeaderSize;
constexpr size_t kWmfHeaderBytes = 18;
// Far above any clipart; a file claiming more is read only as far as it goes anyway.
constexpr uint64_t kMaxMetafileBytes = uint64_t(1) << 30;


bool IsWindowsMetafileType(const char* header) {
  const uint16_t type = Le16(header);
  return type == 1 || type == 2;
}

// Reads up to `count` bytes at `offset`; the number read.
size_t ReadAt(std::istream& file, uint64_t offset, char* buffer, size_t count) {
  file.clear();
  file.seekg(std::streamoff(offset));
  if (!file) return 0;
  file.read(buffer, std::streamsize(count));
  const size_t got = size_t(file.gcount());
  file.clear();
  return got;
}

uint64_t StreamLength(std::istream& file) {
  file.clear();
  file.seekg(0, std::ios::end);
  const std::streamoff end = file.tellg();
  file.clear();
  return end > 0 ? uint64_t(end) : 0;
}

}  // namespace

CMetafile::CMetafile() = default;

CMetafile::CMetafile(const std::string& path, LoadRule rule) : m_strPath(path), m_loadRule(rule) { Reload(); }

CMetafile::~CMetafile() = default;

bool CMetafile::ReadFromFile(std::istream* file) {
  if (!file) return false;
  return ReadWindowsMetafile(*file);
}

bool CMetafile::ReadWindowsMetafile(std::istream& file) {
  char key[4];
  if (ReadAt(file, 0, key, 4) < 4) return false;
  PlaceableHeader header;
  uint64_t dataStart = 0;
  if (kv::StartsWithPlaceableKey(key, sizeof key)) {
    char placeable[kPlaceableMetafileHeaderSize];
    if (ReadAt(file, 0, placeable, sizeof placeable) < sizeof placeable ||
        !kv::ReadPlaceableMetafileHeader(placeable, sizeof placeable, header))
      return false;
    dataStart = kPlaceableMetafileHeaderSize;
  }
  char wmf[kWmfHeaderBytes];
  if (ReadAt(file, dataStart, wmf, kWmfHeaderBytes) < kWmfHeaderBytes || !IsWindowsMetafileType(wmf)) return false;
  // The header's size in words decides how much is read, but never more than the file
  // holds: a damaged size must not make us ask for gigabytes.
  const uint64_t claimed = uint64_t(Le32(wmf + 6)) * 2;
  const uint64_t length = StreamLength(file);
  const uint64_t available = length > dataStart ? length - dataStart : 0;
  const uint64_t wanted = std::min({claimed, available, kMaxMetafileBytes});
  std::string bytes(size_t(wanted), '\0');
  bytes.resize(ReadAt(file, dataStart, bytes.data(), bytes.size()));
  const CRect box = header.Box();
  auto image = kv::MetafileImage::FromWmf(bytes, header.key ? &box : nullptr);
  if (!image) return false;
  m_image = std::move(image);
  m_header = header;
  return true;
}

bool CMetafile::TakeWindowsMetafile(const char* data, size_t size) {
  PlaceableHeader header;
  size_t dataStart = 0;
  if (kv::StartsWithPlaceableKey(data, size)) {
    if (!kv::ReadPlaceableMetafileHeader(data, size, header)) return false;
    dataStart = kPlaceableMetafileHeaderSize;
  }
  if (size - dataStart < kWmfHeaderBytes || !IsWindowsMetafileType(data + dataStart)) return false;
  const uint64_t claimed = uint64_t(Le32(data + dataStart + 6)) * 2;
  const size_t count = size_t(std::min<uint64_t>(claimed, size - dataStart));
  const CRect box = header.Box();
  auto image = kv::MetafileImage::FromWmf(std::string_view(data + dataStart, count), header.key ? &box : nullptr);
  if (!image) return false;
  m_image = std::move(image);
  m_header = header;
  return true;
}

bool CMetafile::LoadFile(const std::string& path) {
  bool asEnhanced = false;
  if (m_loadRule == LoadRule::ByExtension) {
    const size_t dot = path.rfind('.');
    const std::string extension = dot == std::string::npos ? std::string() : path.substr(dot + 1);
    if (kv::EqualsNoCase(extension, "emf"))
      asEnhanced = true;
    else if (!kv::EqualsNoCase(extension, "wmf"))
      return false;
  }
  kv::RegularFileStream file(path);
  if (!file) return false;
  bool ok = false;
  if (asEnhanced) {
    const uint64_t length = StreamLength(file);
    if (length == 0 || length > kMaxMetafileBytes) return false;
    std::string bytes(size_t(length), '\0');
    bytes.resize(ReadAt(file, 0, bytes.data(), bytes.size()));
    if (auto image = kv::MetafileImage::FromEmf(bytes)) {
      m_image = std::move(image);
      m_header = PlaceableHeader();  // an enhanced metafile is always drawn stretched
      ok = true;
    }
  } else {
    ok = ReadWindowsMetafile(file);
  }
  if (ok) m_strPath = path;
  return ok;
}

bool CMetafile::Reload() { return LoadFile(m_strPath); }

bool CMetafile::LoadFromMemory(const kv::GlobalMemory* memory, unsigned long size) {
  if (!memory || memory->IsNull()) return false;
  const size_t bytes = std::min<size_t>(size, memory->Size());
  return TakeWindowsMetafile(reinterpret_cast<const char*>(memory->Data()), bytes);
}

CSize CMetafile::GetNaturalSize() const {
  if (m_header.unitsPerInch == 0) return CSize(0, 0);
  const int width = (int(m_header.right) - m_header.left) * 254 / int(m_header.unitsPerInch);
  const int height = (int(m_header.bottom) - m_header.top) * 254 / int(m_header.unitsPerInch);
  // A box without area (or turned inside out) has no usable size: the picture is then
  // stretched like one without a placeable header.
  if (width <= 0 || height <= 0) return CSize(0, 0);
  return CSize(width, height);
}

void CMetafile::FitRect(CRect& rect, const CSize& size, int fitMode) {
  const int64_t w = size.cx, h = size.cy;
  const CRect given = rect;
  int64_t left = rect.left, top = rect.top, right = rect.right, bottom = rect.bottom;
  switch (fitMode) {
    case 1:
    case 2:
    case 3: bottom = top + h; break;
    case 4:
    case 5:
    case 6:
      top = (top + bottom - h) / 2;
      bottom = top + h;
      break;
    case 7:
    case 8:
    case 9: top = bottom - h; break;
    case 10: return;
    case 11:
      if (w <= 0 || h <= 0) return;  // nothing to keep the proportions of
      if ((right - left) * h > (bottom - top) * w) {
        const int64_t width = w * (bottom - top) / h;
        left = (left + right - width) / 2;
        right = left + width;
      } else {
        const int64_t height = h * (right - left) / w;
        top = (top + bottom - height) / 2;
        bottom = top + height;
      }
      rect = CRect(int32_t(left), int32_t(top), int32_t(right), int32_t(bottom));
      return;
    default: break;
  }
  switch (fitMode) {
    case 1:
    case 4:
    case 7: right = left + w; break;
    case 2:
    case 5:
    case 8:
      left = (left + right - w) / 2;
      right = left + w;
      break;
    case 3:
    case 6:
    case 9: left = right - w; break;
    default: break;
  }
  rect = CRect(int32_t(std::max<int64_t>(left, given.left)), int32_t(std::max<int64_t>(top, given.top)),
               int32_t(std::min<int64_t>(right, given.right)), int32_t(std::min<int64_t>(bottom, given.bottom)));
}

void CMetafile::Draw(CDC* dc, const CRect& rect, int fitMode) const {
  if (!dc || !m_image) return;
  CRect target = rect;
  const CSize natural = GetNaturalSize();
  if (natural.cx > 0) FitRect(target, natural, fitMode);
  kv::PlayMetafile(*dc, *m_image, target);
}

void CMetafile::DrawAt(CDC* dc, int left, int top, int right, int bottom) const {
  Draw(dc, CRect(left, top, right, bottom), kFitStretchDefault);
}

std::unique_ptr<CPictureInfo> CMetafile::Render(int width, int height, const CRect& fill, const CRect& drawRect,
                                                COLORREF background) const {
  kv::pic::DrawSurface surface;
  if (!surface.Create(width, height)) return nullptr;
  CDC& dc = surface.Dc();
  dc.SetStretchBltMode(COLORONCOLOR);
  dc.FillSolidRect(&fill, background);
  Draw(&dc, drawRect, kFitStretchDefault);
  return surface.TakePicture(24);
}

std::unique_ptr<CPictureInfo> CMetafile::CreateDib(const CSize& size, COLORREF background) const {
  const int width = std::abs(size.cx), height = std::abs(size.cy);
  const CRect all(0, 0, width, height);
  auto picture = Render(width, height, all, all, background);
  if (picture && size.cx < 0) picture = picture->Flip(1);
  if (picture && size.cy < 0) picture = picture->FlipVertical();
  return picture;
}

std::unique_ptr<CPictureInfo> CMetafile::CreateDib(const CRect& rect, COLORREF background) const {
  return Render(rect.Width(), rect.Height(), rect, rect, background);
}

std::unique_ptr<CPictureInfo> CMetafile::CreateDibInRect(const CRect& box, const CRect& rect,
                                                         COLORREF background) const {
  return Render(box.Width(), box.Height(), box, rect, background);
}

std::unique_ptr<CPictureInfo> CMetafile::CreateMaskDib(const CRect& rect) const {
  const int width = rect.Width(), height = rect.Height();
  // Drawn once on white and once on black: where the two agree, the metafile drew.
  kv::pic::DrawSurface onWhite, onBlack;
  if (!onWhite.Create(width, height) || !onBlack.Create(width, height)) return nullptr;
  for (auto* surface : {&onWhite, &onBlack}) {
    CDC& dc = surface->Dc();
    dc.SetStretchBltMode(COLORONCOLOR);
    dc.FillSolidRect(&rect, surface == &onWhite ? RGB(255, 255, 255) : RGB(0, 0, 0));
    Draw(&dc, rect, kFitStretchDefault);
    dc.Flush();
  }
  onBlack.Dc().BitBlt(0, 0, width, height, &onWhite.Dc(), 0, 0, SRCINVERT);
  onBlack.Dc().Flush();
  onWhite.Dc().BitBlt(0, 0, width, height, &onBlack.Dc(), 0, 0, NOTSRCCOPY);
  return onWhite.TakePicture(24);
}

void CMetafile::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    const int32_t loaded = IsValid() ? 1 : 0;
    ar << loaded;
    if (loaded) ar << m_strPath;
    return;
  }
  int32_t loaded = 0;
  ar >> loaded;
  if (loaded != 1) return;
  ar >> m_strPath;
  Reload();
}

std::unique_ptr<CMetafile> CMetafile::Clone() const {
  auto copy = std::make_unique<CMetafile>();
  copy->m_header = m_header;
  copy->m_strPath = m_strPath;
  copy->m_loadRule = m_loadRule;
  copy->Reload();
  return copy;
}

void CMetafile::Clear() {
  if (!m_image) return;
  m_image.reset();
  m_header = PlaceableHeader();
}

bool CMetafile::IsMetafileFile(std::istream* file) {
  if (!file) return false;
  char key[4];
  if (ReadAt(*file, 0, key, 4) < 4) return false;
  uint64_t dataStart = 0;
  if (kv::StartsWithPlaceableKey(key, sizeof key)) {
    char placeable[kPlaceableMetafileHeaderSize];
    if (ReadAt(*file, 0, placeable, sizeof placeable) < sizeof placeable) return false;
    dataStart = kPlaceableMetafileHeaderSize;
  }
  char wmf[kWmfHeaderBytes];
  if (ReadAt(*file, dataStart, wmf, kWmfHeaderBytes) < kWmfHeaderBytes) return false;
  return IsWindowsMetafileType(wmf);
}

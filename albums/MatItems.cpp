/*
 * Loads a mat from its picture, mask and frame files, stores it in archives or the picture pool,
 * and draws it. LoadData completes the picture first and then reads the window and shape;
 * MapWindowRect scales that window to the rectangle the mat is drawn in. RotateImage keeps a
 * turned copy beside the untouched picture, and DrawMasked prefers that copy while it is valid.
 * After a change of picture, size or angle, RotateImage has to run again before drawing.
 */
#include "albums/MatItems.h"

#include <cstdlib>
#include <filesystem>

#include "albums/ImageItems.h"
#include "albums/KVObjMgr.h"
#include "albums/ItemData.h"
#include "foundation/ExtMgr.h"
#include "foundation/PictureInfo.h"
#include "platform/RegularFile.h"
#include "platform/Text.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/GdiDefs.h"

IMPLEMENT_SERIAL(CMatKVObj, CKVObj, 0)

namespace {

// A decimal number at the start of the line (blanks and a sign allowed), else 0.
int FrameFileNumber(const std::string& line) {
  // Where long has 64 bits the result can exceed an int, so it is clamped: "3000000000" gives
  // 2147483647 instead of a wrapped negative number.
  const long value = std::strtol(line.c_str(), nullptr, 10);
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return int(value);
}

bool ReadFrameLine(std::istream& in, std::string& line) {
  if (!std::getline(in, line)) return false;
  // Lines ending in CR LF keep the CR after getline; left in place it would make the shape
  // "ellipse\r", which IsEllipse does not match.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

}  // namespace

CMatKVObj::CMatKVObj() = default;
CMatKVObj::~CMatKVObj() = default;

void CMatKVObj::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar << m_strUrl << int32_t(m_bRelativePath ? 1 : 0) << m_strTitle << m_strInfoText;
    return;
  }
  int32_t relative = 0;
  ar >> m_strUrl >> relative >> m_strTitle >> m_strInfoText;
  m_bRelativePath = relative != 0;
}

std::string CMatKVObj::ResourcePath() const {
  return GetFilePath();
}

bool CMatKVObj::LoadFromFile(const std::string& path) {
  const CExtMgr* host = kv::albums::PictureHost(this);
  if (!CKVObjMgr::Of(this) || !host || path.empty()) return false;
  std::unique_ptr<CPictureInfo> mask;
  std::unique_ptr<CPictureInfo> image = host->LoadFile(path, mask, 0);
  // Frees image and mask together, so the mask of the previous picture never stays behind with the
  // new image.
  m_picture.Free();
  m_picture.m_pImage = std::move(image);
  return true;
}

std::unique_ptr<kv::MatItem> CMatKVObj::CloneMat() const {
  // CKVObj and kv::MatItem are separate bases of the copy, so getting from one to the other takes
  // a dynamic_cast in each direction.
  std::unique_ptr<kv::MatItem> copy(dynamic_cast<kv::MatItem*>(Clone()));
  if (auto* item = dynamic_cast<CKVObj*>(copy.get())) item->SetPersistent(false);
  return copy;
}

// Copies the picture and thumbnail, so the clone can be changed or freed on its own. The rotated
// copy is left out; the clone needs its own RotateImage call.
CKVObj* CMatKVObj::Clone() const {
  auto* copy = new CMatKVObj;
  copy->m_rcWindow = m_rcWindow;
  copy->m_strTitle = m_strTitle;
  copy->m_strInfoText = m_strInfoText;
  copy->m_strShape = m_strShape;
  copy->m_strUrl = m_strUrl;
  copy->m_bRelativePath = m_bRelativePath;
  copy->m_strTypeFolder = m_strTypeFolder;
  copy->m_picture.CopyFrom(m_picture);
  if (CPictureInfo* thumbnail = GetThumbnail(); thumbnail && thumbnail->IsValid())
    copy->SetThumbnail(thumbnail->Clone().release());
  return copy;
}

bool CMatKVObj::LoadData() {
  if (!m_picture.IsValid()) {
    const CExtMgr* host = kv::albums::PictureHost(this);
    const std::string path = ResourcePath();
    if (!host || path.empty()) return false;
    // Image and mask are filled in separately: an image kept from an earlier attempt that found no
    // mask is not read again. A mask delivered with the image is used as it is, and the ".msk"
    // file is read only when there was none.
    if (!m_picture.m_pImage) {
      std::unique_ptr<CPictureInfo> mask;
      std::unique_ptr<CPictureInfo> image = host->LoadFile(path, mask, 0);
      if (!image || !image->IsValid()) return false;
      m_picture.m_pImage = std::move(image);
      if (mask && mask->IsValid()) m_picture.m_pMask = std::move(mask);
      SetSize(m_picture.GetWidth(), m_picture.GetHeight());
    }
    if (!m_picture.m_pMask) {
      std::unique_ptr<CPictureInfo> unused;
      std::unique_ptr<CPictureInfo> mask = host->LoadFileAs(kv::albums::SiblingFilePath(path, "msk"), "bmp", unused, 24);
      if (!mask || !mask->IsValid()) return false;
      m_picture.m_pMask = std::move(mask);
    }
  }
  // Runs on each call that gets this far, even with the picture already in memory. The result is
  // that of the frame file, so false can also mean that the picture is loaded but its window is
  // unknown.
  return ReadFrameFile();
}

bool CMatKVObj::ReadFrameFile() {
  // A missing or short frame file leaves the window unknown. Url and title stay: they are
  // the reference the next save writes, and a file that comes back makes the mat whole.
  m_rcWindow = CRect(-1, -1, -1, -1);
  kv::RegularFileStream in(kv::albums::SiblingFilePath(ResourcePath(), "frm"));
  if (!in) {
    m_strShape.clear();
    return false;
  }
  int values[6] = {};
  std::string line;
  for (int& value : values) {
    if (!ReadFrameLine(in, line)) return false;
    value = FrameFileNumber(line);
  }
  if (!ReadFrameLine(in, line)) {
    m_strShape.clear();
    return false;
  }
  m_rcWindow = CRect(values[2], values[3], values[4], values[5]);
  m_strShape = line;
  return true;
}

bool CMatKVObj::IsEllipse() const { return kv::EqualsNoCase(m_strShape, "ellipse"); }

bool CMatKVObj::Draw(CDC* dc, const CRect& rect) {
  if (!dc || !m_picture.IsValid()) return false;
  m_picture.Draw(dc, rect, false);
  return true;
}

bool CMatKVObj::WriteDataBlock(uint32_t& handle, uint64_t& offset) {
  if (!kv::albums::SaveTransPictureToPool(m_picture, handle, offset)) return false;
  // Memory is released only after the pool has taken the picture; on failure it stays loaded.
  // Window and shape are not part of the block and remain in the item.
  FreeData();
  return true;
}

bool CMatKVObj::ReadDataBlock(uint32_t& handle, uint64_t& offset) {
  return kv::albums::LoadTransPictureFromPool(m_picture, handle, offset);
}

// Info text comes before the title here, the reverse of Serialize, so data written by one cannot
// be read by the other. Reading needs the same withData value as writing.
void CMatKVObj::SerializeWithData(CArchive& ar, bool withData) {
  if (ar.IsStoring()) {
    ar << m_strUrl << m_strInfoText << m_strTitle;
    if (!withData) return;
    m_picture.Serialize(ar);
    ar << int32_t(m_rcWindow.top) << int32_t(m_rcWindow.left) << int32_t(m_rcWindow.bottom)
       << int32_t(m_rcWindow.right) << m_strShape;
    return;
  }
  ar >> m_strUrl >> m_strInfoText >> m_strTitle;
  if (!withData) return;
  m_picture.Free();
  m_picture.Serialize(ar);
  int32_t top = 0, left = 0, bottom = 0, right = 0;
  ar >> top >> left >> bottom >> right >> m_strShape;
  m_rcWindow = CRect(left, top, right, bottom);
  // A damaged half reads back empty: the mat is then loaded again from its files.
  if ((m_picture.m_pImage && !m_picture.m_pImage->IsValid()) || (m_picture.m_pMask && !m_picture.m_pMask->IsValid()))
    m_picture.Free();
}

bool CMatKVObj::RotateImage(const CSize& size, int angle) {
  m_rotated.Free();
  // Full turns need no copy: with 0 or 7200 the old one is already gone and DrawMasked uses the
  // picture itself, while 900 builds a quarter turn.
  if (angle % 3600 == 0) return true;
  return m_rotated.CreateRotated(m_picture, size, angle);
}

void CMatKVObj::MapWindowRect(CRect& result, const CRect& frame) const {
  const int width = GetImageWidth();
  const int height = GetImageHeight();
  if (width <= 0 || height <= 0) {
    result = frame;
    return;
  }
  const float sx = float(frame.Width()) / float(width);
  const float sy = float(frame.Height()) / float(height);
  const int l = m_rcWindow.left;
  const int t = m_rcWindow.top;
  // Edges above 1 count from one and the right edge is included. For a 200 pixel wide image in a
  // frame 400 wide starting at 50, a window from 21 to 180 gives scale 2, left 50 + 2 × 20 = 90
  // and right 90 + 2 × 160 = 410.
  result.left = frame.left + int(sx * float(l == 0 || l == 1 ? l : l - 1));
  result.right = result.left + int(sx * float(m_rcWindow.right - l + 1));
  result.top = frame.top + int(sy * float(t == 0 || t == 1 ? t : t - 1));
  result.bottom = result.top + int(sy * float(m_rcWindow.bottom - t + 1));
}

void CMatKVObj::DrawMasked(CDC* dc, const CRect& clip, const CRect& rect, bool exact) const {
  if (!dc) return;
  if (m_rotated.IsValid())
    m_rotated.DrawClipped(dc, rect, clip, exact);
  else if (m_picture.IsValid())
    m_picture.DrawClipped(dc, rect, clip, exact);
}

void CMatKVObj::DrawThumbnail(CDC* dc, const CRect& rect) const {
  CPictureInfo* thumbnail = GetThumbnail();
  if (!dc || !thumbnail || !thumbnail->IsValid()) return;
  const int previous = dc->SetStretchBltMode(COLORONCOLOR);
  thumbnail->Draw(dc, rect, SRCCOPY, false);
  // The context belongs to the caller, so its stretch mode is put back.
  dc->SetStretchBltMode(previous);
}

bool CMatKVObj::HasMaskFile() const {
  const std::string path = ResourcePath();
  // Metafile pictures count as having no mask file, whatever lies beside them.
  if (path.empty() || kv::albums::IsMetafilePath(path)) return false;
  std::error_code error;
  // With the error code, a path that cannot be examined gives false instead of an exception.
  return std::filesystem::is_regular_file(kv::albums::SiblingFilePath(path, "msk"), error);
}

// Format table, render size and the loading of metafiles into pictures.
#include "plugins/metlane/Metlane.h"

#include <algorithm>
#include <cmath>

#include "foundation/Metafile.h"
#include "foundation/MetafilePlayer.h"
#include "foundation/PictureFileInfo.h"
#include "platform/AtomicFile.h"

namespace kv::metlane {

// The list is built once, on the first call, and is constant afterwards, so threads can share it
// without a lock. Both entries carry the same format constant; which kind a file really is comes
// from its content in SizeFrom.
const CExtList& ReadingFormats() {
  static const CExtList list = {CExt("WMF Dateien", "wmf", kFileFormatWmf), CExt("EMF Dateien", "emf", kFileFormatWmf)};
  return list;
}

// The depths offered must stay in step with EncodeWmf, which refuses anything but 8 and 24 after
// resolving 0.
const CExtList& WritingFormats() {
  static const CExtList list = [] {
    CExtList l;
    l.emplace_back("WMF Dateien", "wmf", kFileFormatWmf).AddColorDepth("8-bit", 8).AddColorDepth("24-bit", 24);
    return l;
  }();
  return list;
}

namespace {

// The header tells the size of placeable and enhanced metafiles; a plain Windows
// metafile states none, so the area it draws in is taken from its records.
std::optional<CSize> SizeFrom(const PictureFileInfo& info, bool ok, std::string_view bytes) {
  if (!ok || (info.format != kFileFormatWmf && info.format != kFileFormatEmf)) return std::nullopt;
  // A size stated in the header wins, which spares parsing the records.
  if (info.width > 0 && info.height > 0) return CSize(info.width, info.height);
  if (info.format == kFileFormatWmf && !bytes.empty())
    if (auto image = MetafileImage::FromBytes(bytes)) return image->GetSizePx();
  // This size can be zero or negative; Render and MakeThumbnail both turn such a size down.
  return CSize(info.width, info.height);
}

// One flag per thread, so a refusal on a worker thread does not show up in another thread's
// answer. It stays set until ClearLoadRefusal.
thread_local bool t_tooLarge = false;

// A metafile whose records would take too long to play at that size is not played.
bool Playable(const CMetafile& metafile, const CSize& size) {
  // Without an image there are no records to judge, so the metafile passes and a failed load is
  // not reported as too large.
  if (!metafile.GetImage() || MetafilePlaybackAffordable(*metafile.GetImage(), size)) return true;
  t_tooLarge = true;
  return false;
}

Loaded Render(const CMetafile& metafile, const CSize& metafileSize, MaskKind maskKind) {
  Loaded out;
  const CSize size = RenderSize(metafileSize);
  if (size.cx <= 0 || size.cy <= 0 || !Playable(metafile, size)) return out;
  const CRect rect(0, 0, size.cx, size.cy);
  out.mask = maskKind == MaskKind::Shape ? metafile.CreateMaskDib(rect) : metafile.CreateDib(rect, RGB(0, 0, 0));
  // Drawing on white leaves the undrawn parts white, which the contract demands of a picture that
  // comes with a mask.
  out.picture = metafile.CreateDib(rect, RGB(255, 255, 255));
  // A mask is never handed out without its picture.
  if (!out.picture) out.mask.reset();
  return out;
}

}  // namespace

std::optional<CSize> MetafileSizeOfFile(const std::string& path) {
  PictureFileInfo info;
  const bool ok = GetPictureFileInfo(path, info);
  // Only a plain Windows metafile without a stated size costs reading the whole file; for the
  // others the header information is enough.
  if (ok && info.format == kFileFormatWmf && (info.width <= 0 || info.height <= 0)) {
    std::string bytes;
    if (!ReadWholeFile(path, bytes)) return std::nullopt;
    return SizeFrom(info, ok, bytes);
  }
  return SizeFrom(info, ok, {});
}

std::optional<CSize> MetafileSizeOfMemory(std::string_view bytes) {
  PictureFileInfo info;
  const bool ok = GetPictureFileInfo(bytes.data(), bytes.size(), info);
  return SizeFrom(info, ok, bytes);
}

CSize RenderSize(const CSize& metafileSize) {
  // One pixel of the picture per 0.00125 of the longer side: at most 800 pixels.
  double scale = std::max(metafileSize.cx * 0.00125, metafileSize.cy * 0.00125);
  // Below 1 the division would enlarge: 640 by 480 gives 0.8, is raised to 1 and keeps its size,
  // while 1600 by 400 gives 2 and becomes 800 by 200.
  if (scale < 1) scale = 1;
  // Truncation can bring a very thin side to zero: 8000 by 5 is divided by 10 and ends at 800 by
  // 0, which Render refuses.
  return CSize(int(metafileSize.cx / scale), int(metafileSize.cy / scale));
}

Loaded RenderFile(const std::string& path, const CSize& metafileSize, MaskKind mask) {
  const CMetafile metafile(path, CMetafile::LoadRule::ByExtension);
  return Render(metafile, metafileSize, mask);
}

Loaded RenderMemory(std::string_view bytes, const CSize& metafileSize) {
  CMetafile metafile;
  // The loader wants a memory block, not a view, so the bytes are copied; the copy lives until the
  // rendering is done.
  GlobalMemory block = GlobalMemory::CopyOf(bytes);
  metafile.LoadFromMemory(&block, static_cast<unsigned long>(bytes.size()));
  return Render(metafile, metafileSize, MaskKind::OnBlack);
}

std::unique_ptr<CPictureInfo> MakeThumbnail(const std::string& path, const CSize& metafileSize, const CSize& box,
                                            COLORREF background) {
  if (metafileSize.cx <= 0 || metafileSize.cy <= 0 || box.cx <= 0 || box.cy <= 0) return nullptr;
  const double w = metafileSize.cx, h = metafileSize.cy;
  // The smaller ratio lets both sides fit. A 400 by 200 metafile in a box of 100 by 100 gets 0.25
  // and the rectangle from (0, 25) to (100, 75), leaving equal bands of background above and
  // below.
  const double scale = std::min(box.cx / w, box.cy / h);
  const CRect rect(int((box.cx - w * scale) / 2), int((box.cy - h * scale) / 2), int((box.cx + w * scale) / 2),
                   int((box.cy + h * scale) / 2));
  const CMetafile metafile(path, CMetafile::LoadRule::ByExtension);
  // The cost is judged at the box's size, since the metafile is played straight into the thumbnail
  // and not scaled down from a render-size picture.
  if (!Playable(metafile, CSize(box.cx, box.cy))) return nullptr;
  return metafile.CreateDibInRect(CRect(0, 0, box.cx, box.cy), rect, background);
}

bool LastLoadTooLarge() { return t_tooLarge; }
void ClearLoadRefusal() { t_tooLarge = false; }

}  // namespace kv::metlane

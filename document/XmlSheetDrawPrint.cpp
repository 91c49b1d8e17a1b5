// Printing a side: drawing it onto the print context and planning which parts go to the
// printer as raster bands and which objects as vectors. A white side without background
// and frame sends only the areas around its objects as bitmaps.
#include "document/XmlSheetDrawPrint.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "document/XmlPage.h"
#include "document/XmlSheet.h"
#include "document/XmlSheetDraw.h"
#include "foundation/TransPicture.h"
#include "pageobjects/DrawRect.h"
#include "pageobjects/Geometry.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/GdiObjects.h"

// ---- band images ----------------------------------------------------------------------

CPrnSheetMemDC::~CPrnSheetMemDC() {
  // This runs before the member vectors free the copies, so the side must still be alive here.
  for (const auto& copy : m_objects)
    if (copy) copy->DetachFromSheet();
}

// Builds m_images anew with one entry per band, in band order, so index i means the same band in
// both lists. A band over the source's whole bitmap is read straight from it; another goes through
// a temporary bitmap.
void CPrnSheetMemDC::RenderBands(CDC* bandSource) {
  m_images.clear();
  kv::PaintTarget* target = bandSource ? bandSource->GetTarget() : nullptr;
  for (const CRect& band : m_bands) {
    BandImage entry;
    CRect part;
    if (target && part.IntersectRect(band, GetPageRect())) {
      CRect device = part;
      bandSource->LPtoDP(&device);
      device.NormalizeRect();
      const CSize pixels = target->SizePx();
      // On a bitmap 500 pixels wide, a band mapped to 450 to 620 is cut to 450 to 500.
      device.IntersectRect(device, CRect(0, 0, pixels.cx, pixels.cy));
      if (!device.IsRectEmpty()) {
        entry.deviceRect = device;
        entry.image = CPictureInfo::CreateFilled(device.Size(), 0xFFFFFF, 24);
      }
    }
    CBitmap* whole = entry.image ? bandSource->GetCurrentBitmap() : nullptr;
    if (whole && entry.deviceRect == CRect(0, 0, whole->Width(), whole->Height())) {
      // A band over the whole bitmap is read from it as it stands.
      bandSource->Flush();
      const int rows = entry.deviceRect.Height();
      // GetDIBits answers the number of rows it copied. Anything short of the full height drops
      // the image, since missing rows would print as the white fill.
      if (whole->GetDIBits(0, rows, entry.image->GetBits(), *entry.image->GetInfoHeader()) != rows)
        entry.image.reset();
    } else if (entry.image) {
      // Read the pixels in device units: the source keeps its own mapping afterwards.
      CDC memory;
      CBitmap bitmap;
      const CRect& device = entry.deviceRect;
      bool copied = memory.CreateCompatibleDC(bandSource) &&
                    bitmap.CreateCompatibleBitmap(bandSource, device.Width(), device.Height());
      if (copied) {
        CBitmap* old = memory.SelectObject(&bitmap);
        const int saved = bandSource->SaveDC();
        // With MM_TEXT and both origins at zero a logical unit is a device pixel, so device.left
        // and device.top can serve as source coordinates.
        bandSource->SetMapMode(MM_TEXT);
        bandSource->SetWindowOrg(0, 0);
        bandSource->SetViewportOrg(0, 0);
        bandSource->Flush();
        copied = memory.BitBlt(0, 0, device.Width(), device.Height(), bandSource, device.left, device.top, SRCCOPY);
        bandSource->RestoreDC(saved);
        memory.Flush();
        // The bitmap has to leave the context before GetDIBits reads it and before it is
        // destroyed: declared after `memory`, it goes first.
        memory.SelectObject(old);
        BITMAPINFOHEADER* header = entry.image->GetInfoHeader();
        copied = copied && bitmap.GetDIBits(0, device.Height(), entry.image->GetBits(), *header) == device.Height();
      }
      if (!copied) entry.image.reset();
    }
    // Pushed even without an image, which keeps the entry in step with its band.
    m_images.push_back(std::move(entry));
  }
}

bool CPrnSheetMemDC::CutPictures(const uint8_t* bits) {
  DeletePictures();
  std::vector<CRect> kept;
  for (const CRect& rect : m_bands) {
    if (rect.Width() == m_size.cx && rect.Height() == m_size.cy) {
      // The whole side: one picture serves for everything.
      const CRect whole = rect;
      // `rect` refers into m_bands and dangles once the list is cleared, hence the copy in `whole`
      // and the return without another turn of the loop.
      RemoveRects();
      DeletePictures();
      if (auto picture = CutPicture(bits, whole)) {
        m_bands.push_back(whole);
        m_images.push_back({whole, std::move(picture)});
      }
      return true;
    }
    if (auto picture = CutPicture(bits, rect)) {
      kept.push_back(rect);
      m_images.push_back({rect, std::move(picture)});
    }
  }
  // Unlike RenderBands, this drops the bands that gave no picture.
  m_bands = std::move(kept);
  return true;
}

std::unique_ptr<CPictureInfo> CPrnSheetMemDC::CutPicture(const uint8_t* bits, const CRect& rect) const {
  // Nothing is clipped here: a rectangle reaching one unit past the side is refused, which keeps
  // the row copy inside `bits`.
  if (!bits || rect.left < 0 || rect.top < 0 || rect.right > m_size.cx || rect.bottom > m_size.cy ||
      rect.Width() <= 0 || rect.Height() <= 0)
    return nullptr;
  const int w = rect.Width(), h = rect.Height();
  // A width of 10 takes 30 bytes and is stored in 32.
  const size_t destRow = (size_t(w) * 3 + 3) & ~size_t(3);
  const size_t sourceRow = (size_t(m_size.cx) * 3 + 3) & ~size_t(3);
  const size_t total = sizeof(BITMAPINFOHEADER) + destRow * size_t(h);
  // Header and pixels share one block, with no colour table between them. The zero fill also
  // covers the row padding.
  std::unique_ptr<uint8_t[]> block(new (std::nothrow) uint8_t[total]());
  if (!block) return nullptr;
  auto* header = reinterpret_cast<BITMAPINFOHEADER*>(block.get());
  header->biSize = sizeof(BITMAPINFOHEADER);
  header->biWidth = w;
  header->biHeight = h;
  header->biPlanes = 1;
  header->biBitCount = 24;
  header->biCompression = BI_RGB;
  header->biSizeImage = uint32_t(destRow * size_t(h));
  uint8_t* dest = block.get() + sizeof(BITMAPINFOHEADER);
  // Bottom-up rows: the rectangle's bottom row is the first one to copy.
  const uint8_t* source = bits + size_t(m_size.cy - rect.bottom) * sourceRow + size_t(rect.left) * 3;
  // On a side 1000 high, a rectangle from 200 to 300 starts 700 rows into the source and takes 100
  // rows. Both images run bottom-up, so the order stays.
  for (int row = 0; row < h; ++row) std::memcpy(dest + size_t(row) * destRow, source + size_t(row) * sourceRow, size_t(w) * 3);
  auto picture = std::make_unique<CPictureInfo>();
  if (!picture->SetBlock(std::move(block), int(total))) return nullptr;
  return picture;
}

// ---- the band plan --------------------------------------------------------------------

namespace {

// A line's frame with no width or no height grows by one unit so that it has an area.
CRect WidenLine(const CDrawObj& object, CRect rect) {
  // An empty rectangle overlaps nothing, so without this a horizontal line at 80 would be lost to
  // the plan; it becomes 80 to 81.
  const auto* line = dynamic_cast<const CDrawRect*>(&object);
  if (!line || !line->IsLine()) return rect;
  if (rect.Width() == 0) rect.right += 1;
  if (rect.Height() == 0) rect.bottom += 1;
  return rect;
}

CRect PlanExtent(const CDrawObj& object) {
  CRect extent = object.GetExtentWithShadow();
  extent.NormalizeRect();
  return WidenLine(object, extent);
}

bool Overlaps(const CRect& a, const CRect& b) {
  CRect common;
  return common.IntersectRect(a, b);
}

// The pointers stay owned by the side or its groups. `seeds` start bands; `all` holds the seeds
// too and shrinks as bands take objects in, so what is left at the end are the candidates for
// vectors.
struct PrintLists {
  std::vector<CDrawObj*> all;
  std::vector<CDrawObj*> seeds;
  std::vector<CDrawObj*> visited;  // every object looked at, for clearing the marks
};

void ClassifyForPrint(CDrawObj* object, PrintLists& lists) {
  if (!object) return;
  lists.visited.push_back(object);
  kv::SideDrawServices& services = kv::GetSideDrawServices();
  // A shadow or blending makes an object of any kind a seed. A group is then planned as one piece
  // and its members are not looked at.
  bool seed = object->IsShadowShown() || object->IsBlendingEnabled();
  if (!seed) {
    switch (kv::KindOf(*object)) {
      case kv::SideObjectKind::Group:
        // The members stand for the group, which itself enters neither `all` nor `seeds`.
        for (CDrawObj* member : services.GetGroupMembers(*object)) ClassifyForPrint(member, lists);
        return;
      case kv::SideObjectKind::Clipart:
      case kv::SideObjectKind::Picture:
        // A picture or clipart that is not ready gets neither a band nor a copy.
        if (!services.IsReady(*object)) return;
        seed = true;
        break;
      case kv::SideObjectKind::Sudoku:
        seed = services.SudokuHasFrameOrBackground(*object);
        break;
      case kv::SideObjectKind::Outline:
      case kv::SideObjectKind::Rect:
      case kv::SideObjectKind::Poly:
      case kv::SideObjectKind::RoundText:
      case kv::SideObjectKind::Text:
      case kv::SideObjectKind::Table:
      case kv::SideObjectKind::Crosswords:
      case kv::SideObjectKind::UserData:
      case kv::SideObjectKind::Year:
      case kv::SideObjectKind::Counter:
      case kv::SideObjectKind::PageNumber:
        seed = true;
        break;
      case kv::SideObjectKind::SingleLineText:
      case kv::SideObjectKind::Other:
      // Month calendars print cell by cell at the printer's resolution.
      case kv::SideObjectKind::Month:
        break;
    }
  }
  if (seed) lists.seeds.push_back(object);
  lists.all.push_back(object);
}

// The kinds that the printer can take as vectors.
bool IsVectorKind(kv::SideObjectKind kind) {
  switch (kind) {
    case kv::SideObjectKind::RoundText:
    case kv::SideObjectKind::Text:
    case kv::SideObjectKind::Month:
    case kv::SideObjectKind::Sudoku:
    case kv::SideObjectKind::Table:
    case kv::SideObjectKind::Rect:
    case kv::SideObjectKind::Poly:
    case kv::SideObjectKind::SingleLineText:
    case kv::SideObjectKind::Counter:
    case kv::SideObjectKind::PageNumber:
    case kv::SideObjectKind::UserData:
      return true;
    // An object of these kinds that no band took in is left out of the copies.
    default:
      return false;
  }
}

// Keeps the side's modified flag: the copies share the side and their frames are set.
class KeepSideModified {
 public:
  explicit KeepSideModified(CXmlSheet& sheet) : sheet_(sheet), modified_(sheet.IsModified()) {}
  ~KeepSideModified() { sheet_.SetModified(modified_); }
  KeepSideModified(const KeepSideModified&) = delete;
  KeepSideModified& operator=(const KeepSideModified&) = delete;

 private:
  CXmlSheet& sheet_;
  bool modified_;
};

}  // namespace

// Plans in three steps: bands grow from the seeds, the objects left over are copied as vectors,
// and the band images are read last, when the list of bands is final.
std::unique_ptr<CPrnSheetMemDC> CXmlSheet::CreatePrintMemDC(CDC* bandSource, bool optionA, bool optionB,
                                                            bool optionC, bool optionD) {
  if (!m_pPage) return nullptr;
  const CSize size = GetSize();
  const CRect page(0, 0, size.cx, size.cy);
  auto memDC = std::make_unique<CPrnSheetMemDC>(size);

  // One band over the whole page carries everything here, so no vector copies are made.
  if (m_pBackground || m_pFrame || optionA || optionB || optionC || optionD || m_backgroundColor != 0xFFFFFF) {
    memDC->AddBand(page);
    memDC->RenderBands(bandSource);
    return memDC;
  }

  KeepSideModified keep(*this);
  PrintLists lists;
  for (const auto& object : m_objects) ClassifyForPrint(object.get(), lists);

  for (CDrawObj* seed : lists.seeds) {
    // A marked seed already lies in an earlier band.
    if (seed->GetRedrawMark()) continue;
    seed->SetRedrawMark(true);
    CRect band = PlanExtent(*seed);
    // Each object is tested against the band as grown so far: a seed from 0 to 100 takes in 80 to
    // 200, and the band of 0 to 200 then also takes in 150 to 250.
    for (auto it = lists.all.begin(); it != lists.all.end();) {
      const CRect extent = PlanExtent(**it);
      if (!Overlaps(extent, band)) {
        ++it;
        continue;
      }
      RECT joined;
      UnionRectByValue(band, extent, joined);
      band = joined;
      seed->SetRedrawMark(true);
      (*it)->SetRedrawMark(true);
      // Leaving the list keeps the object from being printed a second time as a vector.
      it = lists.all.erase(it);
    }
    band.NormalizeRect();
    // A band wholly off the page is dropped. One partly on it is added uncut, and RenderBands cuts
    // it.
    if (Overlaps(band, page) && band.Width() > 0 && band.Height() > 0) memDC->AddBand(band);
  }

  kv::SideDrawServices& services = kv::GetSideDrawServices();
  for (CDrawObj* object : lists.all) {
    // The copy gets the frame in its stored direction; only the test against the page uses the
    // normalized one.
    const CRect frame = WidenLine(*object, object->GetRect());
    CRect normal = frame;
    normal.NormalizeRect();
    if (!Overlaps(normal, page)) continue;
    const kv::SideObjectKind kind = kv::KindOf(*object);
    if (!IsVectorKind(kind)) continue;
    std::unique_ptr<CDrawObj> copy =
        kind == kv::SideObjectKind::UserData ? services.CloneUserDataForSheet(*object, this) : object->Clone();
    if (!copy) continue;
    copy->SetRect(frame);
    memDC->AddObject(std::move(copy));
  }

  // The marks are working state of this plan. `visited` also reaches group members, which the
  // side's own list does not show.
  for (CDrawObj* object : lists.visited) object->SetRedrawMark(false);
  for (const auto& object : m_objects)
    if (object) object->SetRedrawMark(false);
  memDC->RenderBands(bandSource);
  return memDC;
}

// ---- drawing for the printer ----------------------------------------------------------

std::unique_ptr<CPrnSheetMemDC> CXmlPage::RenderSheetForPrint(CDC* dc, CDC* bandSource, int sideIndex, bool optionA,
                                                              bool optionB, bool printPlaceholders, bool optionC,
                                                              bool optionD, kv::PrintProgress* progress) {
  CXmlSheet* side = sideIndex >= 0 ? GetSheet(sideIndex) : nullptr;
  if (!side || !dc) return nullptr;
  const auto step = [progress] {
    if (progress) progress->Step();
  };
  kv::SideDrawServices& services = kv::GetSideDrawServices();

  dc->SelectClipRgn(nullptr);
  const CSize size = GetSize();
  const CRect page(0, 0, size.cx, size.cy);
  CBrush brush(side->GetBackgroundColor());

  // Design paper is for the screen only: the printer gets its colour.
  CDrawObj* background = side->GetBackground();
  // When the picture cannot be drawn the colour fills the page instead, and the progress step
  // counts either way.
  if (background && !side->HasDesignPaperBackground()) {
    if (!services.DrawBackgroundImage(*background, dc, page, page)) dc->FillRect(&page, &brush);
    step();
  } else {
    dc->FillRect(&page, &brush);
    if (side->GetBackgroundColor() != 0xFFFFFF) step();
  }

  if (CObject* frame = side->GetFrame(); frame && services.IsFrameDataLoaded(*frame)) {
    if (const CTransPicture* picture = services.GetFramePicture(*frame); picture && picture->IsValid()) {
      const int oldMode = dc->SetStretchBltMode(COLORONCOLOR);
      // Drawn before the objects, so the frame lies beneath them.
      picture->DrawClipped(dc, page, page, services.PrintFrameTransparencyExact());
      dc->SetStretchBltMode(oldMode);
    }
    step();
  }

  for (const auto& entry : side->GetObjectList()) {
    CDrawObj* object = entry.get();
    if (object) {
      // Skipped objects report no progress step.
      if (object->IsGuide() || (object->IsPlaceholder() && !printPlaceholders)) continue;
      // One failed object ends the side with null, the same answer as for a missing side or
      // context.
      if (!object->DrawInClip(page, dc)) return nullptr;
    }
    step();
  }

  // The plan comes after the drawing because the band images are copied from the finished pixels.
  return side->CreatePrintMemDC(bandSource, optionA, optionB, optionC, optionD);
}

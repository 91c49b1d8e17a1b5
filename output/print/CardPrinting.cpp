/*
 * Prints cards in a grid on sheets of paper and warns beforehand about objects in the unprintable
 * margin. For a sheet, BeginSheet opens the document and page, PlaceCard puts a rendered side at a
 * grid position through PrintCard, and EndSheet closes both. PrintSheet, PrintCards and
 * PrintParticipantSheet differ in what a position shows and when the side is rendered again. They
 * share the rendered side in job->pSheetDC, which is deleted and cleared whenever it no longer
 * fits the next card. Layout is kept in tenths of a millimetre until CardDevicePx converts it to
 * pixels.
 */
#include "output/print/CardPrinting.h"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <utility>

#include "albums/EventsPartDlg.h"
#include "albums/UserMgr.h"
#include "document/BaseProject.h"
#include "document/KVCategory.h"
#include "document/ProjectName.h"
#include "document/ShapeMetafile.h"
#include "document/XmlPage.h"
#include "document/XmlProject.h"
#include "document/XmlSheet.h"
#include "document/XmlSheetDraw.h"
#include "document/XmlSheetDrawPrint.h"
#include "foundation/Log.h"
#include "foundation/PictureInfo.h"
#include "foundation/StringHelpers.h"
#include "output/PrintDlg.h"
#include "output/PrintTexts.h"
#include "output/PrinterPageType.h"
#include "output/print/PrnVersoDlg.h"
#include "pageobjects/DrawBackground.h"
#include "pageobjects/DrawClipart.h"
#include "pageobjects/DrawGroup.h"
#include "pageobjects/DrawPicture.h"
#include "pageobjects/DrawPoly.h"
#include "pageobjects/DrawRect.h"
#include "pageobjects/DrawText.h"
#include "pageobjects/DrawTextInfo.h"
#include "pageobjects/Geometry.h"
#include "pageobjects/OutputRendering.h"
#include "platform/MessageBox.h"
#include "platform/StringTable.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/GdiObjects.h"
#include "platform/gfx/Region.h"
#include "platform/ui/Wnd.h"
#include "tables/DrawTable.h"

namespace {

// Adds 0.5 away from zero and truncates.
int RoundAway(double value) { return int(value < 0 ? value - 0.5 : value + 0.5); }

// Centimetres of a paper format in tenths of a millimetre.
int TenthsOfMm(float centimetres) { return RoundAway(double(centimetres) * 100.0); }

// Device pixels of a length in tenths of a millimetre.
int CardDevicePx(int tenths, int dpi) { return RoundAway(double(tenths) * dpi / 254.0); }

// The rectangle reflected through the paper (a half turn of the sheet), not normalised.
CRect TurnedOnPaper(const CRect& rect, const CSize& physical, const CRect& printable) {
  // Coordinates count from the printable area, so its offset enters twice. On paper 2000 wide with
  // an offset of 50, x = 100 lies at 150 on the paper, turns to 1850 and becomes 1800 again from
  // the printable edge. Left and right come out exchanged, as do top and bottom.
  return CRect(physical.cx - rect.left - 2 * printable.left, physical.cy - rect.top - 2 * printable.top,
               physical.cx - rect.right - 2 * printable.left, physical.cy - rect.bottom - 2 * printable.top);
}

// The overfill widens by `overfill` percent of the size, half of it on each side.
int OverfillShift(int size, int overfill) { return int(std::trunc(double(size) * overfill / 200.0 + 0.5)); }

// A width of 850 with 4 percent gives 850 * 4 / 200 + 0.5 = 17.5, cut to 17 on each side, so the
// card grows by 34 in all.
CRect WithOverfill(CRect rect, int overfill) {
  if (overfill == 0) return rect;
  const int dx = OverfillShift(rect.Width(), overfill), dy = OverfillShift(rect.Height(), overfill);
  rect.InflateRect(dx, dy);
  return rect;
}

// The directly drawn objects and the tiles of a rendered side.
int SheetElements(const CPrnSheetMemDC* plan) {
  return plan ? int(plan->GetObjects().size() + plan->GetBandImages().size()) : 0;
}

void ShowProgress(CPrintDlg* progress, unsigned text, int range) {
  if (!progress || !progress->GetSafeHwnd()) return;
  progress->SetText(kv::LoadString(text));
  progress->m_Progress.SetRange32(0, range);
  progress->m_Progress.SetStep(1);
  progress->m_Progress.SetPos(0);
}

// Rendering steps reported to the progress window.
class PrintProgressBar : public kv::PrintProgress {
 public:
  explicit PrintProgressBar(CPrintDlg* progress) : progress_(progress) {}
  void Step() override { StepProgress(progress_, -1); }

 private:
  CPrintDlg* progress_;
};

}  // namespace

// Clips the device context to the product's shape for as long as the object lives. If a step
// fails, selected_ stays false, printing goes on unclipped and the destructor leaves the context
// alone. A mirrored card asks for its region with a negative width.
CardShapeClip::CardShapeClip(CDC* dc, CKVCategory* category, const CRect& card, bool mirrored) : dc_(dc) {
  if (!dc || !category || !category->HasShape() || card.IsRectEmpty()) return;
  const CSize size(mirrored ? -card.Width() : card.Width(), card.Height());
  if (!category->HasShapeRegion(size) && !category->BuildShapeRegion(size, 0xFFFFFF)) return;
  const CRgn* shape = category->GetShape()->GetRegion(size);
  // The region is copied because the next step moves it to the card's place, and the category's
  // own region has to stay at the origin for other cards.
  if (!shape || region_.CopyRgn(shape) == ERROR_REGION) return;
  region_.OffsetRgn(card.left, card.top);
  selected_ = dc->SelectClipRgn(&region_) != ERROR_REGION;
}

CardShapeClip::~CardShapeClip() {
  // This removes clipping altogether instead of bringing back a region that was selected before.
  if (selected_) dc_->SelectClipRgn(nullptr);
}

// Paper formats are in centimetres, so a width of 8.5 becomes 850. Each value is rounded by itself
// before positions are computed from it.
CardGrid::CardGrid(const CPrinterPageType& paper)
    : left(TenthsOfMm(paper.m_fLeftMargin)),
      top(TenthsOfMm(paper.m_fTopMargin)),
      width(TenthsOfMm(paper.m_fWidth)),
      height(TenthsOfMm(paper.m_fHeight)),
      gapX(TenthsOfMm(paper.m_fColumnGap)),
      gapY(TenthsOfMm(paper.m_fRowGap)),
      rows(paper.m_nRows),
      columns(paper.m_nColumns) {}

CKVCategory* CategoryOfPage(const CXmlPage* page) {
  const CBaseProject* project = page ? page->GetProject() : nullptr;
  return project ? dynamic_cast<CKVCategory*>(project->GetCategory()) : nullptr;
}

namespace {

// How the question about the unprintable margin names an object.
std::string MarginObjectName(const CDrawObj& object) {
  // The order decides the name: a table is named before its text is asked for, and another object
  // with text is quoted, whatever its type. Only objects without text go by their type.
  if (dynamic_cast<const CDrawTable*>(&object)) return "Tabelle";
  std::string text;
  if (object.GetText(text) && !text.empty()) {
    // Line breaks and tabs would tear the object's line in the message apart.
    std::replace_if(
        text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n' || c == '\v' || c == '\t'; }, ' ');
    // The cut is made after 30 characters, not bytes, so a multi-byte character stays whole.
    // Comparing the byte lengths then tells whether something was left off.
    const std::string shown = FirstUtf8Chars(text, 30);
    return "Text \u201E" + shown + (shown.size() < text.size() ? "...\u201C" : "\u201C");
  }
  if (dynamic_cast<const CDrawPicture*>(&object)) return "Bild";
  if (dynamic_cast<const CDrawClipart*>(&object)) return "Clipart";
  if (dynamic_cast<const CDrawRect*>(&object)) return "Rechteck";
  if (dynamic_cast<const CDrawPoly*>(&object)) return "Linie";
  if (dynamic_cast<const CDrawGroup*>(&object)) return "Gruppe";
  return "Objekt";
}

}  // namespace

std::vector<std::string> ObjectsInUnprintableMargin(const _tPRINT_INFO& job, const std::vector<CXmlPage*>& printList) {
  // Works on paper coordinates in tenths of a millimetre: it collects the grid positions in use,
  // lays the page's objects there as the print would, and notes the edges at which they leave the
  // printable area. An empty result also covers a missing printer, page type or page and unusable
  // device measures, so the caller asks nothing then.
  CPrinterObject* target = job.pPrinter;
  if (!target || !target->GetDC() || !job.pPageType || (!job.pSheet && printList.empty())) return {};
  const int dpiX = target->GetDeviceCaps(LOGPIXELSX), dpiY = target->GetDeviceCaps(LOGPIXELSY);
  const CSize physical(target->GetDeviceCaps(PHYSICALWIDTH), target->GetDeviceCaps(PHYSICALHEIGHT));
  if (dpiX <= 0 || dpiY <= 0 || physical.cx <= 0 || physical.cy <= 0) return {};
  // The paper and the part of it the printer prints, in tenths of a millimetre.
  const int offsetX = std::max(0, target->GetDeviceCaps(PHYSICALOFFSETX));
  const int offsetY = std::max(0, target->GetDeviceCaps(PHYSICALOFFSETY));
  // At 600 dpi a width of 4960 pixels gives 4960 * 254 / 600, rounded to 2100, which is 210 mm.
  const CSize paper(MulDiv(physical.cx, 254, dpiX), MulDiv(physical.cy, 254, dpiY));
  const CRect printable(MulDiv(offsetX, 254, dpiX), MulDiv(offsetY, 254, dpiY),
                        MulDiv(offsetX + target->GetDeviceCaps(HORZRES), 254, dpiX),
                        MulDiv(offsetY + target->GetDeviceCaps(VERTRES), 254, dpiY));
  // When the printable area covers the whole paper, no object can reach into a margin.
  if (printable.left <= 0 && printable.top <= 0 && printable.right >= paper.cx && printable.bottom >= paper.cy)
    return {};
  // The pages the job puts on its sheets, each at the positions it fills.
  const CardGrid grid(*job.pPageType);
  const int positions = grid.Positions();
  if (positions <= 0) return {};
  std::vector<std::pair<const CXmlPage*, int>> placed;
  const auto place = [&placed](const CXmlPage* page, int position) {
    // Later sheets repeat the same positions, so a page is kept once per position.
    if (page && std::find(placed.begin(), placed.end(), std::pair(page, position)) == placed.end())
      placed.emplace_back(page, position);
  };
  const int first = std::max(0, job.nFirst - 1);
  // One page fills the cards nFirst to nLast, and after one full grid the places repeat. With ten
  // positions, nFirst 3 and nLast 25, p runs from 2 to 11 and gives the positions 2 to 9, 0 and 1.
  if (printList.empty())
    for (int p = first; p < job.nLast && p < first + positions; ++p) place(job.pSheet, p % positions);
  else
    for (size_t i = 0; i < printList.size(); ++i) place(printList[i], int((first + i) % size_t(positions)));
  // What is cut, with the edges of the side it crosses, as the editor shows the side.
  enum : unsigned { kLeft = 1, kTop = 2, kRight = 4, kBottom = 8 };
  // The address in what identifies the object or side; it is only compared, not followed.
  struct Cut {
    const void* what;
    std::string side;  // the side's name where the page has two
    std::string name;
    unsigned edges;
  };
  std::vector<Cut> cuts;
  const auto note = [&cuts](const void* what, const std::string& side, const std::string& name, unsigned edges) {
    // An object cut at several positions stays one entry that gathers the edges of them all.
    for (Cut& cut : cuts)
      if (cut.what == what) {
        cut.edges |= edges;
        return;
      }
    cuts.push_back({what, side, name, edges});
  };
  // "Spiegelverkehrt" mirrors the card's content, "180° drehen" turns the whole paper.
  const bool mirroredContent = (job.dwFlags & kPrintJobMirror) != 0;
  const bool turned = (job.dwFlags & kPrintJobTurn) != 0;
  const auto onPaper = [&](CRect rect) {
    if (turned) rect = CRect(paper.cx - rect.right, paper.cy - rect.bottom, paper.cx - rect.left, paper.cy - rect.top);
    return rect;
  };
  // The edges of the paper that `rect` (on the paper) crosses into the margin, named as the
  // edges of the side in the editor.
  const auto crossed = [&](const CRect& rect) {
    bool left = rect.left < printable.left, right = rect.right > printable.right;
    bool top = rect.top < printable.top, bottom = rect.bottom > printable.bottom;
    // Mirroring and turning each exchange left and right, so together they cancel out. Only
    // turning exchanges top and bottom.
    if (mirroredContent != turned) std::swap(left, right);
    if (turned) std::swap(top, bottom);
    return (left ? kLeft : 0u) | (top ? kTop : 0u) | (right ? kRight : 0u) | (bottom ? kBottom : 0u);
  };
  for (int sideIndex = 0; sideIndex < 2; ++sideIndex) {
    // Bit 0 of nSides selects the front and bit 1 the back.
    if (!(job.nSides & (1 << sideIndex))) continue;
    // A back side is printed on the paper turned over, and a mirrored print puts the cards
    // at the other side of the sheet: both place the card mirrored.
    const bool mirroredPlace = sideIndex == 1 || mirroredContent;
    for (const auto& [page, p] : placed) {
      const CXmlSheet* side = page->GetSheet(sideIndex);
      if (!side) continue;
      const std::string sideName =
          page->GetSheetCount() > 1 ? kv::LoadString(sideIndex == 0 ? kIdsFrontSide : kIdsBackSide) : std::string();
      CPoint at = grid.At(p / std::max(1, grid.columns), p % std::max(1, grid.columns));
      // On paper 2100 wide, a card 850 wide at 150 moves to 2100 - 150 - 850 = 1100.
      if (mirroredPlace) at.x = paper.cx - at.x - grid.width;
      const CRect card(at, CSize(grid.width, grid.height));
      // A plain white background leaves no visible gap in the margin, so it is not reported.
      if (side->HasBackground() || side->GetBackgroundColor() != RGB(255, 255, 255))
        if (const unsigned edges = crossed(onPaper(card))) note(side, sideName, "Hintergrund", edges);
      for (const auto& object : side->GetObjectList()) {
        if (!object || dynamic_cast<const CDrawBackground*>(object.get())) continue;
        const CRect rect = kv::Normalized(object->GetRect());
        int left = int(std::lround(rect.left * job.fScaleX)), right = int(std::lround(rect.right * job.fScaleX));
        // In a card 850 wide, an object from 100 to 300 is mirrored to 550 to 750. The pair is
        // built from the old values before left and right are overwritten.
        if (mirroredContent) std::tie(left, right) = std::pair(grid.width - right, grid.width - left);
        CRect inCard(card.left + left, card.top + int(std::lround(rect.top * job.fScaleY)), card.left + right,
                     card.top + int(std::lround(rect.bottom * job.fScaleY)));
        // Only the part inside the card counts, so what hangs over the card's edge causes no
        // report. The copy keeps the source apart from the rectangle being written.
        inCard.IntersectRect(CRect(inCard), card);
        if (inCard.IsRectEmpty()) continue;
        if (const unsigned edges = crossed(onPaper(inCard)))
          note(object.get(), sideName, MarginObjectName(*object), edges);
      }
    }
  }
  std::vector<std::string> names;
  for (const Cut& cut : cuts) {
    std::string edges;
    for (const auto& [edge, word] : {std::pair{kLeft, "links"}, {kTop, "oben"}, {kRight, "rechts"}, {kBottom, "unten"}})
      if (cut.edges & edge) edges += (edges.empty() ? "" : ", ") + std::string(word);
    // A finished entry reads like "Bild (links, unten)", with the side's name in front where the
    // page has two.
    names.push_back((cut.side.empty() ? "" : cut.side + ": ") + cut.name + " (" + edges + ")");
  }
  return names;
}

bool ConfirmPrintIntoMargin(const _tPRINT_INFO& job, const std::vector<CXmlPage*>& printList) {
  const std::vector<std::string> cut = ObjectsInUnprintableMargin(job, printList);
  // With nothing cut, printing goes on without a question. Otherwise the message lists ten objects
  // at most, and only a yes lets the job continue.
  if (cut.empty()) return true;
  std::string list;
  for (size_t i = 0; i < cut.size() && i < 10; ++i) list += "- " + cut[i] + "\n";
  if (cut.size() > 10) list += "...\n";
  return kv::ShowMessage(FillTextValues(kv::LoadString(kIdsObjectsInUnprintableMargin), {list}),
                         kv::MB_YESNO | kv::MB_ICONQUESTION) == kv::IDYES;
}

struct ParticipantRecordKeeper::Saved {
  CParticipant record;
};

// Copies the current participant record on construction and writes it back on destruction, so an
// early return restores it too. Without a user manager m_saved stays null and nothing is restored.
ParticipantRecordKeeper::ParticipantRecordKeeper() {
  if (CUserMgr* users = CUserMgr::GetInstance()) {
    m_saved = std::make_unique<Saved>();
    m_saved->record.CopyFrom(*users->GetParticipant());
  }
}

ParticipantRecordKeeper::~ParticipantRecordKeeper() {
  CUserMgr* users = CUserMgr::GetInstance();
  if (m_saved && users) users->GetParticipant()->CopyFrom(m_saved->record);
}

// ---- one sheet --------------------------------------------------------------------------

bool CCardPrinting::BeginSheet(_tPRINT_INFO* job, SheetDevice& device, bool logged) {
  // On true, a document and a page are open on the target, and the caller has to end them through
  // EndSheet or abort them. On false, no page is left open. The device measures must be in place
  // before PlaceCard or PrintCard is used.
  CPrinterObject* target = job->pPrinter;
  if (!target || !job->pPageType) return false;
  target->Close();
  if (!CreatePrinterDC(target, job)) return false;
  device.target = target;
  device.dc = target->GetDC();
  device.dpiX = target->GetDeviceCaps(LOGPIXELSX);
  device.dpiY = target->GetDeviceCaps(LOGPIXELSY);
  const CSize printable(target->GetDeviceCaps(HORZRES), target->GetDeviceCaps(VERTRES));
  device.physical = CSize(target->GetDeviceCaps(PHYSICALWIDTH), target->GetDeviceCaps(PHYSICALHEIGHT));
  // A file target has no unprintable margin: its printable area is the paper.
  if (device.physical.cx <= 0 || device.physical.cy <= 0) device.physical = printable;
  if (!device.dc || device.dpiX <= 0 || device.dpiY <= 0 || printable.cx <= 0 || printable.cy <= 0) return false;

  // The origin is the printable area's corner on the paper. PlaceCard subtracts it later, because
  // drawing coordinates start at that corner.
  CPoint origin(std::max(0, target->GetDeviceCaps(PHYSICALOFFSETX)), std::max(0, target->GetDeviceCaps(PHYSICALOFFSETY)));
  const float offsetX = m_manager.GetPrintOffsetX(), offsetY = m_manager.GetPrintOffsetY();
  // The setting is in millimetres around a middle of 10, and 0 means no correction. At 254 dpi a
  // setting of 12 gives 2 * 254 / 25.4 = 20 pixels, which PlaceCard then subtracts from the card's
  // position.
  if (offsetX != 0) origin.x += int(std::trunc((offsetX - 10) * device.dpiX / 25.4 + 0.5));
  if (offsetY != 0) origin.y += int(std::trunc((offsetY - 10) * device.dpiY / 25.4 + 0.5));
  device.printable = CRect(origin, printable);

  DOCINFO info;
  // The job goes by its own name or the project's (the print queue's title, the PDF file's
  // name).
  info.lpszDocName = !job->strDocName.empty()
                         ? job->strDocName
                         : kv::ProjectDisplayName(job->pSheet ? job->pSheet->GetProject() : nullptr);
  const int doc = target->StartDoc(info);
  if (logged) {
    if (doc < 1) WriteLog("CPrintManager: StartDoc failed. Error = %d\n", doc);
    else WriteLog("CPrintManager: StartDoc succeeded\n");
  }
  if (doc < 1) return false;
  const int page = target->StartPage();
  if (logged) {
    if (page < 1) WriteLog("CPrintManager: StartPage failed. Error = %d\n", page);
    else WriteLog("CPrintManager: StartPage succeeded\n");
  }
  if (page < 1) {
    // The document was opened above, so it has to be discarded when its page cannot start.
    target->AbortDoc();
    return false;
  }
  const CardGrid grid(*job->pPageType);
  device.cardPx = CSize(CardDevicePx(grid.width, device.dpiX), CardDevicePx(grid.height, device.dpiY));
  return true;
}

bool CCardPrinting::EndSheet(const SheetDevice& device, CPrintDlg* progress) {
  CPrinterObject* target = device.target;
  if (target->EndPage() < 0) {
    target->AbortDoc();
    return false;
  }
  // Cancelling is checked before EndDoc, since a document that has been ended can no longer be
  // aborted.
  if (progress && progress->IsCancelled()) {
    target->AbortDoc();
    return false;
  }
  return target->EndDoc() >= 0;
}

bool CCardPrinting::PlaceCard(_tPRINT_INFO* job, CXmlPage* page, int sideIndex, const SheetDevice& device,
                              const CPoint& position, CPrintDlg* progress) {
  int x = CardDevicePx(position.x, device.dpiX);
  const int y = CardDevicePx(position.y, device.dpiY);
  // The card is measured from the other edge of the whole paper, so a back side lies behind its
  // front. A back side in a mirrored job is still moved only once.
  if (m_manager.IsBackSidePass() || (job->dwFlags & kPrintJobMirror)) x = device.physical.cx - x - device.cardPx.cx;
  PrintCard(job, page, sideIndex, device, CPoint(x - device.printable.left, y - device.printable.top), progress);
  // Esc in the progress window ends the job after the card.
  if (PrintAbortProc(nullptr, 0)) return true;
  // The document is already discarded when this returns false, so callers return at once and do
  // not go on to EndSheet.
  device.target->AbortDoc();
  return false;
}

bool CCardPrinting::RenderInto(_tPRINT_INFO* job, CXmlPage* page, int sideIndex, CPrintDlg* progress) {
  // The old rendering is deleted and its pointer cleared first, so a failed rendering leaves null
  // in the job and not a dangling pointer.
  delete job->pSheetDC;
  job->pSheetDC = nullptr;
  ShowProgress(progress, kIdsRenderingSide, SideProgressRange(page->GetSheet(sideIndex)));
  job->pSheetDC = m_manager.CreateSheetMemDC(page, sideIndex, false, job, progress);
  return job->pSheetDC != nullptr;
}

bool CCardPrinting::PrintSheet(_tPRINT_INFO* job, int sideIndex, int s, int* cardCount) {
  // Fills sheet s, counted from 0, with the one page of the job. Without counters it reuses the
  // rendering that job->pSheetDC already holds; with counters it renders the side for each card.
  WriteLog("CPrintManager: Start print sheet\n");
  if (!job || !job->pPageType || !job->pSheet) return false;
  SheetDevice device;
  if (!BeginSheet(job, device, true)) return false;
  CPrintDlg* progress = &CPrintManager::GetProgressDialog();
  CXmlPage* page = job->pSheet;
  CXmlSheet* side = page->GetSheet(sideIndex);
  const bool counters = side && side->HasCounter();
  if (!counters && progress->GetSafeHwnd()) {
    progress->m_Progress.SetRange32(0, SheetElements(job->pSheetDC) * job->nLast);
    progress->m_Progress.SetStep(1);
  }
  const CardGrid grid(*job->pPageType);
  for (int r = 0; r < grid.rows && grid.columns * (r + s * grid.rows) < job->nLast; ++r)
    for (int c = 0; c < grid.columns; ++c) {
      // The card number runs across all sheets. With 2 columns and 5 rows, the first position of
      // sheet 1 is 0 + 2 * (0 + 1 * 5) = 10.
      const int p = c + grid.columns * (r + s * grid.rows);
      // Cards before nFirst leave their position empty, which allows a partly used sheet to be
      // filled up.
      if (p < job->nFirst - 1) continue;
      if (p >= job->nLast) break;
      if (counters) {
        if (!RenderInto(job, page, sideIndex, progress)) break;
        // Advancing after rendering lets this card show the current number and the next one the
        // following number. cardCount, which may be null, rises only for cards with counters.
        side->AdvanceCounters(1);
        if (cardCount) ++*cardCount;
        ShowProgress(progress, kIdsPrintingCards, SheetElements(job->pSheetDC));
      }
      if (!job->pSheetDC) break;
      const bool goOn = PlaceCard(job, page, sideIndex, device, grid.At(r, c), progress);
      if (counters) {
        // A rendering with a counter value fits one card only. Without counters it stays in the
        // job for the cards that follow.
        delete job->pSheetDC;
        job->pSheetDC = nullptr;
      }
      if (!goOn) return false;
    }
  return EndSheet(device, progress);
}

bool CCardPrinting::PrintCards(_tPRINT_INFO* job, int sideIndex, int s) {
  const std::vector<CXmlPage*>* pages = job ? m_manager.CardPages(*job) : nullptr;
  if (!job || !job->pPageType || !pages || pages->empty()) return false;
  const std::vector<CXmlPage*>& list = *pages;
  SheetDevice device;
  if (!BeginSheet(job, device, false)) return false;
  CPrintDlg* progress = &CPrintManager::GetProgressDialog();
  const CardGrid grid(*job->pPageType);

  // The entries of the sheets before, and of the positions left free on the first sheet,
  // still count their counters.
  size_t next = 0;
  CXmlPage* previous = nullptr;
  // With ten positions and nFirst 3, the first sheet takes eight entries, so sheet 1 starts after
  // 1 * 10 - 3 + 1 = 8 entries. For sheet 0 the result is not positive and nothing is passed over.
  const int skip = std::max(0, s * grid.Positions() - job->nFirst + 1);
  for (; next < list.size() && int(next) < skip; ++next) {
    CXmlPage* page = list[next];
    // Counters restart when the page differs from the entry before. As previous is carried into
    // the printing loop, a run of the same page keeps counting across the sheet break.
    if (page != previous) page->ResetCounters();
    previous = page;
    if (CXmlSheet* side = page->GetSheet(sideIndex)) side->AdvanceCounters(1);
  }
  // The job may still hold a rendering of another page or counter value, and the loop below would
  // take it for the first card's.
  delete job->pSheetDC;
  job->pSheetDC = nullptr;

  for (int r = 0; r < grid.rows && next < list.size(); ++r)
    for (int c = 0; c < grid.columns && next < list.size(); ++c) {
      const int p = c + grid.columns * (r + s * grid.rows);
      if (p < job->nFirst - 1) continue;
      CXmlPage* page = list[next++];
      CXmlSheet* side = page->GetSheet(sideIndex);
      // Equal neighbours in the list share one rendering unless the side has a counter. Another
      // page drops it and starts its counters afresh.
      if (page == previous) {
        if (side && side->HasCounter()) {
          delete job->pSheetDC;
          job->pSheetDC = nullptr;
        }
      } else {
        delete job->pSheetDC;
        job->pSheetDC = nullptr;
        page->ResetCounters();
      }
      previous = page;
      if (!job->pSheetDC && !RenderInto(job, page, sideIndex, progress)) break;
      // The counter moves on even when the rendering was reused, and only after the card's own
      // value has been drawn.
      if (side) side->AdvanceCounters(1);
      ShowProgress(progress, kIdsPrintingCards, SheetElements(job->pSheetDC));
      if (!PlaceCard(job, page, sideIndex, device, grid.At(r, c), progress)) {
        delete job->pSheetDC;
        job->pSheetDC = nullptr;
        return false;
      }
    }
  delete job->pSheetDC;
  job->pSheetDC = nullptr;
  return EndSheet(device, progress);
}

bool CCardPrinting::PrintParticipantSheet(_tPRINT_INFO* job, int sideIndex, const ParticipantList* participants,
                                          int s) {
  CXmlPage* page = job ? job->pSheet : m_manager.GetSheet();
  const auto* project = page ? dynamic_cast<const CXmlProject*>(page->GetProject()) : nullptr;
  if (!job || !participants || !project || !project->GetUser()) return false;
  SheetDevice device;
  if (!BeginSheet(job, device, false)) return false;
  CPrintDlg* progress = &CPrintManager::GetProgressDialog();
  // The cards show the participants; afterwards the user manager holds the user's own
  // record again, so that nothing saved later takes the last participant's data.
  ParticipantRecordKeeper keeper;
  const CardGrid grid(*job->pPageType);
  // With ten positions, sheet 2 begins at participant 20. The grid is filled from its first
  // position.
  size_t index = size_t(s) * size_t(grid.Positions());
  CUserMgr* users = CUserMgr::GetInstance();
  for (int r = 0; r < grid.rows && index < participants->size(); ++r)
    for (int c = 0; c < grid.columns && index < participants->size(); ++c) {
      const CParticipant* participant = (*participants)[index++];
      // The participant has to be set before rendering, because the side takes its texts from the
      // user manager at that moment.
      if (participant && users) users->SetParticipant(participant);
      if (!RenderInto(job, page, sideIndex, progress)) {
        // When rendering fails, the sheet is ended and not aborted, so the cards already placed on
        // it are still printed.
        if (device.target->EndPage() >= 0) device.target->EndDoc();
        return false;
      }
      if (progress->GetSafeHwnd()) progress->m_Progress.SetRange32(0, SheetElements(job->pSheetDC) * job->nLast);
      const bool goOn = PlaceCard(job, page, sideIndex, device, grid.At(r, c), progress);
      // The next card shows another person, so the rendering cannot be kept.
      delete job->pSheetDC;
      job->pSheetDC = nullptr;
      if (!goOn) return false;
      CXmlSheet* side = page->GetSheet(sideIndex);
      if (side && side->HasCounter()) page->AdvanceCounters(1);
    }
  return EndSheet(device, progress);
}

// ---- one card ---------------------------------------------------------------------------

void CCardPrinting::PrintCard(_tPRINT_INFO* job, CXmlPage* page, int sideIndex, const SheetDevice& device,
                              const CPoint& origin, CPrintDlg* progress) {
  WriteLog("CPrintManager: Start print card\n");
  CSize physical;
  // Draws one rendered card in a fixed order: first the plan's objects, then its image tiles over
  // them, and last the contour line. Without a plan only the contour can appear. origin is the
  // card's corner relative to the printable area.
  if (!job || !page || !page->GetSheet(sideIndex) || !device.dc || !device.target->GetPhysicalSize(physical)) return;
  CDC* dc = device.dc;
  const CRect clip(0, 0, device.printable.Width(), device.printable.Height());
  const int overfill = job->nOverfill;
  const bool turn = (job->dwFlags & kPrintJobTurn) != 0;
  CKVCategory* category = CategoryOfPage(page);

  // The card with its overfill, turned with the sheet, is clipped to the product's shape.
  CRect card = WithOverfill(CRect(origin, device.cardPx), overfill);
  if (turn) {
    card = TurnedOnPaper(card, device.physical, device.printable);
    // Turning exchanges opposite edges, and the shape's region needs a card with positive width
    // and height.
    card.NormalizeRect();
  }
  // The clip lasts until the method returns, so it applies to the tiles and the contour line too.
  CardShapeClip shapeClip(dc, category, card, sideIndex == 1);

  // The device rectangle of a rectangle of the side.
  const auto toDevice = [&](CRect rect) {
    rect.NormalizeRect();
    const double w = rect.Width() * double(job->fScaleX) * device.dpiX / 254.0;
    const double h = rect.Height() * double(job->fScaleY) * device.dpiY / 254.0;
    const double x = rect.left * double(job->fScaleX) * device.dpiX / 254.0 + origin.x;
    const double y = rect.top * double(job->fScaleY) * device.dpiY / 254.0 + origin.y;
    // The far edges are rounded from the unrounded sum, not from a rounded width. At 600 dpi,
    // scale 1 and origin 0, a rectangle from 100 to 300 runs from 236.2 to 708.7 and becomes 236
    // to 709; one that starts at 300 also begins at 709, so no gap opens between them before
    // overfill.
    return WithOverfill(CRect(RoundAway(x), RoundAway(y), RoundAway(x + w), RoundAway(y + h)), overfill);
  };

  CPrnSheetMemDC* plan = job->pSheetDC;
  if (plan) {
    const CRect cardRect(origin, device.cardPx);
    for (const auto& object : plan->GetObjects()) {
      CRect rect = toDevice(object->GetRect());
      if (auto* text = dynamic_cast<CDrawText*>(object.get()))
        text->PrintText(dc, &rect, origin.x, origin.y, job->fScaleX, job->fScaleY, cardRect, overfill);
      else if (auto* info = dynamic_cast<CDrawTextInfo*>(object.get()))
        info->PrintContent(dc, &rect, origin.x, origin.y, job->fScaleX, job->fScaleY, cardRect, overfill);
      else if (auto* shape = dynamic_cast<CDrawRect*>(object.get()))
        shape->PrintShape(dc, rect);
      else if (auto* table = dynamic_cast<CDrawTable*>(object.get()))
        table->PrintContent(dc, &rect, origin.x, origin.y, job->fScaleX, job->fScaleY, cardRect, overfill);
      else if (auto* poly = dynamic_cast<CDrawPoly*>(object.get()))
        poly->PrintShape(dc, origin, CSize(OverfillShift(rect.Width(), overfill), OverfillShift(rect.Height(), overfill)));
      // An object of none of these types draws nothing but still counts, since SheetElements
      // included it in the bar's range.
      StepProgress(progress, -1);
    }

    // With more than one card to a sheet, a tile prepared for one card serves the others
    // of the same size and visible part.
    const bool again = job->pPageType && CardGrid(*job->pPageType).Positions() > 1;
    // These flags change a tile's pixels, so a prepared tile is reused only while they stay the
    // same.
    const uint32_t treatment = job->dwFlags & (kPrintJobMirror | kPrintJobTurn | kPrintJobGrayscale);
    for (auto& tile : plan->GetBandImages()) {
      if (!tile.image || tile.deviceRect.IsRectEmpty()) {
        StepProgress(progress, -1);
        continue;
      }
      // The side was rendered at one pixel per tenth of a millimetre.
      CRect rect = toDevice(tile.deviceRect);
      CRect visible;
      if (!visible.IntersectRect(rect, clip)) {
        StepProgress(progress, -1);
        continue;
      }
      if (turn) {
        rect = TurnedOnPaper(rect, device.physical, device.printable);
        rect.NormalizeRect();
        if (!visible.IntersectRect(rect, clip)) {
          StepProgress(progress, -1);
          continue;
        }
      }
      CPrnSheetMemDC::PrintedImage& printed = tile.printed;
      CRect part = visible;
      // The visible part is taken relative to the tile, which makes it comparable between grid
      // positions. Two cards wholly inside the printable area give the same part, while one cut at
      // the paper's edge differs.
      part.OffsetRect(-rect.left, -rect.top);
      // Rounding can make the same tile a pixel wider at another position; it is then prepared
      // again for the new size.
      if (!again || !printed.prepared || printed.size != rect.Size() || printed.visible != part ||
          printed.flags != treatment) {
        std::unique_ptr<CPictureInfo> copy;
        CPictureInfo* picture = tile.image.get();
        if (job->dwFlags & kPrintJobMirror) {
          copy = picture->Flip(1);
          if (copy) picture = copy.get();
        }
        if (turn) {
          if (auto turned = picture->Flip(2)) {
            // The turned picture was made from the mirrored one, so replacing copy may free the
            // mirrored one now. If Flip yields nothing, the picture so far is used.
            copy = std::move(turned);
            picture = copy.get();
          }
        }
        // Without a mirrored or turned copy, this changes the tile's own image in the plan.
        if (job->dwFlags & kPrintJobGrayscale) picture->MakeGrayscale();
        std::unique_ptr<CPictureInfo> cut;
        printed.picture = picture->PictureForPrint(rect, visible, cut);
        // printed.copy has to own whatever printed.picture points to, or the pointer would dangle
        // once cut and copy go out of scope. If the picture is the tile's own image, the plan owns
        // it and no copy is kept.
        if (cut)
          printed.copy = std::move(cut);
        else if (copy && printed.picture == copy.get())
          printed.copy = std::move(copy);
        else
          printed.copy.reset();
        printed.size = rect.Size();
        printed.visible = part;
        printed.flags = treatment;
        printed.prepared = again;
      }
      if (printed.picture) CPictureInfo::PrintPrepared(dc, visible, *printed.picture, true);
      // With one card to a sheet nothing is reused, so the prepared picture is released at once.
      if (!again) printed = {};
      StepProgress(progress, -1);
    }
  }

  // The contour line on top, turned and mirrored with the card.
  if (category && (job->dwFlags & kPrintJobContour) && category->LoadContour() && category->GetContour()) {
    CRect line = WithOverfill(CRect(origin, device.cardPx), overfill);
    // Exchanged edges are what mirrors the line, so the rectangle is deliberately not normalised.
    // In a mirrored job the back side exchanges left and right twice and ends up as it was.
    if (job->dwFlags & kPrintJobMirror) std::swap(line.left, line.right);
    if (turn) line = TurnedOnPaper(line, device.physical, device.printable);
    if (sideIndex % 2 == 1) std::swap(line.left, line.right);
    category->GetContour()->Draw(dc, line, CMetafile::kFitStretchDefault);
  }
}

// ---- rendering a side -------------------------------------------------------------------

std::unique_ptr<CPrnSheetMemDC> CCardPrinting::CreateSheetMemDC(CXmlPage* page, int sideIndex, bool sizeDiffers,
                                                                _tPRINT_INFO* job, CPrintDlg* progress) {
  if (!page || !job) return nullptr;
  // A project keeps only a few pages prepared: a page of a print list that was swapped out
  // gets its pictures back before it is drawn.
  if (CBaseProject* project = page->GetProject(); project && project->NeedsInitialize(page))
    project->Initialize(project->GetPageIndex(page), -1, nullptr);
  const CSize size = page->GetSize();
  if (size.cx <= 0 || size.cy <= 0) return nullptr;
  CDC memory;
  CBitmap bitmap;
  // The bitmap has one pixel for each unit of the page size, which is a tenth of a millimetre at
  // scale 1.
  if (!memory.CreateCompatibleDC(nullptr) || !bitmap.CreateCompatibleBitmap(&memory, size.cx, size.cy)) return nullptr;
  CBitmap* old = memory.SelectObject(&bitmap);
  const int oldMode = memory.SetStretchBltMode(COLORONCOLOR);
  PrintProgressBar bar(progress);
  std::unique_ptr<CPrnSheetMemDC> plan;
  {
    // The braces end the output rendering scope right after the side is drawn, before the context
    // is restored.
    kv::OutputRenderingScope printing;
    plan = page->RenderSheetForPrint(&memory, &memory, sideIndex, sizeDiffers, job->dwFlags & kPrintJobMirror,
                                     job->bPlaceholders != 0, job->dwFlags & kPrintJobTurn,
                                     job->dwFlags & kPrintJobGrayscale, &bar);
  }
  memory.SetStretchBltMode(oldMode);
  // The bitmap has to leave the context before both are destroyed at the end of the method.
  memory.SelectObject(old);
  return plan;
}

bool CCardPrinting::ConfirmBackSide() {
  CPrnVersoDlg prompt;
  // Closing the prompt in any way but cancel lets the back sides be printed.
  return prompt.DoModal() != IDCANCEL;
}

CCardPrinting::CCardPrinting(CPrintManager& manager) : m_manager(manager) {}

CCardPrinting::~CCardPrinting() = default;

const ParticipantList* CCardPrinting::LoadParticipants() {
  const std::filesystem::path path = CEventsPartDlg::EventsFileForReading();
  std::error_code timeError, sizeError;
  const auto time = std::filesystem::last_write_time(path, timeError);
  const uintmax_t size = std::filesystem::file_size(path, sizeError);
  // The loaded events are reused while path, time and size of the file are unchanged. If the time
  // or size cannot be read, the file counts as changed and is loaded again.
  const bool same = m_pEvents && path == m_eventsPath && !timeError && !sizeError && time == m_eventsTime &&
                    size == m_eventsSize;
  if (!same) {
    auto events = std::make_unique<CEventsPartDlg>();
    events->LoadEvents();
    // The list holds pointers to records, so it is emptied and refilled before the earlier events
    // are replaced. A list returned by an earlier call changes with a reload and must not be used
    // across one.
    m_participants.clear();
    if (const CKVEvent* occasion = events->GetSelectedEvent())
      m_participants = occasion->GetParticipantList()->Records();
    m_pEvents = std::move(events);
    m_eventsPath = path;
    m_eventsTime = timeError ? std::filesystem::file_time_type{} : time;
    m_eventsSize = sizeError ? 0 : size;
  }
  // Without a selected occasion there is nobody to print for.
  return m_pEvents->GetSelectedEvent() ? &m_participants : nullptr;
}

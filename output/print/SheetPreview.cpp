// The print preview of one physical sheet: the cards where printing puts them, each a
// screen rendering of its side.
#include <algorithm>
#include <cmath>
#include <memory>

#include "albums/UserMgr.h"
#include "document/KVCategory.h"
#include "document/ProductServices.h"
#include "document/ShapeMetafile.h"
#include "document/SheetPreviewer.h"
#include "document/XmlPage.h"
#include "document/XmlSheet.h"
#include "output/PrintManager.h"
#include "output/PrinterPageType.h"
#include "output/print/CardPrinting.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/GdiObjects.h"
#include "platform/gfx/Region.h"

namespace {

// One side rendered for the preview at the size of the whole side on the screen.
class PreviewCard {
 public:
  // The preview size goes to the previewer once and stays fixed. The placeholder choice has to be
  // stored before Render, which reads it, so a finished constructor leaves a picture that Draw can
  // use at once.
  PreviewCard(CXmlSheet* side, const CSize& size, bool placeholders) : previewer_(nullptr, size) {
    previewer_.SetSheet(side);
    placeholders_ = placeholders;
    Render();
  }
  // The side as it prints: its cliparts without their wizard marks while it renders.
  void Render() {
    CXmlSheet* side = previewer_.GetSheet();
    // The look is a state of the shared side, not of this card, so it is switched off only for the
    // rendering. Afterwards it follows the authoring mode, not the value it had before.
    side->SetPlaceholderLook(false);
    previewer_.Render(0xFFFFFF, false, !placeholders_, false, false, false, true, false, true);
    side->SetPlaceholderLook(kv::GetProductServices().IsAuthoringMode());
  }
  // Draws the card into `card` (tenths of a millimetre) as far as `clipBox` lets it: a
  // card cut off at its right or bottom shows its left or top part.
  void Draw(CDC* dc, const CRect& card, const CRect& clipBox, CKVCategory* category, bool back) const {
    CRect visible;
    // A card wholly outside the clip box costs nothing more. Past this line the card has a width
    // and a height, so the divisions for the source rectangle below cannot hit zero.
    if (!visible.IntersectRect(card, clipBox)) return;
    CRect device = card;
    // Clip regions are measured in device units while the card is in logical ones. Normalizing
    // keeps width and height positive when the mapping turns an axis round.
    dc->LPtoDP(&device);
    device.NormalizeRect();
    CRgn region;
    bool clipped = false;
    if (category && category->HasShape() && !device.IsRectEmpty()) {
      // The sign of the width tells the category which side's shape is wanted: a device width of
      // 200 asks for 200 on the front and -200 on the back.
      const CSize size(back ? -device.Width() : device.Width(), device.Height());
      if (category->HasShapeRegion(size) || category->BuildShapeRegion(size, 0xFFFFFF))
        if (const CRgn* shape = category->GetShape()->GetRegion(size); shape && region.CopyRgn(shape) != ERROR_REGION) {
          // The region built by the category starts at the origin and is kept for other cards, so
          // a copy is moved to this card's corner and the kept one stays unmoved.
          region.OffsetRgn(device.left, device.top);
          clipped = dc->SelectClipRgn(&region) != ERROR_REGION;
        }
    }
    const int oldMode = dc->SetStretchBltMode(COLORONCOLOR);
    const CSize picture = previewer_.GetSize();
    // The source shrinks by the same share as the destination, rounded to whole pixels. A picture
    // 300 wide on a card 900 wide with 450 visible gives 300 * 450 / 900 + 0.5 = 150.5, so 150
    // columns.
    const CRect source(0, 0, int(std::trunc(double(picture.cx) * visible.Width() / card.Width() + 0.5)),
                       int(std::trunc(double(picture.cy) * visible.Height() / card.Height() + 0.5)));
    previewer_.StretchDrawPart(dc, CRect(card.TopLeft(), visible.Size()), source, SRCCOPY);
    dc->SetStretchBltMode(oldMode);
    // Otherwise this card's shape would also cut its contour and the cards drawn after it.
    if (clipped) dc->SelectClipRgn(nullptr);
  }

 private:
  CSheetPreviewer previewer_;
  bool placeholders_ = false;
};

}  // namespace

// Draws sheet `s`, counted from 0, in one of three ways: a card per participant, a card per listed
// page, or one page repeated. Positions run row by row and on through the sheets, so with 2
// columns and 5 rows sheet 1 begins at position 10. Counters are first brought to where the
// earlier sheets leave them and are reset before a drawn sheet returns. False means only that an
// argument was missing; nothing to draw still answers true.
bool CPrintManager::RenderSheetPreview(CDC* dc, _tPRINT_INFO* job, int sideIndex, int s, double zoom) {
  if (!dc || !job || !job->pPageType || !job->pSheet) return false;
  CRect clipBox;
  dc->GetClipBox(&clipBox);
  dc->FillSolidRect(&clipBox, 0xFFFFFF);
  const CardGrid grid(*job->pPageType);
  const int positions = grid.Positions();
  CXmlPage* page = job->pSheet;
  const CSize sheetSize = page->GetSize();
  const CSize size(int(sheetSize.cx * zoom + 0.5), int(sheetSize.cy * zoom + 0.5));
  const bool placeholders = job->bPlaceholders != 0;
  const bool back = sideIndex == 1;
  const auto drawContour = [&](CXmlPage* cardPage, const CRect& card) {
    if (!(job->dwFlags & kPrintJobContour)) return;
    // The back turns the mirror flag round: a mirrored job has its contour mirrored on the front
    // and plain on the back, an unmirrored job the reverse.
    if (CKVCategory* category = CategoryOfPage(cardPage))
      category->DrawContour(dc, cardPage->GetUnitId(), card, ((job->dwFlags & kPrintJobMirror) != 0) != back);
  };
  const auto cardAt = [&](int r, int c) {
    const CPoint corner = grid.At(r, c);
    return CRect(corner, CSize(grid.width, grid.height));
  };

  if (job->dwFlags & kPrintJobSerial) {
    // Every card shows its participant; the user's own record comes back afterwards.
    CXmlSheet* side = page->GetSheet(sideIndex);
    const ParticipantList* participants = GetParticipants();
    if (!side || !participants) return true;
    // Has to exist before the first SetParticipant below, since that call replaces the current
    // record.
    ParticipantRecordKeeper keeper;
    page->ResetCounters();
    side->AdvanceCounters(s * positions);
    CUserMgr* users = CUserMgr::GetInstance();
    // Participants fill the sheets from the first position, and nFirst and nLast play no part.
    // With 10 positions, sheet 2 begins with participant index 20.
    size_t index = size_t(s) * size_t(positions);
    for (int r = 0; r < grid.rows && index < participants->size(); ++r)
      for (int c = 0; c < grid.columns && index < participants->size(); ++c) {
        if (const CParticipant* participant = (*participants)[index++]; participant && users)
          users->SetParticipant(participant);
        // Rendered anew for each card, and only after the participant is set, because the picture
        // is fixed at construction.
        PreviewCard card(side, size, placeholders);
        card.Draw(dc, cardAt(r, c), clipBox, CategoryOfPage(page), back);
        drawContour(page, cardAt(r, c));
      }
    page->ResetCounters();
    return true;
  }

  if (m_nPrintMode == 2 || !job->vPages.empty()) {
    const std::vector<CXmlPage*>* listed = CardPages(*job);
    if (!listed || listed->empty()) return true;
    const std::vector<CXmlPage*>& list = *listed;
    size_t next = 0;
    CXmlPage* previous = nullptr;
    // The number of cards on earlier sheets. With 10 positions and nFirst 3, sheet 0 gives -2,
    // held at 0, and sheet 1 gives 8, since two positions of sheet 0 stayed empty.
    const int skip = std::max(0, s * positions - job->nFirst + 1);
    for (; next < list.size() && int(next) < skip; ++next) {
      // Replays the skipped cards for their counters alone. A run of the same page counts on, and
      // a change of page starts again. `previous` is carried into the drawing loop, so a run that
      // crosses the sheet border is not reset there.
      if (list[next] != previous) list[next]->ResetCounters();
      previous = list[next];
      if (CXmlSheet* side = previous->GetSheet(sideIndex)) side->AdvanceCounters(1);
    }
    std::unique_ptr<PreviewCard> card;
    for (int r = 0; r < grid.rows && next < list.size(); ++r)
      for (int c = 0; c < grid.columns && next < list.size(); ++c) {
        // Positions before nFirst stay empty without using up a list entry.
        if (c + grid.columns * (r + s * grid.rows) < job->nFirst - 1) continue;
        CXmlPage* cardPage = list[next++];
        CXmlSheet* side = cardPage->GetSheet(sideIndex);
        // The entry is used up and its position stays blank.
        if (!side) continue;
        if (cardPage != previous) {
          cardPage->ResetCounters();
          // The rendering is kept as long as the page repeats and has no counter. A new page or a
          // counter that has moved needs a fresh one.
          card.reset();
        } else if (side->HasCounter()) {
          card.reset();
        }
        previous = cardPage;
        if (!card) card = std::make_unique<PreviewCard>(side, size, placeholders);
        // Must follow the rendering, so that the card shows the current value and the next card
        // the following one.
        side->AdvanceCounters(1);
        card->Draw(dc, cardAt(r, c), clipBox, CategoryOfPage(cardPage), back);
        drawContour(cardPage, cardAt(r, c));
      }
    for (CXmlPage* listedPage : list) listedPage->ResetCounters();
    return true;
  }

  CXmlSheet* side = page->GetSheet(sideIndex);
  if (!side) return true;
  // The same count of earlier cards as for a list; sheet 0 has none, where the formula would go
  // negative for an nFirst above 1.
  const int skip = s > 0 ? s * positions - job->nFirst + 1 : 0;
  page->ResetCounters();
  side->AdvanceCounters(skip);
  PreviewCard card(side, size, placeholders);
  const bool counters = side->HasCounter();
  // nFirst and nLast count from 1, positions from 0. With 2 columns and nLast 5, the rows starting
  // at 0, 2 and 4 are entered and the one at 6 is not; position 5 then ends the last row early.
  for (int r = 0; r < grid.rows && grid.columns * (r + s * grid.rows) < job->nLast; ++r)
    for (int c = 0; c < grid.columns; ++c) {
      const int p = c + grid.columns * (r + s * grid.rows);
      if (p < job->nFirst - 1) continue;
      if (p >= job->nLast) break;
      card.Draw(dc, cardAt(r, c), clipBox, CategoryOfPage(page), back);
      // Without counters one rendering serves every position. With them the picture is renewed
      // after each draw, ready for the next card.
      if (counters) {
        side->AdvanceCounters(1);
        card.Render();
      }
      drawContour(page, cardAt(r, c));
    }
  side->AdvanceCounters(-skip);
  page->ResetCounters();
  return true;
}

/*
 * Prints one A4 sheet on which the same two pictures and text lines come back in eight rows, so
 * that the user can compare saving levels by eye. PrintInkTestPage sets up the target, opens
 * document and page, writes the heading straight onto the printer context and composes the rows
 * one after another in an off-screen bitmap. InkText returns the extent of what it drew, and those
 * extents drive the layout; TileMask whitens part of a finished row before it is copied to the
 * page. Once the context's modes are changed, each way out runs the restore lambda.
 */
#include "output/print/InkTestPage.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "foundation/PictureInfo.h"
#include "output/PrintManager.h"
#include "output/PrintTexts.h"
#include "output/PrinterObject.h"
#include "platform/Paths.h"
#include "platform/Text.h"
#include "platform/ui/Shell.h"
#include "platform/StringTable.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/GdiObjects.h"

namespace {

constexpr unsigned kIdsInkTestSetting = 581;
constexpr unsigned kIdsInkTestTitle = 582;
constexpr unsigned kIdsInkTestSubtitle = 583;
constexpr unsigned kIdsInkTestText = 576;
constexpr unsigned kIdsInkTestSaving = 577;
constexpr unsigned kIdsInkTestReduces = 578;
constexpr unsigned kIdsInkTestMoney = 579;
constexpr unsigned kIdsInkTestCartridges = 580;

const kv::StringEntry kInkTestTexts[] = {
    {kIdsInkTestSetting, "Einstellung"},
    {kIdsInkTestTitle, "%s    Testausdruck"},
    {kIdsInkTestSubtitle,
     "Jede Zeile zeigt dieselben Bilder und Texte mit einer anderen Tintenersparnis. Wählen Sie die Einstellung, "
     "deren Ausdruck Ihnen noch gefällt."},
    {kIdsInkTestText, "Dies ist eine Testtext in Schriftgröße 12"},
    {kIdsInkTestSaving, "gedruckt mit %d%% Einsparung."},
    {kIdsInkTestReduces, "%s reduziert ihren Tintenverbrauch,"},
    {kIdsInkTestMoney, "Sie sparen dadurch Geld und die Lebensdauer"},
    {kIdsInkTestCartridges, "Ihrer Patronen verlängert sich."},
};
const kv::StringRegistrar kInkTestRegistrar(kInkTestTexts);

constexpr uint16_t kPaperA4 = 9;
// Step of the tiling and size of each copy in TileMask, so the mask bitmaps are taken to be 128
// pixels square.
constexpr int kMaskSize = 128;

// Draws or measures a text in Arial of that height and weight.
CRect InkText(CDC* dc, const std::string& text, const CPoint& at, int height, int weight, bool measure) {
  LOGFONT description{};
  // A positive height selects the font by cell height, a negative one would select it by character
  // height.
  description.lfHeight = height;
  description.lfWeight = weight;
  std::snprintf(description.lfFaceName, sizeof(description.lfFaceName), "%s", "Arial");
  CFont font;
  // The empty rectangle has height 0, so a caller that stacks lines simply moves on by its own
  // spacing.
  if (!font.CreateFontIndirect(&description)) return CRect();
  CFont* old = dc->SelectObject(&font);
  const int oldMode = dc->SetBkMode(TRANSPARENT);
  CRect rect(at, CSize(0, 0));
  if (measure) {
    dc->DrawText(text, &rect, DT_CALCRECT | DT_NOPREFIX);
  } else {
    // TextOut gives no extent back, so the text is measured in a second pass; DT_CALCRECT draws
    // nothing and only enlarges the rectangle.
    dc->TextOut(at.x, at.y, text);
    dc->DrawText(text, &rect, DT_CALCRECT | DT_NOPREFIX);
  }
  dc->SetBkMode(oldMode);
  dc->SelectObject(old);
  return rect;
}

// ORs the mask of `level` over the rectangle (0, 0, width, height), tile by tile.
void TileMask(CDC* dc, int level, int width, int height) {
  // Level 5 asks for "mask_05", level 75 for "mask_75". When the resource does not load, the row
  // stays unmasked.
  char name[16];
  std::snprintf(name, sizeof(name), "mask_%02d", level);
  CPictureInfo mask;
  if (!mask.LoadFromResource(name)) return;
  std::unique_ptr<CBitmap> bitmap = mask.CreateBitmap();
  CDC maskDC;
  if (!bitmap || !maskDC.CreateCompatibleDC(dc)) return;
  CBitmap* old = maskDC.SelectObject(bitmap.get());
  // ORing turns a pixel white where the mask is white and keeps it where the mask is black. A
  // width of 300 takes tiles at 0, 128 and 256; the part beyond the bitmap's edge is clipped.
  for (int y = 0; y < height; y += kMaskSize)
    for (int x = 0; x < width; x += kMaskSize) dc->BitBlt(x, y, kMaskSize, kMaskSize, &maskDC, 0, 0, SRCPAINT);
  maskDC.SelectObject(old);
}

}  // namespace

int ClampInkSaving(int level) {
  if (level < 1) return 0;
  if (level > 74) return 75;
  return level;
}

bool PrintInkTestPage(CPrinterObject* target) {
  if (!target) return false;
  std::vector<uint16_t> ids;
  // Checked before SetPaperFormat, so a target without A4 is left as it was.
  if (!target->GetPaperIds(ids) || std::find(ids.begin(), ids.end(), kPaperA4) == ids.end()) return false;
  uint32_t fields = 0;
  const auto [maxX, maxY] = PrintResolutionLimit();
  if (!target->SetPaperFormat(kPaperA4, maxX, maxY, 0, fields, DMORIENT_PORTRAIT, 1)) return false;
  CDC* dc = target->GetDC();
  if (!dc) return false;
  const int oldMap = dc->SetMapMode(MM_TEXT);
  const int oldStretch = dc->SetStretchBltMode(HALFTONE);
  const auto restore = [&] {
    dc->SetStretchBltMode(oldStretch);
    dc->SetMapMode(oldMap);
  };
  CSize printable, physical;
  DOCINFO info;
  info.lpszDocName = "Doc";
  // StartDoc comes last in the chain: when a size query fails, no document is open that would need
  // an abort.
  if (!target->GetPrintableSize(printable) || !target->GetPhysicalSize(physical) || target->StartDoc(info) < 1) {
    restore();
    return false;
  }
  if (target->StartPage() < 1) {
    target->AbortDoc();
    restore();
    return false;
  }
  const int dpi = target->GetDeviceCaps(LOGPIXELSY);
  const std::string product = kv::AppProduct();
  // Font heights are given for 300 dpi and scaled: 60 becomes 120 pixels at 600 dpi. The positions
  // 100 and 30 are plain device pixels.
  const CRect title = InkText(dc, FillTextValues(kv::LoadString(kIdsInkTestTitle), {product}), CPoint(100, 30), dpi * 60 / 300, 700, false);
  const int titleHeight = title.Height();
  const std::string subtitle = kv::LoadString(kIdsInkTestSubtitle);
  const int subtitleHeight = InkText(dc, subtitle, CPoint(100, 0), dpi * 32 / 300, 700, true).Height();
  InkText(dc, subtitle, CPoint(100, titleHeight + 50), dpi * 32 / 300, 400, false);

  // With 6800 printable pixels, a title of 120 and a subtitle of 64, a row gets (6800 - 184 - 100)
  // / 8 = 814 pixels.
  const int rowHeight = (printable.cy - titleHeight - subtitleHeight - 100) / 8;
  const int rowWidth = printable.cx - dpi * 100 / 300 - 10;
  CDC row;
  CBitmap rowBitmap;
  // Without a row bitmap the page still ends normally with its heading, and ok makes the result
  // false.
  bool ok = rowHeight > 0 && rowWidth > 0 && row.CreateCompatibleDC(nullptr) &&
            rowBitmap.CreateCompatibleBitmap(&row, rowWidth, rowHeight);
  if (ok) {
    CBitmap* oldRow = row.SelectObject(&rowBitmap);
    row.SetMapMode(MM_TEXT);
    row.SetStretchBltMode(HALFTONE);
    CPictureInfo first, second;
    first.LoadFromResource("925");
    second.LoadFromResource("926");
    for (int i = 0; i < 8; ++i) {
      const int level = kInkTestLevels[i];
      const CRect whole(0, 0, rowWidth, rowHeight);
      row.FillSolidRect(&whole, 0xFFFFFF);
      const int photoHeight = int(rowHeight * 0.75);
      const int secondHeight = second.IsValid() ? second.GetHeight() : 355;
      // Both pictures are scaled by the second one's height: 200 wide and 400 high becomes 150
      // wide at a photo height of 300. A picture that did not load takes no width, and what
      // follows moves left.
      const CRect secondRect(0, 10, second.IsValid() ? second.GetWidth() * photoHeight / secondHeight : 0, 10 + photoHeight);
      if (second.IsValid()) second.Draw(&row, secondRect, SRCCOPY, false);
      const CRect firstRect(secondRect.right + 10, 10,
                            secondRect.right + 10 + (first.IsValid() ? first.GetWidth() * photoHeight / secondHeight : 0),
                            10 + photoHeight);
      if (first.IsValid()) first.Draw(&row, firstRect, SRCCOPY, false);
      const int x = firstRect.right + 120;
      const CRect setting = InkText(&row, kv::LoadString(kIdsInkTestSetting), CPoint(x, 10), dpi * 72 / 300, 700, false);
      InkText(&row, std::to_string(level) + "%", CPoint(setting.right + 10, 10), dpi * 72 / 300, 700, false);
      int y = 10 + setting.Height() + dpi * 30 / 300;
      for (const std::string& line : {kv::LoadString(kIdsInkTestText), FillTextValues(kv::LoadString(kIdsInkTestSaving), {std::to_string(level)}), FillTextValues(kv::LoadString(kIdsInkTestReduces), {product}),
                                      kv::LoadString(kIdsInkTestMoney), kv::LoadString(kIdsInkTestCartridges)}) {
        const CRect drawn = InkText(&row, line, CPoint(x, y), dpi * 32 / 300, 700, false);
        y += drawn.Height() + dpi * 10 / 300;
      }
      // The mask comes after pictures and text, so that it thins them alike, and before the copy
      // to the printer.
      TileMask(&row, level, rowWidth, rowHeight);
      row.Flush();
      dc->BitBlt(dpi * 100 / 300, titleHeight + subtitleHeight + i * rowHeight + 100, rowWidth, rowHeight, &row, 0, 0,
                 SRCCOPY);
    }
    // The bitmap is destroyed before its context, and GDI does not delete a bitmap that is still
    // selected.
    row.SelectObject(oldRow);
  }
  if (target->EndPage() < 0) {
    target->AbortDoc();
    restore();
    return false;
  }
  // EndDoc stands left of the && so that the document is closed even when the rows failed.
  ok = target->EndDoc() >= 0 && ok;
  restore();
  return ok;
}

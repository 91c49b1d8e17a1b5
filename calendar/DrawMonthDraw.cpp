// How a month calendar draws one cell on the screen, scaled and on the printer: the
// format of the cell's kind of day, its background, the moon picture, the text, the
// holiday names and the frame. Text, names and frame go through the table's own cell
// painter with a cell format made from the month's format, so all three devices convert
// fonts and lines as the table does.
#include <algorithm>
#include <cmath>

#include "calendar/DrawMonth.h"
#include "calendar/HolidayManager.h"
#include "pageobjects/ShapeDrawing.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/GdiObjects.h"
#include "platform/gfx/Region.h"
#include "tables/CellFontFit.h"

struct CDrawMonth::CellLook {
  const CTextFormat* format = nullptr;
  std::unique_ptr<CTextFormat> sameAsDay;
  LOGPEN frame{PS_NULL, {0, 0}, 0};
  const tHOLIDAYNAME_TEXT_FORMAT* names = nullptr;
  COleDateTime date;
};

namespace {

// The day type of a date; with no calendar year chosen the weekday alone decides.
int DayTypeOf(const COleDateTime& date) {
  const CHolidayManager* manager = CHolidayManager::Instance();
  if (manager && manager->GetCurrentYear() == date.GetYear()) return manager->GetDayType(date.GetMonth(), date.GetDay());
  switch (date.GetDayOfWeek()) {
    case 1: return kDayTypeSunday;
    case 7: return kDayTypeSaturday;
    default: return kDayTypeNormal;
  }
}

// A cell format of the table that draws a text with the month's text format.
void TakeTextFormat(CDrawTableCellInfo& layer, const CTextFormat& format) {
  layer.SetLogFont(*format.GetLogFont());
  layer.SetHAlign(format.GetHAlign());
  layer.SetVAlign(format.GetVAlign());
  layer.SetTextEffect(format.GetTextEffect());
  layer.SetFillColor(format.GetFillColor());
}

void SetAllBorders(CDrawTableCellInfo& layer, const LOGPEN& pen) {
  for (int side = CDrawTableCellInfo::kLeft; side <= CDrawTableCellInfo::kBottom; ++side) layer.SetBorder(side, pen);
}

// The smallest names font the fitting goes down to (1.5 mm); names still too wide at that
// size are cut with an ellipsis.
constexpr int kMinNamesHeight = 15;

int NamesWidth(CDC& dc, const LOGFONT& font, const std::string& text) {
  CFont made;
  if (!made.CreateFontIndirect(&font)) return 0;
  CFont* old = dc.SelectObject(&made);
  const int width = dc.GetTextExtent(text).cx;
  dc.SelectObject(old);
  return width;
}

// Makes the names line of a day fit `width` page units, so that the names of neighbouring
// days never run into each other: a smaller font first, then the text cut at a character
// with "…" after it.
void FitNamesLine(LOGFONT& font, std::string& names, int width) {
  CDC desktop;
  if (width <= 0 || font.lfHeight == 0 || !desktop.CreateCompatibleDC(nullptr)) return;
  LOGFONT trial = font;
  trial.lfWidth = 0;
  trial.lfEscapement = trial.lfOrientation = 0;
  const auto fits = [&](int height) {
    trial.lfHeight = height;
    return NamesWidth(desktop, trial, names) <= width;
  };
  if (fits(font.lfHeight)) return;
  const int sign = font.lfHeight < 0 ? -1 : 1;
  const int smallest = std::min(std::abs(font.lfHeight), kMinNamesHeight);
  int fitted = kv::StepDownFontHeight(font.lfHeight, fits);
  if (std::abs(fitted) < smallest) fitted = sign * smallest;
  font.lfHeight = fitted;
  trial.lfHeight = fitted;
  if (NamesWidth(desktop, trial, names) <= width) return;
  const std::string ellipsis = "\xE2\x80\xA6";
  while (!names.empty()) {
    // One whole character off the end, never half of a UTF-8 sequence.
    size_t cut = names.size() - 1;
    while (cut > 0 && (static_cast<unsigned char>(names[cut]) & 0xC0) == 0x80) --cut;
    names.erase(cut);
    if (NamesWidth(desktop, trial, names + ellipsis) <= width) break;
  }
  names += ellipsis;
}

}  // namespace

bool CDrawMonth::DecideCellLook(const CCalendarCellContent& cell, CellLook& look) const {
  const int month = m_pMonth ? m_pMonth->GetDate().GetMonth() : 1;
  look.date = COleDateTime(GetLayoutYear(), month, std::clamp(int(cell.GetValue()), 1, 31), 0, 0, 0);
  int type = kDayTypeNormal, bit = 0;
  switch (cell.GetKind()) {
    case 1: type = kDayTypeMonthHeading; bit = 4; break;
    case 2: type = kDayTypeWeekdayHeading; bit = 1; break;
    case 3: type = kDayTypeOtherMonth; bit = 2; break;
    case 4:
      type = look.date.IsValid() ? DayTypeOf(look.date) : kDayTypeNormal;
      bit = 2;
      break;
    default: break;
  }
  look.format = GetTextFormat(type);
  if (!look.format) return false;
  if ((m_nBorderLayout & bit) != 0) look.frame = m_border;
  if (cell.GetKind() == 4) look.names = GetHolidayNameTextFormat(type);
  if (cell.GetKind() == 2 && m_bSameAsDay && (cell.GetValue() == 0 || cell.GetValue() == 6)) {
    if (const CTextFormat* weekend = GetTextFormat(cell.GetValue() == 0 ? kDayTypeSunday : kDayTypeSaturday)) {
      look.sameAsDay = std::make_unique<CTextFormat>();
      look.sameAsDay->CopyFrom(*look.format);
      look.sameAsDay->SetFillColor(weekend->GetFillColor());
      look.format = look.sameAsDay.get();
    }
  }
  return true;
}

void CDrawMonth::PaintLayer(CDC* dc, const CRect& rect, const std::string& text, CDrawTableCellInfo& layer,
                            Paint paint, double sx, double sy, const CRgn* tableClip, int overfillPercent) {
  CCalendarCellContent content;
  content.SetBackground(nullptr, false);
  content.SetText(text);
  switch (paint) {
    case Paint::kScreen: CDrawTable::DrawCell(dc, false, rect, &content, &layer, false); break;
    case Paint::kScaled: CDrawTable::DrawCellScaled(dc, rect, &content, &layer, sx, sy); break;
    case Paint::kPrint: CDrawTable::PrintCell(dc, rect, &content, &layer, tableClip, overfillPercent); break;
  }
}

void CDrawMonth::DrawMoonPhase(CDC* dc, const CRect& rect, const COleDateTime& date) {
  if (!m_pMonth) return;
  const int phase = m_pMonth->GetMoonPhaseOfDay(date);
  CHolidayManager* manager = CHolidayManager::Instance();
  if (phase < 0 || phase > 3 || !manager) return;
  const CTransPicture& picture = m_nAngle != 0 ? m_rotatedMoons[size_t(phase)] : manager->GetMoonPictures()[size_t(phase)];
  if (!picture.IsValid() || picture.GetWidth() <= 0 || picture.GetHeight() <= 0) return;
  const double scale = std::min(rect.Width() / 4.0 / picture.GetWidth(), rect.Height() / 4.0 / picture.GetHeight());
  const int w = int(std::lround(picture.GetWidth() * scale)), h = int(std::lround(picture.GetHeight() * scale));
  if (w <= 0 || h <= 0) return;
  const int inset = (m_border.lopnStyle == PS_NULL ? 0 : m_border.lopnWidth.x) + 3;
  int x = 0, y = 0;
  switch (m_nMPhDisplay) {
    case 1: x = rect.left + (rect.Width() - w) / 2; y = rect.top + (rect.Height() - h) / 2; break;
    case 2: x = rect.left + inset; y = rect.top + inset; break;
    case 3: x = rect.right - w - inset; y = rect.top + inset; break;
    case 4: x = rect.left + inset; y = rect.bottom - h - inset; break;
    case 5: x = rect.right - w - inset; y = rect.bottom - h - inset; break;
    default: return;
  }
  const CRect target(x, y, x + w, y + h);
  picture.DrawClipped(dc, target, target, false);
}

void CDrawMonth::PaintMonthCell(CDC* dc, CRect rect, CCalendarCellContent& cell, CDrawTableCellInfo& format,
                                Paint paint, double sx, double sy, const CRgn* tableClip, int overfillPercent) {
  CellLook look;
  if (!DecideCellLook(cell, look)) return;
  std::string text;
  GetCellText(text, &cell);

  const COLORREF background = look.format->GetBackgroundColor();
  if (background < 0x1000000) {
    kv::SavedClip keep(dc);
    if (std::unique_ptr<CRgn> region = CreateRotatedRgn(dc, rect, paint != Paint::kPrint)) keep.SelectWithin(*region);
    CBrush brush(background);
    const CRect bounds = GetRotatedBounds(rect);
    dc->FillRect(&bounds, &brush);
  }
  if (cell.GetKind() == 4 && m_nMPhDisplay != 0) DrawMoonPhase(dc, rect, look.date);

  const LOGPEN none{PS_NULL, {0, 0}, 0};
  CDrawTableCellInfo layer;
  TakeTextFormat(layer, *look.format);
  layer.SetOverlap(format.GetOverlap());
  layer.SetColSpan(1);
  SetAllBorders(layer, none);
  PaintLayer(dc, rect, text, layer, paint, sx, sy, tableClip, overfillPercent);

  if (cell.GetKind() == 4 && look.names && look.names->ShowHolidayName != 0) {
    const CHolidayManager* manager = CHolidayManager::Instance();
    std::string names = manager ? manager->GetDayHolidayNames(look.date, true) : std::string();
    if (!names.empty()) {
      // The cell's width in page units, as the table breaks its texts.
      double width = rect.Width();
      if (paint == Paint::kPrint) width = rect.Width() * 254.0 / std::max(1, dc->GetDeviceCaps(LOGPIXELSX));
      if (paint == Paint::kScaled && sx > 0) width = rect.Width() / sx;
      LOGFONT font = look.names->font;
      // Printing goes through whole points: a little room is kept for the rounding.
      FitNamesLine(font, names, int(width * 0.94));
      CDrawTableCellInfo line;
      line.SetLogFont(font);
      line.SetFillColor(look.names->TextColor);
      line.SetTextEffect(look.names->Effect);
      line.SetHAlign(1);
      line.SetVAlign(look.names->vAlign == 8 ? 8 : 0);
      line.SetOverlap(true);
      SetAllBorders(line, none);
      PaintLayer(dc, rect, names, line, paint, sx, sy, tableClip, overfillPercent);
    }
  }
  if (look.frame.lopnStyle != PS_NULL) {
    SetAllBorders(layer, look.frame);
    PaintLayer(dc, rect, std::string(), layer, paint, sx, sy, tableClip, overfillPercent);
  }
}

void CDrawMonth::DrawCell(CDC* dc, bool option, CRect rect, CTableCellContent* content, CDrawTableCellInfo* format,
                          bool fillBackground) {
  if (!dc || !content || !format) return;
  auto* cell = dynamic_cast<CCalendarCellContent*>(content);
  if (!cell) {
    CDrawTable::DrawCell(dc, option, rect, content, format, fillBackground);
    return;
  }
  PaintMonthCell(dc, rect, *cell, *format, Paint::kScreen, 1, 1, nullptr, 0);
}

void CDrawMonth::DrawCellScaled(CDC* dc, CRect rect, CTableCellContent* content, CDrawTableCellInfo* format,
                                double sx, double sy) {
  if (!dc || !content || !format) return;
  auto* cell = dynamic_cast<CCalendarCellContent*>(content);
  if (!cell) {
    CDrawTable::DrawCellScaled(dc, rect, content, format, sx, sy);
    return;
  }
  PaintMonthCell(dc, rect, *cell, *format, Paint::kScaled, sx, sy, nullptr, 0);
}

void CDrawMonth::PrintCell(CDC* dc, CRect rect, CTableCellContent* content, CDrawTableCellInfo* format,
                           const CRgn* tableClip, int overfillPercent) {
  if (!dc || !content || !format) return;
  auto* cell = dynamic_cast<CCalendarCellContent*>(content);
  if (!cell) {
    CDrawTable::PrintCell(dc, rect, content, format, tableClip, overfillPercent);
    return;
  }
  PaintMonthCell(dc, rect, *cell, *format, Paint::kPrint, 1, 1, tableClip, overfillPercent);
}

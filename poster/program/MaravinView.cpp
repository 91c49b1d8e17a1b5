/*
 * Shows the picture under the grid of sheets it will be printed on and carries out what is done to
 * it: turning, cropping, leaving out sheets, previewing and printing. Three coordinate systems
 * meet here: widget pixels in m_layout and m_tracker, pixels of the shown part in m_rcCropPixels,
 * and pixels of the whole turned picture in m_CropHistory. paintEvent computes m_layout, and the
 * mouse and crop methods work with the layout of the last paint. A crop merely moves the picture's
 * cut, so it can be undone. Printing reads its own m_print members, filled by BeginPrinting or
 * BeginBatchEntry and released by EndPrinting.
 */
#include "poster/program/MaravinView.h"

#include <QActionGroup>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <QMouseEvent>
#include <QPainter>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScreen>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>

#include "platform/MessageBox.h"
#include "platform/StringTable.h"
#include "poster/PosterStrings.h"
#include "poster/Units.h"
#include "poster/program/BatchView.h"
#include "poster/program/ButtonIcon.h"
#include "poster/program/CommandRows.h"
#include "poster/program/MainFrame.h"
#include "poster/program/PageSetupDlg.h"
#include "poster/program/PicPropertiesDlg.h"
#include "poster/program/PosterPrint.h"
#include "poster/program/PosterSizeDlg.h"
#include "poster/program/PrintProcessDlg.h"

namespace kv::poster {

namespace {

// The preview's zoom: up to three steps, each doubling the pages' size.
constexpr int kPreviewZoomStepsMax = 3;
constexpr double kPreviewZoomStep = 2.0;

// Indexed by the quality rating, which DrawStatus clamps to 0 to 4: red at 0, green at 4.
const QColor kQualityColors[] = {QColor(255, 0, 0), QColor(255, 143, 0), QColor(255, 255, 0), QColor(143, 255, 0),
                                 QColor(0, 255, 0)};

QFont StatusFont() {
  QFont font("Arial");
  font.setPixelSize(20);
  font.setBold(true);
  font.setStyleHint(QFont::SansSerif);
  return font;
}

// A size that cannot be read comes back as 0xFFFFFFFF instead of an exception.
uint64_t FileSizeOf(const std::string& path) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  return ec ? 0xFFFFFFFFu : uint64_t(size);
}

}  // namespace

CMaravinView::CMaravinView(CMainFrame* frame, QWidget* parent) : QWidget(parent), frame_(frame) {
  // Qt no longer clears the background under this attribute, so paintEvent has to cover the whole
  // widget, which it does first of all.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMinimumSize(1, 1);
  // A click gives the view the keyboard focus, without which Escape could not break off a drag.
  setFocusPolicy(Qt::ClickFocus);
  // The crop bar is made the first time crop mode is entered: the first window has no use
  // for it.
}

bool CMaravinView::LoadPicture(const std::string& path, bool redraw) {
  return LoadPicture(path, nullptr, redraw, 0);
}

bool CMaravinView::LoadPicture(const std::string& path, const std::vector<std::pair<int, int>>* skipped,
                               bool redraw, int quarterTurns) {
  const PictureRead read = m_picture.Read(path);
  if (read != PictureRead::Read) {
    // A refused file also takes away the picture shown before. This happens ahead of the message,
    // so the view is already empty behind it.
    ForgetPicture();
    ShowMessage(RefusalMessageId(read), MB_OK);
    return false;
  }
  m_strPicturePath = path;
  m_bPictureLoaded = true;
  const bool batch = frame_->BatchMode();
  if (batch) {
    // 3 quarter turns: a quarter turn, then a half turn.
    if (quarterTurns & 1) m_picture.Rotate90();
    // The turns are two bits: 1 is a quarter turn and 2 a half turn, so 3 does both. Turns stored
    // with an entry are applied in batch mode alone.
    if (quarterTurns & 2) m_picture.Rotate180();
  }
  // Ends a crop still running on the previous picture and drops its history, whose rectangles mean
  // nothing on the new one.
  TakeNewPicture();
  m_bNothingToShow = false;
  m_bMultiSelection = false;
  frame_->EnableCropLink(IDS_CROP_LINK, true);
  if (redraw) frame_->SetCropLinkCaption(IDS_CROP_LINK, QString::fromStdString(LoadString(IDS_CROP_PICTURE)));
  frame_->OnUpdateFrameTitle();
  // Width over height: 3000 by 2000 pixels give 1.5.
  m_dPictureRatio = double(unsigned(m_picture.Width())) / double(unsigned(m_picture.Height()));
  frame_->PosterSize().SetPictureRatio(m_dPictureRatio, false);
  m_skippedSheets.clear();
  if (batch && skipped) {
    m_skippedSheets = *skipped;
    // The dialogs report the entry's own size after this load. SetPageSettings would drop the
    // marks when that changes the sheet grid, so this flag spares them for one call.
    m_bKeepSkippedOnce = true;
  }
  frame_->PicProperties().SetPictureInfo(FileSizeOf(path), m_picture.Width(), m_picture.Height(),
                                         m_picture.PixelFormatCode(), EffectiveDpi(m_picture.DpiX()));
  frame_->PageSetup().EnableTaskDialogs(true);
  // Read after the ratio has gone to the size dialog, so that the settings belong to this picture.
  m_PageSettings = frame_->PageSetup().GetPageInfo(true);
  if (redraw) update();
  frame_->UpdateCommands();
  return true;
}

bool CMaravinView::LoadPictureFromScan(const QImage& scan) {
  // An empty page leaves the current picture in place.
  if (scan.isNull() || scan.height() <= 0) return false;
  m_picture.SetImage(scan.convertToFormat(QImage::Format_ARGB32));
  TakeNewPicture();
  m_bMultiSelection = false;
  frame_->EnableCropLink(IDS_CROP_LINK, true);
  m_dPictureRatio = double(unsigned(m_picture.Width())) / double(unsigned(m_picture.Height()));
  frame_->PosterSize().SetPictureRatio(m_dPictureRatio, false);
  m_skippedSheets.clear();
  m_bPictureLoaded = true;
  // No file stands behind a scanned page, so its size is given as 0.
  frame_->PicProperties().SetPictureInfo(0, m_picture.Width(), m_picture.Height(), m_picture.PixelFormatCode(),
                                         EffectiveDpi(m_picture.DpiX()));
  frame_->PageSetup().EnableTaskDialogs(true);
  m_PageSettings = frame_->PageSetup().GetPageInfo(true);
  update();
  frame_->UpdateCommands();
  return true;
}

bool CMaravinView::SavePicture(const std::string& path, const std::string& extension) {
  if (m_picture.IsNull()) return false;
  // The picture is written with the current page settings. A picture that is too large is reported
  // here; a plain failure returns false without a message and leaves the telling to the caller.
  switch (m_picture.Save(path, extension, m_PageSettings)) {
    case PosterPicture::SaveResult::Saved: return true;
    case PosterPicture::SaveResult::TooLarge: ShowMessage(IDS_PICTURE_TOO_LARGE, MB_OK); return false;
    case PosterPicture::SaveResult::Failed: return false;
  }
  return false;
}

void CMaravinView::ForgetPicture() {
  m_picture.Clear();
  TakeNewPicture();
  // Lets go of the memory held by the copies made for the screen as well as of the picture itself.
  m_screenCopy = QImage();
  m_screenBases.clear();
  // m_bPictureLoaded is left alone. Once it is set, the title takes its name from this path, so
  // emptying it leaves the title without a picture.
  m_strPicturePath.clear();
  m_skippedSheets.clear();
  m_dPictureRatio = 0;
  m_bNothingToShow = true;
  m_bMultiSelection = false;
  frame_->EnableCropLink(IDS_CROP_LINK, false);
  frame_->PicProperties().ResetInfo();
  frame_->PageSetup().EnableTaskDialogs(false);
  frame_->OnUpdateFrameTitle();
  update();
  frame_->UpdateCommands();
}

void CMaravinView::ShowNothing() {
  // The picture stays in memory and is merely not drawn, unlike after ForgetPicture.
  m_bNothingToShow = true;
  // An empty view has nothing to crop.
  SetCropMode(false, false);
  update();
  frame_->UpdateCommands();
}

void CMaravinView::ShowMultiSelection() {
  m_bMultiSelection = true;
  SetCropMode(false, false);
  update();
  frame_->UpdateCommands();
}

// Turns the picture by a quarter and everything that depends on its sides: the ratio, the batch
// entry, the poster size, the picture details, the screen copies and the crop history.
void CMaravinView::Rotate90() {
  if (m_picture.IsNull()) return;
  // Has to be settled before the turn, because Shown() contains the quarter turns and gives
  // another key afterwards.
  const bool screenBaseCurrent = !m_screenBases.empty() && m_screenBases.back().first == Shown();
  m_picture.Rotate90();
  // Swapping the sides inverts the ratio, so 1.5 becomes about 0.667. A ratio of 0 means there is
  // none and is not divided by.
  if (m_dPictureRatio != 0) m_dPictureRatio = 1 / m_dPictureRatio;
  if (frame_->BatchMode()) frame_->BatchView().RotateSelected90();
  frame_->PosterSize().SwapOrientation();
  frame_->PicProperties().SwapPictureSize();
  TurnWithPicture(1, screenBaseCurrent);
  update();
}

// The sides keep their lengths in a half turn, so the ratio and the poster size need no change
// here.
void CMaravinView::Rotate180() {
  if (m_picture.IsNull()) return;
  const bool screenBaseCurrent = !m_screenBases.empty() && m_screenBases.back().first == Shown();
  m_picture.Rotate180();
  if (frame_->BatchMode()) frame_->BatchView().RotateSelected180();
  TurnWithPicture(2, screenBaseCurrent);
  update();
}

void CMaravinView::TurnWithPicture(int quarterTurns, bool screenBaseCurrent) {
  // The screen's copy of the picture turns as it does, rather than being made again.
  // The others showed parts as they were before the turn.
  if (screenBaseCurrent) {
    auto& [of, base] = m_screenBases.back();
    base = base.transformed(QTransform().rotate(90.0 * quarterTurns));
    // Filed under the key of the turned picture, so the next ScreenBase() call finds the copy
    // instead of reducing the picture again.
    of = Shown();
    m_screenBases.erase(m_screenBases.begin(), m_screenBases.end() - 1);
  } else {
    m_screenBases.clear();
  }
  // Each step is a rectangle of the whole picture before the turn: it goes where the turn
  // takes its pixels.
  const QSize whole = m_picture.WholeSize();
  // WholeSize() already gives the turned picture. After a quarter turn its sides are swapped back
  // here, so w and h are the size before the turn.
  const int w = quarterTurns == 1 ? whole.height() : whole.width();
  const int h = quarterTurns == 1 ? whole.width() : whole.height();
  // With 300 by 200 before the turn, the step at x 10, y 20 of 100 by 50 goes to x 200 - 20 - 50 =
  // 130, y 10 and 50 by 100 in a quarter turn. A half turn takes it to x 300 - 10 - 100 = 190, y
  // 200 - 20 - 50 = 130 at the same size.
  for (CropStep& step : m_CropHistory)
    step = quarterTurns == 1 ? CropStep{h - step.y - step.height, step.x, step.height, step.width}
                             : CropStep{w - step.x - step.width, h - step.y - step.height, step.width, step.height};
  // A running crop starts again on the turned picture.
  RefreshCropMode();
}

// Hands the marks to the batch list so that they stay with the entry. With several entries
// selected, or none, there is no single entry they would belong to.
void CMaravinView::SkippedSheetsChanged() {
  if (frame_->BatchMode() && !m_bMultiSelection && !m_bNothingToShow)
    frame_->BatchView().SetSkippedSheetsOfShown(m_skippedSheets);
}

void CMaravinView::SetPageSettings(PosterPageSettings settings) {
  // The marks are pairs of column and row, so they make sense for one grid only: in a grid of two
  // columns there is no sheet in column 2. They are dropped when the layout changes, except for
  // the one call after a batch entry has brought its own.
  if (m_bKeepSkippedOnce) {
    m_bKeepSkippedOnce = false;
  } else if (!SameSheetLayout(ComputeSheetGrid(m_PageSettings), ComputeSheetGrid(settings)) &&
             !m_skippedSheets.empty()) {
    m_skippedSheets.clear();
    SkippedSheetsChanged();
  }
  // Replaced after the comparison above, which needs the old settings.
  m_PageSettings = std::move(settings);
  update();
}

// The key of a screen copy: the source image's cache key, its turns and its cut. A change in one
// of them makes a kept copy stop matching.
CMaravinView::ShownPart CMaravinView::Shown() const {
  return {m_picture.Source().cacheKey(), m_picture.QuarterTurns(), m_picture.Cut()};
}

// Returns a reduced copy of the shown part, large enough for the screen, from which ScreenCopy
// scales to the exact size. Several are kept, so going back to a part seen before need not read
// the full picture again. The reference holds until the list next changes.
const QImage& CMaravinView::ScreenBase() {
  // The view is drawn on one screen; a view larger than it (a test's, say) is its own bound.
  // Square, so that a turn leaves the copy large enough.
  const QScreen* on = screen();
  const QSize screenSize = on ? on->size() : QSize(1920, 1200);
  const QSize bound = screenSize.expandedTo(size());
  const int side = std::max(bound.width(), bound.height());
  const QSize box(side, side);
  const ShownPart shown = Shown();
  // In each direction a kept copy needs the box's pixels or the picture's own, whichever are
  // fewer. With a box of 1920, a picture 1000 pixels wide is well served by a copy of 1000.
  const auto kept = std::find_if(m_screenBases.begin(), m_screenBases.end(), [&](const auto& entry) {
    return entry.first == shown && entry.second.width() >= std::min(m_picture.Width(), box.width()) &&
           entry.second.height() >= std::min(m_picture.Height(), box.height());
  });
  if (kept != m_screenBases.end()) {
    // Moves the copy just used to the back: A, B, C becomes B, C, A when A is asked for. The front
    // is thus the one unused for longest, and the turning code finds the current copy at the back.
    std::rotate(kept, kept + 1, m_screenBases.end());
    return m_screenBases.back().second;
  }
  // A copy of the same part that is too small for the present box is replaced, not kept beside the
  // new one.
  std::erase_if(m_screenBases, [&](const auto& entry) { return entry.first == shown; });
  if (m_screenBases.size() >= kScreenBasesKept) m_screenBases.erase(m_screenBases.begin());
  m_screenBases.emplace_back(shown, m_picture.ReducedTo(box));
  // Widened before the multiplication, since 60000 by 40000 pixels would overflow 32 bits.
  m_screenPixelsRead += int64_t(m_picture.Width()) * m_picture.Height();
  return m_screenBases.back().second;
}

const QImage& CMaravinView::ScreenCopy(const QSize& size) {
  // The scaled copy is reused while size and part stay the same, so the many repaints of a crop
  // drag do not scale the picture again.
  if (m_screenCopy.size() != size || m_screenCopyOf != Shown()) {
    // The old copy goes first, so that both need not be held in memory at once.
    m_screenCopy = QImage();
    const QImage& base = ScreenBase();
    const kv::PictureBudgetScope scope(m_picture.Budget());
    m_screenCopy = base.size() == size ? base : ScalePictureRegion(base, base.rect(), size.width(), size.height(), 6);
    m_screenCopyOf = Shown();
    ++m_screenCopies;
  }
  return m_screenCopy;
}

void CMaravinView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::white);
  painter.setPen(QApplication::palette().color(QPalette::Mid));
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
  m_firstLine.clear();
  m_secondLine.clear();
  // Cleared at the start, because the early returns below would otherwise leave the grid of an
  // earlier paint for the mouse and crop code to work with.
  m_layout = GridLayout{};

  // The client area inside the one-pixel frame; the bottom 20 pixels hold the status.
  const int left = 1, top = 1, right = width() - 1;
  const int bottom = height() - 1 - 20;
  if (m_bNothingToShow) return;
  if (m_bMultiSelection) {
    QFont font = StatusFont();
    font.setPixelSize(50);
    painter.setFont(font);
    painter.setPen(QApplication::palette().color(QPalette::Mid));
    painter.drawText(QRect(left, top, right - left, bottom - top), Qt::AlignCenter,
                     QString::fromStdString(LoadString(IDS_MULTI_SELECTION)));
    return;
  }
  // Leaves the status out as well when fewer than 40 pixels remain each way beside the crop bar.
  if (m_picture.IsNull() || right - left < 40 || bottom - top < m_nCropBarHeight + 40) return;

  const SheetGrid grid = ComputeSheetGrid(m_PageSettings);
  // An invalid grid skips the picture and the lines, but DrawStatus still runs and gives the
  // reason.
  if (grid.valid) {
    m_layout = LayoutSheetGrid(grid, {left, top, right, bottom}, m_nCropBarHeight);
    if (!m_layout.valid) return;
    const ScreenRect picture = m_layout.Picture();
    if (picture.Width() > 0 && picture.Height() > 0)
      painter.drawImage(QPoint(picture.left, picture.top), ScreenCopy(QSize(picture.Width(), picture.Height())));

    const ScreenRect& g = m_layout.grid;
    painter.setPen(QPen(QColor(127, 127, 127), 1));
    // One line more than there are columns, to close the grid on the right: three columns take
    // four lines.
    for (int k = 0; k <= grid.columns; ++k) {
      const int x = g.left + k * m_layout.cellWidth;
      painter.drawLine(x, g.top, x, g.bottom);
    }
    for (int k = 0; k <= grid.rows; ++k) {
      const int y = g.top + k * m_layout.cellHeight;
      painter.drawLine(g.left, y, g.right, y);
    }
    painter.setPen(QPen(QColor(255, 0, 0), 2));
    const int w = m_layout.cellWidth, h = m_layout.cellHeight;
    // A skipped sheet is crossed out with its two diagonals. Columns and rows count from 0, so at
    // a cell width of 100 column 2 spans 200 to 300 from the grid's left edge.
    for (const auto& [c, r] : m_skippedSheets) {
      painter.drawLine(g.left + c * w, g.top + r * h, g.left + (c + 1) * w, g.top + (r + 1) * h);
      painter.drawLine(g.left + (c + 1) * w, g.top + r * h, g.left + c * w, g.top + (r + 1) * h);
    }
  }
  DrawStatus(painter, left, right, bottom, grid);
  if (!m_bCropMode || !m_layout.valid) return;

  const ScreenRect p = m_layout.Picture();
  m_tracker.m_rcBounds = p;
  // SetCropMode asks for this fit instead of doing it, because the crop bar's height shifts the
  // grid and the new place of the picture is known only here.
  if (m_bFitCropToPicture) {
    m_tracker.m_rect = p;
    m_rcPicture = p;
    CropPixelsFromRect();
    m_bFitCropToPicture = false;
  } else if (p.left != m_rcPicture.left || p.top != m_rcPicture.top || p.right != m_rcPicture.right ||
             p.bottom != m_rcPicture.bottom) {
    // The picture has moved or changed size on screen. The selection is put back from its picture
    // pixels, which do not depend on the window.
    m_rcPicture = p;
    PlaceCropRect();
  }
  ScreenRect& c = m_tracker.m_rect;
  m_tracker.m_rcPrevious = c;
  // Handles 5 and 6 are the right and the bottom edge, as the tables below show. The rectangle
  // passes through the tracker's rules as it does in a drag of these two.
  m_tracker.AdjustRect(5, c);
  m_tracker.AdjustRect(6, c);
  OnCropRectChanged(false);
  // A ScreenRect's right and bottom lie just past its last pixel, while QRect's corners are
  // inclusive, hence the -1: edges 10 and 110 give a QRect that ends at 109 and is 100 wide.
  const QRect crop(QPoint(c.left, c.top), QPoint(c.right - 1, c.bottom - 1));
  QRegion outside(QRect(QPoint(p.left, p.top), QPoint(p.right - 1, p.bottom - 1)));
  outside -= QRegion(crop);
  // Clipped to the picture without the selection, so the dark veil leaves the chosen part clear.
  painter.setClipRegion(outside);
  painter.fillRect(QRect(QPoint(p.left, p.top), QPoint(p.right - 1, p.bottom - 1)), QColor(0, 0, 0, 120));
  painter.setClipping(false);
  painter.setPen(QPen(Qt::black, 1, Qt::DashLine));
  painter.drawRect(crop);
  const unsigned mask = m_tracker.GetHandleMask();
  const int h = CCropTracker::kHandleSize;
  // Handles 0 to 3 are the corners clockwise from the top left, 4 to 7 the sides clockwise from
  // the top. Each lies just outside the rectangle, and its index is also its bit in the mask.
  const int xs[] = {c.left - h, c.right, c.right, c.left - h, (c.left + c.right - h) / 2, c.right,
                    (c.left + c.right - h) / 2, c.left - h};
  const int ys[] = {c.top - h, c.top - h, c.bottom, c.bottom, c.top - h, (c.top + c.bottom - h) / 2, c.bottom,
                    (c.top + c.bottom - h) / 2};
  for (int hit = 0; hit < 8; ++hit)
    if (mask & (1u << hit)) painter.fillRect(xs[hit], ys[hit], h, h, Qt::black);
}

void CMaravinView::DrawStatus(QPainter& painter, int left, int right, int bottom, const SheetGrid& grid) {
  // The strip starts 18 pixels above `bottom`: the first line of text stands on `bottom` and the
  // second 20 pixels below it.
  painter.fillRect(QRect(QPoint(left, bottom - 18), QPoint(right - 1, bottom + 19)), frame_->GetCropLinkColor());
  painter.setFont(StatusFont());
  painter.setPen(QApplication::palette().color(QPalette::ButtonText));
  const QFontMetrics metrics(painter.font());
  const auto drawLine = [&](const QString& text, int lineBottom) {
    const int textWidth = metrics.horizontalAdvance(text);
    const int x = (right - left - textWidth) / 2;
    painter.drawText(x, lineBottom - metrics.descent(), text);
  };

  if (!grid.valid) {
    // Margins and glue edges leave no room: no counts, only the reason.
    m_firstLine = QString::fromStdString(LoadString(IDS_NO_ROOM_ON_SHEET));
    drawLine(m_firstLine, bottom);
    return;
  }
  // Clamped because the rating selects both a colour and a string id; another value would read
  // past the table.
  const int rating = std::clamp(frame_->PosterSize().GetQualityRating(), 0, 4);
  // Four columns by three rows with two sheets crossed out are 10 sheets.
  const int sheets = grid.columns * grid.rows - int(m_skippedSheets.size());
  m_firstLine = QString::number(sheets) + " " + QString::fromStdString(m_PageSettings.paperName) +
                QString::fromStdString(LoadString(IDS_PAGES)) + " (" + QString::fromStdString(LoadString(IDS_QUALITY)) +
                QString::fromStdString(LoadString(IDS_QUALITY_0 + rating));
  const int textWidth = metrics.horizontalAdvance(m_firstLine);
  // The line is centred together with 30 pixels for the colour square and the closing bracket. In
  // a width of 800 with 470 pixels of text it starts at 150 and the block ends at 650, so the
  // square covers 620 to 630 and the bracket follows at 632.
  const int x = (right - left - (textWidth + 30)) / 2;
  const int blockEnd = x + textWidth + 30;
  const int textTop = bottom - metrics.height();
  painter.drawText(x, bottom - metrics.descent(), m_firstLine);
  painter.fillRect(QRect(blockEnd - 30, textTop + 6, 10, 10), kQualityColors[rating]);
  painter.drawText(blockEnd - 18, bottom - metrics.descent(), ")");
  // Added after the drawing, as the bracket has been drawn separately behind the square; the kept
  // text matches what is seen.
  m_firstLine += ")";

  const auto [posterW, posterH] = frame_->PosterSize().GetPosterSizeCm();
  QString second = QString::fromStdString(LoadString(IDS_POSTER_SIZE_LINE));
  // Each replacement uses up the first placeholder left, so the width takes the first and the
  // height the second. The text must contain "%0.2f" twice, and 5 is the length of that
  // placeholder.
  second.replace(second.indexOf("%0.2f"), 5, QString::fromStdString(FormatDecimal2(posterW)));
  second.replace(second.indexOf("%0.2f"), 5, QString::fromStdString(FormatDecimal2(posterH)));
  m_secondLine = second;
  drawLine(m_secondLine, bottom + 20);
}

// Takes over the shown picture, its settings and its path into the m_print members. PrintSheet
// reads those alone, so it works the same way for the shown picture and for a batch entry. False
// when there is no picture, no valid grid or no print copy.
bool CMaravinView::BeginPrinting() {
  const SheetGrid grid = ComputeSheetGrid(m_PageSettings);
  if (m_picture.IsNull() || !grid.valid) return false;
  m_PageMap = BuildPageMap(grid.columns, grid.rows, m_skippedSheets);
  m_pPrintBitmap = MakePrintCopy(m_picture, m_dPictureRatio, m_PageSettings.resizeMethod);
  m_printSource = m_picture;
  m_printSettings = m_PageSettings;
  m_printPath = m_strPicturePath;
  m_nBatchPages = 0;
  return !m_pPrintBitmap.isNull();
}

// Prepares one batch entry from its file without touching the picture in the view. False when the
// entry cannot be read or has no room on the sheet; PrintBatchEntries then passes over it.
bool CMaravinView::BeginBatchEntry(size_t index) {
  const BatchJob& job = frame_->BatchView().Job();
  if (index >= job.Items().size()) return false;
  const BatchItem& item = job.Items()[index];
  PosterPicture picture;
  // The height is tested because the ratio below divides by it.
  if (!picture.Load(item.path) || picture.Height() <= 0) return false;
  if (item.quarterTurns & 1) picture.Rotate90();
  if (item.quarterTurns & 2) picture.Rotate180();
  // The page layout is common to the whole job; size, method and skipped sheets come from the
  // entry. A method of 0 in the entry leaves the layout's own in force.
  PosterPageSettings settings = job.m_pageLayout;
  settings.posterWidth = item.width;
  settings.posterHeight = item.height;
  if (item.interpolation) settings.resizeMethod = item.interpolation;
  const SheetGrid grid = ComputeSheetGrid(settings);
  if (!grid.valid) return false;
  m_PageMap = BuildPageMap(grid.columns, grid.rows, item.skippedSheets);
  m_pPrintBitmap = MakePrintCopy(picture, double(picture.Width()) / picture.Height(), settings.resizeMethod);
  m_printSource = picture;
  m_printSettings = std::move(settings);
  m_printPath = item.path;
  return !m_pPrintBitmap.isNull();
}

// The common end of printing and previewing, also used when either fails to start. The flags are
// cleared before UpdateCommands, which reads the view's state.
void CMaravinView::EndPrinting() {
  m_bBatchPrint = false;
  m_PageMap.clear();
  m_bPreview = false;
  frame_->PageSetup().EnableTaskDialogs(true);
  frame_->ShowMainToolBar(true);
  m_pPrintBitmap = QImage();
  m_printSource.Clear();
  frame_->UpdateCommands();
}

namespace {

// Printer pixels per screen pixel: one logical unit on the page is one pixel on screen.
QPointF PrinterPerScreenPixel(const QPrinter& printer) {
  // A printer at 600 dots per inch and a screen at 96 give 6.25. Without a screen 96 is assumed.
  const QScreen* screen = QGuiApplication::primaryScreen();
  const double screenX = screen ? screen->logicalDotsPerInchX() : 96, screenY = screen ? screen->logicalDotsPerInchY() : 96;
  return {printer.logicalDpiX() / screenX, printer.logicalDpiY() / screenY};
}

}  // namespace

bool CMaravinView::PrintPages(QPrinter& printer, QPainter& painter, int pages, bool firstInJob) {
  return PrintPageRange(printer, painter, 1, pages, firstInJob);
}

bool CMaravinView::PrintPageRange(QPrinter& printer, QPainter& painter, int first, int last, bool firstInJob) {
  const QPointF scale = PrinterPerScreenPixel(printer);
  // The pages start at the corner of what the printer can print, as on a printer's device
  // context.
  const QRect printable = QRect(0, 0, printer.width(), printer.height()).marginsRemoved(m_printMargins);
  // The printable area in screen pixels, the unit PlaceSheet is given: 4800 printer pixels at a
  // scale of 6.25 make 768.
  const QRect area(0, 0, int(printable.width() / scale.x()), int(printable.height() / scale.y()));
  for (int page = first; page <= last; ++page) {
    // The printer starts with a page already open, so the job's very first page must not ask for a
    // new one. Later batch entries pass firstInJob as false and therefore do.
    if ((page > first || !firstInJob) && !printer.newPage()) return false;
    // Each page starts from the plain transform, as the shift and scale would otherwise add up.
    // The shift comes before the scale because it is in printer pixels.
    painter.resetTransform();
    painter.translate(printable.topLeft());
    painter.scale(scale.x(), scale.y());
    PrintSheet(painter, area, page);
  }
  return true;
}

void CMaravinView::PrintSheet(QPainter& painter, const QRect& area, int page) {
  if (m_pPrintBitmap.isNull()) return;
  // The preview reports no progress, since it draws its pages without the progress window.
  CPrintProcessDlg* progress = m_bPreview ? nullptr : m_pPrintProcess;
  if (progress) {
    // `page` counts within one poster; m_nBatchPages holds the pages of the entries before it.
    // Page 3 after 12 printed pages is reported as 15.
    progress->SetPageNumber(m_nBatchPages + page);
    progress->SetFileName(QString::fromStdString(m_printPath));
    progress->SetPreviewPage(area.left(), area.top(), area.left() + area.width(), area.top() + area.height());
    progress->SetPreviewBitmap(&m_pPrintBitmap);
  }
  const SheetGrid grid = ComputeSheetGrid(m_printSettings);
  const SheetPlacement place = PlaceSheet(area, page, m_PageMap, grid, m_printSettings, m_pPrintBitmap.size());
  if (!place.valid) return;
  if (progress) {
    const QRect &c = place.content, &d = place.target;
    // The margins are the gaps between the sheet's content area and the part of it that the
    // picture covers.
    progress->SetPreviewMargins(d.left() - c.left(), d.top() - c.top(), c.right() - d.right(), c.bottom() - d.bottom());
    progress->SetPreviewPart(place.source.x(), place.source.y(), place.source.width(), place.source.height());
  }
  if (m_bPreview || m_printSource.IsNull()) {
    // The preview shows the print copy.
    DrawSheet(painter, place, m_pPrintBitmap.copy(place.source.intersected(m_pPrintBitmap.rect())), m_printSettings);
  } else {
    // The paper gets the tile from the whole picture, at the printer's pixels it covers.
    const SheetPlacement full =
        PlaceSheet(area, page, m_PageMap, grid, m_printSettings, QSize(m_printSource.Width(), m_printSource.Height()));
    // The target in printer pixels, taken through the painter's transform: 700 units at a scale of
    // 6.25 become 4375. The tile is made at that size, so the printer need not enlarge the smaller
    // print copy.
    const QSize device = painter.transform().mapRect(QRectF(full.target)).size().toSize();
    DrawSheet(painter, full, MakePrintTile(m_printSource, full.source, device, m_printSettings.resizeMethod),
              m_printSettings);
  }
  if (progress) progress->StepProgress();
}

bool CMaravinView::PrintBatchEntries(QPrinter& printer, QPainter& painter) {
  const BatchJob& job = frame_->BatchView().Job();
  // Stays true until an entry has been printed. It tells PrintPages whether a page is already
  // open, and at the end whether there was anything to print at all.
  bool first = true;
  m_nBatchPages = 0;
  for (size_t i = 0; i < job.Items().size(); ++i) {
    // An entry whose picture can no longer be read is left out.
    if (!BeginBatchEntry(i)) continue;
    const SheetGrid grid = ComputeSheetGrid(m_printSettings);
    const int pages = PrintedPageCount(grid.columns, grid.rows, job.Items()[i].skippedSheets);
    // An entry with all its sheets crossed out prints nothing and must not count as the first.
    if (pages <= 0) continue;
    if (!PrintPages(printer, painter, pages, first)) return false;
    first = false;
    // Added after the entry is printed, because PrintSheet adds the running page to the pages
    // before it.
    m_nBatchPages += pages;
  }
  return !first;
}

// A printer set in m_pPrinter takes precedence and has no margins. Otherwise one is made for the
// paper and orientation of the page setup; `made` owns it and must outlive the use of the returned
// pointer.
QPrinter* CMaravinView::JobPrinter(std::unique_ptr<QPrinter>& made) {
  m_printMargins = QMargins();
  if (m_pPrinter) return m_pPrinter;
  const PrinterFacts& facts = frame_->PageSetup().Printer();
  made = MakePosterPrinter(facts.paperCode, facts.orientation, m_printMargins);
  return made.get();
}

bool CMaravinView::PrintBatch() {
  m_bPreview = false;
  m_nBatchPages = 0;
  // PrintPoster clears this flag on each way out, directly or through EndPrinting, so the next
  // ordinary print concerns the shown picture again.
  m_bBatchPrint = true;
  return PrintPoster();
}

bool CMaravinView::PrintPoster() {
  m_bPreview = false;
  // A batch job prints every entry of the batch list, counted with the page layout in use.
  const bool batch = m_bBatchPrint && frame_->BatchMode();
  BatchJob* job = batch ? &frame_->BatchView().Job() : nullptr;
  if (job) job->m_pageLayout = m_PageSettings;
  const SheetGrid grid = ComputeSheetGrid(m_PageSettings);
  std::unique_ptr<QPrinter> defaultPrinter;
  QPrinter* printer = JobPrinter(defaultPrinter);
  // The shown picture and its grid matter for a single poster only; a batch job brings its own
  // pictures.
  if (!printer || !printer->isValid() || (!job && (m_picture.IsNull() || !grid.valid))) {
    m_bBatchPrint = false;
    return false;
  }
  // The page count is kept in 16 bits, as the print job counts its pages.
  const int pages =
      int16_t(job ? job->GetTotalPageCount() : PrintedPageCount(grid.columns, grid.rows, m_skippedSheets));
  const std::string question = printer->printerName().toStdString() + LoadString(IDS_READY_TO_PRINT) +
                               std::to_string(pages) + LoadString(IDS_PAGES_NEWLINES) +
                               LoadString(IDS_CONTINUE_PRINTING);
  if (ShowMessage(question, MB_OKCANCEL) != IDOK) {
    m_bBatchPrint = false;
    return false;
  }
  // Nothing to print. The 16-bit count is negative for totals just past 32767, so 40000 pages read
  // as -25536 and end here too.
  if (pages <= 0) {
    m_bBatchPrint = false;
    return false;
  }
  // A batch job is named after its first entry. That entry exists, because a list without entries
  // has no pages and has returned above.
  const std::string& docPath = job ? job->Items().front().path : m_strPicturePath;
  printer->setDocName(QString::fromStdString(docPath.empty() ? "Unbenannt"
                                                             : std::filesystem::path(docPath).filename().string()));
  // Batch entries are prepared one at a time in PrintBatchEntries, so one print copy is held at
  // once.
  if (!job) BeginPrinting();
  // Keeps the user from changing the picture or the settings while the pages are drawn from them.
  frame_->setEnabled(false);
  if (!m_pPrintProcess) m_pPrintProcess = new CPrintProcessDlg(this);
  m_pPrintProcess->adjustSize();
  m_pPrintProcess->show();
  const QRect main = frame_->geometry();
  m_pPrintProcess->move(main.left() + (main.width() - m_pPrintProcess->width()) / 2,
                        main.top() + (main.height() - m_pPrintProcess->height()) / 2);
  m_pPrintProcess->SetPrinterName(printer->printerName());
  m_pPrintProcess->SetPortName(printer->outputFileName().isEmpty() ? QPrinterInfo(*printer).location() : QString());
  m_pPrintProcess->SetPageCount(pages);

  QPainter painter;
  if (!painter.begin(printer)) {
    // The frame is enabled again before the message, so that the window is usable once it is
    // dismissed.
    frame_->setEnabled(true);
    EndPrinting();
    m_pPrintProcess->Close();
    ShowMessage(IDS_JOB_NOT_STARTED, MB_OK);
    return false;
  }
  const bool printed = job ? PrintBatchEntries(*printer, painter) : PrintPages(*printer, painter, pages);
  // Must come before painter.end(), which would hand the unfinished job to the printer.
  if (!printed) printer->abort();
  painter.end();
  frame_->setEnabled(true);
  EndPrinting();
  m_pPrintProcess->Close();
  return printed;
}

bool CMaravinView::StartPreview() {
  if (m_bPreview) return true;
  // The preview shows the pages of the printer and paper that "Drucken" prints on.
  QPrinter* printer = JobPrinter(m_pPreviewPrinter);
  // Set before anything is drawn, because PrintSheet takes the print copy and leaves out the
  // progress window on account of it. If the start fails, EndPrinting clears it again.
  m_bPreview = true;
  frame_->PageSetup().EnableTaskDialogs(false);
  const SheetGrid grid = ComputeSheetGrid(m_PageSettings);
  if (!printer || !printer->isValid() || !BeginPrinting()) {
    EndPrinting();
    ShowMessage(IDS_COMMAND_FAILED, MB_OK);
    return false;
  }
  // Skipped sheets are not counted, so the preview pages through what will be printed.
  m_nPreviewPages = PrintedPageCount(grid.columns, grid.rows, m_skippedSheets);
  m_nPreviewFirst = 1;
  // The crop bar stays with the poster view; the preview covers all of it.
  m_bCropBarBeforePreview = m_wndCropBar && m_wndCropBar->isVisible();
  if (m_wndCropBar) m_wndCropBar->hide();
  m_pPreviewPane = new QWidget(this);
  m_pPreviewPane->setAutoFillBackground(true);
  auto* layout = new QVBoxLayout(m_pPreviewPane);
  layout->setContentsMargins(0, 0, 0, 0);
  // Two rows when the window is narrow: "Schließen" stays in reach.
  auto* bar = new CCommandRows(m_pPreviewPane, QSize(), Qt::ToolButtonTextOnly);
  bar->setObjectName("PreviewBar");
  layout->addWidget(bar);
  m_pPreviewWidget = new QPrintPreviewWidget(printer, m_pPreviewPane);
  // Two pages side by side, page 1 on the left: the widget lays out the pair it is given.
  // Setting that view fixes the zoom the widget has at that moment, before it holds a page
  // or has its size (the printer's pixels shown one to one); fitting keeps the pages whole
  // in the window as they come and as the window changes.
  m_pPreviewWidget->setViewMode(QPrintPreviewWidget::AllPagesView);
  m_pPreviewWidget->fitInView();
  m_nPreviewZoomSteps = 0;
  layout->addWidget(m_pPreviewWidget);
  // Runs each time the widget wants its pages, and draws the current pair alone. When the last
  // page stands alone, as page 5 of 5, the upper limit leaves just that one.
  connect(m_pPreviewWidget, &QPrintPreviewWidget::paintRequested, this, [this](QPrinter* target) {
    QPainter painter(target);
    PrintPageRange(*target, painter, m_nPreviewFirst, std::min(m_nPreviewFirst + 1, m_nPreviewPages));
  });
  // The preview's print command prints the poster itself.
  connect(bar->AddGroup()->addAction("&Drucken..."), &QAction::triggered, this, [this] {
    ClosePreview();
    PrintPoster();
  });
  QToolBar* pages = bar->AddGroup();
  m_previewBack = pages->addAction("Vorherige Seite");
  m_previewNext = pages->addAction("Nächste Seite");
  connect(m_previewBack, &QAction::triggered, this, [this] { ShowPreviewPair(m_nPreviewFirst - 2); });
  connect(m_previewNext, &QAction::triggered, this, [this] { ShowPreviewPair(m_nPreviewFirst + 2); });
  QToolBar* zoom = bar->AddGroup();
  m_previewZoomIn = zoom->addAction("Vergrößern");
  m_previewZoomOut = zoom->addAction("Verkleinern");
  m_previewZoomOut->setEnabled(false);
  connect(m_previewZoomIn, &QAction::triggered, this, [this] { ZoomPreview(true); });
  connect(m_previewZoomOut, &QAction::triggered, this, [this] { ZoomPreview(false); });
  QAction* close = bar->AddGroup()->addAction("Schließen");
  // Escape ends the preview as the window's close box does.
  close->setShortcut(Qt::Key_Escape);
  close->setShortcutContext(Qt::WindowShortcut);
  connect(close, &QAction::triggered, this, [this] { ClosePreview(); });
  // The pane is in no layout, so it is fitted by hand here and again in resizeEvent.
  m_pPreviewPane->setGeometry(rect());
  m_pPreviewPane->show();
  m_pPreviewPane->raise();
  m_pPreviewWidget->setFocus();
  frame_->ShowMainToolBar(false);
  // Called after the buttons and the widget exist, as it sets the state of both and has the first
  // pages drawn.
  ShowPreviewPair(1);
  frame_->UpdateCommands();
  return true;
}

// `first` is the left page of the pair. With five pages the pairs start at 1, 3 and 5: from 3 the
// next one is offered because 3 + 2 is not above 5, from 5 it is not. Page 1 is accepted even for
// a count of 0.
void CMaravinView::ShowPreviewPair(int first) {
  if (!m_pPreviewWidget || first < 1 || first > std::max(m_nPreviewPages, 1)) return;
  m_nPreviewFirst = first;
  m_previewBack->setEnabled(first > 1);
  m_previewNext->setEnabled(first + 2 <= m_nPreviewPages);
  m_pPreviewWidget->updatePreview();
}

void CMaravinView::ZoomPreview(bool in) {
  if (!m_pPreviewWidget) return;
  // Three steps in show the pages at eight times the fitted size.
  if (in && m_nPreviewZoomSteps < kPreviewZoomStepsMax) {
    ++m_nPreviewZoomSteps;
    m_pPreviewWidget->zoomIn(kPreviewZoomStep);
  } else if (!in && m_nPreviewZoomSteps > 0) {
    // The last step back fits the pages anew instead of halving, so they match the window even if
    // its size has changed since.
    if (--m_nPreviewZoomSteps == 0)
      m_pPreviewWidget->fitInView();
    else
      m_pPreviewWidget->zoomOut(kPreviewZoomStep);
  }
  m_previewZoomIn->setEnabled(m_nPreviewZoomSteps < kPreviewZoomStepsMax);
  m_previewZoomOut->setEnabled(m_nPreviewZoomSteps > 0);
}

void CMaravinView::ClosePreview() {
  if (!m_pPreviewPane) return;
  if (m_bCropBarBeforePreview) m_wndCropBar->show();
  m_pPreviewPane->hide();
  // Deleted later, because this can be called from an action of the pane itself, which must
  // outlive its own signal.
  m_pPreviewPane->deleteLater();
  // With the pointers cleared, a second call returns at the top and resizing leaves the old pane
  // alone.
  m_pPreviewPane = nullptr;
  m_pPreviewWidget = nullptr;
  EndPrinting();
  m_pPreviewPrinter.reset();
}

void CMaravinView::resizeEvent(QResizeEvent*) {
  if (m_pPreviewPane) m_pPreviewPane->setGeometry(rect());
  LayOutCropBar();
}

void CMaravinView::LayOutCropBar() {
  if (!m_wndCropBar) return;
  const int height = m_wndCropBar->heightForWidth(width());
  // Nothing is set when the geometry already fits, so the layout requests that event() passes on
  // do not keep causing new ones.
  if (m_wndCropBar->geometry() != QRect(0, 0, width(), height)) {
    m_wndCropBar->setGeometry(0, 0, width(), height);
    update();
  }
  // Taken over during crop mode alone. After ApplyCrop the bar stays visible with the mode off,
  // and the grid keeps the last height.
  if (m_bCropMode) m_nCropBarHeight = height;
}

bool CMaravinView::event(QEvent* event) {
  // The crop bar asks for another height when its groups move into more or fewer rows.
  if (event->type() == QEvent::LayoutRequest) LayOutCropBar();
  return QWidget::event(event);
}

void CMaravinView::mouseMoveEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  if (m_nTrackHit != CCropTracker::kHitNothing) {
    m_tracker.m_rcPrevious = m_tracker.m_rect;
    // Worked out from the rectangle at the start of the drag and the whole distance since then, so
    // roundings and limits do not add up from one move to the next.
    ScreenRect r = m_tracker.Dragged(m_nTrackHit, m_trackStartRect, at - m_trackStart);
    m_tracker.AdjustRect(m_nTrackHit, r);
    m_tracker.m_rect = r;
    OnCropRectChanged(false);
    update();
    return;
  }
  Qt::CursorShape shape = Qt::ArrowCursor;
  if (m_bCropMode && m_tracker.CursorAt(at, shape)) setCursor(shape);
  else unsetCursor();
}

void CMaravinView::mouseReleaseEvent(QMouseEvent* event) {
  if (m_nTrackHit == CCropTracker::kHitNothing || event->button() != Qt::LeftButton) return;
  // The place of the release counts as a last move.
  mouseMoveEvent(event);
  m_nTrackHit = CCropTracker::kHitNothing;
  // The picture pixels are left alone during the drag and updated now. A drag that is broken off
  // therefore needs only the screen rectangle put back.
  CropPixelsFromRect();
  OnCropRectChanged(false);
  update();
}

void CMaravinView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (m_bCropMode && event->button() == Qt::LeftButton &&
      m_tracker.m_rect.Contains(int(event->position().x()), int(event->position().y())))
    ApplyCrop();
}

void CMaravinView::keyPressEvent(QKeyEvent* event) {
  // Escape in the preview, which the preview's own controls leave to the view.
  if (event->key() == Qt::Key_Escape && m_pPreviewPane) {
    ClosePreview();
    return;
  }
  // Breaks off a drag as the right button does and restores the rectangle it began with.
  if (event->key() == Qt::Key_Escape && m_nTrackHit != CCropTracker::kHitNothing) {
    m_tracker.m_rect = m_trackStartRect;
    m_nTrackHit = CCropTracker::kHitNothing;
    update();
    return;
  }
  QWidget::keyPressEvent(event);
}

void CMaravinView::contextMenuEvent(QContextMenuEvent* event) {
  // The menu belongs to the selection. It also opens after a crop has been applied, as the bar is
  // then still visible for undoing and repeating.
  if (m_wndCropBar && m_wndCropBar->isVisible() && m_tracker.m_rect.Contains(event->pos().x(), event->pos().y()))
    m_cropMenu->popup(event->globalPos());
}

// ---- crop mode ----

namespace {

// These numbers and those of the ratio presets are keys in the same map, m_cropActions, so they
// must all differ.
enum : unsigned {
  kCmdApplyCrop = 6067,
  kCmdUndoCrop = 6065,
  kCmdRedoCrop = 6066,
  kCmdCropAgain = 205,
  kCmdCloseCrop = 200,
  kCmdModeFree = 6064,
  kCmdModeWidth = 6061,
  kCmdModeHeight = 6062,
  kCmdModeBoth = 6068,
};

struct RatioPreset {
  unsigned command;
  const char* menuText;
  // Width over height. 1.0 stands for no fixed ratio: OnCropSizeEdited does not couple the two
  // boxes then.
  double ratio;
  const char* label;
};
const RatioPreset kRatioPresets[] = {{6090, "Frei", 1.0, nullptr},
                                     {6072, "3:2", 1.5, " 3:2"},
                                     {6084, "4:3", 4.0 / 3.0, " 4:3"},
                                     {6073, "5:4", 1.25, " 5:4"},
                                     {6088, "16:9", 16.0 / 9.0, " 16:9"}};

}  // namespace

// Builds the crop bar when needed, so an action can be asked for before crop mode was first
// entered. Null for an unknown id.
QAction* CMaravinView::CropAction(unsigned id) {
  EnsureCropBar();
  const auto it = m_cropActions.find(id);
  return it == m_cropActions.end() ? nullptr : it->second;
}

void CMaravinView::EnsureCropBar() {
  // The bar's pointer is set ahead of its contents, so the CropAction calls further down return
  // here instead of building it again.
  if (m_wndCropBar) return;
  // Commands, mode, sizes and ratio are groups of their own: in a narrow window the
  // bar goes on in a second row instead of cutting off the height box.
  m_wndCropBar = new CCommandRows(this, QSize(), Qt::ToolButtonIconOnly);
  m_wndCropBar->setObjectName("CropBar");
  QToolBar* commands = m_wndCropBar->AddGroup();
  QToolBar* mode = m_wndCropBar->AddGroup();
  QToolBar* sizes = m_wndCropBar->AddGroup();
  QToolBar* ratio = m_wndCropBar->AddGroup();
  const auto command = [this](unsigned id, const QString& text, const QString& tip, auto handler) {
    auto* action = new QAction(ButtonIcon(id), text, this);
    action->setToolTip(tip);
    connect(action, &QAction::triggered, this, handler);
    m_cropActions[id] = action;
    return action;
  };
  commands->addAction(command(kCmdApplyCrop, "Beschneiden", "der markierte Bereich wird nun ausgeschnitten",
                                  [this] { ApplyCrop(); }));
  commands->addAction(
      command(kCmdUndoCrop, "Rückgängig", "Die letzte Aktion rückgängig machen", [this] { UndoCrop(); }));
  commands->addAction(
      command(kCmdRedoCrop, "Wiederholen", "Die letzte Aktion wiederholen", [this] { RedoCrop(); }));
  // Enters crop mode without starting a history, so the earlier steps can still be undone.
  commands->addAction(
      command(kCmdCropAgain, "Beschneiden", "Beschneiden", [this] { SetCropMode(true, false); }));
  mode->addWidget(new QLabel("Modus:", mode));
  m_cropModeList = new QComboBox(mode);
  m_cropModeList->addItems({"Frei", "Nach Breite", "Nach Höhe", "nach Breite und Höhe"});
  m_cropModeList->setFixedWidth(150);
  // `activated` reports the user's choice alone. UpdateCropCommands can therefore set the entry
  // without calling OnCropModeChanged, while the menu below has to call it itself.
  connect(m_cropModeList, &QComboBox::activated, this, [this](int entry) { OnCropModeChanged(entry); });
  mode->addWidget(m_cropModeList);
  const auto sizeBox = [this, sizes](bool width) {
    auto* box = new QDoubleSpinBox(sizes);
    box->setLocale(QLocale(QLocale::German, QLocale::Germany));
    box->setDecimals(2);
    // Nothing can be entered until SetCropMode sets the upper limits from the poster size.
    box->setRange(0, 0);
    box->setKeyboardTracking(true);
    // Values the program writes under m_bLockBoxes are not treated as edits, nor is 0, which would
    // collapse the selection while a number is being retyped.
    connect(box, &QDoubleSpinBox::valueChanged, this, [this, width](double value) {
      if (!m_bLockBoxes && value != 0) OnCropSizeEdited(width);
    });
    // A reference to the member itself, so the closures below change the view's flag and not a
    // local copy. textEdited comes from typing alone, not from values set by the program.
    bool& typing = width ? m_bTypingCropWidth : m_bTypingCropHeight;
    if (auto* line = box->findChild<QLineEdit*>())
      connect(line, &QLineEdit::textEdited, this, [&typing] { typing = true; });
    connect(box, &QAbstractSpinBox::editingFinished, this, [&typing] { typing = false; });
    return box;
  };
  sizes->addWidget(new QLabel(" " + QString::fromStdString(LoadString(IDS_CROP_WIDTH)), sizes));
  m_editCropWidth = sizeBox(true);
  sizes->addWidget(m_editCropWidth);
  sizes->addWidget(new QLabel(" " + QString::fromStdString(LoadString(IDS_CROP_HEIGHT)), sizes));
  m_editCropHeight = sizeBox(false);
  sizes->addWidget(m_editCropHeight);

  auto* ratioMenu = new QMenu("Verhältnis", this);
  auto* ratioGroup = new QActionGroup(this);
  for (int preset = 0; preset < 5; ++preset) {
    QAction* action = command(kRatioPresets[preset].command, kRatioPresets[preset].menuText, QString(),
                              [this, preset] { SetRatioPreset(preset); });
    action->setCheckable(true);
    ratioGroup->addAction(action);
    ratioMenu->addAction(action);
  }
  auto* ratioButton = new QToolButton(ratio);
  ratioButton->setText("Verhältnis");
  ratioButton->setToolTip("Seitenverhältnis beibehalten");
  ratioButton->setMenu(ratioMenu);
  ratioButton->setPopupMode(QToolButton::InstantPopup);
  ratio->addWidget(ratioButton);
  m_ratioLabel = new QLabel(QString::fromStdString(LoadString(IDS_RATIO_FREE)), ratio);
  ratio->addWidget(m_ratioLabel);
  ratio->addAction(command(kCmdCloseCrop, "Schließen", "Schließen", [this] { SetCropMode(false, false); }));

  m_cropMenu = new QMenu(this);
  m_cropMenu->addAction(CropAction(kCmdApplyCrop));
  m_cropMenu->addAction(CropAction(kCmdUndoCrop));
  m_cropMenu->addAction(CropAction(kCmdRedoCrop));
  m_cropMenu->addAction(CropAction(kCmdCropAgain));
  QMenu* modes = m_cropMenu->addMenu("Modus");
  // In the order of the mode list's entries, because `entry` indexes both.
  const unsigned modeCommands[] = {kCmdModeFree, kCmdModeWidth, kCmdModeHeight, kCmdModeBoth};
  for (int entry = 0; entry < 4; ++entry)
    modes->addAction(command(modeCommands[entry], m_cropModeList->itemText(entry), QString(), [this, entry] {
      m_cropModeList->setCurrentIndex(entry);
      OnCropModeChanged(entry);
    }));
  m_cropMenu->addMenu(ratioMenu);
  m_cropMenu->addAction(CropAction(kCmdCloseCrop));
  m_wndCropBar->hide();
  UpdateCropCommands();
}

void CMaravinView::UpdateCropCommands() {
  // Without the bar there is nothing to show the state yet; making it shows it.
  if (!m_wndCropBar) return;
  const int entries = int(m_CropHistory.size());
  CropAction(kCmdApplyCrop)->setEnabled(m_bCropMode);
  // Step 0 is the picture as cropping found it. With three entries at step 1, both undo and redo
  // are possible; at step 2 only undo is.
  CropAction(kCmdUndoCrop)->setEnabled(m_nCropStep != 0);
  CropAction(kCmdRedoCrop)->setEnabled(m_nCropStep + 1 < entries);
  CropAction(kCmdCropAgain)->setEnabled(!m_bCropMode);
  m_cropModeList->setEnabled(m_bCropMode);
  m_cropModeList->setCurrentIndex(m_nCropSizeMode);
  CropAction(kRatioPresets[m_nRatioPreset].command)->setChecked(true);
}

// Focus alone is not enough: a box that was merely clicked into still follows the rectangle. The
// typing flag falls when editing is finished.
bool CMaravinView::UserTypesIn(const QDoubleSpinBox* box) const {
  return box->hasFocus() && (box == m_editCropWidth ? m_bTypingCropWidth : m_bTypingCropHeight);
}

// Rounds half away from zero: 12.346 becomes 1235.1, is cut to 1235 and written as 12.35.
void CMaravinView::WriteCropBox(QDoubleSpinBox* box, double value) {
  // Two decimals, as the box shows them.
  box->setValue(int(value * 100 + (value >= 0 ? 0.5 : -0.5)) / 100.0);
}

void CMaravinView::TakeNewPicture() {
  SetCropMode(false, false);
  frame_->SetCropLinkCaption(IDS_CROP_LINK, QString::fromStdString(LoadString(IDS_CROP_PICTURE)));
}

// Switches crop mode on or off. Leaving throws the crop history away but keeps the picture's
// present cut. `startHistory` is passed for a new series of crops; without it an existing history
// goes on.
void CMaravinView::SetCropMode(bool enter, bool startHistory) {
  // The preview covers the poster view, and an empty view shows nothing: there is nothing
  // to crop on.
  if (enter && (m_bPreview || m_picture.IsNull() || m_bNothingToShow || m_bMultiSelection)) return;
  m_tracker.m_dRatio = 1.0;
  m_bCropMode = enter;
  // A drag in progress is dropped, as its start rectangle no longer applies.
  m_nTrackHit = CCropTracker::kHitNothing;
  if (enter) EnsureCropBar();
  if (m_wndCropBar) m_wndCropBar->setVisible(enter);
  setMouseTracking(enter);
  if (!enter) {
    m_nCropBarHeight = 0;
    m_CropHistory.clear();
    m_nCropStep = 0;
    unsetCursor();
  } else {
    m_bFitCropToPicture = true;
    m_nRatioPreset = 0;
    LayOutCropBar();
    // The selection begins as the whole shown part, in that part's own pixels.
    m_rcCropPixels = {0, 0, m_picture.Width(), m_picture.Height()};
    m_nCropSizeMode = 0;
    m_tracker.m_nMode = 0;
    m_editCropWidth->setEnabled(false);
    m_editCropHeight->setEnabled(false);
    // A new upper limit can cut down the value in a box and so signal a change; the lock keeps
    // that from being taken for the user's input.
    m_bLockBoxes = true;
    m_editCropWidth->setMaximum(m_PageSettings.posterWidth);
    m_editCropHeight->setMaximum(m_PageSettings.posterHeight);
    m_bLockBoxes = false;
    SetRatioPreset(0);
    m_bLockBoxes = true;
    WriteCropBox(m_editCropWidth, m_PageSettings.posterWidth);
    WriteCropBox(m_editCropHeight, m_PageSettings.posterHeight);
    m_bLockBoxes = false;
    if (startHistory) {
      // The first entry records the cut as it was before any crop. GetCropFactor measures against
      // it, and undoing goes back as far as it.
      const QRect& cut = m_picture.Cut();
      m_CropHistory.push_back({cut.x(), cut.y(), cut.width(), cut.height()});
    }
  }
  UpdateCropCommands();
  update();
}

void CMaravinView::RefreshCropMode() {
  if (m_bCropMode) SetCropMode(true, false);
}

void CMaravinView::SetRatioPreset(int preset) {
  if (preset < 0 || preset > 4) return;
  EnsureCropBar();
  const RatioPreset& r = kRatioPresets[preset];
  m_ratioLabel->setText(r.label ? QString(r.label) : QString::fromStdString(LoadString(IDS_RATIO_FREE)));
  m_dCropRatio = r.ratio;
  m_tracker.m_dRatio = r.ratio;
  m_nRatioPreset = preset;
  LayOutCropBar();
  UpdateCropCommands();
  // Brings the height into line with the present width at the new ratio.
  OnCropSizeEdited(true);
}

void CMaravinView::OnCropModeChanged(int entry) {
  if (!m_bCropMode || entry < 0 || entry > 3) return;
  // The tracker numbers the modes differently from the list: by width is entry 1 but its mode 2,
  // by height is entry 2 but its mode 1.
  static const int kTrackerModes[] = {0, 2, 1, 3};
  m_nCropSizeMode = entry;
  m_tracker.m_nMode = kTrackerModes[entry];
  m_editCropWidth->setEnabled(entry == 1 || entry == 3);
  m_editCropHeight->setEnabled(entry == 2 || entry == 3);
  const ScreenRect& p = m_layout.Picture();
  const ScreenRect& c = m_tracker.m_rect;
  // Fills the boxes with the selection's share of the poster: 200 of 800 screen pixels on a poster
  // 120 wide are 30.
  if (entry != 0 && p.Width() > 0 && p.Height() > 0) {
    m_bLockBoxes = true;
    WriteCropBox(m_editCropWidth, double(c.Width()) / p.Width() * m_PageSettings.posterWidth);
    WriteCropBox(m_editCropHeight, double(c.Height()) / p.Height() * m_PageSettings.posterHeight);
    m_bLockBoxes = false;
  }
  update();
}

void CMaravinView::OnCropSizeEdited(bool width) {
  const ScreenRect p = m_layout.Picture();
  ScreenRect& c = m_tracker.m_rect;
  if (width) {
    if (m_PageSettings.posterWidth > 0)
      c.right = int(m_editCropWidth->value() / m_PageSettings.posterWidth * p.Width() + c.left);
    // Writing the other box signals a change that calls this method again for that side, moving
    // the other edge. The flag set around the write stops that inner call from writing this box
    // back. At 3:2 a width of 30 gives a height of 20.
    if (m_dCropRatio != 1.0 && !m_bSettingWidth) {
      m_bSettingHeight = true;
      WriteCropBox(m_editCropHeight, m_editCropWidth->value() / m_dCropRatio);
      m_bSettingHeight = false;
    }
  } else {
    if (m_PageSettings.posterHeight > 0)
      c.bottom = int(m_editCropHeight->value() / m_PageSettings.posterHeight * p.Height() + c.top);
    if (m_dCropRatio != 1.0 && !m_bSettingHeight) {
      m_bSettingWidth = true;
      WriteCropBox(m_editCropWidth, m_editCropHeight->value() * m_dCropRatio);
      m_bSettingWidth = false;
    }
  }
  CropPixelsFromRect();
  update();
}

// Keeps the size boxes in step in two ways. With refreshSettings the cut has changed, so the page
// settings are read afresh and the boxes show the whole poster; without it they show the
// selection's share of the poster.
void CMaravinView::OnCropRectChanged(bool refreshSettings) {
  // The boxes are written when crop mode is entered; before that there are none.
  if (!m_wndCropBar) return;
  m_bLockBoxes = true;
  if (refreshSettings) {
    m_PageSettings = frame_->PageSetup().GetPageInfo(true);
    m_editCropWidth->setMaximum(m_PageSettings.posterWidth);
    m_editCropHeight->setMaximum(m_PageSettings.posterHeight);
    WriteCropBox(m_editCropWidth, m_PageSettings.posterWidth);
    WriteCropBox(m_editCropHeight, m_PageSettings.posterHeight);
  } else {
    const ScreenRect p = m_layout.Picture();
    const ScreenRect& c = m_tracker.m_rect;
    if (p.Width() > 0 && p.Height() > 0) {
      const double pw = m_PageSettings.posterWidth, ph = m_PageSettings.posterHeight;
      // What the rectangle on screen gives is rounded to its pixels: a box the user is
      // typing in keeps the typed text (the next key would land behind the rewrite).
      if (!UserTypesIn(m_editCropWidth)) {
        // The limit is what lies to the right of the selection's left edge: on a poster 120 wide,
        // shown 800 pixels wide, a selection starting 200 pixels in can be at most 90. It is set
        // before the value, which an older limit might cut down.
        m_editCropWidth->setMaximum(pw - pw * (c.left - p.left) / p.Width());
        WriteCropBox(m_editCropWidth, c.Width() * pw / p.Width());
      }
      if (!UserTypesIn(m_editCropHeight)) {
        m_editCropHeight->setMaximum(ph - ph * (c.top - p.top) / p.Height());
        WriteCropBox(m_editCropHeight, c.Height() * ph / p.Height());
      }
    }
  }
  m_bLockBoxes = false;
}

void CMaravinView::SetCropRect(const ScreenRect& rect) {
  m_tracker.m_rect = rect;
  CropPixelsFromRect();
  OnCropRectChanged(false);
  update();
}

void CMaravinView::CropPixelsFromRect() {
  const ScreenRect p = m_layout.Picture();
  const ScreenRect& c = m_tracker.m_rect;
  if (p.Width() <= 0 || p.Height() <= 0) return;
  // Each direction has its own scale: the picture need not be shown at its own proportions.
  const double sx = double(m_picture.Width()) / p.Width(), sy = double(m_picture.Height()) / p.Height();
  // A picture 4000 pixels wide and shown at 800 has a scale of 5, so a selection from 100 to 300
  // covers 500 to 1500. The far edges are built from the size added to the truncated near edge.
  m_rcCropPixels.left = int(sx * (c.left - p.left));
  m_rcCropPixels.top = int(sy * (c.top - p.top));
  m_rcCropPixels.right = int(sx * c.Width() + m_rcCropPixels.left);
  m_rcCropPixels.bottom = int(sy * c.Height() + m_rcCropPixels.top);
}

void CMaravinView::PlaceCropRect() {
  const ScreenRect p = m_layout.Picture();
  if (m_picture.Width() <= 0 || m_picture.Height() <= 0) return;
  const double tx = double(p.Width()) / m_picture.Width(), ty = double(p.Height()) / m_picture.Height();
  ScreenRect& c = m_tracker.m_rect;
  const ScreenRect& px = m_rcCropPixels;
  // The reverse of CropPixelsFromRect: with the same picture now shown 1000 wide, the scale is
  // 0.25 and the pixels 500 to 1500 land at 125 to 375.
  c.left = int(tx * px.left + p.left);
  c.top = int(ty * px.top + p.top);
  c.right = int(tx * (px.right - px.left) + c.left);
  c.bottom = int(ty * (px.bottom - px.top) + c.top);
}

void CMaravinView::ApplyCrop() {
  const ScreenRect p = m_layout.Picture();
  const ScreenRect& c = m_tracker.m_rect;
  // An empty history means that no series of crops has been started, so there is no step to add
  // to.
  if (m_picture.IsNull() || m_CropHistory.empty() || p.Width() <= 0 || p.Height() <= 0) return;
  const int w = m_picture.Width(), h = m_picture.Height();
  // Taken straight from the screen rectangle and then limited to the shown part, as the selection
  // may reach beyond it by a rounding.
  const QRect cut = QRect(int(double(w) / p.Width() * (c.left - p.left)), int(double(h) / p.Height() * (c.top - p.top)),
                          int(double(c.Width()) / p.Width() * w), int(double(c.Height()) / p.Height() * h))
                        .intersected(QRect(0, 0, w, h));
  if (cut.isEmpty()) return;
  // The cut-out is a part of the whole picture as turned; no pixel is copied.
  const QRect whole = cut.translated(m_picture.Cut().topLeft());
  m_picture.SetCut(whole);
  // A crop made after an undo abandons the undone steps.
  m_CropHistory.resize(size_t(m_nCropStep) + 1);
  m_CropHistory.push_back({whole.x(), whole.y(), whole.width(), whole.height()});
  // With four entries at step 1, the first two are kept and the new one becomes step 2.
  m_nCropStep = int(m_CropHistory.size()) - 1;
  m_dPictureRatio = double(cut.width()) / cut.height();
  frame_->PosterSize().SetPictureRatio(m_dPictureRatio, false);
  m_editCropWidth->setEnabled(false);
  m_editCropHeight->setEnabled(false);
  // Switched off by hand, because SetCropMode(false) would clear the history and hide the bar, and
  // both are needed to undo, repeat or crop again.
  m_bCropMode = false;
  setMouseTracking(false);
  unsetCursor();
  update();
  // Comes after the new ratio has gone to the size dialog, since the settings read back here
  // contain the size that follows from it.
  OnCropRectChanged(true);
  frame_->SetCropLinkCaption(IDS_CROP_LINK, QString::fromStdString(LoadString(IDS_RESET_CROP)));
  UpdateCropCommands();
}

// Shows one entry of the history; UndoCrop and RedoCrop check the index beforehand. As in
// ApplyCrop, the mode ends without the history being cleared.
void CMaravinView::ShowCropStep(int index) {
  const CropStep& e = m_CropHistory[size_t(index)];
  m_picture.SetCut(QRect(e.x, e.y, e.width, e.height));
  // The marks were made for sheets with other parts of the picture on them.
  m_skippedSheets.clear();
  m_dPictureRatio = double(e.width) / e.height;
  frame_->PosterSize().SetPictureRatio(m_dPictureRatio, false);
  m_nCropStep = index;
  m_bCropMode = false;
  setMouseTracking(false);
  unsetCursor();
  update();
  OnCropRectChanged(true);
  UpdateCropCommands();
  frame_->UpdateCommands();
}

void CMaravinView::UndoCrop() {
  if (m_nCropStep <= 0 || size_t(m_nCropStep) >= m_CropHistory.size()) return;
  // Going back to step 0 leaves no crop of this series, so the task panel's link offers cropping
  // again.
  if (m_nCropStep == 1)
    frame_->SetCropLinkCaption(IDS_CROP_LINK, QString::fromStdString(LoadString(IDS_CROP_PICTURE)));
  ShowCropStep(m_nCropStep - 1);
}

void CMaravinView::RedoCrop() {
  if (size_t(m_nCropStep) + 1 >= m_CropHistory.size()) return;
  // The counterpart in UndoCrop: leaving step 0 brings the reset caption back.
  if (m_nCropStep == 0) frame_->SetCropLinkCaption(IDS_CROP_LINK, QString::fromStdString(LoadString(IDS_RESET_CROP)));
  ShowCropStep(m_nCropStep + 1);
}

void CMaravinView::ResetCrop() {
  if (m_picture.IsNull()) return;
  // The empty rectangle stands for no cut, so the whole picture shows again and its full size
  // gives the ratio below.
  m_picture.SetCut(QRect());
  m_dPictureRatio = double(m_picture.Width()) / m_picture.Height();
  frame_->PosterSize().SetPictureRatio(m_dPictureRatio, false);
  m_skippedSheets.clear();
  // This also clears the history, so a reset cannot be undone.
  TakeNewPicture();
  m_PageSettings = frame_->PageSetup().GetPageInfo(true);
  frame_->UpdateCommands();
}

// The share of the starting picture that the current step shows: 2000 by 1500 out of 4000 by 3000
// gives 0.5 each way, and no history gives 1.
std::pair<double, double> CMaravinView::GetCropFactor() const {
  if (m_CropHistory.empty() || size_t(m_nCropStep) >= m_CropHistory.size()) return {1.0, 1.0};
  const CropStep &now = m_CropHistory[size_t(m_nCropStep)], &whole = m_CropHistory[0];
  return {double(now.width) / whole.width, double(now.height) / whole.height};
}

void CMaravinView::mousePressEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  if (m_nTrackHit != CCropTracker::kHitNothing) {
    // The right button ends the drag and puts the rectangle back.
    if (event->button() == Qt::RightButton) {
      m_tracker.m_rect = m_trackStartRect;
      m_nTrackHit = CCropTracker::kHitNothing;
      update();
    }
    // Other buttons are ignored while a drag is under way.
    return;
  }
  if (m_bCropMode && event->button() == Qt::LeftButton) {
    const int hit = m_tracker.HitTest(at);
    if (hit == CCropTracker::kHitNothing) return;
    m_nTrackHit = hit;
    m_trackStart = at;
    // Kept for two uses: each move is measured from it, and breaking off the drag restores it.
    m_trackStartRect = m_tracker.m_rect;
    return;
  }
  // Outside crop mode a left click crosses a sheet out or brings it back, provided a single
  // picture is shown.
  if (event->button() != Qt::LeftButton || m_bCropMode || m_bNothingToShow || m_bMultiSelection) return;
  int column = 0, row = 0;
  if (!m_layout.CellAt(int(event->position().x()), int(event->position().y()), column, row)) return;
  const auto hit = std::find(m_skippedSheets.begin(), m_skippedSheets.end(), std::pair{column, row});
  if (hit != m_skippedSheets.end()) m_skippedSheets.erase(hit);
  else m_skippedSheets.emplace_back(column, row);
  // Passes the new marks to the batch entry, if one is shown, so that a batch print leaves out the
  // same sheets.
  SkippedSheetsChanged();
  update();
  frame_->UpdateCommands();
}

}  // namespace kv::poster

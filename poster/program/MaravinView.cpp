#include "poster/program/MaravinView.h"

#include <QApplication>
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
#include "poster/program/MainFrame.h"
#include "poster/program/PageSetupDlg.h"
#include "poster/program/PicPropertiesDlg.h"
#include "poster/program/PosterPrint.h"
#include "poster/program/PosterSizeDlg.h"
#include "poster/program/PrintProcessDlg.h"

namespace kv::poster {

namespace {

const QColor kQualityColors[] = {QColor(255, 0, 0), QColor(255, 143, 0), QColor(255, 255, 0), QColor(143, 255, 0),
                                 QColor(0, 255, 0)};

QFont StatusFont() {
  QFont font("Arial");
  font.setPixelSize(20);
  font.setBold(true);
  font.setStyleHint(QFont::SansSerif);
  return font;
}

uint64_t FileSizeOf(const std::string& path) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  return ec ? 0xFFFFFFFFu : uint64_t(size);
}

}  // namespace

CMaravinView::CMaravinView(CMainFrame* frame, QWidget* parent) : QWidget(parent), frame_(frame) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMinimumSize(1, 1);
}

bool CMaravinView::LoadPicture(const std::string& path, bool redraw) {
  if (!m_picture.Load(path)) {
    m_bNothingToShow = true;
    update();
    ShowMessage(IDS_UNKNOWN_FORMAT, MB_OK);
    frame_->UpdateCommands();
    return false;
  }
  m_strPicturePath = path;
  m_bNothingToShow = false;
  m_bMultiSelection = false;
  frame_->EnableCropLink(IDS_CROP_LINK, true);
  if (redraw) frame_->SetCropLinkCaption(IDS_CROP_LINK, QString::fromStdString(LoadString(IDS_CROP_PICTURE)));
  frame_->OnUpdateFrameTitle();
  m_dPictureRatio = double(unsigned(m_picture.Width())) / double(unsigned(m_picture.Height()));
  frame_->PosterSize().SetPictureRatio(m_dPictureRatio, false);
  m_skippedSheets.clear();
  m_bPictureLoaded = true;
  frame_->PicProperties().SetPictureInfo(FileSizeOf(path), m_picture.Width(), m_picture.Height(),
                                         m_picture.PixelFormatCode(), EffectiveDpi(m_picture.DpiX()));
  frame_->PageSetup().EnableTaskDialogs(true);
  m_PageSettings = frame_->PageSetup().GetPageInfo(true);
  if (redraw) update();
  frame_->UpdateCommands();
  return true;
}

bool CMaravinView::SavePicture(const std::string& path, const std::string& extension) {
  if (m_picture.IsNull()) return false;
  switch (m_picture.Save(path, extension, m_PageSettings)) {
    case PosterPicture::SaveResult::Saved: return true;
    case PosterPicture::SaveResult::TooLarge: ShowMessage(IDS_PICTURE_TOO_LARGE, MB_OK); return false;
    case PosterPicture::SaveResult::Failed: return false;
  }
  return false;
}

void CMaravinView::Rotate90() {
  if (m_picture.IsNull()) return;
  m_picture.Rotate90();
  if (m_dPictureRatio != 0) m_dPictureRatio = 1 / m_dPictureRatio;
  frame_->PosterSize().SwapOrientation();
  update();
}

void CMaravinView::Rotate180() {
  if (m_picture.IsNull()) return;
  m_picture.Rotate180();
  update();
}

void CMaravinView::SetPageSettings(PosterPageSettings settings) {
  if (m_bKeepSkippedOnce) {
    m_bKeepSkippedOnce = false;
  } else if (!SameSheetLayout(ComputeSheetGrid(m_PageSettings), ComputeSheetGrid(settings))) {
    m_skippedSheets.clear();
  }
  m_PageSettings = std::move(settings);
  update();
}

const QImage& CMaravinView::ScreenCopy(const QSize& size) {
  const QImage& image = m_picture.Image();
  if (m_screenCopy.size() != size || m_screenCopySource != image.cacheKey()) {
    m_screenCopy = image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    m_screenCopySource = image.cacheKey();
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
  if (m_picture.IsNull() || right - left < 40 || bottom - top < m_nCropBarHeight + 40) return;

  const SheetGrid grid = ComputeSheetGrid(m_PageSettings);
  if (grid.valid) {
    m_layout = LayoutSheetGrid(grid, {left, top, right, bottom}, m_nCropBarHeight);
    if (!m_layout.valid) return;
    const ScreenRect picture = m_layout.Picture();
    if (picture.Width() > 0 && picture.Height() > 0)
      painter.drawImage(QPoint(picture.left, picture.top), ScreenCopy(QSize(picture.Width(), picture.Height())));

    const ScreenRect& g = m_layout.grid;
    painter.setPen(QPen(QColor(127, 127, 127), 1));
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
    for (const auto& [c, r] : m_skippedSheets) {
      painter.drawLine(g.left + c * w, g.top + r * h, g.left + (c + 1) * w, g.top + (r + 1) * h);
      painter.drawLine(g.left + (c + 1) * w, g.top + r * h, g.left + c * w, g.top + (r + 1) * h);
    }
  }
  DrawStatus(painter, left, right, bottom, grid);
}

void CMaravinView::DrawStatus(QPainter& painter, int left, int right, int bottom, const SheetGrid& grid) {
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
  const int rating = std::clamp(frame_->PosterSize().GetQualityRating(), 0, 4);
  const int sheets = grid.columns * grid.rows - int(m_skippedSheets.size());
  m_firstLine = QString::number(sheets) + " " + QString::fromStdString(m_PageSettings.paperName) +
                QString::fromStdString(LoadString(IDS_PAGES)) + " (" + QString::fromStdString(LoadString(IDS_QUALITY)) +
                QString::fromStdString(LoadString(IDS_QUALITY_0 + rating));
  const int textWidth = metrics.horizontalAdvance(m_firstLine);
  const int x = (right - left - (textWidth + 30)) / 2;
  const int blockEnd = x + textWidth + 30;
  const int textTop = bottom - metrics.height();
  painter.drawText(x, bottom - metrics.descent(), m_firstLine);
  painter.fillRect(QRect(blockEnd - 30, textTop + 6, 10, 10), kQualityColors[rating]);
  painter.drawText(blockEnd - 18, bottom - metrics.descent(), ")");
  m_firstLine += ")";

  const auto [posterW, posterH] = frame_->PosterSize().GetPosterSizeCm();
  QString second = QString::fromStdString(LoadString(IDS_POSTER_SIZE_LINE));
  second.replace(second.indexOf("%0.2f"), 5, QString::fromStdString(FormatDecimal2(posterW)));
  second.replace(second.indexOf("%0.2f"), 5, QString::fromStdString(FormatDecimal2(posterH)));
  m_secondLine = second;
  drawLine(m_secondLine, bottom + 20);
}

bool CMaravinView::BeginPrinting() {
  const SheetGrid grid = ComputeSheetGrid(m_PageSettings);
  if (m_picture.IsNull() || !grid.valid) return false;
  m_PageMap = BuildPageMap(grid.columns, grid.rows, m_skippedSheets);
  m_pPrintBitmap = MakePrintCopy(m_picture.Image(), m_dPictureRatio, m_PageSettings.resizeMethod);
  return !m_pPrintBitmap.isNull();
}

void CMaravinView::EndPrinting() {
  m_bBatchPrint = false;
  m_PageMap.clear();
  m_bPreview = false;
  frame_->PageSetup().EnableTaskDialogs(true);
  frame_->ShowMainToolBar(true);
  m_pPrintBitmap = QImage();
  frame_->UpdateCommands();
}

namespace {

// Printer pixels per screen pixel: one logical unit on the page is one pixel on screen.
QPointF PrinterPerScreenPixel(const QPrinter& printer) {
  const QScreen* screen = QGuiApplication::primaryScreen();
  const double screenX = screen ? screen->logicalDotsPerInchX() : 96, screenY = screen ? screen->logicalDotsPerInchY() : 96;
  return {printer.logicalDpiX() / screenX, printer.logicalDpiY() / screenY};
}

}  // namespace

bool CMaravinView::PrintPages(QPrinter& printer, QPainter& painter, int pages) {
  const QPointF scale = PrinterPerScreenPixel(printer);
  const QRect area(0, 0, int(printer.width() / scale.x()), int(printer.height() / scale.y()));
  for (int page = 1; page <= pages; ++page) {
    if (page > 1 && !printer.newPage()) return false;
    painter.resetTransform();
    painter.scale(scale.x(), scale.y());
    PrintSheet(painter, area, page);
  }
  return true;
}

void CMaravinView::PrintSheet(QPainter& painter, const QRect& area, int page) {
  if (m_pPrintBitmap.isNull()) return;
  CPrintProcessDlg* progress = m_bPreview ? nullptr : m_pPrintProcess;
  if (progress) {
    progress->SetPageNumber(page);
    progress->SetFileName(QString::fromStdString(m_strPicturePath));
    progress->SetPreviewPage(area.left(), area.top(), area.left() + area.width(), area.top() + area.height());
    progress->SetPreviewBitmap(&m_pPrintBitmap);
  }
  const SheetPlacement place =
      PlaceSheet(area, page, m_PageMap, ComputeSheetGrid(m_PageSettings), m_PageSettings, m_pPrintBitmap.size());
  if (!place.valid) return;
  if (progress) {
    const QRect &c = place.content, &d = place.target;
    progress->SetPreviewMargins(d.left() - c.left(), d.top() - c.top(), c.right() - d.right(), c.bottom() - d.bottom());
    progress->SetPreviewPart(place.source.x(), place.source.y(), place.source.width(), place.source.height());
  }
  DrawSheet(painter, place, m_pPrintBitmap, m_PageSettings);
  if (progress) progress->StepProgress();
}

bool CMaravinView::PrintPoster() {
  m_bPreview = false;
  const SheetGrid grid = ComputeSheetGrid(m_PageSettings);
  std::unique_ptr<QPrinter> defaultPrinter;
  QPrinter* printer = m_pPrinter;
  if (!printer) {
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (!info.isNull()) {
      defaultPrinter = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
      const PrinterFacts& facts = frame_->PageSetup().Printer();
      defaultPrinter->setPageSize(QPageSize(QPageSize::PageSizeId(PageSizeIdForPaperCode(facts.paperCode))));
      defaultPrinter->setPageOrientation(facts.orientation == 2 ? QPageLayout::Landscape : QPageLayout::Portrait);
      printer = defaultPrinter.get();
    }
  }
  if (!printer || !printer->isValid() || m_picture.IsNull() || !grid.valid) {
    m_bBatchPrint = false;
    return false;
  }
  // The page count is kept in 16 bits, as the print job counts its pages.
  const int pages = int16_t(PrintedPageCount(grid.columns, grid.rows, m_skippedSheets));
  const std::string question = printer->printerName().toStdString() + LoadString(IDS_READY_TO_PRINT) +
                               std::to_string(pages) + LoadString(IDS_PAGES_NEWLINES) +
                               LoadString(IDS_CONTINUE_PRINTING);
  if (ShowMessage(question, MB_OKCANCEL) != IDOK) {
    m_bBatchPrint = false;
    return false;
  }
  if (pages <= 0) {
    m_bBatchPrint = false;
    return false;
  }
  printer->setDocName(QString::fromStdString(m_strPicturePath.empty()
                                                 ? "Unbenannt"
                                                 : std::filesystem::path(m_strPicturePath).filename().string()));
  BeginPrinting();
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
    frame_->setEnabled(true);
    EndPrinting();
    m_pPrintProcess->Close();
    ShowMessage(IDS_JOB_NOT_STARTED, MB_OK);
    return false;
  }
  const bool printed = PrintPages(*printer, painter, pages);
  if (!printed) printer->abort();
  painter.end();
  frame_->setEnabled(true);
  EndPrinting();
  m_pPrintProcess->Close();
  return printed;
}

bool CMaravinView::StartPreview() {
  if (m_bPreview) return true;
  QPrinter* printer = m_pPrinter;
  if (!printer) {
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (!info.isNull()) {
      m_pPreviewPrinter = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
      printer = m_pPreviewPrinter.get();
    }
  }
  m_bPreview = true;
  frame_->PageSetup().EnableTaskDialogs(false);
  const SheetGrid grid = ComputeSheetGrid(m_PageSettings);
  if (!printer || !printer->isValid() || !BeginPrinting()) {
    EndPrinting();
    ShowMessage(IDS_COMMAND_FAILED, MB_OK);
    return false;
  }
  const int pages = PrintedPageCount(grid.columns, grid.rows, m_skippedSheets);
  m_pPreviewPane = new QWidget(this);
  auto* layout = new QVBoxLayout(m_pPreviewPane);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* bar = new QToolBar(m_pPreviewPane);
  layout->addWidget(bar);
  m_pPreviewWidget = new QPrintPreviewWidget(printer, m_pPreviewPane);
  m_pPreviewWidget->setViewMode(QPrintPreviewWidget::FacingPagesView);
  layout->addWidget(m_pPreviewWidget);
  connect(m_pPreviewWidget, &QPrintPreviewWidget::paintRequested, this, [this, pages](QPrinter* target) {
    QPainter painter(target);
    PrintPages(*target, painter, pages);
  });
  // The preview's print command prints the poster itself.
  connect(bar->addAction("&Drucken..."), &QAction::triggered, this, [this] {
    ClosePreview();
    PrintPoster();
  });
  connect(bar->addAction("Schließen"), &QAction::triggered, this, [this] { ClosePreview(); });
  m_pPreviewPane->setGeometry(rect());
  m_pPreviewPane->show();
  m_pPreviewWidget->updatePreview();
  frame_->ShowMainToolBar(false);
  frame_->UpdateCommands();
  return true;
}

void CMaravinView::ClosePreview() {
  if (!m_pPreviewPane) return;
  m_pPreviewPane->hide();
  m_pPreviewPane->deleteLater();
  m_pPreviewPane = nullptr;
  m_pPreviewWidget = nullptr;
  EndPrinting();
  m_pPreviewPrinter.reset();
}

void CMaravinView::resizeEvent(QResizeEvent*) {
  if (m_pPreviewPane) m_pPreviewPane->setGeometry(rect());
}

void CMaravinView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || m_bCropMode || m_bNothingToShow || m_bMultiSelection) return;
  int column = 0, row = 0;
  if (!m_layout.CellAt(int(event->position().x()), int(event->position().y()), column, row)) return;
  const auto hit = std::find(m_skippedSheets.begin(), m_skippedSheets.end(), std::pair{column, row});
  if (hit != m_skippedSheets.end()) m_skippedSheets.erase(hit);
  else m_skippedSheets.emplace_back(column, row);
  update();
  frame_->UpdateCommands();
}

}  // namespace kv::poster

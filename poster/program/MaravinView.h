#pragma once
// The right-hand pane of the poster program: the picture laid over the grid of printer
// sheets, the sheets the user skips, and the status lines with the sheet count, the
// print quality and the poster size. It also loads, saves and turns the picture.
#include <QImage>
#include <QWidget>

#include <memory>

#include <string>
#include <utility>
#include <vector>

#include "poster/PosterPageSettings.h"
#include "poster/SheetGrid.h"
#include "poster/program/PosterPicture.h"

class QPrinter;
class QPrintPreviewWidget;

namespace kv::poster {

class CMainFrame;
class CPrintProcessDlg;

class CMaravinView : public QWidget {
 public:
  CMaravinView(CMainFrame* frame, QWidget* parent);

  bool LoadPicture(const std::string& path, bool redraw = true);
  bool SavePicture(const std::string& path, const std::string& extension);
  void Rotate90();
  void Rotate180();
  void SetPageSettings(PosterPageSettings settings);

  // Prints every sheet that is not skipped on the printer, after the user agreed. False
  // when nothing was printed.
  bool PrintPoster();
  // Shows the pages two by two in place of the view; false when the preview cannot start.
  bool StartPreview();
  void ClosePreview();
  // Jobs and the preview go to this printer instead of the default one (null: the default
  // printer with the paper of the page options). Not owned.
  void UsePrinter(QPrinter* printer) { m_pPrinter = printer; }
  CPrintProcessDlg* PrintProgress() const { return m_pPrintProcess; }
  QPrintPreviewWidget* PreviewWidget() const { return m_pPreviewWidget; }
  QWidget* PreviewPane() const { return m_pPreviewPane; }

  const std::string& PicturePath() const { return m_strPicturePath; }
  bool PictureLoaded() const { return m_bPictureLoaded; }
  bool NothingToShow() const { return m_bNothingToShow; }
  bool MultiSelection() const { return m_bMultiSelection; }
  bool InPreview() const { return m_bPreview; }
  bool CropMode() const { return m_bCropMode; }
  bool HasPicture() const { return !m_picture.IsNull(); }
  const PosterPicture& Picture() const { return m_picture; }
  double PictureRatio() const { return m_dPictureRatio; }
  const PosterPageSettings& PageSettings() const { return m_PageSettings; }
  const std::vector<std::pair<int, int>>& SkippedSheets() const { return m_skippedSheets; }
  // Where the last painting put the grid.
  const GridLayout& Layout() const { return m_layout; }
  // The status lines as the last painting wrote them (empty when none was drawn).
  const QString& FirstStatusLine() const { return m_firstLine; }
  const QString& SecondStatusLine() const { return m_secondLine; }
  // How often the screen copy of the picture has been made.
  int ScreenCopiesMade() const { return m_screenCopies; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void DrawStatus(QPainter& painter, int left, int right, int bottom, const SheetGrid& grid);
  const QImage& ScreenCopy(const QSize& size);
  bool BeginPrinting();
  void EndPrinting();
  // Paints pages from..to of the job; false when a page could not be started.
  bool PrintPages(QPrinter& printer, QPainter& painter, int pages);
  void PrintSheet(QPainter& painter, const QRect& area, int page);

  CMainFrame* frame_;
  PosterPicture m_picture;
  std::string m_strPicturePath;
  bool m_bNothingToShow = false;
  bool m_bMultiSelection = false;
  bool m_bPictureLoaded = false;
  bool m_bPreview = false;
  bool m_bCropMode = false;
  bool m_bKeepSkippedOnce = false;
  int m_nCropBarHeight = 0;
  double m_dPictureRatio = 0;
  PosterPageSettings m_PageSettings;
  std::vector<std::pair<int, int>> m_skippedSheets;
  GridLayout m_layout;
  QString m_firstLine, m_secondLine;
  // The picture at the size it is drawn, made again only when that size or the picture changes.
  QImage m_screenCopy;
  qint64 m_screenCopySource = 0;
  int m_screenCopies = 0;

  QPrinter* m_pPrinter = nullptr;
  std::unique_ptr<QPrinter> m_pPreviewPrinter;
  std::vector<int> m_PageMap;
  QImage m_pPrintBitmap;
  bool m_bBatchPrint = false;
  CPrintProcessDlg* m_pPrintProcess = nullptr;
  QWidget* m_pPreviewPane = nullptr;
  QPrintPreviewWidget* m_pPreviewWidget = nullptr;
};

}  // namespace kv::poster

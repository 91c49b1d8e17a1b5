#pragma once
// The right-hand pane of the poster program: the picture laid over the grid of printer
// sheets, the sheets the user skips, and the status lines with the sheet count, the
// print quality and the poster size. It also loads, saves and turns the picture.
#include <QImage>
#include <QMargins>
#include <QWidget>

#include <memory>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "poster/PosterPageSettings.h"
#include "poster/SheetGrid.h"
#include "poster/program/CommandRows.h"
#include "poster/program/CropTracker.h"
#include "poster/program/PosterPicture.h"

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QMenu;
class QPrinter;
class QPrintPreviewWidget;
class QToolBar;

namespace kv::poster {

class CMainFrame;
class CPrintProcessDlg;

// One applied crop: a rectangle of the picture as it was loaded, scanned or turned.
struct CropStep {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const CropStep&) const = default;
};

class CMaravinView : public QWidget {
 public:
  CMaravinView(CMainFrame* frame, QWidget* parent);

  bool LoadPicture(const std::string& path, bool redraw = true);
  // A picture of the batch list: in batch mode it takes the entry's skipped sheets (kept
  // through the next settings change) and is turned by `quarterTurns` clockwise.
  bool LoadPicture(const std::string& path, const std::vector<std::pair<int, int>>* skipped, bool redraw,
                   int quarterTurns);
  // The batch list leaves nothing or several pictures to show.
  void ShowNothing();
  void ShowMultiSelection();
  // A picture was refused, or the batch list left none: nothing of the one shown before
  // stays (crop, panel, title), as at the start without a picture.
  void ForgetPicture();
  // A scanned page becomes the picture; the file and the title stay as they were.
  bool LoadPictureFromScan(const QImage& scan);
  bool SavePicture(const std::string& path, const std::string& extension);
  void Rotate90();
  void Rotate180();
  void SetPageSettings(PosterPageSettings settings);

  // Prints every sheet that is not skipped on the printer, after the user agreed. False
  // when nothing was printed.
  bool PrintPoster();
  // Prints every picture of the batch list as a poster in one job.
  bool PrintBatch();
  // Shows the pages two by two in place of the view; false when the preview cannot start.
  bool StartPreview();
  void ClosePreview();
  // Jobs and the preview go to this printer instead of the default one (null: the default
  // printer with the paper of the page options). Not owned; its page is drawn on whole.
  void UsePrinter(QPrinter* printer) { m_pPrinter = printer; }
  // Crop mode: the crop bar over the view and the crop rectangle over the picture.
  // `startHistory` begins a new history with the whole picture as its first entry.
  void SetCropMode(bool enter, bool startHistory);
  void RefreshCropMode();
  void ApplyCrop();
  void UndoCrop();
  void RedoCrop();
  // Leaves crop mode and shows the picture as it was before the first crop.
  void ResetCrop();
  // Size of the current cut-out against the whole picture.
  std::pair<double, double> GetCropFactor() const;
  // A crop size box changed (width or height), as typed or written by a ratio.
  void OnCropSizeEdited(bool width);
  // The mode list (0 free, 1 by width, 2 by height, 3 by width and height).
  void OnCropModeChanged(int entry);
  // Ratio presets 0 free, 1 3:2, 2 4:3, 3 5:4, 4 16:9.
  void SetRatioPreset(int preset);
  // The tracker changed the rectangle: sizes and maxima of the boxes follow.
  void OnCropRectChanged(bool refreshSettings);

  const std::vector<CropStep>& CropHistory() const { return m_CropHistory; }
  int CropStepIndex() const { return m_nCropStep; }
  const CCropTracker& Tracker() const { return m_tracker; }
  void SetCropRect(const ScreenRect& rect);
  // The crop bar, its boxes, menu and commands are made the first time they are needed.
  CCommandRows* CropBar() { EnsureCropBar(); return m_wndCropBar; }
  QDoubleSpinBox* CropWidthBox() { EnsureCropBar(); return m_editCropWidth; }
  QDoubleSpinBox* CropHeightBox() { EnsureCropBar(); return m_editCropHeight; }
  QComboBox* CropModeList() { EnsureCropBar(); return m_cropModeList; }
  QMenu* CropContextMenu() { EnsureCropBar(); return m_cropMenu; }
  QAction* CropAction(unsigned id);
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
  // How many of the picture's own pixels the screen copies have read so far.
  int64_t PicturePixelsReadForScreen() const { return m_screenPixelsRead; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void DrawStatus(QPainter& painter, int left, int right, int bottom, const SheetGrid& grid);
  const QImage& ScreenCopy(const QSize& size);
  // What the screen copy is made of: the picture as shown, no larger than the screen.
  const QImage& ScreenBase();
  void EnsureCropBar();
  // The crop bar over the view's width, in as many rows as it needs.
  void LayOutCropBar();
  void UpdateCropCommands();
  // The crop rectangle from the pixels of the picture after the picture moved on screen.
  void PlaceCropRect();
  void CropPixelsFromRect();
  void WriteCropBox(QDoubleSpinBox* box, double value);
  bool UserTypesIn(const QDoubleSpinBox* box) const;
  // Shows entry `index` of the history, cut from the uncropped picture.
  void ShowCropStep(int index);
  // A new picture (loaded or scanned): crop mode ends and the history is emptied.
  void TakeNewPicture();
  // The picture was turned clockwise by one or two quarters: every crop step and the
  // screen's copy (when it showed the picture before the turn) turn with it, so that the
  // crop and its history stay.
  void TurnWithPicture(int quarterTurns, bool screenBaseCurrent);
  // The printer of the next job or preview: the one the view was told to use, else the
  // default printer set up in `made` (null without one). Its unprintable margins are kept.
  QPrinter* JobPrinter(std::unique_ptr<QPrinter>& made);
  bool BeginPrinting();
  // The print state of batch entry `index`: its picture, page map and poster size. False
  // when its picture cannot be read.
  bool BeginBatchEntry(size_t index);
  // Prints the pages of every batch entry one after the other; false when none was printed.
  bool PrintBatchEntries(QPrinter& printer, QPainter& painter);
  // The skipped sheets changed: in batch mode the shown entry keeps them.
  void SkippedSheetsChanged();
  void EndPrinting();
  // Paints pages 1..pages of the job; false when a page could not be started.
  bool PrintPages(QPrinter& printer, QPainter& painter, int pages, bool firstInJob = true);
  bool PrintPageRange(QPrinter& printer, QPainter& painter, int first, int last, bool firstInJob = true);
  // The preview shows two pages side by side, the first of them `first`.
  void ShowPreviewPair(int first);
  // Enlarges the preview by one step, or takes one back (the last one back to the pages
  // fitted into the window).
  void ZoomPreview(bool in);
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
  // What of the picture is shown: the picture as read, its turns and its cut-out. The
  // screen's copies are made again only when it or their size changes.
  struct ShownPart {
    qint64 source = 0;
    int turns = 0;
    QRect cut;
    bool operator==(const ShownPart&) const = default;
  };
  ShownPart Shown() const;
  // The picture as shown at most as large as the screen, for the parts last shown (the
  // current one last; an undone crop comes back without reading the picture again), and
  // at the size it is drawn.
  static constexpr size_t kScreenBasesKept = 3;
  std::vector<std::pair<ShownPart, QImage>> m_screenBases;
  QImage m_screenCopy;
  ShownPart m_screenCopyOf;
  int m_screenCopies = 0;
  int64_t m_screenPixelsRead = 0;

  // Every crop step is a cut-out of the whole picture as turned.
  std::vector<CropStep> m_CropHistory;
  int m_nCropStep = 0;
  CCropTracker m_tracker;
  ScreenRect m_rcCropPixels, m_rcPicture;
  bool m_bFitCropToPicture = false;
  int m_nCropSizeMode = 0;
  int m_nRatioPreset = 0;
  double m_dCropRatio = 1.0;
  bool m_bSettingWidth = false, m_bSettingHeight = false, m_bLockBoxes = false;
  // A crop-size box the user has typed in and not left yet: its text is the user's.
  bool m_bTypingCropWidth = false, m_bTypingCropHeight = false;
  int m_nTrackHit = CCropTracker::kHitNothing;
  QPoint m_trackStart;
  ScreenRect m_trackStartRect;
  CCommandRows* m_wndCropBar = nullptr;
  bool m_bCropBarBeforePreview = false;
  QComboBox* m_cropModeList = nullptr;
  QDoubleSpinBox* m_editCropWidth = nullptr;
  QDoubleSpinBox* m_editCropHeight = nullptr;
  QLabel* m_ratioLabel = nullptr;
  QMenu* m_cropMenu = nullptr;
  std::map<unsigned, QAction*> m_cropActions;

  QPrinter* m_pPrinter = nullptr;
  std::unique_ptr<QPrinter> m_pPreviewPrinter;
  // What the printer of the running job or preview cannot print, in its device pixels.
  QMargins m_printMargins;
  std::vector<int> m_PageMap;
  QImage m_pPrintBitmap;
  // The picture the running job cuts its tiles from (sharing the pixels of the picture shown).
  PosterPicture m_printSource;
  bool m_bBatchPrint = false;
  // What the running job prints: the settings and file of the picture or batch entry.
  PosterPageSettings m_printSettings;
  std::string m_printPath;
  // Pages of the batch entries printed before the current one.
  int m_nBatchPages = 0;
  CPrintProcessDlg* m_pPrintProcess = nullptr;
  QWidget* m_pPreviewPane = nullptr;
  QPrintPreviewWidget* m_pPreviewWidget = nullptr;
  int m_nPreviewFirst = 1;  // the left page of the preview's pair
  int m_nPreviewPages = 0;
  QAction* m_previewBack = nullptr;
  QAction* m_previewNext = nullptr;
  QAction* m_previewZoomIn = nullptr;
  QAction* m_previewZoomOut = nullptr;
  int m_nPreviewZoomSteps = 0;  // 0: the pages fitted into the window
};

}  // namespace kv::poster

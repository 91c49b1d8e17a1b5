#pragma once
// The small window that accompanies a print job: file, printer and port, the sheet
// counter, a progress bar and a thumbnail of the sheet being printed. No buttons: a
// started job runs to its end.
#include <QDialog>

class QImage;
class QLabel;
class QProgressBar;

namespace kv::poster {

class CPaintStatic;

class CPrintProcessDlg : public QDialog {
 public:
  explicit CPrintProcessDlg(QWidget* parent);

  void SetPageCount(int count);
  void StepProgress();
  void SetFileName(const QString& text);
  void SetPrinterName(const QString& text);
  void SetPortName(const QString& text);
  void SetPageNumber(int page);
  // The picture is not owned and must outlive its showing.
  void SetPreviewBitmap(const QImage* picture);
  void SetPreviewPage(int left, int top, int right, int bottom);
  void SetPreviewMargins(int left, int top, int right, int bottom);
  void SetPreviewPart(int x, int y, int width, int height);
  void Close();

  QLabel* FileLabel() const { return file_; }
  QLabel* PrinterLabel() const { return printer_; }
  QLabel* PortLabel() const { return port_; }
  QLabel* PageLabel() const { return page_; }
  QProgressBar* Progress() const { return progress_; }
  CPaintStatic* Thumbnail() const { return thumbnail_; }

 private:
  int m_nPageCount = 0;
  CPaintStatic* thumbnail_;
  QProgressBar* progress_;
  QLabel* file_;
  QLabel* printer_;
  QLabel* port_;
  QLabel* page_;
};

}  // namespace kv::poster

/*
 * Builds a modeless window whose contents are supplied wholly by its caller while a print job
 * runs. The setters hand their values straight to the labels, the progress bar and the thumbnail.
 * SetPageCount has to come before SetPageNumber and StepProgress, because it fixes the total and
 * the bar's range.
 */
#include "poster/program/PrintProcessDlg.h"

#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>

#include "poster/program/PaintStatic.h"

namespace kv::poster {

CPrintProcessDlg::CPrintProcessDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle("Drucken");
  setModal(false);
  auto* grid = new QGridLayout(this);
  file_ = new QLabel("Dateiname", this);
  printer_ = new QLabel("Drucker", this);
  port_ = new QLabel("Port", this);
  page_ = new QLabel("Seite", this);
  const struct {
    const char* caption;
    QLabel* value;
  } rows[] = {{"Name:", file_}, {"Drucker:", printer_}, {"Port:", port_}, {"Seite:", page_}};
  int row = 0;
  for (const auto& r : rows) {
    grid->addWidget(new QLabel(r.caption, this), row, 0);
    grid->addWidget(r.value, row++, 1);
  }
  progress_ = new QProgressBar(this);
  progress_->setTextVisible(false);
  grid->addWidget(progress_, row++, 0, 1, 2);
  thumbnail_ = new CPaintStatic(this);
  thumbnail_->setFixedSize(120, 120);
  // By now row is 5, four captions and the bar, so the thumbnail spans the full height of the
  // window's grid.
  grid->addWidget(thumbnail_, 0, 2, row, 1);
  thumbnail_->SetEmpty();
}

void CPrintProcessDlg::SetPageCount(int count) {
  m_nPageCount = count;
  // A count of 0 makes the range 0 to 0, which Qt shows as a busy bar.
  progress_->setRange(0, count);
  progress_->setValue(0);
}

// Stops at the maximum: with 3 pages a fourth step leaves the bar at 3.
void CPrintProcessDlg::StepProgress() { progress_->setValue(std::min(progress_->value() + 1, progress_->maximum())); }

void CPrintProcessDlg::SetFileName(const QString& text) { file_->setText(text); }
void CPrintProcessDlg::SetPrinterName(const QString& text) { printer_->setText(text); }
void CPrintProcessDlg::SetPortName(const QString& text) { port_->setText(text); }

void CPrintProcessDlg::SetPageNumber(int page) {
  // Page 2 of 6 reads "2/6"; a later SetPageCount does not rewrite this text.
  page_->setText(QString::number(page) + "/" + QString::number(m_nPageCount));
}

void CPrintProcessDlg::SetPreviewBitmap(const QImage* picture) { thumbnail_->SetPicture(picture); }
void CPrintProcessDlg::SetPreviewPage(int left, int top, int right, int bottom) {
  thumbnail_->SetFrame(left, top, right, bottom);
}
void CPrintProcessDlg::SetPreviewMargins(int left, int top, int right, int bottom) {
  thumbnail_->SetInsets(left, top, right, bottom);
}
void CPrintProcessDlg::SetPreviewPart(int x, int y, int width, int height) {
  thumbnail_->SetSource(x, y, width, height);
}

void CPrintProcessDlg::Close() { hide(); }

}  // namespace kv::poster

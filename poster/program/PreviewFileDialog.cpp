/*
 * Extends Qt's file dialog with a picture preview whose files are read away from the UI thread. A
 * selected path goes through ShowFile and SetFile to LoadFile, which posts a job to one shared
 * reader; the job posts its result back to the UI thread, where Take stores it and has the dialog
 * refresh its labels. The counter request_ ties a result to the load that asked for it, so a late
 * one is dropped. A pane that is not visible only marks its load as pending.
 */
#include "poster/program/PreviewFileDialog.h"

#include <QApplication>
#include <QBoxLayout>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QStyle>
#include <QToolButton>

#include <algorithm>
#include <cmath>

#include "platform/LatestJobRunner.h"
#include "platform/ui/FileDialogClicks.h"
#include "platform/ui/UiThread.h"
#include "poster/Units.h"
#include "poster/program/ButtonIcon.h"
#include "poster/program/PosterPicture.h"
#include "plugins/pixlane/Raster.h"

namespace kv::poster {

namespace {

// One file is read for the previews at a time, the newest one asked for.
kv::LatestJobRunner& PreviewReader() {
  static kv::LatestJobRunner runner;
  return runner;
}

// The largest size of `size` within `box`, with its proportions; never larger.
QSize FitWithin(const QSize& size, const QSize& box) {
  // The 1.0 keeps small pictures at their own size. A picture of 6000 x 3000 in a box of 1920 x
  // 1200 gives factors 0.32 and 0.4; the smaller wins and the result is 1920 x 960.
  const double scale = std::min({1.0, double(box.width()) / size.width(), double(box.height()) / size.height()});
  // A very flat picture would round to nothing: 10000 x 2 at 0.192 has a height of 0.384, which is
  // raised to 1.
  return QSize(std::max(1, int(std::lround(size.width() * scale))), std::max(1, int(std::lround(size.height() * scale))));
}

// Reads the file on the reader's thread; the picture read goes before the pane gets its
// copy. Nothing reaches the pane of a read that was stopped.
void ReadForPane(const QString& path, const QSize& box, CPreviewPane::Read read, QPointer<CPreviewPane> pane,
                 const std::atomic<bool>& stop) {
  {
    PosterPicture picture;
    // The decoder gets the stop flag for this one load, so that it can give up midway. The flag
    // belongs to the job and is taken back right after the load.
    pixlane::SetDecodeCancelFlag(&stop);
    const bool loaded = !stop && picture.Load(path.toStdString());
    pixlane::SetDecodeCancelFlag(nullptr);
    if (loaded && !stop) {
      const QSize fit = FitWithin(QSize(picture.Width(), picture.Height()), box);
      read.shown = fit == QSize(picture.Width(), picture.Height()) ? picture.Copy()
                                                                   : picture.Averaged(fit.width(), fit.height());
      read.size = QSize(picture.Width(), picture.Height());
      read.formatCode = picture.PixelFormatCode();
    }
  }
  if (stop) return;
  // A file that could not be loaded is posted too, with a null image, because Take must still end
  // the loading state.
  kv::PostToUiThread([pane, read] {
    // The pane may be destroyed between the posting and this call, so the guarded pointer is
    // tested here on the UI thread.
    if (pane) pane->Take(read);
  });
}

}  // namespace

// The text "a.jpg" "b.jpg" loses its leading quote and is then cut at the quote, space, quote
// between the names, leaving a.jpg. A single quoted name loses its closing quote instead, and an
// unquoted one passes unchanged.
QString FirstSelectedName(const QString& fieldText) {
  QString text = fieldText;
  if (text.startsWith('"')) text.remove(0, 1);
  const int several = text.indexOf("\" \"");
  if (several >= 0) text.truncate(several);
  else if (text.endsWith('"')) text.chop(1);
  return text;
}

CPreviewPane::CPreviewPane(QWidget* parent) : QWidget(parent) {}

CPreviewPane::~CPreviewPane() {
  if (loading_) PreviewReader().Cancel();
}

bool CPreviewFileDialog::PreviewReadsIdle() { return PreviewReader().Idle(); }

void CPreviewPane::SetFile(const QString& path) {
  if (path.compare(path_, Qt::CaseInsensitive) == 0) return;
  path_ = path;
  // Only the path is kept while hidden, so several changes in that time cost one read, that of the
  // last path.
  if (!isVisible()) {
    loadPending_ = true;
    return;
  }
  LoadFile();
}

void CPreviewPane::LoadFile() {
  // The picture shown before goes at once; the new one comes when it has been read.
  picture_ = QImage();
  size_ = QSize();
  formatCode_ = 0;
  loadPending_ = false;
  // Raised before the job takes its copy of the number, so that results of earlier loads no longer
  // match.
  ++request_;
  update();
  if (path_.isEmpty()) {
    if (loading_) PreviewReader().Cancel();
    loading_ = false;
    // No job runs for an empty path and so Take will not be called; the listener is told from
    // here.
    if (shown_) shown_();
    return;
  }
  loading_ = true;
  const QScreen* on = screen();
  const QSize box = on ? on->size() : QSize(1920, 1200);
  Read read;
  read.request = request_;
  PreviewReader().Post([path = path_, box, read, pane = QPointer<CPreviewPane>(this)](const std::atomic<bool>& stop) {
    ReadForPane(path, box, read, pane, stop);
  });
}

void CPreviewPane::Take(const Read& read) {
  // If file A was asked for as request 3 and file B as 4, a late result for A is refused and
  // loading_ stays set for B.
  if (read.request != request_) return;
  loading_ = false;
  // Only raster pictures are shown; anything else leaves the pane empty.
  picture_ = read.shown;
  size_ = read.size;
  formatCode_ = read.formatCode;
  update();
  if (shown_) shown_();
}

void CPreviewPane::LoadPending() {
  if (loadPending_) LoadFile();
}

void CPreviewPane::showEvent(QShowEvent*) { LoadPending(); }

void CPreviewPane::hideEvent(QHideEvent*) {
  // A read for a pane that is no longer seen stops; it is read again when the pane shows.
  if (!loading_) return;
  PreviewReader().Cancel();
  loading_ = false;
  loadPending_ = true;
  // A result may already be on its way to the UI thread when the read is cancelled; the new number
  // makes Take refuse it.
  ++request_;
}

QRect CPreviewPane::PictureRect() const {
  if (picture_.isNull()) return {};
  // Fitted from the file's own size, not from the reduced copy, whose rounded sides can differ
  // slightly in proportion.
  const IntSize fit = FitSizeInRect(width(), height(), {size_.width(), size_.height()});
  return QRect((width() - fit.width) / 2, (height() - fit.height) / 2, fit.width, fit.height);
}

void CPreviewPane::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QPalette& palette = QApplication::palette();
  QRegion rest(rect());
  if (!picture_.isNull()) {
    const QRect target = PictureRect();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, picture_);
    rest -= QRegion(target);
  }
  // The picture is already drawn, and the fill below covers the whole inside; without this clip it
  // would paint over the picture.
  painter.setClipRegion(rest);
  // A raised frame around a filled inside.
  painter.setPen(palette.color(QPalette::Light));
  painter.drawLine(0, 0, width() - 1, 0);
  painter.drawLine(0, 0, 0, height() - 1);
  painter.setPen(palette.color(QPalette::Dark));
  painter.drawLine(0, height() - 1, width() - 1, height() - 1);
  painter.drawLine(width() - 1, 0, width() - 1, height() - 1);
  painter.fillRect(rect().adjusted(1, 1, -1, -1), palette.color(QPalette::Window));
}

// Climbs one parent at a time until a folder exists. A root is its own parent, so if even that is
// missing the loop ends with the home folder. An empty name is returned as it is.
QString ExistingStartFolder(const QString& folder) {
  if (folder.isEmpty()) return folder;
  QString path = QDir::cleanPath(folder);
  while (!QDir(path).exists()) {
    const QString parent = QFileInfo(path).path();
    if (parent == path) return QDir::homePath();
    path = parent;
  }
  return path;
}

CPreviewFileDialog::CPreviewFileDialog(QWidget* owner, const QString& folder, const QString& filter,
                                       bool multipleSelection)
    : QFileDialog(owner, QString(), ExistingStartFolder(folder), filter) {
  // The code below reaches into the dialog's layout and child widgets, which Qt's own dialog has
  // and a native one does not.
  setOption(QFileDialog::DontUseNativeDialog, true);
  setAcceptMode(QFileDialog::AcceptOpen);
  setFileMode(multipleSelection ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
  kv::ui::PassOnInputAroundTheCompleter(*this);

  paneBox_ = new QWidget(this);
  auto* box = new QGridLayout(paneBox_);
  box->setContentsMargins(0, 0, 0, 0);
  pane_ = new CPreviewPane(paneBox_);
  pane_->setMinimumSize(160, 160);
  box->addWidget(pane_, 0, 0, 1, 2);
  width_ = new QLabel(paneBox_);
  height_ = new QLabel(paneBox_);
  colours_ = new QLabel(paneBox_);
  const struct {
    const char* caption;
    QLabel* value;
  } rows[] = {{"Breite:", width_}, {"Höhe:", height_}, {"Farben:", colours_}};
  int row = 1;
  for (const auto& r : rows) {
    box->addWidget(new QLabel(r.caption, paneBox_), row, 0);
    box->addWidget(r.value, row++, 1);
  }
  // The pane sits right of the file list, over the rows of the list.
  if (auto* grid = qobject_cast<QGridLayout*>(layout())) {
    grid->addWidget(paneBox_, 0, grid->columnCount(), grid->rowCount(), 1);
    // The button joins the row of the dialog's own tool buttons.
    auto* detail = findChild<QToolButton*>("detailModeButton");
    // The tool button's row is found by the object name Qt gives the button. If it is not found,
    // previewButton_ stays null, which TogglePreview allows for.
    for (auto* row : findChildren<QHBoxLayout*>()) {
      if (!detail || row->indexOf(detail) < 0) continue;
      previewButton_ = new QToolButton(this);
      previewButton_->setText("Preview");
      previewButton_->setIcon(ButtonIcon("preview"));
      previewButton_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
      previewButton_->setToolTip("Preview");
      previewButton_->setCheckable(true);
      previewButton_->setChecked(true);
      row->addWidget(previewButton_);
      // Bound to clicked, which setChecked does not emit, so TogglePreview can set the button's
      // state without calling itself again.
      connect(previewButton_, &QToolButton::clicked, this, [this] { TogglePreview(); });
      break;
    }
  }
  // With several names in the field the first one is shown.
  const auto* field = findChild<QLineEdit*>("fileNameEdit");
  connect(this, &QFileDialog::currentChanged, this, [this, field](const QString& path) {
    const QString text = field ? field->text() : QString();
    ShowFile(text.contains("\" \"") ? directory().filePath(FirstSelectedName(text)) : path);
  });
  if (field)
    connect(field, &QLineEdit::textChanged, this, [this](const QString& text) {
      if (text.contains("\" \"")) ShowFile(directory().filePath(FirstSelectedName(text)));
    });
  pane_->OnShown([this] { UpdateLabels(); });
  resize(width() + 80, height());
}

void CPreviewFileDialog::ShowFile(const QString& path) {
  pane_->SetFile(path);
  // A new path has just emptied the pane, so this clears the labels until the read is done; for an
  // unchanged path they stay as they are.
  UpdateLabels();
}

void CPreviewFileDialog::UpdateLabels() {
  if (!pane_->HasPicture()) {
    width_->clear();
    height_->clear();
    colours_->clear();
    return;
  }
  width_->setText(QString::number(pane_->PictureSize().width()));
  height_->setText(QString::number(pane_->PictureSize().height()));
  const uint32_t code = pane_->PixelFormatCode();
  colours_->setText(code == kFormat24bppRGB ? "24" : code == kFormat8bppIndexed ? "8" : "");
}

void CPreviewFileDialog::TogglePreview() {
  shown_ = !shown_;
  if (previewButton_) previewButton_->setChecked(shown_);
  paneBox_->setVisible(shown_);
  if (shown_) {
    // In a visible dialog the pane's show event has already started the pending read and cleared
    // the mark, so this call then does nothing.
    pane_->LoadPending();
    UpdateLabels();
  }
}

}  // namespace kv::poster

/*
 * Shows a picture as a dialog of the picture's own size and draws the application name over it.
 * The constructor loads the picture once; painting reuses picture_ and draws the title alone while
 * it is null.
 */
#include "poster/program/AboutDlg.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

#include "platform/Paths.h"
#include "poster/program/MainFrame.h"
#include "poster/program/PosterPicture.h"

namespace kv::poster {

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
  // The window's size without a picture: 250 x 304 dialog units.
  resize(375, 494);
  const fs::path path = ProgramFolder() / "pics" / "about.jpg";
  if (!ReadRasterPicture(QString::fromStdString(path.string()), picture_)) return;
  setFixedSize(picture_.size());
  // The window has the picture's size by now, so width() and height() give the right offset: 400
  // pixels on a 1920 wide screen start at 760.
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->geometry();
    move(area.left() + (area.width() - width()) / 2, area.top() + (area.height() - height()) / 2);
  }
}

void CAboutDlg::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (!picture_.isNull()) painter.drawImage(rect(), picture_);
  const QString title = QString::fromStdString(ApplicationName());
  const QFontMetrics metrics(painter.font());
  const int textWidth = metrics.horizontalAdvance(title);
  // White text with a one-pixel black shadow, 8 pixels from the top and right edges.
  painter.setPen(Qt::black);
  // The shadow goes first, because the white text must cover it.
  painter.drawText(width() - textWidth - 7, 9 + metrics.ascent(), title);
  painter.setPen(Qt::white);
  painter.drawText(width() - textWidth - 8, 8 + metrics.ascent(), title);
}

void CAboutDlg::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) accept();
}

}  // namespace kv::poster

/*
 * Draws an icon from picture files and puts off decoding them until a size or a picture is first
 * asked for. FileIcon drops the paths that are not files and hands the rest to an engine, which
 * QIcon then owns. Drawing goes from paint through pixmap to Picture, which picks one entry for
 * the mode and size and reads candidates on the way. Decoded and greyed pictures stay in the
 * entries, so later draws reuse them.
 */
#include "platform/ui/FileIcon.h"

#include <QApplication>
#include <QFileInfo>
#include <QIconEngine>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QStyleOption>

#include <optional>

#include "platform/ui/PictureReader.h"

namespace kv::ui {

namespace {

class FileIconEngine : public QIconEngine {
 public:
  FileIconEngine(std::vector<IconFile> files, QByteArray format) : format_(std::move(format)) {
    for (IconFile& file : files) entries_.push_back({std::move(file), std::nullopt, std::nullopt});
  }

  // Goes through pixmap, so the picture drawn is already scaled down to fit; one smaller than the
  // rectangle keeps its own size.
  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    const QPixmap picture = pixmap(rect.size(), mode, state);
    if (picture.isNull()) return;
    const QSize size = picture.size();
    painter->drawPixmap(QRect(rect.center() - QPoint(size.width() / 2, size.height() / 2), size), picture);
  }

  // Finding the size needs the pictures themselves, so this decodes the mode's candidates just as
  // drawing does. Without a readable picture the size is 0x0.
  QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State) override {
    return Fitted(Picture(size, mode).size(), size);
  }

  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override {
    const QPixmap picture = Picture(size, mode);
    const QSize fitted = Fitted(picture.size(), size);
    if (picture.isNull() || fitted == picture.size()) return picture;
    return picture.scaled(fitted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  }

  // Decodes the candidates of the mode and leaves out those that gave no picture.
  QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State) override {
    QList<QSize> sizes;
    for (Entry* entry : Candidates(mode))
      if (!Read(*entry).isNull()) sizes.append(entry->picture->size());
    return sizes;
  }

  // Answered without decoding: FileIcon makes an engine only when at least one file exists.
  bool isNull() override { return false; }
  QString key() const override { return QStringLiteral("FileIconEngine"); }
  // The copy takes along the pictures read so far; QPixmap shares its data, so they are neither
  // decoded again nor duplicated.
  QIconEngine* clone() const override { return new FileIconEngine(*this); }

 private:
  struct Entry {
    IconFile file;
    // Unset means not read yet. A null pixmap is a kept result too, so a file that gave no picture
    // is not read again at the next draw.
    std::optional<QPixmap> picture;
    std::optional<QPixmap> greyed;  // the normal picture as the style draws it disabled
  };

  // `picture` scaled down, keeping its proportions, where it does not fit into `size`.
  static QSize Fitted(QSize picture, const QSize& size) {
    // A 64x32 picture asked for at 24x24 becomes 24x12; a 16x16 one stays as it is.
    if (picture.width() > size.width() || picture.height() > size.height()) picture.scale(size, Qt::KeepAspectRatio);
    return picture;
  }

  const QPixmap& Read(Entry& entry) {
    if (!entry.picture) entry.picture = QPixmap::fromImage(ReadPictureFile(entry.file.path, format_.constData()));
    return *entry.picture;
  }

  // The pointers lead into entries_ and stay valid because the vector does not grow after the
  // constructor.
  std::vector<Entry*> Entries(QIcon::Mode mode) {
    std::vector<Entry*> found;
    for (Entry& entry : entries_)
      if (entry.file.mode == mode) found.push_back(&entry);
    return found;
  }

  std::vector<Entry*> Candidates(QIcon::Mode mode) {
    std::vector<Entry*> found = Entries(mode);
    return found.empty() ? Entries(QIcon::Normal) : found;
  }

  QPixmap Picture(const QSize& size, QIcon::Mode mode) {
    Entry* best = nullptr;
    for (Entry* entry : Candidates(mode)) {
      const QPixmap& picture = Read(*entry);
      if (picture.isNull()) continue;
      const QSize bestSize = best ? best->picture->size() : QSize();
      const bool fills = picture.width() >= size.width() && picture.height() >= size.height();
      const bool bestFills = best && bestSize.width() >= size.width() && bestSize.height() >= size.height();
      const qint64 area = qint64(picture.width()) * picture.height();
      const qint64 bestArea = qint64(bestSize.width()) * bestSize.height();
      // Asked for 24x24 with 16, 32 and 64 pixel squares, 32 replaces 16 because it fills the
      // size, and 64 loses to 32 by its larger area. Asked for 128x128 none fills, so the largest,
      // 64, wins. Equal areas keep the earlier file.
      if (!best || (fills && (!bestFills || area < bestArea)) || (!fills && !bestFills && area > bestArea))
        best = entry;
    }
    if (!best) return QPixmap();
    // A picture supplied for the disabled mode is shown as it is; only a normal one standing in
    // for it is greyed.
    if (mode != QIcon::Disabled || best->file.mode == QIcon::Disabled) return *best->picture;
    if (!best->greyed) {
      QStyleOption option;
      option.palette = QGuiApplication::palette();
      best->greyed = QApplication::style()->generatedIconPixmap(QIcon::Disabled, *best->picture, &option);
    }
    return *best->greyed;
  }

  std::vector<Entry> entries_;
  QByteArray format_;
};

}  // namespace

QIcon FileIcon(const std::vector<IconFile>& files, const char* format) {
  std::vector<IconFile> existing;
  for (const IconFile& file : files)
    if (!file.path.isEmpty() && QFileInfo(file.path).isFile()) existing.push_back(file);
  return existing.empty() ? QIcon() : QIcon(new FileIconEngine(std::move(existing), format));
}

}  // namespace kv::ui

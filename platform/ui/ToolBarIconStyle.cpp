#include "platform/ui/ToolBarIconStyle.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QStyleOption>
#include <QWidget>

#include "platform/ui/PictureReader.h"

namespace kv::ui {

namespace {

// The toolkit's own pictures of the extension arrows, in its resources, by their sizes.
constexpr const char* kImageFolder = ":/qt-project.org/styles/commonstyle/images/";
constexpr int kHorizontalSizesPx[] = {8, 16, 32};
constexpr int kVerticalSizesPx[] = {5, 10, 20};

}  // namespace

QIcon ToolBarIconStyle::standardIcon(StandardPixmap which, const QStyleOption* option, const QWidget* widget) const {
  const bool horizontal = which == SP_ToolBarHorizontalExtensionButton;
  if (!horizontal && which != SP_ToolBarVerticalExtensionButton) return QProxyStyle::standardIcon(which, option, widget);
  const Qt::LayoutDirection direction =
      option ? option->direction : widget ? widget->layoutDirection() : QGuiApplication::layoutDirection();
  const QString stem = QString::fromLatin1(kImageFolder) +
                       (horizontal ? (direction == Qt::RightToLeft ? "toolbar-ext-h-rtl-" : "toolbar-ext-h-")
                                   : "toolbar-ext-v-");
  QIcon icon;
  for (int sizePx : horizontal ? kHorizontalSizesPx : kVerticalSizesPx) {
    const QImage image = ReadPictureFile(stem + QString::number(sizePx) + ".png", "png");
    if (!image.isNull()) icon.addPixmap(QPixmap::fromImage(image));
  }
  // Another version of the toolkit may keep them elsewhere.
  return icon.isNull() ? QProxyStyle::standardIcon(which, option, widget) : icon;
}

}  // namespace kv::ui

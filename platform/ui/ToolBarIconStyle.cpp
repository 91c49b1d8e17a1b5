#include "platform/ui/ToolBarIconStyle.h"

#include <QGuiApplication>
#include <QStyleOption>
#include <QWidget>

#include "platform/ui/FileIcon.h"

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
  // Read when the button is first drawn: most tool bars never need it.
  std::vector<IconFile> files;
  for (int sizePx : horizontal ? kHorizontalSizesPx : kVerticalSizesPx)
    files.push_back({stem + QString::number(sizePx) + ".png"});
  const QIcon icon = FileIcon(files, "png");
  // Another version of the toolkit may keep them elsewhere.
  return icon.isNull() ? QProxyStyle::standardIcon(which, option, widget) : icon;
}

}  // namespace kv::ui

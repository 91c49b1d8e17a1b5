#pragma once
// The application's style with the arrows of a tool bar's extension button read as PNG by
// the toolkit itself. Every tool bar asks for them as it is made, and the style would hand
// the names of its own picture files to an icon, which asks every image-format plug-in of
// the toolkit whether it reads them: a program with a tool bar would load all of them at
// start. Everything else is the application's style as it is.
#include <QProxyStyle>

namespace kv::ui {

class ToolBarIconStyle : public QProxyStyle {
 public:
  QIcon standardIcon(StandardPixmap which, const QStyleOption* option = nullptr,
                     const QWidget* widget = nullptr) const override;
};

}  // namespace kv::ui

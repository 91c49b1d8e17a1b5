#pragma once
// The open dialog of the poster program: Qt's own file dialog with a preview pane at the
// right of the file list showing the picture under the cursor, fitted into the pane, with
// its width, height and colour depth, and a "Preview" button that hides and shows it.
#include <QFileDialog>
#include <QImage>

class QLabel;
class QToolButton;

namespace kv::poster {

// The first name of a file-name field holding one or several quoted names.
QString FirstSelectedName(const QString& fieldText);

class CPreviewPane : public QWidget {
 public:
  explicit CPreviewPane(QWidget* parent);
  // Shows a picture file; nothing happens for the path already shown (any case). While
  // the pane is hidden the file is loaded when it is shown.
  void SetFile(const QString& path);
  void LoadPending();
  bool HasPicture() const { return !picture_.isNull(); }
  const QImage& Picture() const { return picture_; }
  uint32_t PixelFormatCode() const { return formatCode_; }
  // Where the picture is drawn: fitted into the pane and centred.
  QRect PictureRect() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void LoadFile();

  QImage picture_;
  uint32_t formatCode_ = 0;
  bool loadPending_ = false;
  QString path_;
};

// Where a file dialog opens for `folder`: the folder itself, or its nearest parent that
// exists (a dialog given a missing folder would offer its name as the file name).
QString ExistingStartFolder(const QString& folder);

class CPreviewFileDialog : public QFileDialog {
 public:
  CPreviewFileDialog(QWidget* owner, const QString& folder, const QString& filter, bool multipleSelection);

  void ShowFile(const QString& path);
  // The "Preview" button: hides or shows the pane.
  void TogglePreview();

  CPreviewPane* Pane() const { return pane_; }
  QWidget* PaneBox() const { return paneBox_; }
  QToolButton* PreviewButton() const { return previewButton_; }
  QLabel* WidthLabel() const { return width_; }
  QLabel* HeightLabel() const { return height_; }
  QLabel* ColourLabel() const { return colours_; }
  bool PreviewShown() const { return shown_; }

 private:
  void UpdateLabels();

  QWidget* paneBox_;
  CPreviewPane* pane_;
  QLabel* width_;
  QLabel* height_;
  QLabel* colours_;
  QToolButton* previewButton_ = nullptr;
  bool shown_ = true;
};

}  // namespace kv::poster

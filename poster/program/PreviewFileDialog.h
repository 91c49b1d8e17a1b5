#pragma once
// The open dialog of the poster program: Qt's own file dialog with a preview pane at the
// right of the file list showing the picture under the cursor, fitted into the pane, with
// its width, height and colour depth, and a "Preview" button that hides and shows it.
#include <QFileDialog>
#include <QImage>

#include <cstdint>
#include <functional>

class QLabel;
class QToolButton;

namespace kv::poster {

// The first name of a file-name field holding one or several quoted names.
QString FirstSelectedName(const QString& fieldText);

// The picture of a file, read beside the dialog: the dialog answers while it is read, and
// a file chosen meanwhile, or the dialog's end, stops the read. The pane keeps the picture
// no larger than the screen, with the size and depth of the file's own.
class CPreviewPane : public QWidget {
 public:
  explicit CPreviewPane(QWidget* parent);
  ~CPreviewPane() override;
  // Shows a picture file; nothing happens for the path already shown (any case). While
  // the pane is hidden the file is loaded when it is shown.
  void SetFile(const QString& path);
  void LoadPending();
  // Told whenever the pane's file has been read, or found to be no picture.
  void OnShown(std::function<void()> shown) { shown_ = std::move(shown); }
  // A file is being read for the pane.
  bool Loading() const { return loading_; }
  bool HasPicture() const { return !picture_.isNull(); }
  // The picture as the pane keeps it, and the size of the file's own.
  const QImage& Picture() const { return picture_; }
  QSize PictureSize() const { return size_; }
  uint32_t PixelFormatCode() const { return formatCode_; }
  // Where the picture is drawn: fitted into the pane and centred.
  QRect PictureRect() const;

  // What a read gave the pane; the reader hands it over on the pane's thread.
  struct Read {
    uint64_t request = 0;
    QImage shown;
    QSize size;
    uint32_t formatCode = 0;
  };
  void Take(const Read& read);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void LoadFile();

  QImage picture_;
  QSize size_;
  uint32_t formatCode_ = 0;
  bool loadPending_ = false;
  bool loading_ = false;
  uint64_t request_ = 0;
  QString path_;
  std::function<void()> shown_;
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
  // No read for any preview runs or waits (for tests).
  static bool PreviewReadsIdle();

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

#pragma once
// The dialogs of a batch run: where the converted pictures go and in which format
// (`CBatchDlg`), the progress window with its log (`CBatchProcessDlg`) and the small
// "please wait" box shown while a folder is scanned (`CWaitDlg`).
#include <QDialog>

#include <string>

class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QTreeWidget;
class QProgressBar;
class QPushButton;

namespace kv::poster {

class CBatchDlg : public QDialog {
 public:
  explicit CBatchDlg(QWidget* parent);

  // The folder, format index (0 bmp .. 4 tiff) and overwrite policy of the run.
  std::string Folder() const { return m_strFolder; }
  int Format() const { return m_nFormat; }
  int Policy() const;
  void SetFolder(const std::string& folder);
  // "..": the folder chosen in the folder dialog.
  void OnBrowse();

  QLineEdit* FolderEdit() const { return folder_; }
  QComboBox* FormatList() const { return format_; }
  QButtonGroup* PolicyGroup() const { return policy_; }

 protected:
  void accept() override;

 private:
  QLineEdit* folder_;
  QComboBox* format_;
  QButtonGroup* policy_;
  std::string m_strFolder;
  int m_nFormat = 0;
};

class CBatchProcessDlg : public QDialog {
 public:
  explicit CBatchProcessDlg(QWidget* parent);

  void SetRange(int minimum, int maximum);
  void StepProgress();
  void AddLogLine(const std::string& line);
  void SetStatus(const QString& text);

  QProgressBar* Progress() const { return progress_; }
  QTreeWidget* Log() const { return log_; }
  QLabel* Status() const { return status_; }
  QPushButton* CloseButton() const { return closeButton_; }

 private:
  QPushButton* closeButton_;
  QProgressBar* progress_;
  QTreeWidget* log_;
  QLabel* status_;
};

class CWaitDlg : public QDialog {
 public:
  explicit CWaitDlg(QWidget* parent);
};

}  // namespace kv::poster

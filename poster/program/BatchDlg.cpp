/*
 * Asks for the folder, format and overwrite policy of a batch run, and shows its progress and log
 * while it works. The first dialog collects plain values that the caller reads after it was
 * accepted; OK closes it only when the folder exists or could be made. The progress dialog decides
 * nothing itself: the running job feeds it lines and steps through its methods. The wait box is a
 * bare label that its caller shows and hides.
 */
#include "poster/program/BatchDlg.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "platform/MessageBox.h"
#include "platform/StringTable.h"
#include "platform/ui/FileDialogClicks.h"
#include "poster/PosterStrings.h"
#include "poster/program/BatchJob.h"
#include "poster/program/PreviewFileDialog.h"

namespace kv::poster {

CBatchDlg::CBatchDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QString::fromStdString(LoadString(IDS_BATCH_PANE)));
  auto* layout = new QVBoxLayout(this);

  auto* folderBox = new QGroupBox("Ausgabe-Ordner", this);
  auto* folderRow = new QHBoxLayout(folderBox);
  // The edit field and m_strFolder hold the same folder. Typing updates the string here, without
  // outer blanks; textEdited does not fire for setText, so SetFolder has to write both.
  folder_ = new QLineEdit(folderBox);
  // A typed folder counts as much as one chosen with "..".
  connect(folder_, &QLineEdit::textEdited, this, [this](const QString& text) { m_strFolder = text.trimmed().toStdString(); });
  auto* browse = new QPushButton("..", folderBox);
  folderRow->addWidget(folder_);
  folderRow->addWidget(browse);
  layout->addWidget(folderBox);
  connect(browse, &QPushButton::clicked, this, [this] { OnBrowse(); });

  auto* formatBox = new QGroupBox("Ausgabe-Format", this);
  auto* formatRow = new QHBoxLayout(formatBox);
  format_ = new QComboBox(formatBox);
  // The position in this list is the format number handed to the job, so the order must match the
  // extensions in BatchJob.cpp.
  format_->addItems({"Windows Bitmap", "JPEG", "PNG", "GIF", "TIFF"});
  formatRow->addWidget(format_);
  layout->addWidget(formatBox);
  connect(format_, &QComboBox::currentIndexChanged, this, [this](int index) { m_nFormat = index; });

  auto* policyBox = new QGroupBox("Falls Datei bereits vorhanden", this);
  auto* policyColumn = new QVBoxLayout(policyBox);
  policy_ = new QButtonGroup(this);
  const char* const choices[] = {"fragen", "Unter einem anderen Namen speichern", "Vorhandene Datei überschreiben"};
  for (int i = 0; i < 3; ++i) {
    auto* button = new QRadioButton(choices[i], policyBox);
    // The button's id is its BatchPolicy value: 0 asks, 1 takes another name, 2 overwrites. The
    // order of the texts is therefore fixed.
    policy_->addButton(button, i);
    policyColumn->addWidget(button);
  }
  policy_->button(0)->setChecked(true);
  layout->addWidget(policyBox);

  auto* buttons = new QDialogButtonBox(this);
  // Return in the folder field means OK.
  buttons->addButton("OK", QDialogButtonBox::AcceptRole)->setDefault(true);
  buttons->addButton("Abbrechen", QDialogButtonBox::RejectRole);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  SetFolder(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation).toStdString());
}

void CBatchDlg::accept() {
  // A missing folder is made here; one that cannot be made is named, and the dialog stays
  // open for another.
  std::string why;
  if (!PrepareOutputFolder(m_strFolder, why)) {
    ShowMessage(why, MB_OK | MB_ICONWARNING);
    folder_->setFocus();
    return;
  }
  QDialog::accept();
}

// checkedId() is -1 when no button is checked; that counts as 0, the policy that asks.
int CBatchDlg::Policy() const { return std::max(policy_->checkedId(), 0); }

void CBatchDlg::SetFolder(const std::string& folder) {
  m_strFolder = folder;
  folder_->setText(QString::fromStdString(folder));
}

void CBatchDlg::OnBrowse() {
  const QString chosen = kv::ui::PickExistingFolder(this, QString::fromStdString(LoadString(IDS_CHOOSE_FOLDER)),
                                                    ExistingStartFolder(QString::fromStdString(m_strFolder)));
  // An empty result means that no folder was chosen, and the present one stays.
  if (!chosen.isEmpty()) SetFolder(chosen.toStdString());
}

CBatchProcessDlg::CBatchProcessDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle("Stapelverarbeitung");
  setModal(false);
  auto* layout = new QVBoxLayout(this);
  progress_ = new QProgressBar(this);
  progress_->setTextVisible(false);
  progress_->setValue(0);
  log_ = new QTreeWidget(this);
  log_->setRootIsDecorated(false);
  log_->setHeaderLabels({"Batch log"});
  log_->setColumnWidth(0, 500);
  log_->setMinimumWidth(520);
  status_ = new QLabel("Stapelverarbeitung...", this);
  auto* buttons = new QDialogButtonBox(this);
  closeButton_ = buttons->addButton("Schließen", QDialogButtonBox::RejectRole);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(progress_);
  layout->addWidget(log_);
  layout->addWidget(status_);
  layout->addWidget(buttons);
}

void CBatchProcessDlg::SetRange(int minimum, int maximum) { progress_->setRange(minimum, maximum); }

void CBatchProcessDlg::StepProgress() {
  // A reset bar holds a value below its minimum, so the value is raised to the minimum before it
  // is counted on. With a range of 0 to 3, -1 becomes 1, and a step at 3 stays at 3.
  progress_->setValue(std::min(std::max(progress_->value(), progress_->minimum()) + 1, progress_->maximum()));
}

void CBatchProcessDlg::AddLogLine(const std::string& line) {
  // The tree owns the item from here on and deletes it.
  log_->addTopLevelItem(new QTreeWidgetItem(QStringList{QString::fromStdString(line)}));
  log_->scrollToBottom();
  // The run is synchronous: the window is brought up to date after every line.
  repaint();
}

void CBatchProcessDlg::SetStatus(const QString& text) { status_->setText(text); }

CWaitDlg::CWaitDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle(" ");
  setModal(false);
  auto* layout = new QVBoxLayout(this);
  // The label is drawn only when the caller repaints the box, since no event loop runs during a
  // scan.
  layout->addWidget(new QLabel(QString::fromStdString(LoadString(IDS_WAIT)), this));
}

}  // namespace kv::poster

/*
 * Shows the batch job as a table and carries the user's commands to it. Row i of the table and
 * item i of job_ are the same picture, so every change to one list must be made to the other.
 * Before pictures are added, the settings and the page layout are fetched from the frame's panels,
 * because the new items copy the former and the page column needs the latter. In return a
 * selection is reported to the frame, and the size, unit, rotation and skipped sheet methods write
 * new values back into the selected items and their cells.
 */
#include "poster/program/BatchView.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMenu>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/MessageBox.h"
#include "platform/Settings.h"
#include "platform/StringTable.h"
#include "platform/ui/FileDialogClicks.h"
#include "poster/PosterSettings.h"
#include "poster/PosterStrings.h"
#include "poster/Units.h"
#include "poster/program/BatchDlg.h"
#include "poster/program/ButtonIcon.h"
#include "poster/program/CommandRows.h"
#include "poster/program/MainFrame.h"
#include "poster/program/MaravinView.h"
#include "poster/program/PageSetupDlg.h"
#include "poster/program/PicPropertiesDlg.h"
#include "poster/program/PosterSizeDlg.h"
#include "poster/program/PreviewFileDialog.h"
#include "poster/program/ResizeMethodDlg.h"

namespace kv::poster {

namespace {

// The pane's buttons in order; "Ordner hinzufügen" drops down the subfolder switch.
constexpr unsigned kBatchCommands[] = {ID_ADD_PICTURES, ID_ADD_FOLDER,    ID_REMOVE_PICTURES, ID_PRINT_BATCH,
                                       ID_SAVE_BATCH,   ID_SELECT_ALL, ID_DESELECT_ALL};
// One entry per table column; the literal 5 in the table code and the cell numbers 0 to 4 used
// when writing rows depend on this order.
constexpr struct {
  unsigned heading;
  int width;
} kBatchColumns[] = {{IDS_BATCH_COL_NAME, 350},
                     {IDS_BATCH_COL_INPUT, 120},
                     {IDS_BATCH_COL_OUTPUT, 120},
                     {IDS_BATCH_COL_METHOD, 120},
                     {IDS_BATCH_COL_PAGES, 120}};

QString BatchText(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

CBatchView::CBatchView(CMainFrame* frame, QWidget* parent) : QWidget(parent), frame_(frame) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  // The pane is as wide as the window: in a narrow one the groups go on in further rows.
  toolBar_ = new CCommandRows(this, QSize(16, 16), Qt::ToolButtonTextBesideIcon);
  toolBar_->setObjectName("BatchBar");
  toolBar_->setStyleSheet("QToolButton { min-height: 23px; }");
  folderMenu_ = new QMenu(this);
  QAction* subfolders = folderMenu_->addAction(BatchText(CommandCaption(ID_INCLUDE_SUBFOLDERS)));
  subfolders->setCheckable(true);
  subfolders->setChecked(job_.m_includeSubfolders);
  // Connected after setChecked, so only later switches by the user write to the job.
  connect(subfolders, &QAction::toggled, this, [this](bool on) { job_.m_includeSubfolders = on; });
  actions_.emplace_back(ID_INCLUDE_SUBFOLDERS, subfolders);
  QToolBar* group = nullptr;
  for (unsigned id : kBatchCommands) {
    // These three commands each open a new group. The first entry of kBatchCommands has to be one
    // of them, since group is still null at that point.
    if (id == ID_ADD_PICTURES || id == ID_PRINT_BATCH || id == ID_SELECT_ALL) group = toolBar_->AddGroup();
    QAction* action = group->addAction(ButtonIcon(id), BatchText(CommandCaption(id)));
    action->setToolTip(BatchText(CommandCaption(id)));
    action->setStatusTip(BatchText(CommandDescription(id)));
    actions_.emplace_back(id, action);
    if (id == ID_ADD_FOLDER) {
      action->setMenu(folderMenu_);
      // The tool bar makes the button for the action itself; the popup mode gives it a separate
      // arrow for the menu, while a click on the button still adds a folder.
      if (auto* button = qobject_cast<QToolButton*>(group->widgetForAction(action)))
        button->setPopupMode(QToolButton::MenuButtonPopup);
    }
  }
  // Action() finds only what the loop above has entered in actions_, so the connections have to
  // follow it.
  connect(Action(ID_ADD_PICTURES), &QAction::triggered, this, [this] { OnAddPictures(); });
  connect(Action(ID_ADD_FOLDER), &QAction::triggered, this, [this] { OnAddFolder(); });
  connect(Action(ID_REMOVE_PICTURES), &QAction::triggered, this, [this] { OnRemovePictures(); });
  connect(Action(ID_PRINT_BATCH), &QAction::triggered, this, [this] { OnPrintBatch(); });
  connect(Action(ID_SAVE_BATCH), &QAction::triggered, this, [this] { OnConvertAll(); });
  connect(Action(ID_SELECT_ALL), &QAction::triggered, this, [this] { OnSelectAll(); });
  connect(Action(ID_DESELECT_ALL), &QAction::triggered, this, [this] { OnDeselectAll(); });
  layout->addWidget(toolBar_);

  list_ = new QTableWidget(0, 5, this);
  list_->setObjectName("BatchList");
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list_->setShowGrid(true);
  list_->verticalHeader()->hide();
  for (int c = 0; c < 5; ++c) {
    list_->setHorizontalHeaderItem(c, new QTableWidgetItem(BatchText(LoadString(kBatchColumns[c].heading))));
    list_->setColumnWidth(c, kBatchColumns[c].width);
  }
  // An item view gets its mouse events at the viewport, so the filter is installed there and not
  // on the list.
  list_->viewport()->installEventFilter(this);
  connect(list_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { OnSelectionChanged(); });
  layout->addWidget(list_);
}

CBatchView::~CBatchView() = default;

// Null before the first run, so a caller has to test the result.
CBatchProcessDlg* CBatchView::ProcessDlg() const { return process_.data(); }

// A search through a handful of entries; an id that was not entered gives null.
QAction* CBatchView::Action(unsigned id) const {
  for (const auto& [key, action] : actions_)
    if (key == id) return action;
  return nullptr;
}

bool CBatchView::eventFilter(QObject* watched, QEvent* event) {
  // A click that leaves no row selected clears the task panel, once the list has dealt
  // with the click.
  if (watched == list_->viewport() && event->type() == QEvent::MouseButtonRelease) {
    // The queued call runs after the list has handled the release, when the selection is final.
    // The event itself is passed on below.
    QMetaObject::invokeMethod(
        this,
        [this] {
          if (SelectedRows().empty()) ResetTaskPanel();
        },
        Qt::QueuedConnection);
  }
  return QWidget::eventFilter(watched, event);
}

// Sorted, because the selection model need not return rows in table order. Callers rely on this:
// front() is the topmost selected row, and removal walks the result backwards.
std::vector<int> CBatchView::SelectedRows() const {
  std::vector<int> rows;
  for (const QModelIndex& index : list_->selectionModel()->selectedRows()) rows.push_back(index.row());
  std::sort(rows.begin(), rows.end());
  return rows;
}

// Copies the panels' present state into the job as defaults for pictures added next; items already
// in the list keep theirs. The width and height fetched here are replaced by AddPicture.
void CBatchView::PullSettings() {
  CPosterSizeDlg& size = frame_->PosterSize();
  std::tie(job_.m_width, job_.m_height) = size.GetPosterSizeCm();
  job_.m_interpolation = frame_->ResizeMethod().GetMethodCode();
  job_.m_bySheets = size.InSheetMode();
  job_.m_unit = size.Unit();
  job_.m_keepAspect = size.KeepRatioBox()->isChecked();
}

void CBatchView::RefreshPageLayout() { job_.m_pageLayout = frame_->PageSetup().GetPageInfo(true); }

void CBatchView::OnAddPictures() {
  SettingsStore& store = SettingsStore::Instance();
  // The folder of the last added pictures comes first, the default folder only when none is
  // stored.
  std::string folder = ReadSetting(store, "OpenFilePath");
  if (folder.empty()) folder = ReadSetting(store, "DefaultPath");
  CPreviewFileDialog dialog(this, BatchText(folder), "Picture Files (*.jpg *.gif *.bmp *.png *.tiff);;All Files (*)",
                            true);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  std::vector<std::string> files;
  for (const QString& file : dialog.selectedFiles()) files.push_back(file.toStdString());
  AddChosenPictures(files);
}

// The folder of the first file is stored for the next file dialog, even when no file turns out to
// be a picture. Refused files are collected by the job and reported together at the end.
void CBatchView::AddChosenPictures(const std::vector<std::string>& files) {
  if (files.empty()) return;
  WriteSetting(SettingsStore::Instance(), "OpenFilePath", GetFolderOfPath(files.front()));
  PullSettings();
  RefreshPageLayout();
  for (const std::string& file : files)
    if (job_.AddPicture(file)) AppendRow(job_.Items().size() - 1);
  TellDamagedFiles();
}

void CBatchView::TellDamagedFiles() {
  // The Take calls empty the job's lists, so a file is reported once and does not turn up again
  // after the next addition.
  for (const auto& [why, files] : {std::pair{IDS_DAMAGED_PICTURE, job_.TakeDamagedFiles()},
                                   std::pair{IDS_PICTURE_TOO_LARGE_TO_OPEN, job_.TakeTooLargeFiles()}}) {
    if (files.empty()) continue;
    std::string text = LoadString(why) + "\n";
    for (const std::string& file : files) text += "\n" + file;
    ShowMessage(text, MB_OK | MB_ICONWARNING);
  }
}

void CBatchView::OnAddFolder() {
  const QString folder = kv::ui::PickExistingFolder(this, BatchText(LoadString(IDS_CHOOSE_FOLDER)), QString());
  if (folder.isEmpty()) return;
  AddChosenFolder(folder.toStdString());
}

void CBatchView::AddChosenFolder(const std::string& folder) {
  PullSettings();
  CWaitDlg wait(this);
  wait.adjustSize();
  const QRect main = frame_->geometry();
  wait.move(main.left() + (main.width() - wait.width()) / 2, main.top() + (main.height() - wait.height()) / 2);
  wait.show();
  // The scan below blocks the event loop, so the box has to be painted at once or its text would
  // not appear.
  wait.repaint();
  RefreshPageLayout();
  // ScanFolder only appends, so the items from this index on are the new ones. With 3 pictures
  // before and 5 after, rows 3 and 4 are added.
  const size_t before = job_.Items().size();
  job_.ScanFolder(folder);
  for (size_t i = before; i < job_.Items().size(); ++i) AppendRow(i);
  wait.hide();
  TellDamagedFiles();
}

// The new row goes to the end of the table, so index must equal the present row count or row and
// item would no longer match.
void CBatchView::AppendRow(size_t index) {
  const BatchItem& item = job_.Items()[index];
  const int row = list_->rowCount();
  list_->insertRow(row);
  // Every cell gets its item now, because the refresh methods write through item() without testing
  // for null.
  for (int c = 0; c < 5; ++c) list_->setItem(row, c, new QTableWidgetItem);
  list_->item(row, 0)->setText(BatchText(item.path));
  list_->item(row, 1)->setText(BatchText(job_.FormatInputSize(item.pixelWidth, item.pixelHeight, EffectiveDpi(item.dpi))));
  list_->item(row, 2)->setText(BatchText(
      job_.FormatOutputSize(item.width, item.height, EffectiveDpi(item.dpi), item.pixelWidth, item.pixelHeight)));
  list_->item(row, 3)->setText(BatchText(ScalingMethodName(item.interpolation)));
  list_->item(row, 4)->setText(BatchText(job_.PageText(index)));
  list_->scrollToItem(list_->item(row, 0));
}

// Rewrites the columns for input size, output size and method; the page column is left to
// RefreshPages. In sheet mode the lengths are divided by the sheet size set in the size panel now,
// not by one stored with the picture.
void CBatchView::WriteSizeTexts(int row) {
  const BatchItem& item = job_.Items()[size_t(row)];
  const unsigned dpi = EffectiveDpi(item.dpi);
  if (item.bySheets) {
    const auto [sheetW, sheetH] = frame_->PosterSize().GetSheetSizeCm();
    list_->item(row, 1)->setText(BatchText(BatchJob::FormatInputSheets(item.pixelWidth, item.pixelHeight, sheetW, sheetH)));
    list_->item(row, 2)->setText(BatchText(BatchJob::FormatOutputSheets(item.width, item.height, sheetW, sheetH)));
  } else {
    list_->item(row, 1)->setText(BatchText(job_.FormatInputSize(item.pixelWidth, item.pixelHeight, dpi)));
    list_->item(row, 2)->setText(
        BatchText(job_.FormatOutputSize(item.width, item.height, dpi, item.pixelWidth, item.pixelHeight)));
  }
  list_->item(row, 3)->setText(BatchText(ScalingMethodName(item.interpolation)));
}

// Takes over the panel's sheet or unit mode into the item first, since WriteSizeTexts chooses the
// form of the text by it. A row outside the table, such as -1, is ignored.
void CBatchView::RefreshRow(int row) {
  if (row < 0 || row >= list_->rowCount()) return;
  job_.Item(size_t(row)).bySheets = frame_->PosterSize().InSheetMode();
  WriteSizeTexts(row);
}

// Uses the layout already in the job; after a change of the page setup RefreshAllPages has to
// fetch it first.
void CBatchView::RefreshPages(int row) {
  if (row < 0 || row >= list_->rowCount()) return;
  list_->item(row, 4)->setText(BatchText(job_.PageText(size_t(row))));
}

void CBatchView::RefreshPagesOfSelection() {
  const std::vector<int> rows = SelectedRows();
  if (!rows.empty()) RefreshPages(rows.front());
}

void CBatchView::RefreshAllPages() {
  RefreshPageLayout();
  for (int row = 0; row < list_->rowCount(); ++row) RefreshPages(row);
}

void CBatchView::SetUnit(int unit, bool refresh) {
  // The size texts are formatted with the job's unit, so it is set before the rows are rewritten.
  // Without refresh the new unit serves only texts written later.
  job_.m_unit = unit;
  if (!refresh) return;
  for (int row : SelectedRows()) {
    job_.Item(size_t(row)).unit = unit;
    WriteSizeTexts(row);
  }
}

// Writes size, method and ratio switch into each selected item. With the ratio kept, every picture
// gets a height from its own proportions, so one entry can give different sizes across a
// selection.
void CBatchView::ApplySizeToSelection(double widthCm, double heightCm, int method, bool keep) {
  const CPosterSizeDlg& size = frame_->PosterSize();
  for (int row : SelectedRows()) {
    BatchItem& item = job_.Item(size_t(row));
    double w = widthCm, h = heightCm;
    item.interpolation = method;
    item.keepAspect = keep;
    if (keep && item.pixelHeight > 0) {
      // The width leads and the height follows. For 3000 x 2000 pixels the ratio is 1.5: a width
      // of 60 gives a height of 40, and with the width box empty a height of 40 first gives 60.
      // Both lengths entered, say 60 and 10, also end as 60 x 40.
      const double ratio = double(item.pixelWidth) / item.pixelHeight;
      if (size.IsWidthEmpty()) w = h * ratio;
      h = w / ratio;
    } else if (!keep) {
      // With free proportions an empty box leaves that side of the item as it was, and only the
      // other one is stored.
      if (size.IsWidthEmpty()) item.height = h;
      else if (size.IsHeightEmpty()) item.width = w;
    }
    // A pair with a 0 in it is not stored, so no picture gets a side without length here.
    if (w != 0 && h != 0) {
      item.width = w;
      item.height = h;
    }
    RefreshRow(row);
    // The page count is worked out from the item's size, so this has to follow the assignments
    // above.
    RefreshPages(row);
  }
}

// Affects the topmost selected picture only. The pixel sides change places, so that the input size
// and the ratio used by ApplySizeToSelection fit the turned picture. Turns are counted from 0 to
// 3; a fourth one returns to 0.
void CBatchView::RotateSelected90() {
  const std::vector<int> rows = SelectedRows();
  if (rows.empty()) return;
  BatchItem& item = job_.Item(size_t(rows.front()));
  std::swap(item.pixelWidth, item.pixelHeight);
  item.quarterTurns = (item.quarterTurns + 1) % 4;
  RefreshRow(rows.front());
}

void CBatchView::RotateSelected180() {
  const std::vector<int> rows = SelectedRows();
  if (rows.empty()) return;
  BatchItem& item = job_.Item(size_t(rows.front()));
  // Half a turn leaves both sides as they are, so no cell needs rewriting; 3 quarter turns become
  // 5 % 4 = 1.
  item.quarterTurns = (item.quarterTurns + 2) % 4;
}

void CBatchView::SetSkippedSheetsOfShown(const std::vector<std::pair<int, int>>& skipped) {
  const std::vector<int> rows = SelectedRows();
  // Skipped sheets belong to one picture's grid, so they are not spread over a selection of
  // several. The page cell is refreshed because the count leaves them out.
  if (rows.size() != 1) return;
  job_.Item(size_t(rows.front())).skippedSheets = skipped;
  RefreshPages(rows.front());
}

void CBatchView::OnRemovePictures() {
  const std::vector<int> rows = SelectedRows();
  if (rows.empty()) return;
  ResetTaskPanel();
  // Removing a row changes the selection while table and job differ in length. The flag keeps
  // OnSelectionChanged from looking up items by row numbers that do not fit during that time.
  m_bRemoving = true;
  // From the bottom up, so that the row numbers still to come stay valid; the job then drops the
  // same rows.
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) list_->removeRow(*it);
  job_.RemoveItems(rows);
  m_bRemoving = false;
}

void CBatchView::OnSelectAll() { list_->selectAll(); }

// OnSelectionChanged ignores an empty selection, so the view and the picture details are emptied
// here.
void CBatchView::OnDeselectAll() {
  list_->clearSelection();
  frame_->View().ShowNothing();
  frame_->PicProperties().ResetInfo();
}

// Puts the frame into the state without a chosen picture: nothing shown, and size and method not
// editable.
void CBatchView::ResetTaskPanel() {
  frame_->View().ShowNothing();
  frame_->PicProperties().ResetInfo();
  frame_->PosterSize().DisableControls();
  frame_->ResizeMethod().DisableControls();
}

void CBatchView::OnSelectionChanged() {
  const std::vector<int> rows = SelectedRows();
  if (rows.empty() || m_bRemoving) return;
  // A copy, so the values handed to the frame do not depend on the job's list while the panels are
  // filled.
  const BatchItem first = job_.Items()[size_t(rows.front())];
  bool sameSize = true, sameMethod = true;
  // Sizes are compared in whole hundredths, as the cells show two decimals: 64.001 and 64.009 both
  // give 6400 and count as equal.
  const auto hundredths = [](double v) { return int(v * 100); };
  // Ends early once both a different size and a different method were found, as further rows
  // cannot change the result.
  for (size_t k = 1; k < rows.size() && (sameSize || sameMethod); ++k) {
    const BatchItem& other = job_.Items()[size_t(rows[k])];
    if (hundredths(other.width) != hundredths(first.width) || hundredths(other.height) != hundredths(first.height))
      sameSize = false;
    if (other.interpolation != first.interpolation) sameMethod = false;
  }
  frame_->ShowBatchSelection(first, rows.size() > 1, sameSize, sameMethod);
}

void CBatchView::OnConvertAll() {
  // Checked before the dialog opens, so nobody chooses a folder for an empty list.
  if (job_.Items().empty()) {
    ShowMessage(IDS_NO_BATCH_PICTURES, MB_OK);
    return;
  }
  CBatchDlg dialog(this);
  if (dialog.exec() != QDialog::Accepted) return;
  RunConversion(dialog.Folder(), dialog.Format(), dialog.Policy());
}

int CBatchView::RunConversion(const std::string& folder, int format, int policy) {
  std::string out;
  // Checked here before any window appears. ConvertAll checks again, which changes nothing for a
  // folder that is ready by then.
  if (!job_.CanStartRun(folder, out)) return -1;
  if (!process_) {
    // Made on the first run; a later run keeps its log and its bar as they are. Closing
    // the window destroys it.
    process_ = new CBatchProcessDlg(this);
    process_->setAttribute(Qt::WA_DeleteOnClose);
    // One step per picture: the job calls the step function once for each one it deals with.
    process_->SetRange(0, int(job_.Items().size()));
  }
  process_->adjustSize();
  const QRect main = frame_->geometry();
  process_->move(main.left() + (main.width() - process_->width()) / 2,
                 main.top() + (main.height() - process_->height()) / 2);
  process_->show();
  process_->repaint();
  // The log window may be closed while a question of the run is open.
  const int written = job_.ConvertAll(
      out, format, policy,
      [this](const std::string& line) {
        // Tested at each call, because the window can disappear between two lines; the conversion
        // goes on without it.
        if (process_) process_->AddLogLine(line);
      },
      [this] {
        if (process_) process_->StepProgress();
      });
  if (process_) process_->SetStatus("Batch is finish...");
  return written;
}

void CBatchView::OnPrintBatch() {
  if (job_.Items().empty()) {
    ShowMessage(IDS_NO_BATCH_PICTURES, MB_OK);
    return;
  }
  frame_->View().PrintBatch();
}

}  // namespace kv::poster

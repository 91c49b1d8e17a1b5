/*
 * Builds the main window and ties its commands to the poster view, the task panel dialogs, the
 * batch list and the scanner. The actions are kept by command id in one map, and UpdateCommands
 * works out which are enabled from the view's state and the batch flag, so it has to run after
 * either changes. Settings flow from the dialogs through ApplySettingsToView into the view; a
 * batch selection flows back into the dialogs under a flag that stops the echo. Construction
 * follows a fixed order, since the theme, the title and the command states use widgets made before
 * them, and the start picture is loaded last.
 */
#include "poster/program/MainFrame.h"

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDockWidget>
#include <QEventLoop>
#include <QProgressDialog>
#include <QFileDialog>
#include <QIcon>
#include <QMenu>
#include <QScreen>
#include <QScrollArea>
#include <QSplitter>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <atomic>
#include <filesystem>
#include <thread>

#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/RegularFile.h"
#include "platform/ui/FileDialogClicks.h"
#include "platform/ShellRun.h"
#include "platform/StringTable.h"
#include "platform/ui/Shell.h"
#include "poster/PosterStrings.h"
#include "poster/Units.h"
#include "poster/program/AboutDlg.h"
#include "poster/program/BatchView.h"
#include "poster/program/ButtonIcon.h"
#include "poster/program/EdgesDlg.h"
#include "poster/program/MaravinView.h"
#include "poster/program/PageSetupDlg.h"
#include "poster/program/PicPropertiesDlg.h"
#include "poster/program/PosterSizeDlg.h"
#include "poster/program/PreviewFileDialog.h"
#include "poster/program/ResizeMethodDlg.h"
#include "poster/program/ScanDlg.h"
#include "poster/program/Scanner.h"
#include "poster/program/TaskPanel.h"

namespace kv::poster {

namespace {

// Four of the five rows in CreateTaskPanel pass this number, so it does not identify a single
// group.
constexpr int kGroupNormal = 1108;
constexpr int kGroupPosterSize = 176;
// In pixels. The panel's horizontal scroll bar is switched off, so a dialog wider than this would
// be cut off at the right with no way to scroll to the rest.
constexpr int kTaskPanelWidth = 300;

// The tool bar's buttons in order (the dead "Interface" button is left out).
constexpr unsigned kToolBarCommands[] = {ID_FILE_OPEN, ID_FILE_SAVE,    ID_SCAN,  ID_ROTATE_90, ID_ROTATE_180,
                                         ID_PREVIEW,   ID_PRINT_POSTER, ID_BATCH, ID_APP_ABOUT, ID_HELP};
// The theme menu: command and table index.
constexpr std::pair<unsigned, int> kThemeCommands[] = {
    {ID_THEME_OFFICE2000, 0},        {ID_THEME_OFFICE2003, 1},       {ID_THEME_OFFICEXP, 2},
    {ID_THEME_OFFICE2000_PLAIN, 3},  {ID_THEME_OFFICEXP_PLAIN, 4},   {ID_THEME_OFFICE2003_PLAIN, 5},
    {ID_THEME_WINXP_PLAIN, 6},       {ID_THEME_SLIDER, 7},           {ID_THEME_STANDARD, 8},
};

SettingsStore& Store() { return SettingsStore::Instance(); }

}  // namespace

std::string ApplicationName() { return std::string(kProductTitle) + " " + kVersionLabel; }

// Opens the file instead of merely looking for it, so a file without read permission is refused
// too. An empty path and a directory are sorted out first; is_directory takes an error code, so a
// path that cannot be examined throws nothing and goes on to the open attempt. Whether the content
// is a picture shows later, in LoadPicture.
bool CanReadStartPicture(const std::string& path) {
  std::error_code ec;
  if (path.empty() || fs::is_directory(path, ec)) return false;
  kv::RegularFileStream probe(path);
  return bool(probe);
}

CMainFrame::CMainFrame(const std::string& startPicture)
    : m_scanner(std::make_unique<CScanner>()), m_startPicture(startPicture) {
  // Closing hides the window and leaves the object alive, so its owner decides when it is
  // destroyed.
  setAttribute(Qt::WA_DeleteOnClose, false);
  CreateToolBar();

  auto* splitter = new QSplitter(Qt::Horizontal, this);
  splitter->setChildrenCollapsible(false);
  splitter->setHandleWidth(1);
  // The task panel scrolls when its groups are taller than the window.
  auto* panelScroller = new QScrollArea(splitter);
  panelScroller->setFrameShape(QFrame::NoFrame);
  panelScroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The panel takes the scroll area's width and may grow in height beyond it, which is what brings
  // up the vertical scroll bar.
  panelScroller->setWidgetResizable(true);
  panelScroller->setFixedWidth(kTaskPanelWidth);
  m_wndTaskPanel = new CTaskPanel(panelScroller);
  panelScroller->setWidget(m_wndTaskPanel);
  m_view = new CMaravinView(this, splitter);
  splitter->addWidget(panelScroller);
  splitter->addWidget(m_view);
  // A fixed splitter: the bar cannot be moved.
  splitter->handle(1)->setEnabled(false);
  setCentralWidget(splitter);
  CreateTaskPanel();

  // Comes after CreateToolBar, because the menu ends with the customise action that was put into
  // m_actions there.
  CreateThemeMenu();
  // Index 8 is the ID_THEME_STANDARD row of kThemeCommands. m_nThemeIndex already starts at 8, but
  // the panel's theme, the tool bar's style sheet and the menu's check mark are set by this call.
  ApplyThemeByIndex(8);
  resize(800, 600);
  OnUpdateFrameTitle();
  UpdateCommands();
  if (startPicture.empty()) return;
  // From here on the title names the picture shown: none when this one was refused.
  const bool shown = m_view->LoadPicture(startPicture, true);
  // Emptied after the attempt, because a refused picture makes the view update the title while
  // this name is still set, and the title would go on showing it. That is also why the title is
  // written once more on refusal; a successful load has set it already.
  m_startPicture.clear();
  if (!shown) OnUpdateFrameTitle();
}

// Defined here because the header merely declares CScanner, and unique_ptr needs the complete type
// to delete it.
CMainFrame::~CMainFrame() = default;

// Files each button's action in m_actions under its command id. The connections below index the
// map with operator[], which would insert a null action for an id that is not in kToolBarCommands;
// an id taken out of that table must therefore lose its connection as well.
void CMainFrame::CreateToolBar() {
  m_toolBar = new QToolBar("Standard", this);
  m_toolBar->setObjectName("Standard");
  m_toolBar->setMovable(false);
  m_toolBar->setFloatable(false);
  m_toolBar->setIconSize(QSize(32, 32));
  m_toolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  addToolBar(Qt::TopToolBarArea, m_toolBar);
  for (unsigned id : kToolBarCommands) {
    QAction* action = m_toolBar->addAction(ButtonIcon(id), QString::fromStdString(CommandCaption(id)));
    action->setToolTip(QString::fromStdString(CommandCaption(id)));
    action->setStatusTip(QString::fromStdString(CommandDescription(id)));
    m_actions[id] = action;
  }
  connect(m_actions[ID_FILE_OPEN], &QAction::triggered, this, [this] { OnFileOpen(); });
  connect(m_actions[ID_FILE_SAVE], &QAction::triggered, this, [this] { OnFileSave(); });
  connect(m_actions[ID_ROTATE_90], &QAction::triggered, this, [this] { m_view->Rotate90(); });
  connect(m_actions[ID_ROTATE_180], &QAction::triggered, this, [this] { m_view->Rotate180(); });
  connect(m_actions[ID_APP_ABOUT], &QAction::triggered, this, [this] { OnAbout(); });
  connect(m_actions[ID_HELP], &QAction::triggered, this, [this] { OnHelp(); });
  connect(m_actions[ID_PRINT_POSTER], &QAction::triggered, this, [this] { m_view->PrintPoster(); });
  connect(m_actions[ID_PREVIEW], &QAction::triggered, this, [this] { OnPreview(); });
  connect(m_actions[ID_BATCH], &QAction::triggered, this, [this] { OnBatch(); });
  connect(m_actions[ID_SCAN], &QAction::triggered, this, [this] { OnScan(); });
  // This command has no button. Its action is made here so that it is in the map when
  // CreateThemeMenu appends it.
  auto* customize = new QAction(QString::fromStdString(CommandCaption(ID_CUSTOMIZE)), this);
  connect(customize, &QAction::triggered, this, [this] { OnCustomize(); });
  m_actions[ID_CUSTOMIZE] = customize;
}

void CMainFrame::CreateTaskPanel() {
  const auto text = [](unsigned id) { return QString::fromStdString(LoadString(id)); };
  m_dlgPicProperties = new CPicPropertiesDlg(this, m_wndTaskPanel);
  m_dlgPosterSize = new CPosterSizeDlg(this, m_wndTaskPanel);
  m_dlgEdges = new CEdgesDlg(this, m_wndTaskPanel);
  m_dlgResizeMethod = new CResizeMethodDlg(this, m_wndTaskPanel);
  // Made last: ApplySettingsToView returns while m_dlgPageSetup is null, so whatever the other
  // dialogs report during their construction stops there instead of asking a page dialog that does
  // not exist yet.
  m_dlgPageSetup = new CPageSetupDlg(this, m_wndTaskPanel);

  // The order of these rows is the order of the groups in the panel, which differs from the order
  // in which the dialogs are made above.
  const struct {
    int group;
    unsigned caption;
    CTaskPanelDlg* dialog;
  } rows[] = {
      {kGroupNormal, IDS_GROUP_PICTURE, m_dlgPicProperties},  {kGroupPosterSize, IDS_GROUP_POSTER_SIZE, m_dlgPosterSize},
      {kGroupNormal, IDS_GROUP_PAGE_OPTIONS, m_dlgPageSetup}, {kGroupNormal, IDS_GROUP_GLUE_EDGES, m_dlgEdges},
      {kGroupNormal, IDS_GROUP_SCALING, m_dlgResizeMethod},
  };
  for (const auto& row : rows) {
    TaskPanelGroup* group = m_wndTaskPanel->AddGroup(row.group, text(row.caption));
    group->SetDialog(row.dialog);
    row.dialog->SetHostItem(group);
    // The id of a link's text doubles as the id of the link, which is how Item() and
    // OnTaskPanelNotify recognise it later.
    if (row.dialog == m_dlgPosterSize)
      group->AddLink(IDS_CROP_LINK, text(IDS_CROP_LINK), false)->setIcon(ButtonIcon(IDS_CROP_LINK));
    if (row.dialog == m_dlgPageSetup)
      group->AddLink(IDS_EDIT_PAGE, text(IDS_EDIT_PAGE), true)->setIcon(ButtonIcon(IDS_EDIT_PAGE));
  }
  m_wndTaskPanel->SetItemClickHandler([this](int item) { OnTaskPanelNotify(item); });
  // No picture is loaded at this point; the view enables the dialogs once it has one.
  m_dlgPageSetup->EnableTaskDialogs(false);
}

void CMainFrame::CreateBatchPane() {
  m_batchPane = new QDockWidget(QString::fromStdString(LoadString(IDS_BATCH_PANE)), this);
  m_batchPane->setObjectName("BatchPane");
  m_batchView = new CBatchView(this, m_batchPane);
  m_batchPane->setWidget(m_batchView);
  // Hidden from the start, because BatchView() can build the pane as well, without batch mode
  // being switched on.
  m_batchPane->hide();
  addDockWidget(Qt::BottomDockWidgetArea, m_batchPane);
  // Only the user's closing of the pane ends batch mode; the preview merely hides it.
  m_batchPane->installEventFilter(this);
}

QDockWidget* CMainFrame::BatchPane() {
  if (!m_batchPane) CreateBatchPane();
  return m_batchPane;
}

CBatchView& CMainFrame::BatchView() {
  if (!m_batchView) CreateBatchPane();
  return *m_batchView;
}

void CMainFrame::CreateThemeMenu() {
  m_themeMenu = new QMenu(this);
  m_themeGroup = new QActionGroup(this);
  m_themeGroup->setExclusive(true);
  for (const auto& [id, index] : kThemeCommands) {
    QAction* action = m_themeMenu->addAction(QString::fromStdString(LoadString(id)));
    action->setCheckable(true);
    m_themeGroup->addAction(action);
    // The index is copied into the closure, since the loop's bindings are gone by the time the
    // action is triggered.
    connect(action, &QAction::triggered, this, [this, i = index] { ApplyThemeByIndex(i); });
    m_actions[id] = action;
  }
  m_themeMenu->addSeparator();
  m_themeMenu->addAction(m_actions[ID_CUSTOMIZE]);
}

QMenu* CMainFrame::createPopupMenu() {
  // The tool bar's context menu offers the themes and the customisation.
  auto* menu = new QMenu(this);
  // The actions are shared with m_themeMenu, so the check marks agree in both. The menu itself has
  // to be new at each call: Qt deletes the one it is given after it closes, and m_themeMenu must
  // survive.
  for (QAction* action : m_themeMenu->actions()) menu->addAction(action);
  return menu;
}

// Null for an id without an action. find() keeps the lookup from adding an empty entry to the map.
QAction* CMainFrame::Action(unsigned id) const {
  const auto it = m_actions.find(id);
  return it == m_actions.end() ? nullptr : it->second;
}

QWidget* CMainFrame::GetTaskDialog(int kind) const {
  switch (kind) {
    case 0: return m_dlgPosterSize;
    case 1: return m_dlgPageSetup;
    case 2: return m_dlgResizeMethod;
    case 3: return m_dlgPicProperties;
    case 4: return m_dlgEdges;
    default: return nullptr;
  }
}

void CMainFrame::ApplySettingsToView(bool updateBatch) {
  // Dialogs report changes while the frame is still being built.
  if (!m_dlgPageSetup || !m_view) return;
  PosterPageSettings settings = m_dlgPageSetup->GetPageInfo(true);
  // In batch mode a change also goes to the selected entries, unless the selection itself is
  // filling the dialogs: then the values come from the entry and must not be written back.
  // m_batchView is tested directly, because BatchView() would build the pane.
  if (m_bBatchMode && updateBatch && m_batchView && !m_bShowingBatchSelection)
    m_batchView->ApplySizeToSelection(settings.posterWidth, settings.posterHeight, settings.resizeMethod,
                                      m_dlgPosterSize->KeepRatioBox()->isChecked());
  // Has to be last, as the settings are moved from and no longer usable afterwards.
  m_view->SetPageSettings(std::move(settings));
}

void CMainFrame::SetBatchUnit(int unit) {
  if (m_bBatchMode && m_batchView) m_batchView->SetUnit(unit, true);
}

// The view passes false when its preview opens and EndPrinting passes true. In batch mode the pane
// is shown in both cases, so a caller that wants it hidden must hide it after this call, as
// OnPreview does.
void CMainFrame::ShowMainToolBar(bool show) {
  m_toolBar->setVisible(show);
  if (m_bBatchMode) {
    m_batchPane->show();
    m_batchPane->setFocus();
  }
}

void CMainFrame::OnBatch() {
  if (m_view->InPreview()) return;
  m_bBatchMode = true;
  // Batch mode implies that the pane exists: ShowMainToolBar, OnPreview and OpenChosenFile use
  // m_batchPane without a null test while the flag is on.
  BatchPane()->show();
  m_batchPane->raise();
  UpdateCommands();
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_batchPane && event->type() == QEvent::Close) {
    // The pane's close box leaves batch mode as "Öffnen" does: after the same question.
    if (m_bBatchMode && !m_bClosingBatchPane && ShowMessage(IDS_LEAVE_BATCH, MB_OKCANCEL) != IDOK) {
      // Ignoring the event refuses the close, and returning true keeps the dock widget from
      // handling it after all.
      event->ignore();
      return true;
    }
    // Cleared before the picture is dropped and the commands are updated, because the scan command
    // is enabled again only with this flag off.
    m_bBatchMode = false;
    // No entry chosen, or several: no picture of the list stays behind the pane.
    if (m_view->NothingToShow() || m_view->MultiSelection()) m_view->ForgetPicture();
    UpdateCommands();
  }
  return QMainWindow::eventFilter(watched, event);
}

void CMainFrame::paintEvent(QPaintEvent* event) {
  QMainWindow::paintEvent(event);
  if (m_printerQueued) return;
  // Set before the timer starts and not reset, so later paints do not queue the query again.
  m_printerQueued = true;
  // Queued, so that the window's first drawing reaches the screen before the print system
  // loads. A picture shown by then has asked already, for its page.
  QTimer::singleShot(0, this, [this] { m_dlgPageSetup->AskPrinter(); });
}

void CMainFrame::OnPreview() {
  if (m_view->InPreview() || !m_view->StartPreview()) return;
  // Must follow StartPreview, which goes through ShowMainToolBar and so shows the pane again in
  // batch mode.
  if (m_bBatchMode) m_batchPane->hide();
}

// Destroys the old scanner object, so a reference taken from Scanner() before this call must not
// be used after it.
void CMainFrame::UseScanHelper(const std::string& helper) { m_scanner = std::make_unique<CScanner>(helper); }

void CMainFrame::OnScan() {
  if (!m_scanner->InitSession()) {
    ShowMessage(IDS_NO_SCANNER, MB_OK);
    return;
  }
  const std::vector<ScanDevice> devices = m_scanner->Devices();
  if (devices.empty()) {
    ShowMessage("Es wurde kein Scanner gefunden.", MB_OK);
    return;
  }
  CScanDlg dialog(this, *m_scanner, devices);
  if (dialog.exec() != QDialog::Accepted) return;
  ScanWith(dialog.Request());
}

// Runs the scan on a thread of its own while a local event loop keeps the window alive.
// InitSession is called here as well as in OnScan, because this method is public and can be
// reached without the dialog.
bool CMainFrame::ScanWith(const ScanRequest& request) {
  if (!m_scanner->InitSession()) {
    ShowMessage(IDS_NO_SCANNER, MB_OK);
    return false;
  }
  QProgressDialog progress("Scannen...", "Abbrechen", 0, 100, this);
  progress.setWindowModality(Qt::WindowModal);
  // Left on, these two would make the progress window reset and hide itself at 100 while more
  // pages may still be coming.
  progress.setAutoClose(false);
  progress.setAutoReset(false);
  progress.setMinimumDuration(0);
  progress.show();
  // Written by the user-interface thread and handed to the reader, hence atomic. Cancelling merely
  // sets the flag; the loop goes on until Acquire returns, so the thread is not left running.
  std::atomic<bool> cancel{false};
  connect(&progress, &QProgressDialog::canceled, this, [&cancel] { cancel = true; });
  // The pages are read off the user-interface thread; each one reaches the view through
  // the event loop, in the order read, before the loop ends.
  QEventLoop loop;
  std::string error;
  // Captures the locals by reference, which holds because this function does not return before the
  // thread has been joined.
  std::thread reader([&] {
    error = m_scanner->Acquire(
        request,
        [this](const QImage& page) {
          // The page is copied into the closure, as the reference it came by may not outlive the
          // callback. The view's widgets may be touched on the user-interface thread only, so the
          // load is queued there.
          QMetaObject::invokeMethod(this, [this, page] { m_view->LoadPictureFromScan(page); }, Qt::QueuedConnection);
        },
        [&progress](int percent) {
          QMetaObject::invokeMethod(&progress, [&progress, percent] { progress.setValue(percent); },
                                    Qt::QueuedConnection);
        },
        cancel);
    // Queued behind the pages already posted from this thread, so those are delivered first. A
    // direct quit() could also arrive before exec() has started and be lost.
    QMetaObject::invokeMethod(&loop, [&loop] { loop.quit(); }, Qt::QueuedConnection);
  });
  loop.exec();
  // The thread writes `error`, so it may be read only after the join.
  reader.join();
  progress.hide();
  if (error.empty()) return true;
  ShowMessage(error, MB_OK);
  return false;
}

void CMainFrame::ShowBatchSelection(const BatchItem& item, bool several, bool sameSize, bool sameMethod) {
  if (several) {
    m_view->ShowMultiSelection();
    m_dlgPicProperties->ClearInfo();
    // The shared size and method of the selection stay editable.
    m_dlgPosterSize->EnableControls(true);
    m_dlgResizeMethod->EnableControls(true);
    // What the selection shares is shown, what differs is blank.
    m_bShowingBatchSelection = true;
    // `item` stands for the whole selection here; its size and method are used only where the
    // flags say the entries agree.
    if (sameSize) m_dlgPosterSize->SetPosterSize(item.width, item.height, item.unit, item.keepAspect != 0, false);
    else m_dlgPosterSize->ClearSize(true);
    if (sameMethod) m_dlgResizeMethod->SelectMethod(item.interpolation);
    else m_dlgResizeMethod->ShowBlankEntry(true);
    m_bShowingBatchSelection = false;
    return;
  }
  // Loading the picture rewrites the size boxes; that must not flow back into the entry.
  m_bShowingBatchSelection = true;
  // Chosen before the load, because LoadPicture ends by reading the page settings, the method
  // among them, out of the dialogs.
  m_dlgResizeMethod->SelectMethod(item.interpolation);
  if (!m_view->LoadPicture(item.path, &item.skippedSheets, true, item.quarterTurns)) {
    // Refused now: the view shows no picture, and the panel none of the entry's.
    m_bShowingBatchSelection = false;
    return;
  }
  // A negative size is raised to 0 before the conversion: -1 would otherwise turn into
  // 18446744073709551615.
  m_dlgPicProperties->SetPictureInfo(uint64_t(std::max<int64_t>(item.fileSize, 0)), item.pixelWidth,
                                     item.pixelHeight, item.pixelFormat, EffectiveDpi(item.dpi));
  // The entry's own size goes in after the load, which has just given the size dialog the
  // picture's ratio.
  m_dlgPosterSize->SetSheetsMode(item.bySheets);
  m_dlgPosterSize->SetPosterSize(item.width, item.height, item.unit, item.keepAspect != 0, true);
  m_bShowingBatchSelection = false;
}

void CMainFrame::SetCropLinkCaption(int itemId, const QString& text) {
  if (QToolButton* item = m_wndTaskPanel->Item(itemId)) item->setText(text);
}

void CMainFrame::EnableCropLink(int itemId, bool enable) {
  if (QToolButton* item = m_wndTaskPanel->Item(itemId)) item->setEnabled(enable);
}

// The view also fills its status strip with this colour. Without a group holding the crop link,
// the theme's general group colour is used.
QColor CMainFrame::GetCropLinkColor() const {
  if (TaskPanelGroup* group = m_wndTaskPanel->GroupOfItem(IDS_CROP_LINK)) return group->ClientColor();
  return m_wndTaskPanel->Theme().GroupClient();
}

void CMainFrame::OnUpdateFrameTitle() {
  std::string title = ApplicationName();
  // Until a picture loads, the title names the one the program was started with.
  const std::string& path = m_view && m_view->PictureLoaded() ? m_view->PicturePath() : m_startPicture;
  if (!path.empty()) title += " - " + path;
  setWindowTitle(QString::fromStdString(title));
}

void CMainFrame::UpdateCommands() {
  if (!m_view) return;
  const bool shown = m_view->HasPicture() && !m_view->NothingToShow();
  // Without a picture the printer is not asked yet: the window comes first.
  const bool printer = shown && !m_dlgPageSetup->NoPrinter();
  m_actions[ID_FILE_SAVE]->setEnabled(shown && !m_view->InPreview());
  m_actions[ID_SCAN]->setEnabled(!m_view->InPreview() && !m_bBatchMode);
  m_actions[ID_BATCH]->setEnabled(!m_view->InPreview());
  m_actions[ID_ROTATE_90]->setEnabled(shown && !m_view->MultiSelection());
  m_actions[ID_ROTATE_180]->setEnabled(shown && !m_view->MultiSelection());
  // Stays enabled while the preview is open; OnPreview ignores the command then.
  m_actions[ID_PREVIEW]->setEnabled(shown && printer);
  m_actions[ID_PRINT_POSTER]->setEnabled(shown && !m_view->InPreview() && printer);
  // The preview covers the poster view: no crop is offered until it ends, nor while the
  // view shows no picture of its own.
  if (m_view->HasPicture()) EnableCropLink(IDS_CROP_LINK, shown && !m_view->MultiSelection() && !m_view->InPreview());
  // Nor a page setup: the preview shows the sheets it was started with, which are what its
  // "Drucken" prints.
  if (QToolButton* pageSetup = m_wndTaskPanel->Item(IDS_EDIT_PAGE)) pageSetup->setEnabled(!m_view->InPreview());
}

int CMainFrame::ApplyStoredPlacement() {
  const int state = ReadWindowState(Store());
  const WindowRect rect = ReadWindowPosition(Store());
  move(rect.left, rect.top);
  // A stored rectangle with no extent, or with its edges swapped, still gives a window of at least
  // one pixel each way. The state is returned rather than applied.
  resize(std::max(rect.right - rect.left, 1), std::max(rect.bottom - rect.top, 1));
  return state;
}

void CMainFrame::closeEvent(QCloseEvent* event) {
  // Closing during the preview ends only the preview.
  if (m_view->InPreview()) {
    m_view->ClosePreview();
    event->ignore();
    return;
  }
  const QRect frame = frameGeometry();
  // The right and bottom edges are the frame's corner plus the size without the frame, because
  // ApplyStoredPlacement hands the differences to resize(), which leaves the frame out. A corner
  // at 50 and a width of 800 are stored as 50 and 850, and come back as 800.
  WriteWindowPosition(Store(), {frame.left(), frame.top(), frame.left() + width(), frame.top() + height()});
  // The numbers are those of the Windows show commands: 3 maximised, 2 minimised, 1 normal.
  WriteWindowState(Store(), isMaximized() ? 3 : isMinimized() ? 2 : 1);
  m_dlgPageSetup->SaveSettings();
  event->accept();
}

void CMainFrame::OnFileOpen() {
  if (m_bBatchMode && ShowMessage(IDS_LEAVE_BATCH, MB_OKCANCEL) != IDOK) return;
  // The folder last opened from comes first, then the default path, then the user's pictures
  // folder.
  std::string folder = ReadSetting(Store(), "OpenFilePath");
  if (folder.empty()) folder = ReadSetting(Store(), "DefaultPath");
  if (folder.empty()) folder = kv::UserFolder(kv::UserFolderKind::kPictures);
  CPreviewFileDialog dialog(this, QString::fromStdString(folder),
                            "Picture Files (*.jpg *.gif *.bmp *.png *.tiff);;All Files (*)", false);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  OpenChosenFile(dialog.selectedFiles().first().toStdString());
}

bool CMainFrame::OpenChosenFile(const std::string& path) {
  // Stored before the load, so the folder is remembered even when the picture is refused.
  WriteSetting(Store(), "OpenFilePath", GetFolderOfPath(path));
  if (m_bBatchMode) {
    m_bClosingBatchPane = true;
    // close() runs eventFilter before it returns, so batch mode is off by the time the picture is
    // loaded. The flag around it suppresses a second question, as OnFileOpen has asked already.
    m_batchPane->close();
    m_bClosingBatchPane = false;
  }
  return m_view->LoadPicture(path, true);
}

void CMainFrame::OnFileSave() {
  std::string folder = ReadSetting(Store(), "SaveFilePath");
  if (folder.empty()) folder = ReadSetting(Store(), "DefaultPath");
  if (folder.empty()) folder = kv::UserFolder(kv::UserFolderKind::kPictures);
  static const char* const kFilters[] = {"JPEG Files (*.jpg)", "BMP Files (*.bmp)", "PNG Files (*.png)",
                                         "GIF Files (*.gif)", "TIFF Files (*.tiff)"};
  QString all;
  for (const char* filter : kFilters) all += QString(all.isEmpty() ? "" : ";;") + filter;
  QFileDialog dialog(this, QString(), ExistingStartFolder(QString::fromStdString(folder)), all);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  // The overwrite question comes once the final name is known.
  dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  kv::ui::PassOnInputAroundTheCompleter(dialog);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  // Counts from 1 in the order of kFilters, so PNG gives 3; 0 means that no filter matched.
  int index = 0;
  for (int i = 0; i < 5; ++i)
    if (dialog.selectedNameFilter() == kFilters[i]) index = i + 1;
  SaveChosenFile(dialog.selectedFiles().front().toStdString(), index);
}

bool CMainFrame::SaveChosenFile(const std::string& path, int filterIndex) {
  WriteSetting(Store(), "SaveFilePath", GetFolderOfPath(path));
  const fs::path chosen(path);
  const std::string name = chosen.filename().string();
  // Only the last dot counts: "a.b.png" gives the stem "a.b" and the typed extension "png". A name
  // without a dot is all stem, with an empty typed extension.
  const size_t dot = name.rfind('.');
  const std::string typed = dot == std::string::npos ? std::string() : name.substr(dot + 1);
  const std::string extension = ExtensionForFilter(typed, filterIndex);
  const std::string stem = dot == std::string::npos ? name : name.substr(0, dot);
  const std::string target = (chosen.parent_path() / (stem + "." + extension)).string();

  std::error_code ec;
  // Asks about the final name, which can differ from the typed one in its extension. MB_DEFBUTTON2
  // makes "No" the default answer.
  if (fs::exists(target, ec)) {
    std::string question = LoadString(IDS_REPLACE_FILE);
    // The text must contain "%s": without it find() returns npos and replace() throws
    // std::out_of_range.
    question.replace(question.find("%s"), 2, target);
    if (ShowMessage(question, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES) return false;
  }
  if (m_view->SavePicture(target, extension)) return true;
  ShowMessage(IDS_CANNOT_SAVE, MB_OK);
  return false;
}

void CMainFrame::OnAbout() {
  CAboutDlg about(this);
  about.exec();
}

void CMainFrame::OnHelp() {
  const fs::path page = ProgramFolder() / "tessaly.html";
  std::error_code ec;
  if (!fs::exists(page, ec)) {
    ShowMessage(IDS_HELP_MISSING, MB_OK);
    return;
  }
  OpenDocumentOnDesktop(page.string(), [page](int result) {
    // Results up to 32 are errors, as with the Windows ShellExecute call. The path is captured by
    // value, so the callback does not depend on this function's locals.
    if (result <= 32)
      ShowMessage(LoadString(IDS_HELP_MISSING) + " Es ist kein Programm zum Anzeigen von HTML-Seiten eingerichtet. Die Hilfe liegt in:\n" + page.string(),
                  MB_OK | MB_ICONINFORMATION);
  });
}

void CMainFrame::OnCustomize() {
  // A small sheet that shows and hides the tool bar's buttons.
  QDialog dialog(this);
  dialog.setWindowTitle(QString::fromStdString(LoadString(IDS_CUSTOMIZE_TITLE)));
  auto* layout = new QVBoxLayout(&dialog);
  std::vector<std::pair<QCheckBox*, QAction*>> boxes;
  for (unsigned id : kToolBarCommands) {
    auto* box = new QCheckBox(QString::fromStdString(CommandCaption(id)), &dialog);
    box->setChecked(m_actions[id]->isVisible());
    layout->addWidget(box);
    boxes.emplace_back(box, m_actions[id]);
  }
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  if (dialog.exec() != QDialog::Accepted) return;
  // Applied after OK alone, so Cancel leaves the tool bar as it was.
  for (const auto& [box, action] : boxes) action->setVisible(box->isChecked());
}

void CMainFrame::OnTaskPanelNotify(int itemId) {
  if (itemId == IDS_EDIT_PAGE) m_dlgPageSetup->OnPageSetup();
  if (itemId == IDS_CROP_LINK) {
    QToolButton* link = m_wndTaskPanel->Item(IDS_CROP_LINK);
    // One link serves two commands and its caption is the state that tells them apart. The view
    // sets that caption through SetCropLinkCaption, so both sides must use the same string.
    if (link && link->text() == QString::fromStdString(LoadString(IDS_RESET_CROP))) m_view->ResetCrop();
    else m_view->SetCropMode(true, true);
  }
}

void CMainFrame::ApplyThemeByIndex(int index) {
  auto theme = MakeTaskPanelTheme(index);
  // An index without a theme leaves everything as it is, the stored index included.
  if (!theme) return;
  m_nThemeIndex = index;
  m_wndTaskPanel->SetTheme(std::move(theme));
  m_toolBar->setStyleSheet(ToolBarStyleSheet(index));
  // The exclusive group clears the previous check mark. setChecked() does not emit triggered, so
  // this does not call back into ApplyThemeByIndex.
  for (const auto& [id, i] : kThemeCommands)
    if (i == index && m_actions.count(id)) m_actions[id]->setChecked(true);
  for (QWidget* dialog : {GetTaskDialog(0), GetTaskDialog(1), GetTaskDialog(2), GetTaskDialog(3), GetTaskDialog(4)})
    if (dialog) dialog->update();
  update();
  if (m_view) m_view->update();
}

}  // namespace kv::poster

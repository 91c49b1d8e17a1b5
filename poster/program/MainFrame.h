#pragma once
// The poster program's main window: one tool bar, the task panel with the five settings
// dialogs beside the poster view, and the closed batch pane. It routes the file and view
// commands and hands every settings change to the view.
#include <QMainWindow>

#include <map>
#include <memory>
#include <string>

#include "poster/PosterSettings.h"

class QAction;
class QActionGroup;
class QDockWidget;
class QMenu;
class QToolBar;

namespace kv::poster {

struct BatchItem;
class CBatchView;
class CScanner;
struct ScanRequest;
class CEdgesDlg;
class CMaravinView;
class CPageSetupDlg;
class CPicPropertiesDlg;
class CPosterSizeDlg;
class CResizeMethodDlg;
class CTaskPanel;

// "Kolvane Tessalin" and the version label.
std::string ApplicationName();
// Whether a picture named on the command line can be opened for reading at all; the
// program ends without a window when it cannot.
bool CanReadStartPicture(const std::string& path);

class CMainFrame : public QMainWindow {
 public:
  // `startPicture`: the picture named on the command line, loaded once the window is built.
  explicit CMainFrame(const std::string& startPicture = {});
  ~CMainFrame() override;

  CPosterSizeDlg& PosterSize() const { return *m_dlgPosterSize; }
  CPageSetupDlg& PageSetup() const { return *m_dlgPageSetup; }
  CEdgesDlg& Edges() const { return *m_dlgEdges; }
  CPicPropertiesDlg& PicProperties() const { return *m_dlgPicProperties; }
  CResizeMethodDlg& ResizeMethod() const { return *m_dlgResizeMethod; }
  CMaravinView& View() const { return *m_view; }
  CTaskPanel& TaskPanel() const { return *m_wndTaskPanel; }
  QToolBar* MainToolBar() const { return m_toolBar; }
  // The batch pane is built when it is first asked for, not at start.
  QDockWidget* BatchPane();
  CBatchView& BatchView();
  bool BatchMode() const { return m_bBatchMode; }

  // 0 poster size, 1 page setup, 2 scaling, 3 picture properties, 4 glue edges; else null.
  QWidget* GetTaskDialog(int kind) const;
  void ApplySettingsToView(bool updateBatch);
  // The batch list shows sizes in the poster unit; nothing while batch mode is off.
  void SetBatchUnit(int unit);
  // "Stapel": shows the batch pane and switches batch mode on; closing the pane switches
  // it off again.
  void OnBatch();
  // The batch list's selection: one picture is loaded with its settings; several show
  // "Mehrfachauswahl" and blank the settings that differ.
  void ShowBatchSelection(const BatchItem& item, bool several, bool sameSize, bool sameMethod);
  void OnPreview();
  // "Scannen": the scan dialog, then the pages read into the view.
  void OnScan();
  // Reads the pages of a request with a progress window open; each page replaces the
  // picture in the view. False, with the reason told, when the scan ended in an error.
  bool ScanWith(const ScanRequest& request);
  CScanner& Scanner() const { return *m_scanner; }
  // The scanner helper program to use (a new connection).
  void UseScanHelper(const std::string& helper);
  void ShowMainToolBar(bool show);
  void SetCropLinkCaption(int itemId, const QString& text);
  void EnableCropLink(int itemId, bool enable);
  QColor GetCropLinkColor() const;
  void OnUpdateFrameTitle();
  void UpdateCommands();

  // Window placement from "State" and "Position"; returns the show command.
  int ApplyStoredPlacement();

  void OnFileOpen();
  // The open command after its dialog: stores the folder and loads the picture.
  bool OpenChosenFile(const std::string& path);
  void OnFileSave();
  // The save command after its dialog: the name gets the filter's extension, an existing
  // file under that name is replaced only when the user agrees. True when saved.
  bool SaveChosenFile(const std::string& path, int filterIndex);
  void OnAbout();
  void OnHelp();
  void OnCustomize();
  void OnTaskPanelNotify(int itemId);

  void ApplyThemeByIndex(int index);
  int GetThemeIndex() const { return m_nThemeIndex; }
  QAction* Action(unsigned id) const;
  QMenu* ThemeMenu() const { return m_themeMenu; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  QMenu* createPopupMenu() override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  // The first drawing of the window is followed by the printer query of the page options.
  void paintEvent(QPaintEvent* event) override;

 private:
  void CreateToolBar();
  void CreateTaskPanel();
  void CreateThemeMenu();
  void CreateBatchPane();

  CTaskPanel* m_wndTaskPanel = nullptr;
  CMaravinView* m_view = nullptr;
  CPosterSizeDlg* m_dlgPosterSize = nullptr;
  CResizeMethodDlg* m_dlgResizeMethod = nullptr;
  CPicPropertiesDlg* m_dlgPicProperties = nullptr;
  CPageSetupDlg* m_dlgPageSetup = nullptr;
  CEdgesDlg* m_dlgEdges = nullptr;
  bool m_printerQueued = false;
  QDockWidget* m_batchPane = nullptr;
  CBatchView* m_batchView = nullptr;
  std::unique_ptr<CScanner> m_scanner;
  QToolBar* m_toolBar = nullptr;
  QMenu* m_themeMenu = nullptr;
  QActionGroup* m_themeGroup = nullptr;
  std::map<unsigned, QAction*> m_actions;
  int m_nThemeIndex = 8;
  bool m_bBatchMode = false;
  // Set while the program closes the batch pane itself, having asked already.
  bool m_bClosingBatchPane = false;
  std::string m_startPicture;
  // Set while a batch selection fills the dialogs: what they report then is the entry's own.
  bool m_bShowingBatchSelection = false;
};

}  // namespace kv::poster

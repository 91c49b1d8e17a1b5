#pragma once
// The batch pane: a tool bar with the batch commands over a list with one row per picture
// of the batch job. Selecting rows shows the picture and its settings in the poster view
// and the task panel; changes made there flow back into the selected pictures.
#include <QPointer>
#include <QWidget>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "poster/program/BatchJob.h"

class QAction;
class QMenu;
class QTableWidget;
class QToolBar;

namespace kv::poster {

class CBatchProcessDlg;
class CCommandRows;
class CMainFrame;

class CBatchView : public QWidget {
 public:
  CBatchView(CMainFrame* frame, QWidget* parent);
  ~CBatchView() override;

  BatchJob& Job() { return job_; }
  QTableWidget* List() const { return list_; }
  CCommandRows* ToolBar() const { return toolBar_; }
  QAction* Action(unsigned id) const;
  // The progress window of the last conversion run (null before the first).
  CBatchProcessDlg* ProcessDlg() const;

  // "Bilder hinzufügen": the open dialog, then the chosen files in the dialog's order.
  void OnAddPictures();
  void AddChosenPictures(const std::vector<std::string>& files);
  // "Ordner hinzufügen": the folder dialog, then every picture of the folder.
  void OnAddFolder();
  void AddChosenFolder(const std::string& folder);
  void OnRemovePictures();
  void OnSelectAll();
  void OnDeselectAll();
  // "Stapelauftrag speichern": the folder and format dialog, then the run.
  void OnConvertAll();
  // The run after its dialog: the number of files written, -1 when it could not start.
  int RunConversion(const std::string& folder, int format, int policy);
  void OnPrintBatch();

  // Operations of the main frame and the poster view while batch mode is on.
  void SetUnit(int unit, bool refresh);
  void ApplySizeToSelection(double widthCm, double heightCm, int method, bool keep);
  void RotateSelected90();
  void RotateSelected180();
  void RefreshPagesOfSelection();
  void RefreshAllPages();
  void RefreshRow(int row);
  void RefreshPages(int row);
  // The poster view changed the skipped sheets of the one picture it shows.
  void SetSkippedSheetsOfShown(const std::vector<std::pair<int, int>>& skipped);

  std::vector<int> SelectedRows() const;
  void PullSettings();
  void RefreshPageLayout();
  // Nothing selected: the view shows nothing and the task panel is cleared and disabled.
  void ResetTaskPanel();
  void OnSelectionChanged();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void AppendRow(size_t index);
  // Names the damaged picture files the last adding met in one message, and those too large
  // to open in another.
  void TellDamagedFiles();
  void WriteSizeTexts(int row);

  CMainFrame* frame_;
  BatchJob job_;
  CCommandRows* toolBar_ = nullptr;
  QTableWidget* list_ = nullptr;
  QMenu* folderMenu_ = nullptr;
  std::vector<std::pair<unsigned, QAction*>> actions_;
  QPointer<CBatchProcessDlg> process_;
  bool m_bRemoving = false;
};

}  // namespace kv::poster

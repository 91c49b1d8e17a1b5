#pragma once
// The page options in the task panel: printer, paper, printable size and margins in a
// display unit, the page setup of the link "Seite einrichten", and the assembly of the
// poster and page settings record that the view works with.
#include "poster/PosterPageSettings.h"
#include "poster/program/PrinterFacts.h"
#include "poster/program/TaskPanelDlg.h"

class QComboBox;
class QLabel;

namespace kv::poster {

// The page as the page setup leaves it; lengths in hundredths of a millimetre.
struct PageState {
  int marginLeft = 0, marginTop = 0, marginRight = 0, marginBottom = 0;
  int paperWidth = 0, paperHeight = 0;
};

class CPageSetupDlg : public CTaskPanelDlg {
 public:
  CPageSetupDlg(CMainFrame* frame, QWidget* parent);

  PosterPageSettings GetPageInfo(bool refresh);
  void EnableTaskDialogs(bool enable);
  void OnPageSetup();
  void OnUnitChange();
  // Takes the page a page setup ended with: texts, view and glue edges follow.
  void ApplyPageState(const PrinterFacts& printer, const PageState& page);
  // Stores orientation, paper, margins and paper size; only with a printer.
  void SaveSettings();

  // Asks the print system for the default printer and fills the texts; once. The frame
  // calls it when its window has been drawn: the query loads the print system's libraries
  // and may wait for its server. Whatever needs the printer before asks it first.
  void AskPrinter();
  bool NoPrinter() {
    AskPrinter();
    return m_bNoPrinter != 0;
  }
  // The printer with the paper and orientation the page options chose.
  const PrinterFacts& Printer() {
    AskPrinter();
    return m_printer;
  }
  QLabel* PrinterLabel() const { return printer_; }
  QLabel* PaperLabel() const { return paper_; }
  QLabel* SizeLabel() const { return size_; }
  QLabel* MarginsLabel() const { return margins_; }
  QComboBox* UnitList() const { return unit_; }

  unsigned m_nDpi = 72;

 private:
  void WriteTexts();

  QLabel* printer_;
  QLabel* paper_;
  QLabel* size_;
  QLabel* margins_;
  QComboBox* unit_;
  PosterPageSettings m_cached;
  PrinterFacts m_printer;
  PageState m_page;
  int m_nUnit = 0;
  int m_bNoPrinter = 0;
  bool m_printerAsked = false;
};

}  // namespace kv::poster

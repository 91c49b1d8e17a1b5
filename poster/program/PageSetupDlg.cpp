/*
 * Keeps the printer's paper, orientation and margins, shows them in the chosen unit, and hands
 * them to the view together with the choices of the other panels. Nothing is known about the
 * printer until AskPrinter runs, so the methods that use its data call it first, or, like
 * ApplyPageState, bring the data themselves. Printer facts and page state are whole hundredths of
 * a millimetre and become centimetres only in GetPageInfo and WriteTexts. A change made in the
 * system's page dialog goes through ApplyPageState to the view and the other panels, and
 * SaveSettings stores it for the next start.
 */
#include "poster/program/PageSetupDlg.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QMarginsF>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include <vector>

#include "platform/LittleEndian.h"
#include "platform/MessageBox.h"
#include "platform/StringTable.h"
#include "poster/PosterSettings.h"
#include "poster/PosterStrings.h"
#include "poster/Units.h"
#include "poster/program/EdgesDlg.h"
#include "poster/program/BatchView.h"
#include "poster/program/MainFrame.h"
#include "poster/program/MaravinView.h"
#include "poster/program/PicPropertiesDlg.h"
#include "poster/program/PosterSizeDlg.h"
#include "poster/program/ResizeMethodDlg.h"

namespace kv::poster {

namespace {

// A binary value of exactly `count` little-endian 32-bit numbers; false for any other length.
bool ReadNumbers(const char* name, int* out, size_t count) {
  std::vector<uint8_t> bytes;
  // The length is checked before a number is copied, so on failure `out` still holds the caller's
  // defaults.
  if (!SettingsStore::Instance().GetBinary(Hive::CurrentUser, SettingsKey(), name, bytes) || bytes.size() != count * 4)
    return false;
  for (size_t i = 0; i < count; ++i) out[i] = LeI32(bytes.data() + 4 * i);
  return true;
}

void WriteNumbers(const char* name, const std::vector<int>& numbers) {
  std::vector<uint8_t> bytes(numbers.size() * 4);
  // The cast keeps the bits of a negative number, so -1 is stored as four FF bytes and ReadNumbers
  // gets -1 back.
  for (size_t i = 0; i < numbers.size(); ++i) StoreLe32(bytes.data() + 4 * i, uint32_t(numbers[i]));
  SettingsStore::Instance().SetBinary(SettingsKey(), name, bytes);
}

int StoredInt(const char* name, int fallback) {
  uint32_t value = 0;
  return SettingsStore::Instance().GetInt(Hive::CurrentUser, SettingsKey(), name, value) ? int(value) : fallback;
}

}  // namespace

// Builds the labels empty; AskPrinter and WriteTexts fill them later, so creating the panel does
// not query the printer.
CPageSetupDlg::CPageSetupDlg(CMainFrame* frame, QWidget* parent) : CTaskPanelDlg(frame, parent) {
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(4, 4, 4, 4);
  printer_ = new QLabel(this);
  paper_ = new QLabel(this);
  size_ = new QLabel(this);
  margins_ = new QLabel(this);
  unit_ = new QComboBox(this);
  grid->addWidget(new QLabel("Drucker:", this), 0, 0);
  grid->addWidget(printer_, 0, 1);
  grid->addWidget(new QLabel("Format:", this), 1, 0);
  grid->addWidget(paper_, 1, 1);
  grid->addWidget(new QLabel("Seitengröße:", this), 2, 0);
  grid->addWidget(size_, 2, 1);
  grid->addWidget(unit_, 3, 1);
  grid->addWidget(new QLabel("Ränder:", this), 4, 0);
  grid->addWidget(margins_, 4, 1);

  // The order of the entries must match kUnits in OnUnitChange, which turns the list index into a
  // unit.
  for (unsigned id : {IDS_UNIT_CM, IDS_UNIT_MM, IDS_UNIT_INCH}) unit_->addItem(QString::fromStdString(LoadString(id)));
  unit_->setCurrentIndex(0);
  // `activated` comes only from a choice by the user, not from setCurrentIndex in code.
  connect(unit_, &QComboBox::activated, this, [this] { OnUnitChange(); });
}

void CPageSetupDlg::AskPrinter() {
  if (m_printerAsked) return;
  // Set before the query, so the stored values are read once and later calls cannot overwrite a
  // page chosen since.
  m_printerAsked = true;
  // The printer gets the stored orientation and paper; portrait A4 without stored values.
  const int orientation = StoredInt("PageOrient", 1);
  const int paper = StoredInt("PageSize", 9);
  m_printer = QueryDefaultPrinter(paper, orientation);
  m_bNoPrinter = !m_printer.available;
  int margins[4] = {0, 0, 0, 0};
  if (ReadNumbers("PageMargins", margins, 4))
    m_page.marginLeft = margins[0], m_page.marginTop = margins[1], m_page.marginRight = margins[2],
    m_page.marginBottom = margins[3];
  int paperSize[2] = {m_printer.printableWidth * 10, m_printer.printableHeight * 10};
  ReadNumbers("PageSizeMm", paperSize, 2);
  m_page.paperWidth = paperSize[0];
  m_page.paperHeight = paperSize[1];
  // Without a printer the stored margins and paper size just read are dropped for the defaults of
  // PageState.
  if (m_bNoPrinter) m_page = PageState{};
  paper_->setText(m_bNoPrinter ? "A4" : QString::fromStdString(GetPaperName(m_printer.paperCode)));
  WriteTexts();
}

// Rewrites the size, margin and printer texts from the current state. The size shown is the
// printable area, or A4 without a printer: 21000 / 1000.0 gives 21.0 cm. Margins read as
// (left;top) x (right;bottom).
void CPageSetupDlg::WriteTexts() {
  const double w = (m_bNoPrinter ? 21000 : m_printer.printableWidth) / 1000.0;
  const double h = (m_bNoPrinter ? 29700 : m_printer.printableHeight) / 1000.0;
  size_->setText(QString::fromStdString(FormatInUnit(kUnitCm, m_nUnit, w, m_nDpi, 0) + " x " +
                                        FormatInUnit(kUnitCm, m_nUnit, h, m_nDpi, 0)));
  const auto cm = [this](int hundredthsMm) { return FormatInUnit(kUnitCm, m_nUnit, hundredthsMm / 1000.0, m_nDpi, 0); };
  margins_->setText(QString::fromStdString("(" + cm(m_page.marginLeft) + ";" + cm(m_page.marginTop) + ")" + " x " + "(" +
                                           cm(m_page.marginRight) + ";" + cm(m_page.marginBottom) + ") "));
  printer_->setText(m_bNoPrinter ? QString::fromStdString(LoadString(IDS_UNKNOWN_PRINTER))
                                 : QString::fromStdString(m_printer.name));
}

// With `refresh` the settings are gathered anew from this panel and the others and kept in
// m_cached; without it the last gathered set is returned, which is still the default one if none
// was gathered before.
PosterPageSettings CPageSetupDlg::GetPageInfo(bool refresh) {
  AskPrinter();
  if (!refresh) return m_cached;
  PosterPageSettings s;
  std::tie(s.posterWidth, s.posterHeight) = Frame()->PosterSize().GetPosterSizeCm();
  s.printableWidth = m_bNoPrinter ? 21.0 : m_printer.printableWidth / 1000.0;
  s.printableHeight = m_bNoPrinter ? 29.7 : m_printer.printableHeight / 1000.0;
  s.marginLeft = m_page.marginLeft / 1000.0;
  s.marginTop = m_page.marginTop / 1000.0;
  s.marginRight = m_page.marginRight / 1000.0;
  s.marginBottom = m_page.marginBottom / 1000.0;
  s.paperName = m_bNoPrinter ? "A4" : GetPaperName(m_printer.paperCode);
  s.resizeMethod = Frame()->ResizeMethod().GetMethodCode();
  const CEdgesDlg& edges = Frame()->Edges();
  std::tie(s.glueRight, s.glueBottom) = edges.GetGlueCm();
  s.glueEdges = edges.GlueEdgesOn();
  s.guideLines = edges.GuideLinesOn();
  s.cornerNotes = edges.CornerNotesOn();
  m_cached = s;
  return s;
}

void CPageSetupDlg::EnableTaskDialogs(bool enable) {
  Frame()->PosterSize().EnableControls(enable);
  Frame()->ResizeMethod().EnableControls(enable);
  Frame()->PicProperties().EnableControls(enable);
  Frame()->Edges().EnableControls(enable);
  unit_->setEnabled(enable);
}

void CPageSetupDlg::OnUnitChange() {
  static const int kUnits[] = {kUnitCm, kUnitMm, kUnitInch};
  const int index = unit_->currentIndex();
  // An empty selection has index -1 and falls back to centimetres.
  m_nUnit = index >= 0 && index < 3 ? kUnits[index] : kUnitCm;
  AskPrinter();
  WriteTexts();
  Frame()->Edges().SetDisplayUnit(m_nUnit);
}

void CPageSetupDlg::OnPageSetup() {
  AskPrinter();
  if (m_bNoPrinter) {
    ShowMessage(IDS_NO_PRINTER);
    return;
  }
  QPrinter printer(QPrinterInfo::defaultPrinter(), QPrinter::HighResolution);
  // The margins here are the program's own, inside the printable area, which already
  // leaves out what the printer cannot print: the dialog offers them as they are, not
  // raised to the printer's own.
  printer.setFullPage(true);
  printer.setPageSize(QPageSize(QPageSize::PageSizeId(PageSizeIdForPaperCode(m_printer.paperCode))));
  printer.setPageOrientation(m_printer.orientation == 2 ? QPageLayout::Landscape : QPageLayout::Portrait);
  // The dialog works in millimetres: a stored margin of 1270 is passed as 12.7.
  printer.setPageMargins(QMarginsF(m_page.marginLeft / 100.0, m_page.marginTop / 100.0, m_page.marginRight / 100.0,
                                   m_page.marginBottom / 100.0),
                         QPageLayout::Millimeter);
  QPageSetupDialog dialog(&printer, this);
  if (dialog.exec() != QDialog::Accepted) return;
  const QPageLayout layout = printer.pageLayout();
  const QMarginsF margins = layout.margins(QPageLayout::Millimeter);
  const int orientation = layout.orientation() == QPageLayout::Landscape ? 2 : 1;
  // The printable area depends on paper and orientation, so the printer is queried again with the
  // ones just chosen.
  const PrinterFacts facts =
      QueryDefaultPrinter(PaperCodeForPageSizeId(layout.pageSize().id()), orientation);
  const QSizeF paper = layout.fullRect(QPageLayout::Millimeter).size();
  // A crop in progress starts again on the new page.
  Frame()->View().RefreshCropMode();
  // Back to hundredths of a millimetre, with fractions cut off: A4 upright, 210 x 297 mm, becomes
  // 21000 and 29700.
  ApplyPageState(facts, {int(margins.left() * 100), int(margins.top() * 100), int(margins.right() * 100),
                         int(margins.bottom() * 100), int(paper.width() * 100), int(paper.height() * 100)});
}

// Takes over a complete printer and page state and passes it on. The members are set first,
// because GetPageInfo builds the view's settings from them.
void CPageSetupDlg::ApplyPageState(const PrinterFacts& printer, const PageState& page) {
  // Keeps a later AskPrinter from replacing this state with the stored one.
  m_printerAsked = true;
  m_printer = printer;
  m_page = page;
  m_bNoPrinter = !printer.available;
  WriteTexts();
  Frame()->ApplySettingsToView(true);
  Frame()->Edges().RefreshTexts();
  if (Frame()->BatchMode()) Frame()->BatchView().RefreshAllPages();
  Frame()->PosterSize().RecomputeSheets(false);
  // The name is taken from the settings GetPageInfo gathered last, so this comes after the view's
  // update.
  paper_->setText(QString::fromStdString(m_cached.paperName));
}

void CPageSetupDlg::SaveSettings() {
  // If the panel was never used, this loads the stored values first; otherwise the members'
  // initial values would be written over them.
  AskPrinter();
  // Without a printer the page holds only defaults, so what was stored for the printer is left
  // untouched.
  if (m_bNoPrinter) return;
  SettingsStore& store = SettingsStore::Instance();
  store.SetInt(SettingsKey(), "PageOrient", uint32_t(m_printer.orientation));
  store.SetInt(SettingsKey(), "PageSize", uint32_t(m_printer.paperCode));
  WriteNumbers("PageMargins", {m_page.marginLeft, m_page.marginTop, m_page.marginRight, m_page.marginBottom});
  WriteNumbers("PageSizeMm", {m_page.paperWidth, m_page.paperHeight});
}

}  // namespace kv::poster

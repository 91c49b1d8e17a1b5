/*
 * Reads, limits and steps the widths of the right and bottom glue edges and passes changes on to
 * the poster. The box texts are the stored values, in the unit m_nUnit, and GetGlueCm converts
 * them back to centimetres. Typing, spin controls and step buttons all lead to OnEdgeChange, which
 * limits the value, has the sheets recomputed and then applies the settings to the view. It does
 * nothing while m_dRatio is 0, so that field must be set before edits take effect.
 */
#include "poster/program/EdgesDlg.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include "platform/StringTable.h"
#include "poster/PosterStrings.h"
#include "poster/Units.h"
#include "poster/program/MainFrame.h"
#include "poster/program/PageSetupDlg.h"
#include "poster/program/PosterSizeDlg.h"

namespace kv::poster {

CEdgesDlg::CEdgesDlg(CMainFrame* frame, QWidget* parent) : CTaskPanelDlg(frame, parent) {
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(4, 4, 4, 4);
  right_ = new QLineEdit("1,00", this);
  bottom_ = new QLineEdit("1,00", this);
  rightSpin_ = new UpDown(this);
  bottomSpin_ = new UpDown(this);
  rightUnit_ = new QLabel(QString::fromStdString(LoadString(IDS_UNIT_CM)), this);
  bottomUnit_ = new QLabel(QString::fromStdString(LoadString(IDS_UNIT_CM)), this);
  grid->addWidget(new QLabel("Rechts:", this), 0, 0);
  grid->addWidget(right_, 0, 1);
  grid->addWidget(rightSpin_, 0, 2);
  grid->addWidget(rightUnit_, 0, 3);
  grid->addWidget(new QLabel("Unten:", this), 1, 0);
  grid->addWidget(bottom_, 1, 1);
  grid->addWidget(bottomSpin_, 1, 2);
  grid->addWidget(bottomUnit_, 1, 3);
  glue_ = new QCheckBox("Klebeecken verwenden", this);
  guides_ = new QCheckBox("Hilfslinien anzeigen", this);
  notes_ = new QCheckBox("Bemerkungen an den Ecken drucken", this);
  grid->addWidget(glue_, 2, 0, 1, 4);
  grid->addWidget(guides_, 3, 0, 1, 4);
  grid->addWidget(notes_, 4, 0, 1, 4);
  // The step buttons exist for keyboard use but are not shown.
  for (int i = 0; i < 4; ++i) {
    buttons_[i] = new QPushButton(i % 2 ? "+" : "-", this);
    buttons_[i]->hide();
  }
  // The start states and texts are set before the signals are connected, so building the dialog
  // does not call into the frame's other dialogs through these handlers. The check boxes use
  // clicked, which setChecked does not emit, so later changes from code do not run the handlers
  // either.
  glue_->setChecked(true);
  guides_->setChecked(false);
  notes_->setChecked(true);

  connect(right_, &QLineEdit::textChanged, this, [this] { OnRightChange(); });
  connect(bottom_, &QLineEdit::textChanged, this, [this] { OnBottomChange(); });
  rightSpin_->SetHandler([this](int d) { OnRightSpin(d); });
  bottomSpin_->SetHandler([this](int d) { OnBottomSpin(d); });
  connect(buttons_[0], &QPushButton::clicked, this, [this] { OnRightMinus(); });
  connect(buttons_[1], &QPushButton::clicked, this, [this] { OnRightPlus(); });
  connect(buttons_[2], &QPushButton::clicked, this, [this] { OnBottomMinus(); });
  connect(buttons_[3], &QPushButton::clicked, this, [this] { OnBottomPlus(); });
  connect(glue_, &QCheckBox::clicked, this, [this] { OnGlueEdges(); });
  connect(guides_, &QCheckBox::clicked, this, [this] { OnShowOption(); });
  connect(notes_, &QCheckBox::clicked, this, [this] { OnShowOption(); });
}

void CEdgesDlg::EnableControls(bool enable) {
  for (QWidget* w : std::initializer_list<QWidget*>{right_, bottom_, rightSpin_, bottomSpin_, glue_, guides_, notes_,
                                                   buttons_[0], buttons_[1], buttons_[2], buttons_[3]})
    w->setEnabled(enable);
}

bool CEdgesDlg::GlueEdgesOn() const { return glue_->isChecked(); }
bool CEdgesDlg::GuideLinesOn() const { return guides_->isChecked(); }
bool CEdgesDlg::CornerNotesOn() const { return notes_->isChecked(); }

std::pair<double, double> CEdgesDlg::GetGlueCm() const {
  return {double(ConvertUnits(m_nUnit, kUnitCm, ParseGermanNumber(BoxText(right_)), m_nDpi, 0)),
          double(ConvertUnits(m_nUnit, kUnitCm, ParseGermanNumber(BoxText(bottom_)), m_nDpi, 0))};
}

std::pair<double, double> CEdgesDlg::GetMaxGlue() const {
  const PosterPageSettings s = Frame()->PageSetup().GetPageInfo(false);
  const double w = s.printableWidth - s.marginLeft - s.marginRight;
  const double h = s.printableHeight - s.marginTop - s.marginBottom;
  return {double(ConvertUnits(kUnitCm, kUnitPixel, w, m_nDpi, 0)),
          double(ConvertUnits(kUnitCm, kUnitPixel, h, m_nDpi, 0))};
}

double CEdgesDlg::LowerLimit() const { return double(ConvertUnits(kUnitCm, m_nUnit, 0.4, m_nDpi, 0)); }

// GetMaxGlue gives pixels because the percent conversion takes its reference length that way: 10
// percent of a usable width of 20 cm is a limit of 2 cm, or 20 when the unit is millimetres.
double CEdgesDlg::UpperLimit(bool right) const {
  const auto [w, h] = GetMaxGlue();
  return double(ConvertUnits(kUnitPercent, m_nUnit, 10, m_nDpi, right ? w : h));
}

// Writing the box can fire textChanged, which leads back into OnEdgeChange. The lock of this side
// makes that nested call return at once, so the outer call does the recomputing a single time.
void CEdgesDlg::WriteEdge(bool right, const std::string& text) {
  int& lock = right ? m_bLockRight : m_bLockBottom;
  lock = 1;
  WriteBox(Box(right), text, [this, right] { OnEdgeChange(right); });
  lock = 0;
}

void CEdgesDlg::OnEdgeChange(bool right) {
  if (m_bUpdating || m_dRatio == 0 || (right ? m_bLockRight : m_bLockBottom)) return;
  const double value = ParseGermanNumber(BoxText(Box(right)));
  const double lower = LowerLimit(), upper = UpperLimit(right);
  if (value <= lower) WriteEdge(right, FormatInUnit(kUnitCm, m_nUnit, 0.4, m_nDpi, 0));
  else if (value >= upper) WriteEdge(right, FormatDecimal2(upper));
  Frame()->PosterSize().RecomputeSheets(true);
  Frame()->ApplySettingsToView(true);
}

// Steps by one whole display unit and limits the result before writing: 1.00 cm minus 1 gives 0
// and becomes 0.4. No lock is set here, so the write does reach OnEdgeChange.
void CEdgesDlg::StepEdge(bool right, int step) {
  const double next = ParseGermanNumber(BoxText(Box(right))) + step;
  const double lower = LowerLimit(), upper = UpperLimit(right);
  const double value = next < lower ? lower : next > upper ? upper : next;
  WriteBox(Box(right), FormatDecimal2(value), [this, right] { OnEdgeChange(right); });
}

// m_bUpdating keeps OnEdgeChange out while the boxes already hold the new unit but m_nUnit still
// names the old one. The widths come from the page settings in centimetres, read before either box
// is overwritten.
void CEdgesDlg::SetDisplayUnit(int unit) {
  m_bUpdating = 1;
  const PosterPageSettings s = Frame()->PageSetup().GetPageInfo(false);
  WriteBox(right_, FormatInUnit(kUnitCm, unit, s.glueRight, m_nDpi, 0), {});
  WriteBox(bottom_, FormatInUnit(kUnitCm, unit, s.glueBottom, m_nDpi, 0), {});
  m_nUnit = unit;
  // A unit other than these three gives 0, and the labels then keep their previous text.
  const unsigned name = unit == kUnitCm ? IDS_UNIT_CM : unit == kUnitMm ? IDS_UNIT_MM : unit == kUnitInch ? IDS_UNIT_INCH : 0;
  if (name) {
    rightUnit_->setText(QString::fromStdString(LoadString(name)));
    bottomUnit_->setText(QString::fromStdString(LoadString(name)));
  }
  m_bUpdating = 0;
}

void CEdgesDlg::RefreshTexts() {
  WriteBox(right_, BoxText(right_), [this] { OnRightChange(); });
  WriteBox(bottom_, BoxText(bottom_), [this] { OnBottomChange(); });
}

void CEdgesDlg::OnGlueEdges() {
  Frame()->PosterSize().RecomputeSheets(true);
  Frame()->ApplySettingsToView(true);
  const bool on = glue_->isChecked();
  // guides_ is not in this list, so guide lines can still be switched while the glue edges are
  // off.
  for (QWidget* w : std::initializer_list<QWidget*>{right_, bottom_, rightSpin_, bottomSpin_, notes_}) w->setEnabled(on);
}

void CEdgesDlg::OnShowOption() { Frame()->ApplySettingsToView(true); }

}  // namespace kv::poster

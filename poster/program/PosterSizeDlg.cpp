/*
 * Lets the user set the poster size as lengths in a chosen unit or as numbers of sheets, and keeps
 * both boxes, the picture's ratio (width / height) and the view in step. An edit is handled in
 * OnSideChange, which turns the text into centimetres, holds it to a limit, makes the other side
 * follow and has the frame apply the settings. Since code writes to the same boxes, flags such as
 * the side locks, m_bSuspend and m_bSelfUpdate must be set around a write to tell the handler what
 * to leave out. In sheets mode the size is count times sheet size, so ComputeSheetSize has to come
 * before any count derived from centimetres.
 */
#include "poster/program/PosterSizeDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>

#include "platform/StringTable.h"
#include "poster/PosterStrings.h"
#include "poster/QualityRating.h"
#include "poster/Units.h"
#include "poster/program/EdgesDlg.h"
#include "poster/program/MainFrame.h"
#include "poster/program/MaravinView.h"
#include "poster/program/PageSetupDlg.h"

namespace kv::poster {

namespace {

// Limit for the longer side, in cm; with the ratio kept, WidthLimitCm and HeightLimitCm lower the
// shorter side's limit to match.
constexpr double kMaxPosterCm = 800.0;
// The poster size the dialog starts with.
constexpr double kStartWidthCm = 64.0, kStartHeightCm = 48.0;

}  // namespace

CPosterSizeDlg::CPosterSizeDlg(CMainFrame* frame, QWidget* parent) : CTaskPanelDlg(frame, parent) {
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(4, 4, 4, 4);
  byDimensions_ = new QRadioButton("Nach Abmessungen", this);
  bySheets_ = new QRadioButton("Nach Anzahl Blättern", this);
  grid->addWidget(byDimensions_, 0, 0, 1, 5);
  grid->addWidget(bySheets_, 1, 0, 1, 5);
  width_ = new QLineEdit(this);
  height_ = new QLineEdit(this);
  widthSpin_ = new UpDown(this);
  heightSpin_ = new UpDown(this);
  // Odd indices are the plus buttons: 0 and 1 belong to the width, 2 and 3 to the height.
  for (int i = 0; i < 4; ++i) buttons_[i] = new QPushButton(i % 2 ? "+" : "-", this);
  for (QPushButton* b : buttons_) b->setFixedWidth(22);
  grid->addWidget(new QLabel("Breite:", this), 2, 0);
  grid->addWidget(width_, 2, 1);
  grid->addWidget(widthSpin_, 2, 2);
  grid->addWidget(buttons_[0], 2, 3);
  grid->addWidget(buttons_[1], 2, 4);
  grid->addWidget(new QLabel("Höhe:", this), 3, 0);
  grid->addWidget(height_, 3, 1);
  grid->addWidget(heightSpin_, 3, 2);
  grid->addWidget(buttons_[2], 3, 3);
  grid->addWidget(buttons_[3], 3, 4);
  unit_ = new QComboBox(this);
  sheetsLabel_ = new QLabel(DialogText(IDS_SHEETS), this);
  unitLabel_ = new QLabel("cm", this);
  // The unit box and the sheets label share this cell; ShowSheetControls shows one and hides the
  // other.
  grid->addWidget(unit_, 4, 1);
  grid->addWidget(sheetsLabel_, 4, 1);
  grid->addWidget(unitLabel_, 4, 2, 1, 3);
  keepRatio_ = new QCheckBox("Seitenverhältnis beibehalten", this);
  grid->addWidget(keepRatio_, 5, 0, 1, 5);

  // The dialog's start values.
  width_->setText(QString::fromStdString(FormatDecimal2(kStartWidthCm)));
  height_->setText(QString::fromStdString(FormatDecimal2(kStartHeightCm)));
  keepRatio_->setChecked(true);
  // The index of an entry is used as the unit's number in OnUnitChange, so the order here must
  // match the unit constants.
  for (unsigned id : {IDS_UNIT_CM, IDS_UNIT_MM, IDS_UNIT_PIXEL, IDS_UNIT_INCH, IDS_UNIT_PERCENT}) unit_->addItem(DialogText(id));
  unit_->setCurrentIndex(0);
  byDimensions_->setChecked(true);
  sheetsLabel_->hide();

  // Connected only after the start values are written, so that those run no change handler while
  // the dialog is being built. The buttons and the unit box use clicked and activated, which Qt
  // sends for the user's actions and not for setChecked or setCurrentIndex; code can therefore set
  // them without starting their handlers.
  connect(width_, &QLineEdit::textChanged, this, [this] { OnWidthChange(); });
  connect(height_, &QLineEdit::textChanged, this, [this] { OnHeightChange(); });
  widthSpin_->SetHandler([this](int d) { OnWidthSpin(d); });
  heightSpin_->SetHandler([this](int d) { OnHeightSpin(d); });
  connect(buttons_[0], &QPushButton::clicked, this, [this] { OnWidthMinus(); });
  connect(buttons_[1], &QPushButton::clicked, this, [this] { OnWidthPlus(); });
  connect(buttons_[2], &QPushButton::clicked, this, [this] { OnHeightMinus(); });
  connect(buttons_[3], &QPushButton::clicked, this, [this] { OnHeightPlus(); });
  connect(keepRatio_, &QCheckBox::clicked, this, [this] { OnKeepRatio(); });
  connect(unit_, &QComboBox::activated, this, [this] { OnUnitChange(); });
  connect(byDimensions_, &QRadioButton::clicked, this, [this] { OnByDimensions(); });
  connect(bySheets_, &QRadioButton::clicked, this, [this] { OnBySheets(); });
}

void CPosterSizeDlg::EnableControls(bool enable) {
  for (QWidget* w : std::initializer_list<QWidget*>{width_, height_, widthSpin_, heightSpin_, keepRatio_, unit_,
                                                   byDimensions_, bySheets_, buttons_[0], buttons_[1], buttons_[2],
                                                   buttons_[3]})
    w->setEnabled(enable);
}

// Empties both boxes without running the change handlers, so the view keeps its settings. While
// m_bBlank is set, OnSideChange ignores an empty box, and a size typed into one box leaves the
// other empty.
void CPosterSizeDlg::ClearSize(bool blank) {
  m_bBlank = blank;
  const QSignalBlocker a(width_), b(height_);
  width_->clear();
  height_->clear();
}

bool CPosterSizeDlg::IsWidthEmpty() const { return width_->text().isEmpty(); }
bool CPosterSizeDlg::IsHeightEmpty() const { return height_->text().isEmpty(); }

std::pair<double, double> CPosterSizeDlg::GetPosterSizeCm() const {
  // In sheets mode the stored counts are used, not the texts, which hold only two decimals.
  if (m_bSheets) return {m_dSheetsAcross * m_dSheetWidth, m_dSheetsDown * m_dSheetHeight};
  return {double(ConvertUnits(m_nUnit, kUnitCm, ParseGermanNumber(BoxText(width_)), m_nDpi, m_dPicWidth)),
          double(ConvertUnits(m_nUnit, kUnitCm, ParseGermanNumber(BoxText(height_)), m_nDpi, m_dPicHeight))};
}

// Switches the mode flags and the radio button only; sheet sizes and box texts stay as they are,
// unlike in OnBySheets.
void CPosterSizeDlg::SetSheetsMode(int sheets) {
  m_bSheets = sheets;
  m_nSizeMode = sheets != 0;
  (m_nSizeMode ? bySheets_ : byDimensions_)->setChecked(true);
}

double CPosterSizeDlg::WidthLimitCm() const {
  // For a kept ratio of 0.5 the width may reach 400 cm, at which the height is 800.
  return m_bKeepRatio && m_dRatio < 1 ? kMaxPosterCm * m_dRatio : kMaxPosterCm;
}

double CPosterSizeDlg::HeightLimitCm() const {
  return m_bKeepRatio && m_dRatio > 1 ? kMaxPosterCm / m_dRatio : kMaxPosterCm;
}

// Gathers what belongs to one side, so that OnSideChange and StepSide serve both. All but the
// picture size are pointers: writing through them changes the dialog's own locks and counts.
CPosterSizeDlg::Side CPosterSizeDlg::SideOf(bool width) {
  if (width) return {width_, &m_bLockWidth, &m_dSheetsAcross, &m_dSheetWidth, m_dPicWidth};
  return {height_, &m_bLockHeight, &m_dSheetsDown, &m_dSheetHeight, m_dPicHeight};
}

void CPosterSizeDlg::WriteSide(bool width, const std::string& text) {
  if (width) WriteWidth(text);
  else WriteHeight(text);
}

// The change handlers of both boxes: the height's mirrors the width's, with the ratio
// multiplied where the width's divides.
void CPosterSizeDlg::OnSideChange(bool width) {
  const Side side = SideOf(width), other = SideOf(!width);
  // A locked box is being written by the other side's handler. Returning here keeps the two from
  // answering each other without end.
  if (m_bSuspend || m_dRatio == 0 || *side.lock) return;
  const std::string text = BoxText(side.box);
  if (text.empty() && m_bBlank) return;
  const double value = ParseGermanNumber(text);
  double sideCm;
  // A typed count is taken over and its length cut to whole centimetres: 3 sheets of 19.5 cm count
  // as 58. During a correction or on entering sheets mode the count has already been set by the
  // code that writes the text, so it is left alone.
  if (m_bSheets && !m_bSelfUpdate && !m_bEnteringSheets) {
    *side.sheets = value;
    sideCm = int(*side.sheets * *side.sheetSize);
  } else {
    sideCm = double(ConvertUnits(m_nUnit, kUnitCm, value, m_nDpi, side.pictureSize));
  }
  const double limit = width ? WidthLimitCm() : HeightLimitCm();
  // Both sides are rounded to two decimals so that a value shown equal to the limit is not refused
  // over conversion noise. A corrected text is accepted without a further check; otherwise it
  // could set off another correction.
  if (RoundToDecimals(sideCm, 2) <= RoundToDecimals(limit, 2) || m_bSelfUpdate) {
    if (m_bKeepRatio && !m_bBlank && !m_bSheets) {
      // Percentages are relative to each side of the picture, so both sides get the same number.
      // Lengths go through the ratio: at ratio 2 a width of 64 gives a height of 32.
      const double follow = m_nUnit == kUnitPercent ? value : width ? value / m_dRatio : value * m_dRatio;
      *other.lock = 1;
      WriteSide(!width, m_nUnit == kUnitPixel ? std::to_string(int(follow)) : FormatDecimal2(follow));
      *other.lock = 0;
    }
    if (m_bSheets && m_bKeepRatio && *other.sheetSize > 0) {
      // The ratio holds between lengths, not counts: 4 sheets of 20 cm make 80 cm, at ratio 2 that
      // is 40 cm of height, and with sheets 25 cm high 1.6 sheets down.
      const double sideLength = *side.sheets * *side.sheetSize;
      *other.sheets = (width ? sideLength / m_dRatio : sideLength * m_dRatio) / *other.sheetSize;
      *other.lock = 1;
      WriteSide(!width, FormatDecimal2(*other.sheets));
      *other.lock = 0;
    }
    if (m_bBlank) {
      // The other box is emptied silently, so its handler does not run for the deletion.
      const QSignalBlocker blocker(other.box);
      other.box->clear();
    }
    if (!m_bNoApply) Frame()->ApplySettingsToView(true);
    return;
  }
  std::string corrected;
  if (m_bSheets) {
    *side.sheets = int(std::max(*side.sheetSize > 0 ? limit / *side.sheetSize : 1.0, 1.0));
    corrected = std::to_string(int(*side.sheets));
  } else {
    corrected = FormatInUnit(kUnitCm, m_nUnit, limit, m_nDpi, side.pictureSize);
  }
  m_bSelfUpdate = 1;
  WriteSide(width, corrected);
  m_bSelfUpdate = 0;
  Frame()->ApplySettingsToView(true);
}

void CPosterSizeDlg::StepSide(bool width, int step) {
  const Side side = SideOf(width);
  double limitCm = kMaxPosterCm;
  if (!width && m_bKeepRatio && m_dRatio > 0) limitCm /= m_dRatio;
  const double limit = double(ConvertUnits(kUnitCm, m_nUnit, limitCm, m_nDpi, side.pictureSize));
  const double value = ParseGermanNumber(BoxText(side.box));
  const double next = value + step;
  // A step that would leave the range between 0 and the limit is dropped, and the box keeps its
  // text.
  if (!(next > 0 && next < limit)) return;
  // A fractional count is truncated before the step: 1.6 goes up to 2, and down to 1 because of
  // the lower bound.
  if (m_bSheets) WriteSide(width, std::to_string(std::max(int(value) + step, 1)));
  else if (m_nUnit == kUnitPixel) WriteSide(width, std::to_string(int(next)));
  else WriteSide(width, FormatDecimal2(next));
}

void CPosterSizeDlg::OnKeepRatio() {
  m_bKeepRatio = keepRatio_->isChecked();
  WriteWidth(BoxText(width_));
}

void CPosterSizeDlg::OnUnitChange() {
  const int unit = unit_->currentIndex();
  if (!IsWidthEmpty()) {
    // The new texts are in the new unit while m_nUnit still holds the old one, so a handler
    // running now would misread them. The suspension ends only after m_nUnit is set.
    m_bSuspend = 1;
    const PosterPageSettings cached = Frame()->PageSetup().GetPageInfo(false);
    // Converted from the centimetres in the page settings rather than from the box, so rounding
    // does not add up when the unit is changed repeatedly.
    WriteWidth(FormatInUnit(kUnitCm, unit, cached.posterWidth, m_nDpi, m_dPicWidth));
    WriteHeight(FormatInUnit(kUnitCm, unit, cached.posterHeight, m_nDpi, m_dPicHeight));
  }
  m_nUnit = unit;
  m_bSuspend = 0;
  std::string name = unitLabel_->text().toStdString();
  GetUnitName(unit, name);
  unitLabel_->setText(QString::fromStdString(name));
  Frame()->SetBatchUnit(unit);
}

void CPosterSizeDlg::ShowSheetControls(bool sheets) {
  unit_->setVisible(!sheets);
  sheetsLabel_->setVisible(sheets);
  if (sheets) unitLabel_->setText(DialogText(IDS_SHEETS));
}

void CPosterSizeDlg::OnByDimensions() {
  m_bSheets = 0;
  m_nSizeMode = 0;
  ShowSheetControls(false);
  unit_->setCurrentIndex(m_nUnit);
  // Called directly because setCurrentIndex does not send activated. It replaces the sheet counts
  // in the boxes with lengths, which needs m_bSheets to be cleared already.
  OnUnitChange();
}

// Works on a copy of the page settings with the given glue strip put in, so the sheet size can be
// computed for glue values the settings do not hold, and the settings are not changed.
void CPosterSizeDlg::ComputeSheetSize(double glueRight, double glueBottom, bool glueOn) {
  PosterPageSettings s = Frame()->PageSetup().GetPageInfo(false);
  s.glueRight = glueRight;
  s.glueBottom = glueBottom;
  s.glueEdges = glueOn;
  m_dSheetWidth = s.UsableWidth();
  m_dSheetHeight = s.UsableHeight();
}

void CPosterSizeDlg::OnBySheets() {
  keepRatio_->setChecked(true);
  m_bKeepRatio = 1;
  // Set before the first write: the counts below are assigned directly, and the handler must not
  // take them from the text again.
  m_bEnteringSheets = 1;
  m_bSheets = 1;
  m_nSizeMode = 1;
  bySheets_->setChecked(true);
  const PosterPageSettings cached = Frame()->PageSetup().GetPageInfo(false);
  ComputeSheetSize(cached.glueRight, cached.glueBottom, cached.glueEdges != 0);
  if (m_dSheetWidth > 0 && m_dSheetHeight > 0) {
    if (m_dRatio >= 1) {
      // The longer side gets a whole count, at least one, and the handler derives the other from
      // the ratio. A 64 cm poster on sheets of 20 cm gives 3.2, cut to 3.
      m_dSheetsAcross = int(std::max(cached.posterWidth / m_dSheetWidth, 1.0));
      WriteWidth(std::to_string(int(m_dSheetsAcross)));
    } else if (m_dRatio > 0) {
      m_dSheetsDown = int(std::max(cached.posterHeight / m_dSheetHeight, 1.0));
      WriteHeight(FormatDecimal2(m_dSheetsDown));
    }
  }
  Frame()->ApplySettingsToView(false);
  ShowSheetControls(true);
  m_bEnteringSheets = 0;
}

// Fits the sheet counts to the present poster size with the glue strip from the edges dialog. With
// `round` the nearest count is taken, otherwise the fraction is dropped: 74 cm on sheets of 20 cm
// is 3.7, so 4 or 3. Does nothing outside sheets mode or when the sheet has no usable area.
void CPosterSizeDlg::RecomputeSheets(bool round) {
  if (!m_bSheets) return;
  const PosterPageSettings cached = Frame()->PageSetup().GetPageInfo(false);
  const CEdgesDlg& edges = Frame()->Edges();
  const auto [glueRight, glueBottom] = edges.GetGlueCm();
  ComputeSheetSize(glueRight, glueBottom, edges.GlueEdgesOn());
  if (!(m_dSheetWidth > 0) || !(m_dSheetHeight > 0)) return;
  if (m_dRatio > 1) {
    double count = cached.posterWidth / m_dSheetWidth;
    if (round) count = int(count + 0.5);
    m_dSheetsAcross = int(std::max(count, 1.0));
    WriteWidth(std::to_string(int(m_dSheetsAcross)));
  } else if (m_dRatio < 1) {
    double count = cached.posterHeight / m_dSheetHeight;
    if (round) count = int(count + 0.5);
    m_dSheetsDown = int(std::max(count, 1.0));
    WriteHeight(FormatDecimal2(m_dSheetsDown));
  }
}

void CPosterSizeDlg::SetPictureRatio(double ratio, bool keepTexts) {
  // Stored first, since the writes below run handlers that work with the new ratio.
  m_dRatio = ratio;
  if (m_bBlank && !keepTexts) {
    // A picture of its own ends the blank boxes a batch selection left: the sizes it left
    // out start again from the dialog's first size, and both boxes follow the picture.
    m_bBlank = 0;
    const QSignalBlocker a(width_), b(height_);
    const auto start = [this](double cm, double picturePx) {
      return QString::fromStdString(m_nUnit == kUnitPercent ? FormatDecimal2(100)
                                                            : FormatInUnit(kUnitCm, m_nUnit, cm, m_nDpi, picturePx));
    };
    if (IsWidthEmpty()) width_->setText(start(kStartWidthCm, m_dPicWidth));
    if (IsHeightEmpty()) height_->setText(start(kStartHeightCm, m_dPicHeight));
  }
  // In percent both boxes already keep the picture's shape. Otherwise the longer side stays and
  // the shorter is computed: a width of 64 at ratio 2 gives a height of 32, a height of 48 at
  // ratio 0.5 a width of 24.
  if (m_nUnit != kUnitPercent && !keepTexts) {
    if (m_bSheets) {
      OnBySheets();
    } else if (ratio > 1) {
      WriteHeight(FormatDecimal2(ParseGermanNumber(BoxText(width_)) / ratio));
    } else {
      WriteWidth(FormatDecimal2(ParseGermanNumber(BoxText(height_)) * ratio));
    }
  }
  Frame()->Edges().m_dRatio = ratio;
}

void CPosterSizeDlg::SetPosterSize(double widthCm, double heightCm, int unit, bool keep, bool apply) {
  keepRatio_->setChecked(keep);
  m_bKeepRatio = keep;
  m_nUnit = unit;
  unit_->setCurrentIndex(unit >= 1 && unit <= 4 ? unit : 0);
  ShowSheetControls(m_bSheets);
  if (!m_bSheets) {
    std::string name = unitLabel_->text().toStdString();
    GetUnitName(unit, name);
    unitLabel_->setText(QString::fromStdString(name));
  }
  // With `apply` set, the handlers leave the view alone while the two boxes are written one after
  // the other, and the view is updated once when both are done.
  m_bNoApply = apply;
  // Cleared before the writes, as a blank dialog would empty one box whenever the other is filled.
  m_bBlank = 0;
  if (m_bSheets) {
    // The size comes in cm and may give a fractional count, such as 3.2 for 64 cm on 20 cm sheets;
    // a sheet size of 0 gives 0 instead of a division by zero.
    m_dSheetsAcross = m_dSheetWidth > 0 ? widthCm / m_dSheetWidth : 0;
    m_dSheetsDown = m_dSheetHeight > 0 ? heightCm / m_dSheetHeight : 0;
    WriteWidth(FormatDecimal2(m_dSheetsAcross));
    WriteHeight(FormatDecimal2(m_dSheetsDown));
  } else {
    WriteWidth(FormatInUnit(kUnitCm, unit, widthCm, m_nDpi, m_dPicWidth));
    WriteHeight(FormatInUnit(kUnitCm, unit, heightCm, m_nDpi, m_dPicHeight));
  }
  if (apply) {
    m_bNoApply = 0;
    Frame()->ApplySettingsToView(false);
  }
  // The ratio follows the size just set, 60 x 40 giving 1.5; a height of 0 keeps the previous one.
  if (heightCm != 0) m_dRatio = widthCm / heightCm;
}

void CPosterSizeDlg::SwapOrientation() {
  if (m_dRatio != 0) m_dRatio = 1 / m_dRatio;
  if (m_nUnit == kUnitPercent) return;
  if (m_bSheets) {
    // Sheets are usually not square, so the counts cannot simply trade places: the size in cm is
    // swapped and divided by the sheet size anew.
    const auto [w, h] = GetPosterSizeCm();
    SetPosterSize(h, w, kUnitCm, keepRatio_->isChecked(), false);
    return;
  }
  // With the ratio kept, the width follows through the ratio inverted above: 64 x 32 becomes a
  // height of 64 and a width of 64 * 0.5 = 32.
  WriteHeight(BoxText(width_));
}

int CPosterSizeDlg::GetQualityRating() const { return QualityFromResolution(GetPaperResolution()); }

int CPosterSizeDlg::GetPaperResolution() const {
  double posterW, posterH;
  if (m_bSheets) {
    posterW = ParseGermanNumber(BoxText(width_)) * m_dSheetWidth;
    posterH = ParseGermanNumber(BoxText(height_)) * m_dSheetHeight;
  } else {
    posterW = double(ConvertUnits(m_nUnit, kUnitCm, ParseGermanNumber(BoxText(width_)), m_nDpi, m_dPicWidth));
    posterH = double(ConvertUnits(m_nUnit, kUnitCm, ParseGermanNumber(BoxText(height_)), m_nDpi, m_dPicHeight));
  }
  // A cropped picture has only its cut-out to spread over the poster.
  double picW = m_dPicWidth, picH = m_dPicHeight;
  const CMaravinView& view = Frame()->View();
  if (view.CropStepIndex() != 0) {
    const auto [fx, fy] = view.GetCropFactor();
    // The factors are the shares of the picture left by the crop: with half the width, half the
    // pixels cover the same poster, which lowers the resolution.
    picW *= fx;
    picH *= fy;
  }
  return EffectiveResolution(picW, picH, m_nDpi, posterW, posterH);
}

}  // namespace kv::poster

/*
 * Shows the facts of the current picture as label texts and passes its resolution and pixel size
 * on to the neighbouring dialogs. SetPictureInfo stores the size in pixels, and WriteSize converts
 * it anew for each chosen unit, so no rounding builds up. A quarter turn swaps the stored sides
 * here and in the poster size dialog.
 */
#include "poster/program/PicPropertiesDlg.h"

#include <QComboBox>
#include <QLabel>
#include <QVBoxLayout>
#include <utility>

#include "platform/StringTable.h"
#include "poster/PosterStrings.h"
#include "poster/Units.h"
#include "poster/program/EdgesDlg.h"
#include "poster/program/MainFrame.h"
#include "poster/program/PageSetupDlg.h"
#include "poster/program/PosterPicture.h"
#include "poster/program/PosterSizeDlg.h"

namespace kv::poster {

std::string FormatByteSize(uint64_t bytes) {
  // The counts are 32-bit on disk and in memory; larger files show their low part.
  uint32_t value = uint32_t(bytes);
  if (value <= 1024) return std::to_string(value) + " Byte";
  value >>= 10;
  // Each shift drops the remainder: 2047 bytes read "1 KByte", 1048576 still read "1024 KByte",
  // and MByte starts at 1049600.
  if (value <= 1024) return std::to_string(value) + " KByte";
  value >>= 10;
  return std::to_string(value) + " MByte";
}

std::string PixelFormatName(uint32_t pixelFormat) {
  switch (pixelFormat) {
    case kFormat24bppRGB: return "24bppRGB";
    case kFormat32bppARGB: return "32bppARGB";
    case kFormat1bppIndexed: return "1bppIndexed";
    case kFormat8bppIndexed: return "8bppIndexed";
    // The colours label then shows its caption alone.
    default: return {};
  }
}

CPicPropertiesDlg::CPicPropertiesDlg(CMainFrame* frame, QWidget* parent) : CTaskPanelDlg(frame, parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  bytes_ = new QLabel(DialogText(IDS_UNCOMPRESSED_SIZE), this);
  size_ = new QLabel("Größe:", this);
  colors_ = new QLabel("Farben:", this);
  unit_ = new QComboBox(this);
  dpi_ = new QLabel("DPI:", this);
  for (QWidget* w : std::initializer_list<QWidget*>{bytes_, size_, colors_, unit_, dpi_}) layout->addWidget(w);
  // The index of an entry serves as the unit code in WriteSize, so this order must match the unit
  // constants.
  for (unsigned id : {IDS_UNIT_CM, IDS_UNIT_MM, IDS_UNIT_PIXEL, IDS_UNIT_INCH}) unit_->addItem(DialogText(id));
  unit_->setCurrentIndex(0);
  // The activated signal comes only from a choice by the user, not from setCurrentIndex.
  connect(unit_, &QComboBox::activated, this, [this] { OnUnitChange(); });
}

void CPicPropertiesDlg::EnableControls(bool enable) { unit_->setEnabled(enable); }

void CPicPropertiesDlg::SetPictureInfo(uint64_t bytes, int widthPx, int heightPx, uint32_t pixelFormat,
                                       unsigned dpi) {
  unit_->setEnabled(true);
  Frame()->PosterSize().m_nDpi = dpi;
  Frame()->PageSetup().m_nDpi = dpi;
  Frame()->Edges().m_nDpi = dpi;
  m_nDpi = dpi;
  bytes_->setText(DialogText(IDS_UNCOMPRESSED_SIZE) + QString::fromStdString(FormatByteSize(bytes)));
  m_dWidthPx = widthPx;
  m_dHeightPx = heightPx;
  // Needs the resolution and both sides stored above; the unit chosen for the previous picture
  // stays in force.
  WriteSize();
  dpi_->setText("DPI: " + QString::number(dpi));
  Frame()->PosterSize().m_dPicWidth = widthPx;
  Frame()->PosterSize().m_dPicHeight = heightPx;
  colors_->setText(DialogText(IDS_COLORS) + QString::fromStdString(PixelFormatName(pixelFormat)));
}

void CPicPropertiesDlg::WriteSize() {
  size_->setText(DialogText(IDS_SIZE) + QString::fromStdString(FormatInUnit(kUnitPixel, m_nUnit, m_dWidthPx, m_nDpi, 0)) +
                 " x " + QString::fromStdString(FormatInUnit(kUnitPixel, m_nUnit, m_dHeightPx, m_nDpi, 0)));
}

void CPicPropertiesDlg::SwapPictureSize() {
  std::swap(m_dWidthPx, m_dHeightPx);
  // The poster size dialog holds its own copy of the sides, which would otherwise keep the old
  // orientation.
  Frame()->PosterSize().m_dPicWidth = m_dWidthPx;
  Frame()->PosterSize().m_dPicHeight = m_dHeightPx;
  WriteSize();
}

void CPicPropertiesDlg::ClearInfo() {
  bytes_->setText(DialogText(IDS_UNCOMPRESSED_SIZE));
  size_->setText(DialogText(IDS_SIZE));
  dpi_->setText("DPI: ");
  colors_->setText(DialogText(IDS_COLORS));
  // The stored sides and resolution survive the clearing, so a unit chosen now would write the old
  // size back into the label.
  unit_->setEnabled(false);
}

void CPicPropertiesDlg::ResetInfo() {
  ClearInfo();
  dpi_->setText("DPI:");
}

void CPicPropertiesDlg::OnUnitChange() {
  m_nUnit = unit_->currentIndex();
  WriteSize();
}

}  // namespace kv::poster

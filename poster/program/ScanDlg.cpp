/*
 * Lets the user pick a scanner and the mode, source and resolution it offers. Each change of
 * device reads that device's choices anew and refills the other controls, disabling those with
 * nothing to offer. Request() collects the result from the controls, where an empty text or a zero
 * resolution leaves the matter to the device.
 */
#include "poster/program/ScanDlg.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QSpinBox>

namespace kv::poster {

CScanDlg::CScanDlg(QWidget* parent, CScanner& scanner, const std::vector<ScanDevice>& devices)
    : QDialog(parent), scanner_(scanner), devices_(devices) {
  setWindowTitle("Scannen");
  auto* form = new QFormLayout(this);
  device_ = new QComboBox(this);
  // The visible text is for the user; the bare device name travels as item data and is what the
  // scanner is asked with.
  for (const ScanDevice& d : devices_)
    device_->addItem(QString::fromStdString(d.name + " (" + d.label + ")"), QString::fromStdString(d.name));
  mode_ = new QComboBox(this);
  source_ = new QComboBox(this);
  resolution_ = new QSpinBox(this);
  resolution_->setSuffix(" dpi");
  form->addRow("Gerät:", device_);
  form->addRow("Modus:", mode_);
  form->addRow("Vorlage:", source_);
  form->addRow("Auflösung:", resolution_);
  auto* buttons = new QDialogButtonBox(this);
  buttons->addButton("Scannen", QDialogButtonBox::AcceptRole);
  buttons->addButton("Abbrechen", QDialogButtonBox::RejectRole);
  form->addRow(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // Connected after the list is filled, so filling it triggers no device query; the direct call
  // below loads the choices of the first device.
  connect(device_, &QComboBox::currentIndexChanged, this, [this] { OnDeviceChange(); });
  OnDeviceChange();
}

void CScanDlg::OnDeviceChange() {
  mode_->clear();
  source_->clear();
  ScanChoices choices;
  // With no device, or when the read fails, `choices` keeps its defaults: the lists stay empty and
  // all three controls are disabled.
  const bool known = device_->currentIndex() >= 0 && scanner_.ReadChoices(device_->currentData().toString().toStdString(), choices);
  mode_->addItems(choices.modes);
  source_->addItems(choices.sources);
  mode_->setEnabled(known && !choices.modes.isEmpty());
  source_->setEnabled(known && !choices.sources.isEmpty());
  resolution_->setEnabled(known && choices.maxResolution > 0);
  // The range must be set before the value, because QSpinBox clamps the value to it: the fallback
  // of 150 becomes 100 on a device that ends at 100. Without a resolution option the range is 1 to
  // 1.
  resolution_->setRange(std::max(choices.minResolution, 1), std::max(choices.maxResolution, 1));
  // A device without a sensible resolution of its own starts at 150 dpi.
  resolution_->setValue(choices.resolution >= std::max(choices.minResolution, 1) ? choices.resolution : 150);
}

ScanRequest CScanDlg::Request() const {
  ScanRequest request;
  request.device = device_->currentData().toString().toStdString();
  request.mode = mode_->currentText().toStdString();
  request.source = source_->currentText().toStdString();
  // A disabled box still holds a number; skipping it keeps the request's 0, the device's own
  // resolution.
  if (resolution_->isEnabled()) request.resolution = resolution_->value();
  return request;
}

}  // namespace kv::poster

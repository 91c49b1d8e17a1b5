/*
 * Offers five scaling methods in a combo box and translates between list positions and method
 * codes. A blank first entry can stand in front of them; while m_bBlankEntry is set, list
 * positions are one higher than the indexes into kMethodCodes. A choice by the user arrives in
 * OnSelChange, which either drops the blank entry or has the frame apply the settings to the view.
 */
#include "poster/program/ResizeMethodDlg.h"

#include <QComboBox>
#include <QLabel>
#include <QVBoxLayout>

#include "platform/StringTable.h"
#include "poster/PosterStrings.h"
#include "poster/program/MainFrame.h"

namespace kv::poster {

namespace {

// List order: nearest, bilinear, high-quality bilinear, bicubic, high-quality bicubic.
constexpr int kMethodCodes[] = {5, 3, 6, 4, 7};
// Must keep the order of kMethodCodes, since a position in the list indexes both.
constexpr unsigned kMethodTexts[] = {IDS_METHOD_NEAREST, IDS_METHOD_BILINEAR, IDS_METHOD_HQ_BILINEAR,
                                     IDS_METHOD_BICUBIC, IDS_METHOD_HQ_BICUBIC};

}  // namespace

CResizeMethodDlg::CResizeMethodDlg(CMainFrame* frame, QWidget* parent) : CTaskPanelDlg(frame, parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->addWidget(new QLabel("Skalierungsmethode:", this));
  list_ = new QComboBox(this);
  layout->addWidget(list_);
  for (unsigned id : kMethodTexts) list_->addItem(QString::fromStdString(LoadString(id)));
  // Position 4 is code 7, the high-quality bicubic method.
  list_->setCurrentIndex(4);
  connect(list_, &QComboBox::activated, this, [this] { OnSelChange(); });
}

void CResizeMethodDlg::EnableControls(bool enable) { list_->setEnabled(enable); }

// With the blank entry in front, index 3 becomes position 2 and gives code 6. The blank entry
// itself, or no selection (-1), ends below 0 and gives 0.
int CResizeMethodDlg::GetMethodCode() const {
  const int position = list_->currentIndex() - (m_bBlankEntry ? 1 : 0);
  if (position < 0 || position >= 5) return 0;
  return kMethodCodes[position];
}

void CResizeMethodDlg::SelectMethod(int code) {
  if (m_bBlankEntry) {
    list_->removeItem(0);
    m_bBlankEntry = 0;
  }
  // A code that is not in the table selects the first method.
  int index = 0;
  for (int i = 0; i < 5; ++i)
    if (kMethodCodes[i] == code) index = i;
  list_->setCurrentIndex(index);
}

void CResizeMethodDlg::ShowBlankEntry(bool show) {
  if (!m_bBlankEntry) {
    list_->insertItem(0, QString());
    list_->setCurrentIndex(0);
  }
  m_bBlankEntry = show;
}

void CResizeMethodDlg::OnSelChange() {
  if (m_bBlankEntry) {
    // Read before the removal, which moves the entries up: a pick at 3 is selected again at 2.
    // Picking the blank entry itself gives -1, raised to 0. QComboBox emits `activated` only for
    // user actions, so setCurrentIndex does not call this handler again.
    const int index = list_->currentIndex();
    list_->removeItem(0);
    m_bBlankEntry = 0;
    list_->setCurrentIndex(std::max(index - 1, 0));
    return;
  }
  Frame()->ApplySettingsToView(true);
}

}  // namespace kv::poster

/*
 * Extends the save dialog with controls for the new size, the scaling method, the quality and the
 * colour depth, and keeps the choices for the caller to read after DoModal. The chosen file type
 * governs which depths are offered and whether a quality can be set, so both are refreshed when it
 * changes. The size is given either in percent or in pixels; m_nSizeMode decides which fields are
 * enabled and how GetNewSize computes. The caller supplies the picture's size, colour count and
 * aspect ratio before showing the dialog.
 */
#include "photo/PreviewSaveFileDlg.h"

#include <cmath>
#include <vector>

#include "foundation/ExtMgr.h"
#include "foundation/Dib.h"
#include "platform/MessageBox.h"
#include "platform/Settings.h"
#include "platform/StringTable.h"
#include "plugins/PluginInterface.h"

namespace {

// The six quality texts need consecutive numbers in list order, because the constructor loads them
// as kStrQualityFirst plus the line.
enum : unsigned { kStrFewerColors = 65525, kStrQualityFirst = 339 };

const kv::StringEntry kSaveStrings[] = {
    {339, "Druck einfach"},
    {340, "Druck mittel"},
    {341, "Druck hoch"},
    {342, "Internet einfach"},
    {343, "Internet mittel"},
    {344, "Internet hoch"},
    {kStrFewerColors,
     "Sie haben für das Speichern eine Anzahl Farben gewählt, die geringer ist als die Anzahl der Farben im "
     "Originalbild. Damit wird die Qualität des neu gespeicherten Bildes beeinträchtigt. Möchten Sie trotzdem "
     "fortfahren?"},
};
const kv::StringRegistrar kSaveStringRegistrar(kSaveStrings);

constexpr int kPercentLimit = 3000;

// Where the file type of the last saved picture is kept (its pattern's extension).
constexpr std::string_view kSaveSection = "PictureSave";
constexpr char kFileTypeEntry[] = "FileType";

// 2 to the power of the bits, without overflow for deep pictures.
double ColorsOf(int bits) { return std::ldexp(1.0, std::clamp(bits, 0, 62)); }

}  // namespace

CPreviewSaveFileDlg::CPreviewSaveFileDlg(const std::string& filter, const std::string& defaultExt, CWnd* parent)
    : CFileDialog(FALSE, defaultExt.c_str(), nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, filter.c_str(), parent),
      m_strFilter(filter) {
  // The last used type is selected before FillColorDepths and UpdateQuality run below, since both
  // ask for the selected extension. Filter indexes start at 1, hence the added 1; with nothing
  // stored the selection is left alone.
  const std::string lastType = kv::SettingsStore::Instance().GetProfileString(kSaveSection, kFileTypeEntry);
  const auto pairs = ParseFilter(m_strFilter);
  for (size_t i = 0; i < pairs.size() && !lastType.empty(); ++i)
    if (PatternExtension(pairs[i].second) == lastType) SetFilterIndex(int(i) + 1);
  AddExtraControl(ExtraControl::kFrame, kPanel, "Neue Größe");
  AddExtraControl(ExtraControl::kRadio, kPercentMode, "Prozent vom Original");
  AddExtraControl(ExtraControl::kNumber, kPercent, "");
  AddExtraControl(ExtraControl::kRadio, kPixelMode, "Pixel");
  AddExtraControl(ExtraControl::kNumber, kWidth, "Breite");
  AddExtraControl(ExtraControl::kNumber, kHeight, "Höhe");
  AddExtraControl(ExtraControl::kCheckBox, kKeepProportions, "Original Seitenverhältnis beibehalten");
  AddExtraControl(ExtraControl::kList, kMethod, "Berechnungsmethode");
  AddExtraControl(ExtraControl::kList, kQuality, "Qualität");
  AddExtraControl(ExtraControl::kList, kColorDepth, "Farbtiefe");
  SetExtraNumberRange(kPercent, 1, kPercentLimit);
  for (int id : {kWidth, kHeight}) SetExtraNumberRange(id, 1, kv::kMaxPictureSide);
  SetExtraNumber(kPercent, 100);
  CheckExtraControl(kPercentMode, true);
  CheckExtraControl(kKeepProportions, true);
  // The last argument is the value OnExtraCommand stores for the chosen line, not the line itself:
  // the third line yields 4.
  AddExtraListItem(kMethod, "Normal", 0);
  AddExtraListItem(kMethod, "Resample", 2);
  AddExtraListItem(kMethod, "Bicubic", 4);
  SelectExtraListItem(kMethod, 0);
  for (int i = 0; i < 6; ++i) AddExtraListItem(kQuality, kv::LoadString(kStrQualityFirst + unsigned(i)), i);
  SelectExtraListItem(kQuality, 0);
  FillColorDepths();
  UpdateQuality();
  EnableSizeControls();
}

void CPreviewSaveFileDlg::SetWidth(int width) {
  m_nPictureWidth = width;
  SetExtraNumber(kWidth, width);
  ShowPercentSize();
}

void CPreviewSaveFileDlg::SetHeight(int height) {
  m_nPictureHeight = height;
  SetExtraNumber(kHeight, height);
  ShowPercentSize();
}

// Shows in the disabled pixel fields what the percentage amounts to: 50 percent of 1200 x 801
// shows 600 x 400. It waits until both sides are known, so SetWidth and SetHeight may come in
// either order. In pixel mode the fields hold the user's input and stay untouched.
void CPreviewSaveFileDlg::ShowPercentSize() {
  if (m_nSizeMode != 0 || m_nPictureWidth <= 0 || m_nPictureHeight <= 0) return;
  const auto [width, height] = GetNewSize(m_nPictureWidth, m_nPictureHeight);
  SetExtraNumber(kWidth, width);
  SetExtraNumber(kHeight, height);
}

intptr_t CPreviewSaveFileDlg::DoModal() {
  const intptr_t result = CFileDialog::DoModal();
  // A cancelled dialog leaves the remembered type as it was.
  if (result == IDOK)
    kv::SettingsStore::Instance().WriteProfileString(kSaveSection, kFileTypeEntry, SelectedExtension());
  return result;
}

// Turns "*.bmp" into "bmp"; a pattern without a dot is returned whole. The remembered type is
// written and compared in this same form.
std::string CPreviewSaveFileDlg::PatternExtension(const std::string& pattern) {
  const size_t dot = pattern.find('.');
  return dot == std::string::npos ? pattern : pattern.substr(dot + 1);
}

int CPreviewSaveFileDlg::PreselectDepth(const std::vector<int>& bits, int colorCount) {
  int best = -1;
  if (colorCount > 0)
    for (size_t i = 0; i < bits.size(); ++i)
      if (ColorsOf(bits[i]) > colorCount && (best < 0 || ColorsOf(bits[i]) < ColorsOf(bits[size_t(best)])))
        best = int(i);
  return best < 0 ? 0 : best;
}

std::string CPreviewSaveFileDlg::SelectedExtension() const {
  const auto pairs = ParseFilter(m_strFilter);
  const int index = GetFilterIndex();
  // The index counts from 1; outside the list there is no extension to name.
  if (index < 1 || index > int(pairs.size())) return {};
  return PatternExtension(pairs[size_t(index - 1)].second);
}

void CPreviewSaveFileDlg::FillColorDepths() {
  std::vector<CColorDepth> depths;
  if (g_pExtMgr) g_pExtMgr->GetColorDepthsForExtension(depths, SelectedExtension());
  if (depths.empty()) {
    EnableExtraControl(kColorDepth, false);
    return;
  }
  EnableExtraControl(kColorDepth, true);
  ResetExtraList(kColorDepth);
  // Runs parallel to the list lines, so one index serves both the selection and the stored depth.
  std::vector<int> bits;
  for (const CColorDepth& depth : depths) {
    AddExtraListItem(kColorDepth, depth.m_strName, depth.m_nBitsPerPixel);
    bits.push_back(depth.m_nBitsPerPixel);
  }
  const int line = PreselectDepth(bits, m_nColorCount);
  SelectExtraListItem(kColorDepth, line);
  m_nColorDepth = bits[size_t(line)];
}

void CPreviewSaveFileDlg::UpdateQuality() {
  EnableExtraControl(kQuality, g_pExtMgr && g_pExtMgr->ExtensionHasQuality(SelectedExtension()));
}

void CPreviewSaveFileDlg::EnableSizeControls() {
  const bool pixels = m_nSizeMode == 1;
  EnableExtraControl(kPercent, !pixels);
  for (int id : {kWidth, kHeight, kKeepProportions}) EnableExtraControl(id, pixels);
}

void CPreviewSaveFileDlg::OnInitDone() {
  // Repeated from the constructor because the colour count arrives between the two, and the
  // preselected depth depends on it.
  FillColorDepths();
  UpdateQuality();
  EnableSizeControls();
}

void CPreviewSaveFileDlg::OnTypeChange() {
  // Refills the list for the new type, so a depth picked by hand gives way to the preselected one.
  FillColorDepths();
  UpdateQuality();
}

// The ratio is width divided by height, and 0 means it is unknown, which also rules out a division
// by zero. At 1.5 a height of 400 sets the width to 600. A changed width, or a click on the check
// box, adjusts the height instead: 900 gives 600.
void CPreviewSaveFileDlg::FollowProportions(int changed) {
  if (m_nSizeMode != 1 || !IsExtraControlChecked(kKeepProportions) || m_dAspectRatio == 0) return;
  if (changed == kHeight)
    SetExtraNumber(kWidth, int(m_dAspectRatio * GetExtraNumber(kHeight)));
  else
    SetExtraNumber(kHeight, int(GetExtraNumber(kWidth) / m_dAspectRatio));
}

void CPreviewSaveFileDlg::OnExtraCommand(int id) {
  switch (id) {
    case kPercentMode:
    case kPixelMode:
      m_nSizeMode = id == kPixelMode ? 1 : 0;
      EnableSizeControls();
      // Has an effect only on the way back to percent. On a change to pixels the fields keep the
      // size last shown, as a starting point for editing.
      ShowPercentSize();
      break;
    case kPercent: ShowPercentSize(); break;
    case kKeepProportions:
    case kWidth:
    case kHeight: FollowProportions(id); break;
    case kColorDepth:
    case kMethod:
    case kQuality: {
      const int data = GetExtraListData(id, GetExtraListSelection(id));
      (id == kColorDepth ? m_nColorDepth : id == kMethod ? m_nMethod : m_nQuality) = data;
      break;
    }
    default: break;
  }
}

// In percent mode both sides are scaled and rounded down. In pixel mode with kept proportions the
// width field leads and the height is worked out again from the picture's own sides, whatever its
// field shows: 1200 x 800 at width 500 gives 333. A picture width of 0 skips that division.
std::pair<int, int> CPreviewSaveFileDlg::GetNewSize(int width, int height) const {
  if (m_nSizeMode == 0) {
    const int percent = GetExtraNumber(kPercent);
    if (percent == 100) return {width, height};
    return {width * percent / 100, height * percent / 100};
  }
  const int newWidth = GetExtraNumber(kWidth);
  int newHeight = GetExtraNumber(kHeight);
  if (IsExtraControlChecked(kKeepProportions) && width != 0) newHeight = height * newWidth / width;
  return {newWidth, newHeight};
}

bool CPreviewSaveFileDlg::OnFileNameOK() {
  // The question appears only when colours would be lost: 8 bits hold 256, so a picture with 70000
  // colours asks, and only Yes lets the saving go on.
  if (ColorsOf(m_nColorDepth) >= m_nColorCount) return true;
  return kv::ShowMessage(kStrFewerColors, kv::MB_YESNO | kv::MB_ICONQUESTION) == IDYES;
}

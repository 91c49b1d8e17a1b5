/*
 * Shows the picture tags of one item's file as rows of label and value. When the dialog opens, the
 * item's path is resolved, the tags are read afresh from that file, and each tag becomes one row:
 * its type picks a German label from the string table and its value is turned into text. Nothing
 * is cached between HasDetailInfo and the dialog, so both read the file themselves. The texts and
 * the dialog layout are registered by namespace-scope constants.
 */
#include "albums/ExInfoDlg.h"

#include "albums/KVObjMgr.h"
#include "foundation/PictureTags.h"
#include "platform/StringTable.h"
#include "platform/Text.h"
#include "platform/ui/ListCtrl.h"

namespace {

enum : unsigned {
  kExDateTime = 155,
  kExDescription = 156,
  kExMaker = 158,
  kExModel = 159,
  kExExifVersion = 160,
  kExExposure = 161,
  kExFlash = 162,
  kExFocalLength = 163,
  kExFlashOn = 166,
  kExFlashOff = 167,
  kExShutter = 414,
};

const kv::StringEntry kExInfoTexts[] = {
    {kExDateTime, "Datum und Zeit"},
    {kExDescription, "Bild-Beschreibung"},
    {kExMaker, "Geräte-Hersteller"},
    {kExModel, "Geräte-Type und Modell-Nummer"},
    {kExExifVersion, "Exif Version"},
    {kExExposure, "Belichtungszeit"},
    {kExFlash, "Blitz (ein/aus)"},
    {kExFocalLength, "Brennweite in mm"},
    {kExFlashOn, "Ein"},
    {kExFlashOff, "Aus"},
    {kExShutter, "Aufnahmezeit"},
};
const kv::StringRegistrar kExInfoRegistrar(kExInfoTexts);

const DialogTemplate kExInfoTemplate{
    DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU,
    0,
    0,
    0,
    316,
    180,
    "Detail-Info",
    "MS Sans Serif",
    8,
    {{IDC_EXINFO_LIST, "SysListView32", "", 7, 7, 302, 146,
      LVS_REPORT | LVS_SINGLESEL | LVS_NOSORTHEADER | WS_BORDER | WS_TABSTOP | WS_VISIBLE},
     {IDOK, "BUTTON", "OK", 259, 159, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_VISIBLE}}};
const kv::DialogTemplateRegistration kExInfoRegistration(IDD_EX_INFO, kExInfoTemplate);

// The shutter tag has no case of its own and gets its label, "Aufnahmezeit", from the default
// branch; so would a tag type added later without a case here.
unsigned ExLabelOf(int type) {
  switch (type) {
    case kv::kPictureTagDateTime: return kExDateTime;
    case kv::kPictureTagDescription: return kExDescription;
    case kv::kPictureTagMaker: return kExMaker;
    case kv::kPictureTagModel: return kExModel;
    case kv::kPictureTagExifVersion: return kExExifVersion;
    case kv::kPictureTagExposure: return kExExposure;
    case kv::kPictureTagFlash: return kExFlash;
    case kv::kPictureTagFocalLength: return kExFocalLength;
    default: return kExShutter;
  }
}

// A fraction as a number; a denominator of 0 gives what the formatting makes of an
// infinite or undefined value.
std::string ExQuotient(const kv::PictureTag& tag) {
  // The casts come before the division so that fractions survive: 28/10 gives "2.80", and 1/125 is
  // 0.008, shown as "0.01".
  return kv::Format("%.2f", double(tag.numerator) / double(tag.denominator));
}

std::string ExValueOf(const kv::PictureTag& tag) {
  switch (tag.type) {
    case kv::kPictureTagExposure:
    case kv::kPictureTagFocalLength: return ExQuotient(tag);
    case kv::kPictureTagFlash: return kv::LoadString(tag.flashFired ? kExFlashOn : kExFlashOff);
    case kv::kPictureTagShutter:
      // Kept as a fraction instead of a quotient, so 1/125 reads "1/125". The casts match the
      // arguments to %lld.
      return kv::Format("%lld/%lld", static_cast<long long>(tag.numerator), static_cast<long long>(tag.denominator));
    default: return tag.text;
  }
}

}  // namespace

CExInfoDlg::CExInfoDlg(CKVObj* item, CWnd* parent) : CDialog(IDD_EX_INFO, parent), m_pItem(item) {}

bool CExInfoDlg::HasDetailInfo(const std::string& path) { return !path.empty() && !kv::ReadPictureTags(path).empty(); }

BOOL CExInfoDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  auto* list = dynamic_cast<CListCtrl*>(GetDlgItem(IDC_EXINFO_LIST));
  if (!list) return TRUE;
  list->InsertColumn(0, "", LVCFMT_LEFT, 200);
  list->InsertColumn(1, "", LVCFMT_LEFT, 250);
  const CKVObjMgr* manager = CKVObjMgr::Instance();
  // The manager, when there is one, resolves the path; otherwise the item's own path serves. A
  // null item gives an empty path and the list stays empty.
  const std::string path = m_pItem ? (manager ? manager->GetObjFilePath(m_pItem) : m_pItem->GetFilePath()) : std::string();
  if (path.empty()) return TRUE;
  for (const kv::PictureTag& tag : kv::ReadPictureTags(path)) {
    // Inserting at the current count appends, so the rows keep the order of the tags.
    const int row = list->InsertItem(list->GetItemCount(), kv::LoadString(ExLabelOf(tag.type)));
    list->SetItemText(row, 1, ExValueOf(tag));
  }
  return TRUE;
}

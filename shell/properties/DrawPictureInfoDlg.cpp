/*
 * Shows a photo, its stencil and its mat in three columns and lets the user change the rotation
 * and the stencil's invert flag. One table of control ids drives the template, the filling of the
 * texts and the painting, so the three stay in step. The constructor takes rotation and invert
 * state from the picture before a window exists; OnInitDialog then fills the controls, and each
 * paint reads the album items afresh. The rotation stays in the dialog until the caller fetches
 * it, whereas the invert flag is written to the picture at the click.
 */
#include "shell/properties/DrawPictureInfoDlg.h"

#include <algorithm>

#include "albums/ImageItems.h"
#include "albums/KVObjMgr.h"
#include "albums/MatItems.h"
#include "albums/StencilItems.h"
#include "foundation/PictureInfo.h"
#include "pageobjects/DrawPicture.h"
#include "platform/ui/PaintDC.h"
#include "platform/ui/SpinButtonCtrl.h"
#include "shell/properties/TextFormatShared.h"

namespace {

constexpr DWORD kLabel = SS_LEFT | WS_VISIBLE;
constexpr DWORD kTitle = SS_CENTER | WS_VISIBLE;

// The three columns: caption labels, value texts and preview area of each.
struct Column {
  UINT labels[3];
  UINT values[3];
  UINT preview;
};
// Order is picture, stencil, mat. OnInitDialog and PaintPreviews use the indexes 0, 1 and 2
// directly, and the titles below follow the same order, so a reordering has to reach all of them.
constexpr Column kColumns[] = {{{1002, 1003, 1004}, {1054, 1124, 1056}, 1065},
                               {{1005, 1006, 1010}, {1058, 1059, 1060}, 1066},
                               {{1012, 1013, 1014}, {1061, 1062, 1063}, 1067}};

std::vector<DialogItem> PictureInfoItems() {
  const char* titles[] = {"Bild", "Passepartout", "Rahmen"};
  const char* captions[] = {"Dateipfad:", "Kategorie:", "Beschreibung:"};
  std::vector<DialogItem> items;
  for (int c = 0; c < 3; ++c) {
    // Columns are 123 units wide and start 129 apart, which leaves a gap of 6: x is 7, 136 and
    // 265.
    const short x = short(7 + 129 * c);
    items.push_back({0xFFFF, "STATIC", titles[c], x, 7, 123, 10, kTitle});
    // A value sits 11 units below its caption and rows are 24 apart: captions at y 20, 44 and 68,
    // values at 31, 55 and 79, so the last value ends at 89, above the preview at 94.
    for (int r = 0; r < 3; ++r) {
      items.push_back({kColumns[c].labels[r], "STATIC", captions[r], x, short(20 + 24 * r), 123, 10, kLabel});
      items.push_back({kColumns[c].values[r], "STATIC", "", x, short(31 + 24 * r), 123, 10, kLabel});
    }
    // Never shown: its area is where the preview is drawn.
    items.push_back({kColumns[c].preview, "BUTTON", "", x, 94, 123, 110, BS_GROUPBOX});
  }
  items.push_back({0xFFFF, "STATIC", "Drehung:", 5, 220, 37, 8, SS_RIGHT | WS_VISIBLE});
  items.push_back({IDC_PICINFO_ROTATION, "EDIT", "", 44, 218, 30, 12, ES_NUMBER | WS_BORDER | WS_VISIBLE | WS_TABSTOP});
  // Without UDS_AUTOBUDDY the spin control does not pick a partner by itself; the edit field has
  // to be assigned in code.
  items.push_back({IDC_PICINFO_ROTATION_SPIN, UPDOWN_CLASS, "", 74, 218, 10, 12,
                   UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_ARROWKEYS | UDS_NOTHOUSANDS | WS_VISIBLE});
  items.push_back({1580, "STATIC", "( 1 Einheit  = 0.1° )", 88, 220, 80, 8, kLabel});
  items.push_back({IDC_PICINFO_INVERT, "BUTTON", "Invert", 170, 219, 50, 10, BS_AUTOCHECKBOX | WS_TABSTOP});
  items.push_back({IDOK, "BUTTON", "OK", 272, 216, 56, 14, BS_DEFPUSHBUTTON | WS_VISIBLE | WS_TABSTOP});
  items.push_back({IDCANCEL, "BUTTON", "Abbrechen", 332, 216, 56, 14, BS_PUSHBUTTON | WS_VISIBLE | WS_TABSTOP});
  return items;
}

const DialogTemplate kPictureInfoTemplate{DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU,
                                          0,
                                          0,
                                          0,
                                          395,
                                          239,
                                          "Foto Info",
                                          "MS Sans Serif",
                                          8,
                                          PictureInfoItems()};
// Has to stay below the template: objects of one file are initialised from top to bottom, and the
// registration is handed the finished template.
const kv::DialogTemplateRegistration kPictureInfoRegistration(IDD_PICTURE_INFO, kPictureInfoTemplate);

// As large as fits, aspect kept, centred.
CRect FitInto(const CRect& rect, int width, int height) {
  // A zero width or height would be a divisor in the scale; the empty rectangle avoids that.
  if (width <= 0 || height <= 0) return {};
  // The smaller ratio wins, so neither side overflows. A 400 x 400 picture in a 200 x 100 area
  // gives min(0.5, 0.25) = 0.25 and a 100 x 100 result. The scale may exceed 1, so small pictures
  // are enlarged.
  const double scale = std::min(double(rect.Width()) / width, double(rect.Height()) / height);
  const int cx = (rect.left + rect.right) / 2;
  const int cy = (rect.top + rect.bottom) / 2;
  return CRect(int(cx - width * scale / 2), int(cy - height * scale / 2), int(cx + width * scale / 2),
               int(cy + height * scale / 2));
}

CStencilKVObj* StencilOf(const CDrawPicture* picture) {
  // The stencil is wrapped in an album item, hence the extra step that image and mat do not need.
  // A missing item and one of another type both end as null.
  auto* item = dynamic_cast<kv::albums::StencilAlbumItem*>(picture->GetStencilItem());
  return item ? item->Item() : nullptr;
}

}  // namespace

CDrawPictureInfoDlg::CDrawPictureInfoDlg(CDrawPicture* picture, CWnd* parent)
    : CDialog(&kPictureInfoTemplate, parent), m_pPicture(picture) {
  m_nIDTemplate = IDD_PICTURE_INFO;
  // Without a picture, rotation and invert keep the 0 of their member initialisers.
  if (!m_pPicture) return;
  m_nRotation = kv::textformat::RotationToUser(m_pPicture->GetAngle());
  m_bInvert = m_pPicture->GetStencilInvert() ? 1 : 0;
}

CDrawPictureInfoDlg::~CDrawPictureInfoDlg() = default;

void CDrawPictureInfoDlg::DoDataExchange(CDataExchange* dx) {
  DDX_Text(dx, IDC_PICINFO_ROTATION, m_nRotation);
  // Checks the value exchanged just above, so the two calls belong together. The limit goes
  // through the same conversion as the picture's angle in the constructor.
  DDV_MinMaxInt(dx, m_nRotation, 0, kv::textformat::RotationToUser(3599));
  DDX_Check(dx, IDC_PICINFO_INVERT, m_bInvert);
}

BOOL CDrawPictureInfoDlg::OnInitDialog() {
  // Setting the rotation field sends EN_CHANGE straight back into OnCommand; an UpdateData(TRUE)
  // there would replace m_nRotation with whatever the field holds at that moment.
  m_bFilling = true;
  CDialog::OnInitDialog();
  kv::textformat::SetLabelFont(this, m_labelFont, {1002, 1003, 1004, 1005, 1006, 1010, 1012, 1013, 1014});
  const CKVObjMgr* manager = CKVObjMgr::Instance();
  // Called just for items that exist, so a column without one keeps the empty texts of the
  // template. The path comes from the manager if there is one, otherwise from the item itself.
  const auto fill = [&](const Column& column, const CKVObj* item, const std::string& info) {
    SetDlgItemText(int(column.values[0]), manager ? manager->GetObjUrl(item) : item->GetUrl());
    SetDlgItemText(int(column.values[1]), info);
    SetDlgItemText(int(column.values[2]), item->GetTitle());
  };
  if (m_pPicture) {
    if (auto* image = dynamic_cast<CImageKVObj*>(m_pPicture->GetItem())) fill(kColumns[0], image, image->GetInfoText());
    if (CStencilKVObj* stencil = StencilOf(m_pPicture)) fill(kColumns[1], stencil, stencil->GetInfoText());
    if (auto* mat = dynamic_cast<CMatKVObj*>(m_pPicture->GetMatItem())) fill(kColumns[2], mat, mat->GetInfoText());
  }
  kv::textformat::InitRotationField(this, IDC_PICINFO_ROTATION, IDC_PICINFO_ROTATION_SPIN,
                                    m_pPicture && m_pPicture->IsPositionFixed());
  UpdateData(FALSE);
  m_bFilling = false;
  // FALSE tells Windows not to set the default focus itself.
  return FALSE;
}

BOOL CDrawPictureInfoDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  const UINT code = HIWORD(wParam);
  if (id == IDC_PICINFO_ROTATION && code == EN_CHANGE) {
    if (!m_bFilling) UpdateData(TRUE);
    return TRUE;
  }
  if (id == IDC_PICINFO_INVERT && code == BN_CLICKED) {
    // Brings the new check state into m_bInvert, which the next line passes on.
    UpdateData(TRUE);
    if (m_pPicture) m_pPicture->SetStencilInvert(m_bInvert != 0);
    // Only the stencil column depends on the flag, so just its area is repainted. GetWindowRect
    // answers in screen coordinates while InvalidateRect wants client ones.
    if (CWnd* area = GetDlgItem(int(kColumns[1].preview))) {
      CRect rect;
      area->GetWindowRect(&rect);
      ScreenToClient(&rect);
      InvalidateRect(&rect);
    }
    return TRUE;
  }
  return CDialog::OnCommand(wParam, lParam);
}

void CDrawPictureInfoDlg::PaintPreviews() {
  // Built before the early return on purpose: BeginPaint marks the window as painted, and without
  // it Windows would keep sending WM_PAINT.
  CPaintDC dc(this);
  if (!m_pPicture) return;
  const auto area = [this](int column) {
    CRect rect;
    if (CWnd* box = GetDlgItem(int(kColumns[column].preview))) {
      box->GetWindowRect(&rect);
      ScreenToClient(&rect);
    }
    return rect;
  };
  const auto drawImage = [&](const CPictureInfo* image, const CRect& rect) {
    if (image) image->Draw(&dc, FitInto(rect, image->GetWidth(), image->GetHeight()), SRCCOPY, true);
  };
  // An item whose data is not in memory is skipped rather than loaded during painting; its column
  // stays blank.
  if (auto* image = dynamic_cast<CImageKVObj*>(m_pPicture->GetItem()); image && image->HasImage())
    drawImage(image->GetImage(), area(0));
  if (CStencilKVObj* stencil = StencilOf(m_pPicture); stencil && stencil->IsDataLoaded())
    drawImage(stencil->GetImage(), area(1));
  if (auto* mat = dynamic_cast<CMatKVObj*>(m_pPicture->GetMatItem()); mat && mat->IsDataLoaded())
    mat->Draw(&dc, FitInto(area(2), mat->GetImageWidth(), mat->GetImageHeight()));
}

BOOL CDrawPictureInfoDlg::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message == WM_PAINT) {
    PaintPreviews();
    if (result) *result = 0;
    return TRUE;
  }
  return CDialog::OnWndMsg(message, wParam, lParam, result);
}

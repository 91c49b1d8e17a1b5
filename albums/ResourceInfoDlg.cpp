/*
 * Shows the details of one album item in a dialog built from one of the three templates registered
 * here. OnInitDialog sorts the item by its type, fills the path, description and caption strings,
 * then reads picture facts from the file or, for a design paper, the product fields. Those strings
 * are shared state: data exchange moves them between members and controls, and PaintPreview takes
 * the path line and the font face from them. The preview is painted by hand into the area of a
 * hidden control. The web address depends on the item's type and, for design papers, on product
 * fields already in the controls.
 */
#include "albums/ResourceInfoDlg.h"

#include <cctype>
#include <filesystem>
#include <utility>
#include <system_error>

#include "albums/BackgroundItems.h"
#include "albums/ClipartItems.h"
#include "albums/DesignPaperInfo.h"
#include "albums/ExInfoDlg.h"
#include "albums/FontItems.h"
#include "albums/ImageItems.h"
#include "albums/ItemPreview.h"
#include "albums/KVObjMgr.h"
#include "albums/LayoutAlbum.h"
#include "albums/MatItems.h"
#include "albums/OutlineItems.h"
#include "albums/StencilItems.h"
#include "albums/TextAlbum.h"
#include "foundation/PictureFileInfo.h"
#include "foundation/PictureInfo.h"
#include "foundation/StringHelpers.h"
#include "foundation/WebAddress.h"
#include "platform/MessageBox.h"
#include "platform/Settings.h"
#include "platform/StringTable.h"
#include "platform/Text.h"
#include "platform/gfx/GdiObjects.h"
#include "platform/ui/PaintDC.h"
#include "platform/ui/Shell.h"

namespace {

enum : unsigned { kInfoInternetTip = 31385, kInfoPreview = 31571 };

// The function-local static is built on first use, so a viewer can be set even while other statics
// are still being initialised. An empty function counts as "no viewer".
CResourceInfoDlg::FullScreenViewer& Viewer() {
  static CResourceInfoDlg::FullScreenViewer viewer;
  return viewer;
}

const kv::StringEntry kResourceInfoTexts[] = {
    {kInfoInternetTip, "Mehr Informationen zu diesem Produkt aus dem Internet"},
    {kInfoPreview, "Vorschau"},
};
// Stands after its table because statics of one source file are initialised in the order of their
// definition. The template registrations below follow their templates for the same reason.
const kv::StringRegistrar kResourceInfoRegistrar(kResourceInfoTexts);

constexpr DWORD kInfoLabel = SS_LEFT | WS_VISIBLE;
constexpr DWORD kInfoValue = SS_LEFT | WS_VISIBLE;
constexpr DWORD kInfoButton = BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE;
constexpr DWORD kInfoReadOnlyText = ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | WS_VSCROLL | WS_BORDER | WS_VISIBLE;
// For labels that no code looks up; several controls of one form share it, so GetDlgItem cannot
// tell them apart.
constexpr UINT kInfoNoId = UINT(-1);

// Positions and sizes are dialog units, not pixels. The full screen button has no WS_VISIBLE:
// OnInitDialog shows it only when a viewer is set.
const DialogTemplate kResourceInfoTemplate{
    DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU,
    0,
    0,
    0,
    262,
    168,
    "Detailinfo",
    "MS Sans Serif",
    8,
    {{IDC_RESINFO_CAPTION, "STATIC", "", 7, 7, 108, 9, kInfoValue},
     // Never shown: the preview is drawn into this one's area, the path into the next.
     {IDC_RESINFO_PREVIEW, "STATIC", "", 9, 20, 104, 96, SS_LEFT},
     {IDC_RESINFO_PATH, "STATIC", "", 7, 132, 248, 9, SS_LEFT},
     {kInfoNoId, "STATIC", "Beschreibung:", 124, 7, 131, 9, kInfoLabel},
     {IDC_RESINFO_DESCRIPTION, "STATIC", "", 124, 18, 131, 26, kInfoValue},
     {kInfoNoId, "STATIC", "Breite", 124, 50, 72, 9, kInfoLabel},
     {IDC_RESINFO_WIDTH, "STATIC", "", 198, 50, 57, 9, kInfoValue},
     {kInfoNoId, "STATIC", "Höhe", 124, 61, 72, 9, kInfoLabel},
     {IDC_RESINFO_HEIGHT, "STATIC", "", 198, 61, 57, 9, kInfoValue},
     {kInfoNoId, "STATIC", "BPP", 124, 72, 72, 9, kInfoLabel},
     {IDC_RESINFO_BPP, "STATIC", "", 198, 72, 57, 9, kInfoValue},
     {kInfoNoId, "STATIC", "Dateigröße (Bytes)", 124, 83, 72, 9, kInfoLabel},
     {IDC_RESINFO_FILE_SIZE, "STATIC", "", 198, 83, 57, 9, kInfoValue},
     {kInfoNoId, "STATIC", "Kompression", 124, 94, 72, 9, kInfoLabel},
     {IDC_RESINFO_COMPRESSION, "STATIC", "", 198, 94, 57, 9, kInfoValue},
     {IDC_RESINFO_TAGS_LABEL, "STATIC", "Detail-Info", 124, 109, 72, 9, kInfoLabel},
     {IDC_RESINFO_TAGS, "BUTTON", "Verfügbar", 198, 106, 57, 14, kInfoButton},
     {IDC_RESINFO_INTERNET, "BUTTON", "&Info per Internet", 7, 147, 76, 14, kInfoButton},
     {IDC_RESINFO_FULL_SCREEN, "BUTTON", "Vollbild-Ansicht", 87, 147, 70, 14, BS_PUSHBUTTON | WS_TABSTOP},
     {IDOK, "BUTTON", "OK", 205, 147, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_VISIBLE}}};
const kv::DialogTemplateRegistration kResourceInfoRegistration(IDD_RESOURCE_INFO, kResourceInfoTemplate);

// The bare numbers are entries of kDesignPaperFieldIds, so an id changed here must change there
// too. The path control is visible in this form, which keeps PaintPreview from drawing the path a
// second time.
const DialogTemplate kDesignPaperInfoTemplate{
    DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU,
    0,
    0,
    0,
    330,
    270,
    "Design Papier Info",
    "MS Sans Serif",
    8,
    {{IDC_RESINFO_CAPTION, "STATIC", "", 7, 7, 108, 9, kInfoValue},
     {IDC_RESINFO_PREVIEW, "STATIC", "", 9, 20, 104, 96, SS_LEFT},
     {kInfoNoId, "STATIC", "Hersteller:", 124, 7, 92, 9, kInfoLabel},
     {1228, "STATIC", "", 218, 7, 105, 9, kInfoValue},
     {kInfoNoId, "STATIC", "Herstellungsdatum:", 124, 18, 92, 9, kInfoLabel},
     {1233, "STATIC", "", 218, 18, 105, 9, kInfoValue},
     {kInfoNoId, "STATIC", "Internet-Bestellnummer:", 124, 29, 92, 9, kInfoLabel},
     {1230, "STATIC", "", 218, 29, 105, 9, kInfoValue},
     {kInfoNoId, "STATIC", "Produkt-Kategorie 1:", 124, 40, 92, 9, kInfoLabel},
     {1234, "STATIC", "", 218, 40, 105, 9, kInfoValue},
     {kInfoNoId, "STATIC", "Produkt-Kategorie 2:", 124, 51, 92, 9, kInfoLabel},
     {1235, "STATIC", "", 218, 51, 105, 9, kInfoValue},
     {kInfoNoId, "STATIC", "Artikel-Nr.:", 124, 62, 92, 9, kInfoLabel},
     {1229, "STATIC", "", 218, 62, 105, 9, kInfoValue},
     {kInfoNoId, "STATIC", "Produkt-Name:", 124, 73, 92, 9, kInfoLabel},
     {1290, "STATIC", "", 218, 73, 105, 9, kInfoValue},
     {kInfoNoId, "STATIC", "Format entsprechend\nVermassungsblatt:", 124, 84, 92, 18, kInfoLabel},
     {1238, "STATIC", "", 218, 84, 105, 9, kInfoValue},
     {kInfoNoId, "STATIC", "Format:", 124, 104, 92, 9, kInfoLabel},
     {1237, "STATIC", "", 218, 104, 105, 9, kInfoValue},
     {kInfoNoId, "STATIC", "Breitformat-fähig:", 124, 115, 92, 9, kInfoLabel},
     {1231, "STATIC", "", 218, 115, 105, 9, kInfoValue},
     {kInfoNoId, "STATIC", "Hochformat-fähig:", 124, 126, 92, 9, kInfoLabel},
     {1239, "STATIC", "", 218, 126, 105, 9, kInfoValue},
     {kInfoNoId, "STATIC", "1 oder 2 seitige Projekt:", 124, 137, 92, 9, kInfoLabel},
     {1232, "STATIC", "", 218, 137, 105, 9, kInfoValue},
     {kInfoNoId, "STATIC", "Dateipfad:", 124, 148, 92, 9, kInfoLabel},
     {IDC_RESINFO_PATH, "STATIC", "", 218, 148, 105, 9, kInfoValue},
     {kInfoNoId, "STATIC", "Dateiname:", 124, 159, 92, 9, kInfoLabel},
     {IDC_DPINFO_NAME, "STATIC", "", 218, 159, 105, 9, kInfoValue},
     {kInfoNoId, "STATIC", "Erweiterung:", 124, 170, 92, 9, kInfoLabel},
     {IDC_DPINFO_EXTENSION, "STATIC", "", 218, 170, 105, 9, kInfoValue},
     {kInfoNoId, "BUTTON", "Produktbeschreibung", 7, 184, 316, 60, BS_GROUPBOX | WS_VISIBLE},
     {IDC_RESINFO_DESCRIPTION, "EDIT", "", 13, 195, 304, 43, kInfoReadOnlyText},
     {IDC_RESINFO_INTERNET, "BUTTON", "&Info per Internet", 7, 250, 76, 14, kInfoButton},
     {IDOK, "BUTTON", "OK", 273, 250, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_VISIBLE}}};
const kv::DialogTemplateRegistration kDesignPaperInfoRegistration(IDD_DESIGN_PAPER_INFO, kDesignPaperInfoTemplate);

// The tiny hidden path control is here because DoDataExchange addresses path, description and
// caption in each of the three forms.
const DialogTemplate kTextInfoTemplate{
    DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU,
    0,
    0,
    0,
    240,
    132,
    "Detailinfo",
    "MS Sans Serif",
    8,
    {{IDC_RESINFO_CAPTION, "STATIC", "", 7, 7, 226, 9, kInfoValue},
     {IDC_RESINFO_DESCRIPTION, "EDIT", "", 7, 18, 226, 86, kInfoReadOnlyText},
     {IDC_RESINFO_PATH, "STATIC", "", 7, 7, 10, 9, SS_LEFT},
     {IDC_RESINFO_PREVIEW, "STATIC", "", 7, 18, 10, 9, SS_LEFT},
     {IDC_RESINFO_INTERNET, "BUTTON", "&Info per Internet", 7, 111, 76, 14, kInfoButton},
     {IDOK, "BUTTON", "OK", 183, 111, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_VISIBLE}}};
const kv::DialogTemplateRegistration kTextInfoRegistration(IDD_TEXT_INFO, kTextInfoTemplate);

// Gives an empty name, and so an empty caption, when there is no manager or the manager does not
// know the type id.
std::string InfoTypeName(int id) {
  const CKVObjMgr* manager = CKVObjMgr::Instance();
  const CResType* type = manager ? manager->FindResType(id) : nullptr;
  return type ? type->GetName() : std::string();
}

// The text shortened in its middle ("...") until it fits `width`.
std::string InfoShortenMiddle(CDC& dc, const std::string& text, int width) {
  // Takes from the longer half each time, from the head on a tie, so the cut stays near the
  // middle. "abcdef" is tried as "ab...def", "ab...ef", "a...ef" and so on until one fits.
  if (dc.GetTextExtent(text).cx <= width) return text;
  std::string head = text.substr(0, text.size() / 2);
  std::string tail = text.substr(text.size() / 2);
  while (!head.empty() || !tail.empty()) {
    if (head.size() >= tail.size() && !head.empty()) {
      head = CutUtf8Bytes(head, head.size() - 1);
    } else {
      // Bytes of the form 10xxxxxx continue a UTF-8 character, so the cut runs on to the next lead
      // byte and removes a whole character from the front of the tail.
      size_t cut = 1;
      while (cut < tail.size() && (uint8_t(tail[cut]) & 0xC0) == 0x80) ++cut;
      tail.erase(0, cut);
    }
    const std::string candidate = head + "..." + tail;
    if (dc.GetTextExtent(candidate).cx <= width) return candidate;
  }
  // Reached when not even the bare dots fit; the result may then be wider than `width`.
  return "...";
}

// The picture an item shows in the preview: the loaded one, else the thumbnail.
const CPictureInfo* InfoPreviewPicture(CKVObj* item) {
  const CPictureInfo* loaded = nullptr;
  if (auto* image = dynamic_cast<CImageKVObj*>(item))
    loaded = image->GetImage();
  else if (auto* outline = dynamic_cast<COutlineKVObj*>(item))
    loaded = outline->GetImage();
  else if (auto* stencil = dynamic_cast<CStencilKVObj*>(item))
    loaded = stencil->GetImage();
  // A picture that is present but invalid is passed over like a missing one, so the thumbnail
  // still gets its chance. A null item falls through the casts above and ends in a null result.
  if (loaded && loaded->IsValid()) return loaded;
  const CPictureInfo* thumbnail = item ? item->GetThumbnail() : nullptr;
  return thumbnail && thumbnail->IsValid() ? thumbnail : nullptr;
}

// An item of none of these types, or a null one, gives false; PaintPreview then draws neither a
// picture nor the path line.
bool InfoShowsPicture(const CKVObj* item) {
  return dynamic_cast<const CPictureKVObj*>(item) || dynamic_cast<const CClipartKVObj*>(item) ||
         dynamic_cast<const COutlineKVObj*>(item) || dynamic_cast<const CStencilKVObj*>(item) ||
         dynamic_cast<const CMatKVObj*>(item) || dynamic_cast<const CBackgroundKVObj*>(item);
}

}  // namespace

// Only the pointer is kept, and painting and commands go on using it, so the item must live at
// least as long as the dialog. It may be null: the preview then stays unpainted.
CResourceInfoDlg::CResourceInfoDlg(CKVObj* item, UINT templateId, CWnd* parent)
    : CDialog(templateId, parent), m_pItem(item) {}

CResourceInfoDlg::~CResourceInfoDlg() = default;

void CResourceInfoDlg::DoDataExchange(CDataExchange* dx) {
  DDX_Text(dx, IDC_RESINFO_PATH, m_strPath);
  DDX_Text(dx, IDC_RESINFO_DESCRIPTION, m_strDescription);
  DDX_Text(dx, IDC_RESINFO_CAPTION, m_strCaption);
}

BOOL CResourceInfoDlg::OnInitDialog() {
  const CKVObjMgr* manager = CKVObjMgr::Instance();
  // Both lambdas ask the manager first and fall back to the item's own value without one. They use
  // m_pItem unchecked, so they may be called only when it is set.
  auto url = [&] { return manager ? manager->GetObjUrl(m_pItem) : m_pItem->GetUrl(); };
  auto fullPath = [&] { return manager ? manager->GetObjFilePath(m_pItem) : m_pItem->GetFilePath(); };
  bool readFacts = false;
  bool designPaper = false;
  if (m_pItem) {
    // A text shows its whole content as the description. It sets no path and no file, so the later
    // steps see empty strings.
    if (dynamic_cast<CTextKVObj*>(m_pItem)) {
      m_strDescription = static_cast<CTextKVObj*>(m_pItem)->GetText();
      m_strCaption = InfoTypeName(12);
    } else if (auto* color = dynamic_cast<CColorKVObj*>(m_pItem)) {
      m_strDescription = color->GetColorName();
    } else if (dynamic_cast<CKVLayout*>(m_pItem)) {
      // A layout gets only the file path, which decides below whether the camera facts button
      // appears; its strings stay empty and no picture facts are read.
      m_strFullPath = fullPath();
    } else {
      m_strPath = url();
      m_strDescription = m_pItem->GetTitle();
      // The order of the tests matters. A clipart is looked at again for CQFFrameKVObj, which
      // gives type 7 instead of 3, and design papers are tested before CBackgroundKVObj so that an
      // item which is both takes the design paper's way.
      if (dynamic_cast<CPictureKVObj*>(m_pItem))
        m_strCaption = InfoTypeName(0);
      else if (dynamic_cast<CClipartKVObj*>(m_pItem))
        m_strCaption = InfoTypeName(dynamic_cast<CQFFrameKVObj*>(m_pItem) ? 7 : 3);
      else if (dynamic_cast<COutlineKVObj*>(m_pItem))
        m_strCaption = InfoTypeName(8);
      else if (dynamic_cast<CStencilKVObj*>(m_pItem))
        m_strCaption = InfoTypeName(1);
      else if (dynamic_cast<CMatKVObj*>(m_pItem))
        m_strCaption = InfoTypeName(2);
      else if ((designPaper = dynamic_cast<CDPBackgroundKVObj*>(m_pItem) != nullptr))
        m_strCaption = kv::LoadString(kInfoPreview);
      else if (dynamic_cast<CBackgroundKVObj*>(m_pItem))
        m_strCaption = InfoTypeName(6);
      else if (dynamic_cast<CFontKVObj*>(m_pItem))
        m_strCaption = InfoTypeName(13);
      // Facts and product data exclude each other: a design paper has the product fields in its
      // form instead of width, height and the rest.
      readFacts = !designPaper;
      // A font has no file: its facts read as unreadable.
      if (readFacts && !dynamic_cast<CFontKVObj*>(m_pItem)) m_strFullPath = fullPath();
    }
  }
  // The strings must be ready before this call, since the data exchange of the base class, as in
  // MFC, puts them into the controls. What writes straight to controls has to come after it.
  CDialog::OnInitDialog();
  if (readFacts) ShowPictureFacts(m_strFullPath);
  if (designPaper) ReadDesignPaperInfo(url());
  m_toolTip.Create(this);
  m_toolTip.Activate(TRUE);
  if (CWnd* internet = GetDlgItem(IDC_RESINFO_INTERNET)) m_toolTip.AddTool(internet, kv::LoadString(kInfoInternetTip));
  // Without camera facts the label goes with the button.
  const bool tagged = CExInfoDlg::HasDetailInfo(m_strFullPath);
  // The controls are looked up one by one and may be null, because the forms for design papers and
  // texts have neither of them.
  for (UINT id : {IDC_RESINFO_TAGS, IDC_RESINFO_TAGS_LABEL})
    if (CWnd* control = GetDlgItem(int(id))) control->ShowWindow(tagged ? SW_SHOW : SW_HIDE);
  if (CWnd* fullScreen = GetDlgItem(IDC_RESINFO_FULL_SCREEN)) fullScreen->ShowWindow(Viewer() ? SW_SHOW : SW_HIDE);
  // The area is resized to 150 by 150 pixels, whatever the dialog font made of its dialog units.
  // PaintPreview reads the rectangle back from this hidden control, so moving the control moves
  // the preview. Texts have no preview and are left alone.
  if (CWnd* preview = GetDlgItem(IDC_RESINFO_PREVIEW); preview && !dynamic_cast<CTextKVObj*>(m_pItem)) {
    CRect rect;
    preview->GetWindowRect(&rect);
    ScreenToClient(&rect);
    preview->MoveWindow(rect.left, rect.top, 150, 150, FALSE);
  }
  return TRUE;
}

// Writes either all five facts or all five placeholders, so a file that can be only partly read
// never leaves a mixture.
void CResourceInfoDlg::ShowPictureFacts(const std::string& path) {
  kv::PictureFileInfo info;
  std::error_code error;
  // The overload with an error code does not throw when the file is missing or cannot be reached;
  // the error then leads to the placeholders below.
  const auto bytes = path.empty() ? 0 : std::filesystem::file_size(path, error);
  if (!path.empty() && !error && kv::GetPictureFileInfo(path, info)) {
    SetDlgItemText(IDC_RESINFO_WIDTH, kv::Format("%d", info.width));
    SetDlgItemText(IDC_RESINFO_HEIGHT, kv::Format("%d", info.height));
    SetDlgItemText(IDC_RESINFO_BPP, kv::Format("%d", info.bitsPerPixel));
    SetDlgItemText(IDC_RESINFO_FILE_SIZE, kv::Format("%llu", static_cast<unsigned long long>(bytes)));
    SetDlgItemText(IDC_RESINFO_COMPRESSION, info.compression);
    return;
  }
  for (UINT id : {IDC_RESINFO_WIDTH, IDC_RESINFO_HEIGHT, IDC_RESINFO_BPP, IDC_RESINFO_FILE_SIZE})
    SetDlgItemText(int(id), "0");
  SetDlgItemText(IDC_RESINFO_COMPRESSION, "---");
}

void CResourceInfoDlg::ReadDesignPaperInfo(const std::string& url) {
  const CKVObjMgr* manager = CKVObjMgr::Instance();
  kv::albums::DesignPaperInfo info;
  // The fields start with what the controls show now, so one that the reader leaves untouched is
  // written back unchanged below.
  for (int field = 0; field < 13; ++field) info.fields[size_t(field)] = GetDlgItemText(int(kDesignPaperFieldIds[field]));
  // When the file cannot be read or has no entry for `url`, the controls and strings stay as they
  // were.
  if (!kv::albums::ReadDesignPaperFile(manager ? manager->GetDataPath() : std::string(), url, info) || !info.found)
    return;
  SetDlgItemText(IDC_DPINFO_EXTENSION, info.extension);
  SetDlgItemText(IDC_DPINFO_NAME, info.name);
  // The folder takes the place of the url set in OnInitDialog. Member and control change together,
  // so a later data exchange in either direction keeps the folder.
  m_strPath = info.folder;
  SetDlgItemText(IDC_RESINFO_PATH, m_strPath);
  for (int field = 0; field < 13; ++field) SetDlgItemText(int(kDesignPaperFieldIds[field]), info.fields[size_t(field)]);
  // Index 9 is the tenth field, whose control is also the description control; the member follows
  // it for the same reason as the path.
  m_strDescription = info.fields[9];
}

// Picks a page and a code by the item's type, with frames tested before cliparts so that they get
// 406 and not 401. For a design paper the code comes from the dialog's controls, so the window
// must exist and ReadDesignPaperInfo must have filled them.
std::string CResourceInfoDlg::ProductPageAddress() const {
  std::string page = "903", code;
  if (dynamic_cast<CQFFrameKVObj*>(m_pItem)) {
    code = "406";
  } else if (dynamic_cast<CClipartKVObj*>(m_pItem)) {
    code = "401";
  } else if (dynamic_cast<CDPBackgroundKVObj*>(m_pItem)) {
    // Maker and order number make the code; only letters and digits stay.
    page = "906";
    // With the maker "Müller" and the order number "12-34 A" this gives "Mül-12-34 A", and the
    // loop below turns it into "Mül1234A".
    const std::string joined =
        FirstUtf8Chars(GetDlgItemText(IDC_DPINFO_MAKER), 3) + "-" + GetDlgItemText(IDC_DPINFO_ORDER_NUMBER);
    for (size_t at = 0; at < joined.size();) {
      const size_t start = at;
      // DecodeUtf8 moves `at` past the character, so the bytes from `start` to `at` are exactly
      // that character and can be copied unchanged.
      const char32_t c = kv::DecodeUtf8(joined, at);
      // The range test must come first: isalnum is defined only for values of an unsigned char and
      // EOF.
      const bool asciiLetterOrDigit = c < 0x80 && std::isalnum(int(c));
      // Accented Latin letters such as "ü" (0xFC) stay as well. 0xD7 and 0xF7 are the signs × and
      // ÷, which lie among the letters.
      const bool latinLetter = c >= 0xC0 && c <= 0x24F && c != 0xD7 && c != 0xF7;
      if (asciiLetterOrDigit || latinLetter) code += joined.substr(start, at - start);
    }
  } else if (dynamic_cast<CBackgroundKVObj*>(m_pItem)) {
    code = "402";
  } else if (dynamic_cast<CStencilKVObj*>(m_pItem)) {
    code = "404";
  } else if (dynamic_cast<CMatKVObj*>(m_pItem)) {
    code = "405";
  } else if (dynamic_cast<CPictureKVObj*>(m_pItem)) {
    code = "407";
  } else if (dynamic_cast<CTextKVObj*>(m_pItem)) {
    code = "408";
  } else if (dynamic_cast<COutlineKVObj*>(m_pItem)) {
    code = "409";
  } else {
    // Colours, layouts and fonts end here unless they also match a type above; OnInfoPerInternet
    // answers the empty address with its message.
    return {};
  }
  return FillWebAddress(kv::SettingsStore::Instance().GetProfileString("Settings", "Web"), {page, code});
}

void CResourceInfoDlg::OnInfoPerInternet() {
  const std::string address = ProductPageAddress();
  // The limit follows the ShellExecute convention, where a result above 32 means success, so 32
  // itself still counts as a failure.
  if (address.empty() || kv::OpenAddress(address) <= 32) kv::ShowMessage(kIdsBrowserFailed);
}

// The viewer is shared by all dialogs of this class. The button's visibility is settled in
// OnInitDialog, so a viewer set while a dialog is open does not make its button appear.
void CResourceInfoDlg::SetFullScreenViewer(FullScreenViewer viewer) { Viewer() = std::move(viewer); }

BOOL CResourceInfoDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  switch (LOWORD(wParam)) {
    case IDC_RESINFO_INTERNET: OnInfoPerInternet(); return TRUE;
    case IDC_RESINFO_FULL_SCREEN:
      if (Viewer() && m_pItem) Viewer()(this, m_pItem);
      return TRUE;
    case IDC_RESINFO_TAGS: {
      CExInfoDlg tags(m_pItem, this);
      tags.DoModal();
      return TRUE;
    }
    default: return CDialog::OnCommand(wParam, lParam);
  }
}

BOOL CResourceInfoDlg::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message == WM_PAINT) {
    // The base class does not see WM_PAINT; PaintPreview does the whole painting of the dialog's
    // own surface, and the child controls paint themselves.
    PaintPreview();
    if (result) *result = 0;
    return TRUE;
  }
  return CDialog::OnWndMsg(message, wParam, lParam, result);
}

void CResourceInfoDlg::PaintPreview() {
  // Must be created before any early return: it validates the update region, and without that
  // Windows would keep sending WM_PAINT.
  CPaintDC dc(this);
  CWnd* area = GetDlgItem(IDC_RESINFO_PREVIEW);
  if (!m_pItem || !area || dynamic_cast<CTextKVObj*>(m_pItem)) return;
  CRect r;
  area->GetWindowRect(&r);
  ScreenToClient(&r);
  {
    CPen light(PS_SOLID, 1, RGB(238, 238, 238));
    CPen dark(PS_SOLID, 1, RGB(68, 68, 68));
    // The original pen is kept and selected again before the block ends, because a GDI pen must
    // not be destroyed while a device context still holds it.
    CPen* old = dc.SelectObject(&light);
    // The frame leaves one pixel of space around the area. With left 10 and right 160 the fill
    // covers 10 to 159, the light line stands at 8 and the dark one at 161.
    dc.MoveTo(r.left - 2, r.bottom + 1);
    dc.LineTo(r.left - 2, r.top - 2);
    dc.LineTo(r.right + 2, r.top - 2);
    dc.SelectObject(&dark);
    dc.MoveTo(r.right + 1, r.top - 1);
    dc.LineTo(r.right + 1, r.bottom + 1);
    dc.LineTo(r.left - 2, r.bottom + 1);
    dc.SelectObject(old);
    dc.FillSolidRect(&r, RGB(221, 221, 221));
  }
  if (auto* color = dynamic_cast<CColorKVObj*>(m_pItem)) {
    dc.FillSolidRect(&r, COLORREF(color->GetColor()));
    return;
  }
  if (dynamic_cast<CFontKVObj*>(m_pItem)) {
    CFont face;
    // The description serves as the face name here: OnInitDialog set it to the font's title. The
    // negative height asks for characters 60 pixels high, which fit between the two text boxes
    // starting at 5 and 80.
    face.CreateFont(-60, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, m_strDescription.c_str());
    CFont* old = dc.SelectObject(&face);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(RGB(255, 255, 255));
    CRect upper(r.left + 2, r.top + 5, r.right - 2, r.bottom);
    CRect lower(r.left, r.top + 80, r.right, r.bottom);
    dc.DrawText("ABC", &upper, DT_CENTER | DT_WORDBREAK);
    dc.DrawText("abc", &lower, DT_CENTER | DT_WORDBREAK);
    dc.SelectObject(old);
    return;
  }
  if (!InfoShowsPicture(m_pItem)) return;
  auto* background = dynamic_cast<CBackgroundKVObj*>(m_pItem);
  auto drawPath = [&] {
    CWnd* pathControl = GetDlgItem(IDC_RESINFO_PATH);
    // A visible path control shows the text itself, so drawing is needed only where the control is
    // hidden and merely marks the place.
    if (!pathControl || pathControl->IsWindowVisible()) return;
    CRect box;
    pathControl->GetWindowRect(&box);
    ScreenToClient(&box);
    CFont font;
    font.CreateFont(-12, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    CFont* old = dc.SelectObject(&font);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(RGB(0, 0, 0));
    // The font must already be selected, since the shortening measures with this device context.
    // DT_NOPREFIX keeps an "&" in the path from turning into an underline.
    dc.DrawText(InfoShortenMiddle(dc, m_strPath, box.Width()), &box, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
    dc.SelectObject(old);
  };
  if (!background) drawPath();
  // Loading happens while painting, and a background whose data cannot be loaded is tried again at
  // each repaint. Until it succeeds, the branch below looks for a thumbnail instead.
  if (background && !background->IsDataLoaded()) background->LoadData();
  if (background && background->IsDataLoaded()) {
    const CPictureInfo* picture = background->GetImage();
    // Without a picture there are no proportions to keep, so the background fills the whole area.
    const CRect fit = picture ? kv::albums::FitToProportions(r, picture->GetWidth(), picture->GetHeight()) : r;
    background->DrawBackground(&dc, fit, fit);
  } else if (const CPictureInfo* picture = InfoPreviewPicture(m_pItem)) {
    kv::albums::DrawPictureFitted(&dc, *picture, r);
  }
  if (background) drawPath();
}

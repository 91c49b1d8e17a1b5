/*
 * Renders the pictures of template items and draws them, with an expand button beside an item and
 * a caption band above a master. An item takes its size from its object on construction;
 * CreatePreviewBitmap or UpdatePreview then leaves a finished picture in m_pPicture. Draw merely
 * copies that picture, so a change to the object shows only after a new rendering.
 * CreatePreviewBitmap hands projects to DrawProject directly, families and occasion entries
 * through a master project loaded for the purpose.
 */
#include "templates/selection/PreviewTpl.h"

#include "albums/Occasion.h"
#include "document/KVCategory.h"
#include "document/SheetPreviewer.h"
#include "document/User.h"
#include "document/XmlPage.h"
#include "document/XmlProject.h"
#include "foundation/PictureInfo.h"
#include "platform/StringTable.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/GdiObjects.h"
#include "platform/ui/Button.h"
#include "templates/catalogue/TplAlbum.h"
#include "templates/catalogue/XmlTplFamily.h"

IMPLEMENT_DYNCREATE(CPreviewTpl, CPreviewObj)
IMPLEMENT_DYNCREATE(CPreviewWizTpl, CPreviewTpl)

namespace {
const kv::StringEntry kPreviewTexts[] = {{IDS_MASTER_TEMPLATE, "Master-Vorlage"}};
const kv::StringRegistrar kPreviewRegistrar(kPreviewTexts);

constexpr int kExpandButtonSize = 11;

// A null object fails every cast and gets the default size. Only a project sets owns, and the item
// must then delete it.
CSize TemplateItemSize(const CObject* object, bool& owns) {
  owns = false;
  if (const auto* family = dynamic_cast<const CXmlTplFamily*>(object)) return family->GetPageSize();
  if (const auto* entry = dynamic_cast<const COccTplFamily*>(object)) return entry->GetPageSize();
  if (const auto* project = dynamic_cast<const CXmlProject*>(object)) {
    owns = true;
    return project->GetPreviewSize();
  }
  if (dynamic_cast<const CXmlPage*>(object)) return CSize(25, 25);
  if (const auto* category = dynamic_cast<const CKVCategory*>(object)) return category->GetPreviewSize();
  return CSize(CPreviewObj::kDefaultWidth, CPreviewObj::kDefaultHeight);
}

// Null at any link gives null, so an entry whose family is not found is drawn without a contour.
CKVCategory* CategoryOfFamily(const CXmlTplFamily* family) {
  return family && family->GetAlbum() ? family->GetAlbum()->GetCategory() : nullptr;
}
}  // namespace

CPreviewTpl::CPreviewTpl() = default;

// A project passed in belongs to the item from here on: the destructor deletes it, so the caller
// must neither delete it nor give it to a second item.
CPreviewTpl::CPreviewTpl(CObject* object, int id) : CPreviewObj(object, id) {
  bool owns = false;
  m_size = TemplateItemSize(object, owns);
  m_bOwnsObject = owns;
  m_bSelected = false;
}

CPreviewTpl::~CPreviewTpl() {
  if (m_bOwnsObject) {
    delete m_pObject;
    // Cleared after the delete so that the base destructor, which runs next, finds no dangling
    // pointer.
    m_pObject = nullptr;
    m_bOwnsObject = false;
  }
  m_pPicture.reset();
  if (m_pButton && m_pButton->GetSafeHwnd()) m_pButton->DestroyWindow();
}

void CPreviewTpl::DrawProject(CXmlProject& project, CKVCategory* contourCategory, int page, int side, bool showGuides,
                              const CPictureInfo* overlay, COLORREF background) {
  CSheetPreviewer canvas(nullptr, m_size);
  CXmlPage* sheetOfPaper = project.GetPage(page);
  canvas.SetSheet(sheetOfPaper ? sheetOfPaper->GetSheet(side) : nullptr);
  canvas.Render(background, false, false, false, false, false, !showGuides, false, false);
  const CSheetPreviewerTile* tile = canvas.GetTile(0, 0);
  if (CDC* dc = tile ? tile->GetDC() : nullptr) {
    const CRect all(0, 0, m_size.cx, m_size.cy);
    // SRCAND keeps a bit only where both pictures have it: white in the overlay leaves the design
    // as it is, black turns it black.
    if (overlay && overlay->IsValid()) overlay->Draw(dc, all, SRCAND, false);
    if (contourCategory && sheetOfPaper) contourCategory->DrawContour(dc, sheetOfPaper->GetUnitId(), all, side == 1);
  }
  // Page -1 asks about the whole project, other values about the one side drawn.
  m_bHasGuides = page == -1 ? project.HasGuideObjects() : project.SheetHasGuideObjects(page, side);
  // Taken last, so that the overlay and the contour drawn on the tile's DC are in the picture.
  m_pPicture = canvas.GetPicture();
}

void CPreviewTpl::CreatePreviewBitmap(COLORREF background, int page, int side, bool showGuides,
                                      const CPictureInfo* overlay) {
  if (m_size.cx <= 0 || m_size.cy <= 0) {
    m_pPicture.reset();
    return;
  }
  if (auto* project = dynamic_cast<CXmlProject*>(m_pObject)) {
    DrawProject(*project, dynamic_cast<CKVCategory*>(project->GetCategory()), page, side, showGuides, overlay,
                background);
    return;
  }
  // The master lives only until this method returns; what stays is the picture made from it.
  std::unique_ptr<CXmlProject> master;
  CKVCategory* contour = nullptr;
  if (const auto* family = dynamic_cast<const CXmlTplFamily*>(m_pObject)) {
    master = family->LoadMasterProject();
    contour = CategoryOfFamily(family);
  } else if (const auto* entry = dynamic_cast<const COccTplFamily*>(m_pObject)) {
    master = entry->LoadMasterProject();
    contour = CategoryOfFamily(entry->FindFamily());
  }
  if (!master) {
    m_pPicture = kv::templates::MakeFilledPreview(m_size, background);
    return;
  }
  // Guides are prepared in the freshly loaded master before it is drawn; a project the item holds
  // itself is drawn as it stands.
  if (showGuides) master->PrepareGuides(page, side);
  DrawProject(*master, contour, page, side, showGuides, overlay, background);
}

// A project takes over the user's data and is rendered anew over black; families and entries are
// asked for a finished picture instead. Other objects keep the picture they have.
void CPreviewTpl::UpdatePreview(const CUser* user, int page, int side, bool showGuides) {
  if (auto* project = dynamic_cast<CXmlProject*>(m_pObject)) {
    project->CopyUser(user);
    CreatePreviewBitmap(RGB(0, 0, 0), page, side, showGuides, nullptr);
  } else if (const auto* family = dynamic_cast<const CXmlTplFamily*>(m_pObject)) {
    SetBitmap(family->CreatePreview(page, side, m_size, user));
  } else if (const auto* entry = dynamic_cast<const COccTplFamily*>(m_pObject)) {
    SetBitmap(entry->CreatePreview(page, side, m_size, user));
  }
}

void CPreviewTpl::SetBitmap(std::unique_ptr<CPictureInfo> picture) { m_pPicture = std::move(picture); }

void CPreviewTpl::CreateExpandButton(CWnd* parent) {
  if (m_pButton && m_pButton->GetSafeHwnd()) m_pButton->DestroyWindow();
  m_pButton = std::make_unique<CButton>();
  const int right = m_position.x + m_size.cx;
  const int bottom = m_position.y + m_size.cy;
  // An item at (10, 20) of 100 x 80 ends at (110, 100), so the button covers 112 to 123 across and
  // 89 to 100 down.
  const CRect rect(right + 2, bottom - kExpandButtonSize, right + 2 + kExpandButtonSize, bottom);
  m_pButton->Create("+", WS_CHILD | WS_VISIBLE | BS_FLAT, rect, parent, UINT(m_nId));
}

void CPreviewTpl::SetPosition(int x, int y) {
  CPreviewObj::SetPosition(x, y);
  if (!m_pButton || !m_pButton->GetSafeHwnd()) return;
  CWnd* parent = m_pButton->GetParent();
  const int scrollX = parent ? parent->GetScrollPos(SB_HORZ) : 0;
  const int scrollY = parent ? parent->GetScrollPos(SB_VERT) : 0;
  // The item keeps its unscrolled position, the child window needs the scrolled one: for an item
  // of 100 x 80 moved to (10, 20), a vertical scroll position of 30 puts the button at (112, 59).
  m_pButton->SetWindowPos(nullptr, x + m_size.cx - scrollX + 2, y + m_size.cy - scrollY - kExpandButtonSize, 0, 0,
                          SWP_NOSIZE | SWP_NOZORDER);
}

void CPreviewTpl::Draw(CDC* dc) {
  if (dc && m_pPicture) m_pPicture->Draw(dc, GetRect(), SRCCOPY, false);
}

CPreviewWizTpl::CPreviewWizTpl() = default;

CPreviewWizTpl::CPreviewWizTpl(CObject* object, int id) : CPreviewTpl(object, id) {}

void CPreviewWizTpl::DrawMasterCaption(CDC* dc) {
  if (!dc) return;
  const std::string text = kv::LoadString(IDS_MASTER_TEMPLATE);
  const int oldMode = dc->SetBkMode(TRANSPARENT);
  // The caption sits in the gap above the picture, leaving the design itself uncovered.
  const int x = m_position.x, y = m_position.y, width = m_size.cx;
  const int top = y - kMasterCaptionHeight;
  CRect measured(x, top + 4, x + width, top + 24);
  // DT_CALCRECT draws nothing, it fits the rectangle to the text. For an item 100 wide at x = 10,
  // a text 60 wide gives a band 72 wide, centred from 24 to 96.
  dc->DrawText(text, &measured, DT_CALCRECT | DT_SINGLELINE | DT_CENTER);
  measured.InflateRect(6, 2);
  const int bandWidth = measured.Width();
  const CRect band(x + (width - bandWidth) / 2, measured.top, x + (width + bandWidth) / 2, measured.bottom);
  if (band.Width() > 0 && band.Height() > 0) {
    // The band shows the preview under it, darkened; black where there is none.
    std::unique_ptr<CPictureInfo> dark = kv::templates::MakeFilledPreview(band.Size(), RGB(0, 0, 0));
    if (dark) {
      const CPictureInfo* preview = GetBitmap();
      const int bandStride = dark->GetBytesPerLine();
      uint8_t* bandBits = dark->GetBits();
      if (preview && preview->IsValid() && preview->Is24Bit()) {
        const int stride = preview->GetBytesPerLine();
        const uint8_t* bits = preview->GetBits();
        for (int row = 0; row < band.Height(); ++row) {
          // Counts the band's rows from the picture's top. The band starts 22 above the item, so
          // sy starts at -22, and rows still above the picture stay black.
          const int sy = band.top - y + row;
          if (sy < 0 || sy >= preview->GetHeight()) continue;
          for (int column = 0; column < band.Width(); ++column) {
            const int sx = band.left - x + column;
            if (sx < 0 || sx >= preview->GetWidth()) continue;
            // Rows are addressed from the bottom up, three bytes a pixel: the top row of a picture
            // 100 high is stored row 99.
            const uint8_t* from = bits + size_t(preview->GetHeight() - 1 - sy) * stride + size_t(sx) * 3;
            uint8_t* to = bandBits + size_t(band.Height() - 1 - row) * bandStride + size_t(column) * 3;
            std::memcpy(to, from, 3);
          }
        }
      }
      for (int row = 0; row < band.Height(); ++row) {
        uint8_t* line = bandBits + size_t(row) * bandStride;
        // Stops at 0 because the bytes are unsigned: 255 becomes 155 and 100 becomes 0, while 40
        // would wrap round to 196.
        for (int i = 0; i < band.Width() * 3; ++i) line[i] = line[i] > 99 ? uint8_t(line[i] - 100) : 0;
      }
      dark->Draw(dc, band, SRCCOPY, false);
    }
  }
  CPen darkPen(PS_SOLID, 2, RGB(85, 85, 85));
  CPen lightPen(PS_SOLID, 2, RGB(170, 170, 170));
  CPen* oldPen = dc->SelectObject(&darkPen);
  dc->MoveTo(band.left, band.top);
  dc->LineTo(band.right, band.top);
  dc->LineTo(band.right, band.bottom);
  dc->SelectObject(&lightPen);
  dc->LineTo(band.left, band.bottom);
  dc->LineTo(band.left, band.top);
  // Black first, then white one pixel further right and down, which leaves a dark edge at the
  // letters' upper left.
  const COLORREF oldColor = dc->SetTextColor(RGB(0, 0, 0));
  CRect textRect(x, top + 2, x + width, top + 22);
  dc->DrawText(text, &textRect, DT_SINGLELINE | DT_CENTER);
  dc->SetTextColor(RGB(255, 255, 255));
  textRect.OffsetRect(1, 1);
  dc->DrawText(text, &textRect, DT_SINGLELINE | DT_CENTER);
  // The pens are locals and must be out of the DC before they are destroyed.
  dc->SelectObject(oldPen);
  dc->SetTextColor(oldColor);
  dc->SetBkMode(oldMode);
}

/*
 * Reads a window's zones from its skin element, fits them to the window's size, draws them and
 * answers hit tests. LoadZones builds the zones from skinNode_, and each unit keeps two
 * rectangles: the one from the skin and the current one. ResizeZones derives the current
 * rectangles from the skin's, with baseSize_ as the old size, and drawing, regions and hit tests
 * use only the current ones. The skin node and base size should therefore be set before LoadZones,
 * and ResizeZones called before drawing at another size. The attribute helpers at the top turn
 * absent or malformed values into fallbacks.
 */
#include "ui/XMLWndData.h"

#include <algorithm>

#include "foundation/DrawSurface.h"
#include "platform/MessageBox.h"
#include "platform/Text.h"
#include "platform/ui/WindowDefs.h"
#include "ui/Skin.h"
#include "ui/SkinLayout.h"

namespace kv::skin {

bool HasAttr(const XmlElement& element, const std::string& name) {
  std::string value;
  return element && GetAttribute(element, name, value);
}

int IntAttr(const XmlElement& element, const std::string& name, int fallback) {
  int value = 0;
  return element && GetAttributeInt(element, name, value) ? value : fallback;
}

namespace {
// Leaves `value` untouched on failure, so callers can preset their fallback in it. Both limits are
// allowed: 65536 is read, 65537 is refused.
bool ReadSkinCoord(const XmlElement& element, const std::string& name, int& value) {
  int read = 0;
  if (!element || !GetAttributeInt(element, name, read) || read < -kMaxSkinCoordinate || read > kMaxSkinCoordinate)
    return false;
  value = read;
  return true;
}
}  // namespace

int CoordAttr(const XmlElement& element, const std::string& name, int fallback) {
  int value = fallback;
  return ReadSkinCoord(element, name, value) ? value : fallback;
}

// Each part falls back alone: left 10 and width 50 give a right edge of 60, while a left of 70000
// is out of range and becomes 0, giving 0 to 50.
CRect RectAttr(const XmlElement& element) {
  const int left = CoordAttr(element, "left", 0), top = CoordAttr(element, "top", 0);
  return CRect(left, top, left + CoordAttr(element, "width", 0), top + CoordAttr(element, "height", 0));
}

bool ReadSkinRect(const XmlElement& element, CRect& rect) {
  int left = 0, top = 0, width = 0, height = 0;
  if (!ReadSkinCoord(element, "left", left) || !ReadSkinCoord(element, "top", top) ||
      !ReadSkinCoord(element, "width", width) || !ReadSkinCoord(element, "height", height))
    return false;
  rect = CRect(left, top, left + width, top + height);
  return true;
}

std::string TextAttr(const XmlElement& element, const std::string& name, const std::string& fallback) {
  std::string value;
  return element && GetAttribute(element, name, value) ? value : fallback;
}

bool FlagAttr(const XmlElement& element, const std::string& name, bool fallback) {
  bool value = false;
  return element && GetAttributeBool(element, name, value) ? value : fallback;
}

void ForEachChild(const XmlElement& element, const std::function<void(const XmlElement&)>& visit) {
  XmlCollection children = element ? GetChildren(element) : XmlCollection();
  const long count = children ? GetChildCount(children) : 0;
  for (long i = 0; i < count; ++i) visit(GetChildItem(children, i));
}

}  // namespace kv::skin

namespace {

using kv::skin::CoordAttr;
using kv::skin::HasAttr;
using kv::skin::IntAttr;
using kv::skin::ReadSkinRect;
using kv::skin::TextAttr;

// The finder is built at the first call, so it can be set at any time during start-up. Until then
// it is empty and FindSkinBitmap returns null.
CXMLWndData::BitmapFinder& Finder() {
  static CXMLWndData::BitmapFinder finder;
  return finder;
}

bool BoolAttr(const XmlElement& element, const std::string& name, bool fallback) {
  return kv::skin::FlagAttr(element, name, fallback);
}

XmlElement ChildByName(const XmlElement& parent, const std::string& name) {
  XmlCollection children = GetChildren(parent);
  return children ? GetChildItemByName(children, name) : XmlElement();
}

bool Meets(const CRect& a, const CRect& b) {
  // Touching edges count.
  return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

}  // namespace

// ---- texts ---------------------------------------------------------------------------

std::string CSkinText::GetText() const {
  // For a variable, `text` holds the variable's name, not words to show. The value is asked for at
  // each call, through the unit to its window, so a redraw picks up changes.
  if (!variable) return text;
  std::string value;
  if (owner && owner->owner) owner->owner->GetTextVariable(text, value);
  return value;
}

// ---- units -----------------------------------------------------------------------------

bool CZoneUnit::LoadPictureFromSkin(const std::string& src) {
  // The old picture goes first, so any failure below leaves the unit without one instead of with a
  // stale one.
  owned_.reset();
  CSkinMgr* mgr = CSkinMgr::GetInstance();
  CSkin* skinArchive = mgr ? mgr->GetCurrentSkin() : nullptr;
  if (!skinArchive || src.empty()) return false;
  size_t size = 0;
  kv::GlobalMemory block = skinArchive->OpenArchiveFile(src, size);
  // The size is passed on as an int below, so a larger one must stop here.
  if (!block || size > size_t(INT32_MAX)) return false;
  auto picture = std::make_unique<CPictureInfo>();
  // A damaged bitmap in the skin leaves the unit without picture.
  if (!picture->SetFromGlobalBmpFile(block, int(size)) || !picture->IsValid()) return false;
  owned_ = std::move(picture);
  return true;
}

// A false result makes LoadZoneUnit drop the unit. A picture that cannot be loaded is no such
// failure: the unit stays, keeps its place and draws nothing. A missing or unknown "type" counts
// as a file.
bool CZoneUnit::Load(const XmlElement& element, CXMLWndData* ownerData) {
  owner = ownerData;
  const std::string kind = kv::ToLower(TextAttr(element, "type"));
  type = kind == "color" ? kColor : kind == "resource" ? kResource : kind == "text" ? kText : kFile;
  const std::string src = TextAttr(element, "src");
  switch (type) {
    case kFile:
      LoadPictureFromSkin(src);
      break;
    case kColor:
      fillColor = COLORREF(IntAttr(element, "src", 0));
      break;
    case kResource:
      // The bitmap is borrowed, not copied: whoever supplies it must keep it alive as long as this
      // unit may draw.
      borrowed_ = CXMLWndData::FindSkinBitmap(src);
      break;
    case kText: {
      text = std::make_unique<CSkinText>();
      text->text = src;
      text->owner = this;
      XmlElement props = ChildByName(element, "PROPERTIES");
      if (props) {
        if (kv::EqualsNoCase(TextAttr(props, "type"), "variable")) text->variable = true;
        if (kv::EqualsNoCase(TextAttr(props, "halign"), "center")) text->horizontal = DT_CENTER;
        if (BoolAttr(props, "multiline", false)) text->line = 0;
        XmlElement font = ChildByName(props, "FONT");
        if (font) text->color = COLORREF(IntAttr(font, "color", 0));
        // No skin font resources exist: the text keeps the device context's font.
      }
      break;
    }
  }
  transparentColor = IntAttr(element, "transparentcolor", 0);
  parentSize = BoolAttr(element, "parentsize", false);
  if (parentSize) {
    // Uses the base size at load time, so SetSize has to come before LoadZones for this rectangle
    // to be right from the start.
    const CSize base = owner ? owner->GetSize() : CSize();
    skin = CRect(0, 0, base.cx, base.cy);
  } else {
    if (!ReadSkinRect(element, skin)) return false;
    if (!HasAttr(element, "zonedll")) {
      kv::ShowMessage("error at XMLGetAttribute zone dll");
      return false;
    }
    zoneDll = TextAttr(element, "zonedll");
    if (!HasAttr(element, "zonefn")) {
      kv::ShowMessage("error at XMLGetAttribute zone fn");
      return false;
    }
    zoneFn = TextAttr(element, "zonefn");
  }
  current = skin;
  return true;
}

// Unlike a "unit", a hot spot may lack its zone function; it then loads with empty names and no
// message. Only the rectangle is required.
bool CBorderZoneUnit::LoadHotSpot(const XmlElement& element) {
  type = kFile;
  LoadPictureFromSkin(TextAttr(element, "src"));
  if (!ReadSkinRect(element, skin)) return false;
  zoneDll = TextAttr(element, "zonedll");
  zoneFn = TextAttr(element, "zonefn");
  transparentColor = IntAttr(element, "transparentcolor", 0);
  hotSpot = IntAttr(element, "hotspot", -1);
  current = skin;
  return true;
}

bool CCtrlLayoutUnit::Load(const XmlElement& element) {
  id = IntAttr(element, "id", 65535);
  if (!ReadSkinRect(element, rect)) return false;
  if (!HasAttr(element, "layoutdll")) {
    kv::ShowMessage("error at XMLGetAttribute zone dll");
    return false;
  }
  layoutDll = TextAttr(element, "layoutdll");
  if (!HasAttr(element, "layoutfn")) {
    kv::ShowMessage("error at XMLGetAttribute zone fn");
    return false;
  }
  layoutFn = TextAttr(element, "layoutfn");
  return true;
}

// Always starts from the skin's rectangle, never from the current one, so repeated resizing adds
// up no rounding errors.
void CZoneUnit::ApplyZoneFunction(const CSize& oldSize, const CSize& newSize) {
  if (parentSize) {
    current = CRect(skin.left, skin.top, newSize.cx, newSize.cy);
    return;
  }
  RECT out;
  if (kv::ApplySkinLayout(zoneDll, zoneFn, oldSize.cx, oldSize.cy, newSize.cx, newSize.cy, skin, out))
    current = out;
}

// Only units with a valid picture add to the shape; colour and text units add nothing. A
// transparent colour of 0 means none, so such a picture counts with its whole rectangle, and black
// cannot be named as transparent.
void CZoneUnit::AddToRegion(CRgn& region) const {
  const CPictureInfo* picture = GetPicture();
  if (!picture || !picture->IsValid()) return;
  const int width = current.Width(), height = current.Height();
  std::unique_ptr<CRgn> part;
  if (transparentColor != 0) {
    if (width > 0 && height > 0) {
      kv::pic::DrawSurface surface;
      if (surface.Create(width, height)) {
        // This mode drops or repeats pixels instead of blending them; blended edges would no
        // longer match the transparent colour. The picture is stretched first so that the shape
        // fits the size at which it is drawn.
        surface.Dc().SetStretchBltMode(COLORONCOLOR);
        picture->Draw(&surface.Dc(), CRect(0, 0, width, height), SRCCOPY, false);
        std::unique_ptr<CPictureInfo> stretched = surface.TakePicture();
        if (stretched) part = stretched->CreateRegionFromColor(uint32_t(transparentColor) & 0xFFFFFF, 0x101010);
      }
    }
  } else {
    part = std::make_unique<CRgn>();
    if (!part->CreateRectRgn(0, 0, width, height)) part.reset();
  }
  if (!part) {
    kv::ShowMessage(kv::Format(" hrgn %d %d ", width, height));
    return;
  }
  // The part was built from the origin, so it is moved to the unit's place before it is merged.
  part->OffsetRgn(current.left, current.top);
  region.CombineRgn(&region, part.get(), RGN_OR);
}

// ---- zones ----------------------------------------------------------------------------

bool CXMLZoneBase::LoadZoneUnit(const XmlElement& element) {
  // The unit joins the list only after it has loaded, so the zone never holds a half-read one.
  auto unit = std::make_unique<CZoneUnit>();
  if (!unit->Load(element, owner_)) return false;
  units.push_back(std::move(unit));
  return true;
}

bool CXMLZoneBase::LoadBorderZoneUnit(const XmlElement& element) {
  auto unit = std::make_unique<CBorderZoneUnit>();
  if (!unit->LoadHotSpot(element)) return false;
  hotSpots.push_back(std::move(unit));
  return true;
}

bool CXMLZone::LoadControlLayoutUnit(const XmlElement& element) {
  auto unit = std::make_unique<CCtrlLayoutUnit>();
  if (!unit->Load(element)) return false;
  controls.push_back(std::move(unit));
  return true;
}

// ---- window data -------------------------------------------------------------------------

CXMLWndData::~CXMLWndData() {
  DeleteZones();
  skinNode_.Release();
}

void CXMLWndData::SetSkinBitmapFinder(BitmapFinder finder) { Finder() = std::move(finder); }

const CPictureInfo* CXMLWndData::FindSkinBitmap(const std::string& name) {
  return Finder() ? Finder()(name) : nullptr;
}

void CXMLWndData::DeleteZones() {
  zones_.clear();
  // No index may outlive the zones it pointed to; -1 makes GetCurrentZone return null.
  current_ = -1;
}

bool CXMLWndData::GetTextVariable(const std::string&, std::string& value) {
  value.clear();
  return false;
}

// False does not mean that nothing was loaded: zones with only units and hot spots are kept and
// can be drawn. Earlier zones are gone even when the new node has none.
bool CXMLWndData::LoadZones() {
  DeleteZones();
  if (!skinNode_) return false;
  XmlElement zonesNode = ChildByName(skinNode_, "ZONES");
  if (!zonesNode) return false;
  XmlCollection zoneElements = GetChildren(zonesNode);
  const long count = zoneElements ? GetChildCount(zoneElements) : 0;
  if (count <= 0) return false;
  bool hadControls = false;
  // Every child of "ZONES" becomes a zone, whatever its tag, so zone indices follow the order in
  // the skin.
  for (long i = 0; i < count; ++i) zones_.push_back(std::make_unique<CXMLZone>(this));
  for (long i = 0; i < count; ++i) {
    CXMLZone& zone = *zones_[size_t(i)];
    XmlElement zoneElement = GetChildItem(zoneElements, i);
    zone.size = CSize(CoordAttr(zoneElement, "width", 0), CoordAttr(zoneElement, "height", 0));
    XmlCollection parts = GetChildren(zoneElement);
    const long partCount = parts ? GetChildCount(parts) : 0;
    for (long k = 0; k < partCount; ++k) {
      XmlElement part = GetChildItem(parts, k);
      const std::string tag = kv::ToLower(GetTagName(part));
      if (tag == "unit") {
        zone.LoadZoneUnit(part);
      } else if (tag == "borderunit") {
        zone.LoadBorderZoneUnit(part);
      } else if (tag == "control") {
        zone.LoadControlLayoutUnit(part);
        hadControls = true;
      }
    }
  }
  SelectZone(0, false);
  return hadControls;
}

// An index past the last zone is ignored and the current zone stays.
void CXMLWndData::SelectZone(unsigned index, bool) {
  if (index < zones_.size() && int(index) != current_) current_ = int(index);
}

// Fits all zones, not just the current one, so that SelectZone can switch without another resize.
// A size of 0 by 0 changes nothing.
void CXMLWndData::ResizeZones(int width, int height) {
  if (width == 0 && height == 0) return;
  const CSize newSize(width, height);
  for (auto& zone : zones_) {
    if (!zone->units.empty()) {
      bool transparent = false;
      for (auto& unit : zone->units) {
        unit->ApplyZoneFunction(baseSize_, newSize);
        if (unit->transparentColor != 0) transparent = true;
      }
      if (transparent) {
        // One transparent unit is enough to give the zone a region, built from all its units once
        // every one has its new rectangle. The region must exist, even empty, before parts can be
        // merged into it. The old region is destroyed by the assignment, so a pointer from
        // GetZoneRegion does not survive a resize.
        auto region = std::make_unique<CRgn>();
        region->CreateRectRgn(0, 0, 0, 0);
        for (auto& unit : zone->units) unit->AddToRegion(*region);
        zone->region = std::move(region);
      }
    }
    if (!zone->hotSpots.empty())
      for (auto& spot : zone->hotSpots) spot->ApplyZoneFunction(baseSize_, newSize);
  }
}

// Rewrites the units' skin rectangles as if the skin had been drawn for the new size. Current
// rectangles stay as they are until the next ResizeZones.
void CXMLWndData::ChangeBaseSize(int width, int height) {
  if (width != 0 || height != 0) {
    const CSize newSize(width, height);
    for (auto& zone : zones_) {
      for (auto& unit : zone->units) {
        if (unit->parentSize) {
          unit->skin.right = width;
          unit->skin.bottom = height;
        } else {
          RECT out;
          if (kv::ApplySkinLayout(unit->zoneDll, unit->zoneFn, baseSize_.cx, baseSize_.cy, width, height,
                                  unit->skin, out))
            unit->skin = out;
        }
      }
    }
  }
  // Set last, because the loop above still needs the old base size.
  baseSize_ = CSize(width, height);
}

CRgn* CXMLWndData::GetZoneRegion() const {
  CXMLZone* zone = GetCurrentZone();
  return zone ? zone->region.get() : nullptr;
}

// Units are drawn in skin order, so later ones cover earlier ones.
void CXMLWndData::DrawZone(CDC* dc, const CRect& clip) {
  CXMLZone* zone = GetCurrentZone();
  if (!zone || !dc) return;
  for (auto& unit : zone->units) {
    const CRect& r = unit->current;
    if (!Meets(r, clip)) continue;
    switch (unit->type) {
      case CZoneUnit::kColor: {
        // Only the overlap is filled: a unit from 0 to 100 with a clip from 60 to 200 fills 60 to
        // 100. The overlap is empty when the two merely touch, which Meets lets through.
        CRect part(std::max(r.left, clip.left), std::max(r.top, clip.top), std::min(r.right, clip.right),
                   std::min(r.bottom, clip.bottom));
        if (!part.IsRectEmpty()) dc->FillSolidRect(&part, unit->fillColor);
        break;
      }
      case CZoneUnit::kText: {
        if (!unit->text) break;
        const CSkinText& t = *unit->text;
        const int oldMode = dc->SetBkMode(TRANSPARENT);
        const COLORREF oldColor = dc->SetTextColor(t.color);
        CFont* oldFont = t.font ? dc->SelectObject(t.font) : nullptr;
        CRect box = r;
        // DT_VCENTER works only together with DT_SINGLELINE, so a text with `line` 0 starts at the
        // top of its box.
        dc->DrawText(t.GetText(), &box, t.vertical | t.horizontal | t.line | DT_WORDBREAK);
        if (oldFont) dc->SelectObject(oldFont);
        dc->SetTextColor(oldColor);
        dc->SetBkMode(oldMode);
        break;
      }
      default:
        if (const CPictureInfo* picture = unit->GetPicture(); picture && picture->IsValid())
          picture->Draw(dc, r, SRCCOPY, false);
        break;
    }
  }
}

// The first hot spot containing the point decides, so skin order matters where spots overlap.
// Right and bottom edges lie outside: a spot from 0 to 10 contains 9 but not 10. Anywhere else
// counts as caption, by which Windows lets the user drag the window.
int CXMLWndData::HitTestZone(const CPoint& point) const {
  CXMLZone* zone = GetCurrentZone();
  if (!zone) return HTCAPTION;
  for (const auto& spot : zone->hotSpots) {
    if (!spot->current.PtInRect(point)) continue;
    if (spot->hotSpot == 8) return HTBOTTOM;
    if (spot->hotSpot == 9) return HTBOTTOMRIGHT;
    return HTERROR;
  }
  return HTCAPTION;
}

// Drawing a side: the editing view's drawing with options, parts of scaled renderings for
// previews, whole renderings for side images, output at other resolutions and the drawing
// of one kind of object at a time.
#include "document/XmlSheetDraw.h"

#include "document/BaseProject.h"
#include "document/KVCategory.h"
#include "document/XmlPage.h"
#include "document/XmlSheet.h"
#include "foundation/Metafile.h"
#include "foundation/TransPicture.h"
#include "pageobjects/DrawBackground.h"
#include "pageobjects/DrawClipart.h"
#include "pageobjects/DrawGroup.h"
#include "pageobjects/DrawObj.h"
#include "pageobjects/DrawPicture.h"
#include "pageobjects/DrawPoly.h"
#include "pageobjects/DrawRect.h"
#include "pageobjects/Geometry.h"
#include "pageobjects/OutputRendering.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/GdiObjects.h"

namespace kv {
namespace {

// Hands out a reference to one function-local pointer, so the setter writes through it and the
// getter reads the same slot. It stays null until services are installed.
SideDrawServices*& InstalledServices() {
  static SideDrawServices* services = nullptr;
  return services;
}

}  // namespace

// Keeps only the pointer and takes no ownership: the services must stay alive as long as they are
// installed. Passing null brings the defaults back.
void SetSideDrawServices(SideDrawServices* services) { InstalledServices() = services; }

// The choice is made again on every call. A drawing pass below that holds the reference in a local
// keeps the services it started with until it ends.
SideDrawServices& GetSideDrawServices() {
  static SideDrawServices defaults;
  SideDrawServices* services = InstalledServices();
  return services ? *services : defaults;
}

// False means that nothing usable was drawn: the object is of another class, is not ready, or its
// image drawing reported failure. DrawBackgroundFill then falls back to the plain colour.
bool SideDrawServices::DrawBackgroundImage(CDrawObj& background, CDC* dc, const CRect& page, const CRect& clip) {
  auto* object = dynamic_cast<CDrawBackground*>(&background);
  return object && object->IsReady() && object->DrawImage(dc, page, clip);
}

// The page frame is a clipart item of the albums.
const CTransPicture* SideDrawServices::GetFramePicture(CObject& frame) {
  auto* item = dynamic_cast<kv::ClipartItem*>(&frame);
  return item ? &item->GetPicture() : nullptr;
}

// The pointers are borrowed from the group. An object of another class gives an empty list, so the
// recursion in DrawObjectsOfKind simply finds nothing to draw.
std::vector<CDrawObj*> SideDrawServices::GetGroupMembers(CDrawObj& group) {
  std::vector<CDrawObj*> members;
  if (auto* bound = dynamic_cast<CDrawGroup*>(&group)) bound->AppendObjectsTo(members);
  return members;
}

bool SideDrawServices::IsFrameDataLoaded(const CObject& frame) {
  const auto* item = dynamic_cast<const kv::ClipartItem*>(&frame);
  return item && item->IsDataLoaded();
}

// Falls back to the ordinary Draw when the object is no CDrawPicture or when the full resolution
// drawing returns false, so the picture does not drop out of the rendering.
void SideDrawServices::DrawPictureFullResolution(CDrawObj& picture, CDC* dc, const CRect& clip) {
  auto* photo = dynamic_cast<CDrawPicture*>(&picture);
  if (photo && photo->DrawFullResolution(dc, clip, kv::IsRenderingForOutput())) return;
  picture.Draw(dc, clip, kv::IsRenderingForOutput());
}

// Only pictures and cliparts can report that they are not ready; other objects count as ready.
bool SideDrawServices::IsReady(const CDrawObj& object) {
  if (const auto* picture = dynamic_cast<const CDrawPicture*>(&object)) return picture->IsReady();
  if (const auto* clipart = dynamic_cast<const CDrawClipart*>(&object)) return clipart->IsReady();
  return true;
}

bool SideDrawServices::IsWizardObject(const CDrawObj& clipart) {
  const auto* object = dynamic_cast<const CDrawClipart*>(&clipart);
  return object && object->IsWizardObject();
}

// Returns the earlier state so that the caller can put it back after drawing. For an object that
// is no clipart both the change and the later restoring do nothing.
bool SideDrawServices::SetShowWizardMark(CDrawObj& clipart, bool show) {
  auto* object = dynamic_cast<CDrawClipart*>(&clipart);
  if (!object) return false;
  const bool previous = object->GetShowWizardMark();
  object->SetShowWizardMark(show);
  return previous;
}

// The item is left unnamed because this default does not use it: the clipart draws its own
// content, with the wizard mark hidden for the length of the call.
void SideDrawServices::DrawClipartWithItem(CDrawObj& clipart, CObject*, CDC* dc, const CRect& clip) {
  const bool mark = SetShowWizardMark(clipart, false);
  clipart.Draw(dc, clip, kv::IsRenderingForOutput());
  SetShowWizardMark(clipart, mark);
}

// The sheet parameter is ignored here; the caller owns the returned copy.
std::unique_ptr<CDrawObj> SideDrawServices::CloneUserDataForSheet(const CDrawObj& userData, CXmlSheet*) {
  return userData.Clone();
}

// Looks the class up by its registered name, so no header of that class is needed. An unregistered
// name gives false, and objects of derived classes match too.
bool IsKindOfName(const CObject& object, const char* className) {
  const CRuntimeClass* cls = CRuntimeClass::FromName(className);
  return cls && object.IsKindOf(cls);
}

SideObjectKind KindOf(const CDrawObj& object) { return GetSideDrawServices().GetKind(object); }

// These two classes are tested before the table, so anything derived from CDrawRect or CDrawPoly
// is reported as Rect or Poly even if the table names its class.
SideObjectKind KindOfByClassName(const CDrawObj& object) {
  if (object.IsKindOf(RUNTIME_CLASS(CDrawRect))) return SideObjectKind::Rect;
  if (object.IsKindOf(RUNTIME_CLASS(CDrawPoly))) return SideObjectKind::Poly;
  // Most specific first: user fields, counters and page numbers are single-line texts.
  static const struct {
    const char* name;
    SideObjectKind kind;
  } kKinds[] = {
      {"CDrawPicture", SideObjectKind::Picture},     {"CDrawClipart", SideObjectKind::Clipart},
      {"CDrawOutline", SideObjectKind::Outline},     {"CDrawGroup", SideObjectKind::Group},
      {"CDrawRoundText", SideObjectKind::RoundText}, {"CDrawUserData", SideObjectKind::UserData},
      {"CDrawSheetCounter", SideObjectKind::PageNumber}, {"CDrawCounter", SideObjectKind::Counter},
      {"CDrawTextInfo", SideObjectKind::SingleLineText}, {"CDrawText", SideObjectKind::Text},
      {"CDrawYear", SideObjectKind::Year},           {"CDrawMonth", SideObjectKind::Month},
      {"CDrawSudoku", SideObjectKind::Sudoku},       {"CDrawCrosswords", SideObjectKind::Crosswords},
      {"CDrawTable", SideObjectKind::Table},
  };
  // The first match wins and IsKindOf accepts derived classes, so a new entry has to stand before
  // the entry of any of its base classes.
  for (const auto& entry : kKinds)
    if (IsKindOfName(object, entry.name)) return entry.kind;
  return SideObjectKind::Other;
}

}  // namespace kv

namespace {

bool IsRectKind(const CDrawObj& object) { return object.IsKindOf(RUNTIME_CLASS(CDrawRect)); }

// The extent an object is tested against the clip with, normalised; false when it lies
// apart from the clip. `hit` receives the part inside the clip (empty when it only
// touches); only rectangle kinds (lines have no area) are drawn then.
bool MeetsClip(const CDrawObj& object, CRect extent, const CRect& clip, CRect& hit) {
  // An extent whose left exceeds its right, or top its bottom, must be put in order before the
  // intersection, which compares edges.
  extent.NormalizeRect();
  RECT out{};
  if (!IntersectRectInclusive(extent, clip, out)) return false;
  hit = out;
  // For example, an extent (0,0,50,50) and a clip (50,0,100,50) share only the edge x = 50. The
  // hit is (50,0,50,50), which has no area: a CDrawRect kind goes on, any other object is dropped.
  if (hit.IsRectEmpty() && !IsRectKind(object)) return false;
  return true;
}

// Keeps the side's modified flag across output that moves or recolours objects for a
// moment: looking at or printing a side does not change the project.
class KeepModified {
 public:
  // Create the guard before the first temporary change, since the flag is read here and a later
  // start would remember the changed state.
  explicit KeepModified(CXmlSheet& sheet) : sheet_(sheet), modified_(sheet.IsModified()) {}
  // Running in the destructor, this covers early returns as well as the normal end of the
  // function.
  ~KeepModified() { sheet_.SetModified(modified_); }
  KeepModified(const KeepModified&) = delete;
  KeepModified& operator=(const KeepModified&) = delete;

 private:
  // Held by reference, so the guard must not outlive the side; it is meant for a local variable.
  CXmlSheet& sheet_;
  bool modified_;
};

}  // namespace

// The page rectangle places the image while the clip limits what is painted. Both are in the units
// the device context is currently mapped to: side units in Draw and RenderWhole, target units in
// DrawScaled.
void CXmlSheet::DrawBackgroundFill(CDC* dc, const CRect& page, const CRect& clip) const {
  if (m_pBackground && kv::GetSideDrawServices().DrawBackgroundImage(*m_pBackground, dc, page, clip)) return;
  if (clip.IsRectEmpty()) return;
  CBrush brush(m_backgroundColor);
  dc->FillRect(&clip, &brush);
}

// With onlyLoaded set, a frame whose data is not loaded is left out before its picture is even
// asked for.
void CXmlSheet::DrawFramePicture(CDC* dc, const CRect& page, const CRect& clip, bool onlyLoaded,
                                 bool exact) const {
  if (!m_pFrame) return;
  kv::SideDrawServices& services = kv::GetSideDrawServices();
  if (onlyLoaded && !services.IsFrameDataLoaded(*m_pFrame)) return;
  const CTransPicture* picture = services.GetFramePicture(*m_pFrame);
  if (!picture || !picture->IsValid()) return;
  // COLORONCOLOR drops surplus rows and columns when shrinking instead of combining them. The old
  // mode is put back because the device context belongs to the caller.
  const int oldMode = dc->SetStretchBltMode(COLORONCOLOR);
  picture->DrawClipped(dc, page, clip, exact);
  dc->SetStretchBltMode(oldMode);
}

// Works in side units on an already mapped device context. Objects are drawn in list order, so
// later ones cover earlier ones.
void CXmlSheet::Draw(SheetDrawOptions options) {
  if (!m_pPage || !options.dc) return;
  CDC* dc = options.dc;
  const CSize size = GetSize();
  const CRect page(0, 0, size.cx, size.cy);
  CRect clip;
  // Background and frame are limited to the side, but the objects below are tested against the
  // unlimited options.clip, so parts reaching over the side's edge are still drawn.
  clip.IntersectRect(options.clip, page);

  DrawBackgroundFill(dc, page, clip);
  if (!clip.IsRectEmpty()) DrawFramePicture(dc, page, clip, false, false);

  for (const auto& entry : m_objects) {
    CDrawObj* object = entry.get();
    if (!object) continue;
    CRect hit;
    // The extent includes the shadow; otherwise an object whose shadow alone reaches into the clip
    // would be missed when a part of the view is redrawn.
    if (!MeetsClip(*object, object->GetExtentWithShadow(), options.clip, hit)) continue;
    const kv::SideObjectKind kind = kv::KindOf(*object);
    if (options.skipPlaceholders && object->IsPlaceholder()) continue;
    if (options.skipUserData && kind == kv::SideObjectKind::UserData) continue;
    if (options.skipYears && kind == kv::SideObjectKind::Year) continue;
    if (options.skipMonths && kind == kv::SideObjectKind::Month) continue;
    if (options.skipGuides && object->IsGuide()) continue;
    if (options.picturesInClip && kind == kv::SideObjectKind::Picture)
      object->DrawInClip(hit, dc);
    else
      object->Draw(dc, hit, false);
    // Comes after the object so that the outline lies on top. With skipPlaceholders set this is
    // never reached for a placeholder.
    if (options.outlinePlaceholders && object->IsPlaceholder()) object->DrawDottedOutline(dc);
  }
}

// The device rectangle is counted in pixels of the whole side rendered at pixelSize. It is
// converted to side units, becomes the clip for Draw, and its top left corner lands at the origin
// of the device context.
void CXmlSheet::DrawRegion(CDC* dc, const CSize& pixelSize, const CRect& deviceRect, bool picturesInClip,
                           bool skipUserData, bool skipYears, bool skipMonths, bool skipPlaceholders,
                           bool outlinePlaceholders, bool skipGuides, bool anisotropic) {
  if (!m_pPage || !dc) return;
  const CSize size = GetSize();
  if (size.cx <= 0 || size.cy <= 0 || pixelSize.cx <= 0 || pixelSize.cy <= 0) return;
  const int saved = dc->SaveDC();
  // With MM_ISOTROPIC, GDI adjusts the viewport extent to keep both axes at one scale, so the
  // window extent must be set before the viewport extent. MM_ANISOTROPIC lets each axis stretch on
  // its own.
  dc->SetMapMode(anisotropic ? MM_ANISOTROPIC : MM_ISOTROPIC);
  dc->SetWindowExt(size);
  dc->SetViewportExt(pixelSize);
  // Side units per pixel. A side 2000 units wide rendered 500 pixels wide gives 4, so a device
  // left of 100 becomes 400.5 after adding the half and is cut to 400.
  const float sx = float(size.cx) / float(pixelSize.cx);
  const float sy = float(size.cy) / float(pixelSize.cy);
  const CRect clip(kv::TruncToInt(deviceRect.left * sx + 0.5), kv::TruncToInt(deviceRect.top * sy + 0.5),
                   kv::TruncToInt(deviceRect.right * sx + 0.5), kv::TruncToInt(deviceRect.bottom * sy + 0.5));
  dc->SetWindowOrg(clip.left, clip.top);
  SheetDrawOptions options;
  options.dc = dc;
  options.clip = clip;
  options.picturesInClip = picturesInClip;
  options.skipUserData = skipUserData;
  options.skipYears = skipYears;
  options.skipMonths = skipMonths;
  options.skipPlaceholders = skipPlaceholders;
  options.outlinePlaceholders = outlinePlaceholders;
  options.skipGuides = skipGuides;
  Draw(options);
  dc->SetWindowOrg(0, 0);
  dc->RestoreDC(saved);
}

// Expects a device context already mapped to side units, as RenderWhole prepares it, and tests the
// objects against the whole side instead of a clip.
void CXmlSheet::RenderObjects(CDC* dc, bool skipUserData, bool skipPlaceholders, bool outlinePlaceholders,
                              bool picturesFullQuality, bool hideWizardMarks, bool withItem, CObject* item) {
  kv::SideDrawServices& services = kv::GetSideDrawServices();
  const CSize size = GetSize();
  const CRect page(0, 0, size.cx, size.cy);
  const bool output = kv::IsRenderingForOutput();
  for (const auto& entry : m_objects) {
    CDrawObj* object = entry.get();
    if (!object) continue;
    CRect hit;
    if (!MeetsClip(*object, object->GetRotatedRect(), page, hit)) continue;
    const kv::SideObjectKind kind = kv::KindOf(*object);
    if (skipPlaceholders && object->IsPlaceholder()) continue;
    if (skipUserData && kind == kv::SideObjectKind::UserData) continue;
    // This branch comes first and takes every clipart, so hideWizardMarks has no effect when an
    // item is given. Objects of other kinds are drawn as usual.
    if (withItem && kind == kv::SideObjectKind::Clipart) {
      // Only wizard cliparts take part, each showing the given item.
      if (services.IsWizardObject(*object)) services.DrawClipartWithItem(*object, item, dc, hit);
    } else if (picturesFullQuality && kind == kv::SideObjectKind::Picture) {
      services.DrawPictureFullResolution(*object, dc, hit);
    } else if (hideWizardMarks && kind == kv::SideObjectKind::Clipart) {
      // The mark is hidden only around this one Draw and then set back to what it was, so the
      // editing view keeps its look.
      const bool mark = services.SetShowWizardMark(*object, false);
      object->Draw(dc, hit, output);
      services.SetShowWizardMark(*object, mark);
    } else {
      object->Draw(dc, hit, output);
    }
    if (outlinePlaceholders && object->IsPlaceholder()) object->DrawDottedOutline(dc);
  }
}

void CXmlSheet::RenderWhole(CDC* dc, const CRect& target, bool skipUserData, bool skipPlaceholders,
                            bool outlinePlaceholders, bool picturesFullQuality, bool hideWizardMarks, bool withItem,
                            CObject* item) {
  if (!m_pPage || !dc) return;
  const CSize size = GetSize();
  if (size.cx <= 0 || size.cy <= 0 || target.Width() <= 0 || target.Height() <= 0) return;
  // Hiding and restoring wizard marks passes through the objects, so the flag is remembered before
  // any of them is touched.
  KeepModified keep(*this);
  const int saved = dc->SaveDC();
  dc->SetMapMode(MM_ISOTROPIC);
  dc->SetWindowExt(size);
  dc->SetViewportExt(target.Width(), target.Height());
  const CRect page(0, 0, size.cx, size.cy);
  DrawBackgroundFill(dc, page, page);
  // Asks for loaded frames only: a rendering made before the frame's data has arrived shows the
  // side without it.
  DrawFramePicture(dc, page, page, true, false);
  RenderObjects(dc, skipUserData, skipPlaceholders, outlinePlaceholders, picturesFullQuality, hideWizardMarks,
                withItem, item);
  dc->RestoreDC(saved);
}

void CXmlSheet::Render(CDC* dc, const CRect& target, bool skipUserData, bool skipPlaceholders,
                       bool outlinePlaceholders, bool picturesFullQuality, bool hideWizardMarks) {
  RenderWhole(dc, target, skipUserData, skipPlaceholders, outlinePlaceholders, picturesFullQuality, hideWizardMarks,
              false, nullptr);
}

// Unlike the temporary hiding in RenderObjects, the state set here stays and no earlier state is
// kept. It is applied to every clipart directly on the side; members of groups are not visited.
void CXmlSheet::SetPlaceholderLook(bool marked) {
  kv::SideDrawServices& services = kv::GetSideDrawServices();
  for (const auto& object : m_objects)
    if (object && kv::KindOf(*object) == kv::SideObjectKind::Clipart) services.SetShowWizardMark(*object, marked);
}

// Placeholders stay in, since the wizard cliparts are what should show the item; the remaining
// special treatments are switched off.
void CXmlSheet::RenderWithItem(CDC* dc, const CRect& target, bool skipUserData, CObject* item) {
  RenderWhole(dc, target, skipUserData, false, false, false, false, true, item);
}

// Changes no mapping mode. Instead each object is moved for a moment and then drawn with the two
// scale factors, while background and frame go straight into the target rectangle.
void CXmlSheet::DrawScaled(CDC* dc, const CRect& target) {
  if (!m_pPage || !dc) return;
  const CSize size = GetSize();
  // Zero sizes must be refused because the factors are divided by further down. A target with
  // negative width or height passes.
  if (size.cx <= 0 || size.cy <= 0 || target.Width() == 0 || target.Height() == 0) return;
  KeepModified keep(*this);
  const double sx = double(target.Width()) / size.cx;
  const double sy = double(target.Height()) / size.cy;

  DrawBackgroundFill(dc, target, target);
  DrawFramePicture(dc, target, target, true, false);

  // The target's offset expressed in side units. For a side 2000 wide and a target from 100 to
  // 600, sx is 0.25 and the shift is 400: an object at 200 moves to 600, and 600 * 0.25 = 150 is
  // its place, 50 to the right of the target's left edge.
  const CSize shift(kv::RoundHalfUp(target.left / sx), kv::RoundHalfUp(target.top / sy));
  for (const auto& entry : m_objects) {
    CDrawObj* object = entry.get();
    if (!object) continue;
    const CRect remembered = object->GetRect();
    CRect moved = remembered;
    moved.OffsetRect(shift.cx, shift.cy);
    // TrackResize and CommitTrackRect go together, here and again after drawing, where the same
    // pair returns the object to its remembered rectangle.
    object->TrackResize(moved);
    object->CommitTrackRect();
    object->Scale(dc, float(sx), float(sy));
    object->TrackResize(remembered);
    object->CommitTrackRect();
  }

  // The cutting contour of the product on top.
  if (m_pPage->GetContourFullPath().empty()) return;
  CBaseProject* project = m_pPage->GetProject();
  auto* category = project ? dynamic_cast<CKVCategory*>(project->GetCategory()) : nullptr;
  if (!category) return;
  // The contour is loaded on first need. Its state is asked again afterwards, so a failed load
  // just leaves the contour out.
  if (!category->IsContourLoaded()) category->LoadContour();
  if (category->IsContourLoaded() && category->GetContour()) category->GetContour()->Draw(dc, target, 0);
}

// Draws only the matching objects, without background or frame, so the result can be laid over
// something already drawn. Text colour and face are read for UserDataAs alone.
void CXmlSheet::DrawObjectsOfKind(CDC* dc, const CRect& target, DrawKind kind, COLORREF textColor,
                                  const std::string& faceName) {
  if (!m_pPage || !dc) return;
  const CSize size = GetSize();
  if (size.cx <= 0 || size.cy <= 0 || target.Width() <= 0 || target.Height() <= 0) return;
  kv::SideDrawServices& services = kv::GetSideDrawServices();
  const bool output = kv::IsRenderingForOutput();
  const CRect page(0, 0, size.cx, size.cy);
  const int saved = dc->SaveDC();
  dc->SetMapMode(MM_ISOTROPIC);
  dc->SetWindowExt(size);
  dc->SetViewportExt(target.Width(), target.Height());
  // Added to whatever origin the device context already has, so the target's position is relative
  // to it.
  dc->OffsetViewportOrg(target.left, target.top);

  const auto matches = [kind](const CDrawObj& object, kv::SideObjectKind objectKind) {
    switch (kind) {
      case DrawKind::Year: return objectKind == kv::SideObjectKind::Year;
      case DrawKind::Month: return objectKind == kv::SideObjectKind::Month;
      case DrawKind::UserData:
      case DrawKind::UserDataAs: return objectKind == kv::SideObjectKind::UserData;
      case DrawKind::Guide: return object.IsGuide();
    }
    return false;
  };
  // Members of groups are drawn as they are, also by DrawUserDataObjectsAs.
  const auto drawList = [&](auto& self, const std::vector<CDrawObj*>& objects, bool topLevel) -> void {
    // The lambda receives itself as a parameter because it cannot name itself; this is how groups
    // inside groups are reached.
    for (CDrawObj* object : objects) {
      if (!object) continue;
      CRect extent = object->GetRotatedRect();
      extent.NormalizeRect();
      RECT out{};
      if (!IntersectRectInclusive(extent, page, out)) continue;
      const CRect hit(out);
      const kv::SideObjectKind objectKind = kv::KindOf(*object);
      // Guides need a real area inside the side, even those of rectangle kind, while a line of
      // another wanted kind may have an empty hit.
      if (hit.IsRectEmpty() && (kind == DrawKind::Guide || !IsRectKind(*object))) continue;
      // Handled before the kind test, since a group is never drawn itself here, only its matching
      // members. A group lying apart from the side has already been dropped together with them.
      if (objectKind == kv::SideObjectKind::Group) {
        self(self, services.GetGroupMembers(*object), false);
        continue;
      }
      if (!matches(*object, objectKind)) continue;
      COLORREF oldColor = 0;
      std::string oldFace;
      // When the services cannot tell the object's colour and face there would be nothing to
      // restore, so it is drawn unchanged.
      const bool recolour = topLevel && kind == DrawKind::UserDataAs &&
                            services.GetTextColorAndFace(*object, oldColor, oldFace);
      if (recolour) services.SetTextColorAndFace(*object, textColor, faceName);
      object->Draw(dc, hit, output);
      // Restored directly after drawing, so the next object and the editing view see the original
      // text.
      if (recolour) services.SetTextColorAndFace(*object, oldColor, oldFace);
    }
  };
  std::vector<CDrawObj*> top;
  top.reserve(m_objects.size());
  // Null entries are copied as they are; the list function skips them.
  for (const auto& entry : m_objects) top.push_back(entry.get());
  {
    // The block ends the guard right after the drawing, so the flag is back before the device
    // context is restored.
    KeepModified keep(*this);
    drawList(drawList, top, true);
  }
  dc->OffsetViewportOrg(-target.left, -target.top);
  dc->RestoreDC(saved);
}

void CXmlSheet::DrawYearObjects(CDC* dc, const CRect& target) { DrawObjectsOfKind(dc, target, DrawKind::Year, 0, {}); }

void CXmlSheet::DrawMonthObjects(CDC* dc, const CRect& target) {
  DrawObjectsOfKind(dc, target, DrawKind::Month, 0, {});
}

void CXmlSheet::DrawUserDataObjects(CDC* dc, const CRect& target) {
  DrawObjectsOfKind(dc, target, DrawKind::UserData, 0, {});
}

void CXmlSheet::DrawUserDataObjectsAs(CDC* dc, const CRect& target, COLORREF textColor, const std::string& faceName) {
  DrawObjectsOfKind(dc, target, DrawKind::UserDataAs, textColor, faceName);
}

void CXmlSheet::DrawGuideObjects(CDC* dc, const CRect& target) {
  DrawObjectsOfKind(dc, target, DrawKind::Guide, 0, {});
}

// The project is initialised for this page before the side is fetched and drawn. A negative
// sideIndex therefore still initialises but draws nothing. The side is rendered with user data,
// without placeholders, with full quality pictures and with wizard marks hidden.
void CXmlPage::RenderSheet(const CSize& size, CDC* dc, int sideIndex) {
  if (GetSheetCount() == 0 || !dc) return;
  if (CBaseProject* project = GetProject()) project->Initialize(project->GetPageIndex(this), -1, nullptr);
  if (CXmlSheet* side = sideIndex >= 0 ? GetSheet(sideIndex) : nullptr)
    side->Render(dc, CRect(0, 0, size.cx, size.cy), false, true, false, true, true);
}

/*
 * Picks the history text for a page object's kind and builds the longer text naming what a command
 * was applied to. KindLabelFor tests the object's dynamic type and takes the matching entry from
 * the caller's ladder, while AppliedToText turns a resource type id into a name and passes it to
 * AppliedToKindText for the wording. No state is kept between calls.
 */
#include "undo/ObjectKindLabel.h"

#include "albums/ResType.h"
#include "document/ProductServices.h"
#include "pageobjects/DrawClipart.h"
#include "pageobjects/DrawCounter.h"
#include "pageobjects/DrawGroup.h"
#include "pageobjects/DrawOutline.h"
#include "pageobjects/DrawPicture.h"
#include "pageobjects/DrawPoly.h"
#include "pageobjects/DrawRect.h"
#include "pageobjects/DrawSheetCounter.h"
#include "pageobjects/DrawText.h"
#include "pageobjects/DrawUserData.h"

namespace UndoRedo {

namespace {
// A ladder leaves kinds it does not name at null, and std::string must not be built from a null
// pointer.
std::string LabelOrEmpty(const char* text) { return text ? std::string(text) : std::string(); }
}  // namespace

std::string KindLabelFor(const CDrawObj* object, const KindLabels& labels) {
  if (!object) return {};
  if (dynamic_cast<const CDrawPicture*>(object)) return LabelOrEmpty(labels.picture);
  if (dynamic_cast<const CDrawUserData*>(object)) return LabelOrEmpty(labels.userData);
  if (dynamic_cast<const CDrawClipart*>(object)) return LabelOrEmpty(labels.clipart);
  if (dynamic_cast<const CDrawOutline*>(object)) return LabelOrEmpty(labels.outline);
  if (dynamic_cast<const CDrawText*>(object)) return LabelOrEmpty(labels.text);
  if (dynamic_cast<const CDrawCounter*>(object)) return LabelOrEmpty(labels.counter);
  if (dynamic_cast<const CDrawSheetCounter*>(object)) return LabelOrEmpty(labels.sheetCounter);
  if (dynamic_cast<const CDrawGroup*>(object)) return LabelOrEmpty(labels.group);
  if (dynamic_cast<const CDrawPoly*>(object)) return LabelOrEmpty(labels.polygon);
  if (const auto* shape = dynamic_cast<const CDrawRect*>(object)) {
    // Lines, ellipses and rounded rectangles share CDrawRect, so the object's own flags separate
    // them; a plain rectangle is what remains.
    if (shape->IsLine()) return LabelOrEmpty(labels.line);
    if (shape->IsEllipse()) return LabelOrEmpty(labels.ellipse);
    if (shape->IsRoundRect()) return LabelOrEmpty(labels.roundRect);
    return LabelOrEmpty(labels.rect);
  }
  return {};
}

std::string AppliedToKindText(const std::string& kind, const std::string& detail) {
  return "Angewendet auf die Objekte: " + kind + "\n\n" + detail;
}

std::string AppliedToText(int resType, const std::string& detail) {
  // The lookup may yield null, so the pointer is tested before its name is read.
  const CResType* type = kv::GetProductServices().FindResType(resType);
  return AppliedToKindText(type ? type->GetName() : std::string(), detail);
}

}  // namespace UndoRedo

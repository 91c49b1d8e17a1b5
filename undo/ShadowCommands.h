#pragma once
// Undoable changes of a page object's drop shadow and blending, one command per
// setting. None has a label or an info text. Two kinds:
//  - capturing (shadow custom, shown, angle, distance, opacity; blending enable): the old
//    value is read when the command is made and again at every Do;
//  - comparing (shadow colour, size; blending mode, percent): Do sets the new value only
//    when it differs from the current one; Undo always sets the old one. Size, mode and
//    percent mark the image they feed for rebuilding.
#include <cstdint>

#include "pageobjects/DrawObj.h"
#include "platform/GdiTypes.h"
#include "undo/ObjValueCommand.h"

namespace UndoRedo {

// A capturing command over an object's getter and setter.
template <class Value, Value (CDrawObj::*Getter)() const, void (CDrawObj::*Setter)(Value)>
class CObjCapturingCommand : public CObjValueCommand<Value> {
 protected:
  CObjCapturingCommand(CDrawObj* object, Value value)
      : CObjValueCommand<Value>(object, value, object ? (object->*Getter)() : Value{}, ValueCapture::OnDo) {}
  Value Read(const CDrawObj& object) const override { return (object.*Getter)(); }
  void Apply(CDrawObj& object, const Value& value, bool) override { (object.*Setter)(value); }
};

class CObjShadowCustomCommand : public CObjCapturingCommand<bool, &CDrawObj::IsShadowCustom, &CDrawObj::SetShadowCustom> {
  DECLARE_DYNAMIC(CObjShadowCustomCommand)

 public:
  CObjShadowCustomCommand(CDrawObj* object, bool custom) : CObjCapturingCommand(object, custom) {}
};

class CObjShadowShowCommand : public CObjCapturingCommand<bool, &CDrawObj::IsShadowShown, &CDrawObj::SetShadowShow> {
  DECLARE_DYNAMIC(CObjShadowShowCommand)

 public:
  CObjShadowShowCommand(CDrawObj* object, bool show) : CObjCapturingCommand(object, show) {}
};

class CObjShadowAngleCommand
    : public CObjCapturingCommand<int32_t, &CDrawObj::GetShadowAngle, &CDrawObj::SetShadowAngle> {
  DECLARE_DYNAMIC(CObjShadowAngleCommand)

 public:
  CObjShadowAngleCommand(CDrawObj* object, int32_t angle) : CObjCapturingCommand(object, angle) {}
};

class CObjShadowDistanceCommand
    : public CObjCapturingCommand<int32_t, &CDrawObj::GetShadowDistance, &CDrawObj::SetShadowDistance> {
  DECLARE_DYNAMIC(CObjShadowDistanceCommand)

 public:
  CObjShadowDistanceCommand(CDrawObj* object, int32_t distance) : CObjCapturingCommand(object, distance) {}
};

class CObjShadowOpacityCommand
    : public CObjCapturingCommand<int32_t, &CDrawObj::GetShadowOpacity, &CDrawObj::SetShadowOpacity> {
  DECLARE_DYNAMIC(CObjShadowOpacityCommand)

 public:
  CObjShadowOpacityCommand(CDrawObj* object, int32_t opacity) : CObjCapturingCommand(object, opacity) {}
};

// Enabling marks the blending masks for rebuilding (after Do with true, after Undo to true).
class CObjBlendingEnableCommand
    : public CObjCapturingCommand<bool, &CDrawObj::IsBlendingEnabled, &CDrawObj::SetBlendingEnable> {
  DECLARE_DYNAMIC(CObjBlendingEnableCommand)

 public:
  CObjBlendingEnableCommand(CDrawObj* object, bool enable) : CObjCapturingCommand(object, enable) {}

 protected:
  void Apply(CDrawObj& object, const bool& enable, bool undoing) override;
};

// What the image a comparing command's value feeds needs after a change.
enum class DirtyMark { None, Shadow, Blending };

template <class Value, Value (CDrawObj::*Getter)() const, void (CDrawObj::*Setter)(Value), DirtyMark Mark>
class CObjComparingCommand : public CObjValueCommand<Value> {
 protected:
  CObjComparingCommand(CDrawObj* object, Value value)
      : CObjValueCommand<Value>(object, value, Value{}, ValueCapture::OnDo) {}
  Value Read(const CDrawObj& object) const override { return (object.*Getter)(); }
  void Apply(CDrawObj& object, const Value& value, bool undoing) override {
    if (!undoing && value == this->m_old) return;
    (object.*Setter)(value);
    if constexpr (Mark == DirtyMark::Shadow) object.SetShadowDirty(true);
    if constexpr (Mark == DirtyMark::Blending) object.SetBlendingDirty(true);
  }
};

class CObjShadowColorCommand : public CObjComparingCommand<COLORREF, &CDrawObj::GetShadowColor,
                                                           &CDrawObj::SetShadowColor, DirtyMark::None> {
  DECLARE_DYNAMIC(CObjShadowColorCommand)

 public:
  CObjShadowColorCommand(CDrawObj* object, COLORREF color) : CObjComparingCommand(object, color) {}
};

class CObjShadowSizeCommand : public CObjComparingCommand<int32_t, &CDrawObj::GetShadowSize,
                                                          &CDrawObj::SetShadowSize, DirtyMark::Shadow> {
  DECLARE_DYNAMIC(CObjShadowSizeCommand)

 public:
  CObjShadowSizeCommand(CDrawObj* object, int32_t size) : CObjComparingCommand(object, size) {}
};

class CObjBlendingModeCommand : public CObjComparingCommand<int32_t, &CDrawObj::GetBlendingMode,
                                                            &CDrawObj::SetBlendingMode, DirtyMark::Blending> {
  DECLARE_DYNAMIC(CObjBlendingModeCommand)

 public:
  CObjBlendingModeCommand(CDrawObj* object, int32_t mode) : CObjComparingCommand(object, mode) {}
};

class CObjBlendingPercentCommand : public CObjComparingCommand<int32_t, &CDrawObj::GetBlendingPercent,
                                                               &CDrawObj::SetBlendingPercent, DirtyMark::Blending> {
  DECLARE_DYNAMIC(CObjBlendingPercentCommand)

 public:
  CObjBlendingPercentCommand(CDrawObj* object, int32_t percent) : CObjComparingCommand(object, percent) {}
};

}  // namespace UndoRedo

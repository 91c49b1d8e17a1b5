#pragma once
// The four simple shapes of a side in one class: rectangle, rectangle with rounded corners,
// ellipse and straight line. The kind chooses the geometry; everything else is the
// page-object base's. A line runs from the frame's (left, top) to its (right, bottom): its
// frame is never normalised, so the order of the corners is the line's direction. Lines
// have no inside and do not turn.
//
// In a side's XML the object's "type" is "rectangle", "roundrectangle", "ellipse" or
// "line"; a rounded rectangle adds "properties" with "roundnessX" and "roundnessY".
#include <string>
#include <vector>

#include "pageobjects/DrawObj.h"

class CDrawRect : public CDrawObj {
  DECLARE_SERIAL(CDrawRect)

 public:
  enum ShapeKind : int32_t { Rectangle = 0, RoundRectangle = 1, Ellipse = 2, Line = 3 };
  // The handle of a rounded rectangle's corner rounding.
  static constexpr int kRoundnessHandle = 10;

  // The creator sets the kind (readers read it, Clone copies it).
  CDrawRect();
  // A rectangle on the frame.
  explicit CDrawRect(const CRect& rect);

  void SetKind(int kind) { m_nKind = kind; }
  int GetKind() const { return m_nKind; }
  // "Rectangle", "RoundRectangle", "Ellipse", "Line"; empty for another kind.
  std::string GetKindName() const;
  bool IsLine() const { return m_nKind == Line; }
  bool IsRoundRect() const { return m_nKind == RoundRectangle; }
  bool IsEllipse() const { return m_nKind == Ellipse; }

  // Width and height (document units) of the ellipse that rounds each corner.
  CPoint GetRoundness() const { return m_roundness; }
  CPoint GetTrackRoundness() const { return m_trackRoundness; }
  void SetTrackRoundness(const CPoint& roundness) { m_trackRoundness = roundness; }
  // Rebuilds the mask, dirties shadow and blending and marks the side modified when the
  // value changes; answers whether it did.
  bool SetRoundness(const CPoint& roundness);
  void ApplyTrackRoundness() { SetRoundness(m_trackRoundness); }

  // The printer rendering into a rect already in the printer's device units: unturned
  // (except a turned rectangle), without gradient, pen and brush as stored.
  void PrintShape(CDC* dc, const CRect& target);

  // ---- the base's operations ---------------------------------------------------------
  void Serialize(CArchive& ar) override;
  bool HitTestInterior(const CPoint& point) override { return !IsLine(); }
  bool DrawInClip(const CRect& clip, CDC* dc) override;
  int GetHandleCount() const override;
  CPoint GetHandle(int handle) const override;
  kv::HandleCursor GetHandleCursor(int handle) const override;
  void MoveHandleTo(int handle, CPoint point, kv::DrawObjView* view, bool keepRatio) override;
  void Scale(CDC* dc, float sx, float sy) override;
  void DrawContent(CDC* dc, bool option, const CRect& rect, const CRect& clip, bool output) override;
  void DrawTracker(kv::DrawObjView* view) override;
  void SetTrackRect(const CRect& rect, kv::DrawObjView* view) override;
  int HitTestHandles(const CPoint& point, bool selected) const override;
  void DrawHandles(CDC* dc, bool withRotation) override;
  void DrawRotationHandle(CDC* dc) override;
  void DrawCenterCross(CDC* dc) override;
  std::unique_ptr<CDrawObj> Clone() const override;
  std::unique_ptr<CDrawObj> CloneWithoutSheet() const override;
  void CopyFrom(const CDrawObj* other) override;
  void CopyFromWithoutId(const CDrawObj* other) override;
  XmlElement WriteXml(const XmlDocument& doc) override;
  void ReadXml(const XmlElement& element) override;
  bool PrepareContent() override;
  std::unique_ptr<CRgn> CreateObjectRegion() const override;
  const std::vector<POINT>* GetHitOutline(bool content, std::vector<POINT>& scratch) const override;
  CRect GetExtentWithShadow() const override;
  bool SetAngle(int angle) override;
  void TrackResize(const CRect& rect) override;
  void CommitTrackRect() override;
  bool CanRotate() const override { return !IsLine() && m_bRotatable; }
  std::unique_ptr<CPictureInfo> CreateMaskForRect(bool option, const CRect& rect) override;
  double GetDiagonalAngle() const override;

 private:
  // The fill effect, clipped to the shape's outline, then the outline itself.
  void DrawShape(CDC* dc, const CRect& rect, int angle);
  // The line's direction for a constrained drag of its end.
  double LineDiagonalAngle(const CPoint& point) const;
  // The roundness that keeps the corners in proportion to a new frame.
  CPoint ScaledRoundness(const CRect& rect, double ratioX, double ratioY) const;

  int32_t m_nKind = Rectangle;
  CPoint m_roundness{10, 10};
  CPoint m_trackRoundness{10, 10};
  double m_roundnessRatioX = 0;
  double m_roundnessRatioY = 0;

  // The flattened outline of an ellipse or rounded rectangle, kept for the hit tests
  // (which run on the user-interface thread) until the geometry it was built for changes.
  struct HitOutline {
    int32_t kind = -1;
    CRect rect;
    CPoint roundness;
    int angle = 0;
    std::vector<POINT> points;
  };
  mutable HitOutline m_hitOutline;
};

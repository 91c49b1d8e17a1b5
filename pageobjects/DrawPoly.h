#pragma once
// A closed polygon drawn point by point with the polygon tool. Its frame is always the
// bounding box of its vertices; it is filled with the object's brush or a gradient,
// outlined with its pen, never turned, and moved by moving its vertices (a new frame never
// scales it). In a side's XML its "type" is "polygon" and "properties" holds "points" with
// one "point" per vertex.
#include "editor/PolyPoints.h"
#include "pageobjects/DrawObj.h"

class CDrawPoly : public CDrawObj {
  DECLARE_SERIAL(CDrawPoly)

 public:
  CDrawPoly();
  explicit CDrawPoly(const CRect& rect);

  // Appends the vertex (a repeat of the last one is refused) and makes the frame the
  // vertices' box, invalidating what changed in the view (null: none).
  void AddPoint(const CPoint& point, kv::DrawObjView* view);
  // The vertex at the 0-based index, or the list's out-of-range point.
  CPoint GetPoint(int index) const { return m_points.GetPoint(index); }
  void RemovePointAt(int index);
  const CPolyPoints& GetPoints() const { return m_points; }
  const CPolyPoints& GetTrackPoints() const { return m_trackPoints; }
  // 1 alternate, 2 winding; for both lists.
  void SetFillMode(int mode);

  // The printer rendering: vertices converted to the printer's device units and moved by
  // `offset` (device units); with a `shift` every vertex is pushed that far away from the
  // frame's centre, so that a printed shape overlaps the paper edge.
  void PrintShape(CDC* dc, const CPoint& offset, const CSize& shift);

  // ---- the base's operations ---------------------------------------------------------
  void Serialize(CArchive& ar) override;
  bool DrawInClip(const CRect& clip, CDC* dc) override;
  int GetHandleCount() const override { return m_points.GetCount(); }
  CPoint GetHandle(int handle) const override { return m_points.GetPoint(handle - 1); }
  kv::HandleCursor GetHandleCursor(int handle) const override { return kv::HandleCursor::Arrow; }
  bool Intersects(const CRect& rect) override { return m_points.IntersectsRect(rect); }
  void MoveHandleTo(int handle, CPoint point, kv::DrawObjView* view, bool keepRatio) override;
  void Scale(CDC* dc, float sx, float sy) override;
  void DrawContent(CDC* dc, bool option, const CRect& rect, const CRect& clip, bool output) override;
  void DrawTracker(kv::DrawObjView* view) override;
  void SetTrackRect(const CRect& rect, kv::DrawObjView* view) override;
  void MoveTo(const CRect& rect, kv::DrawObjView* view) override;
  void DrawRotationHandle(CDC* dc) override {}
  void DrawCenterCross(CDC* dc) override {}
  std::unique_ptr<CDrawObj> Clone() const override;
  std::unique_ptr<CDrawObj> CloneWithoutSheet() const override;
  void CopyFrom(const CDrawObj* other) override;
  void CopyFromWithoutId(const CDrawObj* other) override;
  XmlElement WriteXml(const XmlDocument& doc) override;
  void ReadXml(const XmlElement& element) override;
  bool PrepareContent() override;
  bool SetAngle(int angle) override;
  void TrackResize(const CRect& rect) override;
  void Offset(const CSize& delta) override;
  void CommitTrackRect() override;
  std::unique_ptr<CPictureInfo> CreateMaskForRect(bool option, const CRect& rect) override;

 private:
  // The tracking vertices: the committed ones moved as the tracking rect moved the frame.
  void MoveTrackPoints(const CRect& rect);

  CPolyPoints m_points;
  CPolyPoints m_trackPoints;
};

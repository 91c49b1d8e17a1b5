#pragma once
// A group binds page objects so that the editor moves, sizes, copies, stores and draws
// them as one. The group owns its members (groups included), passes geometry changes
// down to them, draws by letting them draw, answers for its text members in the text
// commands, and stores the members inside its own element, each read back through the
// side's object factory.
//
// The group's own frame is set from its members when it is made and afterwards changed
// only by its geometry operations, which move the members along; mirroring, angle and
// point hit tests act on the group's own fields alone.
#include <memory>
#include <string>
#include <vector>

#include "pageobjects/DrawObj.h"

class CDrawGroup : public CDrawObj {
  DECLARE_SERIAL(CDrawGroup)

 public:
  using Members = std::vector<std::unique_ptr<CDrawObj>>;

  // The smallest member width and height IsLargeEnough accepts (and the most that
  // GetMinWidth and GetMinHeight answer).
  static constexpr int kMinMemberSize = 20;

  CDrawGroup();
  explicit CDrawGroup(const CRect& rect);
  // Takes the objects as members in drawing order; the frame is the bounding box of their
  // turned frames, (0, 0, 0, 0) for none.
  explicit CDrawGroup(Members objects);
  ~CDrawGroup() override;

  // ---- the members ----------------------------------------------------------------
  const Members& GetObjectList() const { return m_objects; }
  size_t GetObjectCount() const { return m_objects.size(); }
  // Appends a member; the frame stays as it is. Null is ignored.
  void AddObject(std::unique_ptr<CDrawObj> object);
  // Appends every member's pointer to `list` (the group keeps them).
  void AppendObjectsTo(std::vector<CDrawObj*>& list) const;
  // Hands every member to the caller and leaves the group empty (ungrouping).
  Members RemoveAllObjects();
  // Members of kinds this program does not know (a newer program's, say): kept as they
  // were read and written back in their place, `position` known members before each.
  struct KeptMember {
    XmlDocument doc;  // holds the copy
    XmlElement element;
    size_t position = 0;
  };
  // Hands the kept members to the caller (ungrouping) or takes them back.
  std::vector<KeptMember> TakeKeptMembers() { return std::move(m_keptMembers); }
  void SetKeptMembers(std::vector<KeptMember> kept) { m_keptMembers = std::move(kept); }
  // Takes `objects` as the members and hands the previous ones to the caller.
  Members ReplaceObjects(Members objects);

  // ---- frame mapping ----------------------------------------------------------------
  // Where a member frame lands when the group's frame becomes `frame`: its edges keep
  // their proportional places (integer arithmetic, truncated). On an axis where the
  // group has no extent the member keeps its offset from the group's edge.
  CRect MapMemberRect(const CRect& member, const CRect& frame) const;

  // ---- questions over the members ---------------------------------------------------
  // Every member is a text or a user field, or a group of which this holds.
  bool ContainsOnlyText() const;
  // Every member but lines, recursing into groups, tracks at least 20 by 20.
  bool IsLargeEnough() const;

  // ---- operations over the members --------------------------------------------------
  void CommitRoundness();
  void SetRoundness(const CPoint& roundness);
  // Takes the tracking state of the members of a group made alike (a copy); nothing when
  // the member counts differ.
  void CopyTrackGeometryFrom(const CDrawGroup* other);
  // Commits the members' preview angles and makes the frame their bounding box.
  void CommitRotation();
  // Draw the members of one kind (recursing into groups) for the side's own passes.
  void DrawUserDataMembers(CDC* dc, const CRect& clip);
  void DrawYearMembers(CDC* dc, const CRect& clip);
  void DrawMonthMembers(CDC* dc, const CRect& clip);
  void DrawGuideMembers(CDC* dc, const CRect& clip);

  // ---- text members (texts and user fields, recursing into groups) ------------------
  bool IsAllBold() const;
  bool IsAllItalic() const;
  bool IsAllUnderline() const;
  // The head member's value when every text member shares it, else 0.
  int GetCommonTextEffect() const;
  // The head member's face when not empty and shared, else empty.
  std::string GetCommonFaceName() const;
  // The head member's size in points when shared; -1 when sizes differ or a member is
  // no text.
  int GetCommonFontSize() const;
  // The font of the first member (recursing into a first group); all zero for none.
  LOGFONT GetFirstTextLogFont() const;
  void SetBold(bool bold);
  void SetItalic(bool italic);
  void SetUnderline(bool underline);
  void SetTextEffect(int effect);
  void SetHAlign(int align);
  void SetVAlign(int align);
  void SetFaceName(const std::string& face);
  void SetFontHeight(int height);
  void SetTextColor(COLORREF color);

  // ---- the base's operations ---------------------------------------------------------
  void Serialize(CArchive& ar) override;
  bool DrawInClip(const CRect& clip, CDC* dc) override;
  int GetHandleCount() const override { return 8; }
  bool Intersects(const CRect& rect) override;
  int GetMinWidth() const override;
  int GetMinHeight() const override;
  void Scale(CDC* dc, float sx, float sy) override;
  void Draw(CDC* dc, const CRect& clip, bool output) override;
  void DrawTracker(kv::DrawObjView* view) override;
  void SetTrackRect(const CRect& rect, kv::DrawObjView* view) override;
  void DrawRotationHandle(CDC* dc) override {}
  std::unique_ptr<CDrawObj> Clone() const override;
  std::unique_ptr<CDrawObj> CloneWithoutSheet() const override;
  // Becomes a copy of `other`; a group's members are cloned in place of this one's.
  void CopyFrom(const CDrawObj* other) override;
  void CopyFromWithoutId(const CDrawObj* other) override;
  bool CanResizeTo(const CRect& rect) const override;
  XmlElement WriteXml(const XmlDocument& doc) override;
  void ReadXml(const XmlElement& element) override;
  void DrawScaled(CDC* dc, const CRect& rect, float sx, float sy, int flags) override;
  bool PrepareContent() override;
  CRect GetContentBoundingRectOf(const CRect& rect) const override;
  CRect GetRotatedRectOf(const CRect& rect) const override;
  CRect GetExtentWithShadow() const override;
  void TrackResize(const CRect& rect) override;
  int GetBorderWidth() const override;
  void SetRect(const CRect& rect) override;
  // The members move with the frame.
  void Offset(const CSize& delta) override;
  void MoveTo(const CRect& rect, kv::DrawObjView* view) override;
  void CommitTrackRect() override;
  void AttachToSheet(kv::DrawObjSheet* sheet) override;
  void DetachFromSheet() override;
  bool ContainsAnyKeyword(const StringList& keywords, bool searchTexts, bool searchTitles,
                          bool ignoreCase) const override {
    return false;
  }

 private:
  void InitGroup();
  // The members' frames fitted into the tracking rectangle `rect`: `dragging` for the
  // editor's drag (SetTrackRect with its view), else for TrackResize.
  void TrackMembers(const CRect& rect, bool dragging, kv::DrawObjView* view);
  void CopyMembersFrom(const CDrawObj* other, bool withIdAndSheet);
  void DeleteMembers();

  Members m_objects;
  std::vector<KeptMember> m_keptMembers;
};

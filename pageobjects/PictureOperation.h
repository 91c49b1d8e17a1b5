#pragma once
// The photo operations a picture keeps with its photo: crops, effects and painted strokes,
// applied in order when the displayed picture is built, and the null operation that starts
// a photo's history. An effect that no plug-in offers keeps its name, zone and values, is
// written back as it was read and leaves the picture as it is.
#include <memory>
#include <string>
#include <vector>

#include "foundation/Xml.h"
#include "platform/GdiTypes.h"

class CArchive;
class CPictureInfo;

class CPictureOperation {
 public:
  virtual ~CPictureOperation();
  CPictureOperation(const CPictureOperation&) = delete;
  CPictureOperation& operator=(const CPictureOperation&) = delete;

  // "crop", "effect", "paint" or "null".
  const std::string& GetTypeName() const { return m_typeName; }
  virtual std::unique_ptr<CPictureOperation> Clone() const = 0;
  // The name shown in the history.
  virtual std::string GetName() const = 0;
  // The element "operation" with its "type", not yet attached; null for the null kind.
  virtual XmlElement WriteXml(const XmlDocument& doc) const = 0;
  virtual void ReadXml(const XmlElement& element) = 0;
  // The stored picture (with its flag) and the type name, then the kind's own form.
  virtual void Serialize(CArchive& ar);

  // The picture as it was after the operation (kept for crops). It is never changed in
  // place, only replaced, so clones of the operation share it.
  const CPictureInfo* GetPicture() const { return m_pPicture.get(); }
  void SetPicture(std::unique_ptr<CPictureInfo> picture);
  // The same picture held with others that never change it in place either (the photo
  // project's original).
  const std::shared_ptr<CPictureInfo>& GetSharedPicture() const { return m_pPicture; }
  void SharePicture(std::shared_ptr<CPictureInfo> picture) { m_pPicture = std::move(picture); }

  // A new operation for an "operation" element's "type"; null for other types.
  static std::unique_ptr<CPictureOperation> FromXml(const XmlElement& element);
  // A new operation of the kind of that type name (any letter case); null for others.
  static std::unique_ptr<CPictureOperation> FromTypeName(const std::string& type);

 protected:
  explicit CPictureOperation(std::string typeName);
  // The picture of `other`, shared with it.
  void CopyPictureFrom(const CPictureOperation& other);

 private:
  std::string m_typeName;
  // Shared by the clones: a history step, the page object's list and the undo command's
  // lists hold one full-size photo instead of a copy each.
  std::shared_ptr<CPictureInfo> m_pPicture;
};

class CPictureOperationCrop : public CPictureOperation {
 public:
  CPictureOperationCrop();
  explicit CPictureOperationCrop(const CRect& rect);
  std::unique_ptr<CPictureOperation> Clone() const override;
  std::string GetName() const override;
  // Child "position" with left, top, right, bottom (pixels of the picture before the crop).
  XmlElement WriteXml(const XmlDocument& doc) const override;
  void ReadXml(const XmlElement& element) override;
  void Serialize(CArchive& ar) override;
  const CRect& GetRect() const { return m_rect; }

 private:
  CRect m_rect;
};

class CEffect;

class CPictureOperationEffect : public CPictureOperation {
 public:
  CPictureOperationEffect();
  // Takes both over; either may be null.
  CPictureOperationEffect(std::unique_ptr<CEffect> effect, std::unique_ptr<CPictureInfo> picture);
  ~CPictureOperationEffect() override;
  std::unique_ptr<CPictureOperation> Clone() const override;
  // The effect's name; empty without an effect.
  std::string GetName() const override;
  // Child "effect" (name, zone, parameter values) when there is an effect.
  XmlElement WriteXml(const XmlDocument& doc) const override;
  // The effect of that name from the plug-ins with the element's zone and values; for a
  // name no plug-in offers, an effect of that name that only keeps them.
  void ReadXml(const XmlElement& element) override;
  void Serialize(CArchive& ar) override;
  CEffect* GetEffect() const { return m_pEffect.get(); }

 private:
  std::unique_ptr<CEffect> m_pEffect;
};

namespace kv {

// One stroke of the photo editor's painting tools, in pixels of the picture it is painted on.
struct PaintStroke {
  enum Tool : int { kPencil = 0, kCloneStamp = 1, kFill = 2 };
  Tool tool = kPencil;
  // The pencil's colour.
  COLORREF color = 0;
  // The clone stamp copies from this far off each point (source minus target).
  CPoint offset;
  // The stamps of the pencil and the clone stamp; the fill has none.
  std::vector<CPoint> points;
};

}  // namespace kv

// What the painting tools did between two steps, kept as strokes and painted again on the
// picture before them: each stamp blends with that picture (so strokes over the same place
// never darken each other), a fill brightens what is painted so far.
class CPictureOperationPaint : public CPictureOperation {
 public:
  CPictureOperationPaint();
  std::unique_ptr<CPictureOperation> Clone() const override;
  // The tools used, in order ("Stift", "Stempel", "Aufhellen").
  std::string GetName() const override;
  // One child "stroke" per stroke: "tool" ("pencil", "stamp", "fill"), the pencil's
  // "color", the stamp's "offsetx" and "offsety", and the stamps as "points" ("x,y x,y").
  XmlElement WriteXml(const XmlDocument& doc) const override;
  void ReadXml(const XmlElement& element) override;
  void Serialize(CArchive& ar) override;

  const std::vector<kv::PaintStroke>& GetStrokes() const { return m_strokes; }
  // True when a stroke changes anything (a fill, or a stamp somewhere).
  bool PaintsAnything() const;
  // Starts a stroke (its points are ignored); a fill brightens `target` at once.
  void BeginStroke(const kv::PaintStroke& stroke, CPictureInfo& target);
  // A stamp of the last stroke at the point: `target` painted, `reference` the picture
  // before the strokes. Nothing without a stroke begun.
  void StampAt(const CPoint& point, CPictureInfo& target, const CPictureInfo& reference);
  // A 24-bit copy of the picture with every stroke painted on it.
  std::unique_ptr<CPictureInfo> PaintOn(const CPictureInfo& picture) const;

 private:
  std::vector<kv::PaintStroke> m_strokes;
};

class CPictureOperationNull : public CPictureOperation {
 public:
  CPictureOperationNull();
  explicit CPictureOperationNull(std::unique_ptr<CPictureInfo> picture);
  std::unique_ptr<CPictureOperation> Clone() const override;
  std::string GetName() const override;
  XmlElement WriteXml(const XmlDocument&) const override { return XmlElement(); }
  void ReadXml(const XmlElement&) override {}
};

namespace kv {

// The picture with the operation applied: crops cut it, effects go through the effect
// plug-ins; null when nothing results (the caller keeps the picture it had).
std::unique_ptr<CPictureInfo> ApplyPictureOperation(const CPictureInfo& picture, const CPictureOperation& operation);

}  // namespace kv

using CPictureOperationList = std::vector<std::unique_ptr<CPictureOperation>>;

namespace kv {

// The list's archive form: a count, then each operation's type name and its own form.
// Reading replaces the list; an unknown type name is damage.
void SerializeOperations(CArchive& ar, CPictureOperationList& list);

}  // namespace kv

#pragma once
// The photo operations a picture keeps with its photo: crops, which are applied when the
// displayed picture is built, and effects, which are kept as read and written back as
// they were (no effect is applied yet, so the picture stays as it is for them).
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

  // "crop" or "effect".
  const std::string& GetTypeName() const { return m_typeName; }
  virtual std::unique_ptr<CPictureOperation> Clone() const = 0;
  // The element "operation" with its "type", not yet attached.
  virtual XmlElement WriteXml(const XmlDocument& doc) const = 0;
  virtual void ReadXml(const XmlElement& element) = 0;
  virtual void Serialize(CArchive& ar) = 0;

  // The picture as it was after the operation (kept for crops).
  CPictureInfo* GetPicture() const { return m_pPicture.get(); }
  void SetPicture(std::unique_ptr<CPictureInfo> picture);

  // A new operation for an "operation" element's "type"; null for other types.
  static std::unique_ptr<CPictureOperation> FromXml(const XmlElement& element);

 protected:
  explicit CPictureOperation(std::string typeName);
  // The picture of `other`, as a copy.
  void CopyPictureFrom(const CPictureOperation& other);

 private:
  std::string m_typeName;
  std::unique_ptr<CPictureInfo> m_pPicture;
};

class CPictureOperationCrop : public CPictureOperation {
 public:
  CPictureOperationCrop();
  explicit CPictureOperationCrop(const CRect& rect);
  std::unique_ptr<CPictureOperation> Clone() const override;
  // Child "position" with left, top, right, bottom (pixels of the picture before the crop).
  XmlElement WriteXml(const XmlDocument& doc) const override;
  void ReadXml(const XmlElement& element) override;
  void Serialize(CArchive& ar) override;
  const CRect& GetRect() const { return m_rect; }

 private:
  CRect m_rect;
};

class CPictureOperationEffect : public CPictureOperation {
 public:
  CPictureOperationEffect();
  std::unique_ptr<CPictureOperation> Clone() const override;
  // The element as it was read.
  XmlElement WriteXml(const XmlDocument& doc) const override;
  void ReadXml(const XmlElement& element) override;
  // The element's text.
  void Serialize(CArchive& ar) override;

 private:
  void KeepText(const std::string& text);

  XmlDocument m_doc;  // holds the kept element
  XmlElement m_element;
};

using CPictureOperationList = std::vector<std::unique_ptr<CPictureOperation>>;

namespace kv {

// The list's archive form: a count, then each operation's type name and its own form.
void SerializeOperations(CArchive& ar, CPictureOperationList& list);

}  // namespace kv

#pragma once
// The value sequence behind a counter or page-number object: a start value, a step and a
// current value that advances by whole steps (also backwards), shown as text by a small
// per-kind format index. Each kind stores itself in the element "counter" (with its "type")
// and in archives. The object that holds a sequence owns it and marks its side modified;
// nothing here does.
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/Xml.h"
#include "platform/Archive.h"

class CCounterItem : public CObject {
  DECLARE_SERIAL(CCounterItem)

 public:
  CCounterItem() = default;

  // The base stores nothing of its own.
  void Serialize(CArchive& ar) override;

  // Reads the kind's attributes of its element "counter"; a missing attribute keeps its
  // field. The base reads nothing.
  virtual void ReadXml(const XmlElement& element) {}
  // A new, unattached element "counter" (null when the document cannot make one); the kinds
  // add "type" and their attributes.
  virtual XmlElement WriteXml(const XmlDocument& doc);
  // A new sequence of the same kind with every value equal; null for the base.
  virtual std::unique_ptr<CCounterItem> Clone() const { return nullptr; }
  // The format index; the kinds also take the values of a sequence of their own kind.
  virtual void CopyFrom(const CCounterItem* other);
  // Moves by n steps; n may be negative.
  virtual void Advance(int32_t n) {}
  // Back to the start value.
  virtual void Reset() {}
  // The current value as text by the format index; empty for an unknown index.
  virtual std::string GetText() const { return {}; }

  int32_t GetFormatType() const { return m_nFormatType; }
  void SetFormatType(int32_t formatType) { m_nFormatType = formatType; }

 protected:
  int32_t m_nFormatType = 0;
};

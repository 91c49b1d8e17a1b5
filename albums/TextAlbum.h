#pragma once
// Text modules: ready-made texts (greetings, sayings, verses) kept in text albums.
#include <string>

#include "albums/KVAlbum.h"
#include "albums/KVObj.h"

class CTextKVObj : public CKVObj {
  DECLARE_SERIAL(CTextKVObj)

 public:
  // Url, title and the relative flag as a 4-byte 0 or 1.
  void Serialize(CArchive& ar) override;
  // Url, title and text.
  virtual void SerializeWithText(CArchive& ar, void* unused);
  bool IsDataLoaded() const override { return true; }
  bool LoadData() override { return true; }
  CKVObj* Clone() const override;
  void SerializeProperties(bool read) override;

  const std::string& GetText() const { return m_strText; }
  void SetText(const std::string& text) { m_strText = text; }
  // The text on one line of a list: every line break a "¶", every tab a blank.
  static std::string ListText(const std::string& text);
  // Texts with a line feed or two blanks in a row would not survive an XML attribute.
  bool NeedsEncoding() const;

 private:
  std::string m_strText;
};

class CKVTextAlbum : public CKVAlbum {
 public:
  // Key 1 sorts by title, key 2 by text.
  bool Sort(int& kind, bool& ascending) override;
  CKVObj* CreateObj() const override { return new CTextKVObj; }
};

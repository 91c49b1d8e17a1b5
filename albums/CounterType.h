#pragma once
// The counter types of the user-data albums: one album item per kind of counter value
// (whole number, decimal, date, letter). Dropped on a side, a type makes a counter object
// with a new sequence of its kind; applied to a selected counter, it gives that counter a
// new sequence. The album is built in memory at start-up: no folder, no files.
#include <memory>
#include <string>

#include "albums/KVAlbum.h"
#include "albums/KVObj.h"

class CCounterItem;

class CCounterType : public CKVObj {
  DECLARE_DYNCREATE(CCounterType)

 public:
  enum Kind { kNone = -1, kInteger = 0, kDecimal = 1, kDate = 2, kLetter = 3 };

  CCounterType() = default;
  CCounterType(int kind, const std::string& text);

  int GetKind() const { return m_nKind; }
  const std::string& GetText() const { return m_strText; }
  // A new sequence of the kind with its defaults; null for no kind.
  std::unique_ptr<CCounterItem> CreateCounter() const;
  // What the album's item window writes under the type; empty for no kind.
  std::string GetLabel() const;

  // The kind (32 bits), then the text.
  void Serialize(CArchive& ar) override;
  bool LoadThumbnail(zip_t*) override { return true; }
  bool IsDataLoaded() const override { return true; }
  // The same kind and text; nothing else of the item.
  CKVObj* Clone() const override;

 private:
  std::string m_strText;
  int m_nKind = kNone;
};

class CCounterTypeAlbum : public CKVAlbum {
 public:
  CCounterTypeAlbum() = default;
  CKVObj* CreateObj() const override { return new CCounterType; }
  // Appends one type of each kind, in the order whole number, decimal, date, letter.
  void AddDefaultTypes();
};

#pragma once
// One entry of the user-data catalogue: a named field that a user-data text object can
// show, either a single field of the user, of the current occasion or of the current
// participant, or several of them joined by the object's separator. The items are album
// items, listed in the four user-data albums; the user manager creates and owns them.
#include <string>

#include "albums/KVObj.h"
#include "platform/GdiTypes.h"

class CDC;

class CUserData : public CKVObj {
  DECLARE_SERIAL(CUserData)

 public:
  CUserData() = default;
  // The positions are referenced, not copied: they are constant data of the catalogue.
  CUserData(int id, const std::string& name, const int* positions, int count);

  int GetId() const { return m_nId; }
  std::string GetName() const { return m_strName; }
  const int* GetPositions() const { return m_pPositions; }
  int GetCount() const { return m_nCount; }
  bool IsComposite() const { return m_nCount > 1; }

  // Id (32-bit), name and count; the positions are not part of the record, so an item
  // read back cannot compose texts.
  void Serialize(CArchive& ar) override;
  bool LoadThumbnail(zip_t*) override { return true; }
  bool IsDataLoaded() const override { return true; }
  CKVObj* Clone() const override;
  // The album view's tile of a single field: the name in small Arial, centred and
  // broken at words, beginning on the tile's second line.
  void DrawPreview(CDC* dc, const CRect& rect) const;

 private:
  std::string m_strName;
  int m_nId = -1;
  const int* m_pPositions = nullptr;
  int m_nCount = 0;
};

#pragma once
// What one drop or pick of an album item for a side pairs: the item and what it is meant
// for, a page object or a resource type (background 6, design paper 11, page frame 7)
// whose item is to be removed when the record has none.
#include "platform/Archive.h"

class CDrawObj;
class CKVObj;
class CResType;

class CKVObjData : public CObject {
  DECLARE_DYNCREATE(CKVObjData)

 public:
  CKVObjData() = default;
  // Takes the item.
  CKVObjData(CDrawObj* target, CKVObj* item) : m_pTarget(target), m_pItem(item) {}
  CKVObjData(CResType* targetType, CKVObj* item) : m_pTargetType(targetType), m_pItem(item) {}
  // Hands the item to the object manager, which deletes a temporary one.
  ~CKVObjData() override;
  CKVObjData(const CKVObjData&) = delete;
  CKVObjData& operator=(const CKVObjData&) = delete;

  CDrawObj* GetTarget() const { return m_pTarget; }
  CResType* GetTargetType() const { return m_pTargetType; }
  bool HasTarget() const { return m_pTarget || m_pTargetType; }
  CKVObj* GetItem() const { return m_pItem; }

 private:
  CDrawObj* m_pTarget = nullptr;     // not owned
  CResType* m_pTargetType = nullptr;  // not owned
  CKVObj* m_pItem = nullptr;
};

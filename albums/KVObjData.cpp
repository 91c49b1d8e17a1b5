#include "albums/KVObjData.h"

#include "albums/KVObjMgr.h"

IMPLEMENT_DYNCREATE(CKVObjData, CObject)

CKVObjData::~CKVObjData() {
  if (!m_pItem) return;
  if (CKVObjMgr* manager = CKVObjMgr::Instance())
    manager->ReleaseObj(m_pItem);
  else if (!m_pItem->IsPersistent())
    delete m_pItem;
}

/*
 * Returns the held item to the object manager on destruction.
 */
#include "albums/KVObjData.h"

#include "albums/KVObjMgr.h"

IMPLEMENT_DYNCREATE(CKVObjData, CObject)

CKVObjData::~CKVObjData() { CKVObjMgr::ReleaseItem(m_pItem); }

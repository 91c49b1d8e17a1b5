#pragma once
// The memory manager the fuzz targets park their blocks in: made once, never freed, so
// that its scratch files outlive every input.
#include "foundation/MemMgr.h"

inline CMemMgr& FuzzPool() {
  static CMemMgr* pool = [] {
    auto* made = new CMemMgr;
    made->Init();
    return made;
  }();
  return *pool;
}

#pragma once
// The album kinds that keep their items in archives. Until the item kinds of pictures,
// cliparts, backgrounds and the others exist, their albums hold base items, which carry
// every value the archives store.
#include "albums/KVAlbum.h"

template <typename Item>
class CArchiveAlbum : public CKVAlbum {
 public:
  CKVObj* CreateObj() const override { return new Item; }
};

class CPhotoAlbum : public CArchiveAlbum<CKVObj> {};
class CClipartAlbum : public CArchiveAlbum<CKVObj> {};
class CQFFrameAlbum : public CArchiveAlbum<CKVObj> {};
class CBackgroundKVAlbum : public CArchiveAlbum<CKVObj> {};
class CDPBackgroundKVAlbum : public CBackgroundKVAlbum {};
class CMatAlbum : public CArchiveAlbum<CKVObj> {};
class COutlineAlbum : public CArchiveAlbum<CKVObj> {};
class CStencilAlbum : public CArchiveAlbum<CKVObj> {};

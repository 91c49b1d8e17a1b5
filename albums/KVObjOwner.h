#pragma once
// What albums and album items need from the manager that made or loaded them. Each album
// and item names its owner; one without an owner loads itself, resolves its relative url
// below its type's data folder and tells nobody when it goes away.
#include <string>

class CKVObj;
class CKVAlbum;

class CKVObjOwner {
 public:
  // An item or album names this owner from now on, or names it no longer (it is deleted or
  // given another owner). The owner clears the name on everything still attached when it
  // goes away itself, so nothing keeps a dangling owner.
  virtual void AttachObj(CKVObj* obj) = 0;
  virtual void DetachObj(CKVObj* obj) = 0;
  virtual void AttachAlbum(CKVAlbum* album) = 0;
  virtual void DetachAlbum(CKVAlbum* album) = 0;
  // Loads the items of an album that is not loaded yet.
  virtual bool LoadAlbum(CKVAlbum* album) = 0;
  // The full path of an item's relative url.
  virtual std::string ResolveObjPath(const CKVObj& obj) const = 0;

 protected:
  ~CKVObjOwner() = default;
};

#pragma once
// What a page object needs of the side it lies on. The document's printable side
// implements it; the page objects see only this, so they do not depend on the document.
#include "platform/GdiTypes.h"

struct CFillEffectData;
class CFillEffect;
class CUser;

namespace kv {

class AlbumItem;
class AlbumItemSource;
class SharedPictureHost;
class StencilItemSource;

class DrawObjSheet {
 public:
  // Every stored change of an object marks its side modified (true); the project clears.
  virtual void SetModified(bool modified) = 0;
  // The side keeps one gradient fill per distinct record in use, with a use count.
  // Records of type 0 or below are not kept.
  virtual void AddFillEffectRef(const CFillEffectData& data) = 0;
  virtual void ReleaseFillEffectRef(const CFillEffectData& data) = 0;
  // The side's fill for the record, or null.
  virtual CFillEffect* FindFillEffect(const CFillEffectData& data) = 0;
  // The project's store of shared pictures, or null when the side belongs to no project.
  virtual SharedPictureHost* GetSharedPictureHost() = 0;

  // The project's registries of shared photo and background items. Adding takes the item
  // and answers the shared instance to use (an equal one registered before, the given
  // one then released); null when the side belongs to no project, and the item stays the
  // caller's. Releasing gives one use back; false for an item not registered.
  virtual AlbumItem* AddImageReference(AlbumItem* item) { return nullptr; }
  virtual bool ReleaseImageReference(AlbumItem* item) { return false; }
  virtual void NotifyResourceUsed(AlbumItem* item) {}
  virtual void NotifyResourceUnused(AlbumItem* item) {}
  virtual AlbumItem* RegisterBackgroundItem(AlbumItem* item) { return nullptr; }
  virtual bool UnregisterBackgroundItem(AlbumItem* item) { return false; }
  virtual void OnBackgroundItemUsed(AlbumItem* item) {}
  virtual void OnBackgroundItemUnused(AlbumItem* item) {}
  // Whether the side lies on a sheet of paper of a project (the registries answer then).
  virtual bool BelongsToProject() const { return false; }
  // The user of the side's project; null without a project or user.
  virtual const CUser* GetProjectUser() const { return nullptr; }
  // The side's place among all sides of its project (from 0) and the number of sides of
  // the project; -1 each for a side outside a project.
  virtual int GetProjectSheetIndex() const { return -1; }
  virtual int GetProjectSheetCount() const { return -1; }
  // The size of the side's page (tenths of a millimetre); false when the side has none.
  virtual bool GetPageExtent(CSize& size) const { return false; }
  // Where the objects of the side get the album items and stencil items of the references
  // they read; null for the program's sources.
  virtual AlbumItemSource* GetAlbumItemSource() const { return nullptr; }
  virtual StencilItemSource* GetStencilItemSource() const { return nullptr; }

 protected:
  ~DrawObjSheet() = default;
};

}  // namespace kv

#pragma once
// Undoable exchanges of the album item a page object or a side shows: the photo of a
// picture, the clipart of a clipart object, the stencil and the mat of an object, the
// frame of a side, the photo effects of a picture or background and the line drawing of
// an outline object. The item that is off its target belongs to the command; the photo,
// clipart and stencil commands park its picture data in the memory manager while it is
// off and read it back when it returns, so at most one block is held at a time.
#include <cstdint>
#include <memory>
#include <string>

#include "pageobjects/AlbumItems.h"
#include "pageobjects/DrawOutline.h"
#include "pageobjects/PictureOperation.h"
#include "undo/Command.h"

class CDrawClipart;
class CDrawObj;
class CDrawPicture;
class CPictureInfo;
class CXmlSheet;

namespace kv {
class StencilItem;
}

namespace UndoRedo {

// The shared course of the parking exchanges: the item on the target goes off and is
// parked, the held item is read back from its block and goes on.
template <class Item>
class CParkingItemCommand : public CCommand {
 public:
  ~CParkingItemCommand() override;
  bool Do() override;
  bool Undo() override;
  // The memory-manager block of the item that is off its target; 0 for none.
  uint32_t GetParkedBlock() const { return m_block; }

 protected:
  CParkingItemCommand(std::string description, std::unique_ptr<Item> incoming)
      : CCommand(std::move(description)), m_incoming(std::move(incoming)) {}
  virtual bool HasTarget() const = 0;
  virtual std::unique_ptr<Item> DetachFromTarget() = 0;
  virtual void AttachToTarget(std::unique_ptr<Item> item) = 0;
  virtual bool Park(Item& item, uint32_t& handle, uint64_t& offset) = 0;
  virtual bool Unpark(Item& item, uint32_t& handle, uint64_t& offset) = 0;
  bool HadOutgoing() const { return m_hadOutgoing; }
  bool HasIncoming() const { return m_hasIncoming; }

 private:
  // `on` goes onto the target, what was there becomes `off`.
  void Exchange(std::unique_ptr<Item>& on, std::unique_ptr<Item>& off);

  std::unique_ptr<Item> m_incoming;
  std::unique_ptr<Item> m_outgoing;
  uint32_t m_block = 0;
  bool m_hadOutgoing = false;
  bool m_hasIncoming = m_incoming != nullptr;
};

class CPictureCommand : public CParkingItemCommand<kv::PhotoItem> {
  DECLARE_DYNAMIC(CPictureCommand)

 public:
  CPictureCommand(CDrawPicture* picture, std::unique_ptr<kv::PhotoItem> item);
  std::string GetInfoText() const override;

 protected:
  bool HasTarget() const override { return m_pPicture != nullptr; }
  std::unique_ptr<kv::PhotoItem> DetachFromTarget() override;
  void AttachToTarget(std::unique_ptr<kv::PhotoItem> item) override;
  bool Park(kv::PhotoItem& item, uint32_t& handle, uint64_t& offset) override;
  bool Unpark(kv::PhotoItem& item, uint32_t& handle, uint64_t& offset) override;

 private:
  CDrawPicture* m_pPicture;
  // What the picture showed for the item that is off it (a template's placeholder shows
  // a picture its item cannot load again), and what it showed for the item just taken off.
  std::unique_ptr<CPictureInfo> m_shownOff;
  std::unique_ptr<CPictureInfo> m_shownTaken;
};

class CClipartCommand : public CParkingItemCommand<kv::ClipartItem> {
  DECLARE_DYNAMIC(CClipartCommand)

 public:
  CClipartCommand(CDrawClipart* clipart, std::unique_ptr<kv::ClipartItem> item);
  std::string GetInfoText() const override;

 protected:
  bool HasTarget() const override { return m_pClipart != nullptr; }
  std::unique_ptr<kv::ClipartItem> DetachFromTarget() override;
  void AttachToTarget(std::unique_ptr<kv::ClipartItem> item) override;
  bool Park(kv::ClipartItem& item, uint32_t& handle, uint64_t& offset) override;
  bool Unpark(kv::ClipartItem& item, uint32_t& handle, uint64_t& offset) override;

 private:
  CDrawClipart* m_pClipart;
};

// Objects other than pictures are left as they are; Do and Undo still succeed.
class CStencilKVObjCommand : public CParkingItemCommand<kv::StencilItem> {
  DECLARE_DYNAMIC(CStencilKVObjCommand)

 public:
  CStencilKVObjCommand(CDrawObj* picture, std::unique_ptr<kv::StencilItem> item);
  ~CStencilKVObjCommand() override;
  std::string GetLabel() const override;
  std::string GetInfoText() const override;

 protected:
  bool HasTarget() const override { return m_pObject != nullptr; }
  std::unique_ptr<kv::StencilItem> DetachFromTarget() override;
  void AttachToTarget(std::unique_ptr<kv::StencilItem> item) override;
  bool Park(kv::StencilItem& item, uint32_t& handle, uint64_t& offset) override;
  bool Unpark(kv::StencilItem& item, uint32_t& handle, uint64_t& offset) override;

 private:
  CDrawObj* m_pObject;
  // An object that is no picture keeps what it has; the command then holds the item.
  std::unique_ptr<kv::StencilItem> m_kept;
};

// The mat of a picture, clipart, text (round texts too), user field or counter; tables
// come through the hook their library installs. Other kinds fail.
class CMatCommand : public CCommand {
  DECLARE_DYNAMIC(CMatCommand)

 public:
  CMatCommand(CDrawObj* object, std::unique_ptr<kv::MatItem> mat);
  ~CMatCommand() override;
  std::string GetLabel() const override;
  std::string GetInfoText() const override;
  bool Do() override;
  bool Undo() override;

  // The mat access of page objects of a library above this one (tables): `detach` gives
  // the object's mat up, `set` puts one on; both answer false for an object not theirs.
  struct MatAccess {
    bool (*detach)(CDrawObj& object, std::unique_ptr<kv::MatItem>& mat) = nullptr;
    bool (*set)(CDrawObj& object, std::unique_ptr<kv::MatItem> mat) = nullptr;
  };
  static void SetExtraMatAccess(const MatAccess& access);

 private:
  bool Exchange(std::unique_ptr<kv::MatItem>& on, std::unique_ptr<kv::MatItem>& off);

  CDrawObj* m_pObject;
  std::unique_ptr<kv::MatItem> m_incoming;
  std::unique_ptr<kv::MatItem> m_outgoing;
  bool m_hasIncoming;
  bool m_hadOutgoing = false;
};

// The frame of a side (a frame item of the frame albums, or none).
class CFrameCommand : public CCommand {
  DECLARE_DYNAMIC(CFrameCommand)

 public:
  CFrameCommand(CXmlSheet* sheet, std::unique_ptr<CObject> frame);
  ~CFrameCommand() override;
  std::string GetLabel() const override;
  std::string GetInfoText() const override { return {}; }
  bool Do() override;
  bool Undo() override;

 private:
  CXmlSheet* m_pSheet;
  std::unique_ptr<CObject> m_incoming;
  std::unique_ptr<CObject> m_outgoing;
  bool m_hasIncoming;
  bool m_hadOutgoing = false;
};

// The photo effects of a picture or background with the picture they produced.
class CPictureOpListCommand : public CCommand {
  DECLARE_DYNAMIC(CPictureOpListCommand)

 public:
  CPictureOpListCommand(CDrawObj* target, const CPictureOperationList* operations,
                        std::unique_ptr<CPictureInfo> image);
  // The same with a list made for the command, which it takes over instead of copying.
  CPictureOpListCommand(CDrawObj* target, CPictureOperationList&& operations, std::unique_ptr<CPictureInfo> image);
  // The same with the picture the operations start from, copied as the target keeps it: a
  // page picture shows the operations computed from its item and keeps a small copy, a
  // background the whole picture.
  CPictureOpListCommand(CDrawObj* target, CPictureOperationList&& operations, const CPictureInfo& start);
  ~CPictureOpListCommand() override;
  std::string GetLabel() const override;
  std::string GetInfoText() const override { return {}; }
  bool Do() override;
  bool Undo() override;

 private:
  // Puts `operations` and `image` on the target; the image taken off goes into `image`.
  // An image that was taken off the target goes back as it was; one handed in is fitted
  // and mirrored as the target shows pictures.
  void Apply(CPictureOperationList& operations, std::unique_ptr<CPictureInfo>& image, bool takenOff);

  CDrawObj* m_pTarget;
  CPictureOperationList m_new;
  CPictureOperationList m_old;
  std::unique_ptr<CPictureInfo> m_newImage;
  std::unique_ptr<CPictureInfo> m_oldImage;
  // m_newImage is the one taken off by an undo, no longer the one handed in.
  bool m_bNewTakenOff = false;
};

// The line drawing of an outline object. The coloured areas of the old drawing stay
// with the command and come back with it.
class COutlineCommand : public CCommand {
  DECLARE_DYNAMIC(COutlineCommand)

 public:
  COutlineCommand(CDrawOutline* outline, std::unique_ptr<kv::OutlineItem> item);
  ~COutlineCommand() override;
  std::string GetLabel() const override { return {}; }
  std::string GetInfoText() const override { return {}; }
  bool Do() override;
  bool Undo() override;

 private:
  CDrawOutline* m_pOutline;
  std::unique_ptr<kv::OutlineItem> m_incoming;
  std::unique_ptr<kv::OutlineItem> m_outgoing;
  std::unique_ptr<RgnTable> m_oldRegions;
  int32_t m_oldBackgroundIndex = -1;
  bool m_oldBuilt = false;
};

}  // namespace UndoRedo

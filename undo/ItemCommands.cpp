/*
 * Carries out undoable exchanges of what a page object or side shows. Each Do detaches the current
 * value from its target, puts the command's own on and keeps what came off; Undo runs the same
 * swap the other way, so at rest the command owns just the value that is off the target. Photo,
 * clipart and stencil share one template that also moves picture data into a parked block and
 * back, while mats, frames, effects and outlines swap without parking. Do and Undo are meant to
 * alternate, because each one consumes what the other left behind.
 */
#include "undo/ItemCommands.h"

#include "albums/StencilItems.h"
#include "document/XmlSheet.h"
#include "foundation/MemMgr.h"
#include "foundation/PictureInfo.h"
#include "pageobjects/DrawBackground.h"
#include "pageobjects/DrawClipart.h"
#include "pageobjects/DrawCounter.h"
#include "pageobjects/DrawPicture.h"
#include "pageobjects/DrawText.h"
#include "pageobjects/DrawUserData.h"
#include "undo/ObjectKindLabel.h"
#include "undo/Parking.h"

namespace UndoRedo {

// The runtime class information names CCommand as the base of all of these. The photo, clipart and
// stencil commands really derive from CParkingItemCommand, but that template declares no runtime
// class, so IsKindOf checks step straight over it.
IMPLEMENT_DYNAMIC(CPictureCommand, CCommand)
IMPLEMENT_DYNAMIC(CClipartCommand, CCommand)
IMPLEMENT_DYNAMIC(CStencilKVObjCommand, CCommand)
IMPLEMENT_DYNAMIC(CMatCommand, CCommand)
IMPLEMENT_DYNAMIC(CFrameCommand, CCommand)
IMPLEMENT_DYNAMIC(CPictureOpListCommand, CCommand)
IMPLEMENT_DYNAMIC(COutlineCommand, CCommand)

namespace {

constexpr int kResTypeCliparts = 3;
constexpr int kResTypeUserData = 9;
constexpr int kResTypeTexts = 12;

// Holds the one hook pair shared by all mat commands. The static inside the function is created on
// the first call, so a library may install its hooks even while other statics are still being
// initialised. A later installation replaces the earlier one.
CMatCommand::MatAccess& ExtraMatAccess() {
  static CMatCommand::MatAccess access;
  return access;
}

}  // namespace

// ---- the parking exchange ---------------------------------------------------------------

template <class Item>
CParkingItemCommand<Item>::~CParkingItemCommand() {
  // The block belongs to the command, not to the parked item, so it has to be released here when
  // the command is dropped with an item still off its target.
  FreeParkedBlock(m_block);
}

// Relies on m_block belonging to the item in `on`: the previous call parked its `off`, and
// alternating Do and Undo hand that same item back as `on`. After a first Do, for instance,
// m_block holds the old photo's data, and Undo passes the old photo as `on`.
template <class Item>
void CParkingItemCommand<Item>::Exchange(std::unique_ptr<Item>& on, std::unique_ptr<Item>& off) {
  std::unique_ptr<Item> taken = DetachFromTarget();
  // The new handle waits in a local because m_block still names the block of the returning item
  // until that has been read and freed. For a short time both blocks therefore exist.
  uint32_t parked = 0;
  if (taken) {
    uint64_t offset = 0;
    // Best effort: an item that cannot be parked reloads its data from its file.
    if (!Park(*taken, parked, offset)) parked = 0;
  }
  // On the first Do m_block is 0: the incoming item was never parked and goes on with the data it
  // was created with.
  if (m_block != 0) {
    if (on) {
      uint64_t offset = 0;
      Unpark(*on, m_block, offset);
    }
    FreeParkedBlock(m_block);
  }
  // The data must be back in the item before this step, since attaching may use it at once; the
  // photo command reloads its image from the item here.
  AttachToTarget(std::move(on));
  off = std::move(taken);
  m_block = parked;
}

template <class Item>
bool CParkingItemCommand<Item>::Do() {
  if (!HasTarget()) return false;
  Exchange(m_incoming, m_outgoing);
  // Recorded on the first run only and kept for the labels. m_outgoing itself cannot answer later,
  // because Undo moves it back onto the target and leaves it null.
  if (GetState() == stateNew) m_hadOutgoing = m_outgoing != nullptr;
  SetState(stateDone);
  return true;
}

// Undo swaps the two slots: the old item goes back on and the new one lands in m_incoming, parked,
// where the next Do finds it. Without a target the state stays as it was.
template <class Item>
bool CParkingItemCommand<Item>::Undo() {
  if (!HasTarget()) return false;
  Exchange(m_outgoing, m_incoming);
  SetState(stateUndone);
  return true;
}

// The template's members are defined in this source file, so other files can only link to the
// instantiations listed here. A parking command for a further item type needs its own line.
template class CParkingItemCommand<kv::PhotoItem>;
template class CParkingItemCommand<kv::ClipartItem>;
template class CParkingItemCommand<kv::StencilItem>;

// ---- photo ---------------------------------------------------------------------------------

CPictureCommand::CPictureCommand(CDrawPicture* picture, std::unique_ptr<kv::PhotoItem> item)
    : CParkingItemCommand("Bild wurde verändert", std::move(item)), m_pPicture(picture) {}

std::string CPictureCommand::GetInfoText() const { return AppliedToText(kResTypePhotos); }

std::unique_ptr<kv::PhotoItem> CPictureCommand::DetachFromTarget() {
  // The displayed image is copied before the item leaves, so the command has its own picture to
  // fall back on if the item later returns and cannot load one.
  const CPictureInfo* shown = m_pPicture->GetDisplayedImage();
  m_shownTaken = shown ? shown->Clone() : nullptr;
  return m_pPicture->DetachItem();
}

void CPictureCommand::AttachToTarget(std::unique_ptr<kv::PhotoItem> item) {
  m_pPicture->SetItem(std::move(item), true);
  m_pPicture->ReloadImage(false);
  // An item that cannot load its picture again shows what it showed before.
  if (!m_pPicture->HasDisplayedImage() && m_shownOff) m_pPicture->SetImage(std::move(m_shownOff), false, true);
  // The copy taken in DetachFromTarget moves up only now, after the fallback above has had its
  // chance to use the earlier one. On the first Do m_shownOff is still null, so there is no
  // fallback; on Undo it holds what the old photo showed.
  m_shownOff = std::move(m_shownTaken);
  m_pPicture->RebuildImage(false);
  m_pPicture->UpdateMask();
  m_pPicture->SetBlendingDirty(true);
  m_pPicture->SetShadowDirty(true);
}

bool CPictureCommand::Park(kv::PhotoItem& item, uint32_t& handle, uint64_t& offset) {
  return item.WriteDataBlock(handle, offset);
}

bool CPictureCommand::Unpark(kv::PhotoItem& item, uint32_t& handle, uint64_t& offset) {
  return item.ReadDataBlock(handle, offset);
}

// ---- clipart -------------------------------------------------------------------------------

CClipartCommand::CClipartCommand(CDrawClipart* clipart, std::unique_ptr<kv::ClipartItem> item)
    : CParkingItemCommand("Clipart geändert", std::move(item)), m_pClipart(clipart) {}

std::string CClipartCommand::GetInfoText() const { return AppliedToText(kResTypeCliparts); }

std::unique_ptr<kv::ClipartItem> CClipartCommand::DetachFromTarget() { return m_pClipart->DetachItem(); }

void CClipartCommand::AttachToTarget(std::unique_ptr<kv::ClipartItem> item) { m_pClipart->SetItem(std::move(item)); }

bool CClipartCommand::Park(kv::ClipartItem& item, uint32_t& handle, uint64_t& offset) {
  return item.SaveToPool(handle, offset);
}

bool CClipartCommand::Unpark(kv::ClipartItem& item, uint32_t& handle, uint64_t& offset) {
  return item.LoadFromPool(handle, offset);
}

// ---- stencil -------------------------------------------------------------------------------

CStencilKVObjCommand::CStencilKVObjCommand(CDrawObj* picture, std::unique_ptr<kv::StencilItem> item)
    : CParkingItemCommand("Passepartouts geändert (Bild)", std::move(item)), m_pObject(picture) {}

CStencilKVObjCommand::~CStencilKVObjCommand() = default;

// HadOutgoing and HasIncoming are facts fixed at the first Do and at construction, so the label
// stays the same after Undo and redo although the items change places. Before the first Do it is
// not known whether something gets replaced, hence the general description.
std::string CStencilKVObjCommand::GetLabel() const {
  if (GetState() == stateNew) return GetDescription();
  if (!HadOutgoing()) return "Passepartouts hinzugefügt (Bild)";
  if (HasIncoming()) return GetDescription();
  return "Passepartouts gelöscht (Bild)";
}

std::string CStencilKVObjCommand::GetInfoText() const {
  return dynamic_cast<CDrawPicture*>(m_pObject) ? AppliedToText(kResTypePhotos) : AppliedToKindText({}, {});
}

// For an object that is no picture, m_kept plays the part of the target. The first Do takes null
// from it and stores the new item there; Undo takes that item out again and puts null back. The
// shared exchange thus runs unchanged without touching the object.
std::unique_ptr<kv::StencilItem> CStencilKVObjCommand::DetachFromTarget() {
  if (auto* picture = dynamic_cast<CDrawPicture*>(m_pObject)) return picture->DetachStencilItem();
  return std::move(m_kept);
}

void CStencilKVObjCommand::AttachToTarget(std::unique_ptr<kv::StencilItem> item) {
  if (auto* picture = dynamic_cast<CDrawPicture*>(m_pObject))
    picture->SetStencilItem(std::move(item));
  else
    m_kept = std::move(item);
}

// Only a StencilAlbumItem has an inner item whose data can be written. For other stencils this
// returns false, Exchange records block 0, and the item simply stays in memory with its data.
bool CStencilKVObjCommand::Park(kv::StencilItem& item, uint32_t& handle, uint64_t& offset) {
  auto* stencil = dynamic_cast<kv::albums::StencilAlbumItem*>(&item);
  return stencil && stencil->Item()->WriteDataBlock(handle, offset);
}

bool CStencilKVObjCommand::Unpark(kv::StencilItem& item, uint32_t& handle, uint64_t& offset) {
  auto* stencil = dynamic_cast<kv::albums::StencilAlbumItem*>(&item);
  return stencil && stencil->Item()->ReadDataBlock(handle, offset);
}

// ---- mat -----------------------------------------------------------------------------------

void CMatCommand::SetExtraMatAccess(const MatAccess& access) { ExtraMatAccess() = access; }

CMatCommand::CMatCommand(CDrawObj* object, std::unique_ptr<kv::MatItem> mat)
    : CCommand("Rahmen wurde verändert"),
      m_pObject(object),
      m_incoming(std::move(mat)),
      m_hasIncoming(m_incoming != nullptr) {}

CMatCommand::~CMatCommand() = default;

std::string CMatCommand::GetLabel() const {
  if (GetState() == stateNew) return GetDescription();
  // Index into both label tables: 0 when there was no mat before, 1 when one replaced another, 2
  // when the old one was taken off and none came. An object with a mat and a null `mat` argument
  // gives 2. The order of the strings must match.
  const int step = !m_hadOutgoing ? 0 : m_hasIncoming ? 1 : 2;
  static const char* const kPicture[] = {"Rahmen hinzugefügt (Bild)", "Rahmen geändert (Bild)", "Rahmen gelöscht (Bild)"};
  static const char* const kText[] = {"Rahmen hinzufüpgen (Text)", "Rahmen geändert (Text)", "Rahmen gelöscht (Text)"};
  if (dynamic_cast<CDrawPicture*>(m_pObject)) return kPicture[step];
  if (dynamic_cast<CDrawText*>(m_pObject)) return kText[step];
  return {};
}

std::string CMatCommand::GetInfoText() const {
  if (dynamic_cast<CDrawPicture*>(m_pObject)) return AppliedToText(kResTypePhotos);
  if (dynamic_cast<CDrawClipart*>(m_pObject)) return AppliedToText(kResTypeCliparts);
  if (dynamic_cast<CDrawUserData*>(m_pObject)) return AppliedToText(kResTypeUserData);
  if (dynamic_cast<CDrawText*>(m_pObject)) return AppliedToText(kResTypeTexts);
  return AppliedToKindText({}, {});
}

// Puts `on` onto the object and returns the former mat in `off`. On failure neither slot has been
// changed, so Do and Undo can return false without altering the state and the command still owns
// what it held.
bool CMatCommand::Exchange(std::unique_ptr<kv::MatItem>& on, std::unique_ptr<kv::MatItem>& off) {
  if (!m_pObject) return false;
  std::unique_ptr<kv::MatItem> taken;
  if (auto* picture = dynamic_cast<CDrawPicture*>(m_pObject)) {
    taken = picture->DetachMat();
    picture->SetMat(std::move(on));
    // Of the kinds handled here, only a picture is told to rebuild its image after the mat has
    // changed.
    picture->RebuildImage(false);
  } else if (auto* clipart = dynamic_cast<CDrawClipart*>(m_pObject)) {
    taken = clipart->DetachMat();
    clipart->SetMat(std::move(on));
  } else if (auto* text = dynamic_cast<CDrawText*>(m_pObject)) {
    taken = text->DetachMat();
    text->SetMat(std::move(on));
  } else if (auto* field = dynamic_cast<CDrawUserData*>(m_pObject)) {
    taken = field->DetachMatItem();
    field->SetMatItem(std::move(on));
  } else if (auto* counter = dynamic_cast<CDrawCounter*>(m_pObject)) {
    taken = counter->DetachMatItem();
    counter->SetMatItem(std::move(on));
  } else {
    const MatAccess& extra = ExtraMatAccess();
    // Both hooks are checked before detach is called, so an object never loses its mat when there
    // is no way to put another one on. The detach call must stay last in this condition, and `on`
    // is moved only after it has succeeded.
    if (!extra.detach || !extra.set || !extra.detach(*m_pObject, taken)) return false;
    extra.set(*m_pObject, std::move(on));
  }
  off = std::move(taken);
  // A frame is saved with the side, also around a photo that is missing.
  if (kv::DrawObjSheet* sheet = m_pObject->GetSheet()) sheet->SetModified(true);
  return true;
}

bool CMatCommand::Do() {
  if (!Exchange(m_incoming, m_outgoing)) return false;
  if (GetState() == stateNew) m_hadOutgoing = m_outgoing != nullptr;
  SetState(stateDone);
  return true;
}

bool CMatCommand::Undo() {
  if (!Exchange(m_outgoing, m_incoming)) return false;
  SetState(stateUndone);
  return true;
}

// ---- frame of a side -----------------------------------------------------------------------

CFrameCommand::CFrameCommand(CXmlSheet* sheet, std::unique_ptr<CObject> frame)
    : m_pSheet(sheet), m_incoming(std::move(frame)), m_hasIncoming(m_incoming != nullptr) {}

CFrameCommand::~CFrameCommand() = default;

// Distinguishes the cases as the mat label does, from two flags that outlive the moves: no frame
// before means added, a frame before and a new one means replaced, a frame before and none now
// means removed.
std::string CFrameCommand::GetLabel() const {
  if (GetState() == stateNew) return GetDescription();
  if (!m_hadOutgoing) return "Umrandung hinzugefügt";
  if (m_hasIncoming) return "Umrandung ersetzen";
  return "Umrandung entfernen";
}

bool CFrameCommand::Do() {
  if (!m_pSheet) return false;
  // The old frame must be taken out before SetFrame, otherwise the command would have nothing to
  // give back on Undo. A null result is valid and means the side had no frame.
  m_outgoing = m_pSheet->DetachFrame();
  if (GetState() == stateNew) m_hadOutgoing = m_outgoing != nullptr;
  m_pSheet->SetFrame(std::move(m_incoming));
  SetState(stateDone);
  return true;
}

bool CFrameCommand::Undo() {
  if (!m_pSheet) return false;
  m_incoming = m_pSheet->DetachFrame();
  m_pSheet->SetFrame(std::move(m_outgoing));
  SetState(stateUndone);
  return true;
}

// ---- photo effects -------------------------------------------------------------------------

namespace {

// Appends deep copies to `to` and leaves out null entries, so the copied list can be shorter than
// its source. Existing entries in `to` stay.
void CloneOperations(const CPictureOperationList& from, CPictureOperationList& to) {
  for (const auto& operation : from)
    if (operation) to.push_back(operation->Clone());
}

}  // namespace

CPictureOpListCommand::CPictureOpListCommand(CDrawObj* target, const CPictureOperationList* operations,
                                             std::unique_ptr<CPictureInfo> image)
    : CCommand("Effekte geändert (Bild)"), m_pTarget(target), m_newImage(std::move(image)) {
  // A null list counts as no effects. The old effects are copied from the target now, not in Do,
  // so the command has to be created while the target still carries the operations that Undo
  // should restore. A target of another kind leaves m_old empty.
  if (operations) CloneOperations(*operations, m_new);
  if (auto* picture = dynamic_cast<CDrawPicture*>(target))
    CloneOperations(picture->GetOperations(), m_old);
  else if (auto* background = dynamic_cast<CDrawBackground*>(target))
    CloneOperations(background->GetOperations(), m_old);
}

CPictureOpListCommand::CPictureOpListCommand(CDrawObj* target, CPictureOperationList&& operations,
                                             std::unique_ptr<CPictureInfo> image)
    : CPictureOpListCommand(target, nullptr, std::move(image)) {
  // The delegated constructor got a null list, so it filled only m_old and left m_new empty for
  // this move. Null entries are not filtered out here, and Apply dereferences the last entry, so
  // that one must not be null.
  m_new = std::move(operations);
}

// A null target or a background fails the cast and gets a full clone; only a page picture gets the
// fitted copy.
CPictureOpListCommand::CPictureOpListCommand(CDrawObj* target, CPictureOperationList&& operations,
                                             const CPictureInfo& start)
    : CPictureOpListCommand(target, std::move(operations),
                            dynamic_cast<CDrawPicture*>(target) ? CDrawPicture::FittedCopy(start) : start.Clone()) {}

CPictureOpListCommand::~CPictureOpListCommand() = default;

std::string CPictureOpListCommand::GetLabel() const {
  // Both lists exist from construction on, so the label needs no state check. Removal is tested
  // first: going from two effects to none reads as removed, from none to one as added, from one to
  // two as changed.
  const bool removed = m_new.empty();
  const bool changed = !m_old.empty();
  if (dynamic_cast<CDrawPicture*>(m_pTarget))
    return removed ? "Effekt entfernen (Bild)" : changed ? "Effekte geändert (Bild)" : "Effekt hinzugefügt (Bild)";
  if (dynamic_cast<CDrawBackground*>(m_pTarget))
    return removed   ? "Effekt entfernen (Hintergrund)"
           : changed ? "Effekt geändert (Hintergrund)"
                     : "Effekt hinzugefügt (Hintergrund)";
  return {};
}

void CPictureOpListCommand::Apply(CPictureOperationList& operations, std::unique_ptr<CPictureInfo>& image,
                                  bool takenOff) {
  // The project has to be saved again either way.
  if (kv::DrawObjSheet* sheet = m_pTarget->GetSheet()) sheet->SetModified(true);
  // The last operation may bring what the operations made of the photo (the steps of
  // picture editing do): it serves for the picture shown now, and the object keeps it for
  // drawing the full photo for output; the command's lists do not hold it.
  std::unique_ptr<CPictureOperation> made;
  // The picture is taken out of the list before SetOperations, so that neither the command nor the
  // target's operations hold it. This happens once per list: on a redo the last operation has no
  // picture any more, and `made` stays null.
  if (!operations.empty() && operations.back()->GetPicture()) {
    made = operations.back()->Clone();
    operations.back()->SetPicture(nullptr);
  }
  if (auto* picture = dynamic_cast<CDrawPicture*>(m_pTarget)) {
    picture->SetOperations(operations);
    // A picture taken off the object earlier is what it showed with these operations.
    const bool shownAlready = takenOff && image;
    std::unique_ptr<CPictureInfo> taken = picture->DetachDisplayedImage();
    // The flags are opposites: an image handed in by the caller is passed with true, false, one
    // that came off this target earlier with false, true.
    picture->SetImage(std::move(image), !takenOff, takenOff);
    // The handed picture is the one the operations start from: the object shows them
    // computed from its item; without what they made they are applied again.
    if (!operations.empty() && !shownAlready)
      if (!made || !picture->ShowComputedPreview(*made->GetPicture())) picture->BuildPreviewImage(true);
    if (made) picture->KeepFinishedPicture(made->GetSharedPicture());
    if (GetRefreshTarget()) picture->RebuildImage(false);
    image = std::move(taken);
  } else if (auto* background = dynamic_cast<CDrawBackground*>(m_pTarget)) {
    // A background makes no use of takenOff or `made`: whenever there are operations it renders
    // the edited picture anew, on undo and redo as well.
    background->SetOperations(operations);
    std::unique_ptr<CPictureInfo> taken = background->DetachImage();
    background->SetImage(std::move(image));
    if (!operations.empty()) background->RenderEditedPicture();
    image = std::move(taken);
  }
}

bool CPictureOpListCommand::Do() {
  if (!m_pTarget) return false;
  // The image taken off becomes the old one; the new one goes on.
  std::unique_ptr<CPictureInfo> image = std::move(m_newImage);
  // m_bNewTakenOff is false on the first Do, so the handed-in image is adapted to the target. Undo
  // sets it, because m_newImage is then the image the target itself showed, and a redo must put
  // that back without adapting it again.
  Apply(m_new, image, m_bNewTakenOff);
  m_oldImage = std::move(image);
  SetState(stateDone);
  return true;
}

bool CPictureOpListCommand::Undo() {
  if (!m_pTarget) return false;
  // Always passes true, since the old image can only have come off the target in Do. The local
  // goes in as the image to show and comes out as the one just taken off, ready for the next redo.
  std::unique_ptr<CPictureInfo> image = std::move(m_oldImage);
  Apply(m_old, image, true);
  m_newImage = std::move(image);
  m_bNewTakenOff = true;
  SetState(stateUndone);
  return true;
}

// ---- outline drawing -----------------------------------------------------------------------

COutlineCommand::COutlineCommand(CDrawOutline* outline, std::unique_ptr<kv::OutlineItem> item)
    : m_pOutline(outline), m_incoming(std::move(item)) {}

COutlineCommand::~COutlineCommand() = default;

bool COutlineCommand::Do() {
  if (!m_pOutline) return false;
  // The old drawing's item, built flag, region table and background index are all read before any
  // of them is overwritten below. They are read again on each redo, because Undo has moved the
  // item and table back to the object.
  m_outgoing = m_pOutline->DetachItem();
  m_oldBuilt = m_pOutline->IsBuilt();
  m_oldRegions = m_pOutline->DetachRegionTable();
  m_oldBackgroundIndex = m_pOutline->GetBackgroundIndex();
  // The new drawing starts with an empty state: a fresh table, no background index (-1) and not
  // built. The old regions belong to the old lines, so the rebuild comes last, when the new item
  // is in place.
  m_pOutline->SetRegionTable(CDrawOutline::CreateRegionTable());
  m_pOutline->SetItem(std::move(m_incoming));
  m_pOutline->SetBackgroundIndex(-1);
  m_pOutline->SetBuilt(false);
  m_pOutline->RebuildRegionsIfLoaded();
  SetState(stateDone);
  return true;
}

bool COutlineCommand::Undo() {
  if (!m_pOutline) return false;
  // Only the new item is kept for a redo. The regions made for it, and any colours given to them,
  // are not saved; Do creates a fresh table each time.
  m_incoming = m_pOutline->DetachItem();
  m_pOutline->SetItem(std::move(m_outgoing));
  // The old table with its colours comes back as it was, not traced anew.
  m_pOutline->SetRegionTable(std::move(m_oldRegions));
  m_pOutline->SetBackgroundIndex(m_oldBackgroundIndex);
  m_pOutline->SetBuilt(m_oldBuilt);
  // Do rebuilds the regions, but here the old ones return ready-made, so the mask, blending and
  // shadow have to be refreshed explicitly.
  m_pOutline->UpdateMask();
  m_pOutline->SetBlendingDirty(true);
  m_pOutline->SetShadowDirty(true);
  SetState(stateUndone);
  return true;
}

}  // namespace UndoRedo

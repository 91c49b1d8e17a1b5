#pragma once
// One printable side of a sheet of paper: the surface the user designs. It owns its page
// objects in drawing order (the first is drawn first, at the bottom; searches run from
// the top), an optional background object, an optional page frame, a background colour
// and one shared gradient fill per distinct fill record of its objects. In the project
// file a side is the element "page"; its child "objects" holds one element per object.
//
// The object list may hold null entries (left by callers that edit it directly); every
// operation that visits objects skips them.
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "document/XmlSheetDraw.h"
#include "document/XmlSheetDrawPrint.h"
#include "editor/FillEffect.h"
#include "foundation/StringHelpers.h"
#include "foundation/Xml.h"
#include "pageobjects/DrawObj.h"
#include "pageobjects/DrawObjSheet.h"
#include "platform/Archive.h"
#include "platform/GdiTypes.h"

class CBaseProject;
class CDC;
class CKVLayout;
class CXmlPage;
struct ProgressCallbackInfo;

using CDrawObjList = std::vector<std::unique_ptr<CDrawObj>>;
using CFillEffectList = std::vector<std::unique_ptr<CFillEffect>>;

namespace kv {
class ClipartItem;
class PhotoItem;
class SideResources;
// An item reference read while no album subsystem was installed: the element's
// attributes as they stood, written back unchanged.
struct KeptReference {
  std::vector<std::pair<std::string, std::string>> attributes;
};
// An object element of a kind this program does not make (a kind not built in, or one
// from a newer program): kept as read, never drawn, and written back unchanged in its
// place, behind the object that was in front of it when it was read.
struct KeptObject {
  XmlDocument doc;  // holds the copy
  XmlElement element;
  const CDrawObj* after = nullptr;  // null: behind every object
  size_t position = 0;              // objects in front of it when read, where `after` is gone
};
}  // namespace kv

class CXmlSheet : public CObject, public kv::DrawObjSheet {
  DECLARE_DYNCREATE(CXmlSheet)

 public:
  CXmlSheet();
  ~CXmlSheet() override;
  CXmlSheet(const CXmlSheet&) = delete;
  CXmlSheet& operator=(const CXmlSheet&) = delete;

  // The side behind an object's owner, or null when the owner is no side.
  static CXmlSheet* FromOwner(kv::DrawObjSheet* owner);

  // ---- basics -----------------------------------------------------------------------
  CXmlPage* GetPage() const { return m_pPage; }
  // Does not touch the modified flag.
  void SetPage(CXmlPage* page) { m_pPage = page; }
  // The ids of the side's objects, their members' and the kept objects', added to `ids`.
  void CollectObjectIds(std::vector<int32_t>& ids) const;
  // The sheet of paper's size in tenths of a millimetre; (-1, -1) without one.
  virtual CSize GetSize() const;
  COLORREF GetBackgroundColor() const { return m_backgroundColor; }
  void SetBackgroundColor(COLORREF color);
  bool IsModified() const { return m_bModified; }
  // Only stores the flag; nothing propagates.
  void SetModified(bool modified) override { m_bModified = modified; }
  // No background object, no frame, white, and no list entries (null ones count).
  bool IsEmpty() const;
  CDrawObjList& GetObjectList() { return m_objects; }
  const CDrawObjList& GetObjectList() const { return m_objects; }
  const std::string& GetLayoutName() const { return m_layoutName; }
  void SetLayoutName(const std::string& name) { m_layoutName = name; }
  const std::string& GetExtraText() const { return m_extraText; }
  void SetExtraText(const std::string& text) { m_extraText = text; }

  // ---- adding and removing objects ----------------------------------------------------
  // With `newId` the object first gets the next id of the project (the side must belong
  // to a sheet of paper of a project then). Each attaches the object and marks the side
  // modified.
  bool AddObject(std::unique_ptr<CDrawObj> object, bool newId);
  // Before the object at the index (first when the index finds none).
  void InsertObjectAt(std::unique_ptr<CDrawObj> object, int index, bool newId);
  // After the object at the index (last when the index finds none).
  void InsertObjectAfter(std::unique_ptr<CDrawObj> object, int index, bool newId);
  // Detaches the object and hands it to the caller; null when it is not on the side. The
  // side is marked modified in every case.
  std::unique_ptr<CDrawObj> RemoveObject(CDrawObj* object);
  // An object element of a kind this program does not make, kept behind `kept.after`
  // (ungrouping hands the side a group's kept members); taken back by its element.
  void KeepElement(kv::KeptObject kept);
  bool TakeKeptElement(const XmlElement& element, kv::KeptObject& kept);
  // The ordering operations leave the modified flag alone.
  void SwapObjects(int a, int b);
  void MoveObject(int from, int to);
  void MoveToFront(CDrawObj* object);
  void MoveToBack(CDrawObj* object);
  void MoveForwardOne(CDrawObj* object);
  void MoveBackOne(CDrawObj* object);
  CDrawObj* GetObjectAt(int index) const;
  int GetObjectIndex(const CDrawObj* object) const;
  int GetHighestIndexOf(const std::vector<CDrawObj*>& objects) const;

  // ---- searches (top to bottom unless said otherwise) ----------------------------------
  CDrawObj* ObjectAt(const CPoint& point) const;
  CDrawObj* ObjectOfClassAt(const CPoint& point, const CRuntimeClass* cls) const;
  CDrawObj* HitTest(const CPoint& point) const;
  // Also takes outline objects whose frame holds the point.
  CDrawObj* HitTestWithOutlines(const CPoint& point) const;
  CDrawObj* FindObjectByIdFromTop(int id) const;
  // From the bottom.
  CDrawObj* FindObjectById(int id) const;
  // The object's place among the objects of its class, counted from the top; for an
  // object not on the side, the count of all objects of its class; 0 for null.
  int GetClassRank(const CDrawObj* object) const;
  bool HasObjectOfClass(const CRuntimeClass* cls) const;
  int CountObjectsOfClass(const CRuntimeClass* cls) const;
  int CountPlaceholdersOfClass(const CRuntimeClass* cls) const;
  // Every page object the side writes into its file: its objects with the members of
  // their groups, and the objects of kinds this program does not make.
  int CountPageObjects() const;
  // The object with the members of its groups.
  static int CountWithMembers(const CDrawObj& object);
  // Bottom to top.
  void CollectObjectsOfClass(const CRuntimeClass* cls, std::vector<CDrawObj*>& list) const;
  virtual bool HasGroup() const;
  bool HasCounter() const;
  // The counter objects of the side (not those inside groups) move by `steps`, which
  // may be negative, or go back to their start values.
  void AdvanceCounters(int steps);
  void ResetCounters();
  bool HasGuideObjects() const;
  bool HasPlaceholders() const;

  // ---- background and frame -----------------------------------------------------------
  CDrawObj* GetBackground() const { return m_pBackground.get(); }
  bool HasBackground() const { return m_pBackground != nullptr; }
  bool HasDesignPaperBackground() const;
  // Takes the object as background (deleting the old one) and marks the side modified.
  // An object attached to another side, or one attached here while the side has a
  // background, is refused and handed back.
  std::unique_ptr<CDrawObj> SetBackground(std::unique_ptr<CDrawObj> background);
  void RemoveBackground();
  // The background object, detached; the modified flag is left alone.
  std::unique_ptr<CDrawObj> DetachBackground();
  CObject* GetFrame() const { return m_pFrame.get(); }
  bool HasFrame() const { return m_pFrame != nullptr; }
  void SetFrame(std::unique_ptr<CObject> frame);
  void RemoveFrame();
  std::unique_ptr<CObject> DetachFrame();

  // ---- fill effects -------------------------------------------------------------------
  void AddFillEffectRef(const CFillEffectData& data) override;
  void ReleaseFillEffectRef(const CFillEffectData& data) override;
  CFillEffect* FindFillEffect(const CFillEffectData& data) override;
  void SetObjectFillEffect(CDrawObj* object, int32_t type, COLORREF color1, COLORREF color2);
  const CFillEffectList& GetFillEffectList() const { return m_fillEffects; }
  kv::SharedPictureHost* GetSharedPictureHost() override;
  kv::AlbumItem* AddImageReference(kv::AlbumItem* item) override;
  bool ReleaseImageReference(kv::AlbumItem* item) override;
  void NotifyResourceUsed(kv::AlbumItem* item) override;
  void NotifyResourceUnused(kv::AlbumItem* item) override;
  kv::AlbumItem* RegisterBackgroundItem(kv::AlbumItem* item) override;
  bool UnregisterBackgroundItem(kv::AlbumItem* item) override;
  void OnBackgroundItemUsed(kv::AlbumItem* item) override;
  void OnBackgroundItemUnused(kv::AlbumItem* item) override;
  bool BelongsToProject() const override { return Project() != nullptr; }
  bool GetPageExtent(CSize& size) const override;
  const CUser* GetProjectUser() const override;
  int GetProjectSheetIndex() const override;
  int GetProjectSheetCount() const override;
  // Those of the project's manager (see kv::AlbumItemSourceOf), the program's outside a
  // project.
  kv::AlbumItemSource* GetAlbumItemSource() const override;
  kv::StencilItemSource* GetStencilItemSource() const override;

  // ---- copies and XML -----------------------------------------------------------------
  // Deletes the objects (releasing their fill records), the background and the frame.
  void Clear();
  // A copy for the sheet of paper with fresh object ids and the modified flag clear;
  // null for a null page.
  virtual std::unique_ptr<CXmlSheet> Clone(CXmlPage* page, const ProgressCallbackInfo* progress) const;
  void CopyFrom(const CXmlSheet* other);
  XmlElement WriteXml(const XmlDocument& doc) const;
  virtual void ReadXml(const XmlElement& element);

  // ---- operations over the objects (bottom to top) --------------------------------------
  bool ContainsAnyKeyword(const StringList& keywords, bool searchTexts, bool searchTitles, bool ignoreCase) const;
  bool GetText(std::string& text) const;
  bool ReplaceText(const StringList& find, const StringList& replace, bool ignoreCase);
  // Only objects whose exact class is in the list; every object for an empty list.
  bool ReplaceFontNames(const StringList& from, const StringList& to, const std::vector<const CRuntimeClass*>& classes);
  uint64_t GetDataSize() const;
  // 2 + the non-null objects: the progress steps of PrepareContent.
  int GetItemCount() const;
  virtual bool PrepareContent(const ProgressCallbackInfo* progress);
  virtual bool SwapOutData();
  virtual bool PrepareGuides();

  // ---- album items of the objects (XmlSheetResources.cpp) ------------------------------
  // Registers (releases) the shared items of the background object and of every object
  // with the project.
  virtual void AddResourceReferences();
  virtual void RemoveResourceReferences();
  // Appends the urls of the items of a resource type that the side uses, bottom to top,
  // each followed by the files that belong to it: for mats the mask file (when there is
  // one) and the window file, for cliparts and the page frame the mask file. For fonts
  // (13) the face names of the single-line texts. Other types add nothing.
  virtual void CollectResourceFiles(StringList& list, int resType) const;
  // The files of the photos (members of groups too) whose pictures are not loaded, as
  // after a preparation that could not read them.
  void CollectUnloadedPhotos(StringList& list) const;
  // Replaces parts of the (lower-cased) urls of the same items; true when any changed.
  bool ReplaceUrlParts(const StringList& from, const StringList& to, int resType);
  // Removes the objects of exactly this class whose items are broken: a plain background
  // whose data cannot be loaded, cliparts that do not prepare or have no area, polygons
  // without area. True when something was removed.
  bool RemoveInvalidObjects(const CRuntimeClass* cls);
  // Every wizard clipart (every clipart, every picture) gets its own copy of the item;
  // the latter two lose their placeholder flag.
  void SetWizardClipartItems(const kv::ClipartItem* item);
  void SetAllClipartItems(const kv::ClipartItem* item);
  void SetAllPictureItems(const kv::PhotoItem* item);
  // Appends the pictures whose placeholder flag is set, bottom to top.
  void CollectPlaceholderPictures(std::vector<CDrawObj*>& list) const;
  // Moves the side's content (colour, background, frame, objects) into a new project of
  // the category held by a new layout item, owned by the caller. The side is left empty
  // (its colour stays) and its modified flag untouched. Null when the side belongs to no
  // project with a category or no layout item can be made; nothing moves then.
  CKVLayout* TakeLayout();
  // Whether the layout's side can take the place of this side's content within the
  // project's object limit; tells the user in German when not.
  bool HasRoomForLayout(CKVLayout* layout) const;
  // Clears the side and moves the layout's side into it; objects get new ids. The side's
  // layout name becomes the layout's. False, with the side untouched, when the layout
  // has no side or HasRoomForLayout refuses it.
  bool ApplyLayout(CKVLayout* layout);

  // ---- month calendars (XmlSheetMonths.cpp) ------------------------------------------
  // The day formats of every month calendar fitted to its normal days' size (`apply`
  // false only asks); true when any month answered true.
  bool UpdateMonthTextFormats(bool apply);

  // ---- user fields (XmlSheetUserFields.cpp) ------------------------------------------
  // The user fields whose id is in `from` take the id at the same place in `to`; true
  // when any changed.
  bool RemapUserFields(const std::vector<int>& from, const std::vector<int>& to);
  // User fields that are not justified take the frame their text needs.
  void FitUserDataObjects();
  // User fields keep their frames on a sheet of paper of another size; with the width
  // centred ones move by half the change, right-aligned ones by all of it.
  void AdjustUserDataObjects(const CSize& oldSize, const CSize& newSize);
  void SetUserDataFaceName(const std::string& face);
  void SetUserDataColor(COLORREF color);

  // ---- drawing (XmlSheetDraw.cpp) -----------------------------------------------------
  // Background (image or colour), page frame, then the objects first to last; logical
  // units are tenths of a millimetre from the side's top-left. Without an owner sheet of
  // paper nothing is drawn.
  void Draw(SheetDrawOptions options);
  // The part `deviceRect` of a rendering of the whole side at `pixelSize`, drawn into a
  // context whose pixel (0, 0) is that part's top-left corner. The flags are those of
  // SheetDrawOptions in their order; `anisotropic` stretches the side to the pixel size.
  virtual void DrawRegion(CDC* dc, const CSize& pixelSize, const CRect& deviceRect, bool picturesInClip,
                          bool skipUserData, bool skipYears, bool skipMonths, bool skipPlaceholders,
                          bool outlinePlaceholders, bool skipGuides, bool anisotropic);
  // The whole side at the size of `target`, proportions kept. Only the target's size is
  // used: the side lands at the context's viewport origin.
  virtual void Render(CDC* dc, const CRect& target, bool skipUserData, bool skipPlaceholders,
                      bool outlinePlaceholders, bool picturesFullQuality, bool hideWizardMarks);
  // As Render, with `item` shown in every wizard clipart; other cliparts are left out.
  virtual void RenderWithItem(CDC* dc, const CRect& target, bool skipUserData, CObject* item);
  // Output at another resolution: every object draws itself scaled into `target`
  // (logical units of the context), then the category's cutting contour on top.
  virtual void DrawScaled(CDC* dc, const CRect& target);
  // Only the objects of one kind (groups pass the call to their members).
  virtual void DrawYearObjects(CDC* dc, const CRect& target);
  virtual void DrawMonthObjects(CDC* dc, const CRect& target);
  virtual void DrawUserDataObjects(CDC* dc, const CRect& target);
  // User fields drawn with a passing text colour and face (those in groups unchanged).
  virtual void DrawUserDataObjectsAs(CDC* dc, const CRect& target, COLORREF textColor,
                                     const std::string& faceName);
  virtual void DrawGuideObjects(CDC* dc, const CRect& target);
  // The look of the side's cliparts: with `marked` a wizard clipart shows its mark (as
  // while templates are authored), without it the cliparts look as they print. Renderings
  // of the printed side switch the mark off and put the authoring-mode value back after.
  void SetPlaceholderLook(bool marked);

  // ---- printing (XmlSheetDrawPrint.cpp) -------------------------------------------------
  // The plan of raster bands and vector copies for printing the side, with the bands
  // rendered from `bandSource` (the context the side was just drawn into). Any of the four
  // print options asks for the whole page as one band. Null without an owner sheet.
  std::unique_ptr<CPrnSheetMemDC> CreatePrintMemDC(CDC* bandSource, bool optionA, bool optionB, bool optionC,
                                                   bool optionD);

 private:
  enum class DrawKind { Year, Month, UserData, UserDataAs, Guide };
  // Background image or colour over `page` limited to `clip`.
  void DrawBackgroundFill(CDC* dc, const CRect& page, const CRect& clip) const;
  // The frame's picture over `page` limited to `clip`, when it has one and (with
  // `onlyLoaded`) its data is loaded.
  void DrawFramePicture(CDC* dc, const CRect& page, const CRect& clip, bool onlyLoaded, bool exact) const;
  void RenderObjects(CDC* dc, bool skipUserData, bool skipPlaceholders, bool outlinePlaceholders,
                     bool picturesFullQuality, bool hideWizardMarks, bool withItem, CObject* item);
  // Background, frame and objects scaled into the size of `target` (Render and
  // RenderWithItem).
  void RenderWhole(CDC* dc, const CRect& target, bool skipUserData, bool skipPlaceholders,
                   bool outlinePlaceholders, bool picturesFullQuality, bool hideWizardMarks, bool withItem,
                   CObject* item);
  void DrawObjectsOfKind(CDC* dc, const CRect& target, DrawKind kind, COLORREF textColor,
                         const std::string& faceName);
  void TakeObject(std::unique_ptr<CDrawObj>& object, bool newId);
  int IndexOf(const CDrawObj* object) const;
  // An object element of a kind not made here, kept behind the objects read so far.
  void KeepObject(const XmlElement& item, CBaseProject* project);
  // The id of an object read, and those of its members, stay taken in the project; those
  // the project cannot keep are added to `renumbered`.
  static void ReserveIdsOf(CDrawObj& object, CBaseProject& project, std::vector<CDrawObj*>& renumbered);
  // The kept objects of `other` behind the copies of the objects they were behind there.
  void CopyKeptObjects(const CXmlSheet& other);
  // How many objects of the side are in front of the kept object.
  size_t KeptObjectSlot(const kv::KeptObject& kept) const;
  kv::SharedPictureHost* ProjectPictures() const;
  CBaseProject* Project() const;
  // How the side reaches its background, design paper, frame and layout items: through
  // the project's manager, the program's outside a project.
  kv::SideResources* Resources() const;
  // An album item of the side or an object and the files it brings along.
  enum class ItemFiles { None, Mask, MaskAndWindow };
  struct ItemOfType {
    CObject* item;
    ItemFiles files;
  };
  std::vector<ItemOfType> ItemsOfType(int resType) const;
  // Takes over the other side's colour, background, frame and objects (with new ids);
  // the other side keeps nothing of them.
  void MoveContentFrom(CXmlSheet& other);

  COLORREF m_backgroundColor = 0xFFFFFF;
  CDrawObjList m_objects;
  CXmlPage* m_pPage = nullptr;
  std::unique_ptr<CDrawObj> m_pBackground;
  std::unique_ptr<CObject> m_pFrame;
  std::string m_layoutName;
  bool m_bModified = false;
  std::string m_extraText;
  CFillEffectList m_fillEffects;
  std::optional<kv::KeptReference> m_keptBackground;   // "background" read without albums
  std::optional<kv::KeptReference> m_keptDesignPaper;  // "dpbackground" read without albums
  std::optional<kv::KeptReference> m_keptFrame;
  std::vector<kv::KeptObject> m_keptObjects;
};

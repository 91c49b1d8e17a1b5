#pragma once
// The category window: the skinned side pane (skin class "categwnd") in which the user
// chooses what to browse. Its upper list (1053) holds categories, project types of an
// occasion, resource types, wizard slots or photo effects, its lower list (1054) the
// albums of the chosen entry; which, depends on the application mode whose group window
// fills it. Choosing an album shows it in the pane of the mode.
#include <memory>
#include <string>
#include <vector>

#include "templates/selection/SelectWizardView.h"
#include "albums/KVAlbum.h"
#include "ui/XMLDibWnd.h"

class CKVAlbum;
class CKVCategory;
class CMainWnd;
class COccPrjType;
class CResType;
class CXMLListCtrl;
class CXMLProgressCtrl;
namespace kv {
class ProjectCategory;
}

// The item data of the type list in project editing: one resource type (not owned).
class CResTypeSel : public CObject {
 public:
  explicit CResTypeSel(CResType* type) : type_(type) {}
  CResType* GetResType() const { return type_; }

 private:
  CResType* type_;
};

class CCategWnd : public CXMLDibWnd {
  DECLARE_DYNAMIC(CCategWnd)

 public:
  enum : int { kTypeList = 1053, kAlbumList = 1054 };
  // The scan button shows only where a scanner can be used, and not while templates are
  // made; asked again whenever project editing is entered, without waiting for SANE.
  void UpdateScanButton();
  static constexpr UINT_PTR kScanCheckTimer = 101;
  // The buttons the window answers itself: the kinds of paper, back, and the album
  // buttons of project editing, and scanning a background.
  enum : UINT {
    kCmdBlankoPaper = 3011,
    kCmdDesignPaper = 3012,
    kCmdBack = 1306,
    kCmdApplyEffect = 1305,
    kCmdScan = 2562,
    kCmdNewAlbum = 3118,
    kCmdDeleteAlbum = 3119,
  };
  // Posted to itself: the album list is filled for the selected type entry.
  static constexpr UINT kMsgFillAlbumList = WM_USER + 223;

  // Template selection by product category: the categories of the main window's project
  // type (blank or design paper, as its flag says), `current` selected. False without the
  // lists or a project type.
  bool FillCategories(CKVCategory* current);
  // Template selection by occasion: the project types of the main window's occasion.
  bool FillOccasionTypes(COccPrjType* current);
  // Project editing: the resource types the category uses; `current` (or photos) selected.
  bool FillResourceTypes(CResType* current, CKVCategory* category);
  // The wizard: background, design paper, frame and the placeholders of the project's
  // current page.
  bool FillWizardSlots();
  // Picture editing: the photo effects of the effect plug-ins.
  bool FillEffects();
  // Deletes the type list's resource-type records and empties it.
  void ClearTypeList();
  // Project editing: while layouts are shown, they follow the page and the side being
  // edited; the albums are built again once either has changed.
  void FollowEditedSide();

  CXMLListCtrl* GetTypeListBox() const { return typeList_; }
  CXMLListCtrl* GetAlbumListBox() const { return albumList_; }
  CXMLProgressCtrl* GetProgressCtrl() const;

  // After a source album acted: in 100 ms the album list goes back to the first album
  // that is no source album.
  void ArmSourceAlbumTimer();
  static constexpr UINT_PTR kSourceAlbumTimer = 100;

  // Mode 5: the entry of the list of targets that carries `target` is chosen; false when
  // there is none.
  bool SelectWizardTarget(CObject* target);
  enum : UINT { kCmdStartWizard = 1062 };

  // The category window among the members of a group window of the main window; null
  // when the group has none.
  static CCategWnd* OfGroup(const CMainWnd& main, int groupId);

 protected:
  int OnCreate(LPCREATESTRUCT cs) override;
  void OnDestroy() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void OnTypeListItemChanged(int index, UINT oldState, UINT newState);
  void OnAlbumListItemChanged(int index);
  void OnFillAlbumList();
  void FillWizardAlbums();
  // Mode 5: the design generator shows variants made with the album's first items.
  // Empties both lists; false when the skin gave the window none.
  bool BeginFill();
  template <class Entries, class Entry>
  void ListTypeEntries(const Entries& entries, const Entry* current);
  void GoBack();
  // Command 3119 in project editing: the selected album of the current resource type
  // deleted after the question; special albums and, outside authoring, albums with items
  // of the program's own data are refused.
  void DeleteSelectedAlbum();
  // Command 3118 in project editing: a new album of the current resource type, chosen.
  void AddAlbum();
  void SelectFirstOrdinaryAlbum();
  // In project editing: the entry of the album of `type` chosen last, else the first that
  // is not a special album; -1 when every album is special.
  int OrdinaryAlbumToShow(CResType& type) const;
  // Mode 5: an album's items show in the wizard pane's item frame; 1062 starts the wizard
  // with the items of its current page.
  void ShowWizardAlbum(CKVAlbum* album);
  void StartWizard();
  // The layout albums built for the current page go; the item pane lets them go first.
  void ForgetLayoutAlbums();
  // Appends an entry with its text and data; its index.
  static int AppendEntry(CXMLListCtrl* list, const std::string& text, CObject* data);
  // Resource albums are no objects of the class tree: their entries hold the album itself.
  static int AppendAlbum(CXMLListCtrl* list, CKVAlbum* album);
  // The entry's data as an object (categories, occasion entries, template albums, the
  // resource-type records and the wizard's placeholders).
  static CObject* EntryData(const CXMLListCtrl* list, int index);
  static int SelectedEntry(const CXMLListCtrl* list);
  // Selects and focuses the entry and scrolls it into view; nothing for -1.
  static void SelectEntry(CXMLListCtrl* list, int index);
  // The same, the other selected entries deselected.
  static void SelectOnly(CXMLListCtrl* list, int index);
  CMainWnd* Main() const;
  // The record of a type-list entry that holds one; null for any other entry.
  CResTypeSel* RecordOf(int index) const;
  // The wizard's slot of a type-list entry: a resource type, or a placeholder still on the
  // wizard project's page; empty for anything else.
  kv::templates::WizardTarget WizardSlot(int index) const;
  // A resource-type record for an entry of the type list, kept until the list is cleared.
  CResTypeSel* NewRecord(CResType* type);

  CXMLListCtrl* typeList_ = nullptr;   // child 1053, not owned
  CXMLListCtrl* albumList_ = nullptr;  // child 1054, not owned
  std::vector<std::unique_ptr<CResTypeSel>> records_;
  std::vector<std::unique_ptr<CKVAlbum>> layoutAlbums_;  // owned: built for the current page
  // What the layout albums were built for: the category, the page's unit and the side.
  struct LayoutKey {
    kv::ProjectCategory* category = nullptr;
    int unit = -1;
    int side = -1;
    bool operator==(const LayoutKey&) const = default;
  };
  static LayoutKey EditedLayoutKey();
  LayoutKey layoutKey_;
};

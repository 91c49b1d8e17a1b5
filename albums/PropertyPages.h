#pragma once
// The property pages of the resource manager's details: an album's producer, title,
// description and user flag (718), and the title and facts of an item (719), of a design
// paper (6021) and of a text (6022). Each page shows one object at a time, saves the edits
// back into the album archive and tells the resource manager's frame what changed. They
// never close themselves: Enter and Escape do nothing.
#include <memory>
#include <string>

#include "platform/ui/Dialog.h"

class CBackgroundKVObj;
class CKVAlbum;
class CKVObj;

constexpr UINT IDD_ALBUM_PROPERTIES = 718;
constexpr UINT IDD_OBJECT_PROPERTIES = 719;
constexpr UINT IDD_DPBACKGROUND_PROPERTIES = 6021;
constexpr UINT IDD_TEXT_PROPERTIES = 6022;

// Album page.
constexpr UINT IDC_ALBUMPROP_PRODUCER = 1234;
constexpr UINT IDC_ALBUMPROP_FILE = 1235;
constexpr UINT IDC_ALBUMPROP_TITLE = 1236;
constexpr UINT IDC_ALBUMPROP_DESCRIPTION = 1266;
constexpr UINT IDC_ALBUMPROP_USER_ALBUM = 1676;
// Item pages.
constexpr UINT IDC_OBJPROP_TITLE = 1360;
constexpr UINT IDC_OBJPROP_URL = 1234;
constexpr UINT IDC_OBJPROP_WIDTH = 1362;
constexpr UINT IDC_OBJPROP_HEIGHT = 1363;
constexpr UINT IDC_OBJPROP_BPP = 1364;
constexpr UINT IDC_OBJPROP_SIZE = 1365;
constexpr UINT IDC_OBJPROP_CHECK_THUMBNAILS = 1367;
constexpr UINT IDC_OBJPROP_TILED = 1371;
constexpr UINT IDC_TEXTPROP_TEXT = 1362;

// What the pages tell the resource manager's frame, with 0 and the album or item.
constexpr UINT WM_RM_UPDATE_ALBUM_ROW = WM_USER + 4;
constexpr UINT WM_RM_UPDATE_OBJ_ROW = WM_USER + 5;
constexpr UINT WM_RM_UPDATE_ALBUM_NODE = WM_USER + 102;
constexpr UINT WM_RM_PROGRESS_STEP = WM_USER + 202;

// The item list's progress callbacks: each sends WM_RM_PROGRESS_STEP to the window.
void RmProgressStep(HWND window);
void RmProgressStepOfItems(HWND window);

// An album with one of its items; the caller allocates it, the item page owns it.
struct CAlbumObjPair {
  CKVAlbum* album = nullptr;
  CKVObj* obj = nullptr;
};

// What the four pages share.
class CRmPropertiesPage : public CDialog {
 public:
  explicit CRmPropertiesPage(UINT templateId);
  // The client size at initialisation.
  CSize GetInitialSize() const { return m_initialSize; }
  BOOL OnInitDialog() override;
  void OnOK() override {}
  void OnCancel() override {}

 protected:
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  // Gives the page null, saving pending edits, while its controls still exist.
  virtual void Release() = 0;
  void NotifyFrame(UINT message, const void* object);

 private:
  CSize m_initialSize;
};

class CAlbumPropertiesDialog : public CRmPropertiesPage {
 public:
  CAlbumPropertiesDialog();
  ~CAlbumPropertiesDialog() override;

  BOOL OnInitDialog() override;
  void SetAlbum(CKVAlbum* album, bool keepChanges = false);
  CKVAlbum* GetAlbum() const { return m_pAlbum; }
  bool IsModified() const;
  bool Save(bool notify);

 protected:
  void Release() override { SetAlbum(nullptr, false); }

 private:
  CKVAlbum* m_pAlbum = nullptr;
};

// The item pages: SetObj takes the pair; another pair or null saves the pending edits
// first (unless told to keep them) and deletes the old pair.
class CRmObjPropertiesPage : public CRmPropertiesPage {
 public:
  explicit CRmObjPropertiesPage(UINT templateId) : CRmPropertiesPage(templateId) {}
  ~CRmObjPropertiesPage() override;

  void SetObj(CAlbumObjPair* pair, bool keepChanges = false);
  CAlbumObjPair* GetObjRecord() const { return m_pair.get(); }
  virtual bool IsModified() const = 0;
  virtual bool Save(bool notify) = 0;

 protected:
  void Release() override { SetObj(nullptr, false); }
  virtual void ShowObj() = 0;
  CKVObj* Obj() const { return m_pair ? m_pair->obj : nullptr; }
  // Writes the item's properties and XML into its album; notifies on success.
  bool WriteObj(bool notify);

  std::unique_ptr<CAlbumObjPair> m_pair;
};

// Title, url and picture facts, with the thumbnail check (719 and 6021).
class CRmPictureObjPage : public CRmObjPropertiesPage {
 public:
  explicit CRmPictureObjPage(UINT templateId) : CRmObjPropertiesPage(templateId) {}
  bool IsModified() const override;
  bool Save(bool notify) override;

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void ShowObj() override;
  // The background item whose tile flag the page shows; null on page 6021.
  virtual CBackgroundKVObj* TiledBackground() const { return nullptr; }
  virtual std::string CheckPassedText() const = 0;
  virtual std::string CheckFailedText() const = 0;
};

class CObjectPropertiesDialog : public CRmPictureObjPage {
 public:
  CObjectPropertiesDialog() : CRmPictureObjPage(IDD_OBJECT_PROPERTIES) {}
  ~CObjectPropertiesDialog() override;

 protected:
  CBackgroundKVObj* TiledBackground() const override;
  std::string CheckPassedText() const override;
  std::string CheckFailedText() const override;
};

class CDPBackgroundPropertiesDialog : public CRmPictureObjPage {
 public:
  CDPBackgroundPropertiesDialog() : CRmPictureObjPage(IDD_DPBACKGROUND_PROPERTIES) {}
  ~CDPBackgroundPropertiesDialog() override;

 protected:
  std::string CheckPassedText() const override { return "Die Prüfung der Vorschaubilder war erfolgreich!"; }
  std::string CheckFailedText() const override { return "Prüfung der Vorschaubilder fehlerhaft!"; }
};

class CKVTextPropertiesDialog : public CRmObjPropertiesPage {
 public:
  CKVTextPropertiesDialog() : CRmObjPropertiesPage(IDD_TEXT_PROPERTIES) {}
  ~CKVTextPropertiesDialog() override;
  bool IsModified() const override;
  bool Save(bool notify) override;
  // The title a text item gets: tabs as blanks, the first 15 characters, "..." when
  // the text is longer.
  static std::string TitleOfText(const std::string& text);

 protected:
  void ShowObj() override;
};

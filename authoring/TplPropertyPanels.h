#pragma once
// The template manager's property panels for a template album, a template family and a
// template (child dialogs without caption or buttons in the details pane). Each shows one
// object, applies pending edits before another one is shown unless told to discard them,
// and on Apply checks, changes and writes the object.
#include <string>

#include "authoring/PropertyPanel.h"

class CObject;
class CTplAlbum;
class CXmlProject;
class CXmlTplFamily;

constexpr UINT IDD_TPL_ALBUM_PROPERTIES = 6016;
constexpr UINT IDD_TPL_FAMILY_PROPERTIES = 6017;
constexpr UINT IDD_TEMPLATE_PROPERTIES = 6018;

// What the details pane asks of every panel, on top of what every property panel shares.
class CTplManagerPanel : public CPropertyPanel {
 public:
  explicit CTplManagerPanel(UINT templateId) : CPropertyPanel(templateId) {}
  ~CTplManagerPanel() override;

  // Shows another object (or none; null also when it is of another class); without
  // `discard` the pending edits of the one shown are applied first.
  virtual void SetObject(CObject* object, bool discard) = 0;
  void ShowObject(CObject* object, bool discard) override { SetObject(object, discard); }

 protected:
  // Sends the managers' object-changed messages to the frame around the pane: to the tree
  // (WM_USER+102) when asked, then to the list (WM_USER+203).
  void NotifyFrame(CObject* object, bool tree);
};

class CTplAlbumPropertiesDlg : public CTplManagerPanel {
 public:
  enum : UINT { IDC_NAME = 1008 };
  CTplAlbumPropertiesDlg() : CTplManagerPanel(IDD_TPL_ALBUM_PROPERTIES) {}
  void SetObject(CObject* object, bool discard) override;
  void SetAlbum(CTplAlbum* album, bool discard);
  CTplAlbum* GetAlbum() const { return m_pAlbum; }
  CObject* GetShownObject() const override;
  bool Apply(bool notify) override;
  bool IsModified() override;

 private:
  CTplAlbum* m_pAlbum = nullptr;  // not owned
};

class CXmlTplFamilyPropertiesDialog : public CTplManagerPanel {
 public:
  enum : UINT { IDC_NAME = 1008, IDC_PATH = 1234, IDC_FOLDER = 1235, IDC_MASTER = 1435 };
  CXmlTplFamilyPropertiesDialog() : CTplManagerPanel(IDD_TPL_FAMILY_PROPERTIES) {}
  void SetObject(CObject* object, bool discard) override;
  void SetFamily(CXmlTplFamily* family, bool discard);
  CXmlTplFamily* GetFamily() const { return m_pFamily; }
  CObject* GetShownObject() const override;
  bool Apply(bool notify) override;
  bool IsModified() override;

 private:
  CXmlTplFamily* m_pFamily = nullptr;  // not owned
};

class CTemplatePropertiesDialog : public CTplManagerPanel {
 public:
  enum : UINT {
    IDC_TITLE = 1008,
    IDC_AUTHOR = 1113,
    IDC_KEYWORDS = 1267,
    IDC_COMMENTS = 1266,
    IDC_VERSION = 1377,
    IDC_CATEGORY = 1379,
    IDC_CREATED = 1378,
    IDC_MODIFIED = 1292,
  };
  CTemplatePropertiesDialog() : CTplManagerPanel(IDD_TEMPLATE_PROPERTIES) {}
  void SetObject(CObject* object, bool discard) override;
  void SetTemplate(CXmlProject* project, bool discard);
  CXmlProject* GetTemplate() const { return m_pProject; }
  CObject* GetShownObject() const override;
  // Writes the texts and a new modification time into the user's copy of the template
  // file, with new previews.
  bool Apply(bool notify) override;
  bool IsModified() override;

 private:
  CXmlProject* m_pProject = nullptr;  // not owned: the list's
};

namespace kv {
// A time in the long date and time form of the user's locale; empty when it cannot be
// shown.
std::string LongDateTimeText(std::time_t time);
}  // namespace kv

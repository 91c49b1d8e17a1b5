#pragma once
// "Neue Master-Vorlage": asks for the folder (below the project type's data folder) and
// the name of a new template family. After OK the caller reads the folder, relative to
// the type's data folder and in lower case, and the name.
#include <string>

#include "platform/ui/Dialog.h"

class CTplAlbum;

constexpr UINT IDD_ADD_TPL_FAMILY = 722;
constexpr int IDC_TPL_FAMILY_NAME = 1234;
constexpr int IDC_TPL_FAMILY_FOLDER = 1235;
constexpr int IDC_TPL_FAMILY_BROWSE = 1369;

class CAddTplFamilyDlg : public CDialog {
  DECLARE_DYNAMIC(CAddTplFamilyDlg)

 public:
  CAddTplFamilyDlg(CTplAlbum* album, CWnd* parent = nullptr);

  std::string GetResultFolder() const { return m_strResultFolder; }
  std::string GetName() const { return m_strName; }
  // The folder the picker starts at and chosen folders are measured from: the project
  // type's data folder in the user's data (or, where the user has none, the installed one).
  std::string GetRootFolder() const;
  // As if the user had picked `folder`.
  void SetChosenFolder(const std::string& folder);

  void OnOK() override;

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  void OnBrowse();
  // The chosen folder below one of the type's data folders, with backslashes; false when
  // it lies below none.
  bool MakeRelative(const std::string& folder, std::string& relative) const;

  CTplAlbum* m_pAlbum;
  std::string m_strFolder;
  std::string m_strName;
  std::string m_strResultFolder;
};

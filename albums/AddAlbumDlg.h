#pragma once
// The small dialog that names a new album of a resource type. It proposes "Neues Archiv"
// (made unique within the type) and closes with OK only for a name the type does not
// have yet.
#include <string>

#include "platform/ui/Dialog.h"

class CResType;

constexpr UINT IDD_ADD_ALBUM = 862;
constexpr UINT IDC_ADD_ALBUM_NAME = 1234;

class CAddAlbumDlg : public CDialog {
 public:
  // The type stays the caller's; without one OK does nothing.
  CAddAlbumDlg(CResType* type, CWnd* parent = nullptr);

  // The name proposed at first, or the one entered once the dialog closed with OK.
  std::string GetName() const { return m_name; }

  BOOL OnInitDialog() override;
  void OnOK() override;

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  std::string TrimmedName() const;

  CResType* m_pType;
  std::string m_name;
};

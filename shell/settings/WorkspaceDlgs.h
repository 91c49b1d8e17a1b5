#pragma once
// The dialogs of the workspaces of project editing: "Arbeitsbereich speichern" names the
// present arrangement of the tool windows, "Arbeitsbereich laden" chooses a saved one and
// "Arbeitsbereich löschen" deletes one of them or all. The main window's commands act on
// their results.
#include <string>

#include "platform/ui/Dialog.h"

class CComboBox;

constexpr UINT IDD_WORKSPACE_SAVE = 897;
constexpr UINT IDD_WORKSPACE_DELETE = 898;
constexpr UINT IDD_WORKSPACE_LOAD = 899;
constexpr UINT IDC_WORKSPACE_NAME = 1608;
constexpr UINT IDC_WORKSPACE_LIST = 1034;

class CWorkspaceSaveDlg : public CDialog {
  DECLARE_DYNAMIC(CWorkspaceSaveDlg)

 public:
  explicit CWorkspaceSaveDlg(CWnd* parent = nullptr);
  // The entered name without white space at either end.
  std::string GetName() const { return m_strName; }

  BOOL OnInitDialog() override;
  // Asks before a workspace of that name is overwritten.
  void OnOK() override;

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  void UpdateOkButton();
  std::string m_strName;
};

class CWorkspaceLoadDlg : public CDialog {
  DECLARE_DYNAMIC(CWorkspaceLoadDlg)

 public:
  explicit CWorkspaceLoadDlg(CWnd* parent = nullptr);
  std::string GetName() const { return m_strName; }

  BOOL OnInitDialog() override;
  void OnOK() override;

 private:
  std::string m_strName;
};

class CWorkspaceDeleteDlg : public CDialog {
  DECLARE_DYNAMIC(CWorkspaceDeleteDlg)

 public:
  explicit CWorkspaceDeleteDlg(CWnd* parent = nullptr);
  std::string GetName() const { return m_strName; }
  // 0 the named workspace, 1 all workspaces, -1 nothing chosen.
  int GetResultKind() const { return m_nResultKind; }

  BOOL OnInitDialog() override;
  void OnOK() override;

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  CComboBox* List() const;
  std::string m_strName;
  int m_nResultKind = -1;
};

class CCmdUI;
class CMainWnd;

namespace kv::shell {
// The workspace commands of the main window (894 save, 893 load, 895 delete, 896 the
// tool windows back to their places) and the updates of 893 and 895; true when taken.
bool RouteWorkspaceCommand(CMainWnd& main, UINT id, int code, CCmdUI* cmdUI, bool probe);
}  // namespace kv::shell

#pragma once
// The "Entfernen" dialogs of the editor's delete: for one selected object they offer to
// remove the whole object or only its mat ("Rahmen entfernen") and, for photos, its
// stencil ("Passepartout entfernen"); with nothing selected they offer the side's
// background and card border. They change nothing themselves: the delete reads their
// choices after OK.
#include "platform/ui/Button.h"
#include "platform/ui/Dialog.h"

// The common part: check values exchanged with their boxes; a click on a box goes to
// OnBoxClicked.
class CRemoveDlgBase : public CDialog {
  DECLARE_DYNAMIC(CRemoveDlgBase)

 public:
  enum : int { IDC_REMOVE_STENCIL = 1104, IDC_REMOVE_FRAME = 1105, IDC_REMOVE_OBJECT = 1107 };
  enum : int { IDC_REMOVE_BACKGROUND = 1151, IDC_REMOVE_CARD_BORDER = 1152 };

 protected:
  CRemoveDlgBase(UINT templateId, CWnd* parent) : CDialog(templateId, parent) {}
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  // A click on one of the check boxes.
  virtual void OnBoxClicked(int id) = 0;
  // Enables or disables a box of the dialog.
  void EnableBox(int id, bool enable);
  static void Toggle(int& value) { value = value ? 0 : 1; }
};

class CDeleteBackgroundDlg : public CRemoveDlgBase {
  DECLARE_DYNAMIC(CDeleteBackgroundDlg)

 public:
  static constexpr UINT IDD = 482;
  CDeleteBackgroundDlg(bool hasBackground, bool hasCardBorder, CWnd* parent = nullptr);
  bool GetRemoveBackground() const { return m_nBackground > 0; }
  bool GetRemoveCardBorder() const { return m_nCardBorder > 0; }

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  void OnBoxClicked(int id) override;

 private:
  int m_nBackground;
  int m_nCardBorder;
};

class CDeleteImageDlg : public CRemoveDlgBase {
  DECLARE_DYNAMIC(CDeleteImageDlg)

 public:
  static constexpr UINT IDD = 473;
  CDeleteImageDlg(bool hasStencil, bool hasMat, CWnd* parent = nullptr);
  bool GetRemoveObject() const { return m_nObject != 0; }
  int GetRemoveFrame() const { return m_nFrame; }
  int GetRemoveStencil() const { return m_nStencil; }

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;
  void OnBoxClicked(int id) override;

 private:
  int m_nStencil;
  int m_nFrame;
  int m_nObject = 0;
};

// Cliparts and outlines.
class CDeleteClipartDlg : public CRemoveDlgBase {
  DECLARE_DYNAMIC(CDeleteClipartDlg)

 public:
  static constexpr UINT IDD = 480;
  explicit CDeleteClipartDlg(bool hasMat, CWnd* parent = nullptr);
  bool GetRemoveObject() const { return m_nObject != 0; }
  int GetRemoveFrame() const { return m_nFrame; }

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;
  void OnBoxClicked(int id) override;

 private:
  int m_nFrame;
  int m_nObject = 0;
};

// Texts and user fields: without a mat the object box stays checked.
class CDeleteMattedDlg : public CRemoveDlgBase {
  DECLARE_DYNAMIC(CDeleteMattedDlg)

 public:
  bool GetRemoveObject() const { return m_nObject != 0; }
  int GetRemoveFrame() const { return m_nFrame; }

 protected:
  CDeleteMattedDlg(UINT templateId, bool hasMat, CWnd* parent)
      : CRemoveDlgBase(templateId, parent), m_bHasMat(hasMat ? 1 : 0) {}
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;
  void OnBoxClicked(int id) override;

 private:
  int m_bHasMat;
  int m_nFrame = 0;
  int m_nObject = 0;
};

class CDeleteTextDlg : public CDeleteMattedDlg {
  DECLARE_DYNAMIC(CDeleteTextDlg)

 public:
  static constexpr UINT IDD = 481;
  explicit CDeleteTextDlg(bool hasMat, CWnd* parent = nullptr) : CDeleteMattedDlg(IDD, hasMat, parent) {}
};

class CDeleteUserDataDlg : public CDeleteMattedDlg {
  DECLARE_DYNAMIC(CDeleteUserDataDlg)

 public:
  static constexpr UINT IDD = 485;
  explicit CDeleteUserDataDlg(bool hasMat, CWnd* parent = nullptr) : CDeleteMattedDlg(IDD, hasMat, parent) {}
};

// Tables of every kind; its boxes toggle themselves.
class CDeleteTableDlg : public CRemoveDlgBase {
  DECLARE_DYNAMIC(CDeleteTableDlg)

 public:
  static constexpr UINT IDD = 628;
  explicit CDeleteTableDlg(bool hasMat, CWnd* parent = nullptr);
  int GetRemoveObject() const { return m_nObject; }
  int GetRemoveFrame() const { return m_nFrame; }

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  void OnBoxClicked(int id) override;

 private:
  int m_nFrame;
  int m_nObject;
};

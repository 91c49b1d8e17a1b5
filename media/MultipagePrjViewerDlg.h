#pragma once
// "Buch-Vorschau" ("Zeitung-Vorschau" for a newspaper): the modal dialog that holds the
// book player and, over its hidden placeholder, the player's frame. A double-click on a
// side ends it with OK and that side chosen.
#include "media/MultiPagePrjPlayer.h"
#include "platform/ui/Dialog.h"

class CBaseProject;
class CMultipagePrjWndFrame;

constexpr UINT IDD_MULTIPAGE_PRJ_VIEWER = 853;

class CMultipagePrjViewerDlg : public CDialog {
  DECLARE_DYNAMIC(CMultipagePrjViewerDlg)

 public:
  enum : UINT { IDC_PLACEHOLDER = 1355, IDC_HINT = 65535 };

  CMultipagePrjViewerDlg(CBaseProject* project, CWnd* parent);
  ~CMultipagePrjViewerDlg() override;

  void SetStartSheet(int index) { m_nStartSheet = index; }
  CMultiPagePrjPlayer& GetPlayer() { return m_player; }
  CMultipagePrjWndFrame* GetFrame() const { return m_pFrame; }
  bool CreateViewer();
  void ToggleFullScreen();

 protected:
  BOOL OnInitDialog() override;
  LRESULT OnNcHitTest(CPoint screenPoint) override;

 private:
  CRect PlaceholderRect() const;

  CMultiPagePrjPlayer m_player;
  CMultipagePrjWndFrame* m_pFrame = nullptr;  // deletes itself with its window
  int m_nStartSheet = 0;
};

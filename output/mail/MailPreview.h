#pragma once
// The preview page of the send-mail sheet: the project's pages as the pictures that go
// out, at the picture size the user chooses in percent of the paper (one pixel per tenth
// of a millimetre at 100), one page and side at a time with its own zoom box. The picture
// size is shared with the compose page through the sheet; typing a new size changes the
// size text at once, leaving the field (or letting go of the arrows) renders again.
#include <memory>
#include <string>

#include "document/preview/PrjPreviewDocument.h"
#include "document/preview/PrjPreviewWnd.h"
#include "platform/ui/PropertySheet.h"
#include "ui/MyBitmapButton.h"

class CSendMailPropertySheet;

constexpr UINT IDD_MAIL_PREVIEW = 6039;
constexpr UINT IDC_MAIL_SCALE = 1292;
constexpr UINT IDC_MAIL_SCALE_SPIN = 1293;
constexpr UINT IDC_MAIL_PREVIEW_PLACE = 1122;
constexpr UINT IDC_MAIL_OTHER_PAGE = 1450;  // "Vorschau -->" and "<- Zurück"
constexpr UINT IDC_MAIL_SIZE = 1493;
constexpr UINT ID_MAILPREVIEW_ZOOMBOX = 65521;
// To the frame: lParam a zoom code (a percentage, "Beste Ansicht" or "Aktuelle Ansicht").
constexpr UINT kMailPreviewZoomMsg = WM_USER + 1;
constexpr int kMailScaleMin = 10;
constexpr int kMailScaleMax = 300;

// The project's pictures at the mail's picture size.
class CMailPreviewDocument : public CPrjPreviewDocument {
  DECLARE_DYNCREATE(CMailPreviewDocument)

 public:
  // A new size drops the pictures made so far and renders the shown page again; without
  // a project, or with the same size, nothing happens.
  void SetImagePercent(int percent);
  int GetImagePercent() const { return m_nImagePercent; }

 protected:
  std::unique_ptr<CPictureInfo> RenderSide(CXmlPage& sheet, CXmlSheet& side) override;

 private:
  int m_nImagePercent = -1;
};

// The project preview's bar with the zoom box in front.
class CMailPreviewToolBar : public CPrjPreviewToolBar {
 public:
  using CPrjPreviewToolBar::Create;
  BOOL Create(CWnd* parent, UINT id) override;
  CComboBox& GetZoomBox() { return m_wndZoom; }

 protected:
  std::vector<ToolBarButton> LeadingButtons() const override;
  int SeparatorWidth(int index, CDC& dc) override;
  void OnLayoutChanged() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  CComboBox m_wndZoom;
};

class CMailPreviewWndFrame : public CPrjPreviewWndFrame {
  DECLARE_DYNCREATE(CMailPreviewWndFrame)

 public:
  CPrjPreviewView* GetPreviewView() const { return GetView(); }
  CMailPreviewDocument* GetMailDocument() const;
  CComboBox* GetZoomBox();
  // Whether the zoom box shows "Beste Ansicht".
  bool IsBestViewChosen();

 protected:
  std::unique_ptr<CPrjPreviewToolBar> MakeToolBar() override;
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 private:
  LRESULT OnZoomRequest(LPARAM code);
};

class CMailPreviewPropertyPage : public CPropertyPage {
 public:
  CMailPreviewPropertyPage();
  void SetProject(CXmlProject* project) { m_pProject = project; }
  CMailPreviewWndFrame* GetPreviewFrame() const { return m_pPreviewFrame; }
  int GetPercent() const { return m_nPercent; }
  const std::string& GetSizeText() const { return m_strSize; }

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;
  BOOL OnApply() override;
  BOOL OnSetActive() override;
  BOOL OnKillActive() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  CSendMailPropertySheet* MailSheet() const;
  bool CreatePreview();
  void UpdateSizeText();
  void OnPercentTyped();
  void OnPercentCommitted();

  int m_nPercent = -1;
  CCustomSpinButtonCtrl m_spin;
  CXmlProject* m_pProject = nullptr;
  CMailPreviewWndFrame* m_pPreviewFrame = nullptr;  // a child window that deletes itself
  std::string m_strSize;
  bool m_bFilling = false;
};

namespace kv::mail {
// "%d x %d": the pixel size of the pictures the mail sends of `project` at `percent`,
// reckoned by the export that writes them.
std::string PictureSizeText(const CXmlProject& project, int percent);
// The dots per inch at which the mail's pictures are written at `percent`.
int PictureDpi(int percent);
// A page of the sheet opened without a project ends the sheet with the cancel code.
bool EndSheetWithoutProject(CPropertyPage& page, const CXmlProject* project);
}  // namespace kv::mail

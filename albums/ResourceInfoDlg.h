#pragma once
// The details of one album item: its file, its picture facts and a preview; for a design
// paper the product data of its maker; for a text the whole text. "&Info per Internet"
// opens the product's page, "Verfügbar" lists a photo's camera facts (CExInfoDlg).
#include <functional>
#include <string>

#include "platform/ui/Dialog.h"
#include "platform/ui/ToolTipCtrl.h"

class CKVObj;

// The three forms of the dialog.
constexpr UINT IDD_RESOURCE_INFO = 596;     // "Detailinfo" of most items
constexpr UINT IDD_DESIGN_PAPER_INFO = 582;  // "Design Papier Info"
constexpr UINT IDD_TEXT_INFO = 477;          // "Detailinfo" of a text

constexpr UINT IDC_RESINFO_DESCRIPTION = 1058;
constexpr UINT IDC_RESINFO_PREVIEW = 1065;
constexpr UINT IDC_RESINFO_INTERNET = 1236;
constexpr UINT IDC_RESINFO_PATH = 1268;
constexpr UINT IDC_RESINFO_CAPTION = 1270;
constexpr UINT IDC_RESINFO_WIDTH = 1304;
constexpr UINT IDC_RESINFO_HEIGHT = 1305;
constexpr UINT IDC_RESINFO_BPP = 1273;
constexpr UINT IDC_RESINFO_FILE_SIZE = 1274;
constexpr UINT IDC_RESINFO_COMPRESSION = 1275;
constexpr UINT IDC_RESINFO_FULL_SCREEN = 1450;
constexpr UINT IDC_RESINFO_TAGS = 1494;
constexpr UINT IDC_RESINFO_TAGS_LABEL = 1495;
// The product data of a design paper, fields 1 to 13 of its line (field 10, the
// description, goes into IDC_RESINFO_DESCRIPTION), then name and extension.
constexpr UINT kDesignPaperFieldIds[13] = {1228, 1233, 1230, 1234, 1235, 1229, 1290,
                                           1238, 1237, 1058, 1231, 1239, 1232};
constexpr UINT IDC_DPINFO_MAKER = 1228;
constexpr UINT IDC_DPINFO_ORDER_NUMBER = 1230;
constexpr UINT IDC_DPINFO_NAME = 1225;
constexpr UINT IDC_DPINFO_EXTENSION = 1226;

class CResourceInfoDlg : public CDialog {
 public:
  // The item stays the caller's.
  CResourceInfoDlg(CKVObj* item, UINT templateId, CWnd* parent = nullptr);
  ~CResourceInfoDlg() override;

  BOOL OnInitDialog() override;
  // Fills the product fields from the line of the product file that belongs to `url`.
  void ReadDesignPaperInfo(const std::string& url);
  // The address "&Info per Internet" opens (empty for items without a product page).
  std::string ProductPageAddress() const;
  const std::string& GetFullPath() const { return m_strFullPath; }

  // How "Vollbild-Ansicht" shows an item over the whole screen (the slide show, which
  // lives above the albums); the button is shown only once a viewer is set.
  using FullScreenViewer = std::function<void(CWnd* parent, CKVObj* item)>;
  static void SetFullScreenViewer(FullScreenViewer viewer);

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 private:
  void ShowPictureFacts(const std::string& path);
  void PaintPreview();
  void OnInfoPerInternet();

  std::string m_strPath;
  std::string m_strDescription;
  std::string m_strCaption;
  // The resource file the facts and the camera facts are read from.
  std::string m_strFullPath;
  CKVObj* m_pItem;
  CToolTipCtrl m_toolTip;
};

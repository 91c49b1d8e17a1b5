#pragma once
// The common dialogs: colour, file open and save, font and print, over Qt's own.
// Each runs modal and answers IDOK or IDCANCEL.
#include <string>
#include <vector>

#include "platform/gfx/GdiDefs.h"
#include "platform/ui/Wnd.h"

constexpr DWORD CC_RGBINIT = 0x00000001;
constexpr DWORD CC_FULLOPEN = 0x00000002;
constexpr DWORD CC_PREVENTFULLOPEN = 0x00000004;
constexpr DWORD CC_SOLIDCOLOR = 0x00000080;
constexpr DWORD CC_ANYCOLOR = 0x00000100;

struct CHOOSECOLOR {
  DWORD lStructSize;
  HWND hwndOwner;
  COLORREF rgbResult;
  COLORREF* lpCustColors;  // 16 custom colours, or null
  DWORD Flags;
};

class CColorDialog {
 public:
  explicit CColorDialog(COLORREF initial = 0, DWORD flags = 0, CWnd* parent = nullptr);
  virtual ~CColorDialog() = default;
  virtual intptr_t DoModal();
  COLORREF GetColor() const { return m_cc.rgbResult; }
  CHOOSECOLOR m_cc;

 private:
  CWnd* parent_;
};

// File dialogs take the class library's filter strings: pairs of description and
// patterns separated by '|', ended by "||" ("Bilder (*.bmp;*.jpg)|*.bmp;*.jpg||").
constexpr DWORD OFN_READONLY = 0x00000001;
constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
constexpr DWORD OFN_NOCHANGEDIR = 0x00000008;
constexpr DWORD OFN_ALLOWMULTISELECT = 0x00000200;
constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;

class CFileDialog {
 public:
  CFileDialog(BOOL openFileDialog, const char* defaultExt = nullptr, const char* fileName = nullptr,
              DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, const char* filter = nullptr,
              CWnd* parent = nullptr);
  virtual ~CFileDialog() = default;
  virtual intptr_t DoModal();
  std::string GetPathName() const { return paths_.empty() ? std::string() : paths_.front(); }
  std::string GetFileName() const;
  std::string GetFileExt() const;
  std::string GetFileTitle() const;
  std::vector<std::string> GetPathNames() const { return paths_; }
  // The index (1-based, as the old dialog counts) of the filter chosen.
  int GetFilterIndex() const { return filterIndex_; }
  void SetFilterIndex(int index) { filterIndex_ = index; }
  std::string m_strInitialDir;
  std::string m_strTitle;

  // Parses a filter string into (description, patterns) pairs.
  static std::vector<std::pair<std::string, std::string>> ParseFilter(const std::string& filter);

 protected:
  // Controls of the dialog's own under the file list, added before DoModal in order:
  // check boxes, a titled frame, and push buttons (check boxes and buttons added after a
  // frame go inside it). Inside a frame also radio buttons (one group per frame), numbers with their arrows (the
  // text is their label) and drop-down lists (the text is their label).
  enum class ExtraControl { kCheckBox, kFrame, kButton, kRadio, kNumber, kList };
  void AddExtraControl(ExtraControl kind, int id, const std::string& text);
  // Numbers: the range and the value; a changed value calls OnExtraCommand.
  void SetExtraNumberRange(int id, int low, int high);
  void SetExtraNumber(int id, int value);
  int GetExtraNumber(int id) const;
  // Lists: entries with their data and the selected line (-1 none); choosing a line
  // calls OnExtraCommand.
  void ResetExtraList(int id);
  void AddExtraListItem(int id, const std::string& text, int data);
  void SelectExtraListItem(int id, int index);
  int GetExtraListSelection(int id) const;
  int GetExtraListData(int id, int index) const;
  int GetExtraListCount(int id) const;
  void EnableExtraControl(int id, bool enable);
  bool IsExtraControlEnabled(int id) const;
  // States of those controls; before DoModal they set the state the dialog opens with.
  void ShowExtraControl(int id, bool show);
  bool IsExtraControlShown(int id) const;
  void CheckExtraControl(int id, bool check);
  bool IsExtraControlChecked(int id) const;
  // Closes the shown dialog with IDOK or IDCANCEL (no path chosen then).
  void EndDialog(int result);
  // The dialog shows now; GetFilterIndex tells the file type chosen.
  virtual void OnInitDone() {}
  // The user chose another file type.
  virtual void OnTypeChange() {}
  // A check box or push button of the dialog's own was clicked.
  virtual void OnExtraCommand(int id) { (void)id; }
  // The user accepts a file name; false keeps the dialog open.
  virtual bool OnFileNameOK() { return true; }

 private:
  struct Extra {
    ExtraControl kind = ExtraControl::kCheckBox;
    int id = 0;
    std::string text;
    bool shown = true;
    bool checked = false;
    bool enabled = true;
    int number = 0, low = 0, high = 100;
    std::vector<std::pair<std::string, int>> items;
    int selected = -1;
    void* widget = nullptr;  // while the dialog shows
  };
  // Adds the controls of our own to the Qt dialog `dialog` and opens it for the hooks.
  void BuildExtraControls(void* dialog);
  Extra* FindExtra(int id);
  const Extra* FindExtra(int id) const;

  std::vector<Extra> extras_;
  void* shownDialog_ = nullptr;
  bool open_;
  std::string defaultExt_;
  std::string fileName_;
  DWORD flags_;
  std::string filter_;
  CWnd* parent_;
  int filterIndex_ = 1;
  std::vector<std::string> paths_;
};

constexpr DWORD CF_SCREENFONTS = 0x00000001;
constexpr DWORD CF_EFFECTS = 0x00000100;
constexpr DWORD CF_INITTOLOGFONTSTRUCT = 0x00000040;

class CFontDialog {
 public:
  explicit CFontDialog(const LOGFONT* initial = nullptr, DWORD flags = CF_EFFECTS | CF_SCREENFONTS, CWnd* parent = nullptr);
  virtual ~CFontDialog() = default;
  virtual intptr_t DoModal();
  void GetCurrentFont(LOGFONT* font) const { *font = font_; }
  std::string GetFaceName() const;
  int GetSize() const;  // tenths of a point
  COLORREF GetColor() const { return color_; }
  BOOL IsBold() const { return font_.lfWeight >= FW_BOLD; }
  BOOL IsItalic() const { return font_.lfItalic != 0; }
  COLORREF m_color = 0;

 private:
  LOGFONT font_{};
  DWORD flags_;
  COLORREF color_ = 0;
  CWnd* parent_;
};

constexpr DWORD PD_ALLPAGES = 0x00000000;
constexpr DWORD PD_SELECTION = 0x00000001;
constexpr DWORD PD_PAGENUMS = 0x00000002;
constexpr DWORD PD_NOSELECTION = 0x00000004;
constexpr DWORD PD_NOPAGENUMS = 0x00000008;
constexpr DWORD PD_COLLATE = 0x00000010;
constexpr DWORD PD_PRINTTOFILE = 0x00000020;
constexpr DWORD PD_RETURNDC = 0x00000100;

class CPrintDialog {
 public:
  explicit CPrintDialog(BOOL printSetupOnly = FALSE, DWORD flags = PD_ALLPAGES | PD_NOPAGENUMS | PD_NOSELECTION,
                        CWnd* parent = nullptr);
  virtual ~CPrintDialog() = default;
  virtual intptr_t DoModal();
  std::string GetDeviceName() const { return device_; }
  int GetCopies() const { return copies_; }
  BOOL PrintAll() const { return !(flags_ & (PD_PAGENUMS | PD_SELECTION)); }
  BOOL PrintRange() const { return (flags_ & PD_PAGENUMS) != 0; }
  int GetFromPage() const { return from_; }
  int GetToPage() const { return to_; }
  void SetPageRange(int minPage, int maxPage) {
    minPage_ = minPage;
    maxPage_ = maxPage;
  }

 private:
  BOOL setupOnly_;
  DWORD flags_;
  CWnd* parent_;
  std::string device_;
  int copies_ = 1;
  int from_ = 1, to_ = 1, minPage_ = 1, maxPage_ = 1;
};

struct PrinterPageChoice {
  uint16_t paperId = 9;
  short orientation = 1;  // 1 portrait, 2 landscape
};
// The toolkit's page-setup dialog for an installed printer queue, starting from `choice`;
// IDOK with the user's paper and orientation in `choice`, IDCANCEL (also when there is no
// such queue).
intptr_t ShowPrinterPageSetup(const std::string& queueName, PrinterPageChoice& choice, CWnd* parent = nullptr);


/*
 * Lets pages be drawn into a memory bitmap and stored as files instead of going to a device.
 * CPrinterPDF collects its pages as JPEG images in one PDF document; CPrinterImageFile saves a
 * JPEG and hands it to the poster program. Both build on CPrinterMemoryTarget, which keeps the
 * paper state and owns the drawing context with its page bitmap. SetPaperFormat has to succeed
 * first, because it creates that context; then follow StartDoc, StartPage, the drawing, EndPage
 * and EndDoc. BeginJob and EndJob around several PDF documents join them into one file.
 */
#include "output/PrinterFile.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "foundation/DesktopOpen.h"
#include "foundation/ExtMgr.h"
#include "output/PrintTexts.h"
#include "output/PrinterPDFSettingsDlg.h"
#include "output/pdf/PDFDocument.h"
#include "output/pdf/PDFElement.h"
#include "output/pdf/PDFImage.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/Settings.h"
#include "platform/ShellRun.h"
#include "platform/StringTable.h"
#include "platform/Text.h"
#include "platform/gfx/GdiObjects.h"
#include "platform/ui/CommonDialogs.h"

namespace fs = std::filesystem;

namespace {

constexpr char kSettingsSection[] = "Settings";
constexpr char kOpenAfterPrintEntry[] = "PdfOpenPrintout";
constexpr int kJpegQuality = 2;  // the fine end of the encoder's scale

// Multiplies in 64 bits so that the product cannot overflow, and rounds halves away from zero for
// a positive denominator. 2100 tenths of a millimetre at 96 dpi: (2100 * 96 + 127) / 254 = 794. A
// zero denominator gives -1.
int MulDivRounded(int value, int numerator, int denominator) {
  if (denominator == 0) return -1;
  const int64_t product = int64_t(value) * numerator;
  const int64_t half = denominator / 2;
  return int(product >= 0 ? (product + half) / denominator : (product - half) / denominator);
}

// Messages of the shell when a finished file is handed on.
void ReportShellResult(int result) {
  // Other results, success among them, show no message.
  if (result == kv::kShellFileNotFound || result == kv::kShellPathNotFound)
    kv::ShowMessage(kIdsFileNotFound);
  else if (result == kv::kShellNoAssociation)
    kv::ShowMessage(kIdsNoPdfReader);
}

}  // namespace

// ---- the shared part -----------------------------------------------------------------

CPrinterMemoryTarget::CPrinterMemoryTarget(std::string printerName, std::string driverName)
    : m_strPrinterName(std::move(printerName)), m_strDriverName(std::move(driverName)) {}

// Closing explicitly makes the context go before the bitmap, whatever order the members are
// declared in.
CPrinterMemoryTarget::~CPrinterMemoryTarget() { CPrinterMemoryTarget::Close(); }

bool CPrinterMemoryTarget::InitializeCommon(const char* printerName) {
  if (!printerName) return false;
  // The fields stay 0 until the A4 size is found, so a failed start does not claim a valid
  // orientation or paper.
  m_dwFields = 0;
  m_nPaperSize = DMPAPER_A4;
  m_nOrientation = DMORIENT_PORTRAIT;
  int index = -1;
  FindPaperId(DMPAPER_A4, index);
  if (index < 0 || !GetPaperSizeAt(index, m_PaperSize)) return false;
  m_dwFields = DM_ORIENTATION | DM_PAPERSIZE;
  // Without a stored entry the default 1 applies and the file is opened; a stored value other than
  // 1 counts as off.
  m_bOpenAfterPrint = kv::SettingsStore::Instance().GetProfileInt(kSettingsSection, kOpenAfterPrintEntry, 1) == 1;
  return true;
}

bool CPrinterMemoryTarget::SaveOpenAfterPrint() const {
  return kv::SettingsStore::Instance().WriteProfileInt(kSettingsSection, kOpenAfterPrintEntry,
                                                       m_bOpenAfterPrint ? 1 : 0);
}

// Takes over the names and the open-after-print choice only. Paper, orientation, page context and
// bitmap stay the target's own.
void CPrinterMemoryTarget::CopyCommon(const CPrinterMemoryTarget& other) {
  m_strPrinterName = other.m_strPrinterName;
  m_strDriverName = other.m_strDriverName;
  m_bOpenAfterPrint = other.m_bOpenAfterPrint;
}

void CPrinterMemoryTarget::Close() {
  m_pDC.reset();  // gives the page bitmap back first
  m_pPageBitmap.reset();
  m_bGray = false;
}

// Drops the old page even when the new paper turns out to be unknown. After such a failure there
// is no context, and StartPage returns -2 until a later SetPaperFormat succeeds.
bool CPrinterMemoryTarget::ClosePageForPaper(uint16_t paperId, int& index, CSize& paper) {
  index = -1;
  FindPaperId(paperId, index);
  Close();
  return GetPaperSizeAt(index, paper);
}

// Builds context and bitmap in locals and moves them into the members after the last check, so a
// failure leaves no half-made page behind.
bool CPrinterMemoryTarget::CreatePageDC(const CSize& pixelSize, int dpi, uint32_t jobFlags) {
  if (pixelSize.cx <= 0 || pixelSize.cy <= 0) return false;
  auto dc = std::make_unique<CDC>();
  dc->AttachTarget(std::make_unique<kv::MemoryTarget>(dpi, dpi));
  auto bitmap = std::make_unique<CBitmap>();
  if (!bitmap->CreateBitmap(pixelSize.cx, pixelSize.cy)) return false;
  dc->SelectObject(bitmap.get());
  // Asks the context which bitmap it really holds; if the selection did not take, the drawing
  // would miss the page bitmap.
  if (dc->GetCurrentBitmap() != bitmap.get()) return false;
  m_pPageBitmap = std::move(bitmap);
  m_pDC = std::move(dc);
  m_bGray = (jobFlags & kPrintJobGrayscale) != 0;
  return true;
}

// Copies the page into a new 24-bit picture and leaves the bitmap as it is. The width asked for
// must equal the bitmap's width, otherwise the result is null.
std::unique_ptr<CPictureInfo> CPrinterMemoryTarget::CapturePage(const CSize& pixelSize) const {
  if (!m_pDC || !m_pPageBitmap) return nullptr;
  // Drawing still pending in the context has to reach the bitmap before its bits are read.
  m_pDC->Flush();
  auto picture = CPictureInfo::CreateFilled(pixelSize, RGB(255, 255, 255), 24);
  if (!picture) return nullptr;
  const int rows = std::min(pixelSize.cy, m_pPageBitmap->Height());
  if (pixelSize.cx != m_pPageBitmap->Width() ||
      m_pPageBitmap->GetDIBits(0, rows, picture->GetBits(), *picture->GetInfoHeader()) != rows)
    return nullptr;
  if (m_bGray) {
    // A grey page holds grey levels only, as on a device with a grey palette.
    const int stride = picture->GetBytesPerLine();
    for (int y = 0; y < pixelSize.cy; ++y) {
      // Rows are found through the stride, because a 24-bit row can be padded beyond its three
      // bytes per pixel.
      uint8_t* p = picture->GetBits() + size_t(y) * size_t(stride);
      for (int x = 0; x < pixelSize.cx; ++x, p += 3) {
        // The bytes lie as blue, green, red. The weights add up to 1000 and the 500 rounds: pure
        // red gives (255 * 299 + 500) / 1000 = 76, and white stays 255.
        const uint8_t level = uint8_t((p[2] * 299 + p[1] * 587 + p[0] * 114 + 500) / 1000);
        p[0] = p[1] = p[2] = level;
      }
    }
  }
  return picture;
}

// Ignores case and returns the first match as a table index, or -1.
int CPrinterMemoryTarget::FindPaperByName(const std::string& name) const {
  const auto& table = FileTargetPapers();
  for (size_t i = 0; i < table.size(); ++i)
    if (kv::EqualsNoCase(table[i].name, name)) return int(i);
  return -1;
}

bool CPrinterMemoryTarget::GetPaperIdByName(const std::string& name, uint16_t& id) const {
  const int index = FindPaperByName(name);
  return index >= 0 && GetPaperIdAt(index, id);
}

bool CPrinterMemoryTarget::GetPaperSizeAt(int index, CSize& size) const {
  const auto& table = FileTargetPapers();
  if (index < 0 || index >= int(table.size())) return false;
  size = CSize(table[size_t(index)].width, table[size_t(index)].height);
  return true;
}

bool CPrinterMemoryTarget::GetPaperSizeById(uint16_t id, CSize& size) const {
  int index = -1;
  FindPaperId(id, index);
  return GetPaperSizeAt(index, size);
}

// Appends in table order without clearing `names`. GetPaperIds does the same, so with two empty
// vectors equal positions mean the same paper.
bool CPrinterMemoryTarget::GetPaperNames(std::vector<std::string>& names) const {
  for (const auto& row : FileTargetPapers()) names.emplace_back(row.name);
  return true;
}

bool CPrinterMemoryTarget::GetPaperIds(std::vector<uint16_t>& ids) const {
  for (const auto& row : FileTargetPapers()) ids.push_back(row.id);
  return true;
}

bool CPrinterMemoryTarget::GetPaperIdAt(int index, uint16_t& id) const {
  const auto& table = FileTargetPapers();
  if (index < 0 || index >= int(table.size())) return false;
  id = table[size_t(index)].id;
  return true;
}

bool CPrinterMemoryTarget::GetPaperNameAt(int index, std::string& name) const {
  const auto& table = FileTargetPapers();
  if (index < 0 || index >= int(table.size())) return false;
  name = table[size_t(index)].name;
  return true;
}

bool CPrinterMemoryTarget::GetPaperNameById(uint16_t id, std::string& name) const {
  int index = -1;
  FindPaperId(id, index);
  return GetPaperNameAt(index, name);
}

// This setter and the two below only store their value. The page context and its size change
// through SetPaperFormat alone.
bool CPrinterMemoryTarget::SetFields(uint32_t fields) {
  m_dwFields = fields;
  return true;
}
bool CPrinterMemoryTarget::GetFields(uint32_t& fields) const {
  fields = m_dwFields;
  return true;
}
bool CPrinterMemoryTarget::SetOrientation(short orientation) {
  m_nOrientation = orientation;
  return true;
}
bool CPrinterMemoryTarget::GetOrientation(short& orientation) const {
  orientation = m_nOrientation;
  return true;
}
bool CPrinterMemoryTarget::SetPaperSize(short paperId) {
  m_nPaperSize = uint16_t(paperId);
  return true;
}
bool CPrinterMemoryTarget::GetPaperSize(uint16_t& paperId) const {
  paperId = m_nPaperSize;
  return true;
}

// The return value does not tell whether the id was found. Callers set `index` to -1 beforehand
// and test it afterwards, or pass it to a Get...At method, which refuses -1.
bool CPrinterMemoryTarget::FindPaperId(uint16_t id, int& index) const {
  const auto& table = FileTargetPapers();
  for (size_t i = 0; i < table.size(); ++i)
    if (table[i].id == id) {
      index = int(i);
      return true;
    }
  return true;  // an unknown id leaves the caller's index as it was
}

// ---- PDF file ------------------------------------------------------------------------

CPrinterPDF::CPrinterPDF() : CPrinterMemoryTarget(kv::LoadString(kIdsPdfPrinterName), kv::LoadString(kIdsPdfDriverName)) {
  m_nOrientation = DMORIENT_PORTRAIT;
}

CPrinterPDF::~CPrinterPDF() = default;

bool CPrinterPDF::Initialize(const char* printerName) {
  if (!InitializeCommon(printerName)) return false;
  m_PixelSize = CSize(m_PaperSize.cx * m_nResolution / 96, m_PaperSize.cy * m_nResolution / 96);
  return true;
}

int CPrinterPDF::GetDeviceCaps(int index) {
  // Has to agree with the 254 dpi that SetPaperFormat gives the page context, or callers would lay
  // out for another scale than the one drawn. At 254 dpi a pixel is a tenth of a millimetre.
  if (index == LOGPIXELSX || index == LOGPIXELSY) return 254;
  return CPrinterObject::GetDeviceCaps(index);
}

std::unique_ptr<CPrinterObject> CPrinterPDF::Clone() const { return CloneOf(*this); }

void CPrinterPDF::Copy(const CPrinterObject& other) {
  const auto* pdf = dynamic_cast<const CPrinterPDF*>(&other);
  // Another kind of printer, or the object itself, is ignored without an error.
  if (!pdf || pdf == this) return;
  CopyCommon(*pdf);
  m_nResolution = pdf->m_nResolution;
}

// The paper members change only after the new page exists, but the old page is already gone by
// then. Paper size and pixel size are both turned for landscape, so that they keep describing the
// same sheet.
bool CPrinterPDF::SetPaperFormat(uint16_t paperId, int, int, uint32_t jobFlags, uint32_t&, short orientation,
                                 uint16_t) {
  int index = -1;
  CSize paper;
  if (!ClosePageForPaper(paperId, index, paper)) return false;
  // With m_nResolution at 96 a paper unit becomes one pixel, so A4 gives 2100 x 2970; 192 would
  // double both sides. The integer division cuts off fractions.
  CSize pixels(paper.cx * m_nResolution / 96, paper.cy * m_nResolution / 96);
  if (orientation == DMORIENT_LANDSCAPE) {
    std::swap(paper.cx, paper.cy);
    std::swap(pixels.cx, pixels.cy);
  }
  if (!CreatePageDC(pixels, 254, jobFlags)) return false;
  m_nOrientation = orientation;
  GetPaperIdAt(index, m_nPaperSize);
  m_PaperSize = paper;
  m_PixelSize = pixels;
  return true;
}

bool CPrinterPDF::GetPrintableSize(CSize& size) const {
  if (!m_pDC) return false;
  size = m_PixelSize;
  return true;
}

// Gives tenths of a millimetre, whereas GetPrintableSize gives pixels. Both fail while no page
// context exists.
bool CPrinterPDF::GetPhysicalSize(CSize& size) const {
  if (!m_pDC) return false;
  size = m_PaperSize;
  return true;
}

bool CPrinterPDF::ConfigurePrinter(CWnd*) {
  CPrinterPDFSettingsDlg dialog(this);
  return dialog.DoModal() == IDOK;
}

// An empty path counts as a cancelled dialog, so StartDoc has just one case to handle.
std::optional<std::string> CPrinterPDF::AskFileName(const std::string& defaultName, const std::string& filter) {
  CFileDialog dialog(FALSE, "pdf", defaultName.empty() ? nullptr : defaultName.c_str(), OFN_OVERWRITEPROMPT,
                     filter.c_str());
  if (dialog.DoModal() != IDOK || dialog.GetPathName().empty()) return std::nullopt;
  return dialog.GetPathName();
}

int CPrinterPDF::StartDoc(const DOCINFO& info) {
  // A further document of the job continues the job's file.
  if (m_bInJob && m_pDocument) return 1;
  // A document without a name gets no suggestion, rather than a bare ".pdf".
  const std::string defaultName = info.lpszDocName.empty() ? std::string() : info.lpszDocName + ".pdf";
  const std::string filter = kv::LoadString(kIdsPdfFileFilter) + " (*.pdf)|*.pdf||";
  const std::optional<std::string> path = AskFileName(defaultName, filter);
  // Lets the caller tell a cancelled dialog from a failure; it is also set back to false once a
  // name was chosen.
  m_bCancelledByUser = !path;
  if (!path) return 0;
  m_strFileName = *path;
  m_pPage.reset();
  m_pDocument = std::make_unique<PDF::CPDFDocument>();
  return 1;
}

// Returns -1 when StartDoc has not made a document and -2 when SetPaperFormat has not made a
// context.
int CPrinterPDF::StartPage() {
  if (!m_pDocument) return -1;
  if (!m_pDC) return -2;
  // The same bitmap serves page after page; without the white fill the previous page would show
  // through.
  m_pDC->FillSolidRect(0, 0, m_PixelSize.cx, m_PixelSize.cy, RGB(255, 255, 255));
  m_pPage = std::make_unique<PDF::CPDFPage>();
  // Tenths of a millimetre to the nearest point: A4 is 595 x 842.
  m_mediaBox = PDF::LogicalToPoints(CRect(0, 0, m_PaperSize.cx, m_PaperSize.cy), MM_LOMETRIC, 0);
  m_pPage->SetMediaBox(m_mediaBox);
  return 1;
}

// Turns the drawn bitmap into a JPEG in memory, wraps it in an image that covers the whole media
// box and moves the page into the document. If the JPEG or the image cannot be made, the page is
// dropped and the pages added before it stay.
int CPrinterPDF::EndPage() {
  if (!m_pPage || !m_pDocument) return -1;
  std::unique_ptr<CPictureInfo> picture = CapturePage(m_PixelSize);
  kv::GlobalMemory data;
  unsigned long size = 0;
  if (!picture || !g_pExtMgr || g_pExtMgr->SaveFileInMemory(picture.get(), "jpg", 0, kJpegQuality, data, size) != 1) {
    kv::ShowMessage(kIdsWriteJpgFailedPrint);
    m_pPage.reset();
    return -2;
  }
  // Frees the raw pixels before the PDF image is built: 2100 x 2970 pixels of 3 bytes are about
  // 18.7 MB.
  picture.reset();
  auto image = std::make_unique<PDF::CPDFImageObject>();
  if (!image->SetImage(m_pDocument.get(), std::move(data), int(size), m_PixelSize.cx, m_PixelSize.cy)) {
    kv::ShowMessage(kIdsWriteJpgFailedPrint);
    m_pPage.reset();
    return -2;
  }
  image->SetRect(m_mediaBox);
  // The page owns the image only if it accepted it; otherwise the unique_ptr keeps it and deletes
  // it.
  if (m_pPage->AddElement(image.get(), -1) >= 0) image.release();
  // The move empties m_pPage, which tells EndDoc that no page is open.
  m_pDocument->AddPage(std::move(m_pPage));
  return 1;
}

int CPrinterPDF::EndDoc() {
  if (!m_pDocument) return -1;
  // A page still open is finished here, so a caller that left out EndPage does not lose it.
  if (m_pPage && EndPage() < 0) {
    m_pDocument.reset();
    return -1;
  }
  // Within a job the document stays in memory for the next StartDoc, and EndJob writes the file.
  if (m_bInJob) return 1;
  return WriteDocument();
}

// Dropping any old document makes the first StartDoc of the job ask for a file name; the later
// ones find a document and go on with it.
void CPrinterPDF::BeginJob() {
  m_bInJob = true;
  m_pDocument.reset();
  m_pPage.reset();
}

// A job that was not completed, or never got a document, leaves no file and still returns true.
// False means that writing failed.
bool CPrinterPDF::EndJob(bool completed) {
  m_bInJob = false;
  m_pPage.reset();
  if (!completed || !m_pDocument) {
    m_pDocument.reset();
    return true;
  }
  return WriteDocument() > 0;
}

// Needs a document, which both callers check. It is released whether or not the save worked, so a
// file cannot be written twice from the same pages, and the file is opened only after a successful
// save.
int CPrinterPDF::WriteDocument() {
  // The writer replaces the target only when the whole file was written, and reports a
  // refusal of the file system itself; a failed file is a failed document.
  const bool saved = m_pDocument->Save(m_strFileName);
  m_pDocument.reset();
  if (!saved) return -1;
  if (m_bOpenAfterPrint) OpenFileOnDesktop(m_strFileName, kIdsNoPdfReader, 0);
  return 1;
}

// ---- JPEG file for the poster program --------------------------------------------------

CPrinterImageFile::CPrinterImageFile()
    : CPrinterMemoryTarget(kv::LoadString(kIdsImageFilePrinterName), kv::LoadString(kIdsPdfDriverName)) {
  m_nPaperSize = 0;
}

bool CPrinterImageFile::Initialize(const char* printerName) { return InitializeCommon(printerName); }

std::unique_ptr<CPrinterObject> CPrinterImageFile::Clone() const { return CloneOf(*this); }

void CPrinterImageFile::Copy(const CPrinterObject& other) {
  const auto* image = dynamic_cast<const CPrinterImageFile*>(&other);
  if (!image || image == this) return;
  CopyCommon(*image);
  m_strPosterProgram = image->m_strPosterProgram;
}

// Must round like SetPaperFormat, because CapturePage refuses a width that differs from the
// bitmap's. Without a context the size is 0 x 0.
CSize CPrinterImageFile::PagePixels() const {
  if (!m_pDC) return CSize(0, 0);
  return CSize(MulDivRounded(m_PaperSize.cx, m_pDC->GetDeviceCaps(LOGPIXELSX), 254),
               MulDivRounded(m_PaperSize.cy, m_pDC->GetDeviceCaps(LOGPIXELSY), 254));
}

bool CPrinterImageFile::SetPaperFormat(uint16_t paperId, int, int, uint32_t jobFlags, uint32_t&, short orientation,
                                       uint16_t) {
  int index = -1;
  CSize paper;
  if (!ClosePageForPaper(paperId, index, paper)) return false;
  // The sides are swapped before the pixels are computed, so one swap covers both; PagePixels
  // later works from the turned m_PaperSize.
  if (orientation == DMORIENT_LANDSCAPE) std::swap(paper.cx, paper.cy);
  const CSize pixels(MulDivRounded(paper.cx, kv::kScreenDpi, 254), MulDivRounded(paper.cy, kv::kScreenDpi, 254));
  if (!CreatePageDC(pixels, kv::kScreenDpi, jobFlags)) return false;
  m_nOrientation = orientation;
  GetPaperIdAt(index, m_nPaperSize);
  m_PaperSize = paper;
  return true;
}

bool CPrinterImageFile::GetPrintableSize(CSize& size) const {
  if (!m_pDC) return false;
  size = PagePixels();
  return true;
}

bool CPrinterImageFile::GetPhysicalSize(CSize& size) const { return GetPrintableSize(size); }

namespace {

// The program's own folder for poster files below the temporary folder, private to the
// user; null path when it cannot be made safely.
fs::path PosterFileFolder() {
  // The user id in the name gives each user a folder of their own.
  const fs::path folder = kv::TempFolder() / ("kolvane-poster-" + std::to_string(getuid()));
  // The result is not checked, since the folder may exist from an earlier run; the lstat below
  // decides. It does not follow links, so a symbolic link in this place is refused, as is a folder
  // owned by another user.
  mkdir(folder.c_str(), 0700);
  struct stat st {};
  if (lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid()) return {};
  return folder;
}

// Removes the poster files that earlier runs of the program left behind; the files of
// this run stay, the poster program may still be reading them.
void RemoveEarlierPosterFiles(const fs::path& folder) {
  static bool done = false;
  if (done) return;
  // Set before the loop, so the clean-up runs at most once per process and cannot reach files that
  // later documents create.
  done = true;
  std::error_code ec;
  // With the error code, a folder that cannot be opened yields an empty loop instead of an
  // exception.
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(CPrinterImageFile::kFilePrefix, 0) == 0 && entry.path().extension() == ".jpg")
      fs::remove(entry.path(), ec);
  }
}

}  // namespace

int CPrinterImageFile::StartDoc(const DOCINFO&) {
  const fs::path folder = PosterFileFolder();
  if (folder.empty()) return -1;
  // Has to come before the new file is made, whose name would match the clean-up as well.
  RemoveEarlierPosterFiles(folder);
  std::string pattern = (folder / (std::string(kFilePrefix) + "XXXXXX.jpg")).string();
  // Replaces the XXXXXX in `pattern` and creates the file, which reserves the name. The 4 is the
  // length of ".jpg", the part after the placeholder. The descriptor is not needed, as EndPage
  // saves by name.
  const int fd = mkstemps(pattern.data(), 4);
  if (fd < 0) return -1;
  close(fd);
  m_strFileName = pattern;
  return 1;
}

int CPrinterImageFile::StartPage() {
  if (!m_pDC) return -2;
  // The sides are tenths of a millimetre used as pixels. They cover the bitmap as long as the
  // screen resolution is not above 254 dpi: 2100 against 794 pixels for the width of A4 at 96 dpi.
  m_pDC->FillSolidRect(0, 0, m_PaperSize.cx, m_PaperSize.cy, RGB(255, 255, 255));
  return 1;
}

// Saves straight to the file that StartDoc reserved, so EndDoc has nothing left to write.
int CPrinterImageFile::EndPage() {
  if (!m_pDC) return -2;
  std::unique_ptr<CPictureInfo> picture = CapturePage(PagePixels());
  if (!picture || !g_pExtMgr || g_pExtMgr->SaveFile(picture.get(), m_strFileName, 0, kJpegQuality) != 1) {
    kv::ShowMessage(kIdsWriteJpgFailedPrint);
    return -2;
  }
  return 1;
}

// Starts the poster program with the file if opening after printing is on. A failed start can show
// a message but does not make the document fail.
int CPrinterImageFile::EndDoc() {
  if (m_bOpenAfterPrint) ReportShellResult(kv::ShellStartProgram(m_strPosterProgram, m_strFileName));
  return 1;
}

/*
 * Keeps the list of pictures with their poster settings and writes each as a resized file.
 * AddPicture opens a file to learn its size and resolution and copies the job's current settings
 * into a new item; the pixels are not kept, so ConvertItem reads the file again. ConvertAll first
 * checks the output folder, then stores folder, format and policy in the members that ConvertItem
 * reads. Page counts combine an item's size in centimetres with the shared m_pageLayout, which
 * must be current before they are asked for.
 */
#include "poster/program/BatchJob.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/FileError.h"
#include "platform/MessageBox.h"
#include "platform/StringTable.h"
#include "poster/PosterStrings.h"
#include "poster/Units.h"
#include "poster/program/PosterPicture.h"

namespace kv::poster {

namespace fs = std::filesystem;

namespace {

// Indexed by the output format number; BatchFormatExtension checks against the same five entries.
const char* const kBatchExtensions[] = {"bmp", "jpeg", "png", "gif", "tiff"};

// Names of a folder's entries split into subfolders and files, each sorted by name.
void ListFolderSorted(const fs::path& folder, std::vector<fs::path>& folders, std::vector<fs::path>& files) {
  // The error code forms do not throw: a folder that cannot be opened gives no entries, and an
  // error on the way ends the listing with what was found so far.
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code kind;
    // Linked folders are not entered: a link back up would never end the scan.
    if (it->is_directory(kind) && !it->is_symlink(kind)) folders.push_back(it->path());
    else if (!it->is_directory(kind)) files.push_back(it->path());
  }
  std::sort(folders.begin(), folders.end());
  std::sort(files.begin(), files.end());
}

}  // namespace

const char* BatchFormatExtension(int format) { return format >= 0 && format < 5 ? kBatchExtensions[format] : "bmp"; }

std::string ScalingMethodName(int interpolation) {
  switch (interpolation) {
    case 3: return LoadString(IDS_METHOD_BILINEAR);
    case 4: return LoadString(IDS_METHOD_BICUBIC);
    case 5: return LoadString(IDS_METHOD_NEAREST);
    case 6: return LoadString(IDS_METHOD_HQ_BILINEAR);
    case 7: return LoadString(IDS_METHOD_HQ_BICUBIC);
    default: return {};
  }
}

// Only the last extension is replaced: "/in/cat.old.png" becomes "cat.old.bmp" in the folder. With
// kPolicyOtherName an existing "cat.bmp" leads to "cat(1).bmp", then "cat(2).bmp", until a name is
// free. Under the other policies the path may be taken; ConvertItem asks about it or overwrites.
std::string BatchTargetPath(const std::string& folder, const std::string& path, const std::string& extension,
                            int policy) {
  const size_t slash = path.find_last_of('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const size_t dot = name.find_last_of('.');
  const std::string base = dot == std::string::npos ? name : name.substr(0, dot);
  const std::string target = folder + "/" + base + "." + extension;
  std::error_code ec;
  if (policy != kPolicyOtherName || !fs::exists(target, ec)) return target;
  for (int n = 1;; ++n) {
    const std::string other = folder + "/" + base + "(" + std::to_string(n) + ")." + extension;
    if (!fs::exists(other, ec)) return other;
  }
}

// Damaged and too large files are noted before the common refusal, so the caller can report them
// after a whole scan instead of one by one. The settings are copied into the item; later changes
// to the job's members do not reach it.
bool BatchJob::AddPicture(const std::string& path) {
  PosterPicture picture;
  const PictureRead read = picture.Read(path);
  if (read == PictureRead::Damaged) damaged_.push_back(path);
  if (read == PictureRead::TooLarge) tooLarge_.push_back(path);
  if (read != PictureRead::Read) return false;
  BatchItem item;
  item.path = path;
  std::error_code ec;
  const auto size = fs::file_size(path, ec);
  // A size that cannot be read is stored as 0 and does not keep the picture out.
  item.fileSize = ec ? 0 : int64_t(size);
  item.pixelFormat = picture.PixelFormatCode();
  item.dpi = picture.DpiX();
  item.pixelWidth = picture.Width();
  item.pixelHeight = picture.Height();
  // Every picture starts 64 cm wide at its own proportions.
  m_width = 64.0;
  m_height = 48.0;
  // The product is formed in double before the division: 3000 x 2000 pixels give 64 * 2000 / 3000
  // = 42.67 cm. The 48 above stays only for a picture without width.
  if (item.pixelWidth > 0) m_height = m_width * item.pixelHeight / item.pixelWidth;
  item.width = m_width;
  item.height = m_height;
  item.interpolation = m_interpolation;
  item.bySheets = m_bySheets;
  item.keepAspect = m_keepAspect;
  item.unit = m_unit;
  items_.push_back(std::move(item));
  return true;
}

// Recurses into the subfolders before adding the folder's own files. Every file is tried, and
// AddPicture turns away those that are no pictures.
void BatchJob::ScanFolder(const std::string& folder) {
  std::vector<fs::path> folders, files;
  ListFolderSorted(folder, folders, files);
  if (m_includeSubfolders)
    for (const fs::path& sub : folders) ScanFolder(sub.string());
  for (const fs::path& file : files) AddPicture(file.string());
}

// Works from the highest row down, because erasing an item shifts those behind it. Duplicates go
// first, or a row named twice would take a second picture with it: {3, 1, 3} becomes {1, 3}, and 3
// is erased before 1. Rows outside the list are ignored.
void BatchJob::RemoveItems(std::vector<int> rows) {
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  for (auto it = rows.rbegin(); it != rows.rend(); ++it)
    if (*it >= 0 && size_t(*it) < items_.size()) items_.erase(items_.begin() + *it);
}

SheetGrid BatchJob::GetSheetGrid(size_t i) const {
  if (i >= items_.size()) return {};
  // A copy, so that the item's size does not get into the layout shared by all pictures.
  PosterPageSettings s = m_pageLayout;
  s.posterWidth = items_[i].width;
  s.posterHeight = items_[i].height;
  return ComputeSheetGrid(s);
}

int BatchJob::GetPageCount(size_t i) const {
  const SheetGrid grid = GetSheetGrid(i);
  if (!grid.valid) return 0;
  // Skipped sheets are counted by list entries, so each must be listed once and lie in the grid: 4
  // x 3 sheets with 2 skipped leave 10.
  return grid.columns * grid.rows - int(items_[i].skippedSheets.size());
}

int BatchJob::GetTotalPageCount() const {
  int total = 0;
  for (size_t i = 0; i < items_.size(); ++i) total += GetPageCount(i);
  return total;
}

std::string BatchJob::PageText(size_t i) const {
  const SheetGrid grid = GetSheetGrid(i);
  return std::to_string(GetPageCount(i)) + LoadString(IDS_OF) + std::to_string(grid.SheetCount()) +
         LoadString(IDS_OF) + m_pageLayout.paperName;
}

// The picture's own pixel length is the reference for percent, so the input size reads 100 percent
// on both sides.
std::string BatchJob::FormatInputSize(int pixelWidth, int pixelHeight, unsigned dpi) const {
  std::string unit;
  GetUnitName(m_unit, unit);
  return FormatInUnit(kUnitPixel, m_unit, pixelWidth, dpi, pixelWidth) + "x" +
         FormatInUnit(kUnitPixel, m_unit, pixelHeight, dpi, pixelHeight) + " " + unit;
}

// Percent here compares the poster with the original pixels: 64 cm at 72 dpi are about 1814
// pixels, roughly 60 percent of a 3000 pixel width.
std::string BatchJob::FormatOutputSize(double width, double height, unsigned dpi, int pixelWidth,
                                       int pixelHeight) const {
  std::string unit;
  GetUnitName(m_unit, unit);
  return FormatInUnit(kUnitCm, m_unit, width, dpi, pixelWidth) + "x" +
         FormatInUnit(kUnitCm, m_unit, height, dpi, pixelHeight) + " " + unit;
}

namespace {

std::string BatchSheetsText(double across, double down) {
  return FormatDecimal2(across) + "x" + FormatDecimal2(down) + " " + LoadString(IDS_SHEETS);
}

}  // namespace

std::string BatchJob::FormatInputSheets(int pixelWidth, int pixelHeight, double sheetWidth, double sheetHeight) {
  const auto sheets = [](int pixels, double sheet) {
    // The cut to whole centimetres comes before the division: 720 pixels are 25.4 cm, counted as
    // 25, which makes 2.5 sheets of 10 cm. A sheet length of 0 gives 0.
    const int cm = int(double(pixels) * kCmPerInch / 72.0);
    return sheet > 0 ? cm / sheet : 0.0;
  };
  return BatchSheetsText(sheets(pixelWidth, sheetWidth), sheets(pixelHeight, sheetHeight));
}

std::string BatchJob::FormatOutputSheets(double width, double height, double sheetWidth, double sheetHeight) {
  return BatchSheetsText(sheetWidth > 0 ? width / sheetWidth : 0.0, sheetHeight > 0 ? height / sheetHeight : 0.0);
}

bool BatchJob::ConvertItem(const BatchItem& item, const LogLine& log, const std::function<void()>& step) {
  if (item.width > kMaxSavedPosterCm || item.height > kMaxSavedPosterCm) {
    ShowMessage(IDS_PICTURE_TOO_LARGE, MB_OK);
    return false;
  }
  const auto line = [&](unsigned id, const std::string& text = {}) {
    if (log) log(LoadString(id) + text);
  };
  // The exits below go through this, so the progress moves once per picture whether or not a file
  // was written. The size check above returns without it.
  const auto done = [&](bool written) {
    if (step) step();
    return written;
  };
  const std::string extension = BatchFormatExtension(m_outputFormat);
  line(IDS_LOG_FILE_INFO);
  line(IDS_LOG_INPUT_FILE, item.path);
  line(IDS_LOG_INPUT_SIZE, FormatInputSize(item.pixelWidth, item.pixelHeight, EffectiveDpi(item.dpi)));
  line(IDS_LOG_METHOD, ScalingMethodName(item.interpolation));
  line(IDS_LOG_OUTPUT_SIZE,
       FormatOutputSize(item.width, item.height, EffectiveDpi(item.dpi), item.pixelWidth, item.pixelHeight));

  PosterPicture picture;
  const PictureRead read = picture.Read(item.path);
  if (read != PictureRead::Read) {
    // A picture gone or damaged since it was added: nothing is written in its name.
    if (log) log(read == PictureRead::NotAPicture ? std::string("     Die Bilddatei kann nicht gelesen werden...")
                                                  : "     " + LoadString(RefusalMessageId(read)));
    return done(false);
  }
  const PosterPixels size = PosterTargetSize(EffectiveDpi(item.dpi), EffectiveDpi(item.dpi), item.width, item.height);
  std::string target = BatchTargetPath(m_outputFolder, item.path, extension, m_overwritePolicy);
  std::error_code ec;
  // The question comes only under kPolicyAsk and for an existing file; any answer but OK skips
  // this picture and lets the run go on.
  if (m_overwritePolicy == kPolicyAsk && fs::exists(target, ec) &&
      ShowMessage(target + "\n\n" + LoadString(IDS_BATCH_OVERWRITE), MB_OKCANCEL | MB_ICONQUESTION) != IDOK) {
    line(IDS_LOG_SKIPPED);
    return done(false);
  }
  QImage scaled;
  // The size is checked before it is narrowed to int. A size of 0 or beyond the int range leaves
  // the image null, which is reported below like a failed scaling.
  if (size.width > 0 && size.height > 0 && size.width <= INT32_MAX && size.height <= INT32_MAX)
    scaled = picture.Scaled(QRect(), int(size.width), int(size.height), item.interpolation);
  std::string why;
  if (scaled.isNull())
    why = "Für " + target + " reicht der Speicher nicht (" + std::to_string(size.width) + " x " +
          std::to_string(size.height) + " Pixel).";
  // With a reason already set, nothing is written; otherwise WritePictureFile supplies it on
  // failure.
  if (!why.empty() || !WritePictureFile(scaled, target, MimeTypeForExtension(extension), &why)) {
    // The line names the file and the reason, so that a failed picture can be found again.
    line(IDS_LOG_SAVE_ERROR, " " + why);
    return done(false);
  }
  line(IDS_LOG_OUTPUT_FILE, target);
  return done(true);
}

bool BatchJob::CanStartRun(const std::string& folder, std::string& out) const {
  if (items_.empty()) {
    ShowMessage(IDS_NO_BATCH_PICTURES, MB_OK);
    return false;
  }
  out = folder;
  // BatchTargetPath adds its own separator, so "/out/" becomes "/out"; a lone "/" stays.
  if (out.size() > 1 && out.back() == '/') out.pop_back();
  std::string why;
  if (!PrepareOutputFolder(out, why)) {
    ShowMessage(why, MB_OK | MB_ICONWARNING);
    return false;
  }
  return true;
}

bool PrepareOutputFolder(const std::string& folder, std::string& why) {
  if (folder.empty()) {
    why = "Bitte wählen Sie einen Ausgabe-Ordner.";
    return false;
  }
  std::error_code ec;
  if (fs::is_directory(folder, ec)) return true;
  if (fs::exists(folder, ec)) {
    why = "Der Ausgabe-Ordner " + folder + " ist eine Datei und kein Ordner. Bitte wählen Sie einen anderen Ordner.";
    return false;
  }
  // A missing folder (the documents folder of a fresh account, say) is made.
  fs::create_directories(folder, ec);
  // After a failed creation the second test is not run, so ec still holds the cause for
  // FileErrorText.
  if (!ec && fs::is_directory(folder, ec)) return true;
  // A file where one of the folders above should be is named as the reason.
  std::string reason = FileErrorText(folder, ec.value());
  // Climbs from the parent towards the root: for "/a/b/c/d" with a file at "/a/b", "/a/b/c" does
  // not exist and "/a/b" is named. An empty path ends the climb for relative folders.
  for (fs::path above = fs::path(folder).parent_path(); !above.empty() && above != above.root_path();
       above = above.parent_path()) {
    std::error_code kind;
    if (fs::exists(above, kind) && !fs::is_directory(above, kind)) {
      reason = "Die Datei " + above.string() + " steht im Weg: dort müsste ein Ordner sein.";
      break;
    }
  }
  why = "Der Ausgabe-Ordner " + folder + " fehlt und kann nicht angelegt werden. " + reason +
        " Bitte wählen Sie einen anderen Ordner.";
  return false;
}

int BatchJob::ConvertAll(const std::string& folder, int format, int policy, const LogLine& log,
                         const std::function<void()>& step) {
  std::string out;
  if (!CanStartRun(folder, out)) return -1;
  m_outputFolder = out;
  m_outputFormat = format;
  m_overwritePolicy = policy;
  int written = 0;
  // The loop holds references into items_, so log and step must not add or remove pictures. Each
  // true result counts as 1.
  for (const BatchItem& item : items_) written += ConvertItem(item, log, step);
  return written;
}

}  // namespace kv::poster

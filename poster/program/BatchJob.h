#pragma once
// The batch job: an ordered list of pictures, each with its own poster settings, that
// is converted into resized picture files in one folder or printed as posters.
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "poster/PosterPageSettings.h"
#include "poster/SheetGrid.h"

namespace kv::poster {

struct BatchItem {
  std::string path;
  int64_t fileSize = 0;
  uint32_t pixelFormat = 0;
  unsigned dpi = 0;
  int pixelWidth = 0, pixelHeight = 0;
  std::vector<std::pair<int, int>> skippedSheets;
  int unit = 0;
  double width = 0, height = 0;  // output size in cm
  int interpolation = 0;
  int keepAspect = 1;
  int bySheets = 0;
  int quarterTurns = 0;
};

// Output formats of a conversion run: 0 bmp, 1 jpeg, 2 png, 3 gif, 4 tiff.
const char* BatchFormatExtension(int format);
// The scaling method's name ("Bilinear", ...; empty for an unknown code).
std::string ScalingMethodName(int interpolation);

enum BatchPolicy : int { kPolicyAsk = 0, kPolicyOtherName = 1, kPolicyOverwrite = 2 };

// Where a converted picture goes: the file name of `path` with the format's extension
// in `folder`; with kPolicyOtherName the first free "name(n).ext". Folders use '/'.
std::string BatchTargetPath(const std::string& folder, const std::string& path, const std::string& extension,
                            int policy);

// Makes sure `folder` is a folder the run can write into, making it when it is missing;
// false with the German reason (naming the folder) when it is empty, a file or cannot be made.
bool PrepareOutputFolder(const std::string& folder, std::string& why);

class BatchJob {
 public:
  // Settings new pictures get (width and height are replaced by 64 cm wide).
  double m_width = 0, m_height = 0;
  int m_interpolation = 0;
  int m_bySheets = 0;
  int m_unit = 0;
  int m_keepAspect = 1;
  bool m_includeSubfolders = true;
  std::string m_outputFolder;
  int m_outputFormat = 0;
  int m_overwritePolicy = kPolicyAsk;
  PosterPageSettings m_pageLayout;

  const std::vector<BatchItem>& Items() const { return items_; }
  BatchItem& Item(size_t i) { return items_[i]; }

  // Appends a raster picture; false (and nothing added) for any other file. A damaged or
  // incomplete picture file is also noted in DamagedFiles, one too large to open in
  // TooLargeFiles.
  bool AddPicture(const std::string& path);
  // The damaged picture files met by AddPicture since the last call, in the order met.
  std::vector<std::string> TakeDamagedFiles() { return std::exchange(damaged_, {}); }
  // The same for pictures refused for their size.
  std::vector<std::string> TakeTooLargeFiles() { return std::exchange(tooLarge_, {}); }
  // Adds the pictures of a folder, those of its subfolders first, names in sorted order.
  void ScanFolder(const std::string& folder);
  // Removes the rows given (in any order).
  void RemoveItems(std::vector<int> rows);

  SheetGrid GetSheetGrid(size_t i) const;
  int GetPageCount(size_t i) const;
  int GetTotalPageCount() const;
  // "10 of 12 of A4": pages to print, sheets of the grid, paper.
  std::string PageText(size_t i) const;
  std::string FormatInputSize(int pixelWidth, int pixelHeight, unsigned dpi) const;
  std::string FormatOutputSize(double width, double height, unsigned dpi, int pixelWidth, int pixelHeight) const;
  // The same texts counted in sheets of sheetWidth x sheetHeight cm ("2,50x1,00 Blätter");
  // the input size counts the pixels at 72 dpi in whole centimetres.
  static std::string FormatInputSheets(int pixelWidth, int pixelHeight, double sheetWidth, double sheetHeight);
  static std::string FormatOutputSheets(double width, double height, double sheetWidth, double sheetHeight);

  using LogLine = std::function<void(const std::string&)>;
  // Converts one picture into the output folder; true when a file was written.
  // `step` advances the progress once the picture was dealt with (not for one too large).
  bool ConvertItem(const BatchItem& item, const LogLine& log, const std::function<void()>& step = {});
  // Whether a run can start: pictures in the job and an output folder (returned without a
  // trailing separator in `out`, made when missing); the reason is told to the user when
  // it cannot.
  bool CanStartRun(const std::string& folder, std::string& out) const;
  // Converts every picture into `folder`; the number of files written, -1 when the run
  // could not start (no pictures, no folder), with the reason told to the user.
  int ConvertAll(const std::string& folder, int format, int policy, const LogLine& log,
                 const std::function<void()>& step = {});

 private:
  std::vector<BatchItem> items_;
  std::vector<std::string> damaged_;
  std::vector<std::string> tooLarge_;
};

}  // namespace kv::poster

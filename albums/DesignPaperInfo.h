#pragma once
// The product data of the design papers: "DPBackgrounds\DPB_Info.txt" below the data
// folder holds one line per paper with 17 fields separated by ";" (maker, date, order
// number, two categories, article number, product name, two format texts, description,
// landscape, portrait, sides, a spare field, and the folder, name and extension of the
// paper's file).
#include <array>
#include <string>
#include <string_view>

namespace kv::albums {

struct DesignPaperInfo {
  // Fields 1 to 13 of the matching line; what a short line lacks stays as it was.
  std::array<std::string, 13> fields;
  std::string folder;     // field 15
  std::string name;       // field 16
  std::string extension;  // field 17
  bool found = false;
};

// Fills `info` from the lines of the product file whose folder, name and extension make
// `url` (folder + "\" + name + "." + extension, without regard to case). A line with fewer
// than three ";" is skipped. The fields from the front end where a line runs out of
// separators; then the next line is read. The first line that gives all 13 ends the
// search. Fields never reach beyond their line.
void ReadDesignPaperLines(std::string_view text, const std::string& url, DesignPaperInfo& info);

// The product file of the data folder `dataPath` (the user's copy first); false when it
// cannot be read, `info` unchanged.
bool ReadDesignPaperFile(const std::string& dataPath, const std::string& url, DesignPaperInfo& info);

}  // namespace kv::albums

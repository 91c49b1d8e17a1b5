#pragma once
// The one bundle of poster, paper, margin, glue and scaling values that the page options
// assemble and the view draws and prints with. Every length is in centimetres.
#include <string>

namespace kv::poster {

struct PosterPageSettings {
  double posterWidth = 0;
  double posterHeight = 0;
  double printableWidth = 0;
  double printableHeight = 0;
  double marginLeft = 0;
  double marginTop = 0;
  double marginRight = 0;
  double marginBottom = 0;
  std::string paperName;
  int resizeMethod = 0;  // scaling method code 3..7
  double glueRight = 0;
  double glueBottom = 0;
  int glueEdges = 0;
  int guideLines = 0;
  int cornerNotes = 0;

  // Usable size of one sheet: the printable area less margins and, when glue edges are
  // on, the glue strip.
  double UsableWidth() const { return printableWidth - marginLeft - marginRight - (glueEdges ? glueRight : 0); }
  double UsableHeight() const { return printableHeight - marginTop - marginBottom - (glueEdges ? glueBottom : 0); }
};

}  // namespace kv::poster

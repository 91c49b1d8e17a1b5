#pragma once
// The side's drawing services as the program answers them: the defaults, with the
// questions that need the table kinds answered from the objects themselves.
#include "document/XmlSheetDraw.h"

class CProgramSideServices : public kv::SideDrawServices {
 public:
  // A sudoku with a mat or a background of its own is printed as a raster band; a bare
  // one goes to the printer as cells and texts.
  bool SudokuHasFrameOrBackground(const CDrawObj& sudoku) override;
};

#pragma once
// Which cell of a list view lies under a client point, for lists that show a tooltip per
// cell. In report view the row's whole bounds count and every header column is a cell;
// in the other views the icon and the label count and the row is one cell, whose
// rectangle is the label when the point is on the label but not on the icon.
#include "platform/ui/ListCtrl.h"

// The row under `point` (-1: none); `cell` gets the cell rectangle (in report view cut
// at the client rectangle's right edge; elsewhere the label or icon rectangle) and
// `column` its column. Only the visible rows are tried.
int ListCellFromPoint(const CListCtrl& list, CPoint point, CRect* cell, int* column);

#pragma once
// Cell bytes meet Qt strings here and nowhere else.

#include <QString>

#include "worksheet/Edit.h"

namespace quorbel {

// The text a cell shows (empty for an empty cell).
QString CellText(const TXChar& cell);

// One page row as a string, blanks for empty cells, up to the last non-empty cell.
QString RowText(const TEditText& page, int row);

} // namespace quorbel

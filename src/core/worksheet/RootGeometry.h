#pragma once
// Root areas on the page, shared by the cell store and the editing operations.

#include <cstdint>

#include "worksheet/Edit.h"

namespace quorbel {

inline bool HasLevel(uint8_t mask, int level) {
    return (mask >> level) & 1;
}
inline uint8_t LevelBit(int level) {
    return uint8_t(1u << level);
}

// Last column of the area of the root whose sign is at (signCol, signRow).
int RootAreaEnd(const TEditText& page, int signCol, int signRow);

// The sign of the root of the given level whose area holds (col, row).
bool FindEnclosingRoot(const TEditText& page, int level, int col, int row, int& signCol,
                       int& signRow);

// Moves the level bits of a root's area and its sign from one level to another.
void RelabelRoot(TEditText& page, int signCol, int signRow, int to);

} // namespace quorbel

#pragma once
// The router finds every formula block of the page and threads the cells of each block into
// one reading order: a fraction as numerator then denominator, an integral as sign, upper
// limit, lower limit, body, a field in tall square brackets row by row. The scanner walks that
// order; the error marker, partial recalculation and the editing operations ask it for the
// block that holds a cell.

#include <cstdint>
#include <string>
#include <vector>

#include "calc/Errors.h"
#include "worksheet/Edit.h"

namespace quorbel {

struct TCellPos {
    int Col = 0;
    int Row = 0;
    friend bool operator==(const TCellPos&, const TCellPos&) = default;
};

// A reading-order link. Col and Row sit in bytes 2 and 3 as on the page's original layout;
// byte 0 tells whether the entry names a successor at all, so that cell (0, 0) can be both a
// linked cell and the successor of another.
struct TLink {
    uint8_t HasNext = 0;
    uint8_t Spare = 0;
    uint8_t Col = 0;
    uint8_t Row = 0;
};
static_assert(sizeof(TLink) == 4);

// One block as RouteAll found it, for the block dump and the scanner.
struct TRoutedBlock {
    TRect Rect;
    TCellPos Start;
    // Whether BlockRect asked from Start during the scan answers Rect again. Between the routing
    // and the scan only start marks come and go (and the root areas the scanner draws, which
    // it watches itself), so it does when the block was found from its start cell, no other
    // block's start lies inside it, and no block was registered (registering may write a
    // routing byte into an empty cell).
    bool SameFromStart = false;
};

class TRouter final : public IBlockLocator {
public:
    explicit TRouter(TEditText& page);
    TRouter(const TRouter&) = delete;
    TRouter& operator=(const TRouter&) = delete;

    // Clean-up, reset, then find, check and link every block of the page.
    bool RouteAll();

    // The block that holds the cell; false when the cell lies outside the page.
    bool BlockRect(int col, int row, TRect& rect) override;

    // The extent of the formula on one row and whether it continues above or below.
    bool RowSpan(int col, int row, int& left, int& right, bool& extendsUp, bool& extendsDown);

    // Whether the cell lies inside square brackets counted from the left edge of its row.
    bool InBrackets(int col, int row) const;

    // The reading order from its head, for the reading-path display and for tests. A cycle
    // in the links ends the list at the first repeated cell.
    std::vector<TCellPos> ReadingOrder() const;

    bool HasHead() const { return hasHead_; }
    TCellPos Head() const { return head_; }
    // The successor of a linked cell; false at the end of the reading order.
    bool NextLink(int col, int row, TCellPos& next) const {
        const TLink& l = Links[TEditText::Index(col, row)];
        next = {l.Col, l.Row};
        return l.HasNext != 0;
    }

    // Blocks registered for partial recalculation, and those of the previous calculation.
    std::vector<TRect> BlockList;
    std::vector<TRect> PrevBlockList;
    // Reading-order links, column-major like the page.
    std::vector<TLink> Links;
    // 1 for a cell that belongs to no processed block yet. Row by row (MarkIndex), because
    // the search for the next block and the row spans walk along rows.
    std::vector<uint8_t> Marks;
    static int MarkIndex(int col, int row) { return row * PageCols + col; }
    int ScanCol = 0;
    int ScanRow = 0;
    // The blocks of the last RouteAll in the order they were routed.
    std::vector<TRoutedBlock> Blocks;
    // The page's extents as the last RouteAll took them ({0, 0, UsedCol, UsedRow}): nothing
    // lies beyond them, and routing and scanning never write outside them.
    TRect Extent;

    TEditText& Page() { return page_; }
    const TEditText& Page() const { return page_; }

private:
    void CleanUpAndReset();
    bool FindNextMarked(int& col, int& row);
    void VerticalCheck(int col, int row, bool& up, bool& down) const;
    int ScanRight(int from, int row, int space, int right, bool& up, bool& down);
    bool IsRowStop(const TXChar& c, int bracketCol, int row) const;
    bool LinkBlock(int a, int b, int top, int bottom);
    bool LinkFraction(int x, int y, int top, int bottom, int& lastCol);
    bool LinkIntegral(int x, int y, int b, int top, int bottom);
    bool LinkField(int x, int y, int& lastCol);
    int FindMainCell(int x, int top, int bottom);
    bool ColumnClearAround(int x, int y, int top, int bottom) const;
    void Link(int col, int row);

    TEditText& page_;
    bool hasHead_ = false;
    TCellPos head_;
    TCellPos last_;
    // The marked area found by the reset; the search for the next block stays inside it.
    int markEnd_ = 0;
    // The last column and row that hold a link (-1: none); the reset clears only up to them.
    int linkedRight_ = -1;
    int linkedBottom_ = -1;
};

// The blocks of the last RouteAll, one line each: "block L,T..R,B start C,R".
std::string DumpBlocks(const TRouter& router);

// The reading order, one line per block (a line starts at every BlockStart cell): each cell
// as its character followed by its position, "x(0,2) =(1,2)".
std::string DumpReadingOrder(const TRouter& router);

} // namespace quorbel

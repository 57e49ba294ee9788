#pragma once
// Field values drawn as tables: the layout (element texts, decimal alignment, sizes), the
// drawing operations, the "Copy Data" text and the layout of the undocked "Result Table"
// window. The box commands that use them are members of TBoxList (ObjectBoxes.h).

#include <cstdint>
#include <string>
#include <vector>

#include "boxes/BoxDrawing.h"
#include "boxes/ResultFormat.h"
#include "values/Numbers.h"

namespace quorbel {

enum class TTableShape : uint8_t {
    Row,    // a one-dimensional field side by side
    Column, // a one-dimensional field one element under the other
    Grid,   // the innermost two levels of a field of fields
};

struct TTableCell {
    std::string Text; // as formatted; the infinity sign for an undefined element
    int32_t Width = 0;
    int32_t IntWidth = 0;  // the text up to and including the first ".", or text and "."
    int32_t FracWidth = 0; // the rest after the "."
    bool IsText = false;   // a text value, drawn in italics
    bool Undefined = false;
    bool Missing = false; // a short row of a field of fields has no element here
    bool Marker = false;  // stands for the rows or columns that were cut off
};

// What the layout needs besides the field.
struct TTableInput {
    std::string Format; // the box's result format
    TFormatContext Context;
    TObjFont Font;
    int32_t RowHeight = 0; // h
    int32_t ColWidth = 0;  // the page's column width
    bool Column = false;   // a one-dimensional field is drawn as a column
    // A table for the screen is cut to a size a picture can have; the copied text never is.
    bool Cut = true;
};

// Limits of a table picture. Beyond them the table shows its first rows and columns and a
// marker row or column with "...".
constexpr int TableMaxRows = 500;
constexpr int TableMaxCols = 50;
constexpr int TableMaxSide = 16384;                // pixels
constexpr int64_t TableMaxArea = 32 * 1024 * 1024; // pixels
constexpr size_t TableMaxText = 256;               // characters of one element

struct TTableLayout {
    TTableShape Shape = TTableShape::Row;
    int Depth = 1;
    int Rows = 0, Cols = 0;           // drawn, markers included
    int FieldRows = 0, FieldCols = 0; // in the value
    bool Cut = false;
    std::vector<TTableCell> Cells; // Rows x Cols, row by row
    TObjFont Font;
    int32_t RowHeight = 0;
    int32_t ColWidth = 0;
    int32_t Imax = 0, Fmax = 0;
    int32_t Content = 0; // c = Imax + Fmax
    bool AnyPoint = false;
    int32_t Width = 0, Height = 0;
    int32_t ColumnPitch = 0;
    int32_t RowHeaderWidth = 0;
    int32_t SymbolWidth = 0; // of the infinity sign

    const TTableCell& At(int row, int col) const {
        return Cells[static_cast<size_t>(row) * static_cast<size_t>(Cols) +
                     static_cast<size_t>(col)];
    }
};

// Shape, element texts, widths and the size of the table a field makes.
TTableLayout LayoutTable(const TNumber& field, const TTableInput& input, ITextMeasure& measure);

struct TTablePaint {
    uint32_t BackColor = ColorWhite;
    bool Transparent = false;
};

// Fills the picture with the table.
void PaintTable(const TTableLayout& layout, const TTablePaint& paint, TBoxPicture& picture);

// The table as text, rows ended by a carriage return alone; undefined elements read "@".
std::string TableText(const TTableLayout& layout, ITextMeasure& measure);

// The font of the infinity sign drawn in a table of the given font.
TObjFont InfinityFont(const TObjFont& font);

// The undocked "Result Table" window: headers with column and row numbers beside the table
// picture, scroll bars when the picture does not fit.
struct THeaderNumber {
    int32_t Pos = 0;  // x of a column number's left edge, y of a row number's top
    int32_t Left = 0; // x of a row number's left edge (right-aligned)
    std::string Text;
};

struct TUndockTableLayout {
    bool Headers = false;
    TSize Client;
    TPoint PicturePos;
    int32_t HeaderHeight = 0, RowHeaderWidth = 0;
    bool HBar = false, VBar = false;
    int32_t HUnit = 1, VUnit = 1;
    int32_t HMax = 0, VMax = 0;
    int32_t HLarge = 0, VLarge = 0;
    int32_t HSmall = 0, VSmall = 0;
    std::vector<THeaderNumber> ColumnNumbers;
    std::vector<THeaderNumber> RowNumbers;
};

// The client size of a new window: picture and headers, at most half the screen.
TSize UndockTableClientSize(const TTableLayout& layout, TSize picture, TSize screen);
// Bars and header numbers for a client size (a new window, or after the user resized it).
TUndockTableLayout LayoutUndockTable(const TTableLayout& layout, TSize picture, TSize client,
                                     ITextMeasure& measure, const TObjFont& headerFont);

} // namespace quorbel

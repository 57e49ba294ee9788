/*
 * Builds the picture of a field value as a table. LayoutTable formats each shown element with
 * FormatValue, measures it through ITextMeasure and splits widths at the decimal point so columns
 * line up on it. Fields of two or more levels become a grid; others become a column or a row. With
 * Cut set, elements, rows and columns are dropped and "..." marker cells are added until the
 * picture fits the size limits. PaintTable, TableText and the undock functions all read the
 * finished TTableLayout, so they must follow LayoutTable.
 */
#include "boxes/ResultTable.h"

#include <algorithm>
#include <cmath>

namespace quorbel {

namespace {

constexpr const char* MarkerText = "...";

int32_t TextWidth(ITextMeasure& measure, const TObjFont& font, std::string_view text) {
    return measure.TextExtent(font, text).Width;
}

TObjFont ItalicOf(TObjFont font) {
    font.Style |= FS::Italic;
    return font;
}

void MeasureCell(TTableCell& cell, const TObjFont& font, ITextMeasure& measure) {
    if (cell.Missing) return;
    // Undefined elements use the symbol font and text elements italics, and that font measures
    // both halves.
    const TObjFont f = cell.Undefined ? InfinityFont(font) : cell.IsText ? ItalicOf(font) : font;
    cell.Width = TextWidth(measure, f, cell.Text);
    const size_t point = cell.Undefined ? std::string::npos : cell.Text.find('.');
    // With no point, IntWidth adds the width of ".", so the number ends where a point would begin,
    // and FracWidth is 0. For "12.5", IntWidth measures "12." and FracWidth measures "5".
    if (point == std::string::npos) {
        cell.IntWidth = cell.Width + TextWidth(measure, font, ".");
        cell.FracWidth = 0;
        return;
    }
    cell.IntWidth = TextWidth(measure, f, std::string_view(cell.Text).substr(0, point + 1));
    cell.FracWidth = TextWidth(measure, f, std::string_view(cell.Text).substr(point + 1));
}

TTableCell CellOf(const TNumber* e, const TTableInput& input, bool& cut) {
    TTableCell cell;
    if (e == nullptr) {
        cell.Missing = true;
        return cell;
    }
    if (e->Has(nkText)) {
        cell.Text = e->GetText();
        cell.IsText = true;
    } else if (e->Has(nkUndefined)) {
        cell.Text = std::string(1, char(InfinityChar));
        cell.Undefined = true;
    } else {
        cell.Text = FormatValue(*e, input.Format, ValueState().Display.Load(), input.Context);
    }
    // Only with Cut: a text longer than TableMaxText keeps its first TableMaxText characters plus
    // "...", and cut is raised for the whole table.
    if (input.Cut && cell.Text.size() > TableMaxText) {
        cell.Text.resize(TableMaxText);
        cell.Text += MarkerText;
        cut = true;
    }
    return cell;
}

TTableCell MarkerCell() {
    TTableCell cell;
    cell.Text = MarkerText;
    cell.Marker = true;
    return cell;
}

// The innermost two levels of a field of fields: the first element is followed down.
const TNumber& InnerGrid(const TNumber& field) {
    const TNumber* g = &field;
    // Each step takes element 0, so a three-level field shows only its first two-level slice; a
    // null first element stops the descent early.
    while (g->Depth() > 2 && g->Element(0) != nullptr)
        g = g->Element(0);
    return *g;
}

const TNumber* GridElement(const TNumber& grid, int row, int col) {
    const TNumber* r = grid.Element(row);
    if (r == nullptr) return nullptr;
    // A row that is no field acts as a single column: its value at column 0 and nothing beyond.
    if (!r->Has(nkField)) return col == 0 ? r : nullptr;
    return r->Element(col);
}

int GridCols(const TNumber& grid) {
    int cols = 0;
    for (int i = 0; i < grid.Count(); ++i) {
        const TNumber* r = grid.Element(i);
        // Null rows and non-field rows count as one column, and the widest row sets the count.
        cols = std::max(cols, r != nullptr && r->Has(nkField) ? r->Count() : 1);
    }
    return cols;
}

void Extremes(TTableLayout& t) {
    // Imax and Fmax are the widest whole and fractional parts over all present cells, so Content
    // fits any element aligned on its point.
    t.Imax = t.Fmax = 0;
    t.AnyPoint = false;
    for (const TTableCell& c : t.Cells) {
        if (c.Missing) continue;
        t.Imax = std::max(t.Imax, c.IntWidth);
        t.Fmax = std::max(t.Fmax, c.FracWidth);
        if (!c.Undefined && c.Text.find('.') != std::string::npos) t.AnyPoint = true;
    }
    t.Content = t.Imax + t.Fmax;
}

int32_t Round09(int32_t colWidth) {
    // Example: a column width of 100 gives 90.
    return static_cast<int32_t>(std::lround(0.9 * colWidth));
}

void SizeGrid(TTableLayout& t, ITextMeasure& measure) {
    const int32_t h = t.RowHeight;
    // The extra bottom margin grows with row height: 64 gives (64 - 40) / 6 = 4, and any height
    // under 46 gives 0.
    int32_t v = (h - 40) / 6;
    if (v < 1) v = 0;
    t.Height = t.Rows * h + 24 + v;
    // Each column takes Content plus 12. Most of one column width is taken off, and it is given
    // back when any element has a point.
    t.Width = t.Cols * (t.Content + 12) - Round09(t.ColWidth) + 12;
    if (t.AnyPoint) t.Width += Round09(t.ColWidth);
    // Deeper fields get a line below the rows for the depth note, measured in the table font.
    if (t.Depth > 2) {
        t.Height += h;
        t.Width = std::max(t.Width, TextWidth(measure, t.Font, "-dimensional result00"));
    }
}

void LayoutOneDimension(TTableLayout& t, const TNumber& field, const TTableInput& input,
                        ITextMeasure& measure) {
    const int n = field.Count();
    t.FieldRows = t.Shape == TTableShape::Column ? n : 1;
    t.FieldCols = t.Shape == TTableShape::Column ? 1 : n;
    const int limit = t.Shape == TTableShape::Column ? TableMaxRows : TableMaxCols;
    int shown = input.Cut ? std::min(n, limit) : n;
    for (int i = 0; i < shown; ++i) {
        t.Cells.push_back(CellOf(field.Element(i), input, t.Cut));
        MeasureCell(t.Cells.back(), t.Font, measure);
    }
    if (input.Cut) {
        // Rows (or columns) that no picture could hold are left out as well.
        if (t.Shape == TTableShape::Column) {
            // Keeps the rows that fit inside TableMaxSide after 24 of frame, less one for the
            // marker row, and at least one.
            const int fit = std::max(1, (TableMaxSide - 24) / std::max(1, t.RowHeight) - 1);
            if (shown > fit) shown = fit;
        } else {
            int32_t x = 0;
            int fit = 0;
            // Across a row, elements are added while their widths plus column gaps stay within
            // TableMaxSide - 64, and at least one is kept.
            while (fit < shown &&
                   x + t.Cells[size_t(fit)].Width + t.ColWidth <= TableMaxSide - 64) {
                x += t.Cells[size_t(fit)].Width + t.ColWidth;
                ++fit;
            }
            shown = std::max(1, fit);
        }
        shown = std::min(shown, n);
        t.Cells.resize(size_t(shown));
        // The marker is added only when elements were dropped here; truncated texts alone set Cut
        // without one.
        if (shown < n) t.Cut = true;
        if (t.Cut && shown < n) {
            t.Cells.push_back(MarkerCell());
            MeasureCell(t.Cells.back(), t.Font, measure);
        }
    }
    const int count = static_cast<int>(t.Cells.size());
    t.Rows = t.Shape == TTableShape::Column ? count : 1;
    t.Cols = t.Shape == TTableShape::Column ? 1 : count;
    Extremes(t);
    if (t.Shape == TTableShape::Column) {
        // A column is its content plus 12 on each side; a row has no frame and is one row high.
        t.Width = t.Imax + t.Fmax + 24;
        t.Height = count * t.RowHeight + 24;
    } else {
        t.Width = 0;
        for (const TTableCell& c : t.Cells)
            t.Width += c.Width + t.ColWidth;
        t.Height = t.RowHeight;
    }
}

void LayoutGrid(TTableLayout& t, const TNumber& field, const TTableInput& input,
                ITextMeasure& measure) {
    const TNumber& grid = InnerGrid(field);
    t.FieldRows = grid.Count();
    t.FieldCols = GridCols(grid);
    int rows = t.FieldRows, cols = t.FieldCols;
    // Cut first limits the counts, so cells are built and measured only for those.
    if (input.Cut) {
        rows = std::min(rows, TableMaxRows);
        cols = std::min(cols, TableMaxCols);
    }
    auto build = [&](int r, int c) {
        t.Rows = r;
        t.Cols = c;
        t.Cells.clear();
        for (int i = 0; i < r; ++i)
            for (int j = 0; j < c; ++j) {
                t.Cells.push_back(CellOf(GridElement(grid, i, j), input, t.Cut));
                MeasureCell(t.Cells.back(), t.Font, measure);
            }
        Extremes(t);
        SizeGrid(t, measure);
    };
    build(rows, cols);
    if (!input.Cut) return;
    // Nothing was dropped and the picture fits, so the full build stands.
    if (rows == t.FieldRows && cols == t.FieldCols && t.Width <= TableMaxSide &&
        t.Height <= TableMaxSide && int64_t(t.Width) * t.Height <= TableMaxArea)
        return;

    // Keep as many rows and columns as a picture within the limits holds, and a marker row
    // or column for the rest.
    const std::vector<TTableCell> all = std::move(t.Cells);
    // The stride of the cells in all, which keep copies from by row and column.
    const int allCols = cols;
    // Lays out fitRows by fitCols cells taken from all, plus a marker column or row when columns
    // or rows were dropped. The marker row has "..." only in its first cell and missing cells
    // elsewhere, and their crossing belongs to the marker column.
    auto keep = [&](int fitRows, int fitCols) {
        const bool cutRows = fitRows < t.FieldRows;
        const bool cutCols = fitCols < t.FieldCols;
        t.Rows = fitRows + (cutRows ? 1 : 0);
        t.Cols = fitCols + (cutCols ? 1 : 0);
        t.Cells.clear();
        t.Cells.reserve(size_t(t.Rows) * size_t(t.Cols));
        for (int i = 0; i < t.Rows; ++i)
            for (int j = 0; j < t.Cols; ++j) {
                if (cutCols && j == fitCols) {
                    t.Cells.push_back(MarkerCell());
                } else if (cutRows && i == fitRows) {
                    TTableCell c = j == 0 ? MarkerCell() : TTableCell{};
                    c.Missing = j != 0;
                    t.Cells.push_back(std::move(c));
                } else {
                    // Copied cells keep their measures; only new marker cells are measured.
                    t.Cells.push_back(all[size_t(i) * size_t(allCols) + size_t(j)]);
                    continue;
                }
                MeasureCell(t.Cells.back(), t.Font, measure);
            }
        t.Cut = t.Cut || cutRows || cutCols;
        Extremes(t);
        SizeGrid(t, measure);
    };
    int fitRows = rows, fitCols = cols;
    // Each try shrinks the counts in proportion to the overshoot, less one for the marker, so 50
    // columns at four times the usable width become 50 / 4 - 1 = 11. The area test takes two rows
    // off instead, so 100 rows at twice the area become 48. After 16 tries the last layout stays,
    // and LayoutTable clamps its size.
    for (int attempt = 0; attempt < 16; ++attempt) {
        keep(fitRows, fitCols);
        const int64_t area = int64_t(t.Width) * t.Height;
        if (t.Width <= TableMaxSide && t.Height <= TableMaxSide && area <= TableMaxArea) return;
        if (t.Width > TableMaxSide && fitCols > 1)
            fitCols = std::max(1, int(int64_t(fitCols) * (TableMaxSide - 64) / t.Width) - 1);
        if (t.Height > TableMaxSide && fitRows > 1)
            fitRows = std::max(1, int(int64_t(fitRows) * (TableMaxSide - 64) / t.Height) - 1);
        if (area > TableMaxArea && fitRows > 1)
            fitRows = std::max(1, int(double(fitRows) * double(TableMaxArea) / double(area)) - 2);
    }
}

} // namespace

TObjFont InfinityFont(const TObjFont& font) {
    TObjFont f = font;
    f.Name = "SYMBOL";
    f.Charset = SymbolCharset;
    // A 16-point font gives 14.
    f.Size = font.Size * 7 / 8;
    return f;
}

TTableLayout LayoutTable(const TNumber& field, const TTableInput& input, ITextMeasure& measure) {
    TTableLayout t;
    t.Font = input.Font;
    t.RowHeight = input.RowHeight;
    t.ColWidth = input.ColWidth;
    t.Depth = field.Depth();
    t.SymbolWidth =
        TextWidth(measure, InfinityFont(input.Font), std::string(1, char(InfinityChar)));
    if (t.Depth >= 2) {
        t.Shape = TTableShape::Grid;
        LayoutGrid(t, field, input, measure);
    } else {
        t.Shape = input.Column ? TTableShape::Column : TTableShape::Row;
        LayoutOneDimension(t, field, input, measure);
    }
    // Only a cut table is clamped; an uncut picture keeps its full size.
    if (input.Cut) {
        t.Width = std::min(t.Width, TableMaxSide);
        t.Height = std::min(t.Height, TableMaxSide);
    }
    // At least one pixel each way, even for an empty field.
    t.Width = std::max(t.Width, 1);
    t.Height = std::max(t.Height, 1);
    // The same pitch SizeGrid and PaintTable use for grid columns.
    t.ColumnPitch = t.Content + 12;
    // Wide enough for the largest row number plus 16.
    t.RowHeaderWidth = TextWidth(measure, t.Font, std::to_string(std::max(t.Rows, 1))) + 16;
    return t;
}

namespace {

// One element with its point at x0 + Imax; the caller places undefined elements.
void PaintCell(const TTableLayout& t, const TTableCell& c, int32_t x0, int32_t y,
               TBoxPicture& picture) {
    if (c.Missing) return;
    const TObjFont font = c.IsText ? ItalicOf(t.Font) : t.Font;
    const size_t point = c.Text.find('.');
    // The point, or the place where a point would stand, falls at x0 + Imax: an integer ends a
    // point's width before it, and a fraction starts on it.
    const int32_t x = x0 + t.Imax - c.IntWidth;
    if (point == std::string::npos) {
        picture.Text(x, y, c.Text, font);
        return;
    }
    picture.Text(x, y, std::string_view(c.Text).substr(0, point + 1), font);
    if (point + 1 < c.Text.size())
        picture.Text(x0 + t.Imax, y, std::string_view(c.Text).substr(point + 1), font);
}

} // namespace

void PaintTable(const TTableLayout& t, const TTablePaint& paint, TBoxPicture& picture) {
    picture.Reset(t.Width, t.Height);
    picture.Fill({0, 0, t.Width, t.Height}, paint.BackColor);
    const int32_t h = t.RowHeight;
    switch (t.Shape) {
    case TTableShape::Column: {
        picture.Rectangle({8, 8, t.Width - 8, t.Height - 8}, ColorBlue, ColorWhite);
        int32_t y = 12;
        for (const TTableCell& c : t.Cells) {
            // The infinity sign stands a little higher than the digits around it.
            if (c.Undefined)
                picture.Text(12 + t.Imax - c.IntWidth, y - 2, c.Text, InfinityFont(t.Font));
            else
                PaintCell(t, c, 12, y, picture);
            y += h;
        }
        break;
    }
    case TTableShape::Row: {
        int32_t x = 12;
        for (const TTableCell& c : t.Cells) {
            // A row writes each element at its left edge, with no point alignment.
            if (c.Undefined)
                picture.Text(x, -2, c.Text, InfinityFont(t.Font));
            else
                picture.Text(x, 0, c.Text, c.IsText ? ItalicOf(t.Font) : t.Font);
            x += c.Width + t.ColWidth;
        }
        break;
    }
    case TTableShape::Grid: {
        picture.Rectangle({8, 8, t.Width - 8, t.Height - 8}, ColorBlue, ColorWhite);
        const int32_t pitch = t.Content + 12;
        int32_t y = 12;
        for (int i = 0; i < t.Rows; ++i) {
            // With more than four rows and no transparency, every second row gets a light yellow
            // band.
            if (!paint.Transparent && t.Rows > 4 && i % 2 == 1)
                picture.Fill({12, y, t.Width - 12, y + h}, ColorLightYellow);
            for (int j = 0; j < t.Cols; ++j) {
                const TTableCell& c = t.At(i, j);
                const int32_t x0 = 12 + j * pitch;
                // An undefined element stands two symbol widths left of the point column.
                if (c.Undefined)
                    picture.Text(x0 + t.Imax - 2 * t.SymbolWidth, y - 2, c.Text,
                                 InfinityFont(t.Font));
                else
                    PaintCell(t, c, x0, y, picture);
            }
            y += h;
        }
        // The depth note goes below the last row in a small font.
        if (t.Depth > 2) {
            TObjFont small = t.Font;
            small.Size = 8;
            picture.Text(12, y, std::to_string(t.Depth) + "-dimensional result", small);
        }
        break;
    }
    }
}

std::string TableText(const TTableLayout& t, ITextMeasure& measure) {
    // Pixel offsets become spaces at the width of "X", which is at least 1: Imax 60, IntWidth 24
    // and an "X" of 12 give 3 leading spaces.
    const int32_t wx = std::max<int32_t>(1, TextWidth(measure, t.Font, "X"));
    // Undefined elements are written as "@".
    auto textOf = [](const TTableCell& c) { return c.Undefined ? std::string("@") : c.Text; };
    auto lead = [&](const TTableCell& c) {
        return std::string(size_t(std::max<int32_t>(0, (t.Imax - c.IntWidth) / wx)), ' ');
    };
    std::string out;
    switch (t.Shape) {
    case TTableShape::Column:
        for (const TTableCell& c : t.Cells)
            out += lead(c) + textOf(c) + "\r";
        break;
    case TTableShape::Row:
        for (size_t i = 0; i < t.Cells.size(); ++i) {
            if (i > 0) out += ' ';
            out += textOf(t.Cells[i]);
        }
        break;
    case TTableShape::Grid: {
        // Each grid cell is padded to the content width in characters plus one. Each cell gets at
        // least one trailing space, and missing cells are blank.
        const size_t columnChars = size_t((t.Content + wx) / wx);
        for (int i = 0; i < t.Rows; ++i) {
            for (int j = 0; j < t.Cols; ++j) {
                const TTableCell& c = t.At(i, j);
                std::string cell = c.Missing ? std::string() : lead(c) + textOf(c);
                cell += ' ';
                if (cell.size() < columnChars) cell.append(columnChars - cell.size(), ' ');
                out += cell;
            }
            out += "\r";
        }
        break;
    }
    }
    return out;
}

TSize UndockTableClientSize(const TTableLayout& t, TSize picture, TSize screen) {
    // Only column and grid tables have headers; the window is limited to half the screen each way.
    const bool headers = t.Shape != TTableShape::Row;
    const int32_t hw = headers ? t.RowHeaderWidth : 0;
    const int32_t hh = headers ? t.RowHeight : 0;
    return {std::min(picture.Width + hw, screen.Width / 2),
            std::min(picture.Height + hh, screen.Height / 2)};
}

TUndockTableLayout LayoutUndockTable(const TTableLayout& t, TSize picture, TSize client,
                                     ITextMeasure& measure, const TObjFont& headerFont) {
    TUndockTableLayout u;
    u.Headers = t.Shape != TTableShape::Row;
    u.Client = client;
    u.RowHeaderWidth = u.Headers ? t.RowHeaderWidth : 0;
    u.HeaderHeight = u.Headers ? t.RowHeight : 0;
    u.PicturePos = {u.RowHeaderWidth, u.HeaderHeight};
    u.HBar = picture.Width > client.Width - u.RowHeaderWidth;
    u.VBar = picture.Height > client.Height - u.HeaderHeight;
    // The unit keeps the scroll range under 32767, so a 70000-pixel picture scrolls in units of 3.
    u.HUnit = picture.Width / 32767 + 1;
    u.VUnit = picture.Height / 32767 + 1;
    if (u.HBar) {
        // The range covers the part hidden behind the client area, plus the header and 16 for the
        // other bar when there is one. A page is one client width and a step a twentieth of it.
        u.HMax = (picture.Width - client.Width + (u.VBar ? 16 : 0) + u.RowHeaderWidth) / u.HUnit;
        u.HLarge = client.Width / u.HUnit;
        u.HSmall = u.HLarge / 20;
    }
    if (u.VBar) {
        u.VMax = (picture.Height - client.Height + (u.HBar ? 16 : 0) + u.HeaderHeight) / u.VUnit;
        u.VLarge = client.Height / u.VUnit;
        u.VSmall = u.VLarge / 20;
    }
    if (!u.Headers) return u;

    // Column numbers centred over their columns; one that would touch the previous is left out.
    int32_t lastRight = -1;
    for (int j = 0; j < t.Cols; ++j) {
        const std::string text = std::to_string(j + 1);
        const int32_t w = measure.TextExtent(headerFont, text).Width;
        // The centre of column j is Content / 2 + 8 + j * ColumnPitch.
        const int32_t centre = t.Content / 2 + 8 + j * t.ColumnPitch;
        const int32_t left = centre - w / 2;
        if (left <= lastRight) continue;
        u.ColumnNumbers.push_back({left, left, text});
        lastRight = left + w;
    }
    for (int i = 0; i < t.Rows; ++i) {
        const int32_t y = 12 + i * t.RowHeight;
        // Row numbers stop at the first row not wholly inside the picture and are right-aligned 8
        // pixels inside the header.
        if (y + t.RowHeight > picture.Height) break;
        const std::string text = std::to_string(i + 1);
        const int32_t w = measure.TextExtent(headerFont, text).Width;
        u.RowNumbers.push_back({y, u.RowHeaderWidth - 8 - w, text});
    }
    return u;
}

} // namespace quorbel

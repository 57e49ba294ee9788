/*
 * Converts a worksheet page to and from a text form: a grid of page rows whose characters spell
 * the cells, followed by "@@ " sections. The sections are the masks (script, esc, result, remark,
 * unlocked), the root areas, byte-exact stated cells, settings, and named text pages of the kinds
 * in PageKinds. Reading goes from TReader, which splits lines and parses rows and sections into a
 * TPageForm and checks every cell, to ReadPageText, which resets the page and lays the form on it
 * with LayPage. Writing encodes each cell to its nearest spelling and lays that form on a fresh
 * page. Every cell whose bytes differ between the two pages is written to @@ cells, so the text
 * reads back to the same page.
 */
#include "worksheet/PageText.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <memory>

#include "worksheet/CharMap.h"

namespace quorbel {

namespace {

// A plain blank in a page row means an empty cell (Ch 0), so a cell that really holds 0x20 needs a
// visible sign of its own.
constexpr char32_t BlankCellChar = U'\u2423';  // a cell holding the character 0x20
// Decodes to Ch 0. CheckCells accepts it only where a @@ cells line with cell= gives the real
// bytes, which LayPage puts in last.
constexpr char32_t StatedCellChar = U'\uFFFD'; // a cell whose bytes @@ cells gives
// Either spelling reads as a BarChar cell with SymbolFont and FractionBar set.
constexpr char32_t BarCellChar = U'\u2500';
constexpr char32_t BarCellAlias = U'\u23AF';
// ReadRoots insists on this glyph at a root's cell, and WriteRegion collects roots only at cells
// whose spelling came out as this glyph.
constexpr char32_t RootSignChar = U'\u221A';

// The kinds of page sections: program pages, data sheets and PHP scripts, each a text.
const char* const PageKinds[] = {"program", "data", "php"};

// How one cell is spelled: its character in the page rows and its marks in the mask sections.
struct TCellForm {
    // A blank glyph with no marks is an empty cell; LayPage skips such cells.
    char32_t Glyph = U' ';
    char Script = ' '; // '^' raised, '_' lowered: the glyph is taken as written
    char Esc = ' ';    // 's' EscShown, 'w' EscWord and EscShown
    // Result, Remark and Unlocked come from '#' marks in the masks of those names.
    bool Result = false;
    bool Remark = false;
    bool Unlocked = false;
};

// Bits of the marks plane. HasRoot is set by a @@ roots line, HasStated by any @@ cells line, and
// HasStatedCell only when that line carries cell=. A second line for the same cell is refused
// through them.
enum : uint8_t { HasRoot = 1, HasStated = 2, HasStatedCell = 4 };

// A root sign at Col,Row, with level 1-7, spanning rows Top..Bottom, and an overline on row Top
// from Col+1 through Right.
struct TRootLine {
    int Col = 0, Row = 0, Level = 0, Top = 0, Bottom = 0, Right = 0;
};

// Bytes written back exactly as given after everything else is laid; HasCell and HasOver say which
// plane is replaced.
struct TStatedCell {
    int Col = 0, Row = 0;
    bool HasCell = false, HasOver = false;
    TXChar Cell;
    TXOverlay Over;
};

// Everything a page text file says about the page, before it is laid onto the page.
struct TPageForm {
    // Indexed the way TEditText indexes its planes. Grown widens the vector to whole columns up to
    // the column asked for.
    std::vector<TCellForm> Cells;
    std::vector<TRootLine> Roots;
    std::vector<TStatedCell> Stated;
    // Set only by "Page Lock" in @@ settings; other settings go to the extras.
    bool PageLocked = false;
    // Columns and rows from the top left that may hold a spelled cell; every cell outside is
    // blank, so the passes over the form stop here.
    int Cols = 0, Rows = 0;

    // Widens the extent to include a cell: a cell at col 4, row 2 makes Cols at least 5 and Rows
    // at least 3.
    void Extend(int col, int row) {
        Cols = std::max(Cols, col + 1);
        Rows = std::max(Rows, row + 1);
    }
    // The planes hold whole columns, as many as a cell written so far needs: a form of a small
    // page stays small. A cell beyond them is blank, with no marks.
    TCellForm& At(int col, int row) { return Grown(Cells, col)[TEditText::Index(col, row)]; }
    // Never grows the planes: an index beyond them gives a shared blank form, so the const passes
    // stay read-only.
    const TCellForm& At(int col, int row) const {
        static const TCellForm blank;
        const size_t i = size_t(TEditText::Index(col, row));
        return i < Cells.size() ? Cells[i] : blank;
    }
    // Which lines of @@ roots and @@ cells name a cell.
    uint8_t& Marks(int col, int row) { return Grown(marks_, col)[TEditText::Index(col, row)]; }
    // Same as the const At: past the plane there are no marks.
    uint8_t Marks(int col, int row) const {
        const size_t i = size_t(TEditText::Index(col, row));
        return i < marks_.size() ? marks_[i] : 0;
    }

private:
    // Col 3 gives a size of 4 * PageRows. A plane only ever grows, so references handed out
    // earlier for lower columns see the same cells after a resize adds columns.
    template <class T> static std::vector<T>& Grown(std::vector<T>& plane, int col) {
        const size_t size = size_t(col + 1) * size_t(PageRows);
        if (plane.size() < size) plane.resize(size);
        return plane;
    }
    // Kept apart from Cells so the marks of @@ roots and @@ cells never show up in the spelling.
    std::vector<uint8_t> marks_;
};

// ---------------------------------------------------------------------------------------------
// UTF-8

// 1-based character column of a byte offset in a line.
int CharColumn(std::string_view line, size_t byteOffset) {
    // Counts every byte that is not a UTF-8 continuation byte (10xxxxxx). For "é=" (C3 A9 3D) and
    // byte offset 2, only C3 counts, giving column 2. Used for error columns only.
    int col = 1;
    for (size_t i = 0; i < byteOffset && i < line.size(); ++i)
        if ((uint8_t(line[i]) & 0xC0) != 0x80) ++col;
    return col;
}

// ---------------------------------------------------------------------------------------------
// Cells and their spelling

bool IsTallPiece(uint8_t ch) {
    // Symbol-font cells in these byte ranges get TallMiddle or TallEnd in DecodeCell.
    return (ch >= 0xE6 && ch <= 0xEE) || (ch >= 0xF3 && ch <= 0xFE);
}

// Among the tall pieces, these take TallMiddle; every other one takes TallEnd.
bool IsTallMiddle(uint8_t ch) {
    switch (ch) {
    case 0xE7:
    case 0xEA:
    case 0xED:
    case 0xF4:
    case 0xF7:
    case 0xFA:
    case 0xFD:
        return true;
    default:
        return false;
    }
}

// C0 controls, DEL and the C1 range 0x7F..0x9F; none of these may stand in a page row.
bool IsControl(char32_t u) {
    return u < 0x20 || (u >= 0x7F && u < 0xA0);
}

// The cell a spelling stands for (before bar flags, root cover and @@ cells); false when the
// glyph stands for no cell.
bool DecodeCell(const TCellForm& f, TXChar& c, TXOverlay& o) {
    // Both planes start zeroed, so only what the spelling says is set.
    c = {};
    o = {};
    uint32_t flags = 0;
    const char32_t g = f.Glyph;
    // An empty glyph and the stated-cell glyph both give Ch 0; a stated cell's bytes replace this
    // later in LayPage.
    if (g == U' ' || g == StatedCellChar) {
        c.Ch = 0;
    } else if (g == BlankCellChar) {
        c.Ch = 0x20;
    } else if (g == BarCellChar || g == BarCellAlias) {
        c.Ch = BarChar;
        flags |= XF::SymbolFont | XF::FractionBar;
    } else {
        // A raised or lowered glyph form is taken as its base character plus a script flag, but
        // only when no script mark is written. With '^' or '_' the glyph is looked up as written.
        bool superscript = false, symbolFont = false;
        if (f.Script == ' ' && FromScriptForm(g, c.Ch, superscript)) {
            flags |= superscript ? XF::Superscript : XF::Subscript;
        } else if (UnicodeToCell(g, c.Ch, symbolFont)) {
            if (symbolFont) {
                flags |= XF::SymbolFont;
                if (IsTallPiece(c.Ch)) flags |= IsTallMiddle(c.Ch) ? XF::TallMiddle : XF::TallEnd;
            }
        } else {
            // CheckCells turns this into "no cell character for this character" at the cell's line
            // and column.
            return false;
        }
    }
    // An explicit mark adds its flag on top of the glyph's own flags.
    if (f.Script == '^')
        flags |= XF::Superscript;
    else if (f.Script == '_')
        flags |= XF::Subscript;
    if (f.Esc == 's')
        flags |= XF::EscShown;
    else if (f.Esc == 'w')
        flags |= XF::EscShown | XF::EscWord;
    // Result and Remark go to the cell plane.
    if (f.Result) flags |= XF::Result;
    if (f.Remark) flags |= XF::Remark;
    c.SetFlags(flags);
    // Lock state is the only overlay byte a spelling carries; the rest of the overlay comes from
    // roots, the recomputes and stated cells.
    if (f.Unlocked) o.LockFlags = LockUnlocked;
    return true;
}

// The nearest spelling of a cell; whatever it does not reproduce goes to @@ cells.
TCellForm EncodeCell(const TXChar& c, const TXOverlay& o) {
    // Most of a page is empty cells: one word test answers for them.
    if (c.IsZero() && (o.LockFlags & LockUnlocked) == 0) return {};
    // Only Result, Remark, EscShown/EscWord, Super/Subscript and the unlock bit are spelled. Any
    // other flag makes the laid page differ, and the cell is then stated.
    TCellForm f;
    f.Result = c.Has(XF::Result);
    f.Remark = c.Has(XF::Remark);
    f.Unlocked = (o.LockFlags & LockUnlocked) != 0;
    if (c.Has(XF::EscShown)) f.Esc = c.Has(XF::EscWord) ? 'w' : 's';
    const bool sup = c.Has(XF::Superscript), sub = c.Has(XF::Subscript);
    const char mark = sup ? '^' : sub ? '_' : ' ';
    // An empty cell can still carry marks: a Ch 0 cell marked Result keeps a blank glyph and gets
    // '#' in @@ result.
    if (c.Ch == 0) {
        f.Script = mark;
        return f;
    }
    // Spelled with the blank sign so the reader does not take it for an empty cell.
    if (c.Ch == 0x20) {
        f.Glyph = BlankCellChar;
        f.Script = mark;
        return f;
    }
    const bool symbolFont = c.Has(XF::SymbolFont);
    // Only a cell with exactly one of the two script flags can use a script form. A cell with both
    // gets mark '^', reads back with Superscript alone, differs from the page, and is stated.
    if (sup != sub && !symbolFont) {
        if (const char32_t form = ScriptForm(c.Ch, sup)) {
            f.Glyph = form;
            return f;
        }
    }
    // A character the page rows cannot show as itself gets the stated-cell glyph, which reads back
    // as Ch 0, so the comparison in WriteRegion states it. For example, a cell mapping to the
    // blank sign would otherwise read back as 0x20.
    const char32_t u = CellToUnicode(c.Ch, symbolFont);
    f.Glyph = (IsControl(u) || u == 0xFFFD || u == BlankCellChar) ? StatedCellChar : u;
    f.Script = mark;
    return f;
}

// Lays a page form onto a reset page: cells, roots, bar flags and cover, then stated cells.
// Only the form's extent is visited: the rest of a reset page is zero already.
void LayPage(const TPageForm& form, TEditText& page) {
    // Goes over only the form's extent; page.Reset has zeroed the rest.
    for (int col = 0; col < form.Cols; ++col)
        for (int row = 0; row < form.Rows; ++row) {
            const TCellForm& f = form.At(col, row);
            // An empty cell, the most common by far, decodes to zero in both planes.
            if (f.Glyph == U' ' && f.Script == ' ' && f.Esc == ' ' && !f.Result && !f.Remark &&
                !f.Unlocked)
                continue;
            // On the read path, CheckCells has already made sure every cell in the extent decodes.
            DecodeCell(f, page.Cell(col, row), page.Over(col, row));
        }
    // The sign cell gets the level, its rows and bit 0 of OverlineMask. The top and bottom rows of
    // its column record the sign's row as anchor. Row Top gets bit 1<<Level from Col+1 through
    // Right; for example, level 2 with Col 5 and Right 8 sets bit 4 on columns 6, 7 and 8.
    for (const TRootLine& r : form.Roots) {
        TXOverlay& sign = page.Over(r.Col, r.Row);
        sign.RootLevel = uint8_t(r.Level);
        sign.RootTop = uint8_t(r.Top);
        sign.RootBottom = uint8_t(r.Bottom);
        sign.OverlineMask |= 1;
        page.Over(r.Col, r.Top).RootAnchorRow = uint8_t(r.Row);
        page.Over(r.Col, r.Bottom).RootAnchorRow = uint8_t(r.Row);
        for (int c = r.Col + 1; c <= r.Right; ++c)
            page.Over(c, r.Top).OverlineMask |= uint8_t(1u << r.Level);
    }
    // Bar flags go on cells and root signs stand on cells of the form, so the extent is all
    // that needs recomputing; the cover a root spreads is set wherever its area reaches.
    if (form.Cols > 0) {
        // Guarded by Cols > 0 so an empty form never gives a rectangle with Right of -1.
        const TRect extent{0, 0, form.Cols - 1, form.Rows - 1};
        page.RecomputeBarFlags(extent);
        page.RecomputeRootCover(extent);
    }
    // Laid last, so stated bytes override what decoding, roots, bar flags and cover set on those
    // cells.
    for (const TStatedCell& s : form.Stated) {
        if (s.HasCell) page.Cell(s.Col, s.Row) = s.Cell;
        if (s.HasOver) page.Over(s.Col, s.Row) = s.Over;
    }
    // Taken from the form, so a page read without settings is unlocked.
    page.PageLocked = form.PageLocked;
    // UsedCol and UsedRow follow what actually ended up on the page, stated cells included.
    const TRect used = page.UsedExtent();
    page.UsedCol = used.Right;
    page.UsedRow = used.Bottom;
}

// ---------------------------------------------------------------------------------------------
// Reader

class TReader {
public:
    // Lines are views into text, so the text must outlive the reader.
    TReader(std::string_view text, TPageExtras& extras) : text_(text), extras_(extras) {}

    bool Read(TPageForm& form);
    // Filled by Fail with the 1-based line, the character column and the message.
    TPageTextError Error;

private:
    // Number is 1-based and kept with the line, so errors point into the original text.
    struct TLine {
        std::string_view Text;
        int Number;
    };

    // Always returns false, so each parser can write return Fail(...).
    bool Fail(int line, int column, std::string message) {
        Error = {line, column, std::move(message)};
        return false;
    }

    void SplitLines();
    // Needs the blank after "@@": an escaped "@@@" line is not a header.
    bool IsHeader(const TLine& l) const { return l.Text.substr(0, 3) == "@@ "; }
    // An escaped line gives its text without the extra "@"; offset is the characters dropped.
    bool Unescape(const TLine& l, std::string_view& text, int& offset);

    bool ReadPageRows(size_t& i, TPageForm& form);
    bool ReadMask(size_t& i, const std::string& name, TPageForm& form);
    bool ReadRoots(size_t& i, TPageForm& form);
    bool ReadStatedCells(size_t& i, TPageForm& form);
    bool ReadSettings(size_t& i, TPageForm& form);
    bool ReadTextPage(size_t& i, const std::string& kind, const std::string& name);
    bool CheckCells(const TPageForm& form);

    // rowOffset_ is 1 for an escaped row, which shifts every reported column of that row by one.
    // rowLine_ gives each row's text line for CheckCells.
    std::string_view text_;
    TPageExtras& extras_;
    std::vector<TLine> lines_;
    // Keys of the sections read so far; text pages are keyed by kind and name.
    std::vector<std::string> seen_;
    int rowOffset_[PageRows] = {}; // characters before the first cell of each page row
    int rowLine_[PageRows] = {};
};

void TReader::SplitLines() {
    // Empty text gives no lines. A final '\n' adds no empty last line, because the loop stops at
    // the end of the text.
    size_t start = 0;
    int number = 1;
    while (start < text_.size()) {
        size_t end = text_.find('\n', start);
        const size_t next = end == std::string_view::npos ? text_.size() : end + 1;
        if (end == std::string_view::npos) end = text_.size();
        std::string_view line = text_.substr(start, end - start);
        // A '\r' is dropped only before a '\n': "a\r\nb\r" gives "a" and "b\r".
        if (!line.empty() && line.back() == '\r' && end < text_.size()) line.remove_suffix(1);
        lines_.push_back({line, number++});
        start = next;
    }
}

// Lines starting with one '@' pass unchanged. "@@@x" becomes "@@x" with offset 1, and any other
// "@@" start is an error, since headers never reach here.
bool TReader::Unescape(const TLine& l, std::string_view& text, int& offset) {
    text = l.Text;
    offset = 0;
    if (text.substr(0, 2) != "@@") return true;
    if (text.substr(0, 3) == "@@@") {
        text.remove_prefix(1);
        offset = 1;
        return true;
    }
    return Fail(l.Number, 1,
                "a line starting with \"@@\" must be a section header (\"@@ \") or escaped as "
                "\"@@@\"");
}

/* pagerows -> { row } ; row -> cellchar { cellchar } */
bool TReader::ReadPageRows(size_t& i, TPageForm& form) {
    // Reused across rows.
    std::u32string chars;
    int row = 0;
    for (; i < lines_.size() && !IsHeader(lines_[i]); ++i, ++row) {
        const TLine& l = lines_[i];
        // PageRows limits the number of page rows.
        if (row >= PageRows) return Fail(l.Number, 1, "more than 256 page rows");
        std::string_view text;
        int offset = 0;
        if (!Unescape(l, text, offset)) return false;
        int bad = 0;
        if (!DecodeUtf8(text, chars, bad)) return Fail(l.Number, offset + bad + 1, "invalid UTF-8");
        // Recorded before the cells, so CheckCells can later place its errors in this row.
        rowOffset_[row] = offset;
        rowLine_[row] = l.Number;
        for (size_t col = 0; col < chars.size(); ++col) {
            const int column = offset + int(col) + 1;
            // Checked per character, so the error names the first column past the limit.
            if (col >= size_t(PageCols))
                return Fail(l.Number, column, "page row longer than 256 cells");
            if (IsControl(chars[col]))
                return Fail(l.Number, column,
                            chars[col] == U'\t' ? "tab in a page row (write blanks)"
                                                : "control character in a page row");
            // Only the glyph comes from the row; the masks fill in the marks later.
            form.At(int(col), row).Glyph = chars[col];
        }
        // An empty line still counts as a row but does not widen the extent.
        if (!chars.empty()) form.Extend(int(chars.size()) - 1, row);
    }
    return true;
}

/* mask -> { maskline } ; maskline -> { blank | mark } */
bool TReader::ReadMask(size_t& i, const std::string& name, TPageForm& form) {
    // script takes '^' and '_', esc takes 's' and 'w', and the result, remark and unlocked masks
    // take '#'.
    std::string_view marks = "#";
    if (name == "script")
        marks = "^_";
    else if (name == "esc")
        marks = "sw";
    std::u32string chars;
    int row = 0;
    for (; i < lines_.size() && !IsHeader(lines_[i]); ++i, ++row) {
        const TLine& l = lines_[i];
        // Mask lines are not unescaped: an '@' is no mark, so a line starting with it fails as an
        // unknown mark.
        if (row >= PageRows) return Fail(l.Number, 1, "more than 256 rows in @@ " + name);
        int bad = 0;
        if (!DecodeUtf8(l.Text, chars, bad)) return Fail(l.Number, bad + 1, "invalid UTF-8");
        for (size_t col = 0; col < chars.size(); ++col) {
            const char32_t u = chars[col];
            // Blanks are skipped before the length check, so trailing blanks past the last page
            // column are allowed.
            if (u == U' ') continue;
            const int column = int(col) + 1;
            if (col >= size_t(PageCols))
                return Fail(l.Number, column, "mask row longer than 256 cells");
            // Non-ASCII is refused before the char cast, so no wide character can be cut down into
            // a valid mark.
            if (u >= 0x80 || marks.find(char(u)) == std::string_view::npos)
                return Fail(l.Number, column,
                            "unknown mark in @@ " + name + " (use \"" + std::string(marks) +
                                "\" or a blank)");
            // A mark may fall on a cell that is blank in the page rows; that cell then joins the
            // extent.
            TCellForm& f = form.At(int(col), row);
            form.Extend(int(col), row);
            // Read dispatches only the five mask names here, so the final else is the unlocked
            // mask.
            if (name == "script")
                f.Script = char(u);
            else if (name == "esc")
                f.Esc = char(u);
            else if (name == "result")
                f.Result = true;
            else if (name == "remark")
                f.Remark = true;
            else
                f.Unlocked = true;
        }
    }
    return true;
}

// Reads an unsigned decimal number at pos; false when there is none or it exceeds max.
bool ParseNumber(std::string_view s, size_t& pos, int max, int& value) {
    // Digits only, with no sign. Leading zeros are allowed ("007" is 7). The limit is checked per
    // digit: "300" with max 255 fails at 300 without reading further.
    const size_t start = pos;
    value = 0;
    while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') {
        value = value * 10 + (s[pos] - '0');
        if (value > max) return false;
        ++pos;
    }
    return pos > start;
}

// Consumes the literal only on an exact match; otherwise pos stays where it was.
bool Expect(std::string_view s, size_t& pos, std::string_view what) {
    if (s.substr(pos, what.size()) != what) return false;
    pos += what.size();
    return true;
}

// Exactly two hex digits per byte, upper or lower case: "0A1f" with count 2 gives 0x0A and 0x1F.
// The end-pointer check refuses a digit pair that is only half a number.
bool ParseHexBytes(std::string_view s, size_t& pos, int count, uint8_t* out) {
    for (int k = 0; k < count; ++k) {
        if (pos + 2 > s.size()) return false;
        unsigned v = 0;
        auto [p, ec] = std::from_chars(s.data() + pos, s.data() + pos + 2, v, 16);
        if (ec != std::errc() || p != s.data() + pos + 2) return false;
        out[k] = uint8_t(v);
        pos += 2;
    }
    return true;
}

/* rootline -> col ',' row ' level=' L ' rows=' top '-' bottom ' right=' col */
bool TReader::ReadRoots(size_t& i, TPageForm& form) {
    // Example line: "4,2 level=1 rows=1-3 right=9".
    for (; i < lines_.size() && !IsHeader(lines_[i]); ++i) {
        const TLine& l = lines_[i];
        const std::string_view s = l.Text;
        TRootLine r;
        size_t pos = 0;
        // Reports at the character column where parsing stopped.
        auto fail = [&](const std::string& m) { return Fail(l.Number, CharColumn(s, pos), m); };
        if (!ParseNumber(s, pos, 255, r.Col) || !Expect(s, pos, ",") ||
            !ParseNumber(s, pos, 255, r.Row))
            return fail("expected the root sign's cell as <col>,<row> (0-255)");
        // Level 0 is refused, and level 7 is the highest: bit 0 of OverlineMask belongs to the
        // sign itself and 1<<Level must fit in a byte.
        if (!Expect(s, pos, " level=") || !ParseNumber(s, pos, 7, r.Level) || r.Level < 1)
            return fail("expected \" level=\" and a level from 1 to 7");
        if (!Expect(s, pos, " rows=") || !ParseNumber(s, pos, 255, r.Top) || !Expect(s, pos, "-") ||
            !ParseNumber(s, pos, 255, r.Bottom))
            return fail("expected \" rows=<top>-<bottom>\" (0-255)");
        if (r.Bottom < r.Top) return fail("the root's last row lies above its first row");
        if (!Expect(s, pos, " right=") || !ParseNumber(s, pos, 255, r.Right))
            return fail("expected \" right=\" and the last column of the overline");
        if (r.Right < r.Col) return fail("the overline ends left of the root sign");
        if (pos != s.size()) return fail("unexpected text after the root");
        // The sign must already be spelled in the page rows, which come before every section.
        if (form.At(r.Col, r.Row).Glyph != RootSignChar)
            return Fail(l.Number, 1,
                        "no root sign at " + std::to_string(r.Col) + "," + std::to_string(r.Row));
        uint8_t& marks = form.Marks(r.Col, r.Row);
        // Each sign has one area.
        if (marks & HasRoot) return Fail(l.Number, 1, "this root sign already has an area");
        marks |= HasRoot;
        form.Roots.push_back(r);
    }
    return true;
}

/* cellline -> col ',' row [ ' cell=' CH ':' FLAGS ':' TAIL ] [ ' over=' B { ':' B } ] */
bool TReader::ReadStatedCells(size_t& i, TPageForm& form) {
    for (; i < lines_.size() && !IsHeader(lines_[i]); ++i) {
        const TLine& l = lines_[i];
        const std::string_view s = l.Text;
        TStatedCell c;
        size_t pos = 0;
        auto fail = [&](const std::string& m) { return Fail(l.Number, CharColumn(s, pos), m); };
        // Example line: "3,0 cell=7A:000000:01020304 over=00:00:00:00:00:00:01:00". It gives Ch
        // 0x7A, flags 0, then RouteFlags 1, SourceCol 2, SourceRow 3 and Spare 4.
        if (!ParseNumber(s, pos, 255, c.Col) || !Expect(s, pos, ",") ||
            !ParseNumber(s, pos, 255, c.Row))
            return fail("expected the cell as <col>,<row> (0-255)");
        if (Expect(s, pos, " cell=")) {
            uint8_t flags[3], tail[4];
            if (!ParseHexBytes(s, pos, 1, &c.Cell.Ch) || !Expect(s, pos, ":") ||
                !ParseHexBytes(s, pos, 3, flags) || !Expect(s, pos, ":") ||
                !ParseHexBytes(s, pos, 4, tail))
                return fail("expected cell=<2 hex>:<6 hex>:<8 hex>");
            // The six flag digits are big-endian: the first byte becomes bits 16-23.
            c.Cell.SetFlags(uint32_t(flags[0]) << 16 | uint32_t(flags[1]) << 8 | flags[2]);
            c.Cell.RouteFlags = tail[0];
            c.Cell.SourceCol = tail[1];
            c.Cell.SourceRow = tail[2];
            c.Cell.Spare = tail[3];
            c.HasCell = true;
        }
        // The eight bytes are in the order the writer emits them: RootLevel, RootTop, RootBottom,
        // RootAnchorRow, CoverMask, OverlineMask, LockFlags, Spare.
        if (Expect(s, pos, " over=")) {
            uint8_t b[8];
            for (int k = 0; k < 8; ++k)
                if ((k > 0 && !Expect(s, pos, ":")) || !ParseHexBytes(s, pos, 1, &b[k]))
                    return fail("expected over= and 8 hex bytes separated by \":\"");
            c.Over = {b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7]};
            c.HasOver = true;
        }
        // A line naming only a cell says nothing, so it is refused.
        if (!c.HasCell && !c.HasOver) return fail("expected \" cell=\" or \" over=\"");
        if (pos != s.size()) return fail("unexpected text after the cell");
        uint8_t& marks = form.Marks(c.Col, c.Row);
        if (marks & HasStated) return Fail(l.Number, 1, "this cell is already stated");
        // HasStatedCell is set only by cell=; CheckCells needs it for every stated-cell glyph.
        marks |= HasStated | (c.HasCell ? HasStatedCell : 0);
        form.Stated.push_back(c);
    }
    return true;
}

// Strips spaces only; tabs stay in keys and values.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    return s;
}

/* settings -> { key '=' value } */
bool TReader::ReadSettings(size_t& i, TPageForm& form) {
    for (; i < lines_.size() && !IsHeader(lines_[i]); ++i) {
        const TLine& l = lines_[i];
        // Blank lines are allowed between settings.
        if (Trim(l.Text).empty()) continue;
        // Splits at the first '=', so a value may itself contain '='.
        const size_t eq = l.Text.find('=');
        if (eq == std::string_view::npos) return Fail(l.Number, 1, "expected \"key = value\"");
        const std::string_view key = Trim(l.Text.substr(0, eq));
        const std::string_view value = Trim(l.Text.substr(eq + 1));
        if (key.empty()) return Fail(l.Number, 1, "empty setting name");
        // Page Lock goes into the form and must be exactly "on" or "off". Any other key is kept in
        // order in the extras, duplicates included.
        if (key == "Page Lock") {
            if (value != "on" && value != "off")
                return Fail(l.Number, CharColumn(l.Text, eq + 1), "Page Lock is \"on\" or \"off\"");
            form.PageLocked = value == "on";
            continue;
        }
        extras_.Settings.emplace_back(std::string(key), std::string(value));
    }
    return true;
}

/* textpage -> { line } */
bool TReader::ReadTextPage(size_t& i, const std::string& kind, const std::string& name) {
    // Initialised as name, kind, then empty text.
    TTextPage page{name, kind, {}};
    bool first = true;
    for (; i < lines_.size() && !IsHeader(lines_[i]); ++i) {
        std::string_view text;
        int offset = 0;
        // Lines are unescaped like page rows and joined with '\n' but given no trailing newline,
        // so "a" then "" gives "a\n" and an empty section gives empty text.
        if (!Unescape(lines_[i], text, offset)) return false;
        if (!first) page.Text += '\n';
        page.Text += text;
        first = false;
    }
    extras_.Pages.push_back(std::move(page));
    return true;
}

// Runs after all sections, because a stated-cell glyph in the rows is valid only if @@ cells, read
// later, gives it bytes.
bool TReader::CheckCells(const TPageForm& form) {
    for (int row = 0; row < form.Rows; ++row) {
        for (int col = 0; col < form.Cols; ++col) {
            const TCellForm& f = form.At(col, row);
            TXChar c;
            TXOverlay o;
            // An escaped row shifts the column: cell 0 of a row read from "@@@x" is reported at
            // column 2.
            const int column = rowOffset_[row] + col + 1;
            if (!DecodeCell(f, c, o))
                return Fail(rowLine_[row], column, "no cell character for this character");
            // Every other glyph is settled once it decodes.
            if (f.Glyph != StatedCellChar) continue;
            if (!(form.Marks(col, row) & HasStatedCell))
                return Fail(rowLine_[row], column, "\"\xEF\xBF\xBD\" without a line in @@ cells");
        }
    }
    return true;
}

/* pagetext -> pagerows { '@@ ' section } */
bool TReader::Read(TPageForm& form) {
    SplitLines();
    size_t i = 0;
    if (!ReadPageRows(i, form)) return false;
    static const char* const masks[] = {"script", "esc", "result", "remark", "unlocked"};
    while (i < lines_.size()) {
        // Copied before i moves past the header.
        const TLine header = lines_[i++];
        const std::string_view rest = header.Text.substr(3);
        const size_t blank = rest.find(' ');
        const std::string name(rest.substr(0, blank));
        // Everything after the first blank, including further blanks.
        const std::string argument =
            blank == std::string_view::npos ? std::string() : std::string(rest.substr(blank + 1));
        const bool isKind = std::find_if(std::begin(PageKinds), std::end(PageKinds),
                                         [&](auto k) { return name == k; }) != std::end(PageKinds);
        // Sections may appear in any order but each only once. "program a" and "data a" pass this
        // check but fail the name check below.
        const std::string key = isKind ? name + " " + argument : name;
        if (std::find(seen_.begin(), seen_.end(), key) != seen_.end())
            return Fail(header.Number, 1, "section \"" + key + "\" appears twice");
        seen_.push_back(key);
        bool ok = false;
        if (isKind) {
            // Points just past the end of the header.
            if (argument.empty())
                return Fail(header.Number, int(header.Text.size()) + 1, "page name missing");
            // Formulas know a page by its name alone, whatever its kind.
            const auto same = [&](const TTextPage& p) { return p.Name == argument; };
            // Names must be unique across all kinds.
            if (std::any_of(extras_.Pages.begin(), extras_.Pages.end(), same))
                return Fail(header.Number, 4 + int(name.size()) + 1,
                            "a page named \"" + argument + "\" appears twice");
            ok = ReadTextPage(i, name, argument);
        } else if (!argument.empty()) {
            return Fail(header.Number, 4 + int(name.size()) + 1,
                        "unexpected text after the section name");
        } else if (std::find(std::begin(masks), std::end(masks), name) != std::end(masks)) {
            ok = ReadMask(i, name, form);
        } else if (name == "roots") {
            ok = ReadRoots(i, form);
        } else if (name == "cells") {
            ok = ReadStatedCells(i, form);
        } else if (name == "settings") {
            ok = ReadSettings(i, form);
        } else {
            // Column 4 is where the section name begins.
            return Fail(header.Number, 4, "unknown section \"" + name + "\"");
        }
        if (!ok) return false;
    }
    // A text whose sections all parse can still fail here on a cell.
    return CheckCells(form);
}

// ---------------------------------------------------------------------------------------------
// Writer

// Rows of characters as text lines: trailing blanks and trailing empty lines left out.
void AppendGrid(std::string& out, const std::vector<std::u32string>& rows, bool escape) {
    // Trailing all-blank rows are dropped, then each row is cut after its last non-blank. Blank
    // rows in between are still written as empty lines, so rows keep their numbers.
    size_t last = rows.size();
    while (last > 0 && rows[last - 1].find_last_not_of(U' ') == std::u32string::npos)
        --last;
    for (size_t r = 0; r < last; ++r) {
        std::u32string line = rows[r];
        const size_t end = line.find_last_not_of(U' ');
        line.resize(end == std::u32string::npos ? 0 : end + 1);
        // Matches Unescape: only "@@" at the start of a line gets the extra '@'.
        if (escape && line.size() >= 2 && line[0] == U'@' && line[1] == U'@') out += '@';
        for (char32_t u : line)
            AppendUtf8(out, u);
        out += '\n';
    }
}

template <typename F>
void AppendMask(std::string& out, const char* name, const TPageForm& form, F mark) {
    // Sized to the form's extent, with blank meaning no mark.
    std::vector<std::u32string> rows(size_t(form.Rows), std::u32string(size_t(form.Cols), U' '));
    bool any = false;
    for (int row = 0; row < form.Rows; ++row)
        for (int col = 0; col < form.Cols; ++col)
            if (const char m = mark(form.At(col, row)); m != ' ') {
                rows[row][col] = char32_t(m);
                any = true;
            }
    // A mask with no marks is left out; the reader takes a missing mask as all blanks.
    if (!any) return;
    out += "@@ ";
    out += name;
    out += '\n';
    AppendGrid(out, rows, false);
}

// Fixed width, upper-case and zero-padded: Hex(0x1F, 2) is "1F" and Hex(5, 6) is "000005". Higher
// digits beyond the width are dropped.
std::string Hex(unsigned value, int digits) {
    static const char* const hex = "0123456789ABCDEF";
    std::string s(size_t(digits), '0');
    for (int k = digits - 1; k >= 0; --k, value >>= 4)
        s[size_t(k)] = hex[value & 0xF];
    return s;
}

} // namespace

// extras is cleared first, but the page is changed only after both the parse and accept succeed,
// so a refused text leaves the page as it was.
bool ReadPageText(std::string_view text, TEditText& page, TPageExtras& extras,
                  TPageTextError& error,
                  const std::function<bool(const TPageExtras&, TPageTextError&)>& accept) {
    TPageExtras ownExtras;
    auto form = std::make_unique<TPageForm>();
    TReader reader(text, ownExtras);
    extras = {};
    error = {};
    if (!reader.Read(*form)) {
        error = reader.Error;
        return false;
    }
    // accept sees the extras before anything is committed, and fills in error itself when it
    // refuses.
    if (!accept(ownExtras, error)) return false;
    // Needed before LayPage, which writes only the form's extent and leaves the rest of the page
    // as found.
    page.Reset();
    LayPage(*form, page);
    extras = std::move(ownExtras);
    return true;
}

// Unlike the callback form, a failed read here leaves the page reset and unlocked. extras and
// error are each optional.
bool ReadPageText(std::string_view text, TEditText& page, TPageExtras* extras,
                  TPageTextError* error) {
    TPageExtras ownExtras;
    TPageTextError ownError;
    const bool read = ReadPageText(text, page, ownExtras, ownError,
                                   [](const TPageExtras&, TPageTextError&) { return true; });
    if (!read) {
        page.Reset();
        page.PageLocked = false;
    }
    if (extras != nullptr) *extras = std::move(ownExtras);
    if (error != nullptr) *error = std::move(ownError);
    return read;
}

namespace {

// Inclusive bounds on all four sides.
bool InRegion(const TRect& r, int col, int row) {
    return col >= r.Left && col <= r.Right && row >= r.Top && row <= r.Bottom;
}

// Writes the cells of a region as the page spells them; the spelling is worked out for the whole
// page, so that a region shows no more than the cells it holds.
std::string WriteRegion(const TEditText& page, const TPageExtras* extras, const TRect& region,
                        bool withLock) {
    auto form = std::make_unique<TPageForm>();
    // Nothing outside the used extent of the page is spelled: the passes below stop there.
    const TRect used = page.UsedExtent();
    const int usedCols = used.Right + 1, usedRows = used.Bottom + 1;
    form->Extend(usedCols - 1, usedRows - 1);
    for (int col = 0; col < usedCols; ++col) {
        // Columns the page reports empty keep the blank spelling the form starts with.
        if (page.ColumnEmpty(col)) continue;
        for (int row = 0; row < usedRows; ++row)
            form->At(col, row) = EncodeCell(page.Cell(col, row), page.Over(col, row));
    }
    form->PageLocked = page.PageLocked;

    // A root is collected only where the level is 1-7, the rows are in order and the cell spelled
    // out as a root sign; any other overlay bytes are left to the comparison and stated.
    for (int col = 0; col < usedCols; ++col) {
        for (int row = 0; row < usedRows; ++row) {
            const TXOverlay& o = page.Over(col, row);
            if (o.RootLevel < 1 || o.RootLevel > 7 || o.RootTop > o.RootBottom ||
                form->At(col, row).Glyph != RootSignChar)
                continue;
            TRootLine r{col, row, o.RootLevel, o.RootTop, o.RootBottom, col};
            // The overline is followed along row Top while the next column has this level's bit,
            // stopping at the last page column.
            while (r.Right + 1 < PageCols &&
                   (page.Over(r.Right + 1, r.Top).OverlineMask >> r.Level) & 1)
                ++r.Right;
            form->Roots.push_back(r);
        }
    }

    // Whatever the spelling does not give back exactly is stated byte for byte.
    TSilentFeedback silent;
    // A new page is a reset page already.
    auto laid = std::make_unique<TEditText>(silent);
    // Laying the spelled form yields exactly what a reader of the text would get before any stated
    // cells.
    LayPage(*form, *laid);
    // Both planes are zero outside the larger of the two extents (the laid page may reach past
    // the page's own: a bar sets a flag in the row below it).
    const TRect laidUsed = laid->UsedExtent();
    // Compared over the union of both extents, so bytes the laid page adds past the page's own
    // extent are also found and stated.
    const int cols = std::max(usedCols, laidUsed.Right + 1);
    const int rows = std::max(usedRows, laidUsed.Bottom + 1);
    // The planes are compared down the columns, as they are stored; only the rows where they
    // differ are then walked across to state their cells in row order.
    std::array<bool, PageRows> rowDiffers{};
    // Copies the first eight bytes of a cell or overlay into one word for a quick test per cell.
    // The member comparisons below decide which plane a line states.
    auto word = [](const auto& cell) {
        uint64_t w;
        std::memcpy(&w, &cell, sizeof w);
        return w;
    };
    for (int col = 0; col < cols; ++col)
        for (int row = 0; row < rows; ++row)
            if (word(laid->Cell(col, row)) != word(page.Cell(col, row)) ||
                word(laid->Over(col, row)) != word(page.Over(col, row)))
                rowDiffers[size_t(row)] = true;
    // Walked row by row, so @@ cells lines come out ordered by row, then column.
    for (int row = 0; row < rows; ++row) {
        if (!rowDiffers[size_t(row)]) continue;
        for (int col = 0; col < cols; ++col) {
            TStatedCell s;
            s.Col = col;
            s.Row = row;
            // Each plane is stated only if it differs, so a line may carry just cell= or just
            // over=.
            s.HasCell = laid->Cell(col, row) != page.Cell(col, row);
            s.HasOver = laid->Over(col, row) != page.Over(col, row);
            s.Cell = page.Cell(col, row);
            s.Over = page.Over(col, row);
            // Restricted to the region only after the whole page has been compared, so the
            // spelling inside the region is the one a full write gives.
            if ((s.HasCell || s.HasOver) && InRegion(region, col, row)) form->Stated.push_back(s);
        }
    }

    // Cells and roots outside the region are then blanked, so a region dump shows only the cells
    // it holds.
    for (int col = 0; col < form->Cols; ++col)
        for (int row = 0; row < form->Rows; ++row)
            if (!InRegion(region, col, row)) form->At(col, row) = {};
    std::erase_if(form->Roots, [&](const TRootLine& r) { return !InRegion(region, r.Col, r.Row); });

    std::string out;
    std::vector<std::u32string> grid(size_t(form->Rows), std::u32string(size_t(form->Cols), U' '));
    for (int row = 0; row < form->Rows; ++row)
        for (int col = 0; col < form->Cols; ++col)
            grid[size_t(row)][size_t(col)] = form->At(col, row).Glyph;
    // Page rows are escaped; mask rows never start with '@'.
    AppendGrid(out, grid, true);

    AppendMask(out, "script", *form, [](const TCellForm& f) { return f.Script; });
    AppendMask(out, "esc", *form, [](const TCellForm& f) { return f.Esc; });
    AppendMask(out, "result", *form, [](const TCellForm& f) { return f.Result ? '#' : ' '; });
    AppendMask(out, "remark", *form, [](const TCellForm& f) { return f.Remark ? '#' : ' '; });
    AppendMask(out, "unlocked", *form, [](const TCellForm& f) { return f.Unlocked ? '#' : ' '; });

    // Written in the format ReadRoots parses.
    if (!form->Roots.empty()) {
        out += "@@ roots\n";
        for (const TRootLine& r : form->Roots)
            out += std::to_string(r.Col) + "," + std::to_string(r.Row) +
                   " level=" + std::to_string(r.Level) + " rows=" + std::to_string(r.Top) + "-" +
                   std::to_string(r.Bottom) + " right=" + std::to_string(r.Right) + "\n";
    }
    if (!form->Stated.empty()) {
        out += "@@ cells\n";
        for (const TStatedCell& s : form->Stated) {
            out += std::to_string(s.Col) + "," + std::to_string(s.Row);
            if (s.HasCell) {
                const TXChar& c = s.Cell;
                // The four tail bytes are written as one run of eight digits, as ReadStatedCells
                // expects.
                out += " cell=" + Hex(c.Ch, 2) + ":" + Hex(c.Flags(), 6) + ":" +
                       Hex(c.RouteFlags, 2) + Hex(c.SourceCol, 2) + Hex(c.SourceRow, 2) +
                       Hex(c.Spare, 2);
            }
            if (s.HasOver) {
                const TXOverlay& o = s.Over;
                const uint8_t b[8] = {o.RootLevel, o.RootTop,      o.RootBottom, o.RootAnchorRow,
                                      o.CoverMask, o.OverlineMask, o.LockFlags,  o.Spare};
                out += " over=";
                for (int k = 0; k < 8; ++k)
                    out += (k > 0 ? ":" : "") + Hex(b[k], 2);
            }
            out += '\n';
        }
    }

    // Settings need extras, and Page Lock is written only when withLock asks for it.
    const bool hasSettings = extras != nullptr && !extras->Settings.empty();
    const bool locked = withLock && page.PageLocked;
    if (locked || hasSettings) {
        out += "@@ settings\n";
        if (locked) out += "Page Lock = on\n";
        if (hasSettings)
            for (const auto& [key, value] : extras->Settings)
                out += key + " = " + value + "\n";
    }
    // Each text page gets its "@@ kind name" header; an empty text writes the header alone, which
    // reads back as empty text.
    if (extras != nullptr) {
        for (const TTextPage& p : extras->Pages) {
            out += "@@ " + p.Kind + " " + p.Name + "\n";
            if (p.Text.empty()) continue;
            size_t start = 0;
            while (true) {
                const size_t end = p.Text.find('\n', start);
                const std::string_view line = std::string_view(p.Text).substr(
                    start, end == std::string::npos ? std::string::npos : end - start);
                // "@@ " and "@@@" lines alike get one more '@', which Unescape removes again.
                if (line.substr(0, 2) == "@@") out += '@';
                out += line;
                out += '\n';
                if (end == std::string::npos) break;
                start = end + 1;
            }
        }
    }
    return out;
}

} // namespace

// The whole page, with its lock and the given extras.
std::string WritePageText(const TEditText& page, const TPageExtras* extras) {
    return WriteRegion(page, extras, {0, 0, PageCols - 1, PageRows - 1}, true);
}

// A region dump carries no settings, no lock and no text pages, but still states the region's
// cells that the spelling cannot give back.
std::string DumpPageRegion(const TEditText& page, const TRect& region) {
    return WriteRegion(page, nullptr, region, false);
}

} // namespace quorbel

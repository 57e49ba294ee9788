/*
 * Tests how a worksheet page is drawn. Layout functions such as the grid geometry, line widths,
 * glyph placement, root lines and root-area checks are compared against tables of expected
 * numbers. Whole pictures are also grabbed from a TPageView, or painted cell by cell with
 * gridDrawCell and DrawPageCells, and their pixels are sorted into colour families. The PageDraw
 * fixture reads page text into its own TEditText and keeps the error and program-state scopes
 * alive for each test. Cell rebuilds each cell's pixel box from the same TGridGeometry the painter
 * uses, so pixel checks line up with what was drawn.
 */
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QString>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/PageDraw.h"
#include "app/PageView.h"
#include "worksheet/PageText.h"
#include "worksheet/State.h"

namespace quorbel {
namespace {

// The sample page a user might write: roots, fractions, tall signs, results, remarks, ESC
// words and unlocked cells.
constexpr const char* SamplePage = R"(Page drawing sample: a remark in green

     1+x
y = √───=0.866
      2

z=√a+√b=3.146

b=a²+x₁+2π  q=√1+√x+1

  ⎛1 2⎞
M=⎜   ⎟
  ⎝3 4⎠

  ⌠b
I=⎮ ƒ(x)dx=
  ⌡a

      1          3
w=1+ ───  r=0.75=─
     x+y         4

s=sin(x)+Σα+∞
price=
@@ esc






















  www
@@ result



         #####


        #####











                 #
                 #
                 #
@@ remark
######################################
@@ unlocked























      ####
@@ roots
4,3 level=1 rows=2-4 right=7
2,6 level=1 rows=6-6 right=3
5,6 level=1 rows=6-6 right=6
14,8 level=2 rows=8-8 right=20
17,8 level=1 rows=8-8 right=18
)";

// Ink of one colour family in a part of a picture.
enum class TInk { Any, Black, Blue, Green, Olive, Red, Silver, Gray };

// Sorts a pixel into a colour family by fixed thresholds, so anti-aliased edges still count. Any
// accepts anything darker than lightness 200, so pure blue (0,0,255), with lightness (255+0)/2 =
// 127, is both Blue and Any. Silver and Gray need the exact values 192 and 128, so only flat,
// unblended pixels of those greys match.
bool IsInk(QColor c, TInk ink) {
    const int r = c.red(), g = c.green(), b = c.blue();
    switch (ink) {
    case TInk::Any:
        return c.lightness() < 200;
    case TInk::Black:
        return r < 70 && g < 70 && b < 70;
    case TInk::Blue:
        return b > 150 && r < 100 && g < 100;
    case TInk::Green:
        return g > 80 && r < 60 && b < 60 && g > r + 40;
    case TInk::Olive:
        return r > 140 && g > 140 && b < 90;
    case TInk::Red:
        return r > 200 && g < 70 && b < 70;
    case TInk::Silver:
        return r == 192 && g == 192 && b == 192;
    case TInk::Gray:
        return r == 128 && g == 128 && b == 128;
    }
    // Reached only for a value outside the enumerators, which counts as no ink.
    return false;
}

// Counts the pixels of one ink family in an area, with both bounds inclusive through bottom() and
// right(). The area is first clipped to the image, so a rectangle that reaches past the edges only
// reads pixels that exist.
int Count(const QImage& image, const QRect& area, TInk ink) {
    int n = 0;
    const QRect r = area.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (IsInk(image.pixelColor(x, y), ink)) ++n;
    return n;
}

// The smallest rectangle holding every inked pixel of the area; empty when there is none.
QRect InkBox(const QImage& image, const QRect& area) {
    // A default QRect is null, and uniting a null rectangle with a pixel gives just that pixel, so
    // the first inked pixel starts the box.
    QRect box;
    const QRect r = area.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (IsInk(image.pixelColor(x, y), TInk::Any)) box = box.united(QRect(x, y, 1, 1));
    return box;
}

// Turns a grid cell box into the QRect the pixel helpers take, using the box's own width and
// height.
QRect Box(const TCellBox& b) {
    return QRect(b.Left, b.Top, b.Width(), b.Height());
}

// The page is loaded with Load before any picture is taken. The size and grid-line flag given to
// Cell must match the ones the picture was drawn with, or the boxes drift from the drawn cells.
class PageDraw : public ::testing::Test {
protected:
    void Load(const char* text) {
        TPageTextError error;
        // A page that fails to read stops Load here and reports the reader's line, column and
        // message.
        ASSERT_TRUE(ReadPageText(text, *page, nullptr, &error))
            << error.Line << ":" << error.Column << " " << error.Message;
        page->CursorCol = 200; // keep the cursor frame out of the picture
        page->CursorRow = 200;
    }

    // The page as the view shows it, unscrolled: cell (0, 0) at the viewport's corner.
    QImage Grab(TPageView& view, int width = 640, int height = 720) {
        // Sizing and showing the view before grabbing gives the viewport its final geometry; the
        // RGB32 conversion lets pixelColor be compared as plain RGB.
        view.resize(width, height);
        view.show();
        return view.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }

    // The defaults, 16 points without grid lines, are the same as Cell's, so tests that call both
    // without arguments see matching boxes.
    QImage GrabPage(int size = 16, bool gridLines = false) {
        TPageView view(*page);
        view.SetFontSize(size);
        view.SetGridLines(gridLines);
        return Grab(view);
    }

    // The page painted the way printing paints it: no view, no smooth strokes.
    QImage Print(int size = 16) {
        // Builds a drawing context for the printing path. FromGrid is off and Printing is on, with
        // a geometry for the given size and no grid lines.
        TPageDrawContext ctx;
        ctx.Size = size;
        ctx.Grid = TGridGeometry::ForFontSize(size, false);
        ctx.FromGrid = false;
        ctx.Printing = true;
        QImage image(400, 300, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter p(&image);
        // Paints columns 0 to 27 and rows 0 to 13 one cell at a time into the white 400×300 image.
        // Cells that fall past the image edges are clipped by the painter.
        for (int r = 0; r < 14; ++r)
            for (int c = 0; c < 28; ++c)
                gridDrawCell(p, *page, ctx, c, r, ctx.Grid.Cell(c, r));
        return image;
    }

    // Returns the pixel box of a cell for the given size and grid-line setting, computed
    // independently of any view.
    TCellBox Cell(int col, int row, int size = 16, bool gridLines = false) const {
        return TGridGeometry::ForFontSize(size, gridLines).Cell(col, row);
    }

    // Members are built in declaration order, so feedback already exists when page is constructed
    // with it.
    TErrorsScope errors;
    TProgramStateScope state;
    TSilentFeedback feedback;
    std::unique_ptr<TEditText> page = std::make_unique<TEditText>(feedback);
};

// For each case the font pixel height and cell size are checked at one font size. For example,
// size 16 gives 21-pixel glyphs and 14×22 cells without grid lines, or 13×21 with them. The pitch
// must be the same both ways, because the grid line takes its pixel from the cell.
TEST(PageGeometry, CellsFollowTheFontSize) {
    struct TCase {
        int Size;
        bool GridLines;
        int FontHeight, ColWidth, RowHeight;
    };
    const TCase cases[] = {
        {8, false, 11, 8, 12},   {8, true, 11, 7, 11},        {12, false, 16, 11, 17},
        {14, false, 19, 13, 20}, {16, false, 21, 14, 22},     {16, true, 21, 13, 21},
        {48, true, 64, 40, 64},  {512, false, 683, 428, 684},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "size " << c.Size << " grid lines " << c.GridLines);
        EXPECT_EQ(FontPixelHeight(c.Size), c.FontHeight);
        TGridGeometry g = TGridGeometry::ForFontSize(c.Size, c.GridLines);
        EXPECT_EQ(g.ColWidth, c.ColWidth);
        EXPECT_EQ(g.RowHeight, c.RowHeight);
        // Grid lines take their pixel from the cell: the distance between cells stays.
        TGridGeometry other = TGridGeometry::ForFontSize(c.Size, !c.GridLines);
        EXPECT_EQ(g.PitchX(), other.PitchX());
        EXPECT_EQ(g.PitchY(), other.PitchY());
    }
    // Line width grows with size: 1 pixel at 16, 2 at 25, 6 at 130.
    EXPECT_EQ(PageLineWidth(16), 1);
    EXPECT_EQ(PageLineWidth(25), 2);
    EXPECT_EQ(PageLineWidth(130), 6);
}

// Builds one page cell from a raw byte and a flag set, so layout cases can name exactly the bytes
// and flags they test.
TXChar MakeCell(uint8_t ch, uint32_t flags) {
    TXChar c;
    c.Ch = ch;
    c.SetFlags(flags);
    return c;
}

// Each case lays out a single cell at a given size. Font size, offsets and boldness are checked
// only for drawn characters and tall pieces, and colour for every kind but None. A superscript '2'
// at 16 drops to font 9 but keeps the plain Dy of -2, while a subscript moves to Dy 7. A root sign
// whose overlay has overline bits becomes None, because root lines draw it, yet alone it is an
// ordinary character. The same byte without SymbolFont, as in the ANSI cases, is a plain
// character.
TEST(PageGeometry, GlyphLayout) {
    using namespace XF;
    struct TCase {
        const char* Name;
        uint8_t Ch;
        uint32_t Flags;
        uint8_t OverlineMask;
        int Size;
        TGlyphKind Kind;
        int FontSize, Dx, Dy;
        uint32_t Color;
        bool Bold;
    };
    const uint32_t Black = PageColor::Black;
    const TCase cases[] = {
        {"plain", 'a', 0, 0, 16, TGlyphKind::Char, 16, 0, -2, Black, false},
        {"plain at 14", 'a', 0, 0, 14, TGlyphKind::Char, 14, 0, -2, Black, false},
        {"raised", '2', Superscript, 0, 16, TGlyphKind::Char, 9, 0, -2, Black, false},
        {"lowered", '1', Subscript, 0, 16, TGlyphKind::Char, 9, 0, 7, Black, false},
        {"lowered at 40", '1', Subscript, 0, 40, TGlyphKind::Char, 24, 0, 19, Black, false},
        {"symbol small letter", 'a', SymbolFont, 0, 16, TGlyphKind::Char, 14, 0, -3, Black, false},
        {"symbol digit at 12", '1', SymbolFont, 0, 12, TGlyphKind::Char, 10, 0, -1, Black, false},
        {"sigma", 'S', SymbolFont, 0, 16, TGlyphKind::Char, 19, -1, -7, Black, false},
        {"infinity", 0xA5, SymbolFont, 0, 16, TGlyphKind::Char, 14, 0, -5, Black, false},
        {"arrow", 0xAE, SymbolFont, 0, 16, TGlyphKind::Char, 16, -4, -5, Black, false},
        {"tall top", 0xE6, SymbolFont | TallEnd, 0, 16, TGlyphKind::TallPiece, 16, 4, 0, Black,
         false},
        {"tall middle", 0xFA, SymbolFont | TallMiddle, 0, 16, TGlyphKind::TallPiece, 16, 4, -3,
         Black, false},
        {"tall bottom", 0xFE, SymbolFont | TallEnd, 0, 16, TGlyphKind::TallPiece, 16, 4, -5, Black,
         false},
        {"integral top", 0xF3, SymbolFont | TallEnd, 0, 16, TGlyphKind::TallPiece, 16, 0, -1, Black,
         false},
        {"integral middle", 0xF4, SymbolFont | TallMiddle, 0, 16, TGlyphKind::TallPiece, 16, 0, -3,
         Black, false},
        // The same bytes in the ANSI font are letters, drawn whole.
        {"ansi ae", 0xE6, 0, 0, 16, TGlyphKind::Char, 16, 0, -2, Black, false},
        {"bar", BarChar, SymbolFont | FractionBar, 0, 16, TGlyphKind::Bar, 0, 0, 0, Black, false},
        {"result bar", BarChar, SymbolFont | FractionBar | Result, 0, 16, TGlyphKind::Bar, 0, 0, 0,
         PageColor::Blue, false},
        {"ansi three quarters", BarChar, 0, 0, 16, TGlyphKind::Char, 16, 0, -2, Black, false},
        {"root sign with area", RootChar, SymbolFont, 0x03, 16, TGlyphKind::None, 16, 0, -5, Black,
         false},
        {"root sign alone", RootChar, SymbolFont, 0, 16, TGlyphKind::Char, 16, 0, -5, Black, false},
        {"ansi O umlaut", RootChar, 0, 0x01, 16, TGlyphKind::Char, 16, 0, -2, Black, false},
        {"result", '7', Result, 0, 16, TGlyphKind::Char, 16, 0, -2, PageColor::Blue, false},
        {"esc result", '7', Result | EscShown, 0, 16, TGlyphKind::Char, 16, 0, -2,
         PageColor::SkyBlue, true},
        {"remark", 'r', Remark, 0, 16, TGlyphKind::Char, 16, 0, -2, PageColor::Green, false},
        {"esc word", 's', EscShown | EscWord, 0, 16, TGlyphKind::Char, 16, 0, -2, PageColor::Olive,
         true},
        {"empty", 0, Superscript, 0, 16, TGlyphKind::None, 0, 0, 0, Black, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The overlay carries only the overline mask, so for most cases the glyph depends on the
        // cell alone.
        TXOverlay over;
        over.OverlineMask = c.OverlineMask;
        TGlyphLayout g = LayoutGlyph(MakeCell(c.Ch, c.Flags), over, c.Size);
        EXPECT_EQ(g.Kind, c.Kind);
        if (c.Kind == TGlyphKind::Char || c.Kind == TGlyphKind::TallPiece) {
            EXPECT_EQ(g.FontSize, c.FontSize);
            EXPECT_EQ(g.Dx, c.Dx);
            EXPECT_EQ(g.Dy, c.Dy);
            EXPECT_EQ(g.Bold, c.Bold);
        }
        if (c.Kind != TGlyphKind::None) {
            EXPECT_EQ(g.Color, c.Color);
        }
    }
}

// Rows are "a=12=3", "note" and "s=sin(x)". The result section marks column 5 of row 0, the remark
// section marks row 1, columns 0 to 3, and the esc section marks row 2, columns 2 to 4. So '3'
// should be blue, "note" green, "sin" olive, and the 'x' at column 6 black.
TEST_F(PageDraw, ColoursFollowTheCellFlags) {
    Load("a=12=3\n"
         "note\n"
         "s=sin(x)\n"
         "@@ esc\n"
         "\n"
         "\n"
         "  www\n"
         "@@ result\n"
         "     #\n"
         "@@ remark\n"
         "\n"
         "####\n");
    QImage image = GrabPage();
    struct TCase {
        int Col, Row;
        TInk Ink;
    };
    const TCase cases[] = {{0, 0, TInk::Black},
                           {5, 0, TInk::Blue},
                           {1, 1, TInk::Green},
                           {3, 2, TInk::Olive},
                           {6, 2, TInk::Black}};
    const TInk all[] = {TInk::Black, TInk::Blue, TInk::Green, TInk::Olive};
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "cell " << c.Col << "," << c.Row);
        const QRect cell = Box(Cell(c.Col, c.Row));
        // Each probed cell needs more than 4 pixels of its own ink and none of the other three
        // families.
        EXPECT_GT(Count(image, cell, c.Ink), 4);
        for (TInk other : all) {
            if (other != c.Ink) {
                EXPECT_EQ(Count(image, cell, other), 0);
            }
        }
    }
}

// Both cells hold 'i' and only column 0 is an esc word, so any difference in inked pixels comes
// from the bold weight. Bold must exceed plain by more than a quarter.
TEST_F(PageDraw, EscWordsAreBold) {
    Load("ii\n"
         "@@ esc\n"
         "s\n");
    QImage image = GrabPage(30);
    const int plain = Count(image, Box(Cell(1, 0, 30)), TInk::Any);
    const int bold = Count(image, Box(Cell(0, 0, 30)), TInk::Any);
    EXPECT_GT(bold, plain + plain / 4);
}

// The first bar spans columns 2 to 4 of row 1 in black. The second is the single result cell at
// column 9 of row 3, in blue. Both are checked at two sizes, because the line width changes with
// size.
TEST_F(PageDraw, FractionBarIsALineThroughTheMiddleOfItsCells) {
    Load("  a+1\n"
         "y=───+2\n"
         "   b     3\n"
         "r=0.75=  ─\n"
         "         4\n"
         "@@ result\n"
         "\n"
         "\n"
         "         #\n"
         "         #\n"
         "         #\n");
    for (int size : {16, 40}) {
        SCOPED_TRACE(testing::Message() << "size " << size);
        QImage image = GrabPage(size);
        const int width = PageLineWidth(size);
        struct TBar {
            int First, Last, Row;
            TInk Ink;
        };
        for (const TBar& bar : {TBar{2, 4, 1, TInk::Black}, TBar{9, 9, 3, TInk::Blue}}) {
            const TCellBox first = Cell(bar.First, bar.Row, size);
            const TCellBox last = Cell(bar.Last, bar.Row, size);
            // The bar is looked for in a band of ±width rows around the cell's middle. With a
            // 22-pixel row and width 1, that band is Top+10 to Top+12.
            const int middle = first.Top + first.Height() / 2;
            // Unbroken from the first cell's left edge to the last cell's right edge...
            int covered = 0;
            for (int x = first.Left; x < last.Right; ++x) {
                bool inked = false;
                for (int y = middle - width; y <= middle + width; ++y)
                    inked = inked || IsInk(image.pixelColor(x, y), bar.Ink);
                covered += inked ? 1 : 0;
            }
            EXPECT_EQ(covered, last.Right - first.Left);
            // ...and thin: the rest of the bar cells stays white.
            const QRect above(first.Left, first.Top, last.Right - first.Left,
                              middle - width - first.Top);
            const QRect below(first.Left, middle + width + 1, last.Right - first.Left,
                              first.Bottom - middle - width - 1);
            EXPECT_EQ(Count(image, above, TInk::Any), 0);
            EXPECT_EQ(Count(image, below, TInk::Any), 0);
        }
    }
}

// The UTF-8 bytes C2 BE read back as the page byte BarChar, but without SymbolFont. The test
// checks that this byte is drawn as a glyph, not a fraction bar.
TEST_F(PageDraw, AnsiThreeQuartersIsACharacterNotABar) {
    Load("x=\xC2\xBE\n"); // U+00BE, the Windows-1252 character 0xBE
    ASSERT_EQ(page->Cell(2, 0).Ch, BarChar);
    ASSERT_FALSE(page->Cell(2, 0).Has(XF::SymbolFont));
    QImage image = GrabPage(30);
    const TCellBox cell = Cell(2, 0, 30);
    const QRect ink = InkBox(image, Box(cell));
    ASSERT_FALSE(ink.isEmpty());
    // A fraction bar is only a few pixels thick, so ink taller than a third of the cell means a
    // glyph was drawn.
    EXPECT_GT(ink.height(), cell.Height() / 3) << "a glyph, not a thin line";
}

// Row 0 holds a normal '2', a superscript '2' and a subscript '2'.
TEST_F(PageDraw, RaisedAndLoweredCharactersAreSmallAndShifted) {
    Load("2²₂\n");
    QImage image = GrabPage(40);
    // The probe boxes reach 10 pixels above and 40 below each cell, because shifted glyphs leave
    // their own cell.
    const QRect normal = InkBox(image, Box(Cell(0, 0, 40)).adjusted(0, -10, 0, 40));
    const QRect raised = InkBox(image, Box(Cell(1, 0, 40)).adjusted(0, -10, 0, 40));
    const QRect lowered = InkBox(image, Box(Cell(2, 0, 40)).adjusted(0, -10, 0, 40));
    ASSERT_FALSE(normal.isEmpty() || raised.isEmpty() || lowered.isEmpty());
    // The small glyph must be between half and 0.7 of the normal height; at 40 the subscript font
    // is 24, a ratio near 0.6.
    const double ratio = double(raised.height()) / normal.height();
    EXPECT_GT(ratio, 0.5);
    EXPECT_LT(ratio, 0.7);
    const int middle = Cell(1, 0, 40).Top + Cell(1, 0, 40).Height() / 2;
    EXPECT_LT(raised.bottom(), middle) << "a superscript sits in the upper half";
    // The same small glyph, moved down by 60 % of the size.
    EXPECT_EQ(lowered.height(), raised.height());
    // At size 40 the subscript's top lies 24 pixels below the superscript's top.
    EXPECT_EQ(lowered.top() - raised.top(), 40 * 60 / 100);
}

// There are two roots. One has its sign at column 4, row 3, and spans rows 2 to 4 up to column 7.
// The other is at column 12, row 6, with an area of columns 13 and 14, where column 14 is empty.
// Each area starts in the column after its sign.
constexpr const char* RootPage = "\n"
                                 "\n"
                                 "     1+x\n"
                                 "y = √───\n"
                                 "      2\n"
                                 "\n"
                                 "          z=√a +1\n"
                                 "@@ roots\n"
                                 "4,3 level=1 rows=2-4 right=7\n"
                                 "12,6 level=1 rows=6-6 right=14\n";

TEST_F(PageDraw, RootOverlineRunsAcrossItsArea) {
    Load(RootPage);
    // The last cell of the second area is empty, so the overline must be drawn from the root data,
    // not from the letters.
    ASSERT_EQ(page->Cell(14, 6).Ch, 0) << "the area's last cell is empty";
    for (int size : {16, 40}) {
        SCOPED_TRACE(testing::Message() << "size " << size);
        QImage image = GrabPage(size);
        const int w = PageLineWidth(size);
        struct TArea {
            int First, Last, Top;
        };
        for (const TArea& a : {TArea{5, 7, 2}, TArea{13, 14, 6}}) {
            const TCellBox first = Cell(a.First, a.Top, size), last = Cell(a.Last, a.Top, size);
            // The overline is expected size/5 plus one line width above the area's top row; at 16
            // that is Top − 3 − 1 = Top − 4.
            const int y = first.Top - size / 5 - w;
            for (int x = first.Left; x < last.Right; ++x) {
                bool inked = false;
                for (int dy = -w; dy <= w; ++dy)
                    inked = inked || IsInk(image.pixelColor(x, y + dy), TInk::Black);
                ASSERT_TRUE(inked) << "gap in the overline at x " << x;
            }
            // It ends with the area.
            EXPECT_EQ(Count(image, QRect(last.Right + w + 1, y - w, 6, 2 * w + 1), TInk::Any), 0);
        }
    }
}

TEST_F(PageDraw, RadicalIsSmoothOnScreenAndPlainOnPaper) {
    Load(RootPage);
    const TCellBox sign = Cell(4, 3);
    // The sign's column over the three rows of its area, where only the radical draws.
    const QRect column(sign.Left, Cell(4, 1).Top, sign.Width(), Cell(4, 4).Bottom - Cell(4, 1).Top);
    // Counts pixels with lightness between 41 and 214. Anti-aliased strokes leave such pixels;
    // plain strokes on white leave none.
    auto midTones = [&](const QImage& image) {
        int n = 0;
        for (int y = column.top(); y <= column.bottom(); ++y)
            for (int x = column.left(); x <= column.right(); ++x) {
                const int l = image.pixelColor(x, y).lightness();
                if (l > 40 && l < 215) ++n;
            }
        return n;
    };
    QImage screen = GrabPage();
    QImage paper = Print();
    EXPECT_GT(Count(screen, column, TInk::Black), 10);
    EXPECT_GT(Count(paper, column, TInk::Black), 10);
    EXPECT_GT(midTones(screen), 10) << "the strokes are anti-aliased";
    EXPECT_EQ(midTones(paper), 0) << "printing draws plain lines";
    // The stroke reaches from the bottom row of the area up to the overline.
    const QRect ink = InkBox(screen, column);
    // The ink must rise to the overline height from the overline test (16/5 + 1 above row 2) and
    // fall to within 16/6 + 1 pixels of row 4's bottom.
    EXPECT_LE(ink.top(), Cell(4, 2).Top - 16 / 5 - 1);
    EXPECT_GE(ink.bottom(), Cell(4, 4).Bottom - 16 / 6 - 1);
}

// The outer root at column 2 covers columns 3 to 8 at level 2. The inner root at column 5 covers
// column 6 at level 1. Column 6 therefore lies under both overlines.
TEST_F(PageDraw, NestedRootsKeepTheirOverlinesApart) {
    Load("q=√1+√x+1\n"
         "@@ roots\n"
         "2,0 level=2 rows=0-0 right=8\n"
         "5,0 level=1 rows=0-0 right=6\n");
    for (int size : {16, 30, 100}) {
        SCOPED_TRACE(testing::Message() << "size " << size);
        const TGridGeometry g = TGridGeometry::ForFontSize(size, false);
        // Lines[0] belongs to the inner root and Lines[1] to the outer one. The outer one sits
        // higher, at a smaller y, by at least three line widths at every size.
        TRootLines lines = RootLinesOfCell(*page, 6, 0, g, size); // under both overlines
        ASSERT_EQ(lines.Count, 2);
        const int inner = lines.Lines[0].Y1, outer = lines.Lines[1].Y1;
        EXPECT_GE(inner - outer, 3 * PageLineWidth(size));
        // The outer radical reaches up to its own overline, above the inner one.
        TRootLines outerSign = RootLinesOfCell(*page, 2, 0, g, size);
        // The outer sign's cell yields three lines, and the third line's Y1 must be the same
        // height as the outer overline.
        ASSERT_EQ(outerSign.Count, 3);
        EXPECT_EQ(outerSign.Lines[2].Y1, outer);
    }
}

// A three-row bracket whose top, middle and bottom pieces sit at column 2 of rows 0 to 2.
TEST_F(PageDraw, TallSignPiecesStayWithinTheirRows) {
    Load("  ⎛1⎞\n"
         "M=⎜ ⎟\n"
         "  ⎝2⎠\n");
    QImage image = GrabPage(40);
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(testing::Message() << "row " << row);
        const TCellBox cell = Cell(2, row, 40);
        // The probe column runs from the image top to 20 pixels below row 3, so a piece leaking
        // out of its row in either direction is caught.
        const QRect column(cell.Left, 0, cell.Width(), Cell(2, 3, 40).Bottom + 20);
        // Paint just this piece to see where it inks.
        auto only = std::make_unique<TEditText>(feedback);
        only->Cell(2, row) = page->Cell(2, row);
        TPageDrawContext ctx;
        ctx.Size = 40;
        ctx.Grid = TGridGeometry::ForFontSize(40, false);
        QImage piece(400, 300, QImage::Format_RGB32);
        piece.fill(Qt::white);
        {
            QPainter p(&piece);
            gridDrawCell(p, *only, ctx, 2, row, cell);
        }
        const QRect ink = InkBox(piece, column);
        ASSERT_FALSE(ink.isEmpty());
        // A piece may start at most one pixel above its row and must end by the row's bottom.
        EXPECT_GE(ink.top(), cell.Top - 1);
        EXPECT_LE(ink.bottom(), cell.Bottom);
    }
    // The three pieces join: the sign's column has ink in every pixel row of the sign.
    const TCellBox top = Cell(2, 0, 40), bottom = Cell(2, 2, 40);
    int inkedRows = 0;
    // From the middle of the top row to the middle of the bottom row, every pixel row of the
    // sign's column must hold ink. A gap anywhere would show as a missing row in the count.
    for (int y = top.Top + top.Height() / 2; y < bottom.Top + bottom.Height() / 2; ++y)
        if (Count(image, QRect(top.Left, y, top.Width(), 1), TInk::Any) > 0) ++inkedRows;
    EXPECT_EQ(inkedRows, bottom.Top + bottom.Height() / 2 - top.Top - top.Height() / 2);
}

// Reports the same block for any position, which this test reads as columns 2 to 6 and rows 3 to
// 4. This lets the marker be tested without locating a real block.
class FixedBlock : public IBlockLocator {
public:
    bool BlockRect(int, int, TRect& rect) override {
        rect = {2, 3, 6, 4};
        return true;
    }
};

TEST_F(PageDraw, ErrorMarkerFramesTheBlockInRedAndTheLettersInBlue) {
    Load("\n"
         "\n"
         "\n"
         "  x=yab1\n"
         "    ───\n");
    for (bool gridLines : {false, true}) {
        SCOPED_TRACE(testing::Message() << "grid lines " << gridLines);
        // Errors are cleared and the grid is set again on each pass, so the second pass with grid
        // lines starts from a fresh marker.
        errors.Get().ClearErrorAll();
        errors.Get().SetErrorGrid(page.get());
        // The error lands at column 5 of row 3, the 'a' of "yab1", and the marker covers two
        // letters.
        SetError(110, 5, 3);
        FixedBlock block;
        TErrorMarker marker = errors.Get().MarkError(&block);
        ASSERT_TRUE(marker.Visible);
        ASSERT_EQ(marker.LetterCount, 2);
        TPageView view(*page);
        view.SetGridLines(gridLines);
        view.ShowErrorMarker(marker);
        QImage image = Grab(view);

        const TCellBox first = Cell(2, 3, 16, gridLines), last = Cell(6, 4, 16, gridLines);
        // The red frame sits one pixel outside the block on the left, top and right, but its
        // bottom edge lies on the last row's bottom pixel.
        const int left = first.Left - 1, top = first.Top - 1;
        const int right = last.Right + 1, bottom = last.Bottom;
        for (int x = left; x <= right; ++x) {
            ASSERT_TRUE(IsInk(image.pixelColor(x, top), TInk::Red)) << x;
            ASSERT_TRUE(IsInk(image.pixelColor(x, bottom), TInk::Red)) << x;
        }
        for (int y = top; y <= bottom; ++y) {
            ASSERT_TRUE(IsInk(image.pixelColor(left, y), TInk::Red)) << y;
            ASSERT_TRUE(IsInk(image.pixelColor(right, y), TInk::Red)) << y;
        }
        // Nothing red just outside the frame.
        EXPECT_EQ(Count(image, QRect(left - 3, top - 3, right - left + 7, 2), TInk::Red), 0);
        EXPECT_EQ(Count(image, QRect(right + 1, top, 3, bottom - top), TInk::Red), 0);

        // The blue box starts at the error cell and covers its two letters.
        const TCellBox error = Cell(5, 3, 16, gridLines);
        // The blue box starts at the error cell and is two cell widths wide, one per letter. The
        // pixel two past its right edge must not be blue.
        const int blueRight = error.Left + 2 * view.CellWidth() - 1;
        EXPECT_TRUE(IsInk(image.pixelColor(error.Left, error.Top + 5), TInk::Blue));
        EXPECT_TRUE(IsInk(image.pixelColor(blueRight, error.Top + 5), TInk::Blue));
        EXPECT_TRUE(IsInk(image.pixelColor(error.Left + 3, error.Top), TInk::Blue));
        EXPECT_TRUE(IsInk(image.pixelColor(error.Left + 3, error.Bottom - 1), TInk::Blue));
        EXPECT_FALSE(IsInk(image.pixelColor(blueRight + 2, error.Top + 5), TInk::Blue));

        view.HideErrorMarker();
        // Once hidden, the marker leaves no red anywhere in a fresh grab.
        EXPECT_EQ(Count(Grab(view), image.rect(), TInk::Red), 0);
    }
}

TEST_F(PageDraw, MarkerIsRedrawnWhileTheCountdownRuns) {
    TPageView view(*page);
    // Each tick lowers the countdown by one, so 11 ticks bring it from 11 to 0. The extra tick
    // checks that it stays at 0 and does not go below.
    errors.Get().MarkerCountdown = 11; // as the error report leaves it
    for (int tick = 0; tick < 11; ++tick)
        view.TimerTick();
    EXPECT_EQ(errors.Get().MarkerCountdown, 0);
    view.TimerTick();
    EXPECT_EQ(errors.Get().MarkerCountdown, 0);
}

// Columns 6 and 7 of "price=" are unlocked. The underline is looked for in a 5-pixel band around
// their bottom edge: silver without grid lines, gray with them.
TEST_F(PageDraw, UnlockedCellsAreUnderlined) {
    Load("price=\n"
         "@@ unlocked\n"
         "      ##\n");
    struct TCase {
        bool GridLines;
        TInk Ink;
    };
    for (const TCase& c : {TCase{false, TInk::Silver}, TCase{true, TInk::Gray}}) {
        SCOPED_TRACE(testing::Message() << "grid lines " << c.GridLines);
        QImage image = GrabPage(16, c.GridLines);
        const TCellBox cell = Cell(6, 0, 16, c.GridLines);
        const QRect under(cell.Left, cell.Bottom - 2, 2 * cell.Width(), 5);
        // More than two cell widths of ink means the line runs across both cells, not just a few
        // pixels.
        EXPECT_GT(Count(image, under, c.Ink), 2 * cell.Width());
        const TCellBox locked = Cell(3, 0, 16, c.GridLines);
        const QRect lockedUnder(locked.Left, locked.Bottom - 2, locked.Width(), 5);
        EXPECT_EQ(Count(image, lockedUnder, c.Ink), 0);
    }
}

// Each switch is turned back off before the next check, so each blank picture is caused by one
// switch only.
TEST_F(PageDraw, NothingIsDrawnWhileSuspendedOrPrinting) {
    Load("a=1\n");
    state.State().DrawSuspended = true;
    EXPECT_EQ(Count(GrabPage(), QRect(0, 0, 200, 100), TInk::Any), 0);
    state.State().DrawSuspended = false;

    TPageView view(*page);
    view.SetPrinting(true);
    EXPECT_EQ(Count(Grab(view), QRect(0, 0, 200, 100), TInk::Any), 0);
    // Print paints through gridDrawCell directly, so the view's printing switch does not stop it.
    EXPECT_GT(Count(Print(), QRect(0, 0, 200, 100), TInk::Any), 10) << "the printer still draws";
    view.SetPrinting(false);
    EXPECT_GT(Count(Grab(view), QRect(0, 0, 200, 100), TInk::Any), 10);
}

TEST_F(PageDraw, DrawingRaisesTheUsedExtents) {
    // The cell is set directly and both extents reset to 0, so only the painting can raise them to
    // 30 and 20.
    page->Cell(30, 20).Ch = 'q'; // written behind the extents' back
    page->UsedCol = 0;
    page->UsedRow = 0;
    GrabPage();
    EXPECT_EQ(page->UsedCol, 30);
    EXPECT_EQ(page->UsedRow, 20);
}

TEST_F(PageDraw, RepaintIsDelayedNextToRootAreas) {
    Load(RootPage);
    // Painting the row just above or below a root's area, seen from the root-sign column, cuts
    // the radical. A cell whose lower neighbour carries overlines works on that row instead.
    struct TCase {
        int Col, Row;
        bool Touches;
    };
    // Only the rows directly above and below an area, seen from its sign column, touch it. For the
    // first root that means column 4, rows 1 and 5. For the second root it means column 12, row 7,
    // while row 5 just above its area does not. Cells inside an area, rows further away, and the
    // neighbouring column 5 are all false.
    const TCase cases[] = {{4, 0, false},  {4, 1, true},   {4, 2, false},
                           {4, 4, false},  {4, 5, true},   {5, 5, false},
                           {12, 5, false}, {12, 6, false}, {12, 7, true}};
    for (const TCase& c : cases)
        EXPECT_EQ(TouchesRootArea(*page, c.Col, c.Row), c.Touches) << c.Col << "," << c.Row;

    TPageView view(*page);
    // Grabbing paints the page, and since this page holds root areas the paint arms one delayed
    // refresh with a countdown of 10. Ten ticks bring that countdown to 0.
    Grab(view);
    EXPECT_EQ(view.DelayedRefresh().Armed, 1);
    EXPECT_EQ(view.DelayedRefresh().Countdown, 10);
    for (int tick = 0; tick < 10; ++tick)
        view.TimerTick();
    EXPECT_EQ(view.DelayedRefresh().Countdown, 0);
    view.ClearDelayedRefresh();
    EXPECT_EQ(view.DelayedRefresh().Armed, 0);
}

TEST_F(PageDraw, ReadingPathJoinsTheCellCentres) {
    Load("a=1\n");
    TPageView view(*page);
    // The path runs right along row 1 from column 1 to column 6, then down column 6 to row 4.
    const std::vector<std::pair<int, int>> path = {{1, 1}, {6, 1}, {6, 4}};
    view.ShowReadingPath(path);
    QImage image = Grab(view);
    auto centre = [&](int col, int row) {
        const TCellBox b = Cell(col, row);
        return QPoint((b.Left + b.Right) / 2, (b.Top + b.Bottom) / 2);
    };
    for (const auto& [col, row] : path)
        EXPECT_TRUE(IsInk(image.pixelColor(centre(col, row)), TInk::Red)) << col << "," << row;
    const QPoint half = (centre(1, 1) + centre(6, 1)) / 2;
    EXPECT_TRUE(IsInk(image.pixelColor(half), TInk::Red));
    const QPoint down = (centre(6, 1) + centre(6, 4)) / 2;
    EXPECT_TRUE(IsInk(image.pixelColor(down), TInk::Red));
    // The corner at column 1, row 4 is off both segments and must stay free of red.
    EXPECT_FALSE(IsInk(image.pixelColor(centre(1, 4)), TInk::Red));

    // A page change drops the path, and the next grab shows no red at all.
    view.PageChanged();
    EXPECT_FALSE(view.ReadingPathShown());
    EXPECT_EQ(Count(Grab(view), image.rect(), TInk::Red), 0);
}

// Writes the sample page as a picture when QUORBEL_SNAPSHOT_DIR names a folder, to look at.
// The view keeps fonts, glyphs and cut tall pieces between paints and sends plain characters
// out in runs; the picture must be the one the cell painter draws cell by cell, in colour,
// raised, lowered, bold and at a size where the offsets change.
TEST_F(PageDraw, KeptGlyphsDrawTheSamePicture) {
    // The comparison is repeated at sizes 12, 16 and 30, always with grid lines.
    Load(SamplePage);
    for (int size : {12, 16, 30}) {
        TPageDrawContext ctx;
        ctx.Size = size;
        ctx.Grid = TGridGeometry::ForFontSize(size, true);
        TGlyphCache cache;
        // kept starts as a shared copy of plain, and the first fill detaches it, so the two
        // pictures are painted separately.
        QImage plain(900, 1400, QImage::Format_RGB32), kept = plain;
        // The first pass fills the cache while drawing and the second draws from it. Both must
        // match the uncached picture pixel for pixel.
        for (int pass = 0; pass < 2; ++pass) { // the second pass draws from the cache
            for (QImage* image : {&plain, &kept}) {
                image->fill(Qt::white);
                // Only the kept picture gets the cache; plain always draws without one.
                ctx.Cache = image == &kept ? &cache : nullptr;
                QPainter p(image);
                // Both pictures are drawn with the same painting call and ranges, so any pixel
                // that differs comes from the cache alone.
                DrawPageCells(p, *page, ctx, 0, 40, 0, 30);
            }
            int differ = 0;
            for (int y = 0; y < plain.height(); ++y)
                for (int x = 0; x < plain.width(); ++x)
                    if (plain.pixel(x, y) != kept.pixel(x, y)) ++differ;
            EXPECT_EQ(differ, 0) << "size " << size << " pass " << pass;
        }
    }
}

TEST_F(PageDraw, SamplePage) {
    Load(SamplePage);
    TPageView view(*page);
    // The marker is built by hand: block {0, 14, 10, 16}, error at column 4 of row 15, one letter.
    TErrorMarker marker;
    marker.Visible = true;
    marker.Block = {0, 14, 10, 16};
    marker.Col = 4;
    marker.Row = 15;
    marker.LetterCount = 1;
    view.ShowErrorMarker(marker);
    QImage image = Grab(view);
    // The picture is saved only when the environment variable is set; the checks below run either
    // way.
    if (const char* dir = std::getenv("QUORBEL_SNAPSHOT_DIR"))
        image.save(QString::fromLocal8Bit(dir) + "/pagedraw-sample.png");
    // Row 0, columns 0 to 30, holds the green remark line.
    EXPECT_GT(Count(image, Box(Cell(0, 0)).united(Box(Cell(30, 0))), TInk::Green), 100);
    // Cells 9 to 13 of row 3 hold the blue result "0.866".
    EXPECT_GT(Count(image, Box(Cell(9, 3)).united(Box(Cell(13, 3))), TInk::Blue), 40);
    EXPECT_GT(Count(image, QRect(0, 0, 640, 720), TInk::Red), 100);
}

} // namespace
} // namespace quorbel

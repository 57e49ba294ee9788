/*
 * Tests the page text form: ReadPageText lays a text onto a TEditText page, plus optional
 * TPageExtras holding settings and program pages, and WritePageText turns a page back into text. A
 * round trip must give back both the same text and a page equal cell for cell, which Snapshot
 * compares. Each test gets a fresh page from NewPage bound to a counting feedback inside a
 * program-state scope, and fixtures come from the worksheet data directory. The tests also pin how
 * the reader reports malformed text: a line, a column and a message, with the page and extras left
 * as if new. The rest covers DumpPageRegion and the character map between cell bytes in the two
 * fonts and Unicode, including superscript and subscript forms.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>

#include "TestFeedback.h"
#include "worksheet/CharMap.h"
#include "worksheet/PageText.h"
#include "worksheet/State.h"

namespace quorbel {
namespace {

using test::NewPage;
using test::Snapshot;
using test::TCountingFeedback;

// The file is read in binary mode so carriage returns and raw bytes reach the reader untouched; a
// missing file is reported without stopping the test, and the text read is then empty.
std::string ReadFixture(const std::string& name) {
    std::ifstream in(std::string(QUORBEL_TEST_DATA) + "/worksheet/" + name, std::ios::binary);
    EXPECT_TRUE(in) << name;
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Members are built in declaration order, so the state scope and the feedback exist before NewPage
// is handed the feedback.
class PageTextTest : public ::testing::Test {
protected:
    TProgramStateScope state;
    TCountingFeedback feedback;
    // Declared after feedback because NewPage binds the page to that object, which must already be
    // constructed.
    std::unique_ptr<TEditText> page = NewPage(feedback);

    // Builds a detached cell value with only the byte and flags given, for assigning straight into
    // the page.
    TXChar Char(uint8_t ch, uint32_t flags = 0) {
        TXChar c;
        c.Ch = ch;
        c.SetFlags(flags);
        return c;
    }

    // ASSERT_TRUE inside a helper leaves only this helper on failure; the calling test goes on,
    // but the message names the failing line and column.
    void Load(const std::string& text, TPageExtras* extras = nullptr) {
        TPageTextError error;
        ASSERT_TRUE(ReadPageText(text, *page, extras, &error))
            << error.Line << ":" << error.Column << ": " << error.Message;
    }
};

// What a fixture must hold besides reading back into itself: a few cells that show the
// reader understood it.
struct TCellCheck {
    int Col, Row;
    uint8_t Ch;
    // Compared against Flags() with equality, so the check fails on any extra flag, not only on a
    // missing one.
    uint32_t Flags;
};

struct TFixture {
    // Path below the worksheet data directory.
    const char* File;
    // Spot checks that prove the reader placed and flagged cells as meant; the byte-for-byte
    // write-back alone would also pass a reader and writer that were wrong in matching ways.
    std::vector<TCellCheck> Cells;
};

// Each fixture must already be in the writer's canonical form, since the text written back is
// compared with the file byte for byte.
TEST_F(PageTextTest, FixturesReadAndWriteBackUnchanged) {
    // Every fraction-bar cell carries both of these flags, and nothing else.
    const uint32_t bar = XF::SymbolFont | XF::FractionBar;
    const TFixture fixtures[] = {
        {"fraction.txt",
         {{2, 0, 'a', XF::BarBelow},
          {2, 1, BarChar, bar},
          {4, 1, BarChar, bar},
          {3, 2, 'b', XF::BarAbove},
          {5, 1, '+', 0},
          {5, 5, BarChar, bar},
          {6, 4, '1', XF::BarBelow},
          {5, 6, 'x', XF::BarAbove}}},
        {"root.txt", {{2, 1, RootChar, XF::SymbolFont}, {3, 1, BarChar, bar}}},
        {"integral.txt",
         {{2, 0, 0xF3, XF::SymbolFont | XF::TallEnd},
          {2, 1, 0xF4, XF::SymbolFont | XF::TallMiddle},
          {2, 2, 0xF5, XF::SymbolFont | XF::TallEnd},
          {3, 0, 'b', 0},
          {3, 2, 'a', 0},
          {4, 1, 0xA6, XF::SymbolFont},
          {2, 4, 0xE9, XF::SymbolFont | XF::TallEnd},
          {6, 5, 0xFA, XF::SymbolFont | XF::TallMiddle}}},
        {"superscript.txt",
         {{3, 0, '2', XF::Superscript},
          {6, 0, 'n', XF::Superscript},
          {8, 0, '1', XF::Superscript},
          {11, 0, '-', XF::Superscript},
          {15, 0, '1', XF::Subscript},
          {19, 0, 'A', XF::Superscript},
          {22, 0, 'b', XF::Subscript},
          {25, 0, 'p', XF::SymbolFont | XF::Superscript},
          {0, 1, 'S', XF::SymbolFont},
          {1, 1, 'k', XF::Subscript},
          {3, 1, 'a', XF::SymbolFont}}},
        {"form.txt",
         {{0, 0, 'O', XF::Remark},
          {5, 0, 0, XF::Remark},
          {2, 5, 's', XF::EscShown | XF::EscWord},
          {6, 4, '3', XF::Result},
          {3, 4, 0xB7, 0},
          {2, 2, 0, 0},
          {4, 2, '3', 0}}},
        {"program.txt", {{10, 0, '1', 0}}},
        // The examples of docs/page-text-form.md.
        {"overview.txt",
         {{5, 1, BarChar, bar}, {8, 1, '1', XF::Result}, {6, 2, 'y', XF::BarAbove}}},
        {"template.txt",
         {{7, 0, '2', XF::Superscript},
          {10, 1, 0xF4, XF::SymbolFont | XF::TallMiddle},
          {12, 1, 0xA6, XF::SymbolFont},
          {5, 3, '4', XF::Result}}},
    };
    for (const TFixture& f : fixtures) {
        SCOPED_TRACE(f.File);
        const std::string text = ReadFixture(f.File);
        TPageExtras extras;
        // The extras filled by the reader are handed back to the writer, so the settings and
        // program sections round-trip along with the cells.
        Load(text, &extras);
        for (const TCellCheck& c : f.Cells) {
            SCOPED_TRACE(::testing::Message() << c.Col << "," << c.Row);
            EXPECT_EQ(page->Cell(c.Col, c.Row).Ch, c.Ch);
            EXPECT_EQ(page->Cell(c.Col, c.Row).Flags(), c.Flags);
        }
        // Any difference in spacing, section order or escaping between the file and the writer's
        // output fails here.
        EXPECT_EQ(WritePageText(*page, &extras), text);
    }
}

// Checks the overlay the reader derives for roots: the sign cell holds the level and row span, the
// cells above and below it point back to the sign's row, and the area's columns get cover and
// overline masks.
TEST_F(PageTextTest, RootFixtureLaysAreasAndCover) {
    Load(ReadFixture("root.txt"));
    const TXOverlay& sign = page->Over(2, 1);
    EXPECT_EQ(sign.RootLevel, 1);
    EXPECT_EQ(sign.RootTop, 0);
    EXPECT_EQ(sign.RootBottom, 2);
    EXPECT_EQ(sign.OverlineMask, 0x01);
    // Rows 0 and 2 are the other rows of the sign's span; each records row 1 as the row of the
    // sign it belongs to.
    EXPECT_EQ(page->Over(2, 0).RootAnchorRow, 1);
    EXPECT_EQ(page->Over(2, 2).RootAnchorRow, 1);
    for (int col = 3; col <= 5; ++col) {
        EXPECT_EQ(page->Over(col, 0).OverlineMask, 0x02);
        for (int row = 0; row <= 2; ++row)
            EXPECT_EQ(page->Over(col, row).CoverMask, 0x02);
    }
    // Column 6 in row 0 lies just past the area, so an empty overlay there shows the area ends at
    // column 5.
    EXPECT_TRUE(page->Over(6, 0).IsZero());
    // The nested pair: the inner sign sits inside the outer area.
    EXPECT_EQ(page->Over(5, 4).CoverMask, 0x04);
    // 0x06 combines the outer area's 0x02 with the inner 0x04, so a cell under both roots carries
    // both bits.
    EXPECT_EQ(page->Over(6, 4).CoverMask, 0x06);
    EXPECT_EQ(page->Over(6, 4).OverlineMask, 0x06);
    // The used extent reaches the nested pair at column 6, row 4.
    EXPECT_EQ(page->UsedCol, 6);
    EXPECT_EQ(page->UsedRow, 4);
}

TEST_F(PageTextTest, SettingsAndProgramPages) {
    TPageExtras extras;
    Load(ReadFixture("program.txt"), &extras);
    const std::vector<std::pair<std::string, std::string>> settings = {
        {"Angle Mode", "RAD"}, {"Places", "4"}, {"Long Term", "off"}, {"Column Space", "2"}};
    // Settings are kept as ordered key and value pairs in the order the text gives them.
    EXPECT_EQ(extras.Settings, settings);
    ASSERT_EQ(extras.Pages.size(), 3u);
    EXPECT_EQ(extras.Pages[0].Kind, "program");
    EXPECT_EQ(extras.Pages[0].Name, "Main");
    // A program line that starts with "@@" comes back verbatim; the form escapes it so it is not
    // taken as a section header.
    EXPECT_EQ(extras.Pages[0].Text, "function area(r)\n  (* the page text form escapes the next "
                                    "line *)\n@@ not a section\n  area := pi*r^2\n\nend");
    // A program page may be empty.
    EXPECT_EQ(extras.Pages[1].Text, "");
    EXPECT_EQ(extras.Pages[2].Text, "x := 1");
    EXPECT_FALSE(page->PageLocked);

    // The same extras object is reused: since Settings ends up empty, the reader replaces what the
    // extras held rather than appending to it.
    Load(ReadFixture("form.txt"), &extras);
    EXPECT_TRUE(page->PageLocked);
    EXPECT_TRUE(extras.Settings.empty());
    // Lock flags live per cell in the overlay; the cell next to the unlocked one stays 0.
    EXPECT_EQ(page->Over(5, 2).LockFlags, LockUnlocked);
    EXPECT_EQ(page->Over(6, 2).LockFlags, 0);
}

// Program texts at the edges of the escaping rules: empty, only a newline, lines starting with
// "@@" or "@@@", blank lines, trailing spaces and no final newline.
TEST_F(PageTextTest, ProgramTextsSurviveTheirOwnWriting) {
    const std::string texts[] = {"",           "\n",        "a",    "a\nb\n",
                                 "@@ x\n@@@y", "\n\n\nend", "@@\n", "tail  \n  "};
    TPageExtras extras;
    for (const std::string& t : texts)
        extras.Pages.push_back({"P" + std::to_string(extras.Pages.size()), "program", t});
    extras.Settings = {{"Places", "12"}, {"Number Form", "eng"}};
    const std::string text = WritePageText(*page, &extras);
    TPageExtras back;
    Load(text, &back);
    // Compares the whole extras, names, kinds, texts and settings alike.
    EXPECT_EQ(back, extras);
}

// A page that only operations can make: odd fonts, characters without a spelling, router
// scratch bytes, an overlay that does not follow from any root.
void BuildOddPage(TEditText& p) {
    // Places cells through PutCell, the same path an operation uses.
    auto put = [&](int col, int row, uint8_t ch, uint32_t flags) {
        TXChar c;
        c.Ch = ch;
        c.SetFlags(flags);
        p.PutCell(col, row, c);
    };
    put(0, 0, '(', XF::SymbolFont);                  // looks like an ANSI "("
    put(1, 0, 0xB2, 0);                              // a plain "²"
    put(2, 0, 0x83, 0);                              // the ANSI "ƒ"
    put(3, 0, 0x07, 0);                              // a control character
    put(4, 0, 'x', XF::Superscript | XF::Subscript); // both script flags
    put(5, 0, 'q', XF::EscWord);                     // EscWord without EscShown
    put(6, 0, ':', XF::BlockStart);                  // a typed colon
    put(7, 0, BarChar, XF::SymbolFont);              // bar character without the flag
    put(8, 0, 0xF0, XF::SymbolFont);                 // undefined in the Symbol font
    put(9, 0, ' ', XF::Result);                      // a blank inside a result
    put(10, 0, 0, XF::Superscript);                  // erased in superscript mode
    put(11, 0, 'A', XF::BarBelow);                   // stale bar flag
    put(12, 0, '@', 0);
    put(13, 0, '@', 0);
    put(0, 1, '@', 0); // a row starting with "@@"
    put(1, 1, '@', 0);
    put(2, 1, ' ', XF::SymbolFont);
    put(0, 3, 0xD6, XF::SymbolFont); // a root sign without an area
    // Router scratch fields are set straight on the stored cell after it is placed, so the text
    // must state them itself.
    p.Cell(0, 3).RouteFlags = RouteRegistered;
    p.Cell(0, 3).SourceCol = 12;
    p.Cell(0, 3).SourceRow = 200;
    p.Cell(0, 3).Spare = 0x5A;
    // Overlay-only entries far from any character, near the page's far corner, so they also
    // stretch the used extent.
    p.Over(200, 250).Spare = 3;
    p.Over(201, 250).CoverMask = 0x80;
    // LockUnlocked together with an extra bit, which the text must carry as well.
    p.Over(255, 255).LockFlags = LockUnlocked | 0x01;
    put(254, 255, 'z', XF::Result | XF::EscShown);
}

// Builds a page the way editing does, then adds the odd page on top, and demands that the written
// text reads into a new page whose snapshot matches exactly.
TEST_F(PageTextTest, PagesBuiltByOperationsReadBackByteForByte) {
    // Typed text in every mode, a bar laid under it, a tall sign, roots, masks, page lock.
    state.State().SymbolFontActive = false;
    // Indexing the literal with col - 2 types 'a', '+' and 'b' into columns 2 to 4.
    for (int col = 2; col <= 4; ++col)
        page->WriteChar("a+b"[col - 2], col, 4);
    for (int col = 2; col <= 4; ++col) {
        page->WriteChar(BarChar, col, 5);
        // Set adds the bar flags to what WriteChar left on the cell.
        page->Cell(col, 5).Set(XF::SymbolFont | XF::FractionBar);
    }
    // Recomputing after the bars lays the neighbour flags, as the edges test below shows for the
    // cell under a bar.
    page->RecomputeAll();
    page->WriteChar('c', 3, 6);
    // Mode 2, then 1, writes cells in the two script modes; 0 returns to plain typing before the
    // tall sign.
    page->ScriptMode = 2;
    page->WriteChar('2', 5, 4);
    page->WriteChar('k', 6, 4);
    page->ScriptMode = 1;
    state.State().SymbolFontActive = true;
    page->WriteChar('a', 7, 4);
    page->ScriptMode = 0;
    page->WriteChar(0xE6, 9, 3);
    page->WriteChar(0xE7, 9, 4);
    page->WriteChar(0xE8, 9, 5);
    // A three-piece sign: top and bottom get TallEnd added, while SetFlags gives the middle
    // exactly symbol font and TallMiddle.
    page->Cell(9, 3).Set(XF::TallEnd);
    page->Cell(9, 4).SetFlags(XF::SymbolFont | XF::TallMiddle);
    page->Cell(9, 5).Set(XF::TallEnd);
    page->WriteChar(RootChar, 11, 4);
    state.State().SymbolFontActive = false;
    page->WriteChar('x', 12, 4);
    TXOverlay& sign = page->Over(11, 4);
    // The designated initializer leaves every other overlay field zero, so the sign holds only
    // this level, its row span 3 to 5 and its overline bit.
    sign = {.RootLevel = 3, .RootTop = 3, .RootBottom = 5, .OverlineMask = 1};
    page->Over(11, 3).RootAnchorRow = 4;
    page->Over(11, 5).RootAnchorRow = 4;
    // Overline bits over the area's columns are set by hand, so the overlay need not agree with
    // what the level would give.
    page->Over(12, 3).OverlineMask = 0x08;
    page->Over(13, 3).OverlineMask = 0x08;
    page->RecomputeAll();
    page->Over(3, 8).LockFlags = LockUnlocked;
    page->Cell(2, 4).Set(XF::EscShown);
    page->Cell(3, 4).Set(XF::EscShown | XF::EscWord);
    page->Cell(4, 6).Set(XF::Remark);
    // The page lock must travel through the text too.
    page->PageLocked = true;

    BuildOddPage(*page);

    const std::string text = WritePageText(*page);
    // The page read back gets its own feedback, so nothing it reports mixes with the original
    // page's.
    TCountingFeedback otherFeedback;
    auto back = NewPage(otherFeedback);
    TPageTextError error;
    ASSERT_TRUE(ReadPageText(text, *back, nullptr, &error)) << error.Message << "\n" << text;
    // Snapshot compares the whole page, overlay and scratch fields included, not only what the
    // text shows.
    EXPECT_TRUE(Snapshot(*back) == Snapshot(*page)) << text;
    EXPECT_TRUE(back->PageLocked);
    // The canonical form reads back into itself as well.
    EXPECT_EQ(WritePageText(*back), text);
}

// Checks how the writer states cells that plain text cannot show: escaped rows, and lines in the
// cells section that give a cell's fields, or an overlay's 8 bytes, in hex.
TEST_F(PageTextTest, OddCellsAreStatedExactly) {
    BuildOddPage(*page);
    const std::string text = WritePageText(*page);
    EXPECT_NE(text.find("\n@@@\xE2\x90\xA3\n"), std::string::npos) << text; // row 1 escaped
    EXPECT_NE(text.find("0,0 cell=28:000001:00000000\n"), std::string::npos) << text;
    EXPECT_NE(text.find("0,3 cell=D6:000001:010CC85A\n"), std::string::npos) << text;
    // A cell with only overlay content is stated by an over= line alone.
    EXPECT_NE(text.find("201,250 over=00:00:00:00:80:00:00:00\n"), std::string::npos) << text;
    // A control character has no spelling of its own.
    EXPECT_EQ(text.substr(0, 8), "(²ƒ\xEF\xBF\xBD");
}

// The passes over the page stop at its used extent: what lies at the edges of the extent, or
// only in the overlay, or only in the page laid back from the text, must still round-trip.
TEST_F(PageTextTest, EdgesOfTheUsedExtentReadBackExactly) {
    // Each case builds its own page from scratch, so no case sees what another left behind.
    struct TCase {
        const char* Name;
        std::function<void(TEditText&)> Build;
    };
    // Puts a bar cell and an 'a' in the row above it, so row must be at least 1.
    const auto bar = [&](TEditText& p, int col, int row) {
        p.Cell(col, row) = Char(BarChar, XF::SymbolFont | XF::FractionBar);
        p.Cell(col, row - 1) = Char('a');
    };
    const std::vector<TCase> cases = {
        {"the last cell of the page", [&](TEditText& p) { p.Cell(255, 255) = Char('z'); }},
        {"a far corner of each kind",
         [&](TEditText& p) {
             // Each coordinate reaches the page edge through a different cell, so the column and
             // row extents come from two cells.
             p.Cell(255, 0) = Char('x');
             p.Cell(0, 255) = Char('y');
         }},
        {"an unlocked empty cell alone",
         [](TEditText& p) { p.Over(200, 180).LockFlags = LockUnlocked; }},
        {"a bar in the last used row, its flag on the empty cell below",
         [&](TEditText& p) {
             // RecomputeAll flags the empty cell below the bar, which then counts toward the
             // extent.
             bar(p, 40, 30);
             p.RecomputeAll();
         }},
        // Laying the text back flags the cell below the bar, outside the page's own extent:
        // the missing flag must be stated.
        {"a bar in the last used row without the flag below",
         [&](TEditText& p) { bar(p, 40, 30); }},
        {"a bar on the last row of the page", [&](TEditText& p) { bar(p, 7, 255); }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TCountingFeedback ownFeedback;
        auto original = NewPage(ownFeedback);
        c.Build(*original);
        // The extent in one pass equals the two scans it replaced, done the plain way.
        int lastCol = 0, lastRow = 0;
        // A plain scan of every cell and overlay; column and row maxima are taken separately and
        // stay 0 on an empty page.
        for (int col = 0; col < PageCols; ++col)
            for (int row = 0; row < PageRows; ++row)
                if (!original->Cell(col, row).IsZero() || !original->Over(col, row).IsZero()) {
                    lastCol = std::max(lastCol, col);
                    lastRow = std::max(lastRow, row);
                }
        // UsedExtent must give the same right and bottom edges as the scan above.
        const TRect extent = original->UsedExtent();
        EXPECT_EQ(extent.Right, lastCol);
        EXPECT_EQ(extent.Bottom, lastRow);

        const std::string text = WritePageText(*original);
        TPageTextError error;
        // The fixture's page starts empty, so whatever the text lays down is all it holds.
        ASSERT_TRUE(ReadPageText(text, *page, nullptr, &error)) << error.Message << "\n" << text;
        EXPECT_TRUE(Snapshot(*page) == Snapshot(*original)) << text;
        // After reading, the stored extents must match the scan of the original.
        EXPECT_EQ(page->UsedCol, lastCol);
        EXPECT_EQ(page->UsedRow, lastRow);
        EXPECT_EQ(WritePageText(*page), text);
    }
}

// An empty page writes as empty text, and empty text reads back into a page equal to a new one.
TEST_F(PageTextTest, EmptyPageIsEmptyText) {
    EXPECT_EQ(WritePageText(*page), "");
    Load("");
    EXPECT_TRUE(Snapshot(*page) == Snapshot(*NewPage(feedback)));
}

// CRLF endings are read as plain line ends, and the writer ends the last line with a newline even
// where the input did not.
TEST_F(PageTextTest, ReaderAcceptsCarriageReturnsAndAMissingLastLineEnd) {
    Load("x=1\r\n\r\n y\r\n@@ result\r\n  #");
    EXPECT_EQ(WritePageText(*page), "x=1\n\n y\n@@ result\n  #\n");
}

TEST_F(PageTextTest, MalformedTextIsAnErrorWithItsPlace) {
    // One character beyond the 256-cell row limit.
    std::string longRow(257, 'x');
    std::string manyRows;
    for (int i = 0; i < 257; ++i)
        manyRows += "a\n";
    struct Case {
        std::string text;
        int line, column;
        const char* message;
    } cases[] = {
        {"ab\nc\xFF", 2, 2, "invalid UTF-8"},
        {"ab\xE2\x94", 1, 3, "invalid UTF-8"},
        {"\xC0\x80", 1, 1, "invalid UTF-8"},
        {"a\tb", 1, 2, "tab"},
        {"a\x01", 1, 2, "control character"},
        {longRow, 1, 257, "longer than 256"},
        {manyRows, 257, 1, "more than 256"},
        {"x\n@@x", 2, 1, "section header"},
        {"x\n@@ colors\n", 2, 4, "unknown section"},
        {"x\n@@ result\n#\n@@ result\n", 4, 1, "twice"},
        {"x\n@@ result foo\n", 2, 11, "unexpected text"},
        {"x\n@@ result\n  *", 3, 3, "unknown mark"},
        {"x\n@@ script\n#", 3, 1, "unknown mark"},
        {"x=\xE2\x98\x83", 1, 3, "no cell character"},
        {"a\xEF\xBF\xBD", 1, 2, "without a line in @@ cells"},
        {"@@@a\xEF\xBF\xBD", 1, 5, "without a line in @@ cells"},
        {"x\n@@ roots\n0,0 level=1 rows=0-0 right=2", 3, 1, "no root sign"},
        {"\xE2\x88\x9A\n@@ roots\n0,0 level=8 rows=0-0 right=2", 3, 11, "level"},
        {"\xE2\x88\x9A\n@@ roots\n0,0 level=1 rows=2-1 right=2", 3, 21, "above"},
        {"\xE2\x88\x9A\n@@ roots\n0,256 level=1 rows=0-0 right=2", 3, 5, "<col>,<row>"},
        {"\xE2\x88\x9A\n@@ roots\n0,0 level=1 rows=0-0 right=2 x", 3, 29, "unexpected text"},
        {"\xE2\x88\x9A\n@@ roots\n0,0 level=1 rows=0-0 right=2\n0,0 level=2 rows=0-0 right=2", 4, 1,
         "already"},
        {"x\n@@ cells\n0,0 cell=2G:000000:00000000", 3, 10, "hex"},
        {"x\n@@ cells\n0,0 over=00:00", 3, 15, "8 hex bytes"},
        {"x\n@@ cells\n0,0", 3, 4, "cell="},
        {"@@ settings\nPlaces 4", 2, 1, "key = value"},
        {"@@ settings\n = 4", 2, 1, "empty setting name"},
        {"@@ settings\nPage Lock = maybe", 2, 12, "on"},
        {"@@ program\nx", 1, 11, "page name missing"},
        {"@@ program A\n@@x", 2, 1, "section header"},
        {"@@ program A\n@@ program A\n", 2, 1, "twice"},
    };
    // Before each case the page and the extras are dirtied, to show that a failed read resets both
    // rather than leaving them half-read.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 60));
        // Whatever was on the page before must not survive a failed read.
        page->PutCell(9, 9, Char('q'));
        page->PageLocked = true;
        TPageExtras extras;
        extras.Settings = {{"a", "b"}};
        TPageTextError error;
        EXPECT_FALSE(ReadPageText(c.text, *page, &extras, &error));
        // Lines and columns count from 1.
        EXPECT_EQ(error.Line, c.line);
        EXPECT_EQ(error.Column, c.column);
        EXPECT_NE(error.Message.find(c.message), std::string::npos) << error.Message;
        // A failed read leaves the page equal to a new one, the earlier cell at 9,9 and the page
        // lock included.
        EXPECT_TRUE(Snapshot(*page) == Snapshot(*NewPage(feedback)));
        EXPECT_FALSE(page->PageLocked);
        EXPECT_EQ(extras, TPageExtras{});
    }
}

// The region is printed at its page place: rows above it as empty lines, columns left of it as
// spaces. A rectangle reaching past the page edge is accepted.
TEST_F(PageTextTest, DumpShowsOnlyTheRegionInPagePlaces) {
    Load(ReadFixture("fraction.txt"));
    EXPECT_EQ(DumpPageRegion(*page, {2, 0, 4, 2}), "  a+1\n  ───\n   b\n");
    EXPECT_EQ(DumpPageRegion(*page, {3, 5, 300, 300}), "\n\n\n\n\n   + ───\n     x+y\n");
}

// Every nonzero byte in both fonts either has no spelling, and then no way back, or its Unicode
// maps to a byte with the same spelling; the comparison is on Unicode, so two bytes sharing a
// spelling still pass.
TEST(CharMapTest, EveryCellCharacterFindsItsWayBack) {
    for (bool symbol : {false, true}) {
        for (int ch = 1; ch < 256; ++ch) {
            SCOPED_TRACE(::testing::Message() << symbol << " " << ch);
            const char32_t u = CellToUnicode(uint8_t(ch), symbol);
            uint8_t back = 0;
            if (u == 0xFFFD) {
                EXPECT_FALSE(UnicodeToFontCell(u, symbol, back));
                continue;
            }
            ASSERT_TRUE(UnicodeToFontCell(u, symbol, back));
            EXPECT_EQ(CellToUnicode(back, symbol), u);
        }
    }
}

// UnicodeToCell picks both the font and the byte; several code points may land on one byte.
TEST(CharMapTest, LookAlikes) {
    struct Case {
        char32_t u;
        uint8_t ch;
        bool symbol;
    } cases[] = {
        {U'√', 0xD6, true},  {U'─', 0xBE, true}, {U'⎯', 0xBE, true},  {U'π', 'p', true},
        {U'Σ', 'S', true},   {U'∑', 0xE5, true}, {U'ƒ', 0xA6, true},  {U'∞', 0xA5, true},
        {U'⌠', 0xF3, true},  {U'⎮', 0xF4, true}, {U'⌡', 0xF5, true},  {U'⎛', 0xE6, true},
        {U'⎟', 0xF7, true},  {U'⎣', 0xEB, true}, {U'⎫', 0xFC, true},  {U'Δ', 'D', true},
        {U'∆', 'D', true},   {U'μ', 'm', true},  {U'µ', 0xB5, false}, {U'€', 0x80, false},
        {U'×', 0xD7, false}, {U'(', '(', false}, {U'²', 0xB2, false}, {U'ä', 0xE4, false},
        {U'←', 0xAC, true},  {U'≤', 0xA3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(uint32_t(c.u));
        uint8_t ch = 0;
        // The font flag starts out wrong, so a passing case proves the function sets it.
        bool symbol = !c.symbol;
        ASSERT_TRUE(UnicodeToCell(c.u, ch, symbol));
        EXPECT_EQ(ch, c.ch);
        EXPECT_EQ(symbol, c.symbol);
    }
    uint8_t ch = 0;
    bool symbol = false;
    // A character with no cell, and code point 0, are both refused.
    EXPECT_FALSE(UnicodeToCell(U'☃', ch, symbol));
    EXPECT_FALSE(UnicodeToCell(0, ch, symbol));
    EXPECT_EQ(CellToUnicode(0, true), 0u);
    // Byte 0x83 in the plain font reads as ƒ, though the case above turns ƒ into a symbol-font
    // byte, so the two directions need not mirror each other.
    EXPECT_EQ(CellToUnicode(0x83, false), U'ƒ');
}

// ScriptForm gives the Unicode superscript or subscript form of a byte, or 0 where none exists;
// FromScriptForm must reverse every form it gives, setting the direction as well.
TEST(CharMapTest, ScriptForms) {
    struct Case {
        uint8_t ch;
        bool superscript;
        char32_t form;
    } cases[] = {{'2', true, U'²'}, {'0', true, U'⁰'},  {'-', true, U'⁻'},  {'n', true, U'ⁿ'},
                 {'x', true, U'ˣ'}, {'1', false, U'₁'}, {'k', false, U'ₖ'}, {'q', true, 0},
                 {'b', false, 0},   {'A', true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.ch << c.superscript);
        EXPECT_EQ(ScriptForm(c.ch, c.superscript), c.form);
        if (c.form == 0) continue;
        uint8_t ch = 0;
        // The direction starts out wrong, so the test proves FromScriptForm writes it.
        bool superscript = !c.superscript;
        ASSERT_TRUE(FromScriptForm(c.form, ch, superscript));
        EXPECT_EQ(ch, c.ch);
        EXPECT_EQ(superscript, c.superscript);
    }
}

} // namespace
} // namespace quorbel

// Key sequences on a page, and the page they leave in the page text form.

#include "InputHarness.h"

namespace quorbel::test {
namespace {

// One table row: the layout, the page and cursor before the keys, the key string, and the page,
// cursor and beep count expected after them.
struct TKeyCase {
    const char* What;
    TLayoutId Layout;
    const char* Before; // the page before, in the page text form
    int Col, Row;       // the cursor before
    const char* Keys;
    const char* After;
    int AfterCol, AfterRow;
    // The default of 0 lets rows without a trailing count expect no beep at all.
    int Beeps = 0;
};

constexpr TLayoutId US = TLayoutId::UsDefault, DE = TLayoutId::German, IT = TLayoutId::Italian,
                    BR = TLayoutId::BrasilPT;

// Each row runs on a fresh page. Take "a fraction": after the third Enter the cursor stands behind
// the bar, so "+x" fills columns 3 and 4 and the cursor ends at column 5. Rows for row 0, the last
// row, column 0 and the page edges expect an unchanged page and a beep for each refused key.
const TKeyCase KeyCases[] = {
    {"a formula", US, "", 0, 0, "a=b+1", "a=b+1\n", 5, 0},
    {"shifted characters", US, "", 0, 0, "A*(B)", "A*(B)\n", 5, 0},
    {"blank erases and moves on", US, "abc\n", 0, 0, " ", " bc\n", 1, 0},
    {"Ctrl+letter types the letter", US, "", 0, 0, "{C-a}{C-S-b}", "aB\n", 2, 0},
    {"the decimal key types a point", DE, "", 0, 0, "1{Dec}5", "1.5\n", 3, 0},

    // Raised and lowered cells.
    {"Ctrl+2 raises one digit", US, "", 0, 0, "x{C-2}+1", "x²+1\n", 4, 0},
    {"Ctrl+3 on a lowered mode", US, "", 0, 0, "x_{C-3}", "x³\n", 2, 0},
    {"superscript takes + and stops at =", US, "", 0, 0, "x{F3}2+n=", "x²⁺ⁿ=\n", 5, 0},
    {"Enter ends superscript", US, "", 0, 0, "x{F3}2{Enter}+1", "x²+1\n", 4, 0},
    {"+ ends subscript before it is written", US, "", 0, 0, "x_1+y", "x₁+y\n", 4, 0},
    {"_ switches subscript off", US, "", 0, 0, "x_1_2", "x₁2\n", 3, 0},
    {"Ctrl+- and Ctrl+Shift+, switch the modes", US, "", 0, 0, "a{C--}1{C-S-,}2", "a₁²\n", 3, 0},
    {"the superscript key of the layout", US, "", 0, 0, "e{C-6}x", "eˣ\n", 2, 0},
    {"the German superscript key", DE, "", 0, 0, "e{C-#220}x", "eˣ\n", 2, 0},

    // ESC words: the "(" key of the layout ends the word.
    {"ESC word", US, "", 0, 0, "{Esc}sin(x)", "sin(x)\n@@ esc\nwww\n", 6, 0},
    {"ESC word on the German layout", DE, "", 0, 0, "{Esc}ab(c)", "ab(c)\n@@ esc\nww\n", 5, 0},
    {"Escape twice", US, "", 0, 0, "{Esc}a{Esc}b", "ab\n@@ esc\nw\n", 2, 0},
    {"Enter ends the ESC mode", US, "", 0, 0, "{Esc}a{Enter}b", "ab\n@@ esc\nw\n", 2, 0},

    // Ctrl+1 to Ctrl+5.
    {"root sign", US, "", 1, 1, "{C-1}x", "\n √x\n", 3, 1},
    {"no root sign in row 0", US, "", 1, 0, "{C-1}", "", 1, 0, 1},
    {"integral template", US, "\nI=\n", 2, 1, "{C-4}", "  ⌠b\nI=⎮ ƒ(x)dx\n  ⌡a\n", 10, 1},
    {"integral sign alone", US, "", 2, 1, "{C-S-4}", "  ⌠\n  ⎮\n  ⌡\n", 3, 1},
    {"function sign", US, "", 1, 0, "f{C-5}", " fƒ\n", 3, 0},

    // Fractions typed with the fraction key, Enter jumping numerator, denominator, behind.
    {"a fraction", US, "", 1, 1, "{C-/}{Enter}1{Enter}2{Enter}+x", " 1\n───+x\n 2\n", 5, 1},
    {"a bar under a numerator", US, "  ab\n", 4, 1, "{C-/}{Enter}", "  ab\n ────\n", 2, 0},
    {"no fraction bar in row 0", US, "", 1, 0, "{C-/}", "", 1, 0, 1},
    {"no fraction bar while raised", US, "", 1, 1, "{F3}{C-/}", "", 1, 1, 1},
    {"the German fraction key", DE, "", 1, 1, "{C-7}", "\n───\n", 3, 1},
    {"the Brazilian fraction key", BR, "", 1, 1, "{C-=}", "\n───\n", 3, 1},

    // Tall signs on the layouts.
    {"tall brackets", US, "", 1, 1, "{C-9}a{C-0}", " ⎛ ⎞\n ⎜a⎟\n ⎝ ⎠\n", 4, 1},
    {"tall square brackets and braces", US, "", 1, 1, "{C-[}{C-]}{C-S-[}{C-S-]}",
     " ⎡⎤⎧⎫\n ⎢⎥⎨⎬\n ⎣⎦⎩⎭\n", 5, 1},
    {"German tall brackets", DE, "", 1, 1, "{C-8}{C-9}", " ⎛⎞\n ⎜⎟\n ⎝⎠\n", 3, 1},
    {"Ctrl+8 is nothing on the US layout", US, "", 1, 1, "{C-8}", "", 1, 1},
    {"Italian tall square brackets", IT, "", 1, 1, "{C-#186}{C-+}", " ⎡⎤\n ⎢⎥\n ⎣⎦\n", 3, 1},
    {"Brazilian tall square brackets", BR, "", 1, 1, "{C-[}{C-]}", " ⎡⎤\n ⎢⎥\n ⎣⎦\n", 3, 1},

    // Cursor keys and new lines.
    {"Shift+Enter goes to the formula's column", US, "  a=1\n", 5, 0, "{S-Enter}b", "  a=1\n  b\n",
     3, 1},
    {"Home and End", US, "  abc\n", 3, 0, "{End}d{Home}e", "e abcd\n", 1, 0},
    {"arrows", US, "", 2, 2, "{Left}{Up}x{Down}{Right}y", "\n x\n   y\n", 4, 2},
    {"arrows beep at the edges", US, "", 0, 0, "{Left}{Up}", "", 0, 0, 2},
    {"Shift+Enter on the last row beeps", US, "", 4, 255, "{S-Enter}", "", 4, 255, 1},

    // Erasing.
    {"Backspace", US, "abc\n", 3, 0, "{Back}{Back}", "a\n", 1, 0},
    {"Backspace in column 0 beeps", US, "abc\n", 0, 0, "{Back}", "abc\n", 0, 0, 1},
    {"Delete closes the gap", US, "abc\n", 0, 0, "{Del}", "bc\n", 0, 0},
    {"Shift+Delete deletes the row", US, "a\nb\nc\n", 0, 1, "{S-Del}", "a\nc\n", 0, 1},
    {"Insert opens a gap", US, "abc\n", 1, 0, "{Ins}x", "axbc\n", 2, 0},
    {"Shift+Insert opens a row", US, "a\nb\n", 0, 1, "{S-Ins}x", "a\nx\nb\n", 1, 1},

};

TEST_F(InputTest, KeySequencesLeaveThePageAsExpected) {
    for (const TKeyCase& c : KeyCases) {
        SCOPED_TRACE(::testing::Message() << c.What << ": " << c.Keys);
        // The layout is set per row, so one row's layout never carries into the next.
        keyboard.SelectLayout(c.Layout);
        Fresh();
        Load(c.Before);
        At(c.Col, c.Row);
        // Clearing the feedback here makes the beep count only those of this row's keys.
        feedback = {};

        Keys(c.Keys);

        EXPECT_EQ(Page(), c.After);
        EXPECT_EQ(page->CursorCol, c.AfterCol);
        EXPECT_EQ(page->CursorRow, c.AfterRow);
        EXPECT_EQ(feedback.Beeps, c.Beeps);
        // Messages must stay empty; refused keys may only beep.
        EXPECT_TRUE(feedback.Messages.empty());
    }
}

} // namespace
} // namespace quorbel::test

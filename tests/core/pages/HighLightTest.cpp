/*
 * Checks the line highlighter in four ways: how single words are classed, how one line splits into
 * attributed spans, how an open comment or directive carries its state into the next line, and the
 * name, colour and style kept for each attribute. Dump runs HighlightLine with an entry state and
 * checks that the spans tile the line. It hands back the exit state and renders the spans with
 * DumpSpans, so each case compares against one string. The multi-line cases feed the exit state of
 * each line into the call for the next line.
 */
#include "pages/HighLight.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace quorbel {
namespace {

// out may be null when the caller has no use for the exit state, and in defaults to Neutral so
// that a single line starts outside any comment.
std::string Dump(std::string_view line, THlState in = THlState::Neutral, THlState* out = nullptr) {
    std::vector<THlSpan> spans;
    THlState left = HighlightLine(line, in, spans);
    if (out) *out = left;
    // Spans must cover the line without gaps or overlaps.
    int pos = 0;
    // pos is where the next span must begin, so a span starting elsewhere shows a gap or an
    // overlap. A zero length would let pos stall on the same place.
    for (const THlSpan& s : spans) {
        EXPECT_EQ(s.Start, pos) << line;
        EXPECT_GT(s.Length, 0) << line;
        pos = s.Start + s.Length;
    }
    // After the last span, pos must equal the line length. An empty line therefore passes only
    // when it has no spans.
    EXPECT_EQ(pos, int(line.size())) << line;
    return DumpSpans(line, spans);
}

// Each word is classed on its own, with no line around it.
TEST(HighLightTest, WordClasses) {
    struct Case {
        const char* Word;
        THlAttr Attr;
    } cases[] = {
        {"while", THlAttr::ReservedWord},
        {"WHILE", THlAttr::ReservedWord},
        {"While", THlAttr::ReservedWord},
        {"ElseIf", THlAttr::ReservedWord},
        {"function", THlAttr::ReservedWord},
        // Looked up by the letters and one digit after them, all digits alike.
        {"log16", THlAttr::Function},
        {"LOG2", THlAttr::Function},
        {"Log5", THlAttr::Function},
        {"Log2x", THlAttr::Function},
        {"Abs1", THlAttr::Identifier},
        {"Abs", THlAttr::Function},
        {"Absx", THlAttr::Identifier},
        {"DTimeF", THlAttr::Function},
        {"sqrt", THlAttr::Function},
        {"OR", THlAttr::Operator},
        {"mod", THlAttr::Operator},
        {"Pi", THlAttr::Assembler},
        {"e", THlAttr::Assembler},
        {"E", THlAttr::Assembler},
        {"nil", THlAttr::Assembler},
        {"PMNOTXOR", THlAttr::Assembler},
        {"psInsideFrame", THlAttr::Assembler},
        {"PlotDblArrow", THlAttr::Assembler},
        {"x", THlAttr::Identifier},
        {"_while", THlAttr::Identifier},
        {"while_", THlAttr::Identifier},
        {"Sin_", THlAttr::Identifier},
    };
    // Case does not matter, as while, WHILE and While show. An underscore at either end makes any
    // word a plain identifier, even when the rest is a reserved word or a function name.
    for (const auto& c : cases)
        EXPECT_EQ(ClassifyWord(c.Word), c.Attr) << c.Word;
}

// Only double quotes open strings, and a doubled quote stays inside the string. A single quote is
// a symbol, so the q between two of them is an identifier. In "3e" no digits follow the exponent
// letter, so it reads as Number 3 followed by the word e, which is classed as Assembler.
TEST(HighLightTest, Lines) {
    struct Case {
        const char* Line;
        const char* Dump;
    } cases[] = {
        {"while x<>1 do",
         "Reserved Word 'while' Space ' ' Identifier 'x' Symbol '<>' Number '1' Space ' ' "
         "Reserved Word 'do'"},
        {R"(x = "a""b")", R"(Identifier 'x' Space ' ' Symbol '=' Space ' ' String '"a""b"')"},
        {R"(s:="ab"+"c)", R"(Identifier 's' Symbol ':=' String '"ab"' Symbol '+' String '"c')"},
        {"// all comment", "Comment '// all comment'"},
        {"a/b", "Identifier 'a' Symbol '/' Identifier 'b'"},
        {"{$X+}y", "Preprocessor '{$X+}' Identifier 'y'"},
        {"{note} z", "Comment '{note}' Space ' ' Identifier 'z'"},
        {"(* c *)Abs1", "Comment '(* c *)' Identifier 'Abs1'"},
        {"1.5e-3 12 3e 1..4",
         "Float '1.5e-3' Space ' ' Number '12' Space ' ' Number '3' Assembler 'e' Space ' ' "
         "Number '1' Symbol '..' Number '4'"},
        {"$FFg #$1A", "Hexadecimal '$FF' Identifier 'g' Space ' ' Character '#$1A'"},
        {"a[(.1.)]>=@@b|",
         "Identifier 'a' Symbol '[' Symbol '(.' Number '1' Symbol '.)' Symbol ']' Symbol '>=' "
         "Symbol '@@' Identifier 'b' Symbol '|'"},
        {"'q'\t\xE4", "Symbol ''' Identifier 'q' Symbol ''' Space '\t' Symbol '\xE4'"},
        {"x mulx LineTo(1)",
         "Identifier 'x' Space ' ' Operator 'mulx' Space ' ' Assembler 'LineTo' Symbol '(' "
         "Number '1' Symbol ')'"},
    };
    // Every case starts in Neutral state and leaves no comment open, so every exit state must be
    // Neutral again.
    for (const auto& c : cases) {
        THlState out;
        EXPECT_EQ(Dump(c.Line, THlState::Neutral, &out), c.Dump);
        EXPECT_EQ(out, THlState::Neutral) << c.Line;
    }
}

// Comments and directives left open run on over the next lines until they close.
TEST(HighLightTest, OpenCommentsCarryOver) {
    // Lines and Dumps run in parallel: Dumps[i] is the expected rendering of Lines[i].
    struct Case {
        std::vector<std::string> Lines;
        std::vector<std::string> Dumps;
    } cases[] = {
        {{"x (* one", "two", "three *) y"},
         {"Identifier 'x' Space ' ' Comment '(* one'", "Comment 'two'",
          "Comment 'three *)' Space ' ' Identifier 'y'"}},
        {{"{$R", "", "still } while"},
         {"Preprocessor '{$R'", "", "Preprocessor 'still }' Space ' ' Reserved Word 'while'"}},
        {{"{ a", "b}"}, {"Comment '{ a'", "Comment 'b}'"}},
        // A brace does not close a "(*" comment, nor "*)" a brace comment.
        {{"(* }", "*) {", "*)}"},
         {"Comment '(* }'", "Comment '*)' Space ' ' Comment '{'", "Comment '*)}'"}},
        {{"(*)", "*)"}, {"Comment '(*)'", "Comment '*)'"}},
    };
    for (const auto& c : cases) {
        // state starts Neutral, and each call writes its exit state back into state, which becomes
        // the entry state of the following line.
        THlState state = THlState::Neutral;
        for (size_t i = 0; i < c.Lines.size(); ++i)
            EXPECT_EQ(Dump(c.Lines[i], state, &state), c.Dumps[i]) << c.Lines[i];
        // Every case closes its comment or directive by its last line, so the chain must end in
        // Neutral.
        EXPECT_EQ(state, THlState::Neutral) << c.Lines.front();
    }
}

// Only the attributes listed in the cases are checked, each by name, colour and both style flags.
TEST(HighLightTest, AttributeTable) {
    struct Case {
        THlAttr Attr;
        const char* Name;
        // The colour is compared as the raw int32 value held in the attribute. Preprocessor holds
        // HlDefaultColour instead of a colour of its own.
        int32_t Colour;
        bool Bold, Italic;
    } cases[] = {
        {THlAttr::Assembler, "Assembler", 0xA020C0, false, false},
        {THlAttr::Comment, "Comment", 0x008000, false, true},
        {THlAttr::ReservedWord, "Reserved Word", 0x800000, true, false},
        {THlAttr::Float, "Float", 0xFF0000, false, false},
        {THlAttr::Preprocessor, "Preprocessor", HlDefaultColour, false, true},
        {THlAttr::Function, "Function", 0x00C0C0, true, false},
        {THlAttr::Operator, "Operator", 0xC0A000, true, false},
    };
    // Bold and Italic are checked as separate expectations, so a failure names the flag that
    // differs.
    for (const auto& c : cases) {
        const THlAttribute& a = HlAttribute(c.Attr);
        EXPECT_EQ(a.Name, c.Name);
        EXPECT_EQ(a.Colour, c.Colour) << c.Name;
        EXPECT_EQ(a.Bold, c.Bold) << c.Name;
        EXPECT_EQ(a.Italic, c.Italic) << c.Name;
    }
}

} // namespace
} // namespace quorbel

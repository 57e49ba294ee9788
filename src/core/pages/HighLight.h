#pragma once
// The program language's highlighter as a pure scanner: one line of text and the state left
// by the line before it in, the coloured spans and the state for the next line out. The
// editor's lexer in app/pages drives it line by line.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quorbel {

// Attribute classes, in the order of the editor's styles.
enum class THlAttr : uint8_t {
    Assembler, // graphics words and constants
    Comment,
    Identifier,
    ReservedWord, // statement keywords
    Number,
    Float,
    Hexadecimal,
    Space,
    String,
    Character, // "#" constants
    Symbol,    // also the unknown characters: above 127, "|" and DEL
    Preprocessor,
    Function,
    Operator, // operator words
};
constexpr int HlAttrCount = 14;

constexpr int32_t HlDefaultColour = -1;

struct THlAttribute {
    std::string_view Name;
    int32_t Colour; // 0x00BBGGRR, HlDefaultColour for the editor's text colour
    bool Bold;
    bool Italic;
};
const THlAttribute& HlAttribute(THlAttr attr);

// What a line leaves open for the next one.
enum class THlState : uint8_t {
    Neutral,
    BraceComment, // "{" ... "}"
    ParenComment, // "(*" ... "*)"
    Directive,    // "{$" ... "}"
};

struct THlSpan {
    int Start = 0;
    int Length = 0;
    THlAttr Attr = THlAttr::Space;
    friend bool operator==(const THlSpan&, const THlSpan&) = default;
};

// Spans cover the line from start to end without gaps. The line holds no line end.
THlState HighlightLine(std::string_view line, THlState state, std::vector<THlSpan>& spans);

// The class of a word (a letter or "_" and letters, digits, "_"): looked up by its leading
// letters and at most one digit or "_" after them, without regard to case, all digits alike.
THlAttr ClassifyWord(std::string_view word);

// "Reserved Word 'while' Space ' ' Identifier 'x'": one entry per span, for tests and bug
// reports.
std::string DumpSpans(std::string_view line, const std::vector<THlSpan>& spans);

} // namespace quorbel

/*
 * Splits one line of program text into coloured spans and reports which comment or directive, if
 * any, stays open at its end. HighlightLine hands the line and the incoming state to a
 * TLineScanner. The scanner first finishes a comment carried over from the line before, then reads
 * one token at a time, each token emitting one span and moving the position to its end. Words are
 * classed through a table built once from the keyword, function, operator and graphics lists, all
 * keyed by LookupKey. HlAttribute gives the name, colour and style of each class from a table
 * ordered like THlAttr.
 */
#include "pages/HighLight.h"

#include <array>
#include <string>
#include <unordered_map>

namespace quorbel {

namespace {

// Indexed by the value of THlAttr, so the entries must stay in the enum's order; colours follow
// the 0x00BBGGRR form of THlAttribute.
constexpr std::array<THlAttribute, HlAttrCount> Attributes{{
    {"Assembler", 0xA020C0, false, false},
    {"Comment", 0x008000, false, true},
    {"Identifier", 0x000000, false, false},
    {"Reserved Word", 0x800000, true, false},
    {"Number", 0xFF0000, false, false},
    {"Float", 0xFF0000, false, false},
    {"Hexadecimal", HlDefaultColour, false, false},
    {"Space", HlDefaultColour, false, false},
    {"String", 0xFF0000, false, false},
    {"Character", HlDefaultColour, false, false},
    {"Symbol", HlDefaultColour, false, false},
    {"Preprocessor", HlDefaultColour, false, true},
    {"Function", 0x00C0C0, true, false},
    {"Operator", 0xC0A000, true, false},
}};

constexpr std::string_view Keywords[] = {
    "Break",   "Call",     "Define", "Display", "Do",    "Else",  "ElseIf", "End",
    "Forward", "Function", "If",     "Input",   "Let",   "Menu",  "Next",   "Program",
    "Result",  "Then",     "Trace",  "Uses",    "Watch", "While",
};

constexpr std::string_view Functions[] = {
    "Abs",    "Addon", "ArcCos", "ArcSin", "ArcTan", "Aver",  "Cos",    "Cot",    "Count",
    "CuSum",  "Deg",   "Det",    "Diff",   "Dim",    "DSort", "DTime",  "DTimeF", "Exp",
    "Frac",   "Index", "Int",    "Invx",   "Ln",     "Log",   "Log2",   "Log8",   "Log16",
    "LQuart", "Max",   "Mean",   "Median", "Min",    "Not",   "Prod",   "QRan",   "Rad",
    "Rnd",    "Round", "Sin",    "Sort",   "Sqr",    "Sqrt",  "SStDev", "StDev",  "Sum",
    "SVari",  "Tan",   "Trans",  "Trunc",  "UQuart", "Urnd",  "Vari",
};

constexpr std::string_view Operators[] = {
    "And",   "Div",   "Excl", "Fill", "Incl", "Join", "Mod", "Mulad",
    "Mulin", "Multo", "Mulx", "or",   "Patt", "Shl",  "Shr", "Xor",
};

constexpr std::string_view Graphics[] = {
    "e",
    "Pi",
    "TRUE",
    "FALSE",
    "NIL",
    "AbsColor",
    "AbsPosition",
    "BorderColor",
    "BrushColor",
    "BrushStyle",
    "ClearColor",
    "FillRect",
    "FontColor",
    "FontName",
    "FontSize",
    "FontStyle",
    "FrameRect",
    "KeepPolygon",
    "LineTo",
    "MoveTo",
    "PenColor",
    "PenMode",
    "PenStyle",
    "PenWidth",
    "PlotArc",
    "PlotArrow",
    "PlotBorder",
    "PlotChord",
    "PlotClear",
    "PlotDblArrow",
    "PlotEllipse",
    "PlotLine",
    "PlotPie",
    "PlotPolygon",
    "PlotRange",
    "PlotRect",
    "PlotSize",
    "PlotText",
    "PolyBezier",
    "RoundRect",
    "bsBDiagonal",
    "bsClear",
    "bsCross",
    "bsDiagCross",
    "bsFDiagonal",
    "bsHorizontal",
    "bsSolid",
    "bsVertical",
    "fsBold",
    "fsItalic",
    "fsStrikeOut",
    "fsUnderline",
    "pmBlack",
    "pmCopy",
    "pmMask",
    "pmMaskNotPen",
    "pmMaskPenNot",
    "pmMerge",
    "pmMergeNotPen",
    "pmMergePenNot",
    "pmNop",
    "pmNot",
    "pmNotCopy",
    "pmNotMask",
    "pmNotMerge",
    "pmNotXor",
    "pmWhite",
    "pmXor",
    "psClear",
    "psDash",
    "psDashDot",
    "psDashDotDot",
    "psDot",
    "psInsideFrame",
    "psSolid",
};

bool IsLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool IsHexDigit(char c) {
    return IsDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

bool IsWordChar(char c) {
    return IsLetter(c) || IsDigit(c) || c == '_';
}

// Upper case with every digit as "0": the form in which words and list entries meet.
std::string LookupKey(std::string_view s) {
    // Example: "Log16" gives "LOG00" and "Log2" gives "LOG0".
    std::string key(s);
    for (char& c : key) {
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
        if (IsDigit(c)) c = '0';
    }
    return key;
}

using TWordTable = std::unordered_map<std::string, THlAttr>;

TWordTable MakeWordTable() {
    TWordTable table;
    auto add = [&](const auto& words, THlAttr attr) {
        for (std::string_view w : words)
            table.emplace(LookupKey(w), attr);
    };
    // emplace keeps the first entry for a key, so on a shared key the earlier list wins; "Log2"
    // and "Log8" share "LOG0".
    add(Keywords, THlAttr::ReservedWord);
    add(Functions, THlAttr::Function);
    add(Operators, THlAttr::Operator);
    add(Graphics, THlAttr::Assembler);
    return table;
}

const TWordTable& WordTable() {
    // Built on the first call and shared afterwards; a function-local static is initialised only
    // once.
    static const TWordTable table = MakeWordTable();
    return table;
}

// Scans one line; pos runs over it, each token adds one span.
class TLineScanner {
public:
    TLineScanner(std::string_view line, std::vector<THlSpan>& spans) : s_(line), spans_(spans) {}

    THlState Run(THlState state) {
        // A comment left open by the line before is finished first, its closing mark searched from
        // the start of the line.
        if (state != THlState::Neutral) state = CloseComment(state, 0);
        while (pos_ < s_.size()) {
            state = Token();
            // A token that leaves a comment open has already coloured the rest of the line, so
            // scanning stops and that state goes on to the next line.
            if (state != THlState::Neutral) break;
        }
        return state;
    }

private:
    // Returns '\0' past the end, so lookahead at the last character needs no bounds check.
    char At(size_t i) const { return i < s_.size() ? s_[i] : '\0'; }

    void Emit(size_t end, THlAttr attr) {
        // Clamps end to the line and drops empty spans; every token emits at least one character,
        // which keeps the spans gapless and the scan loop moving.
        if (end > s_.size()) end = s_.size();
        if (end <= pos_) return;
        spans_.push_back({int(pos_), int(end - pos_), attr});
        pos_ = end;
    }

    // The rest of an open comment or directive, its closing mark searched from from: up to
    // and including that mark, or the whole line.
    THlState CloseComment(THlState state, size_t from) {
        THlAttr attr = state == THlState::Directive ? THlAttr::Preprocessor : THlAttr::Comment;
        std::string_view close = state == THlState::ParenComment ? "*)" : "}";
        // The search starts after the opening mark, so "(*)" does not close itself and the comment
        // stays open.
        size_t end = s_.find(close, from);
        if (end == std::string_view::npos) {
            Emit(s_.size(), attr);
            return state;
        }
        Emit(end + close.size(), attr);
        return THlState::Neutral;
    }

    THlState Token() {
        char c = s_[pos_];
        char next = At(pos_ + 1);
        if (IsLetter(c) || c == '_') return Word();
        if (IsDigit(c)) return Number();
        // A lone "$" or "#" still forms a span of one character.
        if (c == '$') return RunOf(pos_ + 1, IsHexDigit, THlAttr::Hexadecimal);
        if (c == '#') {
            auto charDigit = [](char d) { return d == '$' || IsHexDigit(d); };
            return RunOf(pos_ + 1, charDigit, THlAttr::Character);
        }
        if (c == '"') return String();
        if (c == '{') {
            THlState open = next == '$' ? THlState::Directive : THlState::BraceComment;
            return OpenComment(open, 1);
        }
        if (c == '(' && next == '*') return OpenComment(THlState::ParenComment, 2);
        // A "//" comment runs to the end of the line and never carries over.
        if (c == '/' && next == '/') {
            Emit(s_.size(), THlAttr::Comment);
            return THlState::Neutral;
        }
        // Every control character counts as blank, tab and '\0' included.
        if (uint8_t(c) <= ' ') {
            auto blank = [](char d) { return uint8_t(d) <= ' '; };
            return RunOf(pos_ + 1, blank, THlAttr::Space);
        }
        // Any other character becomes a Symbol span, two characters long for the pairs that
        // SymbolLength knows.
        Emit(pos_ + SymbolLength(c, next), THlAttr::Symbol);
        return THlState::Neutral;
    }

    static size_t SymbolLength(char c, char next) {
        // Pairs taken whole: ":=", ">=", "<=", "<>", "..", ".)", "(." and "@@"; a partner past the
        // end reads as '\0' and gives length 1.
        if ((c == ':' || c == '>') && next == '=') return 2;
        if (c == '<' && (next == '=' || next == '>')) return 2;
        if (c == '.' && (next == ')' || next == '.')) return 2;
        if (c == '(' && next == '.') return 2;
        if (c == '@' && next == '@') return 2;
        return 1;
    }

    template <class TPred> THlState RunOf(size_t from, TPred pred, THlAttr attr) {
        // Scanning starts at from, past the first character the caller has already matched, so the
        // span always includes that character.
        size_t end = from;
        while (end < s_.size() && pred(s_[end]))
            ++end;
        Emit(end, attr);
        return THlState::Neutral;
    }

    THlState OpenComment(THlState state, size_t markLength) {
        return CloseComment(state, pos_ + markLength);
    }

    /* word -> (letter | "_") { letter | digit | "_" } */
    THlState Word() {
        size_t end = pos_ + 1;
        while (end < s_.size() && IsWordChar(s_[end]))
            ++end;
        Emit(end, ClassifyWord(s_.substr(pos_, end - pos_)));
        return THlState::Neutral;
    }

    /* number -> digits [ "." digits ] [ ("e" | "E") [ "+" | "-" ] digits ] */
    THlState Number() {
        size_t end = pos_;
        THlAttr attr = THlAttr::Number;
        auto digits = [&] {
            while (end < s_.size() && IsDigit(s_[end]))
                ++end;
        };
        digits();
        // "1..5" is a range and "(.1.)" a bracket, not fractions.
        if (At(end) == '.' && At(end + 1) != '.' && At(end + 1) != ')') {
            // Example: "1.e5" is a Float, and so is "1." before a blank.
            attr = THlAttr::Float;
            ++end;
            digits();
        }
        // An exponent counts only with a digit after it: in "2e" the number stops at "2" and "e"
        // is read as a word, the constant of the Graphics list.
        if (At(end) == 'e' || At(end) == 'E') {
            size_t exp = end + 1;
            if (At(exp) == '+' || At(exp) == '-') ++exp;
            if (IsDigit(At(exp))) {
                attr = THlAttr::Float;
                end = exp;
                digits();
            }
        }
        Emit(end, attr);
        return THlState::Neutral;
    }

    /* string -> '"' { char | '""' } ( '"' | end of line ) */
    THlState String() {
        size_t end = pos_ + 1;
        while (end < s_.size()) {
            if (s_[end] != '"') {
                ++end;
                continue;
            }
            // A doubled quote is an escaped quote and the string goes on; an unclosed string ends
            // with the line and leaves no state.
            if (At(end + 1) != '"') {
                ++end;
                break;
            }
            end += 2;
        }
        Emit(end, THlAttr::String);
        return THlState::Neutral;
    }

    std::string_view s_;
    std::vector<THlSpan>& spans_;
    size_t pos_ = 0;
};

} // namespace

const THlAttribute& HlAttribute(THlAttr attr) {
    return Attributes[size_t(attr)];
}

THlAttr ClassifyWord(std::string_view word) {
    // Only the leading letters and one following digit or "_" reach the table: "Log16" is looked
    // up as "LOG0" and classes as Function, "x2" as "X0" stays Identifier, and "While_" stays
    // Identifier.
    size_t letters = 0;
    while (letters < word.size() && IsLetter(word[letters]))
        ++letters;
    if (letters < word.size() && (IsDigit(word[letters]) || word[letters] == '_')) ++letters;
    auto it = WordTable().find(LookupKey(word.substr(0, letters)));
    return it == WordTable().end() ? THlAttr::Identifier : it->second;
}

THlState HighlightLine(std::string_view line, THlState state, std::vector<THlSpan>& spans) {
    // spans is cleared first, so afterwards it holds only this line's spans.
    spans.clear();
    return TLineScanner(line, spans).Run(state);
}

std::string DumpSpans(std::string_view line, const std::vector<THlSpan>& spans) {
    std::string out;
    for (const THlSpan& span : spans) {
        if (!out.empty()) out += ' ';
        out += HlAttribute(span.Attr).Name;
        out += " '";
        out += line.substr(size_t(span.Start), size_t(span.Length));
        out += '\'';
    }
    return out;
}

} // namespace quorbel

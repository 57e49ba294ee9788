// Program text to cells. The parser reads program pages in the same cell form as the
// worksheet's token stream: a ";" cell before every token, so both inputs share one reader.

#include <cstdio>

#include "calc/Errors.h"
#include "display/Radix.h"
#include "language/ProCalc.h"

namespace quorbel {

namespace {

// Error codes reported through Fail, each at the 1-based position of the character that caused it.
constexpr uint16_t ErrWrongDot = 101;
constexpr uint16_t ErrUnknownSymbol = 102;
constexpr uint16_t ErrHexSymbol = 139;
constexpr uint16_t ErrHexRange = 143;
constexpr uint16_t ErrClosingQuote = 213;

// A single cell stands for the two-character ".." range symbol, which Symbol emits when it sees
// two dots in a row.
constexpr uint8_t RangeChar = 0xBC;
// Inside square brackets a ";" is emitted as a "," cell carrying RowSepFlag, so a row separator
// stays distinct from an ordinary comma cell.
constexpr uint8_t RowSepChar = ',';
constexpr uint32_t RowSepFlag = 0x000004;

bool IsLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
bool IsWordChar(char c) {
    return IsLetter(c) || IsDigit(c) || c == '_';
}
// Returns -1 for anything that is not a hex digit; Hex uses this to reject word characters such as
// 'G' inside a "$" literal.
int HexValue(char c) {
    if (IsDigit(c)) return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Makes one left-to-right pass over the text, appending to cells_. Each token becomes a ";" cell
// followed by its content cells. Every cell is flagged FromText and records where it came from.
class TConverter {
public:
    TConverter(std::string_view text, TXString& cells) : text_(text), cells_(cells) {}
    bool Run();

private:
    // Returns '\0' past the end, so lookahead at i+1 or i+2 needs no bounds check; '\0' matches
    // none of the characters the callers test for.
    char At(size_t i) const { return i < text_.size() ? text_[i] : '\0'; }
    // Source positions are stored 1-based (at + 1), the same numbering Fail reports errors in.
    void Put(uint8_t ch, uint32_t flags, size_t at) {
        TXChar c;
        c.Ch = ch;
        c.SetFlags(flags | XF::FromText);
        c.SetSourcePos(uint32_t(at + 1));
        cells_.push_back(c);
    }
    // Starts a token: the ";" cell that precedes every token.
    void Token(size_t at) {
        Put(';', 0, at);
        lineEmpty_ = false;
    }
    // Emits ";" plus an end cell only if a token came since the last line end, so blank lines,
    // comment-only lines and ":" right after a line end add nothing. Clearing afterValue_ lets a
    // leading "." on the next statement start a number.
    void LineEnd(uint8_t ch, size_t at) {
        if (!lineEmpty_) {
            Put(';', 0, at);
            Put(ch, PT::EndOfLine, at);
        }
        lineEmpty_ = true;
        afterValue_ = false;
    }
    // Always returns false, so a caller can write "return Fail(...)". The line is derived from the
    // same 1-based position.
    bool Fail(uint16_t code, size_t at) {
        const int pos = int(at + 1);
        SetError(code, pos, LineOfPosition(text_, pos));
        return false;
    }
    // Stops on the '\n' without consuming it, so Run still emits the line end for a line cut short
    // by "//", "rem" or "uses".
    void SkipLine() {
        while (i_ < text_.size() && text_[i_] != '\n')
            ++i_;
    }
    bool Text();
    bool Hex();
    bool PowerOfTwoLiteral();
    void PutDigits(uint64_t value, size_t at);
    bool Number();
    void Word();
    bool Symbol();

    std::string_view text_;
    TXString& cells_;
    size_t i_ = 0;
    int squareDepth_ = 0;     // open "[" on the current line: ":" and ";" belong to them
    bool afterValue_ = false; // a "." now joins rather than starts a number
    bool lineEmpty_ = true;   // several line ends count as one
};

// The tests run in order. "//" and "(*" are checked before Symbol, which would otherwise take '/'
// and '(' as operators. A '.' reaches Number only when it can start a number.
bool TConverter::Run() {
    // Every token adds a ";" cell ahead of its content, so the reservation allows for more cells
    // than text characters.
    cells_.clear();
    cells_.reserve(text_.size() + text_.size() / 2);
    while (i_ < text_.size()) {
        const char c = text_[i_];
        if (c == '\n') {
            // The "[" count resets at each line end, so a bracket left open cannot make ":" and
            // ";" on later lines act as bracket separators.
            LineEnd('\n', i_++);
            squareDepth_ = 0;
        } else if (static_cast<unsigned char>(c) <= ' ') {
            ++i_;
        } else if (c == '/' && At(i_ + 1) == '/') {
            SkipLine();
        } else if (c == '(' && At(i_ + 1) == '*') {
            // A comment left open runs to the end of the text.
            const size_t close = text_.find("*)", i_ + 2);
            i_ = close == std::string_view::npos ? text_.size() : close + 2;
        } else if (c == '"') {
            if (!Text()) return false;
        } else if (c == '$') {
            if (!Hex()) return false;
        } else if (IsDigit(c) || (c == '.' && IsDigit(At(i_ + 1)) && !afterValue_)) {
            if (!Number()) return false;
        } else if (IsLetter(c) || (c == '_' && IsWordChar(At(i_ + 1)))) {
            Word();
        } else if (!Symbol()) {
            return false;
        }
    }
    return true;
}

/* text -> '"' { character } '"' on one line */
bool TConverter::Text() {
    // A text must close on the same line. If the line or the text ends first, the error is
    // reported at the opening quote.
    const size_t open = i_;
    size_t j = open + 1;
    while (j < text_.size() && text_[j] != '"' && text_[j] != '\n')
        ++j;
    if (j >= text_.size() || text_[j] != '"') return Fail(ErrClosingQuote, open);
    // The token is the opening quote followed by one TextChar cell per character; the closing
    // quote is not emitted. For example, "ab" gives ";", '"', 'a', 'b'.
    Token(open);
    Put('"', 0, open);
    for (size_t k = open + 1; k < j; ++k)
        Put(uint8_t(text_[k]), PT::TextChar, k);
    i_ = j + 1;
    afterValue_ = true;
    return true;
}

/* hex -> "$" hexdigit { hexdigit } | "$" BIN { "0" | "1" } | "$" OCT { "0" ... "7" },
   written as its decimal digits */
bool TConverter::Hex() {
    const size_t dollar = i_;
    const char first = At(dollar + 1), second = At(dollar + 2);
    // "$BI…" and "$O…" go to the radix reader. "$B" followed by anything other than 'I' is still a
    // hex digit B, as in "$B1", which is 177.
    if (((first == 'B' || first == 'b') && (second == 'I' || second == 'i')) || first == 'O' ||
        first == 'o')
        return PowerOfTwoLiteral();
    size_t j = dollar + 1;
    uint64_t value = 0;
    int digits = 0;
    // Reads every word character; the first one that is not a hex digit fails at its own position.
    // The 16th digit fails with ErrHexRange, so at most 15 digits (60 bits) are accepted.
    for (; j < text_.size() && IsWordChar(text_[j]); ++j) {
        const int d = HexValue(text_[j]);
        if (d < 0) return Fail(ErrHexSymbol, j);
        if (digits == 15) return Fail(ErrHexRange, j);
        value = value << 4 | uint64_t(d);
        ++digits;
    }
    // A "$" with no digits is reported at the character after it, or at the "$" itself when it
    // ends the text.
    if (digits == 0) return Fail(ErrHexSymbol, j < text_.size() ? j : dollar);
    // The literal is emitted as decimal digits: "$FF" becomes ";", '2', '5', '5'. All of these
    // cells carry the position of the "$".
    Token(dollar);
    PutDigits(value, dollar);
    i_ = j;
    return true;
}

// The binary and octal literals read as the result boxes' radix forms write them; their errors
// are reported at their character in the program text.
bool TConverter::PowerOfTwoLiteral() {
    const size_t dollar = i_;
    // An error that was already pending is left as it stands. If ReadRadixLiteral fails without
    // raising a new error, nothing more is reported and false is returned.
    const bool pending = ErrorPending();
    TRadixLiteral literal;
    if (!ReadRadixLiteral(text_, dollar + 1, literal)) {
        if (pending || !ErrorPending()) return false;
        // A new error is taken from the pending state, cleared, and raised again through Fail.
        // Fail adds one to e.Col and works out the line from this text.
        const TError e = Errors().Pending();
        Errors().ClearError();
        return Fail(e.Code, size_t(e.Col));
    }
    Token(dollar);
    PutDigits(uint64_t(literal.Value), dollar);
    // literal.End is the index just past the literal, where scanning resumes.
    i_ = literal.End;
    return true;
}

void TConverter::PutDigits(uint64_t value, size_t at) {
    char buffer[24];
    // 24 bytes hold the 20 digits of the largest uint64_t plus the terminating NUL.
    const int length = std::snprintf(buffer, sizeof buffer, "%llu", (unsigned long long)value);
    for (int k = 0; k < length; ++k)
        Put(uint8_t(buffer[k]), 0, at);
    afterValue_ = true;
}

/* number -> { digit | "." } ; a second "." is an error unless it starts ".." */
bool TConverter::Number() {
    Token(i_);
    // A leading dot gets a '0' cell first, so ".5" becomes the cells "0.5". That leading dot then
    // counts as the first dot.
    if (text_[i_] == '.') Put('0', 0, i_);
    int dots = 0;
    for (; i_ < text_.size(); ++i_) {
        const char c = text_[i_];
        if (c == '.') {
            // Stopping before ".." leaves it to Symbol as a range: "1..5" gives number 1, the
            // range cell, then number 5.
            if (At(i_ + 1) == '.') break;
            // A second single dot fails at that dot: "1.2.3" reports at the '.' before the 3.
            if (++dots > 1) return Fail(ErrWrongDot, i_);
        } else if (!IsDigit(c)) {
            break;
        }
        Put(uint8_t(c), 0, i_);
    }
    afterValue_ = true;
    return true;
}

/* word -> ( letter | "_" ) { letter | digit | "_" } ; keywords become one keyword cell */
void TConverter::Word() {
    const size_t start = i_;
    while (i_ < text_.size() && IsWordChar(text_[i_]))
        ++i_;
    const std::string_view word = text_.substr(start, i_ - start);
    // ReservedWord supplies both the keyword code (zero for a plain name) and whether the word is
    // an operator or a function name.
    const TWordCodes meaning = ReservedWord(word);
    const uint8_t keyword = meaning.Keyword;
    // "rem" comments out the rest of its line and produces no cell at all.
    if (keyword == KW::Rem) {
        SkipLine();
        return;
    }
    Token(start);
    if (keyword) {
        Put(keyword, PT::Keyword, start);
        afterValue_ = false;
        // Modules are found by name: what "uses" lists needs no reading.
        if (keyword == KW::Uses) SkipLine();
        return;
    }
    // A plain name gets one cell per character. After an operator or function name, afterValue_
    // stays false, so a "." that follows can still start a number.
    for (size_t k = start; k < i_; ++k)
        Put(uint8_t(text_[k]), 0, k);
    afterValue_ = !meaning.Operator && !meaning.Function;
}

bool TConverter::Symbol() {
    const size_t at = i_;
    const char c = text_[i_];
    const char d = At(i_ + 1);
    // Emits one Relational cell for the whole operator, so "<=" becomes a single TC::LessEqual
    // cell rather than two characters.
    auto relational = [&](uint8_t code, size_t length) {
        Token(at);
        Put(code, PT::Relational, at);
        i_ += length;
        afterValue_ = false;
        return true;
    };
    switch (c) {
    case '=':
        // Only "==" is relational. A single "=" falls through to the generic one-character cell at
        // the end.
        if (d == '=') return relational(TC::Equal, 2);
        break;
    case '<':
        // Two-character forms are tested before the one-character fallback. "<>" and "#" both give
        // TC::NotEqual.
        if (d == '=') return relational(TC::LessEqual, 2);
        if (d == '>') return relational(TC::NotEqual, 2);
        return relational(TC::Less, 1);
    case '>':
        if (d == '=') return relational(TC::GreaterEqual, 2);
        return relational(TC::Greater, 1);
    case '#':
        return relational(TC::NotEqual, 1);
    // A single '.' that did not start a number becomes a plain cell, and afterValue_ turns false
    // after it.
    case '.':
        if (d == '.') {
            Token(at);
            Put(RangeChar, 0, at);
            i_ += 2;
            afterValue_ = false;
            return true;
        }
        break;
    // Outside brackets ":" ends the statement the way a line end does, through LineEnd. Inside
    // "[...]" it is kept as an ordinary ':' cell.
    case ':':
        if (squareDepth_ == 0) {
            LineEnd(':', i_++);
            return true;
        }
        break;
    // Outside brackets a ";" has no meaning and is an error.
    case ';':
        if (squareDepth_ == 0) return Fail(ErrUnknownSymbol, at);
        Token(at);
        Put(RowSepChar, RowSepFlag, at);
        ++i_;
        afterValue_ = false;
        return true;
    // The "[" is counted and then emitted as an ordinary cell by the shared code below.
    case '[':
        ++squareDepth_;
        break;
    // The count never goes below zero, so a stray "]" does not disturb a later "[".
    case ']':
        if (squareDepth_ > 0) --squareDepth_;
        break;
    case '&':
    case '(':
    case ')':
    case '*':
    case '+':
    case ',':
    case '-':
    case '^':
    case '|':
    case '/':
    case '_':
        break;
    default:
        return Fail(ErrUnknownSymbol, at);
    }
    Token(at);
    Put(uint8_t(c), 0, at);
    ++i_;
    // Only a closing bracket counts as a value here, so a "." right after ")" or "]" is not read
    // as the start of a number.
    afterValue_ = c == ')' || c == ']';
    return true;
}

} // namespace

// cells is cleared first. On failure it keeps the cells produced before the error, and the error
// has been set.
bool ConvertProgramText(std::string_view text, TXString& cells) {
    return TConverter(text, cells).Run();
}

} // namespace quorbel

// Both cell forms cut into lexical tokens. A token is the run of cells between two ";"
// cells; its first cell tells what it is.

#include <algorithm>

#include "language/Parser.h"
#include "recognition/Scanner.h"

namespace quorbel {

namespace {

// Only a name token of exactly this one cell becomes the sum function.
constexpr uint16_t SumSign = 0x100 | 'S'; // the Symbol-font capital sigma

bool IsPlainLetter(uint16_t k) {
    return (k >= 'A' && k <= 'Z') || (k >= 'a' && k <= 'z');
}
bool IsSymbolLetter(uint16_t k) {
    // Letters in the Symbol-font range, offset by 0x100: 321 to 346 is 0x100 plus 'A' to 'Z', and
    // 353 to 378 is 0x100 plus 'a' to 'z'.
    return (k >= 321 && k <= 346) || (k >= 353 && k <= 378);
}
bool IsDigit(uint16_t k) {
    return k >= '0' && k <= '9';
}

// Operator symbols and their token codes.
bool SymbolOperator(uint16_t k, uint8_t& code, const char*& text) {
    // Sets both the token code and its text; TS::Fraction is read as "/".
    switch (k) {
    case '+':
        code = TC::Plus, text = "+";
        return true;
    case '-':
        code = TC::Minus, text = "-";
        return true;
    case '*':
        code = TC::Times, text = "*";
        return true;
    case '/':
    case TS::Fraction:
        code = TC::Divide, text = "/";
        return true;
    case '^':
        code = TC::Power, text = "^";
        return true;
    case '=':
        code = TC::Assign, text = "=";
        return true;
    case '&':
        code = TC::Amp, text = "&";
        return true;
    case '|':
        code = TC::Bar, text = "|";
        return true;
    case '_':
        code = TC::Join, text = "_";
        return true;
    default:
        return false;
    }
}

// Any code not listed is shown as "<=".
const char* RelationalText(uint8_t code) {
    switch (code) {
    case TC::Equal:
        return "==";
    case TC::NotEqual:
        return "<>";
    case TC::Greater:
        return ">";
    case TC::GreaterEqual:
        return ">=";
    case TC::Less:
        return "<";
    default:
        return "<=";
    }
}

// A name: a built-in function, a word operator, a keyword or an identifier.
void ClassifyName(TLex& l, bool plain) {
    // A name that is not plain (symbol letters, "@", "!") stays an identifier and is not looked up
    // as a reserved word.
    l.Kind = LX::Name;
    if (!plain) return;
    const TWordCodes w = ReservedWord(l.Text);
    if (w.Operator) {
        l.Kind = LX::WordOp;
        l.Code = w.Operator;
        // Word operators are folded to ASCII lower case, so "MOD" reads as "mod".
        for (char& c : l.Text)
            if (c >= 'A' && c <= 'Z') c = char(c + 32);
    } else if (w.Function) {
        l.Kind = LX::Function;
        l.Code = w.Function;
    } else if (w.Keyword) {
        l.Kind = LX::Keyword;
        l.Code = w.Keyword;
    }
}

// The kind of a token that is one symbol (brackets, separators, operators).
bool SymbolToken(uint16_t k, TLex& l) {
    // Braces lex exactly as parentheses.
    const char* text = nullptr;
    switch (k) {
    case '(':
    case '{':
        l.Kind = LX::LParen;
        return true;
    case ')':
    case '}':
        l.Kind = LX::RParen;
        return true;
    case '[':
        l.Kind = LX::LBracket;
        return true;
    case ']':
        l.Kind = LX::RBracket;
        return true;
    case ',':
        l.Kind = LX::Comma;
        return true;
    case ':':
        l.Kind = LX::Colon;
        return true;
    case TS::RowSeparator:
        l.Kind = LX::RowSep;
        return true;
    case TS::Range:
        l.Kind = LX::Range;
        return true;
    case '.':
        l.Kind = LX::Dot;
        return true;
    default:
        // An operator's text replaces whatever l.Text held.
        if (SymbolOperator(k, l.Code, text)) {
            l.Kind = LX::Op;
            l.Text = text;
            return true;
        }
        return false;
    }
}

} // namespace

// Splits the cells at TS::Separator cells, and the first cell of each run decides the token. One
// default token at the last cell's position closes the output.
void LexStream(const TXChar* items, int count, std::vector<TLex>& out) {
    out.clear();
    out.reserve(size_t(count / 2 + 1));
    int i = 0;
    while (i < count) {
        // Separators between and before tokens are skipped, however many there are.
        if (ItemCode(items[i]) == TS::Separator) {
            ++i;
            continue;
        }
        int end = i + 1;
        while (end < count && ItemCode(items[end]) != TS::Separator)
            ++end;
        const TXChar& first = items[i];
        const uint16_t k = ItemCode(first);
        if (k == 0 || k == ' ') {
            // The slot of an integral's result request, or a cancelled multiplication.
            i = end;
            continue;
        }
        TLex& l = out.emplace_back();
        l.Col = first.SourceCol;
        l.Row = first.SourceRow;
        for (int j = i; j < end; ++j)
            if (items[j].RouteFlags & RouteRegistered) l.Flags |= LF::Registered;
        if (first.Has(XF::Member)) l.Flags |= LF::Member;

        // A ":" cell marked as a block start begins a new formula.
        if (k == ':' && first.Has(XF::BlockStart)) {
            l.Kind = LX::Formula;
        } else if (k == '@' || IsPlainLetter(k) || IsSymbolLetter(k) || k == '!') {
            l.Text = NameFromCells(items + i, end - i);
            bool plain = true;
            // A name is plain only when every cell is an ASCII letter or digit.
            for (int j = i; j < end; ++j) {
                const uint16_t c = ItemCode(items[j]);
                if (!IsPlainLetter(c) && !IsDigit(c)) plain = false;
            }
            if (end - i == 1 && k == SumSign) {
                l.Kind = LX::Function;
                l.Code = fnSum;
            } else {
                ClassifyName(l, plain);
            }
        } else if (IsDigit(k)) {
            l.Kind = LX::Number;
            // The number text is the raw character of every cell in the run.
            for (int j = i; j < end; ++j)
                l.Text.push_back(char(items[j].Ch));
        } else if (k == TS::Root) {
            l.Kind = LX::Root;
        } else if (k == TS::FunctionDef) {
            l.Kind = LX::Def;
        } else if (k == '<') {
            l.Kind = LX::Less;
        } else if (k == '>') {
            l.Kind = LX::Greater;
        } else if (k == '\'') {
            l.Kind = LX::Quote;
        } else if (!SymbolToken(k, l)) {
            l.Kind = LX::Unknown;
        }
        i = end;
    }
    // For empty input the closing token keeps its default position.
    TLex last;
    if (count > 0) {
        last.Col = items[count - 1].SourceCol;
        last.Row = items[count - 1].SourceRow;
    }
    out.push_back(std::move(last));
}

// Lexes a program page. Columns are source positions and rows come from LineStarts; a default
// token at the end of the text closes the output.
void LexProgram(const TModule& module, std::vector<TLex>& out) {
    const TXString& cells = module.Cells;
    const int count = int(cells.size());
    out.clear();
    out.reserve(size_t(count / 3 + 1));
    size_t line = 0; // positions only grow: the line is found walking forward
    int i = 0;
    while (i < count) {
        if (ItemCode(cells[size_t(i)]) == TS::Separator) {
            ++i;
            continue;
        }
        int end = i + 1;
        while (end < count && ItemCode(cells[size_t(end)]) != TS::Separator)
            ++end;
        const TXChar& first = cells[size_t(i)];
        TLex l;
        l.Col = int32_t(first.SourcePos());
        // Tokens come in source order, so the line only moves forward from where the last token
        // left it.
        while (line + 1 < module.LineStarts.size() && module.LineStarts[line + 1] <= l.Col)
            ++line;
        // Rows are one-based.
        l.Row = int32_t(line + 1);
        const uint32_t flags = first.Flags();
        // The first cell's flags mark keywords, relational operators and line ends before its
        // character is looked at.
        if (flags & PT::Keyword) {
            l.Kind = LX::Keyword;
            l.Code = first.Ch;
            l.Text = KeywordName(first.Ch);
        } else if (flags & PT::Relational) {
            l.Kind = LX::Op;
            l.Code = first.Ch;
            l.Text = RelationalText(first.Ch);
        } else if (flags & PT::EndOfLine) {
            l.Kind = LX::Eol;
        } else if (first.Ch == '"') {
            l.Kind = LX::Text;
            for (int j = i + 1; j < end; ++j)
                l.Text.push_back(char(cells[size_t(j)].Ch));
        } else if (IsDigit(first.Ch)) {
            l.Kind = LX::Number;
            for (int j = i; j < end; ++j)
                l.Text.push_back(char(cells[size_t(j)].Ch));
        } else if (IsPlainLetter(first.Ch) || (first.Ch == '_' && end - i > 1)) {
            for (int j = i; j < end; ++j)
                l.Text.push_back(char(cells[size_t(j)].Ch));
            ClassifyName(l, true);
        } else if (!SymbolToken(ItemCode(first), l)) {
            l.Kind = LX::Unknown;
        }
        out.push_back(std::move(l));
        i = end;
    }
    TLex last;
    // The end token sits at the last text position, and at least at 1.
    last.Col = std::max(1, int(module.Text.size()));
    last.Row = module.Line(last.Col);
    out.push_back(std::move(last));
}

} // namespace quorbel

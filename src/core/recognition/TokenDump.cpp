// The canonical dump of the token stream; Scanner.h describes it.

#include "recognition/Scanner.h"
#include "worksheet/CharMap.h"

namespace quorbel {

namespace {

// A token boundary. The whole item code is compared, so a ";" with SymbolFont or any other bit set
// in flag byte 0 stays inside its token.
bool IsSep(const TXChar& c) {
    return ItemCode(c) == ';';
}

// The generated-bracket test runs before the switch, so a plain "(" or ")" copied from the page
// dumps as the character itself and only a made-up one dumps as <(> or <)>.
void AppendItem(std::string& out, const TXChar& c) {
    const uint16_t k = ItemCode(c);
    if (c.Has(XF::Generated) && (k == '(' || k == ')')) {
        out += k == '(' ? "<(>" : "<)>";
        return;
    }
    switch (k) {
    case ':':
        out += c.Has(XF::BlockStart) ? "<sep>" : ":";
        return;
    case TS::Root:
        out += "<root>";
        return;
    case TS::Fraction:
        out += "<frac>";
        return;
    case TS::FunctionDef:
        out += "<def>";
        return;
    case TS::Range:
        out += "<range>";
        return;
    case TS::RowSeparator:
        out += "<row>";
        return;
    case ' ':
        out += "<blank>";
        return;
    case 0:
        out += "<empty>";
        return;
    default:
        break;
    }
    const bool symbol = c.FlagBytes[0] == 0x01;
    // Only plain and Symbol-font items are mapped to Unicode. An item with any other bit in flag
    // byte 0 gets 0 here and therefore dumps in the hex form.
    const char32_t u = (c.FlagBytes[0] & ~0x01) == 0 ? CellToUnicode(c.Ch, symbol) : 0;
    if (u <= 0x20 || u == 0x7F) {
        static const char hex[] = "0123456789abcdef";
        out += "<#";
        // Four nibbles, highest first: the code 0x01A3 becomes "<#01a3>".
        for (int shift = 12; shift >= 0; shift -= 4)
            out += hex[k >> shift & 0xF];
        out += ">";
        return;
    }
    AppendUtf8(out, u);
}

} // namespace

std::string DumpTokenStream(const TXChar* items, int count, bool positions) {
    std::string out;
    int i = 0;
    bool lineOpen = false;
    while (i < count) {
        // A ";" is stepped over before each token is gathered, so ";;" yields an empty token and a
        // stream ending in ";" dumps a trailing <empty>.
        if (IsSep(items[i])) ++i;
        const int first = i;
        while (i < count && !IsSep(items[i]))
            ++i;
        const bool separator =
            first < i && ItemCode(items[first]) == ':' && items[first].Has(XF::BlockStart);
        // The first token gets neither a line break nor a blank before it.
        if (lineOpen) out += separator ? "\n" : " ";
        lineOpen = true;
        if (first == i) out += "<empty>";
        for (int j = first; j < i; ++j)
            AppendItem(out, items[j]);
        // The check keeps a trailing empty token, whose first would equal count, from reading past
        // the stream.
        if (positions && first < count) {
            const TXChar& c = items[first];
            out += '{';
            out += std::to_string(c.SourceCol);
            out += ',';
            out += std::to_string(c.SourceRow);
            out += '}';
        }
    }
    // An empty stream dumps as an empty string, without a line break.
    if (lineOpen) out += "\n";
    return out;
}

} // namespace quorbel

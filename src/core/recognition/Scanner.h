#pragma once
// The scanner walks the router's reading order once and writes the whole page as one linear
// token stream for the parser: fractions, roots, exponents, integrals and tall signs become
// linear notation, adjacent values get an explicit multiplication, and every formula gets a
// formula separator and, where it assigns nothing itself, a numbered result variable.
//
// THE TOKEN STREAM
//
// Items() holds Count() TXChar items. Every token is written as a ";" item (code 59) followed
// by the items of the token, so the stream is  ; t1 ; t2 ; ...  and a token is the run of
// items between two ";" items. The code of an item is Ch | byte 1 << 8 (the character with
// its SymbolFont and FractionBar bits). Items copied from the page keep the cell's flags and
// RouteFlags; items the scanner makes up have zero flags except where named below. Bytes 5
// and 6 of every item hold the page column and row it stands for (a copied cell its own
// position, a made-up item the cell being read when it was written).
//
//   item                            meaning
//   ":" + BlockStart                formula separator; starts every formula
//   "@" digits [a|b|d]              result variable of formula n (and the integral's limits
//                                   and step)
//   470  (Symbol 0xD6)              root operator; its radicand follows in brackets
//   958  (Symbol 0xBE + FractionBar) division of a two-dimensional fraction
//   422  (Symbol 0xA6)              function-definition sign
//   188  (0xBC)                     range, from ".."
//   1068 (0x2C + flag bit 2)        row separator inside a field
//   "(" ")" + Generated (0x040000)  brackets added around fraction parts and radicands
//   " "                             an implicit multiplication cancelled by a word operator
//   code 0                          empty token (the slot of an integral's result request)
//   first cell of a name + Member   the name was read after a "." qualifier
//
// Tall brackets are written as the plain characters "(" ")" "{" "}" "[" "]"; a typed ";"
// inside a field becomes a row separator, and so do the top and middle pieces of a tall
// right square bracket.
//
// THE CANONICAL DUMP (DumpTokenStream), which golden tests on both sides of the stream use:
// - tokens in stream order, separated by one blank; every formula separator starts a new
//   line (the first line starts with one) and the dump ends with a line break;
// - a token's items as UTF-8 characters (Symbol-font items as their look-alikes, so Symbol
//   "p" is "π"), except these named items:
//     <sep> formula separator      <root> 470      <frac> 958      <def> 422
//     <range> 188                  <row> 1068      <(> <)> generated brackets
//     <blank> cancelled "*"        <empty> empty token
// - an item the character table cannot show is written <#hhhh> with its 16-bit code in hex;
// - with positions, every token is followed by {col,row} of its first item.
// Example: the row "3+4=" dumps as "<sep> @1 = 3 + 4 =", a fraction one over two standing
// alone as "<sep> @1 = <(> <(> 1 <)> <frac> <(> 2 <)> <)>".

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "recognition/Router.h"
#include "worksheet/Edit.h"

namespace quorbel {

// Codes of the special items of the token stream.
namespace TS {
constexpr uint16_t Separator = ';';
constexpr uint16_t Root = 470;
constexpr uint16_t Fraction = 958;
constexpr uint16_t FunctionDef = 422;
constexpr uint16_t Range = 188;
constexpr uint16_t RowSeparator = 1068;
} // namespace TS

// The character with its SymbolFont and FractionBar bits, as the reader dispatches on it.
inline uint16_t ItemCode(const TXChar& c) {
    return uint16_t(c.Ch | c.FlagBytes[0] << 8);
}

class TScanner {
public:
    // The stream grows with the page. The bound lies far beyond what a full page can need, so
    // that only a runaway stops with error 100 "Out of stream memory".
    static constexpr int MaxItems = 1 << 22;
    // Where this scanner stops; tests lower it.
    int Limit = MaxItems;

    TScanner(TEditText& page, TRouter& router);
    TScanner(const TScanner&) = delete;
    TScanner& operator=(const TScanner&) = delete;

    // Reads the whole reading order from its head into Items; false at the first error.
    bool ScanPage();

    // The first Count() items are the stream of the last scan; the item after them is empty.
    const TXString& Items() const { return items_; }
    int Count() const { return count_; }

private:
    enum class EBound : uint8_t { Numerator, Denominator, LimitRow, Exponent };
    struct TBound {
        EBound Kind;
        int Row;
    };
    // What may stand inside the innermost open group.
    struct TContext {
        bool Comma = false;
        bool Quote = false;
    };

    void ResetState();
    void Advance();
    void MarkDifferential();
    bool Peek(TXChar& cell, TCellPos& pos) const;
    bool NextIsAdjacentDot() const;
    bool AtBoundary() const;
    bool AtSeparator() const;
    bool Continues(int prevCol, int prevRow, bool raised) const;
    void FlushRootCloses();
    void CloseAllRoots();

    bool Put(TXChar item);
    bool PutAt(TXChar item, TCellPos pos);
    bool MakeRoom();
    void PutSep() { Put(Made(';')); }
    void PutCopy(const TXChar& cell);
    void PutBracket(char ch);
    void PutAuxName(int n, char suffix);
    void PutWord(const char* text);
    int MultiplyIfDue();
    void Fail(uint16_t code);
    void Fail(uint16_t code, int col, int row);
    static TXChar Made(uint8_t ch, uint32_t flags = 0);

    void ReadTokens(bool closersEnd);
    void ReadToken();
    void FormulaSeparator();
    void DetermineResultMode();
    void EndFormula();
    void Identifier(bool member, bool afterDef);
    void Number();
    void Range();
    void Literal();
    void Operator();
    void Comma();
    void BracketGroup(bool arguments);
    void IndexGroup(bool afterName);
    void Exponent();
    void Fraction();
    void Root();
    void Integral();
    void FunctionDefinition();

    TEditText& page_;
    TRouter& router_;
    TXString items_;
    int count_ = 0;
    bool failed_ = false;

    // Where the reading stands.
    TCellPos pos_;
    TCellPos next_;
    bool hasNext_ = false;
    bool started_ = false;
    bool end_ = false;
    TXChar cur_;
    bool curSep_ = false; // cur_ is the formula separator standing in for a block's start
    int repeats_ = 0;
    int steps_ = 0;
    std::vector<uint8_t> visited_;
    uint8_t epoch_ = 0;

    // Roots: the cover of the last cell read, the levels whose "(" was written, and the
    // levels whose ")" is due before the next token.
    uint8_t rootCover_ = 0;
    uint8_t openRoots_ = 0;
    uint8_t closesDue_ = 0;

    bool valuePending_ = false;
    int multIndex_ = -1;
    bool memberJustRead_ = false;
    bool inExponent_ = false;
    bool inDefArgs_ = false;
    int squareDepth_ = 0;
    int bracketDepth_ = 0;
    int angleOpen_ = 0;
    TContext ctx_;
    std::vector<TBound> bounds_;

    int resultMode_ = 0;
    TCellPos resultPos_;
    // The router's next block in reading order, and whether the scan has drawn a root area
    // into the page (after which the router's rectangles are not taken any more).
    size_t nextBlock_ = 0;
    bool overlayWritten_ = false;
    int formulaNo_ = 1;
    int integralSlot_ = -1; // the empty token an integral's "=" moves into
    // The "d" of an integral's differential, which the reading steps over with its variable.
    TCellPos differential_{-1, -1};
};

// The canonical dump of a token stream (see the top of this header).
std::string DumpTokenStream(const TXChar* items, int count, bool positions = false);
inline std::string DumpTokenStream(const TScanner& s, bool positions = false) {
    return DumpTokenStream(s.Items().data(), s.Count(), positions);
}

// Reads the header of a program page from a copy of its text: words, with a comment "(*" ...
// "*)" read as one blank; a comment opening with "$T" or "$U" sets a switch bit (T: bit 1,
// U: bit 2), or clears it when "-" follows.
class TScanData {
public:
    explicit TScanData(std::string_view text);

    // The next character, a comment as one blank; 0 at the end of the text, and for good
    // once a comment is left open.
    char NextChar();
    // The next word: a letter or "_" followed by letters and digits; everything else between
    // words is skipped. With withinLine, false when the line ends first (the line end is
    // then consumed). False at the end of the text.
    bool NextWord(std::string& word, bool withinLine = false);
    bool AtEnd() const { return ended_ && !hasPushed_; }

    uint8_t Switches = 0;

private:
    std::string text_;
    size_t pos_ = 0;
    bool ended_ = false;
    bool hasPushed_ = false;
    char pushed_ = 0;
};

} // namespace quorbel

/*
 * Turns the router's reading order into a stream of items (TXChar) that the calculator reads, each
 * item stamped with the cell it stands for. ScanPage resets the state from the router's head. It
 * then moves along the links with Advance and hands each cell to ReadToken, which dispatches on
 * its code to recursive readers for names, numbers, literals, brackets, fractions, roots,
 * exponents, integrals and definitions. The readers share several pieces of state. valuePending_
 * decides where an implicit '*' goes. bounds_ holds the rows or heights that end a nested read.
 * ctx_ sets what a comma or quote may do. openRoots_ and closesDue_ follow root areas through the
 * overlay's cover bits. The first error sticks in failed_, and every reader returns as soon as it
 * is set. Integrals are written out as a summation template with auxiliary names "@n".
 */
#include "recognition/Scanner.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstring>

#include "calc/Errors.h"
#include "worksheet/State.h"

namespace quorbel {

namespace {

constexpr uint16_t ErrStreamFull = 100;
constexpr uint16_t ErrDotPosition = 101;
constexpr uint16_t ErrUnknownSymbol = 102;
constexpr uint16_t ErrOperator = 103;
constexpr uint16_t ErrSubscript = 104;
constexpr uint16_t ErrSyntax = 110;
constexpr uint16_t ErrOpenBracket = 119;
constexpr uint16_t ErrCloseBracket = 129;
constexpr uint16_t ErrHexRange = 143;
constexpr uint16_t ErrRootLine = 147;
constexpr uint16_t ErrRootBracket = 148;
constexpr uint16_t ErrMemberName = 149;
constexpr uint16_t ErrCommaPlace = 150;
constexpr uint16_t ErrLessPlace = 151;
constexpr uint16_t ErrGreaterPlace = 152;
constexpr uint16_t ErrSymbolPlace = 162;
constexpr uint16_t ErrComma = 181;
constexpr uint16_t ErrSemicolon = 184;
constexpr uint16_t ErrMissingSquare = 202;
constexpr uint16_t ErrIntegralInBrackets = 432;
constexpr uint16_t ErrNestedSquare = 465;
constexpr uint16_t ErrOctalRange = 467;
constexpr uint16_t ErrBinaryRange = 468;
constexpr uint16_t ErrOctalSymbol = 473;
constexpr uint16_t ErrBinarySymbol = 474;

constexpr uint16_t TallParenOpen = 487;
constexpr uint16_t TallSquareOpen = 490;
constexpr uint16_t TallBraceOpen = 493;
constexpr uint16_t IntegralSign = 500;
constexpr uint16_t TallParenClose = 503;
constexpr uint16_t TallSquareTop = 505;
constexpr uint16_t TallSquareMiddle = 506;
constexpr uint16_t TallSquareBottom = 507;
constexpr uint16_t TallBraceClose = 509;
constexpr uint16_t SumSign = 0x100 | 'S'; // Symbol "S", the capital sigma

// Items the scanner writes itself: RangeChar stands for "..", DefChar is written with SymbolFont
// as the definition sign, and a comma carrying RowSepFlag separates rows inside square brackets.
constexpr uint8_t RangeChar = 0xBC;
constexpr uint8_t DefChar = 0xA6;
constexpr uint8_t RowSepChar = ',';
constexpr uint32_t RowSepFlag = 0x000004;

bool IsPlainLetter(uint16_t k) {
    return (k >= 'A' && k <= 'Z') || (k >= 'a' && k <= 'z');
}
bool IsSymbolLetter(uint16_t k) {
    return (k >= 321 && k <= 346) || (k >= 353 && k <= 378);
}
bool IsLetter(uint16_t k) {
    return IsPlainLetter(k) || IsSymbolLetter(k);
}
bool IsDigit(uint16_t k) {
    return k >= '0' && k <= '9';
}
bool IsNameChar(uint16_t k) {
    return IsLetter(k) || IsDigit(k);
}

// The plain ']' and the tall bottom piece count as closers, so a stray one at top level fails;
// IndexGroup checks which of them fits its opener.
bool IsCloser(uint16_t k) {
    return k == ')' || k == '}' || k == ']' || k == TallParenClose || k == TallBraceClose ||
           k == TallSquareBottom;
}

// Only round and curly openers have partners here; BracketGroup fails on any closer that is not
// the partner of its own opener.
uint16_t Partner(uint16_t open) {
    switch (open) {
    case '(':
        return ')';
    case '{':
        return '}';
    case TallParenOpen:
        return TallParenClose;
    case TallBraceOpen:
        return TallBraceClose;
    default:
        return 0;
    }
}

bool IsSep(const TXChar& c) {
    return ItemCode(c) == ';';
}

// Gives upper-case ASCII for comparing radix words, and 0 for codes of 128 and above, so a
// symbol-font cell never matches a letter.
char Upper(const TXChar& c) {
    const uint16_t k = ItemCode(c);
    return k >= 'a' && k <= 'z' ? char(k - 32) : k < 128 ? char(k) : 0;
}

// Returns -1 for anything that is not a hex digit; Literal then tries the "$BIN" spelling or ends
// the literal.
int HexValue(uint16_t k) {
    if (k >= '0' && k <= '9') return k - '0';
    if (k >= 'A' && k <= 'F') return k - 'A' + 10;
    if (k >= 'a' && k <= 'f') return k - 'a' + 10;
    return -1;
}

// Names that read as infix operators: Identifier blanks the '*' it wrote before such a name, so "a
// mod b" does not become a * mod * b.
constexpr std::string_view WordOperators[] = {"mod",   "div",   "and",   "or",    "xor",   "shl",
                                              "shr",   "incl",  "excl",  "join",  "fill",  "mulx",
                                              "addin", "addto", "mulin", "multo", "mulad", "patt"};

// After one of these names no value is pending, so "sin(x)" reads as a call, while a plain name
// "a(x)" gets a '*' before its bracket group.
constexpr std::string_view FunctionNames[] = {
    "arcsin", "arccos", "arctan", "sin",    "cos",    "cot",    "tan",   "rad",   "deg",    "log",
    "log2",   "ld",     "log8",   "log10",  "lg",     "log16",  "ln",    "exp",   "not",    "abs",
    "trunc",  "sqr",    "int",    "round",  "frac",   "rnd",    "urnd",  "sum",   "sort",   "dsort",
    "count",  "max",    "min",    "mean",   "median", "vari",   "stdev", "svari", "sstdev", "prod",
    "cusum",  "trans",  "diff",   "lquart", "uquart", "qran",   "aver",  "addon", "bin",    "oct",
    "hex",    "dim",    "cols",   "rows",   "dtime",  "dtimef", "det",   "invx",  "sqrt"};

// A lower-case word of up to eight letters as one number, its first letter in the lowest byte.
constexpr uint64_t WordKey(std::string_view w) {
    uint64_t key = 0;
    // Only the first eight letters count; the longest listed names have six letters, and
    // Identifier passes none longer than seven.
    for (size_t i = 0; i < w.size() && i < 8; ++i)
        key |= uint64_t(uint8_t(w[i])) << (8 * i);
    return key;
}

// A word list as sorted keys: a name is looked up with one search among numbers.
template <size_t N>
constexpr std::array<uint64_t, N> SortedKeys(const std::string_view (&list)[N]) {
    std::array<uint64_t, N> keys{};
    for (size_t i = 0; i < N; ++i)
        keys[i] = WordKey(list[i]);
    // Sorting at compile time is what lets InList use a binary search.
    std::sort(keys.begin(), keys.end());
    return keys;
}

constexpr auto WordOperatorKeys = SortedKeys(WordOperators);
constexpr auto FunctionNameKeys = SortedKeys(FunctionNames);

// An empty view never matches; Identifier passes one for a name that is too long or holds a
// character other than a plain letter or digit.
template <size_t N> bool InList(const std::array<uint64_t, N>& keys, std::string_view name) {
    return !name.empty() && std::binary_search(keys.begin(), keys.end(), WordKey(name));
}

} // namespace

namespace {
// Enough for a page of a few hundred formulas before the stream first grows.
constexpr size_t InitialItems = 8192;
} // namespace

// items_ starts with InitialItems empty items. visited_ keeps one byte per page cell for the loop
// check in Advance.
TScanner::TScanner(TEditText& page, TRouter& router)
    : page_(page), router_(router), items_(InitialItems), visited_(PageCells) {
    bounds_.reserve(64);
}

// A fresh item with only its character and flags set; PutAt sets its source position later.
TXChar TScanner::Made(uint8_t ch, uint32_t flags) {
    TXChar c;
    c.Ch = ch;
    c.SetFlags(flags);
    return c;
}

void TScanner::ResetState() {
    // Only the items written last time need zeroing: everything past count_ is still empty from
    // the last reset or from a resize.
    std::fill(items_.begin(), items_.begin() + count_, TXChar{});
    count_ = 0;
    failed_ = false;
    pos_ = {};
    // Reading starts at the router's head; with no head, the first Advance ends the scan at once.
    next_ = router_.Head();
    hasNext_ = router_.HasHead();
    started_ = false;
    end_ = false;
    cur_ = {};
    curSep_ = false;
    repeats_ = 0;
    steps_ = 0;
    // visited_ holds the epoch of the scan that last passed each cell, so a new epoch outdates all
    // old marks without clearing the array. When the counter wraps to 0, the array is cleared once
    // and counting restarts at 1, so an old mark never equals the current epoch.
    if (++epoch_ == 0) {
        std::fill(visited_.begin(), visited_.end(), 0);
        epoch_ = 1;
    }
    rootCover_ = openRoots_ = closesDue_ = 0;
    valuePending_ = false;
    multIndex_ = -1;
    memberJustRead_ = false;
    inExponent_ = false;
    inDefArgs_ = false;
    squareDepth_ = bracketDepth_ = angleOpen_ = 0;
    ctx_ = {};
    bounds_.clear();
    resultMode_ = 0;
    resultPos_ = {};
    nextBlock_ = 0;
    overlayWritten_ = false;
    formulaNo_ = 1;
    integralSlot_ = -1;
    differential_ = {-1, -1};
}

void TScanner::Fail(uint16_t code) {
    Fail(code, pos_.Col, pos_.Row);
}

// Only the first failure is reported. Later calls return at once, so the error marks the cell
// where reading first went wrong.
void TScanner::Fail(uint16_t code, int col, int row) {
    if (failed_) return;
    failed_ = true;
    SetError(code, col, row);
}

// ---------------------------------------------------------------------------------------------
// Moving along the reading order

void TScanner::Advance() {
    // steps_ counts every call, so ScanPage and ReadTokens can tell when a reader did not move.
    if (end_ || failed_) return;
    ++steps_;
    if (!hasNext_) {
        end_ = true;
        curSep_ = false;
        return;
    }
    // next_ equals pos_ after a block's first cell was read as its separator without following its
    // link, so the same cell is then read again as itself. Three such stays in a row mean a link
    // points back at its own cell.
    if (started_ && next_ == pos_) {
        if (++repeats_ >= 3) {
            Fail(ErrSyntax);
            return;
        }
    } else {
        repeats_ = 0;
        // The links name one successor per cell, so reaching a cell twice means they run in
        // a circle that would never end.
        uint8_t& seen = visited_[TEditText::Index(next_.Col, next_.Row)];
        if (seen == epoch_) {
            pos_ = next_;
            Fail(ErrSyntax);
            return;
        }
        seen = epoch_;
    }
    pos_ = next_;
    started_ = true;
    TXChar& cell = page_.Cell(pos_.Col, pos_.Row);
    // Clearing BlockStart on the page sends the second read of this cell to the else branch. A ':'
    // cell needs no such treatment, because AtSeparator already takes it as a separator.
    if (cell.Has(XF::BlockStart) && cell.Ch != ' ' && cell.Ch != ':') {
        // The block's first cell is read twice: once as the formula separator, then as itself.
        cell.Clear(XF::BlockStart);
        cur_ = Made(':', XF::BlockStart);
        curSep_ = true;
    } else {
        cur_ = page_.ReadCell(pos_.Col, pos_.Row);
        curSep_ = false;
        hasNext_ = router_.NextLink(pos_.Col, pos_.Row, next_);
    }
    // Bits 1 to 7 of CoverMask name the root levels whose areas cover this cell (0xFE leaves bit 0
    // out). A level that Root opened and that no longer covers the cell moves to closesDue_, and
    // FlushRootCloses writes its ')' before the next token.
    const uint8_t cover = page_.Over(pos_.Col, pos_.Row).CoverMask;
    if (cover != rootCover_) {
        const uint8_t leaving = openRoots_ & ~cover & 0xFE;
        openRoots_ &= ~leaving;
        closesDue_ |= leaving;
        rootCover_ = cover;
    }
    // Reaching the 'd' that MarkDifferential found steps over it and over the variable after it,
    // so "dx" writes no items.
    if (pos_ == differential_ && !curSep_) {
        differential_ = {-1, -1};
        Advance();
        Advance();
    }
}

bool TScanner::Peek(TXChar& cell, TCellPos& pos) const {
    // While a separator is current, its link has not been followed yet, so next_ still names the
    // current cell and nothing is offered.
    if (end_ || curSep_ || !hasNext_) return false;
    pos = next_;
    cell = page_.ReadCell(pos.Col, pos.Row);
    return true;
}

bool TScanner::NextIsAdjacentDot() const {
    TXChar c;
    TCellPos p;
    // This is a second point directly right of the current cell on the same row; together with a
    // '.' in the current cell it spells "..".
    return Peek(c, p) && ItemCode(c) == '.' && !c.Has(XF::BlockStart) && p.Row == pos_.Row &&
           p.Col == pos_.Col + 1;
}

bool TScanner::AtBoundary() const {
    // Every open construct adds a bound, and all of them apply at once: a numerator stops on
    // reaching the bar's row, a denominator on coming back to it or above it, a limit on leaving
    // its row, and an exponent at the first cell that is not raised.
    for (const TBound& b : bounds_) {
        switch (b.Kind) {
        case EBound::Numerator:
            if (pos_.Row >= b.Row) return true;
            break;
        case EBound::Denominator:
            if (pos_.Row <= b.Row) return true;
            break;
        case EBound::LimitRow:
            if (pos_.Row != b.Row) return true;
            break;
        case EBound::Exponent:
            if (!cur_.Has(XF::Superscript)) return true;
            break;
        }
    }
    return false;
}

bool TScanner::AtSeparator() const {
    // Outside square brackets a typed ':' separates formulas just as a block start does; inside
    // them, ReadToken reads it as a range step.
    return !end_ && (curSep_ || (cur_.Ch == ':' && ItemCode(cur_) == ':' && squareDepth_ == 0));
}

// Whether the current cell carries on the token whose last cell stood at prevCol, prevRow.
bool TScanner::Continues(int prevCol, int prevRow, bool raised) const {
    // Digits stay in one number only while each sits in the next column of the same row at the
    // same height, with no root close pending.
    return !end_ && !failed_ && !curSep_ && closesDue_ == 0 && pos_.Row == prevRow &&
           pos_.Col == prevCol + 1 && cur_.Has(XF::Superscript) == raised;
}

void TScanner::FlushRootCloses() {
    // Writes one generated ')' per level due, lowest level first; each closes a '(' that Root
    // wrote, and the closed area counts as a value.
    for (int level = 1; level <= 7 && closesDue_ != 0; ++level) {
        const uint8_t bit = uint8_t(1u << level);
        if (!(closesDue_ & bit)) continue;
        closesDue_ &= ~bit;
        PutSep();
        Put(Made(')', XF::Generated));
        valuePending_ = true;
    }
    closesDue_ = 0;
}

void TScanner::CloseAllRoots() {
    // At the end of the page, every root still open is closed.
    closesDue_ |= openRoots_;
    openRoots_ = 0;
    FlushRootCloses();
}

// ---------------------------------------------------------------------------------------------
// Writing items

bool TScanner::Put(TXChar item) {
    // Before the first Advance there is no current cell, and the item is stamped (0, 0).
    return PutAt(item, started_ ? pos_ : TCellPos{});
}

bool TScanner::PutAt(TXChar item, TCellPos pos) {
    if (failed_) return false;
    if ((count_ >= std::min(Limit, MaxItems) || size_t(count_) + 1 >= items_.size()) && !MakeRoom())
        return false;
    // Positions are kept in bytes, as the router stamps them on the page. Spare is zeroed so that
    // a copied cell brings none of its own router bytes.
    item.SourceCol = uint8_t(pos.Col);
    item.SourceRow = uint8_t(pos.Row);
    item.Spare = 0;
    items_[count_++] = item;
    return true;
}

// Room for one more item, kept apart from PutAt, which runs for every item: the stream full
// fails with error 100, else it grows so that one empty item always follows it.
[[gnu::noinline]] bool TScanner::MakeRoom() {
    // Limit can set the cap below MaxItems. Reaching the cap beeps and fails with error 100 at the
    // current cell.
    if (count_ >= std::min(Limit, MaxItems)) {
        page_.Feedback().Beep();
        Fail(ErrStreamFull);
        return false;
    }
    // Each growth doubles the size (8192, 16384, ...), and the new items are empty.
    if (size_t(count_) + 1 >= items_.size()) items_.resize(items_.size() * 2);
    return true;
}

void TScanner::PutCopy(const TXChar& cell) {
    // A copy stands for its own cell, which the router stamped with its position.
    PutAt(cell, {cell.SourceCol, cell.SourceRow});
}

void TScanner::PutBracket(char ch) {
    // A typed bracket is copied with its own cell and flags. A tall piece, or a bracket the
    // scanner supplies, becomes a plain character at the current cell: a tall '(' writes '('.
    if (ItemCode(cur_) == uint8_t(ch))
        PutCopy(cur_);
    else
        Put(Made(uint8_t(ch)));
}

void TScanner::PutWord(const char* text) {
    for (; *text; ++text)
        Put(Made(uint8_t(*text)));
}

// Writes an auxiliary name with no separators inside it: formula 3 with suffix 'a' gives the items
// '@', '3', 'a'.
void TScanner::PutAuxName(int n, char suffix) {
    const std::string digits = std::to_string(n);
    Put(Made('@'));
    PutWord(digits.c_str());
    if (suffix) Put(Made(uint8_t(suffix)));
}

int TScanner::MultiplyIfDue() {
    // A value followed directly by another operand gets a '*': "2x" writes 2 * x. The index lets
    // Identifier blank that '*' when the name turns out to be an operator word. It returns -1 when
    // no '*' is written, which includes inside definition arguments, where names form a list.
    if (!valuePending_ || inDefArgs_) return -1;
    PutSep();
    Put(Made('*'));
    multIndex_ = count_ - 1;
    valuePending_ = false;
    return multIndex_;
}

// ---------------------------------------------------------------------------------------------
// Reading

bool TScanner::ScanPage() {
    ResetState();
    Advance();
    while (!end_ && !failed_) {
        // A root area that ended on this cell is closed before anything else is read.
        FlushRootCloses();
        if (AtSeparator()) {
            FormulaSeparator();
            continue;
        }
        // A closer at the top level has no opener to match.
        if (IsCloser(ItemCode(cur_))) {
            Fail(ErrCloseBracket);
            break;
        }
        const int before = steps_;
        ReadToken();
        // A reader that consumed no cell would be called forever on the same cell; an unchanged
        // steps_ is reported as a syntax error instead.
        if (!failed_ && !end_ && steps_ == before) Fail(ErrSyntax);
    }
    if (!failed_) {
        // The last formula gets its root closes and its integral swap here, since no further
        // separator will come to do it.
        CloseAllRoots();
        EndFormula();
    }
    return !failed_;
}

/* tokens -> { token } up to a bound, a formula separator or a closing bracket */
void TScanner::ReadTokens(bool closersEnd) {
    while (!failed_) {
        FlushRootCloses();
        if (end_ || AtBoundary() || AtSeparator()) return;
        if (IsCloser(ItemCode(cur_))) {
            // Without closersEnd (numerator, denominator, limits) there is no bracket of the
            // caller's to close, so a closer fails; with it, the caller checks which closer it is.
            if (!closersEnd) Fail(ErrCloseBracket);
            return;
        }
        const int before = steps_;
        ReadToken();
        if (!failed_ && !end_ && steps_ == before) Fail(ErrSyntax);
    }
}

void TScanner::ReadToken() {
    // memberJustRead_ lasts for one token only: '<' is allowed just after a member name.
    const bool afterMember = memberJustRead_;
    memberJustRead_ = false;
    const uint16_t k = ItemCode(cur_);
    if (k == 0) {
        Advance();
        return;
    }
    // A raised cell outside an exponent opens one. Inside, the Exponent bound ends reading at the
    // first cell that is not raised.
    if (!inExponent_ && cur_.Has(XF::Superscript)) {
        Exponent();
        return;
    }
    if (IsLetter(k) || k == '!') {
        Identifier(false, false);
        return;
    }
    if (IsDigit(k) || k == '.') {
        Number();
        return;
    }
    switch (k) {
    case '$':
        Literal();
        return;
    case '\'':
        if (!ctx_.Quote) return Fail(ErrSymbolPlace);
        PutSep();
        PutCopy(cur_);
        Advance();
        return;
    case '(':
    case '{':
    case TallParenOpen:
    case TallBraceOpen:
        BracketGroup(false);
        return;
    case '*':
    case '+':
    case '-':
    case '/':
    case '=':
        Operator();
        return;
    case ',':
        Comma();
        return;
    case ':': // a range step: outside square brackets a colon separates formulas
        PutSep();
        PutCopy(cur_);
        valuePending_ = false;
        Advance();
        return;
    // Inside square brackets, ';' becomes a comma carrying RowSepFlag, the row separator.
    case ';':
        if (squareDepth_ == 0) return Fail(ErrSemicolon);
        PutSep();
        Put(Made(RowSepChar, RowSepFlag));
        valuePending_ = false;
        Advance();
        return;
    case '<':
        if (!afterMember) return Fail(ErrLessPlace);
        PutSep();
        PutCopy(cur_);
        ++angleOpen_;
        valuePending_ = false;
        Advance();
        return;
    case '>':
        if (angleOpen_ == 0) return Fail(ErrGreaterPlace);
        PutSep();
        PutCopy(cur_);
        --angleOpen_;
        valuePending_ = true;
        Advance();
        return;
    case '[':
    case TallSquareOpen:
        IndexGroup(false);
        return;
    case TS::FunctionDef:
        FunctionDefinition();
        return;
    case TS::Root:
        Root();
        return;
    case IntegralSign:
        Integral();
        return;
    // The top and middle tall pieces, which IndexGroup never takes as its closer, end a row of the
    // field just as ';' does.
    case TallSquareTop:
    case TallSquareMiddle:
        PutSep();
        Put(Made(RowSepChar, RowSepFlag));
        valuePending_ = false;
        Advance();
        return;
    case TS::Fraction:
        Fraction();
        return;
    default:
        Fail(ErrUnknownSymbol);
    }
}

/* separator -> ":" [ label "=" ] ; label -> "@" n, where the row asks for no assignment */
void TScanner::FormulaSeparator() {
    // The previous formula is finished (its integral swap) before the ':' of the new one is
    // written. Bracket and angle counts start again with each formula.
    EndFormula();
    PutSep();
    Put(Made(':', XF::BlockStart));
    valuePending_ = false;
    bracketDepth_ = 0;
    angleOpen_ = 0;
    memberJustRead_ = false;
    DetermineResultMode();
    // Modes 0 and 2 give the formula a label "@n =": a bare expression, or "expr =" whose result
    // is wanted, is assigned to a name of its own.
    if (resultMode_ == 0 || resultMode_ == 2) {
        PutSep();
        PutAuxName(formulaNo_++, 0);
        PutSep();
        Put(Made('='));
    }
    // This steps onto the same cell again, which is then read as itself (see the stay count in
    // Advance).
    Advance();
}

// The "=" pattern of the formula's row: 0 none, 1 assignment with result, 2 result wanted,
// 3 assignment.
void TScanner::DetermineResultMode() {
    TRect r;
    resultMode_ = 0;
    // The block's rectangle as the router found it, where asking again must give the same. The
    // blocks come in reading order; one whose start reads as no separator is passed over.
    const std::vector<TRoutedBlock>& blocks = router_.Blocks;
    // Only the 16 routed blocks after the last match are searched, since blocks come in reading
    // order; a miss falls back to asking the router.
    const auto from = blocks.begin() + ptrdiff_t(std::min(nextBlock_, blocks.size()));
    const auto to = blocks.begin() + ptrdiff_t(std::min(nextBlock_ + 16, blocks.size()));
    const auto block =
        std::find_if(from, to, [&](const TRoutedBlock& b) { return b.Start == pos_; });
    if (block != to) nextBlock_ = size_t(block - blocks.begin()) + 1;
    // After Root has written an overlay the page has changed, so the stored rectangle is no longer
    // used.
    if (block != to && block->SameFromStart && !overlayWritten_) {
        r = block->Rect;
        assert([&] {
            TRect again;
            return router_.BlockRect(pos_.Col, pos_.Row, again) && again == r;
        }());
    } else if (!router_.BlockRect(pos_.Col, pos_.Row, r)) {
        return;
    }
    int equals = 0;
    bool contentAfter = false;
    int firstEqual = -1;
    // Only the start's row within the block is counted: "x = 3 =" gives mode 1, "a = b + 1" mode
    // 3, and "b + 1 =" mode 2, with resultPos_ one column right of the '='.
    for (int x = r.Left; x <= r.Right; ++x) {
        const uint16_t k = ItemCode(page_.ReadCell(x, pos_.Row));
        if (k == '=') {
            if (++equals == 1) firstEqual = x;
        } else if (k != 0 && equals > 0) {
            contentAfter = true;
        }
    }
    if (equals == 0)
        resultMode_ = 0;
    else if (equals > 1)
        resultMode_ = 1;
    else if (contentAfter)
        resultMode_ = 3;
    else {
        resultMode_ = 2;
        resultPos_ = {firstEqual + 1, pos_.Row};
    }
}

// A formula that holds an integral in its second form asks for the integral's value: its
// closing "=" changes places with the empty token behind the summation template.
void TScanner::EndFormula() {
    // integralSlot_ is the empty item that Integral left behind its template. If the formula ends
    // in a separator and '=', that '=' moves into the slot, and an empty item keeping the '=''s
    // source position takes its place.
    if (integralSlot_ < 0) return;
    int i = count_ - 1;
    // A trailing separator item is stepped over to reach the '='.
    if (i >= 0 && IsSep(items_[i])) --i;
    if (i > integralSlot_ && ItemCode(items_[i]) == '=' && IsSep(items_[i - 1])) {
        TXChar empty;
        empty.SourceCol = items_[i].SourceCol;
        empty.SourceRow = items_[i].SourceRow;
        items_[integralSlot_] = items_[i];
        items_[i] = empty;
    }
    integralSlot_ = -1;
}

/* name -> letter { letter | digit | lowered } [ "." member | "[" index | "(" arguments ] */
void TScanner::Identifier(bool member, bool afterDef) {
    // A name may not start with a lowered cell.
    if (cur_.Has(XF::Subscript)) return Fail(ErrSubscript);
    const int multAt = MultiplyIfDue();
    PutSep();
    const bool raised = cur_.Has(XF::Superscript);
    // With LongTerm on, adjacent name characters join. Otherwise only two EscWord cells in a row
    // join, so "ab" reads as a * b. Lowered cells extend a name in either case, and once one is
    // read only lowered cells may follow.
    const bool longTerm = ProgramState().LongTerm.load(std::memory_order_relaxed);
    const uint16_t firstCode = ItemCode(cur_);

    // The lower-case name for the word lists; no listed word is longer than six letters.
    char name[8];
    int length = 0;
    bool plain = true;
    auto addChar = [&](uint16_t k) {
        if (!IsPlainLetter(k) && !IsDigit(k)) plain = false;
        // Characters past the eighth are counted but not stored; the length then rules the name
        // out of both lists.
        if (length < int(sizeof name)) name[length] = char(k >= 'A' && k <= 'Z' ? k + 32 : k);
        ++length;
    };

    TXChar first = cur_;
    if (member) first.Set(XF::Member);
    PutCopy(first);
    addChar(firstCode);
    bool lowered = false;
    TXChar prev = cur_;
    for (;;) {
        const int pc = pos_.Col, pr = pos_.Row;
        Advance();
        if (end_ || failed_ || curSep_ || closesDue_ != 0 || AtBoundary()) break;
        const uint16_t k = ItemCode(cur_);
        if (cur_.Has(XF::Superscript) != raised || !IsNameChar(k)) break;
        const bool linking = longTerm || (prev.Has(XF::EscWord) && cur_.Has(XF::EscWord));
        if (cur_.Has(XF::Subscript))
            lowered = true;
        else if (lowered || !linking)
            break;
        // Only joined characters must sit in the next column of the same row.
        if (linking && (pos_.Row != pr || pos_.Col != pc + 1)) break;
        PutCopy(cur_);
        addChar(k);
        prev = cur_;
    }
    if (failed_) return;

    // Names of up to seven plain letters and digits are looked up; the rest get an empty view,
    // which matches nothing.
    const bool fits = plain && length < int(sizeof name);
    const std::string_view word(name, fits ? size_t(length) : 0);
    if (fits && InList(WordOperatorKeys, word)) {
        // An operator word cancels the '*' written before it by blanking that item in place.
        if (multAt >= 0) items_[multAt].Ch = ' ';
        valuePending_ = false;
    } else if ((fits && InList(FunctionNameKeys, word)) || (length == 1 && firstCode == SumSign) ||
               (multIndex_ >= 0 && ItemCode(items_[multIndex_]) == TS::Root)) {
        valuePending_ = false;
    } else {
        valuePending_ = true;
    }

    // Inside definition arguments, or where the name ends the reading, nothing after it is
    // examined, and the name's member status carries over to the next token.
    if (inDefArgs_ || end_ || curSep_ || closesDue_ != 0 || AtBoundary()) {
        memberJustRead_ = member;
        return;
    }
    const uint16_t k = ItemCode(cur_);
    // After a name, ".." starts a range and a single '.' must be followed by a member name.
    if (k == '.') {
        if (NextIsAdjacentDot()) {
            Range();
            return;
        }
        PutSep();
        PutCopy(cur_);
        valuePending_ = false;
        Advance();
        if (failed_) return;
        if (end_ || curSep_ || !IsLetter(ItemCode(cur_))) return Fail(ErrMemberName);
        Identifier(true, false);
        return;
    }
    if (k == '[') {
        IndexGroup(true);
        return;
    }
    // A '(' right after a member or a defined name is an argument list. After any other name it is
    // left for ReadToken as a group, multiplied when a value is pending.
    if (k == '(' && (member || afterDef)) {
        BracketGroup(true);
        return;
    }
    memberJustRead_ = member;
}

/* number -> [ "." ] digit { digit | "." } ; ".." ends it and reads as a range */
void TScanner::Number() {
    if (cur_.Has(XF::Subscript)) return Fail(ErrSubscript);
    // A leading ".." is a range, not a number.
    if (ItemCode(cur_) == '.' && NextIsAdjacentDot()) {
        Range();
        return;
    }
    MultiplyIfDue();
    PutSep();
    const bool raised = cur_.Has(XF::Superscript);
    // A leading point gets a '0': ".5" writes 0.5.
    if (ItemCode(cur_) == '.') Put(Made('0'));
    int dots = 0;
    for (;;) {
        if (ItemCode(cur_) == '.') {
            // In "1..5" the number ends at the first point, which starts the range; the 5 is read
            // as a new number.
            if (NextIsAdjacentDot()) {
                valuePending_ = true;
                Range();
                return;
            }
            // A second single point, as in "1.2.3", fails at that point.
            if (++dots > 1) return Fail(ErrDotPosition);
        }
        PutCopy(cur_);
        const int pc = pos_.Col, pr = pos_.Row;
        Advance();
        if (!Continues(pc, pr, raised)) break;
        const uint16_t k = ItemCode(cur_);
        if (!IsDigit(k) && k != '.') break;
    }
    valuePending_ = true;
}

// Two points in a row: the range item, then reading goes on after the second point.
void TScanner::Range() {
    // One range item stands for both points: the first Advance steps onto the second point, the
    // next one past it.
    PutSep();
    Put(Made(RangeChar));
    valuePending_ = false;
    Advance();
    Advance();
}

/* literal -> "$" hex { hex } | "$" BIN bit { bit } | "$" OCT octal { octal } */
void TScanner::Literal() {
    // A '$' followed by hex digits, or by the word BIN or OCT and digits, is written as its
    // decimal value: "$1F" gives the items '3', '1'.
    MultiplyIfDue();
    PutSep();
    const TCellPos dollar = pos_;
    enum class ERadix { Hex, Binary, Octal } radix = ERadix::Hex;
    uint64_t value = 0;
    int digits = 0;
    int pc = pos_.Col, pr = pos_.Row;
    auto adjacent = [&] {
        return !end_ && !failed_ && !curSep_ && closesDue_ == 0 && pos_.Row == pr &&
               pos_.Col == pc + 1;
    };
    auto step = [&] {
        pc = pos_.Col;
        pr = pos_.Row;
        Advance();
    };
    // Expects the letters of a radix word after its first one.
    auto expect = [&](const char* letters) {
        for (; *letters; ++letters) {
            if (!adjacent() || Upper(cur_) != *letters) {
                Fail(ErrSyntax);
                return false;
            }
            step();
        }
        return true;
    };

    step();
    // 'O' is not a hex digit, so OCT can be checked before digits are read.
    if (adjacent() && Upper(cur_) == 'O') {
        radix = ERadix::Octal;
        step();
        if (!expect("CT")) return;
    }
    // Digits must follow one another in adjacent columns of one row.
    while (adjacent()) {
        const uint16_t k = ItemCode(cur_);
        if (radix == ERadix::Hex) {
            const int d = HexValue(k);
            if (d < 0) {
                // 'B' is a hex digit, so "$BIN" is first read as hex. An 'I' after a lone 'B' (one
                // digit of value 0xB) switches to binary and drops that digit.
                if (Upper(cur_) != 'I') break;
                if (digits != 1 || value != 0xB) return Fail(ErrSyntax);
                radix = ERadix::Binary;
                value = 0;
                digits = 0;
                step();
                if (!expect("N")) return;
                continue;
            }
            // At most 15 hex digits (60 bits) are taken.
            if (digits == 15) return Fail(ErrHexRange);
            value = value << 4 | uint64_t(d);
        } else {
            if (!IsDigit(k)) break;
            const int d = k - '0';
            if (radix == ERadix::Binary) {
                if (d > 1) return Fail(ErrBinarySymbol);
                // At most 62 binary digits are taken.
                if (digits == 62) return Fail(ErrBinaryRange);
                value = value << 1 | uint64_t(d);
            } else {
                if (d > 7) return Fail(ErrOctalSymbol);
                // One more octal digit would shift bits out of the top.
                if (value > (UINT64_MAX >> 3)) return Fail(ErrOctalRange);
                value = value << 3 | uint64_t(d);
            }
        }
        ++digits;
        step();
    }
    if (failed_) return;
    // A '$' with no digits, or with only BIN or OCT, fails at the dollar's cell.
    if (digits == 0) return Fail(ErrSyntax, dollar.Col, dollar.Row);
    // Every digit item is stamped with the dollar's cell.
    for (char c : std::to_string(value))
        PutAt(Made(uint8_t(c)), dollar);
    valuePending_ = true;
}

void TScanner::Operator() {
    const uint16_t k = ItemCode(cur_);
    // An operator needs a value before it; only '+' and '-' may also stand as signs.
    if (!valuePending_ && k != '+' && k != '-') return Fail(ErrOperator);
    PutSep();
    PutCopy(cur_);
    valuePending_ = false;
    Advance();
}

void TScanner::Comma() {
    // The enclosing group sets ctx_; a comma also needs a value before it.
    if (!ctx_.Comma) return Fail(ErrComma);
    if (!valuePending_) return Fail(ErrCommaPlace);
    PutSep();
    PutCopy(cur_);
    valuePending_ = false;
    Advance();
}

/* group -> open { token } close ; arguments -> "(" token { "," token } ")" */
void TScanner::BracketGroup(bool arguments) {
    const uint16_t open = ItemCode(cur_);
    // An argument list gets no '*'. A free group after a value does: "2(x+1)" writes 2 * ( x + 1
    // ).
    if (!arguments) MultiplyIfDue();
    PutSep();
    PutBracket(open == '(' || open == TallParenOpen ? '(' : '{');
    ++bracketDepth_;
    const TContext saved = ctx_;
    // The context is saved and restored, so a comma inside a plain group in an argument list still
    // fails.
    ctx_ = {arguments, false};
    valuePending_ = false;
    Advance();
    if (end_) return Fail(ErrSyntax);
    ReadTokens(true);
    if (failed_) return;
    const uint16_t close = end_ || curSep_ ? 0 : ItemCode(cur_);
    // The closer must be the opener's own kind: "(x}" fails, and so does a tall '(' closed by a
    // plain ')'.
    if (close == 0 || close != Partner(open)) return Fail(ErrCloseBracket);
    PutSep();
    PutBracket(close == ')' || close == TallParenClose ? ')' : '}');
    --bracketDepth_;
    ctx_ = saved;
    valuePending_ = true;
    Advance();
}

/* index -> "[" { token | "," | ";" | ":" } "]" ; a tall "[" closes with its bottom piece */
void TScanner::IndexGroup(bool afterName) {
    // Square groups do not nest: a '[' inside one fails with error 465.
    if (squareDepth_ > 0) return Fail(ErrNestedSquare);
    const uint16_t open = ItemCode(cur_);
    if (!afterName) MultiplyIfDue();
    PutSep();
    PutBracket('[');
    ++squareDepth_;
    const TContext saved = ctx_;
    ctx_ = {true, afterName};
    valuePending_ = false;
    Advance();
    ReadTokens(true);
    if (failed_) return;
    const uint16_t close = end_ || curSep_ ? 0 : ItemCode(cur_);
    // A tall '[' closes only with the tall bottom piece, and a plain '[' only with ']'.
    if (close != (open == TallSquareOpen ? TallSquareBottom : uint16_t(']')))
        return Fail(ErrMissingSquare);
    PutSep();
    PutBracket(']');
    --squareDepth_;
    ctx_ = saved;
    valuePending_ = true;
    Advance();
}

/* exponent -> raised { raised } */
void TScanner::Exponent() {
    // Raised cells are wrapped as "^ ( ... )": x² writes x ^ ( 2 ).
    PutSep();
    Put(Made('^'));
    PutSep();
    Put(Made('('));
    inExponent_ = true;
    bounds_.push_back({EBound::Exponent, 0});
    valuePending_ = false;
    // There is no Advance before this call: the first raised cell is read by ReadTokens, which
    // with inExponent_ set no longer sends it back to Exponent.
    ReadTokens(true);
    bounds_.pop_back();
    inExponent_ = false;
    if (failed_) return;
    PutSep();
    Put(Made(')'));
    valuePending_ = true;
}

/* fraction -> bar numerator denominator bar-end */
void TScanner::Fraction() {
    // A fraction is written as "( ( numerator ) bar ( denominator ) )", with the bar cell copied
    // between the two parts.
    const int barRow = pos_.Row;
    const TXChar bar = cur_;
    MultiplyIfDue();
    PutSep();
    Put(Made('(', XF::Generated));
    PutSep();
    Put(Made('(', XF::Generated));
    valuePending_ = false;
    bounds_.push_back({EBound::Numerator, barRow});
    // The reading order runs bar, numerator, denominator, bar end. The numerator stops at its
    // first cell below the bar, and the denominator is read from there with no further step.
    Advance();
    ReadTokens(false);
    bounds_.pop_back();
    if (failed_) return;
    PutSep();
    Put(Made(')', XF::Generated));
    PutSep();
    PutCopy(bar);
    PutSep();
    Put(Made('(', XF::Generated));
    valuePending_ = false;
    bounds_.push_back({EBound::Denominator, barRow});
    ReadTokens(false);
    bounds_.pop_back();
    if (failed_) return;
    PutSep();
    Put(Made(')', XF::Generated));
    PutSep();
    Put(Made(')', XF::Generated));
    // The reading order comes back to the bar's last cell after the denominator.
    if (end_ || curSep_ || pos_.Row != barRow || !cur_.Has(XF::FractionBar)) return Fail(ErrSyntax);
    valuePending_ = true;
    Advance();
}

/* root -> sign "(" radicand ")" ; the radicand is the root's area, or typed brackets */
void TScanner::Root() {
    // A root takes one of two forms: a sign with its own area on the page, or a sign followed by
    // typed brackets, which are turned into a level 1 area.
    const TCellPos sign = pos_;
    MultiplyIfDue();
    PutSep();
    PutCopy(cur_);
    valuePending_ = false;
    TXOverlay& o = page_.Over(sign.Col, sign.Row);
    // Level n opens with '(' here and closes when a cell outside the level's area is reached (see
    // Advance).
    if ((o.OverlineMask & 0x01) && o.RootLevel >= 1 && o.RootLevel <= 7) {
        PutSep();
        Put(Made('(', XF::Generated));
        openRoots_ |= uint8_t(1u << o.RootLevel);
        Advance();
        return;
    }
    // A sign without an area of its own that lies under another root's area fails.
    if ((o.CoverMask & 0xFE) != 0) return Fail(ErrRootLine);
    const int after = sign.Col + 1;
    if (after > page_.MaxCol || ItemCode(page_.ReadCell(after, sign.Row)) != '(')
        return Fail(ErrRootBracket, std::min(after, page_.MaxCol), sign.Row);
    // The typed brackets become the root's area of level 1 on the page.
    int depth = 0;
    int end = page_.MaxCol;
    // The matching ')' is found by depth. Without one, the area runs to the last column.
    for (int x = after; x <= page_.MaxCol; ++x) {
        const TXChar c = page_.ReadCell(x, sign.Row);
        if (c.Has(XF::FractionBar | XF::TallMiddle)) return Fail(ErrRootLine);
        const uint16_t k = ItemCode(c);
        depth += k == '(' ? 1 : k == ')' ? -1 : 0;
        if (depth == 0) {
            end = x;
            break;
        }
    }
    // Writing the overlay changes the page; overlayWritten_ makes DetermineResultMode ask the
    // router again rather than use stored rectangles.
    overlayWritten_ = true;
    o.OverlineMask |= 0x01;
    o.RootLevel = 1;
    o.RootTop = o.RootBottom = uint8_t(sign.Row);
    o.RootAnchorRow = uint8_t(sign.Row);
    // The brackets and everything between them are covered at level 1 with an overline bit. The
    // sign's own cell gets bit 0, level 1 and its row as the area's top and bottom.
    for (int x = after; x <= end; ++x) {
        TXOverlay& a = page_.Over(x, sign.Row);
        a.CoverMask |= 0x02;
        a.OverlineMask |= 0x02;
    }
    page_.RaiseExtents(end, sign.Row);
    page_.Feedback().CellsChanged(sign.Col, sign.Row, end, sign.Row);
    Advance();
}

/* integral -> sign upper-limit lower-limit integrand, written as a summation template */
void TScanner::Integral() {
    // An integral is not allowed inside brackets, since its template writes formula separators.
    if (bracketDepth_ > 0 || squareDepth_ > 0) return Fail(ErrIntegralInBrackets);
    const TCellPos sign = pos_;
    // Formula number n names the integrand @n, the limits @na and @nb, and the steps @nd and @ne.
    const int n = formulaNo_++;
    auto token = [&](const char* text) {
        PutSep();
        PutWord(text);
    };
    auto name = [&](char suffix) {
        PutSep();
        PutAuxName(n, suffix);
    };
    auto separator = [&] {
        PutSep();
        Put(Made(':', XF::BlockStart));
    };

    // The integrand at one argument: the function @n called through the definition sign.
    auto call = [&](auto argument) {
        PutSep();
        Put(Made(DefChar, XF::SymbolFont));
        name(0);
        token("(");
        argument();
        token(")");
    };
    // The sum of the integrand over the range from @na to @nb in steps of `step`.
    auto sum = [&](char step) {
        token("sum");
        token("(");
        call([&] {
            token("[");
            name('a');
            PutSep();
            Put(Made(RangeChar));
            name('b');
            token(":");
            name(step);
            token("]");
        });
        token(")");
    };
    // Simpson's rule over the IPRE intervals of width @nd, from the sum over every point and
    // the sum over every other one (@ne = 2 @nd): (4 all - 2 every other - f(a) - f(b)) d / 3.
    // Every point at the step's full weight would count the range one step too wide: the
    // integral of 1 from 0 to 1 came out as 1.00278.
    token("(");
    token("(");
    sum('d');
    token("*");
    token("4");
    token("-");
    sum('e');
    token("*");
    token("2");
    token("-");
    call([&] { name('a'); });
    token("-");
    call([&] { name('b'); });
    token(")");
    token("*");
    name('d');
    token("/");
    token("3");
    token(")");
    // An empty item follows the template; EndFormula moves the formula's closing '=' into it when
    // the generated definition is used.
    PutSep();
    const int slot = count_;
    Put(TXChar{});

    // The upper limit comes first (the row above the sign), then the lower limit (the row below),
    // as the router links them. Each is written as "@nb = ( ... )" or "@na = ( ... )". Only the
    // first limit needs the Advance off the sign, because the lower one starts where the upper one
    // ended.
    for (int k = 0; k < 2; ++k) {
        separator();
        name(k == 0 ? 'b' : 'a');
        token("=");
        token("(");
        bounds_.push_back({EBound::LimitRow, k == 0 ? sign.Row - 1 : sign.Row + 1});
        valuePending_ = false;
        if (k == 0) Advance();
        ReadTokens(false);
        bounds_.pop_back();
        if (failed_) return;
        token(")");
    }
    // The step is @nd = (@nb - @na) / IPRE. From 0 to 1 it is 1 / IPRE, and @ne is twice that.
    separator();
    name('d');
    token("=");
    token("(");
    name('b');
    token("-");
    name('a');
    token(")");
    token("/");
    token("IPRE");
    separator();
    name('e');
    token("=");
    token("(");
    name('d');
    token("*");
    token("2");
    token(")");
    separator();
    name(0);
    token("=");
    valuePending_ = false;

    TXChar after;
    TCellPos afterPos;
    // An integrand that opens with its own "def(...)" is kept as typed. Otherwise "def ( x ) =" is
    // written before it, making it a function of x, and integralSlot_ is armed.
    const bool ownDefinition = !end_ && !curSep_ && ItemCode(cur_) == TS::FunctionDef &&
                               Peek(after, afterPos) && ItemCode(after) == '(';
    MarkDifferential();
    if (!ownDefinition) {
        PutSep();
        Put(Made(DefChar, XF::SymbolFont));
        token("(");
        token("x");
        token(")");
        token("=");
        integralSlot_ = slot;
    }
}

/* integrand -> expression [ "d" letter ] ( "=" | end of the formula )
   The differential behind the integrand (the template writes "dx") names the variable of the
   integration; read as names it would be two more factors of the integrand. */
void TScanner::MarkDifferential() {
    // Looks along the integrand's row for its last two cells, stopping at '=', a block start or a
    // gap of the column space (at least 2). In "x² dx", the last cell is x and the one before it
    // is d.
    differential_ = {-1, -1};
    if (end_ || curSep_) return;
    const int row = pos_.Row;
    const int space = std::max(int(ProgramState().ColumnSpace.load()), 2);
    TCellPos last{-1, -1}, before{-1, -1};
    int blanks = 0;
    for (int col = pos_.Col; col <= page_.MaxCol && blanks < space; ++col) {
        const TXChar cell = page_.ReadCell(col, row);
        if (cell.Ch == 0 || cell.Ch == ' ') {
            ++blanks;
            continue;
        }
        blanks = 0;
        if (ItemCode(cell) == '=' || cell.Has(XF::BlockStart)) break;
        before = last;
        last = {col, row};
    }
    // Both cells must be adjacent and lie right of the current cell, so an integrand made only of
    // "dx" is still read as names.
    if (before.Col <= pos_.Col || last.Col != before.Col + 1) return;
    const TXChar d = page_.ReadCell(before.Col, row);
    const TXChar variable = page_.ReadCell(last.Col, row);
    auto plain = [](const TXChar& c) {
        return !c.Has(XF::Superscript) && !c.Has(XF::Subscript) && !c.Has(XF::SymbolFont);
    };
    if (ItemCode(d) == 'd' && plain(d) && IsPlainLetter(ItemCode(variable)) && plain(variable))
        differential_ = before;
}

/* definition -> def ( "(" name { "," name } ")" | name [ arguments ] ) */
void TScanner::FunctionDefinition() {
    // "def name" reads the name as one allowed an argument list. "def ( a, b )" reads a parameter
    // list with inDefArgs_ set, so no '*' goes between names.
    PutSep();
    PutCopy(cur_);
    valuePending_ = false;
    Advance();
    if (failed_) return;
    if (end_ || curSep_) return Fail(ErrOpenBracket);
    const uint16_t k = ItemCode(cur_);
    if (IsLetter(k)) {
        Identifier(false, true);
        return;
    }
    if (k != '(') return Fail(ErrOpenBracket);
    PutSep();
    PutCopy(cur_);
    Advance();
    inDefArgs_ = true;
    // The loop ends only at ')'. Any other cell, and the end of the page, fails with error 162.
    while (!failed_) {
        FlushRootCloses();
        const uint16_t a = end_ || curSep_ ? 0 : ItemCode(cur_);
        if (IsLetter(a)) {
            Identifier(false, false);
        } else if (a == ',') {
            PutSep();
            PutCopy(cur_);
            valuePending_ = false;
            Advance();
        } else if (a == ')') {
            PutSep();
            PutCopy(cur_);
            valuePending_ = true;
            Advance();
            break;
        } else {
            Fail(ErrSymbolPlace);
        }
    }
    inDefArgs_ = false;
}

} // namespace quorbel

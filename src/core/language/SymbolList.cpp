/*
 * Builds and searches the symbol lists that hold the tokens of a worksheet, page or function. Each
 * TRList links tokens into a main chain behind a sentinel. It keeps a name index only once that
 * chain passes IndexFrom entries, and marks the index stale after unnamed appends or releases so
 * that the next FindMain rebuilds it from the chain. Built-ins are filled into the list that owns
 * them; a local list borrows its parent's chain head and tail, and FindBuiltin climbs Parent to
 * the owner. Find tries the main chain first, then the built-ins.
 */
#include "language/SymbolList.h"

#include <cctype>
#include <utility>

#include "language/PageDirectory.h"

namespace quorbel {

// FillBuiltins reads this text into each π built-in with ReadNumber before setting its double.
const char* const PiLiteral =
    "3.14159265358979323846264338327950288419716939937510582097494459230781640628620899862803"
    "4825342117067982148086513282306647093844609550582231725359408128481117450284102701938521"
    "1055596446229489549303819644288109756659334461284756482337867831652712019091456485669234"
    "6034861045432664821339360726024914127372458700660631558817488152092096282925409171536436"
    "7892590360011330530548820466521384146951941511609433057270365759591953092186117381932611"
    "7931051185480744623799627495673518857527248912279381830119491298336733624406566430860213"
    "9494639522473719070217986094370277053921717629317675238467481846766940513200056812714526"
    "3560827785771342757789609173637178721468440901224953430146549585371050792279689258923542"
    "01995611212902196086403441815981362977477130996051870721134999999";

namespace {

// One built-in named value; FillBuiltins adds each as a tcNamed token whose real value is Value.
struct TBuiltin {
    const char* Name;
    double Value;
};

// The plot commands and style constants, in the order the list is filled.
constexpr TBuiltin Commands[] = {
    {"PlotClear", 10000000},
    {"PenColor", 10000011},
    {"PenMode", 10000014},
    {"PenStyle", 10000013},
    {"PenWidth", 10000012},
    {"BrushColor", 10000015},
    {"BrushStyle", 10000016},
    {"PlotSize", 10000001},
    {"MoveTo", 10000002},
    {"LineTo", 10000003},
    {"PlotLine", 10000004},
    {"PlotArc", 10000008},
    {"PlotChord", 10000009},
    {"PlotEllipse", 10000007},
    {"FillRect", 10000006},
    {"PlotRect", 10000018},
    {"FrameRect", 10000005},
    {"PlotPie", 10000010},
    {"PolyBezier", 10000017},
    {"PlotPolygon", 10000019},
    {"KeepPolygon", 10000020},
    {"RoundRect", 10000021},
    {"PlotArrow", 10000022},
    {"PlotDblArrow", 10000023},
    {"PlotText", 10000024},
    {"FontSize", 10000025},
    {"FontStyle", 10000026},
    {"FontName", 10000027},
    {"FontColor", 10000028},
    {"PlotRange", 10000029},
    {"AbsPosition", 10000030},
    {"AbsColor", 10000031},
    {"PlotBorder", 10000032},
    {"BorderColor", 10000033},
    {"ClearColor", 10000034},
    // pen modes
    {"pmBlack", 0},
    {"pmWhite", 1},
    {"pmNop", 2},
    {"pmNot", 3},
    {"pmCopy", 4},
    {"pmNotCopy", 5},
    {"pmMergePenNot", 6},
    {"pmMaskPenNot", 7},
    {"pmMergeNotPen", 8},
    {"pmMaskNotPen", 9},
    {"pmMerge", 10},
    {"pmNotMerge", 11},
    {"pmMask", 12},
    {"pmNotMask", 13},
    {"pmXor", 14},
    {"pmNotXor", 15},
    // pen styles
    {"psSolid", 0},
    {"psDash", 1},
    {"psDot", 2},
    {"psDashDot", 3},
    {"psDashDotDot", 4},
    {"psClear", 5},
    {"psInsideFrame", 6},
    // brush styles
    {"bsSolid", 0},
    {"bsClear", 1},
    {"bsBDiagonal", 5},
    {"bsFDiagonal", 4},
    {"bsCross", 6},
    {"bsDiagCross", 7},
    {"bsHorizontal", 2},
    {"bsVertical", 3},
    // font styles, bits that add up
    {"fsBold", 1},
    {"fsItalic", 2},
    {"fsUnderline", 4},
    {"fsStrikeOut", 8},
};

// Kept in upper case because IsReservedName upper-cases the name before comparing.
constexpr std::string_view ReservedNames[] = {
    "ARCSIN", "ARCCOS", "ARCTAN", "SIN",   "COS", "TAN",   "COT", "RAD", "DEG", "LOG",
    "LOG2",   "LD",     "LOG8",   "LOG10", "LG",  "LOG16", "LN",  "EXP", "NOT", "TRUNC",
};

// Short lists are searched along the chain; an index pays only from a few names on.
constexpr int IndexFrom = 8;

// Needs t->Prev to be non-null; tokens of the main chain always have one, the sentinel at worst.
// The caller fixes FormulaTail itself.
void Unlink(TToken* t) {
    t->Prev->Next = t->Next;
    if (t->Next) t->Next->Prev = t->Prev;
}

} // namespace

// A list without a parent always owns built-ins, so FindBuiltin's climb up Parent always ends. A
// root built with builtins = false owns an empty built-in chain.
TRList::TRList(const TModule* owner, TRList* parent, bool builtins)
    : FormulaTail(&formulaSentinel_), BuiltinHead(&builtinSentinel_),
      BuiltinTail(&builtinSentinel_), ExtraHead(&extraSentinel_), ExtraTail(&extraSentinel_),
      Parent(parent), FormulaHead(&formulaSentinel_), Owner(owner),
      ownsBuiltins_(builtins || !parent) {
    // A borrowing list points at the parent's chain but leaves its own builtinSentinel_ empty.
    if (!ownsBuiltins_) {
        BuiltinHead = parent->BuiltinHead;
        BuiltinTail = parent->BuiltinTail;
        return;
    }
    if (builtins) FillBuiltins();
}

TRList::~TRList() {
    ReleaseAll();
    // Releases the chain behind this list's own sentinel, not BuiltinHead, so a borrowing list
    // never frees its parent's built-ins.
    ReleaseChain(std::exchange(builtinSentinel_.Next, nullptr));
    ReleaseChain(std::exchange(extraSentinel_.Next, nullptr));
}

void TRList::FillBuiltins() {
    // Name is set before emplace because the index key is a view of the token's own Name. A
    // duplicate name keeps its first entry.
    auto add = [&](std::string_view name, uint8_t code, uint8_t cls) {
        TToken* t = AppendBuiltin();
        t->Name = name;
        t->Code = code;
        t->Class = cls;
        builtinIndex_.emplace(t->Name, t);
        return t;
    };
    // The π literal reads as any number literal does, so in high-precision mode it holds π
    // to the current precision; its double is exact either way.
    for (std::string_view name : {std::string_view("\x1bp", 2), std::string_view("Pi")}) {
        TToken* pi = add(name, TC::Number, tcLiteral);
        ReadNumber(*pi, PiLiteral);
        pi->SetRealBits(PiDouble);
    }
    add("e", TC::Number, tcLiteral)->SetReal(2.718281828459045);
    add("NIL", TC::Number, tcLiteral)->SetInvalid();
    add("TRUE", TC::Number, tcLiteral)->SetReal(1);
    add("FALSE", TC::Number, tcLiteral)->SetReal(0);
    add("IPRE", TC::Named, tcNamed)->SetReal(360);
    for (const TBuiltin& b : Commands)
        add(b.Name, TC::Named, tcNamed)->SetReal(b.Value);
}

// The sentinel means an empty chain needs no special case. count_ counts main-chain tokens only.
void TRList::Link(TToken* t) {
    t->Prev = FormulaTail;
    FormulaTail->Next = t;
    FormulaTail = t;
    ++count_;
}

// Adds only while the index is current and in use. Below the threshold, or when stale, the next
// rebuild picks the token up.
void TRList::Index(TToken* t) {
    if (!indexStale_ && count_ > IndexFrom) index_.emplace(t->Name, t);
}

TToken* TRList::Append() {
    TToken* t = new TToken;
    Link(t);
    // The name is given later, and the index holds views of names, so the index is rebuilt at the
    // next lookup.
    indexStale_ = true;
    return t;
}

TToken* TRList::AppendNamed(std::string_view name) {
    TToken* t = new TToken;
    t->Name = name;
    Link(t);
    // Below IndexFrom + 1 nothing was indexed. For example, the ninth token marks the index stale,
    // and the next FindMain indexes all nine at once.
    if (count_ == IndexFrom + 1) indexStale_ = true;
    Index(t);
    return t;
}

TToken* TRList::AppendBuiltin() {
    TToken* t = new TToken;
    t->Prev = BuiltinTail;
    BuiltinTail->Next = t;
    BuiltinTail = t;
    return t;
}

// Pushes at the front, so an earlier sub-list follows the new token. No list count or index
// changes.
TToken* TRList::StartSubList(TToken& token) {
    TToken* t = new TToken;
    t->Next = token.SubList;
    if (t->Next) t->Next->Prev = t;
    token.SubList = t;
    return t;
}

// Only the neighbours' pointers change; no list's tail, count or index is touched.
TToken* TRList::AppendAfter(TToken& token) {
    TToken* t = new TToken;
    t->Prev = &token;
    t->Next = token.Next;
    if (t->Next) t->Next->Prev = t;
    token.Next = t;
    return t;
}

// Walks in chain order, and emplace keeps the first of duplicate names, so the index returns the
// first match, as the linear search does.
void TRList::RebuildIndex() const {
    index_.clear();
    if (count_ > IndexFrom) {
        index_.reserve(size_t(count_));
        for (TToken* t = First(); t; t = t->Next)
            index_.emplace(t->Name, t);
    }
    indexStale_ = false;
}

TToken* TRList::FindMain(std::string_view name) const {
    // With eight tokens or fewer, the chain is scanned directly and no index is kept.
    if (count_ <= IndexFrom) {
        for (TToken* t = First(); t; t = t->Next)
            if (t->Name == name) return t;
        return nullptr;
    }
    if (indexStale_) RebuildIndex();
    auto it = index_.find(name);
    return it == index_.end() ? nullptr : it->second;
}

TToken* TRList::FindBuiltin(std::string_view name) const {
    const TRList* l = this;
    while (!l->ownsBuiltins_)
        l = l->Parent;
    auto it = l->builtinIndex_.find(name);
    return it == l->builtinIndex_.end() ? nullptr : it->second;
}

TToken* TRList::Find(std::string_view name) const {
    if (TToken* t = FindMain(name)) return t;
    return FindBuiltin(name);
}

// For example, a plain 'a' followed by a Symbol-font 'b' gives three characters: 'a', NameEscape,
// 'b'.
std::string NameFromCells(const TXChar* cells, int count) {
    std::string name;
    name.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        if (cells[i].Has(XF::SymbolFont)) name.push_back(NameEscape);
        name.push_back(char(cells[i].Ch));
    }
    return name;
}

// Builds a new string for each call.
TToken* TRList::FindCells(const TXChar* cells, int count) const {
    return Find(NameFromCells(cells, count));
}

void TRList::ReleaseAll() {
    ReleaseChain(std::exchange(formulaSentinel_.Next, nullptr));
    FormulaTail = &formulaSentinel_;
    count_ = 0;
    index_.clear();
    // An empty index is correct for an empty chain, so it is not stale.
    indexStale_ = false;
}

// A kept token keeps its value but not its expression, which may name the tokens released
// here; the next compile gives it a new one.
void TRList::ReleaseTransient() {
    // Next is saved before a possible delete.
    for (TToken* t = First(); t;) {
        TToken* next = t->Next;
        if (t->HasFlag(TF::Kept)) {
            ReleaseChain(std::exchange(t->SubList, nullptr));
            // Swapping with an empty TCode frees the vector's storage, not just its contents.
            TCode().swap(t->Compiled);
            // Target may point at a token released in this pass.
            t->Target = nullptr;
        } else {
            // The tail moves back before the token goes, so Link never appends after a freed
            // token.
            if (t == FormulaTail) FormulaTail = t->Prev;
            Unlink(t);
            delete t;
            --count_;
        }
        t = next;
    }
    // The index may hold views of names just freed.
    indexStale_ = true;
}

bool IsReservedName(std::string_view name, const IPageDirectory* pages) {
    std::string upper(name);
    for (char& c : upper)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    for (std::string_view r : ReservedNames)
        if (upper == r) return true;
    // With no directory, only the fixed names are reserved.
    if (!pages) return false;
    for (int i = 0; i < pages->PageCount(); ++i)
        if (pages->PageKind(i) == TPageKind::Program && pages->PageName(i) == name) return true;
    return false;
}

} // namespace quorbel

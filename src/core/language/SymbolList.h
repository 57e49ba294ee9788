#pragma once
// TRList, a symbol list: one global list for the worksheet, one per program page (its
// module), one local list per user function. A list holds three chains of tokens, each
// headed by a sentinel without a name: the main chain (formulas, declared variables,
// functions, parameters, in order of appearance), the built-ins (constants, plot commands,
// style constants) and a third chain that nothing else uses.
//
// Lookups by name go through an index that the list keeps beside each chain, so a page of a
// thousand formulas is linked in linear time; the chains stay the order of record.

#include <string>
#include <string_view>
#include <unordered_map>

#include "language/Tokens.h"
#include "worksheet/Edit.h"

namespace quorbel {

struct TModule;
class IPageDirectory;

// The escape character that precedes a Symbol-font character in a name taken from cells.
constexpr char NameEscape = 27;

class TRList {
public:
    // A list with its built-ins; a local list (builtins = false) reads those of its parent.
    explicit TRList(const TModule* owner = nullptr, TRList* parent = nullptr, bool builtins = true);
    ~TRList();
    TRList(const TRList&) = delete;
    TRList& operator=(const TRList&) = delete;

    TToken* FormulaTail;
    TToken* BuiltinHead;
    TToken* BuiltinTail;
    TToken* ExtraHead;
    TToken* ExtraTail;
    TRList* Parent;
    TToken* FormulaHead;
    const TModule* Owner;

    // The first token of the main chain; null when it is empty.
    TToken* First() const { return FormulaHead->Next; }
    // A new empty token at the end of the main chain.
    TToken* Append();
    // The same, named; the name is indexed at once.
    TToken* AppendNamed(std::string_view name);
    // A new empty token at the end of the built-in chain (of a list that owns its built-ins).
    TToken* AppendBuiltin();
    // A new token that becomes the first of token's sub-list (before any it had).
    static TToken* StartSubList(TToken& token);
    // A new token linked right after token.
    static TToken* AppendAfter(TToken& token);

    // The first main token of that name, else the first built-in one; null when neither.
    TToken* Find(std::string_view name) const;
    TToken* FindMain(std::string_view name) const;
    TToken* FindBuiltin(std::string_view name) const;
    // Find for a name given as worksheet cells: a Symbol-font cell reads as NameEscape plus
    // its character.
    TToken* FindCells(const TXChar* cells, int count) const;

    // Releases every main token with its sub-lists and scopes; the list is empty after.
    void ReleaseAll();
    // Releases the main tokens not marked kept (TF::Kept); kept ones stay with their values
    // and lose their expressions.
    void ReleaseTransient();

    int Count() const { return count_; }
    bool OwnsBuiltins() const { return ownsBuiltins_; }

private:
    using TIndex = std::unordered_map<std::string_view, TToken*>;
    void Link(TToken* t);
    void Index(TToken* t);
    void RebuildIndex() const;
    void FillBuiltins();

    TToken formulaSentinel_;
    TToken builtinSentinel_;
    TToken extraSentinel_;
    bool ownsBuiltins_;
    int count_ = 0;
    // Main names; rebuilt on demand after unnamed appends and releases.
    mutable TIndex index_;
    mutable bool indexStale_ = false;
    TIndex builtinIndex_;
};

// The name of worksheet cells: their characters, a Symbol-font one preceded by NameEscape.
std::string NameFromCells(const TXChar* cells, int count);

// True for the reserved function names (matched in upper case) and for the caption of an
// existing program page, which a new page or module must not take.
bool IsReservedName(std::string_view name, const IPageDirectory* pages = nullptr);

// The π literal of the built-ins: 769 characters, 767 correct decimals.
extern const char* const PiLiteral;
// Its double, set over whatever the literal read as: bits 0x400921FB54442D18.
constexpr double PiDouble = 3.141592653589793;

} // namespace quorbel

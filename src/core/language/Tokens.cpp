#include "language/Tokens.h"

#include <algorithm>
#include <array>
#include <utility>

#include "language/SymbolList.h"

namespace quorbel {

namespace {

struct TWordCode {
    std::string_view Word;
    uint8_t Code;
};

constexpr TWordCode Keywords[] = {
    {"program", KW::Program}, {"uses", KW::Uses},       {"define", KW::Define},
    {"let", KW::Let},         {"next", KW::Next},       {"function", KW::Function},
    {"forward", KW::Forward}, {"result", KW::Result},   {"end", KW::End},
    {"if", KW::If},           {"then", KW::Then},       {"elseif", KW::ElseIf},
    {"else", KW::Else},       {"while", KW::While},     {"do", KW::Do},
    {"call", KW::Call},       {"display", KW::Display}, {"input", KW::Input},
    {"menu", KW::Menu},       {"trace", KW::Trace},     {"watch", KW::Watch},
    {"break", KW::Break},     {"rem", KW::Rem},
};

constexpr TWordCode WordOperators[] = {
    {"and", TC::And},   {"or", TC::Or},     {"xor", TC::Xor},   {"div", TC::Div},
    {"mod", TC::Mod},   {"shl", TC::Shl},   {"shr", TC::Shr},   {"incl", TC::Incl},
    {"excl", TC::Excl}, {"join", TC::Join}, {"mulx", TC::Mulx}, {"addin", fnAddin},
    {"addto", fnAddto}, {"fill", fnFill},   {"mulin", fnMulin}, {"multo", fnMulto},
    {"mulad", fnMulad}, {"patt", fnPatt},
};

// No reserved word is longer than this.
constexpr size_t LongestWord = 8;

// Every reserved word in lower case, sorted, with what it means. Built once from the tables
// above and the built-in functions of the values unit; it never changes after.
class TWordTable {
public:
    TWordTable() {
        for (const TWordCode& k : Keywords)
            Entry(k.Word).Keyword = k.Code;
        for (const TWordCode& w : WordOperators)
            Entry(w.Word).Operator = w.Code;
        for (int code = 1; code < 256; ++code)
            if (code != fnRoot && !FunctionName(code).empty())
                Entry(FunctionName(code)).Function = uint8_t(code);
        std::sort(words_.begin(), words_.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
        size_t i = 0;
        for (size_t c = 0; c <= 256; ++c) {
            while (i < words_.size() && uint8_t(words_[i].first[0]) < c)
                ++i;
            from_[c] = uint16_t(i);
        }
    }

    TWordCodes Find(std::string_view word) const {
        if (word.empty() || word.size() > LongestWord) return {};
        char lower[LongestWord];
        for (size_t i = 0; i < word.size(); ++i) {
            const char c = word[i];
            lower[i] = c >= 'A' && c <= 'Z' ? char(c + 32) : c;
        }
        const std::string_view key(lower, word.size());
        // Most names a page uses are no reserved word: the words of the same first letter
        // are few, and often none.
        const auto first = words_.begin() + from_[uint8_t(lower[0])];
        const auto last = words_.begin() + from_[size_t(uint8_t(lower[0])) + 1];
        const auto it = std::lower_bound(
            first, last, key, [](const auto& e, std::string_view k) { return e.first < k; });
        return it != last && it->first == key ? it->second : TWordCodes{};
    }

private:
    TWordCodes& Entry(std::string_view word) {
        for (auto& e : words_)
            if (e.first == word) return e.second;
        return words_.emplace_back(std::string(word), TWordCodes{}).second;
    }

    std::vector<std::pair<std::string, TWordCodes>> words_;
    // words_[from_[c]] is the first word whose first byte is c or greater.
    std::array<uint16_t, 257> from_{};
};

const TWordTable& WordTable() {
    static const TWordTable table;
    return table;
}

} // namespace

TWordCodes ReservedWord(std::string_view word) {
    return WordTable().Find(word);
}

uint8_t KeywordCode(std::string_view word) {
    return ReservedWord(word).Keyword;
}

std::string_view KeywordName(uint8_t code) {
    for (const TWordCode& e : Keywords)
        if (e.Code == code) return e.Word;
    return {};
}

uint8_t WordOperatorCode(std::string_view word) {
    return ReservedWord(word).Operator;
}

namespace {

// The sanitizers must see every token's memory come and go.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool KeepTokenBlocks = false;
#else
constexpr bool KeepTokenBlocks = true;
#endif

// The blocks of released tokens, at most MaxBlocks of them (about 2.5 MB), given back when
// the thread ends.
struct TTokenBlocks {
    static constexpr size_t MaxBlocks = 8192;
    struct TBlock {
        TBlock* Next;
    };
    TBlock* Head = nullptr;
    size_t Count = 0;
    ~TTokenBlocks();
};

thread_local TTokenBlocks tokenBlocks;
// Set once the thread's list has ended: tokens released after that (by objects of static
// duration) go straight back to the heap.
thread_local bool tokenBlocksEnded = false;

TTokenBlocks::~TTokenBlocks() {
    tokenBlocksEnded = true;
    while (Head) {
        TBlock* next = Head->Next;
        ::operator delete(Head);
        Head = next;
    }
    Count = 0;
}

} // namespace

void* TToken::operator new(size_t size) {
    if (KeepTokenBlocks && size == sizeof(TToken) && !tokenBlocksEnded) {
        TTokenBlocks& blocks = tokenBlocks;
        if (TTokenBlocks::TBlock* b = blocks.Head) {
            blocks.Head = b->Next;
            --blocks.Count;
            return b;
        }
    }
    return ::operator new(size);
}

void TToken::operator delete(void* block, size_t size) {
    if (KeepTokenBlocks && size == sizeof(TToken) && !tokenBlocksEnded) {
        TTokenBlocks& blocks = tokenBlocks;
        if (blocks.Count < TTokenBlocks::MaxBlocks) {
            auto* b = static_cast<TTokenBlocks::TBlock*>(block);
            b->Next = blocks.Head;
            blocks.Head = b;
            ++blocks.Count;
            return;
        }
    }
    ::operator delete(block);
}

// The chain is released front to back without recursion; each token releases its own
// sub-list and scope, which are one level deep.
void ReleaseChain(TToken* first) {
    while (first) {
        TToken* next = first->Next;
        delete first;
        first = next;
    }
}

TToken::~TToken() {
    ReleaseChain(std::exchange(SubList, nullptr));
}

} // namespace quorbel

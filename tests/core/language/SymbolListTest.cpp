// The symbol list: built-ins, lookups, the chains and their release.

#include <bit>
#include <cstring>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "calc/Errors.h"
#include "language/ProCalc.h"
#include "values/ValueState.h"

namespace quorbel::test {
namespace {

// Walks Next from first until a null link or max names; max keeps a broken or cyclic chain from
// looping forever.
std::vector<std::string> Names(const TToken* first, size_t max = 1000) {
    std::vector<std::string> names;
    for (const TToken* t = first; t && names.size() < max; t = t->Next)
        names.push_back(t->Name);
    return names;
}

// Comparing bit patterns makes the double check exact to the last bit.
uint64_t Bits(double x) {
    return std::bit_cast<uint64_t>(x);
}

TEST(Builtins, AreFilledInTheirOrderWithTheirValues) {
    TValueStateScope values;
    TRList list;
    // BuiltinHead is a head token; the built-ins start at its Next.
    const std::vector<std::string> head = Names(list.BuiltinHead->Next, 12);
    const std::vector<std::string> expected = {"\x1bp",    "Pi",      "e",        "NIL",
                                               "TRUE",     "FALSE",   "IPRE",     "PlotClear",
                                               "PenColor", "PenMode", "PenStyle", "PenWidth"};
    EXPECT_EQ(head, expected);
    const std::vector<std::string> all = Names(list.BuiltinHead->Next);
    // 77 built-ins in all, with ClearColor at index 41 and fsStrikeOut last.
    ASSERT_EQ(all.size(), 77u);
    EXPECT_EQ(all[41], "ClearColor");
    EXPECT_EQ(all.back(), "fsStrikeOut");

    struct TExpect {
        const char* Name;
        double Value;
    };
    // Values are compared as doubles with exact equality.
    for (const TExpect& e : {TExpect{"e", 2.718281828459045},
                             {"TRUE", 1},
                             {"FALSE", 0},
                             {"IPRE", 360},
                             {"PlotClear", 10000000},
                             {"ClearColor", 10000034},
                             {"PenMode", 10000014},
                             {"pmNotXor", 15},
                             {"bsBDiagonal", 5},
                             {"bsHorizontal", 2},
                             {"fsStrikeOut", 8}}) {
        const TToken* t = list.FindBuiltin(e.Name);
        ASSERT_NE(t, nullptr) << e.Name;
        EXPECT_EQ(t->Kind, nkReal) << e.Name; // TRUE and FALSE are not marked Boolean
        EXPECT_EQ(t->Value, e.Value) << e.Name;
    }
    // NIL carries the invalid kind rather than a real.
    EXPECT_EQ(list.FindBuiltin("NIL")->Kind, nkInvalid);

    // From IPRE on every built-in is a plain identifier.
    for (const TToken* t = list.FindBuiltin("IPRE"); t; t = t->Next) {
        // Code and Class both mark a plain identifier for IPRE and every built-in after it.
        EXPECT_EQ(t->Code, TC::Named) << t->Name;
        EXPECT_EQ(t->Class, tcNamed) << t->Name;
    }
}

TEST(Builtins, PiHoldsItsLongLiteralWithAnExactDouble) {
    // The literal has 769 characters; substr(759) is its last 10.
    EXPECT_EQ(std::strlen(PiLiteral), 769u);
    EXPECT_EQ(std::string(PiLiteral).substr(0, 16), "3.14159265358979");
    EXPECT_EQ(std::string(PiLiteral).substr(759), "1134999999");

    // Both modes at 40 digits: the double stays the same while the high-precision value appears
    // only in high precision mode.
    for (bool high : {false, true}) {
        TValueStateScope values;
        values.State().HighPrecisionMode = high;
        values.State().SetLargeDigits(40);
        TRList list;
        // The escaped symbol-font name and "Pi" are both checked.
        for (const char* name : {"\x1bp", "Pi"}) {
            const TToken* pi = list.FindBuiltin(name);
            ASSERT_NE(pi, nullptr);
            EXPECT_EQ(Bits(pi->Value), 0x400921FB54442D18u) << name;
            EXPECT_TRUE(pi->Has(nkReal));
            // In high precision the literal is read to the current precision.
            EXPECT_EQ(pi->Has(nkLarge), high) << name;
        }
    }
}

TEST(Find, SearchesTheMainChainBeforeTheBuiltins) {
    TValueStateScope values;
    TRList list;
    EXPECT_NE(list.Find("Pi"), nullptr);
    EXPECT_EQ(list.Find("pi"), nullptr); // names are case-sensitive
    const TToken* builtin = list.Find("e");
    TToken* user = list.AppendNamed("e");
    // A user "e" on the main chain shadows the built-in for Find, while FindBuiltin still returns
    // the built-in and FindMain never sees built-ins.
    EXPECT_EQ(list.Find("e"), user);
    EXPECT_EQ(list.FindBuiltin("e"), builtin);
    EXPECT_EQ(list.FindMain("Pi"), nullptr);
}

TEST(Find, KeepsFindingAcrossManyNamesAndReleases) {
    TValueStateScope values;
    TRList list;
    // Every third name, v0, v3 up to v48, is kept: 17 of 50.
    for (int i = 0; i < 50; ++i) {
        TToken* t = list.AppendNamed("v" + std::to_string(i));
        if (i % 3 == 0) t->Flags |= TF::Kept;
    }
    // A second token of a name: Find keeps answering the first.
    TToken* first = list.FindMain("v7");
    list.AppendNamed("v7");
    EXPECT_EQ(list.FindMain("v7"), first);
    // 50 names plus the duplicate v7.
    EXPECT_EQ(list.Count(), 51);

    // ReleaseTransient drops every unkept token, both v7s among them, leaving the 17 kept, and
    // FormulaTail moves to the last kept one, v48.
    list.ReleaseTransient();
    EXPECT_EQ(list.Count(), 17);
    EXPECT_EQ(list.FindMain("v7"), nullptr);
    ASSERT_NE(list.FindMain("v9"), nullptr);
    EXPECT_TRUE(list.FindMain("v9")->HasFlag(TF::Kept));
    EXPECT_EQ(list.FormulaTail->Name, "v48");
    // Appends after a release link to the right tail.
    list.AppendNamed("w");
    EXPECT_EQ(Names(list.First()).back(), "w");

    // ReleaseAll empties the main chain but leaves the built-ins.
    list.ReleaseAll();
    EXPECT_EQ(list.First(), nullptr);
    EXPECT_EQ(list.FindMain("v9"), nullptr);
    EXPECT_NE(list.Find("IPRE"), nullptr); // the built-ins stay
}

TEST(Find, ByCellsEscapesSymbolFontCharacters) {
    TValueStateScope values;
    TRList list;
    TXChar pi;
    pi.Ch = 'p';
    pi.SetFlags(XF::SymbolFont);
    // A 'p' cell in the symbol font finds the same built-in as its escaped name; a plain 'p' finds
    // nothing.
    EXPECT_EQ(list.FindCells(&pi, 1), list.FindBuiltin("\x1bp"));
    TXChar p;
    p.Ch = 'p';
    EXPECT_EQ(list.FindCells(&p, 1), nullptr);
    EXPECT_EQ(NameFromCells(&pi, 1), std::string("\x1bp"));
}

TEST(Lists, LocalListsReadTheBuiltinsOfTheirParent) {
    TValueStateScope values;
    TRList page;
    // Built this way the list does not own built-ins and shares page's BuiltinHead, so Find
    // reaches page's built-ins.
    TRList local(nullptr, &page, false);
    EXPECT_FALSE(local.OwnsBuiltins());
    EXPECT_EQ(local.Find("Pi"), page.FindBuiltin("Pi"));
    EXPECT_EQ(local.BuiltinHead, page.BuiltinHead);
}

TEST(Lists, SubListsKeepTheirOrder) {
    TToken owner;
    TToken* a = TRList::StartSubList(owner);
    a->Name = "a";
    // AppendAfter inserts right after the given token, so b, added after a, lands before c and
    // Prev links follow.
    TToken* c = TRList::AppendAfter(*a);
    c->Name = "c";
    TToken* b = TRList::AppendAfter(*a);
    b->Name = "b";
    EXPECT_EQ(Names(owner.SubList), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(c->Prev, b);
    // StartSubList on a non-empty sub-list puts the new token at the front.
    TToken* first = TRList::StartSubList(owner);
    first->Name = "0";
    EXPECT_EQ(Names(owner.SubList), (std::vector<std::string>{"0", "a", "b", "c"}));
}

// Tokens keep the memory of released ones per thread: a token may be made on one thread and
// released on another, also after the thread that made it has ended, and a token made from a
// released one's memory starts empty.
TEST(Lists, TokensOutliveTheThreadThatMadeThem) {
    TToken owner;
    std::thread making([&owner] {
        TToken* t = TRList::StartSubList(owner);
        for (int i = 0; i < 100; ++i) {
            t->Name = "t" + std::to_string(i);
            t = TRList::AppendAfter(*t);
        }
        t->Name = "last";
    });
    making.join();
    std::vector<std::string> expected;
    for (int i = 0; i < 100; ++i)
        expected.push_back("t" + std::to_string(i));
    expected.push_back("last");
    EXPECT_EQ(Names(owner.SubList), expected);

    // exchange detaches the chain before the other thread releases it, so owner.SubList is null
    // for the next StartSubList.
    std::thread releasing([&owner] { ReleaseChain(std::exchange(owner.SubList, nullptr)); });
    releasing.join();
    // Two rounds, each making tokens from released memory, which must start empty every time.
    for (int round = 0; round < 2; ++round) {
        TToken* t = TRList::StartSubList(owner);
        EXPECT_TRUE(t->Name.empty());
        EXPECT_EQ(t->Next, nullptr);
        EXPECT_EQ(t->SubList, nullptr);
        EXPECT_TRUE(t->Compiled.empty());
        t->Name = "again";
        TRList::AppendAfter(*t)->Name = "and again";
        EXPECT_EQ(Names(owner.SubList), (std::vector<std::string>{"again", "and again"}));
        ReleaseChain(std::exchange(owner.SubList, nullptr));
    }
}

TEST(ReservedNames, AreTheFunctionNamesInAnyCaseAndProgramPageCaptions) {
    struct TCase {
        const char* Name;
        bool Reserved;
    };
    TTextPageDirectory pages;
    // Only a program page caption is reserved: Stats is, the data sheet's Sheet is not.
    pages.Add("Stats", TPageKind::Program, "program stats");
    pages.Add("Sheet", TPageKind::DataSheet, "");
    for (const TCase& c : {TCase{"Sin", true},
                           {"log10", true},
                           {"TRUNC", true},
                           {"ld", true},
                           {"Sine", false},
                           {"sqrt", false},
                           {"Stats", true},
                           {"Sheet", false},
                           {"", false}})
        EXPECT_EQ(IsReservedName(c.Name, &pages), c.Reserved) << c.Name;
    // Without a page directory a caption is not reserved.
    EXPECT_FALSE(IsReservedName("Stats"));
}

TEST(Keywords, MatchWithoutRegardToCase) {
    // Keywords match in any case; "str" is a built-in function, not a keyword, and "ends" does not
    // match by its prefix.
    EXPECT_EQ(KeywordCode("WHILE"), KW::While);
    EXPECT_EQ(KeywordCode("ElseIf"), KW::ElseIf);
    EXPECT_EQ(KeywordCode("str"), 0); // the built-in function
    EXPECT_EQ(KeywordCode("ends"), 0);
    // Word operators also match in any case: "MOD" gives TC::Mod and "addin" gives fnAddin.
    EXPECT_EQ(WordOperatorCode("MOD"), TC::Mod);
    EXPECT_EQ(WordOperatorCode("addin"), fnAddin);
}

} // namespace
} // namespace quorbel::test

// Arbitrary input never crashes the compiler, and whatever compiles is well formed: every
// expression leaves one value, every statement leaves none, and every jump lands inside its
// body. Generated and mutated sentences stand in for a fuzzer (run under the sanitizers).

#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "calc/Errors.h"
#include "language/ProCalc.h"
#include "recognition/Scanner.h"
#include "values/ValueState.h"

namespace quorbel::test {
namespace {

// The values code leaves on the stack, or a text saying what is wrong with it.
std::string CheckCode(const TCode& code, bool statements) {
    // depth counts the values the instructions so far leave on the stack, as this checker models
    // each operation; frames holds the depth at each open field so that its end can be matched.
    int depth = 0;
    std::vector<int> frames;
    for (size_t k = 0; k < code.size(); ++k) {
        const TInstr& i = code[k];
        // Define, Next, Display and Input take one extra value only when flagged Value, so the
        // flag is used as 0 or 1 and subtracted directly.
        const bool value = (i.Flags & IF::Value) != 0;
        if (!i.Tok) return "entry " + std::to_string(k) + " has no token";
        switch (i.Op) {
        case TOp::Lit:
        case TOp::Load:
            ++depth;
            break;
        case TOp::Index:
        case TOp::Binary:
        case TOp::Elem:
        case TOp::ElemSub:
        case TOp::Result:
        case TOp::JumpFalse:
        case TOp::Pop:
        case TOp::MenuItem:
        case TOp::Menu:
            --depth;
            break;
        // A call takes Count arguments and leaves one result: with Count 3 the depth falls by 2,
        // with Count 0 it rises by 1.
        case TOp::Call:
            depth += 1 - i.Count;
            break;
        case TOp::Member:
            // A member read leaves one value; a member call, flagged Call, is counted like Call.
            depth += i.Flags & IF::Call ? 1 - i.Count : 1;
            break;
        case TOp::ElemRange:
            // A range like "1 .. 3" is counted as taking two values, three when flagged Step.
            depth -= i.Flags & IF::Step ? 3 : 2;
            break;
        case TOp::FieldBegin:
            // The field's elements must be consumed by Elem or ElemRange, so at FieldEnd the depth
            // must be back where FieldBegin left it.
            frames.push_back(depth);
            break;
        case TOp::FieldEnd:
            if (frames.empty() || frames.back() != depth) return "unbalanced field";
            frames.pop_back();
            // The finished field itself is the one value a field leaves.
            ++depth;
            break;
        case TOp::Define:
        case TOp::Next:
            depth -= value;
            break;
        case TOp::Let:
            // An indexed let such as "let y[2] = e" with Count 1 takes the value and one index,
            // two in all.
            depth -= i.Flags & IF::Indexed ? 1 + i.Count : 1;
            break;
        case TOp::Display:
        case TOp::Input:
            depth -= 1 + value;
            break;
        case TOp::Stmt:
            // A statement must start on an empty stack; a value left by the statement before would
            // show up here.
            if (depth != 0)
                return "statement " + std::to_string(k) + " starts at depth " +
                       std::to_string(depth);
            break;
        default:
            break;
        }
        // Checked after every entry, so the first instruction that uses a value nobody produced is
        // the one reported.
        if (depth < 0) return "entry " + std::to_string(k) + " takes a missing value";
        // A jump may target code.size(), the end of the body, but nothing past it or below zero.
        if ((i.Op == TOp::Jump || i.Op == TOp::JumpFalse) &&
            (i.Arg < 0 || size_t(i.Arg) > code.size()))
            return "jump out of the body at " + std::to_string(k);
    }
    if (!frames.empty()) return "open field";
    // Statement bodies must end empty, expressions with exactly one value.
    if (depth != (statements ? 0 : 1)) return "ends at depth " + std::to_string(depth);
    return "ok";
}

// Sentences of the language from a small grammar: valid by construction, so they must
// compile; with one word dropped or replaced they must fail cleanly or compile well formed.
class TGenerator {
public:
    // A fixed seed makes every run generate the same sentences, so a failure can be reproduced.
    explicit TGenerator(uint32_t seed) : random_(seed) {}

    // Gives 0 to n - 1; n must be positive.
    int Pick(int n) { return int(random_() % uint32_t(n)); }

    /* e -> primary { op [ "-" ] primary } */
    void Expression(std::vector<std::string>& out, int depth) {
        // One draw in three starts the expression with a minus.
        if (Pick(3) == 0) out.push_back("-");
        Primary(out, depth);
        // The worksheet knows no comparisons and no "&".
        static const char* const ops[] = {"+", "-", "*", "/", "^", "mod", "==", "<", "&"};
        for (int n = Pick(3); n > 0; --n) {
            // Formulas draw only the first six operators, leaving out "==", "<" and "&".
            out.push_back(ops[Pick(Program ? int(std::size(ops)) : 6)]);
            if (Pick(4) == 0) out.push_back("-");
            Primary(out, depth);
        }
    }

    // program is false for worksheet formulas: their names and calls differ.
    bool Program = true;

private:
    void Primary(std::vector<std::string>& out, int depth) {
        // Past depth 3 only the first three choices, which never recurse, can be drawn, so nesting
        // stops; otherwise all nine, the default being 8.
        const int choice = depth > 3 ? Pick(3) : Pick(9);
        switch (choice) {
        case 0:
            out.push_back(std::to_string(Pick(100)));
            return;
        case 1:
            out.push_back(Program ? "x" : "y");
            return;
        case 2:
            out.push_back(Program ? "a" : "IPRE");
            return;
        case 3:
            out.push_back("(");
            Expression(out, depth + 1);
            out.push_back(")");
            return;
        case 4:
            out.push_back("sin");
            out.push_back("(");
            Expression(out, depth + 1);
            out.push_back(")");
            return;
        case 5: // a field of primaries and a range
            // The field mixes a literal, a name, a parenthesized number and the range "1 .. 3".
            out.insert(out.end(), {"[", "1", ",", Program ? "y" : "x", ",", "(", "2", ")"});
            out.insert(out.end(), {",", "1", "..", "3", "]"});
            return;
        case 6:
            out.push_back(Program ? "x" : "y");
            out.push_back("[");
            out.push_back(std::to_string(1 + Pick(3)));
            out.push_back("]");
            return;
        case 7:
            if (Program) {
                out.insert(out.end(), {"f", "("});
            } else {
                // Formula calls put the definition sign before the name, as the formula test's
                // prelude defines g.
                out.insert(out.end(), {"\xA6", "g", "("});
            }
            Expression(out, depth + 1);
            out.push_back(")");
            return;
        default:
            // Member read of k, which page m defines in both tests.
            out.insert(out.end(), {"m", ".", Program ? "k" : "k"});
            return;
        }
    }

    std::mt19937 random_;
};

// A function body of random statements.
void Statements(TGenerator& g, std::vector<std::string>& out, int depth) {
    // One to four statements per body; past nesting depth 2 only the simple kinds 0 to 3 are
    // drawn, so if and while stop nesting.
    for (int n = 1 + g.Pick(4); n > 0; --n) {
        switch (depth > 2 ? g.Pick(4) : g.Pick(8)) {
        case 0:
            out.insert(out.end(), {"let", "x", "="});
            g.Expression(out, 0);
            break;
        case 1:
            out.insert(out.end(), {"result", "="});
            g.Expression(out, 0);
            break;
        case 2:
            // Calls f of module m, which the first test adds as a second program page.
            out.insert(out.end(), {"call", "m", ".", "f", "("});
            g.Expression(out, 0);
            out.push_back(")");
            break;
        case 3:
            out.insert(out.end(), {"display"});
            g.Expression(out, 0);
            // display is followed by a format string after its value.
            out.insert(out.end(), {",", "\"fmt\""});
            break;
        case 4:
            out.push_back("if");
            g.Expression(out, 0);
            out.insert(out.end(), {"then", "\n"});
            Statements(g, out, depth + 1);
            if (g.Pick(2)) {
                out.push_back("elseif");
                g.Expression(out, 0);
                out.insert(out.end(), {"then", "\n"});
                Statements(g, out, depth + 1);
            }
            if (g.Pick(2)) {
                out.insert(out.end(), {"else", "\n"});
                Statements(g, out, depth + 1);
            }
            out.push_back("end");
            break;
        case 5:
            out.push_back("while");
            g.Expression(out, 0);
            out.insert(out.end(), {"do", "\n"});
            Statements(g, out, depth + 1);
            out.push_back("end");
            break;
        case 6:
            // Indexed assignment into y, which the prelude defines as a three-element field.
            out.insert(out.end(), {"let", "y", "[", "2", "]", "="});
            g.Expression(out, 0);
            break;
        default:
            // Three statements in one draw, each on its own line; the last line break comes from
            // below.
            out.insert(out.end(), {"next", "y", "=", "1", "\n", "trace", "x", "\n", "break"});
            break;
        }
        // Each statement ends with a "\n" word, which the text builder keeps as a line break.
        out.push_back("\n");
    }
}

// One word dropped, or replaced by another word of the sentence.
void Mutate(TGenerator& g, std::vector<std::string>& words) {
    // Statements always yields at least one word, so words is never empty here and Pick never gets
    // zero.
    const size_t at = size_t(g.Pick(int(words.size())));
    // Half the mutants drop a word, half copy another word over it; copying a word onto itself
    // leaves the sentence unchanged.
    if (g.Pick(2))
        words.erase(words.begin() + std::ptrdiff_t(at));
    else
        words[at] = words[size_t(g.Pick(int(words.size())))];
}

TEST(Robustness, GeneratedProgramsCompileAndMutantsFailCleanly) {
    // 800 rounds; odd rounds are mutated, even rounds must compile.
    TGenerator g(20240611);
    for (int round = 0; round < 800; ++round) {
        std::vector<std::string> words;
        Statements(g, words, 0);
        const bool mutant = round % 2 == 1;
        if (mutant) Mutate(g, words);
        // The prelude defines x and y so the generated names resolve; the words become the body of
        // f(a), whose parameter a the generator uses.
        std::string text = "program p\ndefine x\ndefine y = [1, 2, 3]\nfunction f(a)\n";
        for (const std::string& w : words)
            text += w == "\n" ? w : w + ' ';
        text += "\nend\n";

        // Fresh error, value and language states each round, so no error or symbol carries over
        // into the next round.
        TErrorsScope errors;
        TValueStateScope values;
        TLanguageStateScope language;
        TTextPageDirectory pages;
        pages.Add("p", TPageKind::Program, text);
        // Page m supplies k and f(a) for the generated member reads and calls.
        pages.Add("m", TPageKind::Program, "program m\ndefine k = 1\nfunction f(a)\nend\n");
        TCompiler compiler(language.State(), &pages);
        // ConvertPages runs first; && skips ParsePrograms when conversion fails.
        const bool ok = compiler.ConvertPages() && compiler.ParsePrograms();
        // A failed compile must leave an error pending and a successful one must leave none.
        ASSERT_EQ(ok, !errors.Get().ErrorPending()) << text;
        if (!mutant) {
            ASSERT_TRUE(ok) << text << "error " << errors.Get().Pending().Code << " at "
                            << errors.Get().Pending().Col;
        }
        if (!ok) continue;
        // Every compiled token of every module is checked; t->Statements chooses between the
        // statement and the expression balance.
        for (const auto& m : language.State().Modules)
            for (const TToken* t = m->List->First(); t; t = t->Next) {
                if (!t->Compiled.empty()) {
                    ASSERT_EQ(CheckCode(t->Compiled, t->Statements), "ok") << text;
                }
            }
    }
}

// A stream as the scanner writes it: ";" before every token, "\xA6" the definition sign,
// ":" the formula separator.
TXString Stream(const std::vector<std::string>& words) {
    // Each word gets its own ";" separator cell before it.
    TXString stream;
    for (const std::string& w : words) {
        TXChar sep;
        sep.Ch = ';';
        stream.push_back(sep);
        TXChar c;
        // The definition sign and ".." each become a single cell: the sign flagged SymbolFont,
        // ".." written as code 0xBC with no flags.
        if (w == "\xA6" || w == "..") {
            c.Ch = w == ".." ? 0xBC : 0xA6;
            c.SetFlags(w == ".." ? 0 : XF::SymbolFont);
            stream.push_back(c);
            continue;
        }
        for (char ch : w) {
            c.Ch = uint8_t(ch);
            // Only the cells of a ":" word carry BlockStart; the flags are set again for every
            // character because c is reused.
            c.SetFlags(w == ":" ? XF::BlockStart : 0);
            stream.push_back(c);
        }
    }
    return stream;
}

TEST(Robustness, GeneratedFormulasCompileAndMutantsFailCleanly) {
    // Program false switches the generator to worksheet names, calls and the six worksheet
    // operators.
    TGenerator g(7);
    g.Program = false;
    for (int round = 0; round < 800; ++round) {
        // Worksheet formulas: g(t) defined as t * 2, then "x =", later "y =" a field and "@1 =",
        // each followed by a generated expression, the last also by a closing "=".
        std::vector<std::string> words = {":", "g", "=", "\xA6", "(", "t", ")",
                                          "=", "t", "*", "2",    ":", "x", "="};
        g.Expression(words, 0);
        words.insert(words.end(), {":", "y", "=", "[", "1", ",", "2", "]", ":", "@1", "="});
        g.Expression(words, 0);
        words.push_back("=");
        const bool mutant = round % 2 == 1;
        if (mutant) Mutate(g, words);

        TErrorsScope errors;
        TValueStateScope values;
        TLanguageStateScope language;
        TTextPageDirectory pages;
        // Here m holds only k, with no functions.
        pages.Add("m", TPageKind::Program, "program m\ndefine k = 1\n");
        TCompiler compiler(language.State(), &pages);
        // The program pages must compile before the worksheet, whose formulas read m.k.
        ASSERT_TRUE(compiler.ConvertPages() && compiler.ParsePrograms());
        const TXString stream = Stream(words);
        const bool ok = compiler.ParseWorksheet(stream.data(), int(stream.size()));
        // Same rule as for programs: failure exactly when an error is pending.
        ASSERT_EQ(ok, !errors.Get().ErrorPending());
        if (!mutant) {
            ASSERT_TRUE(ok) << DumpTokenStream(stream.data(), int(stream.size())) << "error "
                            << errors.Get().Pending().Code;
        }
        if (!ok) continue;
        // Worksheet formulas compile onto the global list and are each checked as an expression.
        for (const TToken* t = language.State().Global.First(); t; t = t->Next)
            ASSERT_EQ(CheckCode(t->Compiled, false), "ok") << t->Name;
    }
}

} // namespace
} // namespace quorbel::test

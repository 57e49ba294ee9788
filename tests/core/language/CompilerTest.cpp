// What the compile leaves behind beyond the dump: where references point, what survives a
// calculation, how a second calculation compiles, the cell form of program text, and how an
// error in a page is reported.

#include <string>

#include <gtest/gtest.h>

#include "LanguageFixture.h"

namespace quorbel::test {
namespace {

// The first instruction of code that matches op, or null.
const TInstr* FindOp(const TCode& code, TOp op, size_t skip = 0) {
    for (const TInstr& i : code)
        if (i.Op == op && skip-- == 0) return &i;
    return nullptr;
}

// The page declares its own e, the function f with parameter x, and y only after f, so the checks
// below show which token each name was linked to regardless of where it is declared.
TEST(Linking, WorksheetNamesPointAtTheirDeclarations) {
    TCompileRun run;
    ASSERT_TRUE(run.Load("t=e\ne=3\nu=π\nf=ƒ(x)=x+y\ny=2\nv=ƒf(1)=\n"));
    ASSERT_TRUE(run.Compile()) << run.ErrorText();
    TRList& global = run.State().Global;

    // A user "e" hides the built-in wherever it is written on the page.
    const TInstr* e = FindOp(global.FindMain("t")->Compiled, TOp::Load);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->Tok->Target, global.FindMain("e"));
    // u has no page declaration of its own, so its Load is expected to reach the built-in token
    // that FindBuiltin returns.
    EXPECT_EQ(FindOp(global.FindMain("u")->Compiled, TOp::Load)->Tok->Target,
              global.FindBuiltin("\x1bp"));

    // A function's parameter is its own; other names are the page's.
    TToken* f = global.FindMain("f");
    ASSERT_TRUE(f->IsFunction());
    EXPECT_EQ(f->ParamCount, 1);
    // x+y compiles to two Loads in reading order, so skip 0 is x, which belongs to f's own scope,
    // and skip 1 is y, which belongs to the global list although y is declared after f.
    EXPECT_EQ(FindOp(f->Compiled, TOp::Load, 0)->Tok->Target, f->Scope->FindMain("x"));
    EXPECT_EQ(FindOp(f->Compiled, TOp::Load, 1)->Tok->Target, global.FindMain("y"));

    const TInstr* call = FindOp(global.FindMain("v")->Compiled, TOp::Call);
    ASSERT_NE(call, nullptr);
    EXPECT_EQ(call->Tok->Target, f);
    // The call carries exactly the Spread flag and one argument.
    EXPECT_EQ(call->Flags, IF::Spread);
    EXPECT_EQ(call->Count, 1);
}

TEST(Linking, ForwardCallsReachTheBodyAndModulesTheirMembers) {
    TCompileRun run;
    // The settings page turns Long Term on; half is declared forward before twice calls it and
    // gets its body only later.
    ASSERT_TRUE(run.Load("a=m.twice(2)=\n@@ settings\nLong Term = on\n@@ program m\n"
                         "program m\nforward half\nfunction twice(x)\n  result = half(x) * 4\n"
                         "end\nfunction half(x)\n  result = x / 2\nend\n"));
    ASSERT_TRUE(run.Compile()) << run.ErrorText();
    TRList& m = *run.State().FindModule("m")->List;
    TToken* forward = m.FindMain("half");
    // The name found for half is the forward token itself; the body with its one parameter hangs
    // from it as Partner.
    ASSERT_EQ(forward->Code, TC::Forward);
    ASSERT_NE(forward->Partner, nullptr);
    EXPECT_EQ(forward->Partner->ParamCount, 1);

    // The call inside twice goes straight to the body, not to the forward token, so nothing has to
    // be looked up again at run time.
    const TInstr* call = FindOp(m.FindMain("twice")->Compiled, TOp::Call);
    EXPECT_EQ(call->Tok->Target, forward->Partner);

    // The worksheet reaches twice through a Member instruction flagged as a call, with the
    // module's page at index 0.
    const TInstr* member = FindOp(run.State().Global.FindMain("a")->Compiled, TOp::Member);
    ASSERT_NE(member, nullptr);
    EXPECT_EQ(member->Tok->Target, m.FindMain("twice"));
    EXPECT_EQ(member->Tok->PageIndex, 0);
    EXPECT_EQ(member->Flags, IF::Call);
}

TEST(Linking, AForwardWithoutBodyIsLeftForTheCallToReport) {
    TCompileRun run;
    ASSERT_TRUE(run.Load("@@ program m\nprogram m\nforward g\nfunction f()\n"
                         "  result = g(1, 2)\nend\n"));
    ASSERT_TRUE(run.Compile()) << run.ErrorText();
    TRList& m = *run.State().FindModule("m")->List;
    // With no body to hand over, the call keeps the forward token g as its target, and the compile
    // still succeeds.
    EXPECT_EQ(FindOp(m.FindMain("f")->Compiled, TOp::Call)->Tok->Target, m.FindMain("g"));
}

TEST(Linking, PagesOfOtherKindsAreReachedByName) {
    TCompileRun run;
    // The data sheet and the script page are added after loading; the one added first is expected
    // at page index 0 and the other at 1.
    ASSERT_TRUE(run.Load("y=data+1\nz=php.f(1)\n@@ settings\nLong Term = on\n"));
    run.Pages.Add("data", TPageKind::DataSheet, "1;2;3");
    run.Pages.Add("php", TPageKind::Php, "<?php ?>");
    ASSERT_TRUE(run.Compile()) << run.ErrorText();
    TRList& global = run.State().Global;
    const TInstr* load = FindOp(global.FindMain("y")->Compiled, TOp::Load);
    // A name of a data sheet links to no token; only the page index tells the evaluator where to
    // read.
    EXPECT_EQ(load->Tok->Target, nullptr);
    EXPECT_EQ(load->Tok->PageIndex, 0);
    const TInstr* member = FindOp(global.FindMain("z")->Compiled, TOp::Member);
    EXPECT_EQ(member->Tok->PageIndex, 1);
    // PageIndex 1 is the script page, added second.
    EXPECT_EQ(member->Tok->Target, nullptr); // the script answers when it is called

    TCompileRun bare;
    ASSERT_TRUE(bare.Load("w=php+1\n@@ settings\nLong Term = on\n"));
    // The same name on a script page with empty text makes the compile fail, with the report
    // below.
    bare.Pages.Add("php", TPageKind::Php, "");
    EXPECT_FALSE(bare.Compile());
    EXPECT_EQ(bare.ErrorText(), "199 at 2,0");
}

TEST(Lifecycle, ASecondCalculationCompilesThePagesAgain) {
    TCompileRun run;
    ASSERT_TRUE(run.Load("x=m.k+1=\n@@ settings\nLong Term = on\n@@ program m\n"
                         "program m\ndefine k = 41\n"));
    ASSERT_TRUE(run.Compile()) << run.ErrorText();
    // Only a raw pointer to the module's list is kept, so the checks after recompiling can compare
    // its identity.
    const TRList* list = run.State().FindModule("m")->List.get();
    // Releasing the transient tokens empties the global list completely, while the module's
    // declared k survives.
    run.State().Global.ReleaseTransient();
    EXPECT_EQ(run.State().Global.First(), nullptr);
    // Declared variables stay for the boxes and the debugger until the page is read again.
    ASSERT_NE(list->FindMain("k"), nullptr);
    EXPECT_TRUE(list->FindMain("k")->HasFlag(TF::Kept));

    ASSERT_TRUE(run.Compile()) << run.ErrorText();
    // The second compile reuses the same list object and does not declare k a second time: one
    // token, still the one x's member points at.
    EXPECT_EQ(run.State().FindModule("m")->List.get(), list);
    EXPECT_EQ(list->Count(), 1);
    EXPECT_EQ(FindOp(run.State().Global.FindMain("x")->Compiled, TOp::Member)->Tok->Target,
              list->FindMain("k"));
}

TEST(Lifecycle, AFormulaDefinesADeclaredVariableThatKeepsItsValue) {
    TCompileRun run;
    ASSERT_TRUE(run.Load("s=t-1\nt=6\n"));
    // The global list starts empty, so the slider token added next is its only entry.
    run.State().Global.ReleaseAll();
    // What the slider boxes do before the pages are parsed.
    TToken* slider = run.State().Global.AppendNamed("s");
    slider->Class = tcVariable;
    slider->Flags |= TF::Kept;
    // Routing and scanning run by hand, without Compile, so the token made beforehand is still
    // there when ParsePages reads the scanner's items.
    ASSERT_TRUE(run.Router.RouteAll() && run.Scanner.ScanPage());
    ASSERT_TRUE(TCompiler(run.State(), &run.Pages)
                    .ParsePages(run.Scanner.Items().data(), run.Scanner.Count()))
        << run.ErrorText();
    // Parsing the formula s=t-1 fills the existing token instead of adding a second s.
    EXPECT_EQ(run.State().Global.FindMain("s"), slider);
    EXPECT_FALSE(slider->Compiled.empty());
    // 5 stands for a value the user set; after release it must remain while the compiled code is
    // dropped.
    slider->SetReal(5);
    run.State().Global.ReleaseTransient();
    EXPECT_EQ(run.State().Global.First(), slider);
    EXPECT_EQ(run.State().Global.Count(), 1);
    // Its value stays; its expression, which could name released formulas, does not.
    EXPECT_EQ(slider->Value, 5);
    EXPECT_TRUE(slider->Compiled.empty());
    EXPECT_EQ(slider->SubList, nullptr);
}

TEST(Lifecycle, RegisteredBlocksMarkTheirFormulas) {
    TCompileRun run;
    ASSERT_TRUE(run.Load("a=1\nb=2\n"));
    // With block lists on, the one registered block is expected to mark b but leave a unmarked.
    run.Page->BlockListOn = true;
    run.Router.BlockList.push_back({0, 1, 2, 1});
    ASSERT_TRUE(run.Compile()) << run.ErrorText();
    EXPECT_FALSE(run.State().Global.FindMain("a")->HasFlag(TF::BlockList));
    EXPECT_TRUE(run.State().Global.FindMain("b")->HasFlag(TF::BlockList));
}

TEST(Reports, AProgramPageErrorNamesThePageAndTheLine) {
    TCompileRun run;
    // The page is headed "Stats" but declares "program stats"; the report uses the heading's
    // spelling.
    ASSERT_TRUE(run.Load("@@ program Stats\nprogram stats\n\nfunction f()\n  let q = 1\nend\n"));
    EXPECT_FALSE(run.Compile());
    EXPECT_EQ(run.ErrorsScope.Get().ErrorReport(),
              "Error in Stats(4): Undeclared identifier found");
    const TError e = run.ErrorsScope.Get().Pending();
    EXPECT_EQ(e.Col, 35); // the character position of "q", counted from 1
}

TEST(Reports, AWorksheetErrorAfterTheProgramsIsAWorksheetError) {
    TCompileRun run;
    ASSERT_TRUE(run.Load("y=q\n@@ program m\nprogram m\n"));
    EXPECT_FALSE(run.Compile());
    // An error in the worksheet has no editor, so the report carries no page name and line.
    EXPECT_EQ(run.ErrorsScope.Get().Pending().Editor, nullptr);
    EXPECT_EQ(run.ErrorsScope.Get().ErrorReport(), "Error : Unknown identifier or symbol");
}

TEST(Texts, ProgramTextReadsInTheCellCodePage) {
    TCompileRun run;
    ASSERT_TRUE(run.Load("@@ program m\nprogram m\ndefine s = \"Größe\"\n"));
    ASSERT_TRUE(run.Compile()) << run.ErrorText();
    const TToken* s = run.State().FindModule("m")->List->FindMain("s");
    // The literal is split so that the hex escape does not take in the following "e"; the expected
    // text has one byte for each of the five characters.
    EXPECT_EQ(s->Compiled[0].Tok->GetText(), "Gr\xF6\xDF"
                                             "e");

    // Positions count characters, not UTF-8 bytes.
    TCompileRun bad;
    ASSERT_TRUE(bad.Load("@@ program m\nprogram m\ndefine s = \"é\" ?\n"));
    EXPECT_FALSE(bad.Compile());
    // In "define s = "é" ?" the ? is character 26 of the page text when é counts as one; counting
    // its two UTF-8 bytes would give 27.
    EXPECT_EQ(bad.ErrorsScope.Get().Pending().Col, 26);
}

TEST(Texts, HighPrecisionLiteralsAreReadAsHighPrecisionNumbers) {
    TCompileRun run;
    ASSERT_TRUE(run.Load("x=0.1\n@@ settings\nHigh Precision = on\n"));
    ASSERT_TRUE(run.Compile()) << run.ErrorText();
    // With High Precision on, even the plain literal 0.1 is read as a large number.
    EXPECT_TRUE(run.State().Global.FindMain("x")->Compiled[0].Tok->Has(nkLarge));
}

// The cell form, one mark per cell: | token start, <kw:N> keyword, <rel:N> relational
// operator, <eol>, <row> row separator, <range>; text characters in lower case brackets.
std::string CellForm(std::string_view text) {
    TXString cells;
    // A failed conversion returns a text no case expects, so it shows up as a mismatch.
    if (!ConvertProgramText(text, cells)) return "error";
    std::string out;
    for (const TXChar& c : cells) {
        const uint32_t f = c.Flags();
        // Every cell must carry the FromText flag.
        EXPECT_TRUE(f & XF::FromText);
        // The checks run in this order and each cell gives exactly one mark, so a token start is
        // marked "|" before its flags are looked at.
        if (ItemCode(c) == ';')
            out += '|';
        else if (f & PT::Keyword)
            out += "<kw:" + std::to_string(c.Ch) + ">";
        else if (f & PT::Relational)
            out += "<rel:" + std::to_string(c.Ch) + ">";
        else if (f & PT::EndOfLine)
            out += "<eol>";
        else if (ItemCode(c) == 1068)
            out += "<row>";
        else if (c.Ch == 0xBC)
            out += "<range>";
        else
            out += char(c.Ch);
    }
    return out;
}

TEST(CellForm, MarksKeywordsOperatorsAndStatementEnds) {
    TErrorsScope errors;
    struct TCase {
        const char* Text;
        const char* Cells;
    };
    // The table shows the conversion rules: keywords, case-insensitive number prefixes turned to
    // decimal text, a ":" between statements becoming a statement end but staying inside brackets,
    // comments and blank lines dropped, "<>" and "#" the same operator, and "_" on its own a
    // separate token.
    for (const TCase& c : {
             TCase{"IF a>=b THEN", "|<kw:27>|a|<rel:26>|b|<kw:56>"},
             {"let x = 1 : let y = 2", "|<kw:35>|x|=|1|<eol>|<kw:35>|y|=|2"},
             {"x[1..5:2; 3]", "|x|[|1|<range>|5|:|2|<row>|3|]"},
             {"a <> b # c == d", "|a|<rel:41>|b|<rel:41>|c|<rel:21>|d"},
             {"\n\n a // note\n\n(* two\nlines *) b\nrem c\nd", "|a|<eol>|b|<eol>|d"},
             {"uses x, y\nz", "|<kw:60>|<eol>|z"},
             {"$ff+.5*x.5", "|255|+|0.5|*|x|.|5"},
             {"$BIN101+$oct17*$Bin0", "|5|+|15|*|0"},
             {"\"a;b\"", "|\"a;b"},
             {"_x _ y", "|_x|_|y"},
         })
        EXPECT_EQ(CellForm(c.Text), c.Cells) << c.Text;

    TXString cells;
    ASSERT_TRUE(ConvertProgramText("ab\n cd", cells));
    EXPECT_EQ(cells[1].SourcePos(), 1u);
    EXPECT_EQ(cells[2].SourcePos(), 2u);
    // "ab\n cd" has six characters; the last cell is expected at position 6, the length of the
    // text.
    EXPECT_EQ(cells.back().SourcePos(), 6u);
}

TEST(Lines, CountFromOne) {
    EXPECT_EQ(LineOfPosition("ab\ncd\n", 0), 1);
    EXPECT_EQ(LineOfPosition("ab\ncd\n", 3), 1); // the line end belongs to its line
    EXPECT_EQ(LineOfPosition("ab\ncd\n", 4), 2);
    // A position past the end falls on the line after the final line end, here 3.
    EXPECT_EQ(LineOfPosition("ab\ncd\n", 99), 3);
}

} // namespace
} // namespace quorbel::test

#pragma once
// The program language: symbol lists, the compiler of program pages and of the worksheet's
// token stream, and the compiled form the calculation thread evaluates.
//
// A calculation compiles in three steps (TCompiler, or ParsePages for all of them):
//   ConvertPages    the text of every program page becomes cells (ConvertProgramText);
//   ParsePrograms   every program page is parsed into its module's list, then references
//                   between modules are linked;
//   ParseWorksheet  the token stream of the page (TScanner) is parsed into the global list,
//                   then its names are linked.
// The driver declares the slider variables between the first two steps. Before it compiles
// it releases the global list (ReleaseAll); the compiler releases each module list itself
// before it parses the page again. Every failure is recorded in the pending-error record
// with its position and the compile stops: program pages are named as the error source, so
// their errors report as "Error in PAGE(LINE): ...".
//
// docs/program-language.md describes the language, the cell form of program text, the
// compiled form and its dump.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "language/PageDirectory.h"
#include "language/SymbolList.h"
#include "language/Tokens.h"
#include "worksheet/Edit.h"

namespace quorbel {

// Flags of program text cells (the low flag byte, so that ItemCode tells them apart). Every
// cell also carries XF::FromText, and bytes 4-7 its character position.
namespace PT {
constexpr uint32_t Keyword = 0x10;    // Ch is a keyword code
constexpr uint32_t Relational = 0x20; // Ch is a relational operator code
constexpr uint32_t EndOfLine = 0x40;  // a line end or a ":" outside square brackets
constexpr uint32_t TextChar = 0x80;   // a character of a text literal
} // namespace PT

// A page as the compiler knows it; for a program page also its module list.
struct TModule {
    std::string Name; // the page caption, by which formulas and pages reach the module
    TPageKind Kind = TPageKind::Program;
    int PageIndex = -1;
    IErrorEditor* Editor = nullptr;
    std::string Text;                // Windows-1252
    std::vector<int32_t> LineStarts; // character positions (from 1) where lines start
    TXString Cells;                  // the text in cell form
    std::unique_ptr<TRList> List;    // program pages: the module's symbols
    std::string ProgramName;         // the name after "program"

    // The line (from 1) of a character position (from 1).
    int Line(int position) const;
};

// The process-wide state of the language: the global list with the built-ins and the
// modules of the last compile. Tests install a fresh one with TLanguageStateScope.
class TLanguageState {
public:
    TLanguageState();
    TLanguageState(const TLanguageState&) = delete;
    TLanguageState& operator=(const TLanguageState&) = delete;

    TRList Global;
    std::vector<std::unique_ptr<TModule>> Modules;

    TModule* FindModule(std::string_view name) const;
};

TLanguageState& LanguageState();

class TLanguageStateScope {
public:
    TLanguageStateScope();
    ~TLanguageStateScope();
    TLanguageStateScope(const TLanguageStateScope&) = delete;
    TLanguageStateScope& operator=(const TLanguageStateScope&) = delete;
    TLanguageState& State() { return *own_; }

private:
    std::unique_ptr<TLanguageState> own_;
    TLanguageState* previous_;
};

// Program text to cells: one cell per character of names, numbers and texts, a keyword cell
// per keyword, a relational cell per comparison operator, an end-of-line cell per statement
// end, a ";" cell before every token. Comments, "rem" lines and the rest of a "uses" line
// are dropped. Errors 101, 102, 139, 143, 213 at their character position (line in Row).
bool ConvertProgramText(std::string_view text, TXString& cells);

class TCompiler {
public:
    // pages may be null: then there are no program pages and no modules.
    TCompiler(TLanguageState& state, IPageDirectory* pages);
    ~TCompiler();
    TCompiler(const TCompiler&) = delete;
    TCompiler& operator=(const TCompiler&) = delete;

    bool ConvertPages();
    bool ParsePrograms();
    bool ParseWorksheet(const TXChar* items, int count);
    // The three steps in order.
    bool ParsePages(const TXChar* items, int count);

private:
    TLanguageState& state_;
    IPageDirectory* pages_;
};

// ParsePages on the current language state.
bool ParsePages(IPageDirectory* pages, const TXChar* items, int count);

// Readable dumps of the compiled form for golden tests, bug reports and the debugger.
// A symbol list: one line per main token (name, kind, flags, position, compiled code), a
// function's statements one per line below it.
std::string DumpSymbolList(const TRList& list);
// The global list and every module of a state.
std::string DumpLanguageState(const TLanguageState& state);
// Compiled code in postfix, one entry after the other.
std::string DumpCode(const TCode& code);
// A symbol's name as UTF-8: Windows-1252, a Symbol-font character after NameEscape as itself.
std::string NameToUtf8(std::string_view name);

} // namespace quorbel

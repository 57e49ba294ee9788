#pragma once
// The parser behind TCompiler (not part of the language's interface): both cell forms are cut
// into lexical tokens (TLex) first, then one recursive-descent parser reads worksheet
// formulas and program statements and writes tokens and compiled code.

#include <string>
#include <vector>

#include "language/ProCalc.h"

namespace quorbel {

// Codes of the errors the compiler records.
namespace PE {
constexpr uint16_t UnknownSymbol = 102;
constexpr uint16_t OperatorHere = 103;
constexpr uint16_t OperatorExpected = 105;
constexpr uint16_t Syntax = 110;
constexpr uint16_t IllegalAssignment = 112;
constexpr uint16_t OpenBracket = 119;
constexpr uint16_t DoubleDefined = 124;
constexpr uint16_t FunctionExpected = 128;
constexpr uint16_t EqualExpected = 141;
constexpr uint16_t MemberName = 149;
constexpr uint16_t LessHere = 151;
constexpr uint16_t GreaterHere = 152;
constexpr uint16_t NotHere = 158;
constexpr uint16_t RangeHere = 160;
constexpr uint16_t CommaHere = 161;
constexpr uint16_t SymbolHere = 162;
constexpr uint16_t BracketExpected = 176;
constexpr uint16_t EmptyField = 180;
constexpr uint16_t SemicolonHere = 184;
constexpr uint16_t FieldInField = 194;
constexpr uint16_t ModuleWithoutDot = 199;
constexpr uint16_t RangeExpression = 201;
constexpr uint16_t MissingSquare = 202;
constexpr uint16_t IdentifierHere = 204;
constexpr uint16_t ProgramFirst = 205;
constexpr uint16_t IdentifierExpected = 207;
constexpr uint16_t ParameterList = 208;
constexpr uint16_t TooMany = 209;
constexpr uint16_t NotEnough = 211;
constexpr uint16_t DotHere = 212;
constexpr uint16_t FunctionName = 402;
constexpr uint16_t KeywordHere = 403;
constexpr uint16_t UnexpectedClose = 426;
constexpr uint16_t CloseExpected = 432;
constexpr uint16_t Undeclared = 434;
constexpr uint16_t DeclarationDiffers = 435;
constexpr uint16_t CommaExpected = 436;
constexpr uint16_t ElseHere = 442;
constexpr uint16_t EndExpected = 443;
constexpr uint16_t LetUndeclared = 453;
constexpr uint16_t UnexpectedEnd = 454;
constexpr uint16_t ThenWithoutIf = 455;
constexpr uint16_t Redeclared = 456;
constexpr uint16_t DoWithoutWhile = 457;
constexpr uint16_t AssignHere = 459;
constexpr uint16_t ProgramOnly = 463;
constexpr uint16_t FunctionRedeclared = 470;
constexpr uint16_t ElseIfHere = 471;
constexpr uint16_t ExpressionExpected = 475;
constexpr uint16_t DoExpected = 476;
constexpr uint16_t ThenExpected = 477;
constexpr uint16_t StepExpected = 478;
constexpr uint16_t OpenExpected = 481;
constexpr uint16_t VariableExpected = 488;
constexpr uint16_t TextExpected = 492;
constexpr uint16_t WithoutSymbol = 493;
} // namespace PE

// Expressions (brackets, arguments, field elements) nest at most this deep; deeper input is
// refused rather than allowed to exhaust the stack.
constexpr int MaxNesting = 200;
inline constexpr const char* NestingTooDeepText =
    "Expression nested too deep (more than 200 levels of brackets)";

enum class LX : uint8_t {
    End,      // after the last token
    Formula,  // the formula separator of the worksheet stream
    Eol,      // a statement end of program text
    Keyword,  // Code: the keyword
    Name,     // an identifier (worksheet: the cells' name, Symbol-font characters escaped)
    Number,   // Text: digits and points
    Text,     // Text: the characters of a text literal
    Function, // a built-in function; Code: its function code
    WordOp,   // a word operator; Code: its token code
    Op,       // an operator symbol; Code: its token code ("=" is TC::Assign)
    LParen,
    RParen,
    LBracket,
    RBracket,
    Comma,
    Colon,  // the step of a range
    RowSep, // the row separator of a field
    Range,  // ".."
    Root,   // the root sign of the worksheet
    Def,    // the function-definition sign of the worksheet
    Dot,    // "." between names: module member or text join
    Less,   // "<" opening a member's argument list
    Greater,
    Quote,
    Unknown,
};

namespace LF {
constexpr uint8_t Member = 1;     // a name read after a "." qualifier
constexpr uint8_t Registered = 2; // a cell of the token starts a block registered for
                                  // partial recalculation
} // namespace LF

struct TLex {
    LX Kind = LX::End;
    uint8_t Flags = 0;
    uint8_t Code = 0;
    int32_t Col = 0;
    int32_t Row = 0;
    std::string Text;
};

// The worksheet's token stream (TScanner items) as lexical tokens; ends with LX::End.
void LexStream(const TXChar* items, int count, std::vector<TLex>& out);
// A program page's cells as lexical tokens; positions are character positions and lines.
void LexProgram(const TModule& module, std::vector<TLex>& out);

class TParser {
public:
    explicit TParser(TLanguageState& state);

    // Reads a program page's cells into its (released) module list.
    bool ParseProgram(TModule& module);
    // After every page: module members and forward calls are resolved and checked.
    bool LinkPrograms();
    // Reads the worksheet's token stream into the global list and links its names.
    bool ParseWorksheet(const TXChar* items, int count);

private:
    enum class EBlock : uint8_t { Function, Then, Else, Do };
    struct TBlock {
        EBlock Kind;
        TToken* Opener;            // the function, or the if/while keyword token
        int FalseJump = -1;        // JumpFalse to patch with the next branch or the end
        int LoopStart = -1;        // a while: its statement
        std::vector<int> EndJumps; // jumps to patch with the block's end
    };
    enum class ELink : uint8_t { Name, Call, Member, MemberCall };
    struct TLink {
        TToken* Tok;
        ELink Kind;
        uint16_t Count;
        bool CallStatement; // a member named by "call": it must be a function
        TModule* Module;    // the program page the reference stands in; null: worksheet
    };

    const TLex& Cur() const { return lex_[at_]; }
    const TLex& Peek(size_t k = 1) const {
        return at_ + k < lex_.size() ? lex_[at_ + k] : lex_.back();
    }
    void Advance() {
        if (at_ + 1 < lex_.size()) ++at_;
    }
    bool IsOp(const TLex& l, uint8_t code) const { return l.Kind == LX::Op && l.Code == code; }
    bool Fail(uint16_t code, const TLex& at);
    bool FailAt(uint16_t code, const TToken& at);
    // An operand was expected at the current token.
    bool OperandExpected();
    // The current token cannot follow an expression here; missing names the code for a
    // statement end or formula separator met too early (0: those are fine).
    bool Unexpected(uint16_t missing);

    TToken* NewToken(const TLex& l, uint8_t code, uint8_t cls);
    void Emit(TCode& code, TOp op, TToken* tok, int32_t arg = 0, uint16_t count = 0,
              uint8_t flags = 0) {
        code.push_back(TInstr{op, flags, count, arg, tok});
    }

    // Expressions (Expressions.cpp)
    bool Expression(TCode& code);
    // Operators of one precedence level, 5 (relational) down to 1 (power); 0 is a primary.
    bool Level(int level, TCode& code);
    int OperatorLevel(const TLex& l) const;
    TToken* Signs();
    bool Primary(TCode& code);
    bool Bracket(TCode& code);
    bool Arguments(TCode& code, int& count);
    bool Field(TCode& code, uint16_t missingClose, TToken** open = nullptr);
    bool RangeLimit(TCode& code, uint16_t missing);
    bool Indexing(TCode& code, TToken* reference);
    bool Reference(TCode& code);
    bool WorksheetReference(TCode& code);
    bool Member(TCode& code, TModule* module);
    bool BuiltinCall(TCode& code, uint8_t function, const TLex& at);
    bool DefinitionCall(TCode& code);
    bool CallArguments(TCode& code, TToken* call, const TToken* function);
    bool CheckCount(const TToken& at, int params, int args);
    TToken* ResolveScope(const std::string& name) const;
    bool Parameters(TToken& function);

    // Program statements (Statements.cpp)
    bool Statement();
    bool StatementEnd();
    bool InFunction() const { return !blocks_.empty(); }
    TCode& Body() { return blocks_.front().Opener->Compiled; }
    TToken* KeywordToken(const TLex& l);
    int Mark(TToken* keyword);
    bool Condition(TToken* keyword, uint8_t closer, uint16_t missing);
    bool VariableReference(TToken*& ref, uint16_t unknown, bool parametersToo);
    bool MenuText(TCode& code);
    bool ProgramHeader();
    bool DefineStatement();
    bool LetStatement();
    bool NextStatement();
    bool ResultStatement();
    bool FunctionStatement();
    bool ForwardStatement();
    bool EndStatement();
    bool IfStatement();
    bool ElseIfStatement();
    bool ElseStatement();
    bool WhileStatement();
    bool CallStatement();
    bool DisplayStatement();
    bool InputStatement();
    bool MenuStatement();
    bool TraceStatement(uint8_t keyword);
    bool BreakStatement();
    bool ExpressionStatement();

    // Worksheet formulas (Worksheet.cpp)
    bool Formula();
    bool FunctionFormula(TToken* target);
    TToken* FormulaTarget(const TLex& name);
    bool LinkWorksheet();
    bool LinkOne(const TLink& link);

    TLanguageState& state_;
    std::vector<TLex> lex_;
    size_t at_ = 0;

    bool program_ = false;
    TModule* module_ = nullptr;
    TRList* list_ = nullptr;  // the scope names are declared in
    TToken* owner_ = nullptr; // new expression tokens go into its sub-list
    TToken* tail_ = nullptr;  // the last of them
    int fieldDepth_ = 0;
    int depth_ = 0;
    bool callStatement_ = false; // a member named now follows "call"
    bool seenProgram_ = false;
    std::vector<TBlock> blocks_;
    std::vector<TLink> links_;
    std::vector<TLink> programLinks_;
};

} // namespace quorbel

#pragma once
// TToken, the unit of every symbol list: a variable, a function, a parameter, a worksheet
// formula, or one token of an expression. Every token is a value (TSimple), so a variable's
// token carries the variable's current value and a formula's token its result.
//
// Besides the chain fields the compiler leaves a compact form behind: every expression is a
// postfix array of TInstr (Compiled) whose entries point at the tokens they stand for, so an
// evaluator never walks the infix chain and can still report every error at its token.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "values/Simple.h"

namespace quorbel {

class TRList;

// Token codes (TToken::Code). Statement keywords and built-in functions carry the codes of
// their own tables (KW, TFunction).
namespace TC {
constexpr uint8_t And = 1;
constexpr uint8_t Amp = 2; // "&" logical and
constexpr uint8_t RBracket = 4;
constexpr uint8_t LBracket = 6; // "[" indexing or field constructor
constexpr uint8_t Comma = 8;
constexpr uint8_t RangeStep = 9; // ":" inside square brackets
constexpr uint8_t Div = 13;
constexpr uint8_t Range = 15; // ".."
constexpr uint8_t Equal = 21; // "=="
constexpr uint8_t Excl = 22;
constexpr uint8_t UserFunction = 23;
constexpr uint8_t Greater = 25;
constexpr uint8_t GreaterEqual = 26;
constexpr uint8_t Incl = 29;
constexpr uint8_t Less = 33;
constexpr uint8_t LessEqual = 34;
constexpr uint8_t Minus = 36;
constexpr uint8_t Mod = 37;
constexpr uint8_t NotEqual = 41; // "<>" or "#"
constexpr uint8_t Reference = 42;
constexpr uint8_t Or = 44;
constexpr uint8_t Bar = 45; // "|" logical or
constexpr uint8_t Plus = 46;
constexpr uint8_t Power = 47;
constexpr uint8_t Dot = 49; // text join
constexpr uint8_t Root = 51;
constexpr uint8_t RowSeparator = 53;
constexpr uint8_t Divide = 54;
constexpr uint8_t Text = 55;
constexpr uint8_t Times = 57;
constexpr uint8_t Xor = 61;
constexpr uint8_t Assign = 71;
constexpr uint8_t Forward = 91;
constexpr uint8_t Join = 95; // "_" and join
constexpr uint8_t Mulx = 104;
constexpr uint8_t RParen = 111;
constexpr uint8_t LParen = 112;
constexpr uint8_t Shl = 123;
constexpr uint8_t Shr = 124;
constexpr uint8_t FunctionRef = 136;
constexpr uint8_t Number = 141;
constexpr uint8_t Named = 143;
} // namespace TC

// Statement keywords and their codes.
namespace KW {
constexpr uint8_t Call = 10;
constexpr uint8_t Define = 12;
constexpr uint8_t Do = 14;
constexpr uint8_t Display = 17;
constexpr uint8_t Else = 18;
constexpr uint8_t ElseIf = 19;
constexpr uint8_t End = 20;
constexpr uint8_t Function = 23;
constexpr uint8_t If = 27;
constexpr uint8_t Input = 31;
constexpr uint8_t Let = 35;
constexpr uint8_t Menu = 38;
constexpr uint8_t Next = 43;
constexpr uint8_t Rem = 48;
constexpr uint8_t Result = 50;
constexpr uint8_t Then = 56;
constexpr uint8_t Trace = 59;
constexpr uint8_t Uses = 60;
constexpr uint8_t While = 62;
constexpr uint8_t Watch = 63;
constexpr uint8_t Break = 75;
constexpr uint8_t Forward = 91;
constexpr uint8_t Program = 116;
} // namespace KW

// What a word means to the language, matched without regard to case: the codes of the
// keyword, word operator and built-in function it is (0 where it is none; the field operators
// such as "addin" are both an operator and a function).
struct TWordCodes {
    uint8_t Keyword = 0;
    uint8_t Operator = 0;
    uint8_t Function = 0;
};
TWordCodes ReservedWord(std::string_view word);

// The code of a statement keyword, matched without regard to case; 0 for any other word.
// "str" is not among them: it is the built-in function of that name.
uint8_t KeywordCode(std::string_view word);
// The keyword's spelling in lower case; empty for a code that is no keyword.
std::string_view KeywordName(uint8_t code);
// The code of a word operator ("mod", "and", "addin" ...), matched without regard to case.
uint8_t WordOperatorCode(std::string_view word);

// Token classes (TToken::Class).
enum : uint8_t {
    tcNamed = 1,     // named value or built-in constant
    tcLiteral = 2,   // number or text literal
    tcOperator = 3,  // operator
    tcKeyword = 4,   // statement keyword
    tcCloser = 5,    // closing bracket
    tcBuiltin = 6,   // built-in function
    tcModule = 7,    // module-qualified name
    tcVariable = 8,  // declared variable
    tcFunction = 9,  // user function
    tcParameter = 10 // parameter of a user function
};

// Token flags (TToken::Flags).
namespace TF {
constexpr uint32_t Arguments = 0x8;      // identifier followed by an argument list
constexpr uint32_t ShowResult = 0x100;   // the formula ends in "="
constexpr uint32_t InEvaluation = 0x200; // circular-reference guard of the evaluator
constexpr uint32_t Kept = 0x400;         // survives ReleaseTransient
constexpr uint32_t TableDef = 0x800;     // evaluated with TableMode on
constexpr uint32_t Indexed = 0x1000;     // reference followed by "["
constexpr uint32_t Skipped = 0x4000;     // branch skipped (evaluator)
constexpr uint32_t BlockList = 0x10000;  // formula registered for partial recalculation
} // namespace TF

// One entry of a compiled expression or statement body. Expressions are postfix: operands
// push a value, operators pop theirs and push the result.
enum class TOp : uint8_t {
    Lit,        // push Tok's value (a literal)
    Load,       // push the value of Tok->Target; a page read whole when Tok->PageIndex >= 0
    Index,      // pop index field and base; push the selected elements
    Func,       // pop the argument, push built-in function Arg of it
    Call,       // pop Count arguments, push the call of Tok->Target (a function or forward)
    Member,     // module member Tok->Target of page Tok->PageIndex; a call of Count arguments
                // when Flags has IF::Call
    Binary,     // pop right and left, push left op right; Arg is the operator's token code
    Neg,        // pop x, push 0 - x ("+" signs compile to nothing)
    FieldBegin, // open a field constructor
    Elem,       // pop a value into the open row (a 1-D field is spliced in)
    ElemSub,    // pop a bracketed sub-expression's value into the open row
    ElemRange,  // pop limits (and the step with IF::Step) and append the range's values
    FieldRow,   // start a new row
    FieldEnd,   // close the constructor and push the field
    // Statements of program functions
    Stmt,      // a statement starts: Tok is its keyword token, Arg its keyword code
    Define,    // save Tok, set it to 0; with IF::Value pop the initial value into it
    Let,       // pop the value (and before it Count index fields with IF::Indexed) into Tok
    Next,      // with IF::Value pop a value and append it to field Tok; else reset its index
    Result,    // pop the function's value
    JumpFalse, // pop a condition; jump to Arg when it is 0
    Jump,      // jump to Arg
    Pop,       // drop the value of a call statement
    Display,   // pop the value (and with IF::Value the format before it) and show it
    Input,     // pop the prompt (and with IF::Value the default after it); ask for Tok's value
    MenuItem,  // pop a caption; Tok->Target is the function the entry runs
    Menu,      // pop the title and show the Count entries collected since
    Trace,     // put Tok on the debugger's trace list
    Watch,     // put Tok on the debugger's watch list
    Break,     // breakpoint
};

namespace IF {
constexpr uint8_t Spread = 1;   // Call: a field argument is spread over its elements
constexpr uint8_t Call = 2;     // Member: a call, not a read
constexpr uint8_t Step = 4;     // ElemRange: a step was given
constexpr uint8_t Value = 8;    // Define, Next, Display, Input: the optional part is there
constexpr uint8_t Indexed = 16; // Let: an element assignment
} // namespace IF

class TToken;

struct TInstr {
    TOp Op = TOp::Lit;
    uint8_t Flags = 0;
    uint16_t Count = 0;
    int32_t Arg = 0;
    TToken* Tok = nullptr;
};
using TCode = std::vector<TInstr>;

class TToken : public TSimple {
public:
    TToken() = default;
    ~TToken() override;

    std::string Name;
    uint8_t Code = 0;
    uint8_t Class = 0;
    TToken* Partner = nullptr;
    TToken* Opener = nullptr;
    TToken* SubList = nullptr; // owned: the tokens of the token's expression or body
    uint8_t Mark = 0;
    uint32_t Flags = 0;
    int32_t Col = 0; // page column, or for program pages the character position (from 1)
    int32_t Row = 0; // page row, or for program pages the line (from 1)
    std::unique_ptr<TRList> Scope; // a user function's local list
    TToken* Next = nullptr;
    TToken* Prev = nullptr;

    // The compiled form.
    TToken* Target = nullptr; // a reference: the declaration it names
    int32_t PageIndex = -1;   // a reference to a page, or a module member: the page
    int16_t ParamCount = -1;  // a function: its parameters (-1: a forward without a list)
    bool Statements = false;  // Compiled is a statement body, not an expression
    TCode Compiled;           // the token's expression, or a function's body

    bool HasFlag(uint32_t f) const { return (Flags & f) != 0; }
    // A user function, or a forward declaration (whose Partner is the function).
    bool IsFunction() const { return Class == tcFunction; }

    // Every calculation makes and releases a few tokens per formula: each thread keeps the
    // blocks of the tokens it released for the next ones it makes.
    static void* operator new(size_t size);
    static void operator delete(void* block, size_t size);
};

// Releases a token chain from its first token, sub-lists included.
void ReleaseChain(TToken* first);

} // namespace quorbel

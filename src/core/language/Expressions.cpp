// Expressions of both inputs, compiled into postfix code.
//
// Levels, lowest first: 5 relational and field operators, 4 "+" "-" or xor "|", 3 "*" "/"
// div mod and "&" shl shr incl excl mulx, 2 join "_", 1 "^" and the text join ".", 0 the
// primaries. Every level groups to the left.
//
// Signs. A sign at the start of an operand of level 4 applies to the term that follows, so
// -2^2 is -(2^2) and -a*b is -(a*b), as "0 - term" would. A sign right after any other
// operator binds to the operand of that operator: 2*-3 is 2*(-3), 2^-1 is 2^(-1), and
// 2*-3^2 is 2*(-(3^2)).

#include <utility>

#include "language/Parser.h"

namespace quorbel {

namespace {

// Increments a nesting counter for its lifetime.
class TNest {
public:
    // The counter is raised here and lowered by the destructor, so every return from the enclosing
    // call restores it, early failures included.
    explicit TNest(int& depth) : depth_(depth) { ++depth_; }
    ~TNest() { --depth_; }
    // Copying is deleted so that no second guard can lower the same counter again.
    TNest(const TNest&) = delete;
    TNest& operator=(const TNest&) = delete;

private:
    // Held by reference: the counter belongs to the parser and must outlive the guard.
    int& depth_;
};

// True for the lexical kinds that can begin an operand; Unexpected uses it to tell a missing
// operator from a stray symbol.
bool StartsValue(LX k) {
    switch (k) {
    case LX::Number:
    case LX::Text:
    case LX::Name:
    case LX::Function:
    case LX::LParen:
    case LX::LBracket:
    case LX::Root:
    case LX::Def:
        return true;
    default:
        return false;
    }
}

// The code emitted since from is one plain operand: a literal, a variable or a member read,
// with or without a sign.
bool PlainOperand(const TCode& code, size_t from) {
    // Counts the instructions emitted since from, and a trailing Neg does not count: "-a" (Load,
    // Neg) counts one, while "a*b" (Load, Load, Binary) counts three and is rejected.
    size_t n = code.size() - from;
    if (n == 2 && code.back().Op == TOp::Neg) n = 1;
    if (n != 1) return false;
    const TInstr& i = code[from];
    // A member instruction flagged IF::Call is a call, not a read, so it is not plain.
    return i.Op == TOp::Lit || i.Op == TOp::Load || (i.Op == TOp::Member && !(i.Flags & IF::Call));
}

} // namespace

TParser::TParser(TLanguageState& state) : state_(state) {}

// Records the error at a lexical token's position and returns false, so callers can write "return
// Fail(...)".
bool TParser::Fail(uint16_t code, const TLex& at) {
    SetError(code, at.Col, at.Row);
    return false;
}

// The same as Fail, for a token that has already been made; CheckCount reports at the call token
// this way.
bool TParser::FailAt(uint16_t code, const TToken& at) {
    SetError(code, at.Col, at.Row);
    return false;
}

// Appends after the last token made, or starts owner_'s sub-list when there is none yet. tail_
// then points to the new token, so the next one follows it. Name and position come from the
// lexical token, and callers overwrite Name where the shown text differs.
TToken* TParser::NewToken(const TLex& l, uint8_t code, uint8_t cls) {
    TToken* t = tail_ ? TRList::AppendAfter(*tail_) : TRList::StartSubList(*owner_);
    tail_ = t;
    t->Name = l.Text;
    t->Code = code;
    t->Class = cls;
    t->Col = l.Col;
    t->Row = l.Row;
    return t;
}

// Picks the error for a place where an operand was wanted, judged first by the current lexical
// token.
bool TParser::OperandExpected() {
    const TLex& l = Cur();
    switch (l.Kind) {
    case LX::Op:
    case LX::WordOp:
        return Fail(PE::OperatorHere, l);
    case LX::Unknown:
        return Fail(PE::UnknownSymbol, l);
    case LX::Range:
        return Fail(PE::RangeHere, l);
    case LX::Dot:
        return Fail(PE::DotHere, l);
    case LX::Less:
        return Fail(PE::LessHere, l);
    case LX::Greater:
        return Fail(PE::GreaterHere, l);
    case LX::Colon:
    case LX::Quote:
        return Fail(PE::SymbolHere, l);
    case LX::RowSep:
        return Fail(PE::SemicolonHere, l);
    case LX::Keyword:
        // In a program a keyword falls through to the checks below.
        if (!program_) return Fail(PE::ProgramOnly, l);
        break;
    default:
        break;
    }
    // When the token before is an operator other than "=", that operator is blamed: in "a + )" the
    // error points at the "+".
    if (at_ > 0) {
        const TLex& p = lex_[at_ - 1];
        if ((p.Kind == LX::Op && p.Code != TC::Assign) || p.Kind == LX::WordOp)
            return Fail(PE::OperatorHere, p);
    }
    // Nothing more specific applies, so a plain "expression expected" is reported.
    return Fail(PE::ExpressionExpected, l);
}

// Reports a token that cannot follow a complete operand. missing is the error used at the end of a
// line, a formula or the input, and zero there falls back to PE::NotHere.
bool TParser::Unexpected(uint16_t missing) {
    const TLex& l = Cur();
    switch (l.Kind) {
    case LX::End:
    case LX::Formula:
    case LX::Eol:
        return Fail(missing ? missing : PE::NotHere, l);
    case LX::Keyword:
        // On a worksheet any keyword is reported as ProgramOnly, whatever missing says.
        return Fail(program_ ? (missing ? missing : PE::NotHere) : PE::ProgramOnly, l);
    case LX::Comma:
        return Fail(PE::CommaHere, l);
    case LX::Range:
        return Fail(PE::RangeHere, l);
    case LX::Op:
        return Fail(l.Code == TC::Assign ? PE::AssignHere : PE::OperatorHere, l);
    case LX::RParen:
        return Fail(PE::UnexpectedClose, l);
    case LX::Less:
        return Fail(PE::LessHere, l);
    case LX::Greater:
        return Fail(PE::GreaterHere, l);
    case LX::Unknown:
        return Fail(PE::UnknownSymbol, l);
    case LX::RowSep:
        return Fail(PE::SemicolonHere, l);
    case LX::Dot:
        return Fail(PE::DotHere, l);
    default:
        // A token that could start a value, such as a number right after a number, means an
        // operator is missing; anything else is a stray symbol.
        return Fail(StartsValue(l.Kind) ? PE::OperatorExpected : PE::SymbolHere, l);
    }
}

// Returns the level, 1 to 5, of a binary operator and 0 for any token that ends the chain; Level
// loops only while this equals its own level.
int TParser::OperatorLevel(const TLex& l) const {
    // The dot is the level-1 text join only in programs; on a worksheet it gets 0 and ends the
    // expression.
    if (l.Kind == LX::Dot) return program_ ? 1 : 0;
    if (l.Kind == LX::WordOp) {
        switch (l.Code) {
        case TC::Join:
            return 2;
        case TC::Div:
        case TC::Mod:
        case TC::And:
        case TC::Shl:
        case TC::Shr:
        case TC::Incl:
        case TC::Excl:
        case TC::Mulx:
            return 3;
        case TC::Or:
        case TC::Xor:
            return 4;
        default:
            return 5; // addin addto fill mulin multo mulad patt
        }
    }
    // An Op token with any other code, "=" (TC::Assign) included, gets 0, so an assignment ends
    // the expression.
    if (l.Kind != LX::Op) return 0;
    switch (l.Code) {
    case TC::Power:
        return 1;
    case TC::Join:
        return 2;
    case TC::Times:
    case TC::Divide:
    case TC::Amp:
        return 3;
    case TC::Plus:
    case TC::Minus:
    case TC::Bar:
        return 4;
    case TC::Equal:
    case TC::NotEqual:
    case TC::Greater:
    case TC::GreaterEqual:
    case TC::Less:
    case TC::LessEqual:
        return 5;
    default:
        return 0;
    }
}

/* expression -> level5 */
bool TParser::Expression(TCode& code) {
    // The guard counts every nested expression (brackets, arguments, field elements), so the
    // recursion depth stays within MaxNesting and deeper input gets an error instead.
    TNest nest(depth_);
    if (depth_ > MaxNesting) {
        SetErrorText(NestingTooDeepText, Cur().Col, Cur().Row);
        return false;
    }
    return Level(5, code);
}

/* level(n) -> [ signs ] level(n-1) { op(n) [ signs ] level(n-1) } ; the leading signs only
   at level 4, the signs after an operator everywhere but after a level-5 operator */
bool TParser::Level(int level, TCode& code) {
    // Each level reads its operands at level-1 and loops over its own operators, which groups to
    // the left: 1-2-3 emits 1, 2, Binary -, 3, Binary -, that is (1-2)-3.
    if (level == 0) return Primary(code);
    // Leading signs are taken only at level 4, and their Neg follows the whole level-3 term: -2^2
    // emits 2, 2, Binary ^, Neg.
    TToken* lead = level == 4 ? Signs() : nullptr;
    if (!Level(level - 1, code)) return false;
    if (lead) Emit(code, TOp::Neg, lead);
    while (OperatorLevel(Cur()) == level) {
        const TLex& op = Cur();
        // The operator token is made before its right operand, so tokens stay in source order; a
        // dot gets code TC::Dot and the name ".".
        TToken* t = NewToken(op, op.Kind == LX::Dot ? TC::Dot : op.Code, tcOperator);
        if (op.Kind == LX::Dot) t->Name = ".";
        Advance();
        // After a level-5 operator no sign is taken here: the right operand starts at level 4,
        // which reads "a = -b" with a leading sign.
        TToken* sign = level == 5 ? nullptr : Signs();
        if (!Level(level - 1, code)) return false;
        // Neg comes after the operand and before the Binary, so 2*-3^2 emits 2, 3, 2, Binary ^,
        // Neg, Binary *.
        if (sign) Emit(code, TOp::Neg, sign);
        Emit(code, TOp::Binary, t, t->Code);
    }
    return true;
}

/* signs -> { "+" | "-" } ; an even number of "-" cancels out, "+" copies */
TToken* TParser::Signs() {
    // Consumes any run of "+" and "-" and counts the minuses. The token is placed at the last "-":
    // "- + -" returns nullptr, "- - -" returns a token at the third "-".
    int minus = 0;
    size_t last = 0;
    while (Cur().Kind == LX::Op && (Cur().Code == TC::Plus || Cur().Code == TC::Minus)) {
        if (Cur().Code == TC::Minus) {
            ++minus;
            last = at_;
        }
        Advance();
    }
    // When the signs cancel, nullptr is returned and callers emit no Neg.
    if (minus % 2 == 0) return nullptr;
    TToken* t = NewToken(lex_[last], TC::Minus, tcOperator);
    t->Name = "-";
    return t;
}

/* primary -> number | text | reference | function "(" expression ")" | root "(" expression ")"
            | "(" expression ")" | field | def-call */
bool TParser::Primary(TCode& code) {
    const TLex& l = Cur();
    switch (l.Kind) {
    case LX::Number: {
        TToken* t = NewToken(l, TC::Number, tcLiteral);
        // If ReadNumber fails, the parse ends with the cursor still on the number.
        if (!ReadNumber(*t, l.Text)) return false;
        Advance();
        Emit(code, TOp::Lit, t);
        return true;
    }
    case LX::Text: {
        TToken* t = NewToken(l, TC::Text, tcLiteral);
        t->SetText(l.Text);
        Advance();
        Emit(code, TOp::Lit, t);
        return true;
    }
    case LX::Name:
        return Reference(code);
    case LX::Function:
        // A function token carries its own code; root uses fnRoot because its lexical token has no
        // function code.
        return BuiltinCall(code, l.Code, l);
    case LX::Root:
        return BuiltinCall(code, fnRoot, l);
    case LX::WordOp:
        // The field operators have function forms too: fill(x) is a call, x fill y an operator.
        if (!FunctionName(l.Code).empty() && Peek().Kind == LX::LParen)
            return BuiltinCall(code, l.Code, l);
        return OperandExpected();
    case LX::LParen:
        return Bracket(code);
    case LX::LBracket:
        // fieldDepth_ is raised by Field itself, so a "[" met while a field is open is an error.
        if (fieldDepth_ > 0) return Fail(PE::FieldInField, l);
        return Field(code, PE::MissingSquare);
    case LX::Def:
        // In a program, def is not an operand and is reported by OperandExpected.
        if (program_) break;
        return DefinitionCall(code);
    default:
        break;
    }
    return OperandExpected();
}

/* bracket -> "(" expression ")" */
bool TParser::Bracket(TCode& code) {
    // Skips the "(", which the caller has already seen.
    Advance();
    if (!Expression(code)) return false;
    // A missing ")" goes through Unexpected, which names a stray comma, operator or symbol when
    // one is there.
    if (Cur().Kind != LX::RParen) return Unexpected(PE::CloseExpected);
    Advance();
    return true;
}

/* arguments -> "(" [ expression { "," expression } ] ")" */
bool TParser::Arguments(TCode& code, int& count) {
    // count is reset first, and "()" gives zero arguments; each argument's code is emitted in
    // order.
    count = 0;
    Advance();
    if (Cur().Kind == LX::RParen) {
        Advance();
        return true;
    }
    for (;;) {
        if (!Expression(code)) return false;
        // The count must fit the 16-bit count of the Call and Member instructions.
        if (++count > 0xFFFF) return Fail(PE::TooMany, Cur());
        if (Cur().Kind == LX::Comma) {
            Advance();
            continue;
        }
        if (Cur().Kind == LX::RParen) {
            Advance();
            return true;
        }
        return Unexpected(PE::CloseExpected);
    }
}

/* builtin -> function "(" expression ")" ; the argument is one expression */
bool TParser::BuiltinCall(TCode& code, uint8_t function, const TLex& at) {
    // The token is made at the function's position; root's name is set here and the others come
    // from FunctionName.
    TToken* t = NewToken(at, function, tcBuiltin);
    t->Name = function == fnRoot ? "root" : std::string(FunctionName(function));
    Advance();
    // Only "(" may follow the name, and the error points at the name.
    if (Cur().Kind != LX::LParen) return Fail(PE::OpenBracket, at);
    // The single bracketed expression is the whole argument, so "f(a, b)" fails at the comma with
    // CommaHere.
    if (!Bracket(code)) return false;
    Emit(code, TOp::Func, t, function);
    return true;
}

/* field -> "[" element { ( "," | row-separator ) element } "]"
   element -> [ signs ] ( value | "(" expression ")" ) | limit ".." limit [ ":" limit ] */
bool TParser::Field(TCode& code, uint16_t missingClose, TToken** openOut) {
    // FieldBegin is emitted before any element. The "[" token is handed back through openOut so
    // Indexing can tie its Index instruction to it.
    TToken* open = NewToken(Cur(), TC::LBracket, tcOperator);
    open->Name = "[";
    if (openOut) *openOut = open;
    Emit(code, TOp::FieldBegin, open);
    // fieldDepth_ stays raised while the elements are read and drops on every return.
    TNest nest(fieldDepth_);
    Advance();
    if (Cur().Kind == LX::RBracket) return Fail(PE::EmptyField, Cur());
    for (;;) {
        // from marks where this element's code starts, for the plain-operand checks of ranges.
        const size_t from = code.size();
        TToken* sign = Signs();
        const TLex& e = Cur();
        // sub marks an element written in brackets: it cannot start a range and is emitted as
        // ElemSub.
        const bool sub = e.Kind == LX::LParen;
        switch (e.Kind) {
        case LX::LParen:
            if (!Bracket(code)) return false;
            break;
        case LX::Number:
        case LX::Text:
        case LX::Name:
        case LX::Function:
        case LX::Root:
        case LX::Def:
            // A name read here that is followed by "[" fails in Indexing, because fieldDepth_ is
            // already raised.
            if (!Primary(code)) return false;
            break;
        case LX::LBracket:
            return Fail(PE::FieldInField, e);
        case LX::RBracket:
            return Fail(PE::EmptyField, e);
        case LX::End:
        case LX::Eol:
        case LX::Formula:
            return Fail(missingClose, e);
        default:
            return Fail(PE::SymbolHere, e);
        }
        if (sign) Emit(code, TOp::Neg, sign);
        if (Cur().Kind == LX::Range) {
            // The lower limit must be plain: [sqrt(4)..9] fails here, since the call emits more
            // than one instruction.
            if (sub || !PlainOperand(code, from)) return Fail(PE::RangeExpression, e);
            TToken* range = NewToken(Cur(), TC::Range, tcOperator);
            range->Name = "..";
            Advance();
            if (!RangeLimit(code, PE::SymbolHere)) return false;
            uint8_t flags = 0;
            if (Cur().Kind == LX::Colon) {
                Advance();
                // The optional ":" step is a third plain limit, and IF::Step marks that a step was
                // emitted.
                if (!RangeLimit(code, PE::StepExpected)) return false;
                flags = IF::Step;
            }
            Emit(code, TOp::ElemRange, range, 0, 0, flags);
        } else {
            // The element is tied to tail_, the token made most recently.
            Emit(code, sub ? TOp::ElemSub : TOp::Elem, tail_);
        }
        switch (Cur().Kind) {
        case LX::Comma:
            Advance();
            continue;
        case LX::RowSep:
            // A row separator emits FieldRow between elements: [1,2;3,4] emits FieldBegin, Elem,
            // Elem, FieldRow, Elem, Elem, FieldEnd.
            Emit(code, TOp::FieldRow, open);
            Advance();
            continue;
        case LX::RBracket:
            Advance();
            Emit(code, TOp::FieldEnd, open);
            return true;
        case LX::End:
        case LX::Eol:
        case LX::Formula:
            return Fail(missingClose, Cur());
        case LX::Keyword:
            if (program_) return Fail(missingClose, Cur());
            return Fail(PE::ProgramOnly, Cur());
        default:
            // An index of "let" asks for its "]"; elsewhere the element is what is wrong.
            if (missingClose == PE::BracketExpected) return Fail(missingClose, Cur());
            // After a bracketed element, the error asks for "]"; after a plain one, the symbol
            // itself is wrong.
            return Fail(sub ? PE::BracketExpected : PE::SymbolHere, Cur());
        }
    }
}

/* limit -> [ signs ] ( number | name ) */
bool TParser::RangeLimit(TCode& code, uint16_t missing) {
    // Accepts only a signed number or name. Other tokens that could start an expression are
    // rejected as RangeExpression, and anything else gets the caller's error.
    const size_t from = code.size();
    TToken* sign = Signs();
    const TLex& l = Cur();
    switch (l.Kind) {
    case LX::Number:
    case LX::Name:
        if (!Primary(code)) return false;
        break;
    case LX::LParen:
    case LX::Function:
    case LX::Root:
    case LX::Def:
        return Fail(PE::RangeExpression, l);
    default:
        return Fail(missing, l);
    }
    if (sign) Emit(code, TOp::Neg, sign);
    // A name that becomes a call, such as f(1), emits more than one instruction and is rejected
    // here.
    if (!PlainOperand(code, from)) return Fail(PE::RangeExpression, l);
    return true;
}

/* indexing -> { "[" element { "," element } "]" } */
bool TParser::Indexing(TCode& code, TToken* reference) {
    // Each bracket group is a field emitted after the reference's code and closed by an Index tied
    // to its "[": a[1][2] emits Load a, field, Index, field, Index.
    while (Cur().Kind == LX::LBracket) {
        if (fieldDepth_ > 0) return Fail(PE::FieldInField, Cur());
        // Marks the reference as indexed before its field is read.
        reference->Flags |= TF::Indexed;
        TToken* open = nullptr;
        if (!Field(code, PE::MissingSquare, &open)) return false;
        Emit(code, TOp::Index, open);
    }
    return true;
}

// Walks from the current list outward through Parent links, so the innermost match wins and a
// parameter hides a global of the same name.
TToken* TParser::ResolveScope(const std::string& name) const {
    for (const TRList* l = list_; l; l = l->Parent)
        if (TToken* t = l->FindMain(name)) return t;
    return nullptr;
}

bool TParser::CheckCount(const TToken& at, int params, int args) {
    if (args < params) return FailAt(PE::NotEnough, at);
    if (args > params) return FailAt(PE::TooMany, at);
    return true;
}

/* reference -> name [ indexing ] | function-name arguments | module "." member */
bool TParser::Reference(TCode& code) {
    // Worksheet names are linked later; only a program resolves them here.
    if (!program_) return WorksheetReference(code);
    const TLex& l = Cur();
    // Names in scope come first; an unknown name is tried as a module, then as a builtin.
    TToken* decl = ResolveScope(l.Text);
    if (!decl) {
        if (TModule* m = state_.FindModule(l.Text)) {
            if (Peek().Kind == LX::Dot) return Member(code, m);
            // Program and Php pages can only be used through a member.
            if (m->Kind == TPageKind::Program || m->Kind == TPageKind::Php)
                return Fail(PE::ModuleWithoutDot, l);
            // A data sheet or a table page is read whole, as on the worksheet.
            TToken* page = NewToken(l, TC::Reference, tcNamed);
            page->PageIndex = m->PageIndex;
            Advance();
            Emit(code, TOp::Load, page);
            return Indexing(code, page);
        }
        decl = list_->FindBuiltin(l.Text);
        if (!decl) return Fail(PE::Undeclared, l);
    }
    // A function must be followed by "(". Its token is made first, and the error points at the
    // name.
    if (decl->IsFunction()) {
        TToken* call = NewToken(l, TC::Reference, tcNamed);
        call->Flags |= TF::Arguments;
        Advance();
        if (Cur().Kind != LX::LParen) return Fail(PE::OpenExpected, l);
        return CallArguments(code, call, decl);
    }
    TToken* ref = NewToken(l, TC::Reference, tcNamed);
    // A variable is bound to its declaration at once.
    ref->Target = decl;
    Advance();
    Emit(code, TOp::Load, ref);
    return Indexing(code, ref);
}

// A program call: the arguments, counted against the parameters when they are known. A call
// of a function declared forward is checked again once its body has been read.
bool TParser::CallArguments(TCode& code, TToken* call, const TToken* function) {
    int count = 0;
    if (!Arguments(code, count)) return false;
    // A forward declaration's body is its Partner, which is null until the body has been read.
    const TToken* body = function->Code == TC::Forward ? function->Partner : function;
    call->Target = const_cast<TToken*>(body ? body : function);
    // A call without a body is queued in programLinks_ with its argument count for the later
    // check.
    if (!body) programLinks_.push_back({call, ELink::Call, uint16_t(count), false, module_});
    const int params = body ? body->ParamCount : function->ParamCount;
    // A negative parameter count skips the check; Parameters stores 0 or more.
    if (params >= 0 && !CheckCount(*call, params, count)) return false;
    Emit(code, TOp::Call, call, 0, uint16_t(count));
    return true;
}

/* worksheet reference -> name [ indexing ] | module "." member ; names are linked after the
   whole page has been read, so the order of the formulas does not matter */
bool TParser::WorksheetReference(TCode& code) {
    const TLex& l = Cur();
    // A name followed by "." is a module member, and here the module is left unresolved.
    if (Peek().Kind == LX::Dot) return Member(code, nullptr);
    TToken* ref = NewToken(l, TC::Reference, tcNamed);
    Advance();
    // Inside a function definition its parameters are known at once.
    if (list_ != &state_.Global) ref->Target = list_->FindMain(ref->Name);
    // Every name still unbound, globals included, is queued in links_.
    if (!ref->Target) links_.push_back({ref, ELink::Name, 0, false, nullptr});
    Emit(code, TOp::Load, ref);
    return Indexing(code, ref);
}

/* member -> module "." name [ arguments | "<" [ expression { "," expression } ] ">" ] */
bool TParser::Member(TCode& code, TModule* module) {
    // Only the member right after "call" is its callee, not those in its arguments.
    const bool callStatement = std::exchange(callStatement_, false);
    // The module name is saved before the cursor moves past it.
    const std::string moduleName = Cur().Text;
    Advance();
    // Two advances skip the module name and the dot; the callers have checked that a dot follows.
    Advance();
    if (Cur().Kind != LX::Name) return Fail(PE::MemberName, Cur());
    TToken* t = NewToken(Cur(), TC::Named, tcModule);
    t->Name = moduleName + "." + Cur().Text;
    if (module) t->PageIndex = module->PageIndex;
    Advance();
    int count = 0;
    uint8_t flags = 0;
    if (Cur().Kind == LX::LParen) {
        if (!Arguments(code, count)) return false;
        flags = IF::Call;
    } else if (!program_ && Cur().Kind == LX::Less) {
        Advance();
        while (Cur().Kind != LX::Greater) {
            if (!Expression(code)) return false;
            ++count;
            if (Cur().Kind == LX::Comma)
                Advance();
            else if (Cur().Kind != LX::Greater)
                return Unexpected(PE::GreaterHere);
        }
        Advance();
        flags = IF::Call;
    }
    if (flags) t->Flags |= TF::Arguments;
    (program_ ? programLinks_ : links_)
        .push_back({t, flags ? ELink::MemberCall : ELink::Member, uint16_t(count), callStatement,
                    module_});
    Emit(code, TOp::Member, t, 0, uint16_t(count), flags);
    // A call is not indexed; a plain member read may be, like a variable.
    return flags ? true : Indexing(code, t);
}

/* def-call -> def name [ arguments ] ; a worksheet function spreads over a field argument */
bool TParser::DefinitionCall(TCode& code) {
    const TLex& def = Cur();
    Advance();
    // A "(" right after def means the name is missing.
    if (Cur().Kind == LX::LParen) return Fail(PE::SymbolHere, def);
    if (Cur().Kind != LX::Name) return Fail(PE::OpenBracket, def);
    TToken* call = NewToken(Cur(), TC::Reference, tcNamed);
    call->Flags |= TF::Arguments;
    Advance();
    int count = 0;
    // The arguments are optional: "def f" calls f with none.
    if (Cur().Kind == LX::LParen && !Arguments(code, count)) return false;
    links_.push_back({call, ELink::Call, uint16_t(count), false, nullptr});
    // Every def call is flagged IF::Spread.
    Emit(code, TOp::Call, call, 0, uint16_t(count), IF::Spread);
    return true;
}

/* parameters -> "(" [ name { "," name } ] ")" */
bool TParser::Parameters(TToken& function) {
    // The new scope, parented to the current list, is made before any check, so it exists even
    // when the list fails.
    function.Scope = std::make_unique<TRList>(module_, list_, false);
    if (Cur().Kind != LX::LParen) return Fail(PE::OpenBracket, Cur());
    Advance();
    int count = 0;
    if (Cur().Kind == LX::RParen) {
        Advance();
        function.ParamCount = 0;
        return true;
    }
    for (;;) {
        const TLex& p = Cur();
        if (p.Kind != LX::Name) return Fail(PE::ParameterList, p);
        // A parameter name used twice is a Redeclared error.
        if (function.Scope->FindMain(p.Text)) return Fail(PE::Redeclared, p);
        // The count must fit ParamCount's int16_t.
        if (++count > 0x7FFF) return Fail(PE::ParameterList, p);
        TToken* t = function.Scope->AppendNamed(p.Text);
        t->Class = tcParameter;
        t->Code = TC::Named;
        t->Col = p.Col;
        t->Row = p.Row;
        Advance();
        if (Cur().Kind == LX::Comma) {
            Advance();
            continue;
        }
        if (Cur().Kind == LX::RParen) {
            Advance();
            break;
        }
        return Fail(PE::ParameterList, Cur());
    }
    function.ParamCount = int16_t(count);
    return true;
}

} // namespace quorbel

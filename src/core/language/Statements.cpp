// Program pages: statements into the module's list, function bodies into statement code.
//
// A function body is one code array. Every statement but "break" starts with a Stmt entry
// for its keyword (where the debugger stops); "if" and "while" conditions end in JumpFalse,
// a branch that has run jumps over the rest of its block, and a loop's "end" jumps back to
// its "while". Jump targets are indices into the array.

#include "language/Parser.h"

namespace quorbel {

// Resets all per-parse state and lexes the whole module into lex_ before parsing. It then reads
// statements until the End item; until a "program" header has been seen, only that header is
// accepted.
bool TParser::ParseProgram(TModule& module) {
    program_ = true;
    module_ = &module;
    list_ = module.List.get();
    owner_ = tail_ = nullptr;
    fieldDepth_ = depth_ = 0;
    seenProgram_ = false;
    blocks_.clear();
    LexProgram(module, lex_);
    at_ = 0;

    // "program" anywhere but first is refused before anything else is read.
    size_t first = 0;
    // The first item that is not a line end is the one place where "program" may appear.
    while (lex_[first].Kind == LX::Eol)
        ++first;
    // This scan runs before any parsing, so a misplaced "program" is reported ahead of any other
    // error, even one on an earlier line.
    for (size_t k = first + 1; k < lex_.size(); ++k)
        if (lex_[k].Kind == LX::Keyword && lex_[k].Code == KW::Program)
            return Fail(PE::ProgramFirst, lex_[k]);

    for (;;) {
        while (Cur().Kind == LX::Eol)
            Advance();
        if (Cur().Kind == LX::End) break;
        // Once the header has been read, every following line is parsed as a statement.
        if (seenProgram_) {
            if (!Statement()) return false;
            continue;
        }
        const TLex& l = Cur();
        if (l.Kind == LX::Keyword && l.Code == KW::Program) {
            if (!ProgramHeader()) return false;
        } else if (l.Kind == LX::Keyword) {
            return Fail(PE::ProgramOnly, l);
        } else {
            return Fail(l.Kind == LX::Name ? PE::IdentifierHere : PE::Syntax, l);
        }
    }
    // A block still open at the end of the text (a function, if or while without its "end") is
    // reported at the End item.
    if (!blocks_.empty()) return Fail(PE::EndExpected, Cur());
    return true;
}

/* header -> PROGRAM name */
bool TParser::ProgramHeader() {
    // Skips "program", requires a name and stores it as the module's program name.
    Advance();
    if (Cur().Kind != LX::Name) return Fail(PE::IdentifierExpected, Cur());
    module_->ProgramName = Cur().Text;
    seenProgram_ = true;
    Advance();
    return StatementEnd();
}

bool TParser::Statement() {
    const TLex& l = Cur();
    // A statement may not begin with a name. Anything that is neither a keyword nor a name is read
    // as an expression statement.
    if (l.Kind == LX::Name) return Fail(PE::IdentifierHere, l);
    if (l.Kind != LX::Keyword) return ExpressionStatement();
    // These keywords are parsed the same way inside and outside a function; each handler does its
    // own check for where it may appear.
    switch (l.Code) {
    case KW::Program:
        return Fail(PE::ProgramFirst, l);
    // Nothing after "uses" is parsed here; the statement ends right after the keyword.
    case KW::Uses:
        Advance();
        return StatementEnd();
    case KW::Define:
        return DefineStatement();
    case KW::Function:
        return FunctionStatement();
    case KW::Forward:
        return ForwardStatement();
    case KW::End:
        return EndStatement();
    case KW::ElseIf:
        return ElseIfStatement();
    case KW::Else:
        return ElseStatement();
    case KW::Then:
        return Fail(PE::ThenWithoutIf, l);
    case KW::Do:
        return Fail(PE::DoWithoutWhile, l);
    default:
        break;
    }
    // The rest run when a function runs: outside one they could never run.
    if (!InFunction()) return Fail(PE::KeywordHere, l);
    // Every keyword reached here compiles into the current function's body.
    switch (l.Code) {
    case KW::Let:
        return LetStatement();
    case KW::Next:
        return NextStatement();
    case KW::Result:
        return ResultStatement();
    case KW::If:
        return IfStatement();
    case KW::While:
        return WhileStatement();
    case KW::Call:
        return CallStatement();
    case KW::Display:
        return DisplayStatement();
    case KW::Input:
        return InputStatement();
    case KW::Menu:
        return MenuStatement();
    case KW::Trace:
    case KW::Watch:
        return TraceStatement(l.Code);
    case KW::Break:
        return BreakStatement();
    default:
        return Fail(PE::Syntax, l);
    }
}

// A statement ends at a line end or ":"; a block keyword may follow on the same line.
bool TParser::StatementEnd() {
    // A line end is consumed. End is left for the ParseProgram loop to see.
    const TLex& l = Cur();
    if (l.Kind == LX::Eol) {
        Advance();
        return true;
    }
    if (l.Kind == LX::End) return true;
    // "end", "else" and "elseif" are left unconsumed, so they start the next statement. For
    // example, "result = 1 end" closes the block on the same line.
    if (l.Kind == LX::Keyword && (l.Code == KW::End || l.Code == KW::Else || l.Code == KW::ElseIf))
        return true;
    return Unexpected(PE::NotHere);
}

// When the lexed item carries no name, the keyword's own name is filled in so the token can be
// shown.
TToken* TParser::KeywordToken(const TLex& l) {
    TToken* t = NewToken(l, l.Code, tcKeyword);
    if (t->Name.empty()) t->Name = KeywordName(l.Code);
    return t;
}

// Returns the index of the Stmt entry. Callers use it as a jump target: the loop start of "while",
// branch starts for "elseif"/"else", and the position of "end".
int TParser::Mark(TToken* keyword) {
    TCode& body = Body();
    Emit(body, TOp::Stmt, keyword, keyword->Code);
    return int(body.size()) - 1;
}

/* condition -> expression { line-end } closer */
bool TParser::Condition(TToken* keyword, uint8_t closer, uint16_t missing) {
    // Rejects an empty condition, where a line end or keyword comes straight after "if", "elseif"
    // or "while".
    const TLex& l = Cur();
    if (l.Kind == LX::Eol || l.Kind == LX::End || l.Kind == LX::Keyword)
        return Fail(PE::ExpressionExpected, l);
    if (!Expression(Body())) return false;
    const LX k = Cur().Kind;
    // Anything other than a line end or keyword after the expression is reported with the
    // missing-closer code.
    if (k != LX::Eol && k != LX::End && k != LX::Keyword) return Unexpected(missing);
    // Line ends are allowed before the closer, so "then" or "do" may stand on the next line. A
    // missing closer is reported at the opening keyword.
    while (Cur().Kind == LX::Eol)
        Advance();
    if (Cur().Kind != LX::Keyword || Cur().Code != closer) return FailAt(missing, *keyword);
    // The closer's token records the keyword it belongs to.
    KeywordToken(Cur())->Opener = keyword;
    Advance();
    return true;
}

// A variable named by a statement: declared in this scope or an enclosing one.
bool TParser::VariableReference(TToken*& ref, uint16_t unknown, bool parametersToo) {
    // A non-name reports VariableExpected when that is the given code, and IdentifierExpected
    // otherwise.
    const TLex& n = Cur();
    if (n.Kind != LX::Name)
        return Fail(unknown == PE::VariableExpected ? unknown : PE::IdentifierExpected, n);
    TToken* decl = ResolveScope(n.Text);
    if (!decl) return Fail(unknown, n);
    // Parameters are accepted only when parametersToo is set: "let", "next", "trace" and "watch"
    // allow them, "input" does not.
    if (decl->Class != tcVariable && !(parametersToo && decl->Class == tcParameter))
        return Fail(PE::VariableExpected, n);
    // A fresh Reference token points at the declaration, so every use keeps its own position.
    ref = NewToken(n, TC::Reference, tcNamed);
    ref->Target = decl;
    Advance();
    return true;
}

/* define -> DEFINE name [ "=" expression ] */
bool TParser::DefineStatement() {
    const TLex& kw = Cur();
    Advance();
    const TLex& n = Cur();
    if (n.Kind != LX::Name) return Fail(PE::IdentifierExpected, n);
    // FindMain looks in the current list, which is the function's scope inside a function and the
    // module's list outside one.
    if (list_->FindMain(n.Text)) return Fail(PE::Redeclared, n);
    // A keyword token, and with it a Stmt entry, exists only inside a function. At module level
    // nothing is emitted.
    TToken* keyword = InFunction() ? KeywordToken(kw) : nullptr;
    TToken* var = list_->AppendNamed(n.Text);
    var->Class = tcVariable;
    var->Code = TC::Named;
    var->Col = n.Col;
    var->Row = n.Row;
    Advance();
    // The "=" part is optional. Without it, only a line end, End or a keyword may follow.
    const bool value = IsOp(Cur(), TC::Assign);
    const LX k = Cur().Kind;
    if (!value && k != LX::Eol && k != LX::End && k != LX::Keyword)
        return Fail(PE::EqualExpected, Cur());
    if (value) Advance();
    // At module level the expression is compiled into the variable itself, with owner_ set to it.
    // owner_ and tail_ are reset whether or not compiling succeeds.
    if (!keyword) {
        // A module's variable keeps its initial expression and is computed on first use.
        var->Flags |= TF::Kept;
        if (value) {
            owner_ = var;
            tail_ = nullptr;
            const bool ok = Expression(var->Compiled);
            owner_ = tail_ = nullptr;
            if (!ok) return false;
        }
        return StatementEnd();
    }
    // Inside a function, a Stmt entry comes first, then the optional value, then a Define entry
    // whose IF::Value flag tells whether that value was pushed.
    Mark(keyword);
    if (value && !Expression(Body())) return false;
    Emit(Body(), TOp::Define, var, 0, 0, value ? IF::Value : 0);
    return StatementEnd();
}

/* let -> LET name { index } "=" expression */
bool TParser::LetStatement() {
    TToken* keyword = KeywordToken(Cur());
    Advance();
    TToken* ref = nullptr;
    // The variable is resolved before Mark, so an undeclared name fails before any code is emitted
    // for the statement.
    if (!VariableReference(ref, PE::LetUndeclared, true)) return false;
    Mark(keyword);
    uint8_t flags = 0;
    uint16_t groups = 0;
    // Each "[...]" group is compiled by Field in order. For example, "let a[1][2] = 3" gives
    // groups = 2, which travels with the Let entry together with IF::Indexed.
    for (; Cur().Kind == LX::LBracket; ++groups) {
        // The group count is stored in a uint16_t, so reading stops with an error before it would
        // overflow.
        if (groups == UINT16_MAX) return Fail(PE::EqualExpected, Cur());
        if (!Field(Body(), PE::BracketExpected)) return false;
        ref->Flags |= TF::Indexed;
        flags = IF::Indexed;
    }
    if (!IsOp(Cur(), TC::Assign)) return Fail(PE::EqualExpected, Cur());
    Advance();
    if (!Expression(Body())) return false;
    Emit(Body(), TOp::Let, ref, 0, groups, flags);
    return StatementEnd();
}

/* next -> NEXT name [ "=" expression ] */
bool TParser::NextStatement() {
    TToken* keyword = KeywordToken(Cur());
    Advance();
    TToken* ref = nullptr;
    if (!VariableReference(ref, PE::LetUndeclared, true)) return false;
    Mark(keyword);
    uint8_t flags = 0;
    // "next v" alone emits Next without a value. With "= expr", the value is compiled first and
    // the entry is flagged IF::Value.
    if (IsOp(Cur(), TC::Assign)) {
        Advance();
        if (!Expression(Body())) return false;
        flags = IF::Value;
    }
    Emit(Body(), TOp::Next, ref, 0, 0, flags);
    return StatementEnd();
}

/* result -> RESULT "=" expression */
bool TParser::ResultStatement() {
    TToken* keyword = KeywordToken(Cur());
    // The Stmt entry is emitted before the keyword is skipped, while Cur() still stands on
    // "result".
    Mark(keyword);
    Advance();
    if (!IsOp(Cur(), TC::Assign)) return Fail(PE::EqualExpected, Cur());
    Advance();
    if (!Expression(Body())) return false;
    // The Result entry follows the expression, whose value it takes.
    Emit(Body(), TOp::Result, keyword);
    return StatementEnd();
}

/* function -> FUNCTION name parameters statements END */
bool TParser::FunctionStatement() {
    const TLex& kw = Cur();
    // A function cannot be opened inside another; the open function's "end" is reported as
    // expected.
    if (InFunction()) return Fail(PE::EndExpected, kw);
    Advance();
    const TLex& n = Cur();
    if (n.Kind != LX::Name) return Fail(PE::IdentifierExpected, n);
    TToken* forward = list_->FindMain(n.Text);
    // An existing name is allowed only when it is a forward declaration not yet matched by a
    // definition. Anything else is a redeclaration.
    if (forward && (forward->Code != TC::Forward || forward->Partner))
        return Fail(PE::FunctionRedeclared, n);
    TToken* fn = list_->AppendNamed(n.Text);
    fn->Class = tcFunction;
    fn->Code = TC::UserFunction;
    fn->Col = n.Col;
    fn->Row = n.Row;
    fn->Statements = true;
    Advance();
    if (!Parameters(*fn)) return false;
    if (forward) {
        // Parameter counts are compared only when the forward's count is not negative. A "forward"
        // without parentheses leaves its count unset here.
        if (forward->ParamCount >= 0 && forward->ParamCount != fn->ParamCount)
            return Fail(PE::DeclarationDiffers, n);
        forward->Partner = fn;
    }
    // The header must end its line. Unlike "if" and "while", no statement may follow it on the
    // same line.
    if (Cur().Kind != LX::Eol && Cur().Kind != LX::End) return Unexpected(PE::NotHere);
    // From here until "end", declarations go to the function's scope and owner_ is the function.
    blocks_.push_back({EBlock::Function, fn, -1, -1, {}});
    list_ = fn->Scope.get();
    owner_ = fn;
    tail_ = nullptr;
    return StatementEnd();
}

/* forward -> FORWARD name [ "(" [ name { "," name } ] ")" ] */
bool TParser::ForwardStatement() {
    const TLex& kw = Cur();
    if (InFunction()) return Fail(PE::EndExpected, kw);
    Advance();
    const TLex& n = Cur();
    if (n.Kind != LX::Name) return Fail(PE::IdentifierExpected, n);
    // Any existing name, including an earlier forward, makes the new forward a redeclaration.
    if (list_->FindMain(n.Text)) return Fail(PE::FunctionRedeclared, n);
    TToken* fw = list_->AppendNamed(n.Text);
    fw->Class = tcFunction;
    fw->Code = TC::Forward;
    fw->Col = n.Col;
    fw->Row = n.Row;
    Advance();
    if (Cur().Kind == LX::LParen) {
        Advance();
        int count = 0;
        while (Cur().Kind != LX::RParen) {
            // Parameter names are only counted, never recorded. The limit of 0x7FFF keeps the
            // count inside int16_t.
            if (Cur().Kind != LX::Name || ++count > 0x7FFF) return Fail(PE::ParameterList, Cur());
            Advance();
            if (Cur().Kind == LX::Comma)
                Advance();
            else if (Cur().Kind != LX::RParen)
                return Fail(PE::ParameterList, Cur());
        }
        Advance();
        // "forward f()" sets the count to 0. Without parentheses, ParamCount keeps whatever
        // AppendNamed gave it.
        fw->ParamCount = int16_t(count);
    }
    return StatementEnd();
}

/* end -> END ; closes the innermost block */
bool TParser::EndStatement() {
    const TLex& kw = Cur();
    if (blocks_.empty()) return Fail(PE::UnexpectedEnd, kw);
    TToken* end = KeywordToken(kw);
    // The block is copied so it can still be used after it is popped.
    const TBlock b = blocks_.back();
    end->Opener = end->Partner = b.Opener;
    // A function's "end" emits no code. It restores the enclosing list and clears owner_ and
    // tail_.
    if (b.Kind == EBlock::Function) {
        blocks_.pop_back();
        list_ = list_->Parent;
        owner_ = tail_ = nullptr;
        Advance();
        return StatementEnd();
    }
    // Every other block's "end" gets its own Stmt entry at index at, which serves as the common
    // target for the block's jumps.
    const int at = Mark(end);
    TCode& body = Body();
    // For an if block, the last pending condition jump (from "if" or the last "elseif") lands on
    // the "end" entry.
    if (b.Kind == EBlock::Then) body[size_t(b.FalseJump)].Arg = at;
    // A loop's "end" jumps back to its "while" Stmt entry so the condition is tested again. The
    // while's false jump lands just past that back jump. Trace: Stmt(while)@0, condition,
    // JumpFalse@k, body, Stmt(end)@m, Jump 0@m+1, so JumpFalse goes to m+2.
    if (b.Kind == EBlock::Do) {
        Emit(body, TOp::Jump, end, b.LoopStart);
        body[size_t(b.FalseJump)].Arg = int(body.size());
    }
    // Every branch that ran to completion jumps to the "end" entry. An else block has no false
    // jump left, and only its EndJumps are patched.
    for (int j : b.EndJumps)
        body[size_t(j)].Arg = at;
    blocks_.pop_back();
    Advance();
    return StatementEnd();
}

/* if -> IF condition THEN */
bool TParser::IfStatement() {
    TToken* keyword = KeywordToken(Cur());
    Mark(keyword);
    Advance();
    if (!Condition(keyword, KW::Then, PE::ThenExpected)) return false;
    TCode& body = Body();
    // The block records the index of the JumpFalse about to be emitted. Its target stays -1 until
    // "elseif", "else" or "end" patches it.
    blocks_.push_back({EBlock::Then, keyword, int(body.size()), -1, {}});
    Emit(body, TOp::JumpFalse, keyword, -1);
    return true;
}

/* elseif -> ELSEIF condition THEN, inside an open branch */
bool TParser::ElseIfStatement() {
    const TLex& kw = Cur();
    // Allowed only directly inside an if branch; after "else" the block kind is Else, so this
    // check refuses it.
    if (blocks_.empty() || blocks_.back().Kind != EBlock::Then) return Fail(PE::ElseIfHere, kw);
    TBlock& b = blocks_.back();
    TToken* keyword = KeywordToken(kw);
    keyword->Opener = b.Opener;
    TCode& body = Body();
    // The previous branch ends in a Jump to "end", recorded in EndJumps and emitted before this
    // keyword's Stmt entry, so a finished branch skips the elseif test.
    b.EndJumps.push_back(int(body.size()));
    Emit(body, TOp::Jump, keyword, -1);
    // The previous condition's false jump lands on this elseif's Stmt entry. Trace for "if c1 then
    // A elseif c2 then B end": JumpFalse(c1)→Stmt(elseif); A; Jump→Stmt(end); c2's
    // JumpFalse→Stmt(end).
    body[size_t(b.FalseJump)].Arg = Mark(keyword);
    Advance();
    if (!Condition(keyword, KW::Then, PE::ThenExpected)) return false;
    // The new condition's JumpFalse becomes the block's pending false jump.
    b.FalseJump = int(body.size());
    Emit(body, TOp::JumpFalse, keyword, -1);
    return true;
}

/* else -> ELSE, inside an open branch */
bool TParser::ElseStatement() {
    const TLex& kw = Cur();
    if (blocks_.empty() || blocks_.back().Kind != EBlock::Then) return Fail(PE::ElseHere, kw);
    TBlock& b = blocks_.back();
    TToken* keyword = KeywordToken(kw);
    keyword->Opener = b.Opener;
    TCode& body = Body();
    // As with "elseif", the previous branch jumps to "end", and its failed condition lands on the
    // else's Stmt entry.
    b.EndJumps.push_back(int(body.size()));
    Emit(body, TOp::Jump, keyword, -1);
    body[size_t(b.FalseJump)].Arg = Mark(keyword);
    // No condition is left pending. Kind Else keeps a later "else" or "elseif" out and stops "end"
    // from patching a false jump.
    b.FalseJump = -1;
    b.Kind = EBlock::Else;
    // Like "if" and "while" after their closer, "else" does not call StatementEnd, so the branch's
    // first statement may follow on the same line.
    Advance();
    return true;
}

/* while -> WHILE condition DO */
bool TParser::WhileStatement() {
    TToken* keyword = KeywordToken(Cur());
    // The while's own Stmt index is the loop's back-jump target, so each pass runs the condition
    // again from there.
    const int start = Mark(keyword);
    Advance();
    if (!Condition(keyword, KW::Do, PE::DoExpected)) return false;
    TCode& body = Body();
    blocks_.push_back({EBlock::Do, keyword, int(body.size()), start, {}});
    Emit(body, TOp::JumpFalse, keyword, -1);
    return true;
}

/* call -> CALL function arguments | CALL module "." function arguments */
bool TParser::CallStatement() {
    TToken* keyword = KeywordToken(Cur());
    Mark(keyword);
    Advance();
    const TLex& n = Cur();
    if (n.Kind != LX::Name) return Fail(PE::FunctionName, n);
    // A name found in scope must be a function. Otherwise it must name a known module and be
    // followed by ".".
    if (TToken* decl = ResolveScope(n.Text)) {
        if (!decl->IsFunction()) return Fail(PE::FunctionName, n);
    } else if (!state_.FindModule(n.Text) || Peek().Kind != LX::Dot) {
        return Fail(PE::FunctionName, n);
    } else {
        // Tells Reference that the module member it reads must be a function. The flag is cleared
        // again whether Reference succeeds or not.
        callStatement_ = true; // the member this names must turn out a function
    }
    const bool ok = Reference(Body());
    callStatement_ = false;
    if (!ok) return false;
    // The call's value is not used and is popped.
    Emit(Body(), TOp::Pop, keyword);
    return StatementEnd();
}

/* display -> DISPLAY expression [ "," expression ] */
bool TParser::DisplayStatement() {
    TToken* keyword = KeywordToken(Cur());
    Mark(keyword);
    Advance();
    if (!Expression(Body())) return false;
    uint8_t flags = 0;
    // An optional second expression is compiled after the first and marked with IF::Value.
    if (Cur().Kind == LX::Comma) {
        Advance();
        if (!Expression(Body())) return false;
        flags = IF::Value;
    }
    Emit(Body(), TOp::Display, keyword, 0, 0, flags);
    return StatementEnd();
}

/* input -> INPUT expression "," variable [ "," expression ] */
bool TParser::InputStatement() {
    TToken* keyword = KeywordToken(Cur());
    Mark(keyword);
    Advance();
    if (!Expression(Body())) return false;
    if (Cur().Kind != LX::Comma) return Fail(PE::CommaExpected, Cur());
    Advance();
    TToken* ref = nullptr;
    // The target must be a declared variable; parameters are refused here.
    if (!VariableReference(ref, PE::VariableExpected, false)) return false;
    uint8_t flags = 0;
    // An optional third expression is marked with IF::Value.
    if (Cur().Kind == LX::Comma) {
        Advance();
        if (!Expression(Body())) return false;
        flags = IF::Value;
    }
    Emit(Body(), TOp::Input, ref, 0, 0, flags);
    return StatementEnd();
}

// A title or caption of "menu": a text or a variable.
bool TParser::MenuText(TCode& code) {
    const TLex& l = Cur();
    // A text literal is compiled as a primary. A name that resolves to anything but a function is
    // loaded through a new Reference token.
    if (l.Kind == LX::Text) return Primary(code);
    if (l.Kind == LX::Name) {
        TToken* decl = ResolveScope(l.Text);
        if (decl && !decl->IsFunction()) {
            TToken* ref = NewToken(l, TC::Reference, tcNamed);
            ref->Target = decl;
            Advance();
            Emit(code, TOp::Load, ref);
            return true;
        }
    }
    return Fail(PE::TextExpected, l);
}

/* menu -> MENU text { "," text "," function } */
bool TParser::MenuStatement() {
    TToken* keyword = KeywordToken(Cur());
    Mark(keyword);
    Advance();
    TCode& body = Body();
    // The title comes first. Each "," then starts a caption, which must be followed by "," and a
    // function name.
    if (!MenuText(body)) return false;
    int count = 0;
    while (Cur().Kind == LX::Comma) {
        Advance();
        if (!MenuText(body)) return false;
        if (Cur().Kind != LX::Comma) return Fail(PE::CommaExpected, Cur());
        Advance();
        const TLex& f = Cur();
        if (f.Kind == LX::Eol || f.Kind == LX::End) return Fail(PE::TextExpected, f);
        // A caption that is not followed by a function name fails with TextExpected at a line end,
        // or with FunctionName otherwise.
        TToken* decl = f.Kind == LX::Name ? ResolveScope(f.Text) : nullptr;
        if (!decl || !decl->IsFunction()) return Fail(PE::FunctionName, f);
        // A forward that already has its definition is resolved to that definition. A function
        // taking parameters cannot be a menu item.
        const TToken* fn = decl->Code == TC::Forward && decl->Partner ? decl->Partner : decl;
        if (fn->ParamCount > 0) return Fail(PE::NotEnough, f);
        TToken* ref = NewToken(f, TC::Reference, tcNamed);
        ref->Target = const_cast<TToken*>(fn);
        // A forward that is still unmatched is recorded as a link for the reference to be resolved
        // later.
        if (fn->Code == TC::Forward) programLinks_.push_back({ref, ELink::Call, 0, false, module_});
        Advance();
        Emit(body, TOp::MenuItem, ref);
        ++count;
    }
    // At least one caption and function pair is required. For example, "menu t, "a", f" emits t,
    // "a", MenuItem f, then Menu with count 1.
    if (count == 0) return Fail(PE::TextExpected, Cur());
    Emit(body, TOp::Menu, keyword, 0, uint16_t(count));
    return StatementEnd();
}

/* trace -> TRACE variable ; watch -> WATCH variable */
bool TParser::TraceStatement(uint8_t code) {
    TToken* keyword = KeywordToken(Cur());
    Mark(keyword);
    Advance();
    TToken* ref = nullptr;
    if (!VariableReference(ref, PE::VariableExpected, true)) return false;
    // The same code serves both statements; only the emitted entry differs.
    Emit(Body(), code == KW::Trace ? TOp::Trace : TOp::Watch, ref);
    return StatementEnd();
}

/* break -> BREAK, alone on its statement */
bool TParser::BreakStatement() {
    // "break" gets no Stmt entry of its own.
    TToken* keyword = KeywordToken(Cur());
    Advance();
    // Nothing may follow "break" before the line end or the end of the text.
    if (Cur().Kind != LX::Eol && Cur().Kind != LX::End) return Fail(PE::Syntax, Cur());
    Emit(Body(), TOp::Break, keyword);
    return StatementEnd();
}

/* statement -> expression, evaluated for its effect */
bool TParser::ExpressionStatement() {
    // An expression statement can only appear inside a function.
    if (!InFunction()) return Fail(PE::Syntax, Cur());
    // The marker token has code 0 and an empty name. It serves only as this statement's Stmt
    // position and as the owner of the Pop that discards the value.
    TToken* marker = NewToken(Cur(), 0, tcKeyword);
    marker->Name.clear();
    Mark(marker);
    if (!Expression(Body())) return false;
    Emit(Body(), TOp::Pop, marker);
    return StatementEnd();
}

} // namespace quorbel

// Worksheet formulas: every formula of the token stream becomes a symbol of the global list
// whose compiled code computes it. Names are linked once the whole stream has been read,
// because a formula may use a variable that a later formula assigns.
//
// Worksheet functions. A formula  name "=" def "(" parameters ")" "=" expression  (or
// def name "(" parameters ")" "=" expression) defines a function of those parameters; the
// second "=" belongs to the definition. def name [ "(" arguments ")" ] calls it, and a field
// argument is spread over its elements as a built-in function spreads. The scanner writes an
// integral as such a function and a sum over a range of its argument.

#include "language/Parser.h"

namespace quorbel {

namespace {

bool FormulaEnds(LX k) {
    return k == LX::Formula || k == LX::End;
}

} // namespace

bool TParser::ParseWorksheet(const TXChar* items, int count) {
    program_ = false;
    module_ = nullptr;
    list_ = &state_.Global;
    owner_ = tail_ = nullptr;
    fieldDepth_ = depth_ = 0;
    links_.clear();
    LexStream(items, count, lex_);
    at_ = 0;
    while (Cur().Kind != LX::End) {
        if (Cur().Kind == LX::Formula) {
            Advance();
            continue;
        }
        if (!Formula()) return false;
    }
    return LinkWorksheet();
}

// The symbol a formula assigns: new, or a declared variable without an expression (a
// slider's) that the formula now defines. Two formulas cannot assign one name.
TToken* TParser::FormulaTarget(const TLex& name) {
    TToken* t = state_.Global.FindMain(name.Text);
    if (t && (t->Class != tcVariable || !t->Compiled.empty() || t->SubList)) {
        Fail(PE::DoubleDefined, name);
        return nullptr;
    }
    if (!t) {
        t = state_.Global.AppendNamed(name.Text);
        t->Class = tcNamed;
        t->Code = TC::Named;
    }
    t->Col = name.Col;
    t->Row = name.Row;
    return t;
}

/* formula -> name "=" expression [ "=" ] | name "=" definition | def name definition
   definition -> parameters "=" expression */
bool TParser::Formula() {
    const TLex& first = Cur();
    bool registered = false;
    size_t k = at_;
    for (; !FormulaEnds(lex_[k].Kind); ++k)
        if (lex_[k].Flags & LF::Registered) registered = true;
    // About one instruction a token: the code of a formula is allocated once.
    const size_t tokens = k - at_;

    TToken* target = nullptr;
    if (first.Kind == LX::Def) {
        Advance();
        if (Cur().Kind != LX::Name)
            return Fail(Cur().Kind == LX::LParen ? PE::Syntax : PE::OpenBracket, first);
        if (!(target = FormulaTarget(Cur()))) return false;
        Advance();
        if (!FunctionFormula(target)) return false;
    } else {
        if (first.Kind == LX::Keyword) return Fail(PE::ProgramOnly, first);
        if (first.Kind != LX::Name) return Fail(PE::Syntax, first);
        if (!IsOp(Peek(), TC::Assign)) {
            if (Peek().Kind == LX::Keyword) return Fail(PE::ProgramOnly, Peek());
            return Fail(PE::IllegalAssignment, Peek());
        }
        if (!(target = FormulaTarget(first))) return false;
        Advance();
        Advance();
        if (Cur().Kind == LX::Def && Peek().Kind == LX::LParen) {
            Advance();
            if (!FunctionFormula(target)) return false;
        } else {
            owner_ = target;
            tail_ = nullptr;
            target->Compiled.reserve(tokens);
            if (!Expression(target->Compiled)) return false;
            if (IsOp(Cur(), TC::Assign)) {
                target->Flags |= TF::ShowResult;
                Advance();
                if (!FormulaEnds(Cur().Kind)) return Fail(PE::NotHere, Cur());
            } else if (!FormulaEnds(Cur().Kind)) {
                return Unexpected(0);
            }
        }
    }
    if (registered) target->Flags |= TF::BlockList;
    owner_ = tail_ = nullptr;
    return true;
}

bool TParser::FunctionFormula(TToken* target) {
    target->Class = tcFunction;
    target->Code = TC::UserFunction;
    if (!Parameters(*target)) return false;
    if (!IsOp(Cur(), TC::Assign)) return Fail(PE::EqualExpected, Cur());
    Advance();
    list_ = target->Scope.get();
    owner_ = target;
    tail_ = nullptr;
    const bool ok = Expression(target->Compiled);
    list_ = &state_.Global;
    if (!ok) return false;
    if (FormulaEnds(Cur().Kind)) return true;
    if (IsOp(Cur(), TC::Assign)) return Fail(PE::NotHere, Cur());
    return Unexpected(0);
}

bool TParser::LinkWorksheet() {
    for (const TLink& link : links_)
        if (!LinkOne(link)) return false;
    links_.clear();
    return true;
}

bool TParser::LinkPrograms() {
    for (const TLink& link : programLinks_) {
        Errors().SetErrorSource(link.Module->Editor, link.Module->Name);
        if (!LinkOne(link)) return false;
    }
    programLinks_.clear();
    return true;
}

// Resolves one reference that had to wait for the rest of the page or for later modules.
bool TParser::LinkOne(const TLink& link) {
    TToken& t = *link.Tok;
    const bool program = link.Module != nullptr;
    switch (link.Kind) {
    case ELink::Name: {
        if (TToken* decl = state_.Global.Find(t.Name)) {
            if (decl->IsFunction()) return FailAt(PE::WithoutSymbol, t);
            t.Target = decl;
            return true;
        }
        if (TModule* m = state_.FindModule(t.Name)) {
            if (m->Kind == TPageKind::Program || m->Kind == TPageKind::Php)
                return FailAt(PE::ModuleWithoutDot, t);
            t.PageIndex = m->PageIndex;
            return true;
        }
        return FailAt(PE::UnknownSymbol, t);
    }
    case ELink::Call: {
        if (program) {
            // A call of a function declared forward: its body has been read by now, or the
            // call fails when it runs (472).
            TToken* forward = t.Target;
            if (!forward->Partner) return true;
            t.Target = forward->Partner;
            return CheckCount(t, t.Target->ParamCount, link.Count);
        }
        TToken* decl = state_.Global.FindMain(t.Name);
        if (!decl) return FailAt(PE::UnknownSymbol, t);
        if (!decl->IsFunction()) return FailAt(PE::FunctionExpected, t);
        t.Target = decl;
        return CheckCount(t, decl->ParamCount, link.Count);
    }
    case ELink::Member:
    case ELink::MemberCall: {
        const size_t dot = t.Name.find('.');
        TModule* m = state_.FindModule(std::string_view(t.Name).substr(0, dot));
        if (!m) return FailAt(PE::UnknownSymbol, t);
        t.PageIndex = m->PageIndex;
        // Script pages answer when called; data sheets and tables have no members.
        if (m->Kind != TPageKind::Program) return true;
        TToken* decl = m->List->FindMain(std::string_view(t.Name).substr(dot + 1));
        if (!decl) return FailAt(program ? PE::Undeclared : PE::UnknownSymbol, t);
        if (decl->Code == TC::Forward && decl->Partner) decl = decl->Partner;
        const bool call = link.Kind == ELink::MemberCall;
        if (decl->IsFunction()) {
            if (!call) return FailAt(program ? PE::OpenExpected : PE::WithoutSymbol, t);
            if (decl->ParamCount >= 0 && !CheckCount(t, decl->ParamCount, link.Count)) return false;
        } else if (call || link.CallStatement) {
            return FailAt(PE::FunctionName, t);
        }
        t.Target = decl;
        return true;
    }
    }
    return true;
}

} // namespace quorbel

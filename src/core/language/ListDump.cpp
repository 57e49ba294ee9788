// The readable form of compiled symbol lists.
//
//   symbol line    NAME KIND [FLAGS] POSITION[: CODE]
//     KIND         formula | variable | param | function(P, ...) [locals(L, ...)] |
//                  forward[(N)]
//     FLAGS        show kept block table args indexed
//     POSITION     {col,row} on the worksheet, L<line> in a program page
//   statement line (below a program function)
//                  INDEX L<line> KEYWORD: CODE
// Code is postfix, entries separated by blanks: literals and names as written ("text" in
// quotes, ?name unresolved, <page name> a page read whole), "neg", operators by their
// spelling, f() a built-in function, "call f/N" and "spread f/N" user calls, "m.x" and
// "call m.f/N" module members, "[" "," "(,)" ".." "..:" ";" "]" field constructors,
// "index"; statements: "define x", "let x", "let x[]", "next x", "result", "jf N", "jmp N",
// "pop", "display", "display,fmt", "input x", "input x,default", "item f", "menu N",
// "trace x", "watch x", "break".

#include "language/ProCalc.h"
#include "worksheet/CharMap.h"

namespace quorbel {

namespace {

void AppendName(std::string& out, std::string_view name) {
    for (size_t i = 0; i < name.size(); ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        if (c == uint8_t(NameEscape) && i + 1 < name.size()) {
            const auto s = static_cast<unsigned char>(name[++i]);
            const char32_t u = CellToUnicode(s, true);
            AppendUtf8(out, u ? u : s);
        } else if (c < 0x80) {
            out.push_back(char(c));
        } else {
            const char32_t u = CellToUnicode(c, false);
            AppendUtf8(out, u ? u : c);
        }
    }
}

void AppendInstr(std::string& out, const TInstr& i) {
    const TToken* t = i.Tok;
    auto name = [&] { AppendName(out, t ? t->Name : std::string()); };
    switch (i.Op) {
    case TOp::Lit:
        if (t->Code == TC::Text) {
            out += '"';
            name();
            out += '"';
        } else {
            name();
        }
        return;
    case TOp::Load:
        if (!t->Target && t->PageIndex >= 0) {
            out += "<page ";
            name();
            out += '>';
            return;
        }
        if (!t->Target) out += '?';
        name();
        return;
    case TOp::Index:
        out += "index";
        return;
    case TOp::Func:
        name();
        out += "()";
        return;
    case TOp::Call:
        out += i.Flags & IF::Spread ? "spread " : "call ";
        name();
        out += '/' + std::to_string(i.Count);
        return;
    case TOp::Member:
        if (i.Flags & IF::Call) out += "call ";
        name();
        if (i.Flags & IF::Call) out += '/' + std::to_string(i.Count);
        return;
    case TOp::Binary:
        name();
        return;
    case TOp::Neg:
        out += "neg";
        return;
    case TOp::FieldBegin:
        out += '[';
        return;
    case TOp::Elem:
        out += ',';
        return;
    case TOp::ElemSub:
        out += "(,)";
        return;
    case TOp::ElemRange:
        out += i.Flags & IF::Step ? "..:" : "..";
        return;
    case TOp::FieldRow:
        out += ';';
        return;
    case TOp::FieldEnd:
        out += ']';
        return;
    case TOp::Stmt:
        out += '|';
        name();
        return;
    case TOp::Define:
        out += "define ";
        name();
        return;
    case TOp::Let:
        out += "let ";
        name();
        if (i.Flags & IF::Indexed)
            for (int k = 0; k < i.Count; ++k)
                out += "[]";
        return;
    case TOp::Next:
        out += "next ";
        name();
        return;
    case TOp::Result:
        out += "result";
        return;
    case TOp::JumpFalse:
        out += "jf " + std::to_string(i.Arg);
        return;
    case TOp::Jump:
        out += "jmp " + std::to_string(i.Arg);
        return;
    case TOp::Pop:
        out += "pop";
        return;
    case TOp::Display:
        out += i.Flags & IF::Value ? "display,fmt" : "display";
        return;
    case TOp::Input:
        out += "input ";
        name();
        if (i.Flags & IF::Value) out += ",default";
        return;
    case TOp::MenuItem:
        out += "item ";
        name();
        return;
    case TOp::Menu:
        out += "menu " + std::to_string(i.Count);
        return;
    case TOp::Trace:
        out += "trace ";
        name();
        return;
    case TOp::Watch:
        out += "watch ";
        name();
        return;
    case TOp::Break:
        out += "break";
        return;
    }
}

void AppendPosition(std::string& out, const TToken& t, bool program) {
    if (program)
        out += "L" + std::to_string(t.Row);
    else
        out += "{" + std::to_string(t.Col) + "," + std::to_string(t.Row) + "}";
}

// Names of a scope's tokens of one class, "a, b".
std::string ScopeNames(const TRList* scope, uint8_t cls) {
    std::string out;
    if (!scope) return out;
    for (const TToken* t = scope->First(); t; t = t->Next) {
        if (t->Class != cls) continue;
        if (!out.empty()) out += ", ";
        AppendName(out, t->Name);
    }
    return out;
}

void AppendKind(std::string& out, const TToken& t) {
    if (t.Code == TC::Forward) {
        out += "forward";
        if (t.ParamCount >= 0) out += "(" + std::to_string(t.ParamCount) + ")";
        return;
    }
    switch (t.Class) {
    case tcFunction: {
        out += "function(" + ScopeNames(t.Scope.get(), tcParameter) + ")";
        const std::string locals = ScopeNames(t.Scope.get(), tcVariable);
        if (!locals.empty()) out += " locals(" + locals + ")";
        return;
    }
    case tcVariable:
        out += "variable";
        return;
    case tcParameter:
        out += "param";
        return;
    case tcNamed:
        out += "formula";
        return;
    default:
        out += "token";
        return;
    }
}

void AppendFlags(std::string& out, uint32_t flags) {
    static constexpr std::pair<uint32_t, const char*> Names[] = {
        {TF::ShowResult, "show"}, {TF::Kept, "kept"},      {TF::BlockList, "block"},
        {TF::TableDef, "table"},  {TF::Arguments, "args"}, {TF::Indexed, "indexed"},
    };
    for (const auto& [bit, text] : Names)
        if (flags & bit) {
            out += ' ';
            out += text;
        }
}

// A statement body, one statement per line; a jump that closes a branch stays on the line
// of the statement it follows.
void AppendBody(std::string& out, const TCode& code, const std::string& indent) {
    bool open = false;
    for (size_t k = 0; k < code.size(); ++k) {
        const TInstr& i = code[k];
        if (i.Op == TOp::Stmt || i.Op == TOp::Break) {
            if (open) out += '\n';
            out += indent + std::to_string(k) + " L" + std::to_string(i.Tok->Row) + " ";
            const std::string_view keyword = KeywordName(i.Tok->Code);
            out += keyword.empty() ? std::string_view("expression") : keyword;
            if (i.Op == TOp::Stmt) out += ':';
            open = true;
            continue;
        }
        if (!open) {
            out += indent + std::to_string(k) + ":";
            open = true;
        }
        out += ' ';
        AppendInstr(out, i);
    }
    if (open) out += '\n';
}

void AppendList(std::string& out, const TRList& list, const std::string& indent) {
    const bool program = list.Owner != nullptr;
    for (const TToken* t = list.First(); t; t = t->Next) {
        out += indent;
        AppendName(out, t->Name);
        out += ' ';
        AppendKind(out, *t);
        AppendFlags(out, t->Flags);
        out += ' ';
        AppendPosition(out, *t, program);
        if (t->Statements) {
            out += '\n';
            AppendBody(out, t->Compiled, indent + "  ");
            continue;
        }
        if (!t->Compiled.empty()) {
            out += ": ";
            out += DumpCode(t->Compiled);
        }
        out += '\n';
    }
}

} // namespace

std::string NameToUtf8(std::string_view name) {
    std::string out;
    AppendName(out, name);
    return out;
}

std::string DumpCode(const TCode& code) {
    std::string out;
    for (const TInstr& i : code) {
        if (!out.empty()) out += ' ';
        AppendInstr(out, i);
    }
    return out;
}

std::string DumpSymbolList(const TRList& list) {
    std::string out;
    AppendList(out, list, "");
    return out;
}

std::string DumpLanguageState(const TLanguageState& state) {
    std::string out = "global\n";
    AppendList(out, state.Global, "  ");
    for (const auto& m : state.Modules) {
        if (m->Kind != TPageKind::Program) continue;
        out += "module ";
        AppendName(out, m->Name);
        if (!m->ProgramName.empty()) {
            out += " (program ";
            AppendName(out, m->ProgramName);
            out += ')';
        }
        out += '\n';
        AppendList(out, *m->List, "  ");
    }
    return out;
}

} // namespace quorbel

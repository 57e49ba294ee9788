// Finding the runs of instructions the evaluator can do in one step (EvaluatorQuick.h).

#include "language/EvaluatorQuick.h"

namespace quorbel {

namespace {

bool Operand(const TInstr& in, TQOperand& o) {
    if (in.Op == TOp::Lit) {
        if (in.Tok->Kind == nkLarge) {
            o.Var = in.Tok;
            return true;
        }
        if (in.Tok->Kind != nkReal) return false;
        o.Var = nullptr;
        o.Literal = in.Tok->Value;
        return true;
    }
    if (in.Op == TOp::Load && in.Tok->Target) {
        o.Var = in.Tok->Target;
        return true;
    }
    return false;
}

// The four operations the fast form computes on plain reals.
bool Arithmetic(int code, uint8_t& op) {
    const int o = OperationOf(code);
    if (o < 0 || o > opDivide) return false;
    op = uint8_t(o);
    return true;
}

bool Relational(int code, uint8_t& relation) {
    const int r = RelationOf(code);
    if (r < 0) return false;
    relation = uint8_t(r);
    return true;
}

bool Quiet(const TInstr& in) {
    return (in.Op == TOp::Stmt && in.Arg != KW::While) || in.Op == TOp::Jump;
}

} // namespace

void BuildQuick(const TCode& code, std::vector<TProCalc::TQuick>& quick) {
    const size_t n = code.size();
    quick.assign(n, TProCalc::TQuick{});
    // The first instruction at or after k that does something, following jumps. Nested blocks
    // end in chains of jumps, one link per level: each link is followed once and where its
    // chain lands is remembered (-1 not known yet, -2 on the chain being followed). Their room
    // is kept for the thread's next code.
    thread_local std::vector<int32_t> landing;
    thread_local std::vector<size_t> chain;
    landing.assign(n, -1);
    auto skip = [&](size_t k) {
        chain.clear();
        while (k < n && Quiet(code[k]) && landing[k] == -1) {
            landing[k] = -2;
            chain.push_back(k);
            k = code[k].Op == TOp::Jump ? size_t(code[k].Arg) : k + 1;
        }
        // A circle of jumps that do nothing ends where it closes.
        const int32_t to = k < n && Quiet(code[k]) && landing[k] >= 0 ? landing[k] : int32_t(k);
        for (size_t link : chain)
            landing[link] = to;
        return to;
    };

    for (size_t pc = 0; pc < n; ++pc) {
        if (Quiet(code[pc])) continue;
        TProCalc::TQuick q;
        size_t at = pc;
        if (code[pc].Op == TOp::Stmt) {
            q.While = true;
            q.At = code[pc].Tok;
            ++at;
        }
        size_t next = at;
        if (at < n && Operand(code[at], q.A)) {
            next = at + 1;
            if (next + 1 < n && Operand(code[next], q.B) && code[next + 1].Op == TOp::Binary) {
                const int op = code[next + 1].Arg;
                if (Arithmetic(op, q.Op)) {
                    q.Binary = true;
                } else if (Relational(op, q.Op)) {
                    q.Binary = q.Relational = true;
                }
                if (q.Binary) {
                    q.OpAt = code[next + 1].Tok;
                    next += 2;
                }
            }
        }
        if (next > at) {
            const TInstr* after = next < n ? &code[next] : nullptr;
            if (after && after->Op == TOp::Let && !(after->Flags & IF::Indexed) && !q.Relational &&
                after->Tok->Target) {
                q.Kind = TQ::Store;
                q.Target = after->Tok->Target;
                ++next;
            } else if (after && after->Op == TOp::Result && !q.Relational) {
                q.Kind = TQ::Store;
                q.ToResult = true;
                ++next;
            } else if (after && after->Op == TOp::JumpFalse && (q.Relational || !q.Binary)) {
                q.Kind = TQ::CondJump;
                q.Jump = skip(size_t(after->Arg));
                ++next;
            } else {
                q.Kind = q.Binary ? TQ::Arith : TQ::Push;
                // (A while statement's mark keeps At for its break error.)
                if (!q.While && after && after->Op == TOp::Call && !(after->Flags & IF::Spread) &&
                    after->Tok->Target) {
                    q.CallAfter = true;
                    q.Target = after->Tok->Target;
                    q.At = after->Tok;
                    q.Jump = after->Count;
                    ++next;
                }
            }
        } else if (q.While) {
            q.Kind = TQ::Stmt;
        } else if (code[pc].Op == TOp::Binary &&
                   (Arithmetic(code[pc].Arg, q.Op) || Relational(code[pc].Arg, q.Op))) {
            q.Kind = TQ::BinaryTop;
            q.Relational = RelationOf(code[pc].Arg) >= 0;
            next = pc + 1;
            if (next < n && code[next].Op == TOp::Result) {
                q.ToResult = true;
                ++next;
            }
        } else if (code[pc].Op == TOp::Result) {
            q.Kind = TQ::ResultTop;
            next = pc + 1;
        } else if (code[pc].Op == TOp::Call && !(code[pc].Flags & IF::Spread) &&
                   code[pc].Tok->Target) {
            q.Kind = TQ::Call;
            q.Target = code[pc].Tok->Target;
            q.At = code[pc].Tok;
            q.Jump = code[pc].Count;
            next = pc + 1;
        }
        if (q.Relational)
            q.Holds = uint8_t(RelationHolds(-1, false, q.Op) | RelationHolds(1, false, q.Op) << 1 |
                              RelationHolds(0, true, q.Op) << 2);
        q.Raw = int32_t(next);
        q.Next = skip(next);
        quick[pc] = q;
    }
    // What does nothing takes the place of what comes next.
    for (size_t pc = 0; pc < n; ++pc) {
        if (!Quiet(code[pc])) continue;
        const size_t to = size_t(skip(pc));
        if (to >= n) {
            quick[pc].Kind = TQ::End;
        } else {
            quick[pc] = quick[to];
            // An instruction run as compiled has its own position.
            if (quick[pc].Kind == TQ::None) {
                quick[pc].Kind = TQ::Stmt;
                quick[pc].While = false;
                quick[pc].Next = int32_t(to);
            }
        }
    }
}

bool BuildFramed(const TToken& function, const std::vector<TProCalc::TQuick>& quick,
                 const TToken* places, int count, std::vector<TProCalc::TQuick>& framed) {
    if (function.ParamCount <= 0 || function.ParamCount > count || !function.Scope) return false;
    // The parameters are the first variables of the local list, bound in that order.
    std::vector<const TToken*> parameters;
    const TToken* p = function.Scope->First();
    for (int k = 0; k < function.ParamCount; ++k, p = p->Next) {
        if (!p) return false;
        parameters.push_back(p);
    }
    auto placeOf = [&](const TToken* v) {
        for (size_t k = 0; k < parameters.size(); ++k)
            if (parameters[k] == v) return int32_t(k);
        return int32_t(-1);
    };
    // The steps a run can reach (an entry inside a step's run of instructions is never run).
    const size_t n = quick.size();
    std::vector<bool> reached(n, false);
    std::vector<size_t> pending{0};
    while (!pending.empty()) {
        const size_t pc = pending.back();
        pending.pop_back();
        if (pc >= n || reached[pc]) continue;
        reached[pc] = true;
        const TProCalc::TQuick& q = quick[pc];
        if (q.Kind == TQ::None) return false;
        if (q.Kind == TQ::Store && !q.ToResult && placeOf(q.Target) >= 0) return false;
        if (q.Kind == TQ::End) continue;
        pending.push_back(size_t(q.Next));
        if (q.Kind == TQ::CondJump) pending.push_back(size_t(q.Jump));
    }
    framed = quick;
    for (TProCalc::TQuick& q : framed) {
        // Its call sites learn their functions for themselves.
        q.Callee = q.Framed = nullptr;
        q.Function = nullptr;
        for (TQOperand* o : {&q.A, &q.B}) {
            const int32_t place = placeOf(o->Var);
            if (place >= 0) o->Var = &places[place];
        }
    }
    return true;
}

} // namespace quorbel

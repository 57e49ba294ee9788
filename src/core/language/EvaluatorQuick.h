#pragma once
// The evaluator's fast form of compiled code (not part of its interface). Common runs of
// instructions on plain reals, such as "s + i" assigned to s or "i <= n" deciding a loop, are
// done in one step on numbers instead of value objects. Each step first checks that its values
// are what it expects (plain reals, a variable that is only a number); when they are not, the
// instructions run one by one as compiled, so results and errors never differ.
//
// Statement marks other than a while statement's (its break check) do nothing, and neither
// does a jump but move on: a step goes straight on to the next step that does something.

#include <cmath>

#include "language/Evaluator.h"

namespace quorbel {

enum class TQ : uint8_t {
    None,      // the instruction as compiled
    End,       // nothing left to do in the code
    Stmt,      // a while statement's mark: the break check
    Push,      // A: push it
    Arith,     // A B op: push the result
    Store,     // A [B op] Let x, or Result: into the variable or the function's value
    CondJump,  // A [B rel] JumpFalse: jump when false
    BinaryTop, // an arithmetic or relational Binary on the two values on top
    ResultTop, // Result of the value on top
    Call,      // a call of a user function: Target, with Jump arguments, at At
};

// The operation code of an arithmetic or bit operator token; -1 for every other token.
inline int OperationOf(int code) {
    switch (code) {
    case TC::Plus:
        return opAdd;
    case TC::Minus:
        return opSubtract;
    case TC::Times:
        return opMultiply;
    case TC::Divide:
        return opDivide;
    case TC::Div:
        return opIntDiv;
    case TC::Mod:
        return opIntMod;
    case TC::Power:
        return opPower;
    case TC::Shl:
        return opShiftLeft;
    case TC::Shr:
        return opShiftRight;
    case TC::And:
        return opBitAnd;
    case TC::Or:
        return opBitOr;
    case TC::Xor:
        return opBitXor;
    case TC::Incl:
        return opBitIncl;
    case TC::Excl:
        return opBitExcl;
    default:
        return -1;
    }
}

// The relation (TRelation) of a relational operator token; -1 for every other token.
inline int RelationOf(int code) {
    switch (code) {
    case TC::Equal:
        return relEqual;
    case TC::NotEqual:
        return relNotEqual;
    case TC::Greater:
        return relGreater;
    case TC::Less:
        return relLess;
    case TC::GreaterEqual:
        return relGreaterEqual;
    case TC::LessEqual:
        return relLessEqual;
    default:
        return -1;
    }
}

// A real literal (Var null), a variable's declaration, or a high-precision literal's own token
// (as a variable that never holds a real). In a function body's framed form a parameter is its
// place's variable among the evaluator's framed parameters instead.
struct TQOperand {
    const TToken* Var = nullptr;
    double Literal = 0;
};

struct TProCalc::TQuick {
    TQ Kind = TQ::None;
    bool While = false;      // a while statement's mark comes first: the break check
    bool Binary = false;     // B and Op take part
    bool Relational = false; // Op is a relation (TRelation), else an operation code
    bool ToResult = false;   // Store: into the function's value; BinaryTop: then Result
    bool CallAfter = false;  // Push, Arith: then the call of Target with Jump arguments
    uint8_t Op = 0;
    // A relation: whether it holds when A < B (bit 0), A > B (bit 1), A == B (bit 2).
    uint8_t Holds = 0;
    TQOperand A, B;
    TToken* Target = nullptr;     // Store: the variable
    const TToken* At = nullptr;   // the while statement (or the call), for its error
    const TToken* OpAt = nullptr; // A B op: the operator, for the operation's error
    int32_t Next = 0;             // where the code goes on; for CondJump when the condition holds
    int32_t Jump = 0;             // CondJump: where it goes on otherwise; Call: the arguments
    int32_t Raw = 0;              // the next instruction, statement marks not passed over
    // A call's function body in its fast form, its framed form (null: the body has none) and
    // the function (a forward's body), once the call has run.
    mutable const std::vector<TQuick>* Callee = nullptr;
    mutable const std::vector<TQuick>* Framed = nullptr;
    mutable TToken* Function = nullptr;
};

// The relation of a relational step between two plain reals: RealRelation, with the outcome
// for reals that are the same or clearly apart read from the step's Holds.
inline bool QuickRelation(double a, double b, const TProCalc::TQuick& q) {
    if (a == b) return (q.Holds & 4) != 0;
    if (!(std::fabs(a - b) > ClearlyApart)) [[unlikely]]
        return RealRelation(static_cast<long double>(a), static_cast<long double>(b), q.Op);
    return (q.Holds >> (a > b ? 1 : 0)) & 1;
}

// A variable that holds nothing but a number (or nothing) takes a real by its fields alone.
inline bool Light(const TNumber& v) {
    return !(v.DebugFlags & DF::Traced) && v.Items.empty() && v.Chars.empty() && v.Limbs.empty();
}

// An operand of a high-precision step: a high-precision literal or a variable that holds a
// number alone, high precision or real, read where it lies; null for anything else.
inline const TNumber* NumberOperand(const TQOperand& o) {
    const TNumber* v = o.Var;
    return v && (v->Kind == nkLarge || v->Kind == nkReal) ? v : nullptr;
}

inline void SetLight(TNumber& v, double x) {
    v.Value = x;
    v.IntValue = 0;
    v.Exponent = 0;
    v.Capacity = 0;
    v.HighIndex = -1;
    v.Negative = false;
    v.Kind = nkReal;
}

// Builds the fast form of code: one entry per instruction.
void BuildQuick(const TCode& code, std::vector<TProCalc::TQuick>& quick);

// The framed form of a function body from its fast form: the same steps, with the parameters
// read from the evaluator's framed parameters (one variable a place, parameters[k] for the
// k-th), so that a call need not set the parameters' values aside and bind them. False when
// the body has none: it has no parameters or more than there are places, or it has an
// instruction the fast form runs as compiled, or it assigns a parameter.
bool BuildFramed(const TToken& function, const std::vector<TProCalc::TQuick>& quick,
                 const TToken* places, int count, std::vector<TProCalc::TQuick>& framed);

} // namespace quorbel

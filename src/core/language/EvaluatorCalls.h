#pragma once
// The evaluator's calls (not part of its interface): what a call of a user function does once
// it has been checked, shared by Invoke and the fast form's calls, which check a call site
// only the first time it calls.
//
// A user function's parameters and local variables are tokens of its local list, shared by
// every activation. A call therefore sets their current values aside (parameters when it
// starts, a local when its "define" first runs) and puts them back when it returns, so that a
// recursive call never disturbs the values of the one that called it. A value that is only a
// number is set aside by its fields; any other is swapped into a kept object, never copied.
//
// A body that only reads its parameters, with every instruction in the fast form, has a framed
// form as well (BuildFramed), which reads the parameters from the evaluator's framed parameters:
// a call whose arguments are plain reals gives them their values (keeping the caller's) and
// binds nothing. Should an instruction have to run as compiled after all (a value the fast form
// does not take, the debugger's single step), the parameters are bound at that point to the
// values of the framed parameters (Unframe) and the body goes on in its fast form.

#include "language/Debug.h"
#include "language/EvaluatorQuick.h"

namespace quorbel {

inline TProCalc::TSaved& TProCalc::NewSaved() {
    if (savedTop_ == saved_.size()) saved_.resize(saved_.size() * 2 + 16);
    return saved_[savedTop_++];
}

inline bool TProCalc::SaveNew(TToken& variable) {
    if (!Light(variable)) [[unlikely]] {
        SaveWhole(variable);
        return false;
    }
    TSaved& s = NewSaved();
    s.Variable = &variable;
    s.Whole = false;
    s.Value = variable.Value;
    s.IntValue = variable.IntValue;
    s.Exponent = variable.Exponent;
    s.Capacity = variable.Capacity;
    s.HighIndex = variable.HighIndex;
    s.IntWidth = variable.IntWidth;
    s.FracWidth = variable.FracWidth;
    s.Negative = variable.Negative;
    s.Kind = variable.Kind;
    return true;
}

inline void TProCalc::SetFields(TNumber& v, const TSaved& s) {
    v.Value = s.Value;
    v.IntValue = s.IntValue;
    v.Exponent = s.Exponent;
    v.Capacity = s.Capacity;
    v.HighIndex = s.HighIndex;
    v.IntWidth = s.IntWidth;
    v.FracWidth = s.FracWidth;
    v.Negative = s.Negative;
    v.Kind = s.Kind;
}

inline void TProCalc::RestoreTo(size_t saveBase) {
    while (savedTop_ > saveBase) {
        const TSaved& s = saved_[--savedTop_];
        // A value set aside by its fields, and the variable still a number alone: the fields
        // go back.
        if (s.Whole || !Light(*s.Variable)) [[unlikely]]
            Restore(s, savedTop_);
        else
            SetFields(*s.Variable, s);
    }
}

// The arguments lie in the slots from argBase; the function's value is left in argBase. quick:
// the fast form of a statement body (null: run as compiled, or the body is an expression).
template <bool Framed>
inline bool TProCalc::Activate(TToken& fn, const TToken& at, size_t argBase, int argc,
                               const TQuickCode* quick, const TQuickCode* framed) {
    if (!Enter(at)) return false;

    const TModule* outer = module_;
    const TRList* outerScope = scope_;
    module_ = fn.Scope->Owner;
    scope_ = fn.Scope.get();
    const TDebugger::TStepOverScope stepOver(debugger_);
    TActivation act;
    act.SaveBase = savedTop_;
    // (A framed body runs no menu statement: it has no instruction the fast form leaves to run
    // as compiled.)
    if constexpr (!Framed) act.MenuBase = menuItems_.size();
    bool ok;
    if constexpr (Framed) {
        act.Unframed = quick;
        act.Function = &fn;
        act.ResultSlot = argBase;
        // The caller's framed parameters are kept here and put back after the call.
        double outer[FramedPlaces];
        for (int k = 0; k < argc; ++k) {
            outer[k] = framedParameters_[k].Value;
            framedParameters_[k].Value = slots_[argBase + size_t(k)].Real;
        }
        // The function's value starts as 0 where the first argument lay.
        SetSlotReal(argBase, 0);
        sp_ = argBase + 1;
        ok = Run(fn.Compiled, &act, framed);
        for (int k = 0; k < argc; ++k)
            framedParameters_[k].Value = outer[k];
    } else {
        act.ResultSlot = argBase;
        TToken* p = fn.Scope->First();
        for (int k = 0; k < argc; ++k, p = p->Next) {
            if (!p) break;
            const bool light = SaveNew(*p);
            const TSlot& arg = slots_[argBase + size_t(k)];
            if (arg.Tag == TTag::Real && light)
                SetLight(*p, arg.Real);
            else
                StoreInto(*p, argBase + size_t(k));
        }
        // The function's value starts as 0 where the first argument lay.
        sp_ = argBase;
        if (argc > 0) {
            SetSlotReal(sp_++, 0);
        } else {
            PushReal(0);
        }
        ok = fn.Statements ? Run(fn.Compiled, &act, quick) : ActivateExpression(fn, argBase);
    }
    RestoreTo(act.SaveBase);
    if constexpr (!Framed) {
        if (menuItems_.size() != act.MenuBase) [[unlikely]]
            menuItems_.resize(act.MenuBase);
    }
    module_ = outer;
    scope_ = outerScope;
    Leave();
    sp_ = argBase + 1;
    return ok && !errors_->ErrorPending();
}

} // namespace quorbel

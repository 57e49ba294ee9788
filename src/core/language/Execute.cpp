// The evaluator's calls and statements. How a call sets the values of its function's variables
// aside and puts them back: EvaluatorCalls.h.

#include "language/Debug.h"
#include "language/EvaluatorCalls.h"
#include "values/Fields.h"

namespace quorbel {

namespace {

bool HoldsParts(const TNumber& v) {
    return !v.Items.empty() || !v.Chars.empty() || !v.Limbs.empty();
}

} // namespace

void TProCalc::SaveWhole(TToken& variable) {
    const size_t i = savedTop_;
    if (savedWhole_.size() <= i) savedWhole_.resize(i + 1);
    if (!savedWhole_[i]) savedWhole_[i] = std::make_unique<TSimple>();
    SwapValues(variable, *savedWhole_[i]);
    TSaved& s = NewSaved();
    s.Variable = &variable;
    s.Whole = true;
}

inline void TProCalc::Save(TToken& variable, TActivation& act) {
    for (size_t i = act.SaveBase; i < savedTop_; ++i)
        if (saved_[i].Variable == &variable) return;
    SaveNew(variable);
}

// The value set aside in saved_[i] goes back into its variable, which was traced or holds
// more than a number.
void TProCalc::Restore(const TSaved& s, size_t i) {
    TToken& v = *s.Variable;
    if ((v.DebugFlags & DF::Traced) && debugger_) debugger_->Leaving(v);
    if (s.Whole) {
        TSimple& kept = *savedWhole_[i];
        SwapValues(v, kept);
        if (HoldsParts(kept)) kept.Clear();
    } else {
        if (HoldsParts(v)) v.Clear();
        SetFields(v, s);
    }
}

bool TProCalc::Call(const TInstr& in) {
    TToken& at = *in.Tok;
    if (!at.Target) return Raise(EE::UnknownSymbol, at);
    const size_t argBase = sp_ - in.Count;
    if (in.Flags & IF::Spread) {
        bool field = false;
        for (size_t k = argBase; k < sp_; ++k)
            field = field || (slots_[k].Tag == TTag::Value && objects_[k]->Has(nkField));
        if (field) {
            std::vector<const TNumber*> args;
            for (size_t k = argBase; k < sp_; ++k)
                args.push_back(&Obj(k));
            TSimple result;
            if (!SpreadCall(*at.Target, at, args, result)) return false;
            sp_ = argBase;
            SwapValues(PushValue(), result);
            Settle(argBase);
            return true;
        }
    }
    return Invoke(*at.Target, at, argBase, in.Count);
}

// A worksheet function called with field arguments runs once per element; fields of equal
// length go along together, and a field of fields spreads again.
bool TProCalc::SpreadCall(TToken& function, const TToken& at, std::vector<const TNumber*>& args,
                          TNumber& result) {
    int n = -1;
    for (const TNumber* a : args) {
        if (!a->Has(nkField)) continue;
        if (n < 0)
            n = a->Count();
        else if (a->Count() != n)
            return Raise(EE::IncompatibleArrays, at);
    }
    if (n < 0) {
        const size_t base = sp_;
        for (const TNumber* a : args)
            PushCopy(*a);
        const bool ok = Invoke(function, at, base, int(args.size()));
        if (ok) StoreInto(result, base);
        sp_ = base;
        return ok;
    }
    result.SetLength(0);
    result.Items.reserve(size_t(n));
    std::vector<const TNumber*> inner(args);
    for (int i = 0; i < n; ++i) {
        if (CheckBreak(at)) return false;
        for (size_t k = 0; k < args.size(); ++k)
            inner[k] = args[k]->Has(nkField) ? args[k]->Items[size_t(i)].get() : args[k];
        auto e = std::make_unique<TSimple>();
        if (!SpreadCall(function, at, inner, *e)) return false;
        result.Items.push_back(std::move(e));
    }
    return true;
}

bool TProCalc::CallFunction(TToken& function, const TToken& at,
                            const std::vector<const TNumber*>& args, TNumber& result) {
    const size_t base = sp_;
    for (const TNumber* a : args)
        PushCopy(*a);
    const bool ok = Invoke(function, at, base, int(args.size()));
    if (ok) StoreInto(result, base);
    sp_ = base;
    return ok;
}

// The arguments lie in the slots from argBase; the function's value is left in argBase.
bool TProCalc::Invoke(TToken& target, const TToken& at, size_t argBase, int argc,
                      const TQuick* site) {
    TToken* fn = &target;
    if (fn->Code == TC::Forward) {
        if (!fn->Partner) return Raise(EE::Forward, at);
        fn = fn->Partner;
    }
    if (!fn->IsFunction() || !fn->Scope) return Raise(EE::FunctionName, at);
    if (fn->ParamCount >= 0 && argc != fn->ParamCount)
        return Raise(argc < fn->ParamCount ? 211 : 209, at);
    const TQuickCode* quick = nullptr;
    if (fn->Statements && fast_) {
        quick = &QuickFor(fn->Compiled);
        // The call site keeps what it needs to call the function again at once.
        if (site) {
            site->Callee = quick;
            site->Framed = FramedFor(*fn, *quick);
            site->Function = fn;
        }
    }
    return Activate<false>(*fn, at, argBase, argc, quick);
}

// The run of a function whose body is an expression; its value goes into argBase.
bool TProCalc::ActivateExpression(TToken& fn, size_t argBase) {
    const size_t base = sp_;
    const bool ok = Run(fn.Compiled, nullptr) && sp_ == base + 1;
    if (ok) {
        slots_[argBase] = slots_[base];
        if (slots_[base].Tag == TTag::Value) std::swap(objects_[argBase], objects_[base]);
    }
    return ok;
}

// ---- statements -----------------------------------------------------------------------------

bool TProCalc::Define(const TInstr& in, TActivation& act) {
    TToken& var = *in.Tok;
    Save(var, act);
    if (in.Flags & IF::Value) {
        StoreInto(var, sp_ - 1);
        --sp_;
    } else {
        var.SetReal(0);
    }
    return true;
}

bool TProCalc::Let(const TInstr& in) {
    const TToken& ref = *in.Tok;
    TToken& decl = *ref.Target;
    if (!(in.Flags & IF::Indexed)) {
        StoreInto(decl, sp_ - 1);
        --sp_;
        return true;
    }
    // An index list means what it means when the variable is read: x[i] is element i, x[i, j]
    // the elements i and j, which take the elements of a field of as many values, and a
    // further bracket indexes what the one before selected (x[i][j] is element j of x[i]).
    if (decl.Kind == 0 && !ResolveIdentifier(decl, ref)) return false;
    const size_t groups = in.Count;
    const size_t first = sp_ - 1 - groups;
    std::vector<TNumber*> selected{&decl};
    bool many = false; // selected is a selection, not one element
    for (size_t g = 0; g < groups; ++g) {
        const TSimple& idx = Obj(first + g);
        std::vector<TNumber*> picks;
        picks.reserve(idx.Items.size());
        for (const auto& e : idx.Items) {
            long double x = 0;
            if (e->Has(nkField)) return Raise(EE::MultiDimensional, ref);
            if (!e->ReadDouble(x)) return Relocate(ref);
            const int64_t k = TruncToInt64(x);
            TNumber& base = *selected.front();
            const int64_t count =
                many ? int64_t(selected.size()) : (base.Has(nkField) ? int64_t(base.Count()) : 0);
            if (k < 1 || k > count) return Raise(EE::ArrayRange, ref);
            picks.push_back(many ? selected[size_t(k - 1)] : base.Items[size_t(k - 1)].get());
        }
        selected = std::move(picks);
        many = selected.size() != 1;
    }
    TSimple& v = Top();
    if (!many) {
        if (selected.front()->Depth() != v.Depth()) return Raise(EE::IncompatibleAssignment, ref);
        selected.front()->MoveFrom(v);
    } else {
        if (!v.Has(nkField) || size_t(v.Count()) != selected.size())
            return Raise(EE::IncompatibleAssignment, ref);
        for (size_t k = 0; k < selected.size(); ++k)
            if (selected[k]->Depth() != v.Items[k]->Depth())
                return Raise(EE::IncompatibleAssignment, ref);
        for (size_t k = 0; k < selected.size(); ++k)
            selected[k]->Assign(*v.Items[k]);
    }
    for (size_t g = 0; g < groups; ++g)
        Obj(first + g).Clear();
    sp_ = first;
    return true;
}

/* next -> NEXT x [ "=" e ] ; appends e at x's next index, growing x by a copy of its first
   element; without a value the index goes back to -1 */
bool TProCalc::Next(const TInstr& in) {
    const TToken& ref = *in.Tok;
    TToken& decl = *ref.Target;
    if (!(in.Flags & IF::Value)) {
        decl.SetIndex(-1);
        return true;
    }
    if (decl.Kind == 0 && !ResolveIdentifier(decl, ref)) return false;
    if (!decl.Has(nkField)) decl.SetLength(0);
    int64_t index = decl.Has(nkIndex) ? int64_t(decl.IntValue) + 1 : 0;
    if (index < 0) index = 0;
    if (index >= MaxGeneratedElements) return Raise(EE::OutOfMemory, ref);
    while (decl.Count() <= index) {
        auto e = std::make_unique<TSimple>();
        if (decl.Count() > 0) e->Assign(*decl.Items[0]);
        decl.Items.push_back(std::move(e));
    }
    decl.Items[size_t(index)]->MoveFrom(Top());
    decl.SetIndex(int32_t(index));
    --sp_;
    return true;
}

bool TProCalc::Display(const TInstr& in) {
    const bool formatted = (in.Flags & IF::Value) != 0;
    TSimple& value = Obj(sp_ - (formatted ? 2 : 1));
    if (value.Has(nkField)) return Raise(EE::FieldHere, *in.Tok);
    const std::string format = formatted ? ValueText(Top()) : std::string();
    services_->Display(value, format, formatted);
    sp_ -= formatted ? 2 : 1;
    if (errors_->ErrorPending()) return Relocate(*in.Tok);
    return true;
}

bool TProCalc::Input(const TInstr& in) {
    const bool preset = (in.Flags & IF::Value) != 0;
    const std::string presetText = preset ? ValueText(Top()) : std::string();
    const std::string prompt = ValueText(Obj(sp_ - (preset ? 2 : 1)));
    sp_ -= preset ? 2 : 1;
    std::string answer;
    // A dialog the user broke off (Ctrl+C while it waits) ends the calculation there.
    if (!services_->Input(prompt, presetText, answer)) return !CheckBreak(*in.Tok);
    // A decimal comma reads as a point.
    const size_t comma = answer.find(',');
    if (comma != std::string::npos) answer[comma] = '.';
    if (answer.empty()) answer.assign(1, '0');
    in.Tok->Target->SetText(answer);
    return true;
}

bool TProCalc::Menu(const TInstr& in, TActivation& act) {
    const std::string title = ValueText(Top());
    --sp_;
    std::vector<std::pair<std::string, TToken*>> items(
        std::make_move_iterator(menuItems_.begin() + std::ptrdiff_t(act.MenuBase)),
        std::make_move_iterator(menuItems_.end()));
    menuItems_.resize(act.MenuBase);
    std::vector<std::string> captions;
    for (const auto& item : items)
        captions.push_back(item.first);
    const int chosen = services_->Menu(title, captions);
    if (chosen < 0 || chosen >= int(items.size())) return !CheckBreak(*in.Tok);
    TToken* function = items[size_t(chosen)].second;
    if (!function || !function->IsFunction()) return Raise(EE::FunctionName, *in.Tok);
    TSimple ignored;
    return CallFunction(*function, *in.Tok, {}, ignored);
}

} // namespace quorbel

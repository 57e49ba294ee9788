// The evaluator's expressions: the value stack, the run loop, identifier resolution,
// operators, built-in functions, field constructors, ranges and indexing.
//
// The value stack holds plain reals and truth values as numbers and every other value in a
// value object of its own slot; objects are kept from one evaluation to the next, so a loop
// that only computes reals allocates nothing. A variable is read by copying its value onto
// the stack: the copy stays what it was even when a call further on in the same expression
// changes the variable (recursion rebinds parameters while their old values are in use).

#include <cmath>
#include <exception>

#include "language/Debug.h"
#include "language/EvaluatorCalls.h"
#include "pages/DataSheet.h"
#include "values/Fields.h"
#include "values/Large.h"
#include "worksheet/State.h"

namespace quorbel {

namespace {

// The four operations on plain reals as the arithmetic makes them (in extended precision);
// false where the arithmetic gives no real (a division by zero is undefined).
inline bool RealOperate(int op, double a, double b, double& r) {
    const long double x = a, y = b;
    switch (op) {
    case opAdd:
        r = double(x + y);
        return true;
    case opSubtract:
        r = double(x - y);
        return true;
    case opMultiply:
        r = double(x * y);
        return true;
    case opDivide:
        if (y == 0) return false;
        r = double(x / y);
        return true;
    default:
        return false;
    }
}

inline bool QuickOperand(const TQOperand& o, double& x) {
    if (!o.Var) {
        x = o.Literal;
        return true;
    }
    if (o.Var->Kind != nkReal) return false;
    x = o.Var->Value;
    return true;
}

// Values in slots that are popped keep their memory until the slot is used again; a large
// field or text is let go at once.
void Shed(TNumber& v) {
    if (!v.Items.empty() || v.Chars.capacity() > 64 || v.Limbs.capacity() > 64) v.Clear();
}

} // namespace

std::string ValueText(const TNumber& v) {
    if (v.Has(nkText)) return v.GetText();
    if (v.Has(nkField)) return {};
    TSimple text, nothing;
    if (!JoinText(text, v, nothing)) return {};
    return text.GetText();
}

void SwapValues(TNumber& a, TNumber& b) {
    std::swap(a.Value, b.Value);
    std::swap(a.IntValue, b.IntValue);
    a.Chars.swap(b.Chars);
    a.Limbs.swap(b.Limbs);
    std::swap(a.Exponent, b.Exponent);
    std::swap(a.Capacity, b.Capacity);
    std::swap(a.HighIndex, b.HighIndex);
    std::swap(a.Negative, b.Negative);
    std::swap(a.Kind, b.Kind);
    a.Items.swap(b.Items);
    std::swap(a.IntWidth, b.IntWidth);
    std::swap(a.FracWidth, b.FracWidth);
}

namespace {

// A page named without "." as a value. A data sheet is read from the text the compile took,
// so the calculation thread never asks an editor for it; table pages come from the services.
bool ReadWholePage(const TLanguageState& state, ICalcServices& services, int pageIndex,
                   TNumber& value) {
    for (const auto& m : state.Modules)
        if (m->PageIndex == pageIndex && m->Kind == TPageKind::DataSheet)
            return ReadDataSheet(m->Text, value);
    return services.ReadPage(pageIndex, value);
}

} // namespace

bool ICalcServices::ReadPage(int pageIndex, TNumber& value) {
    (void)pageIndex;
    value.Clear();
    SetErrorKeepPosition(EE::UnknownSymbol);
    return false;
}

bool ICalcServices::CallScript(int pageIndex, const std::string& function,
                               const std::vector<const TNumber*>& arguments, TNumber& result) {
    (void)pageIndex;
    (void)function;
    (void)arguments;
    result.Clear();
    SetErrorKeepPosition(EE::NoScript);
    return false;
}

TProCalc::TProCalc(TLanguageState& state, ICalcServices* services)
    : state_(state), services_(services ? services : &noServices_),
      break_(&ProgramState().BreakRequested), errors_(&Errors()), debugger_(services_->Debugger()) {
    zero_.SetReal(0);
    for (TToken& p : framedParameters_)
        SetLight(p, 0);
    Reserve(64);
    for (const auto& m : state_.Modules) {
        if (!m->List) continue;
        for (TToken* t = m->List->First(); t; t = t->Next)
            owners_.emplace(t, m.get());
    }
}

TProCalc::~TProCalc() = default;

void TProCalc::MarkStackBase() {
    stackBase_ = static_cast<const char*>(__builtin_frame_address(0));
}

const TModule* TProCalc::ModuleOf(const TToken& symbol) const {
    const auto it = owners_.find(&symbol);
    return it == owners_.end() ? nullptr : it->second;
}

// ---- the value stack ------------------------------------------------------------------------

void TProCalc::Reserve(size_t n) {
    if (n <= slots_.size()) return;
    const size_t size = std::max(n, slots_.size() * 2);
    slots_.resize(size, TSlot{0, TTag::Real});
    objects_.resize(size);
}

TSimple& TProCalc::Obj(size_t i) {
    std::unique_ptr<TSimple>& o = objects_[i];
    if (!o) o = std::make_unique<TSimple>();
    TSlot& s = slots_[i];
    if (s.Tag == TTag::Real)
        o->SetReal(s.Real);
    else if (s.Tag == TTag::Boolean)
        o->SetBoolean(s.Real != 0);
    s.Tag = TTag::Value;
    return *o;
}

TSimple& TProCalc::PushValue() {
    if (sp_ == slots_.size()) Reserve(sp_ + 1);
    std::unique_ptr<TSimple>& o = objects_[sp_];
    if (!o) o = std::make_unique<TSimple>();
    slots_[sp_++].Tag = TTag::Value;
    return *o;
}

void TProCalc::PushCopy(const TNumber& v) {
    if (v.Kind == nkReal) {
        PushReal(v.Value);
        return;
    }
    if (v.Kind == (nkReal | nkBoolean)) {
        PushReal(v.Value);
        slots_[sp_ - 1].Tag = TTag::Boolean;
        return;
    }
    PushValue().Assign(v);
}

void TProCalc::Settle(size_t i) {
    TSlot& s = slots_[i];
    if (s.Tag != TTag::Value) return;
    TSimple& o = *objects_[i];
    if (o.Kind == nkReal) {
        s = {o.Value, TTag::Real};
        Shed(o);
    }
}

void TProCalc::StoreInto(TNumber& variable, size_t i) {
    TSlot& s = slots_[i];
    if (s.Tag == TTag::Real && Light(variable)) {
        SetLight(variable, s.Real);
        return;
    }
    if (s.Tag != TTag::Value) {
        if (s.Tag == TTag::Real)
            variable.SetReal(s.Real);
        else
            variable.SetBoolean(s.Real != 0);
        return;
    }
    TSimple& o = *objects_[i];
    if (variable.DebugFlags & DF::Traced)
        variable.MoveFrom(o);
    else
        SwapValues(variable, o);
    Shed(o);
}

// ---- errors ---------------------------------------------------------------------------------

void TProCalc::SetSource() {
    errors_->SetErrorSource(module_ ? module_->Editor : nullptr,
                            module_ ? module_->Name : std::string());
}

bool TProCalc::Raise(uint16_t code, const TToken& at) {
    if (errors_->ErrorPending()) return false;
    SetSource();
    errors_->SetError(code, at.Col, at.Row);
    return false;
}

void TProCalc::RaiseText(const std::string& text, const TToken& at) {
    if (errors_->ErrorPending()) return;
    SetSource();
    errors_->SetErrorText(text, at.Col, at.Row);
}

// The value operations record their errors at the position last set; the error is recorded
// again, the same code at the token that ran the operation.
bool TProCalc::Relocate(const TToken& at) {
    if (!errors_->ErrorPending()) return false;
    const TError e = errors_->Pending();
    errors_->ClearError();
    SetSource();
    errors_->SetErrorPosition(at.Col, at.Row);
    if (e.Code == ErrFreeText)
        errors_->SetErrorTextKeep(e.FreeText);
    else
        errors_->SetErrorKeepPosition(e.Code);
    if (e.SecondCode != 0) errors_->SetSecondCode(e.SecondCode);
    return false;
}

bool TProCalc::Break(const TToken& at) {
    Raise(EE::UserBreak, at);
    return true;
}

// Every call and every variable computed on first use passes Enter: a runaway recursion ends
// with an error long before the thread's stack does.
bool TProCalc::EnterDeep(const TToken& at, const char* here) {
    if (!stackBase_) {
        stackBase_ = here;
        if (depth_ <= MaxCallDepth) return true;
    }
    --depth_;
    RaiseText(StackOverflowText, at);
    return false;
}

// ---- the run loop ---------------------------------------------------------------------------

// A call of the fast form, its arguments on top of the stack. Once the call site has called
// its function, it calls it again without the checks, which can only come out the same. Kept
// out of the run loop, which keeps its registers for its steps.
bool TProCalc::QuickCall(const TQuick& q) {
    const size_t argBase = sp_ - size_t(q.Jump);
    if (q.Callee) [[likely]]
        return Activate<false>(*q.Function, *q.At, argBase, q.Jump, q.Callee);
    return Invoke(*q.Target, *q.At, argBase, q.Jump, &q);
}

// A call site that meets an argument other than a plain real (high-precision numbers, say)
// calls its function's fast form from then on.
bool TProCalc::FramedCall(const TQuick& q) {
    const size_t argBase = sp_ - size_t(q.Jump);
    for (size_t k = argBase; k < sp_; ++k) {
        if (slots_[k].Tag != TTag::Real) [[unlikely]] {
            q.Framed = nullptr;
            return QuickCall(q);
        }
    }
    return Activate<true>(*q.Function, *q.At, argBase, q.Jump, q.Callee, q.Framed);
}

const TProCalc::TQuickCode* TProCalc::FramedFor(const TToken& fn, const TQuickCode& quick) {
    const auto [at, fresh] = framed_.try_emplace(&fn.Compiled);
    if (fresh && !BuildFramed(fn, quick, framedParameters_, FramedPlaces, at->second))
        at->second.clear();
    return at->second.empty() ? nullptr : &at->second;
}

void TProCalc::Unframe(TActivation& act) {
    TToken* p = act.Function->Scope->First();
    for (int k = 0; k < act.Function->ParamCount; ++k, p = p->Next) {
        SaveNew(*p);
        const double x = framedParameters_[k].Value;
        if (Light(*p))
            SetLight(*p, x);
        else
            p->SetReal(x);
    }
    act.Unframed = nullptr;
}

const TProCalc::TQuickCode& TProCalc::QuickFor(const TCode& code) {
    TQuickCache& c = quickCache_[(reinterpret_cast<uintptr_t>(&code) >> 4) & 63];
    if (c.Code == &code) return *c.Quick;
    const auto [at, fresh] = quick_.try_emplace(&code);
    if (fresh) BuildQuick(code, at->second);
    c = {&code, &at->second};
    return at->second;
}

bool TProCalc::Evaluate(const TCode& code, TNumber& result) {
    const size_t base = sp_;
    const bool ok = Run(code, nullptr) && sp_ == base + 1;
    if (ok) {
        StoreInto(result, base);
    } else {
        result.SetReal(0);
    }
    sp_ = base;
    return ok && !errors_->ErrorPending();
}

namespace {

// Field constructors left open by a run that failed go with it.
template <class V> class TSizeMark {
public:
    explicit TSizeMark(V& v) : v_(v), size_(v.size()) {}
    ~TSizeMark() {
        if (v_.size() > size_) v_.resize(size_);
    }
    TSizeMark(const TSizeMark&) = delete;
    TSizeMark& operator=(const TSizeMark&) = delete;

private:
    V& v_;
    size_t size_;
};

} // namespace

inline bool TProCalc::Stepping() const {
    return debugger_ && debugger_->Stepping();
}

bool TProCalc::Run(const TCode& code, TActivation* act, const TQuickCode* fastForm) {
    const TSizeMark mark(builders_);
    const size_t n = code.size();
    size_t pc = 0;
    if (!fast_ || Stepping()) {
        if (act && act->Unframed) Unframe(*act);
        return RunAsCompiled(code, pc, act);
    }
    const TQuickCode* form = fastForm ? fastForm : &QuickFor(code);
    while (pc < n) {
        // A single step stops at every statement mark, which the fast form passes over.
        if (Stepping()) [[unlikely]] {
            if (act && act->Unframed) Unframe(*act);
            return RunAsCompiled(code, pc, act);
        }
        const TQuick& q = (*form)[pc];
        // The fast form first; when its values are not plain reals, the instruction as compiled.
        switch (q.Kind) {
        case TQ::None:
            break;
        case TQ::End:
            return true;
        case TQ::Stmt:
            if (q.While && CheckBreak(*q.At)) return false;
            pc = size_t(q.Next);
            continue;
        case TQ::Push: {
            double a;
            if (!QuickOperand(q.A, a)) break;
            if (q.While && CheckBreak(*q.At)) return false;
            PushReal(a);
            if (q.CallAfter) goto call;
            pc = size_t(q.Next);
            continue;
        }
        case TQ::Arith: {
            double a, b, r;
            if (!QuickOperand(q.A, a) || !QuickOperand(q.B, b)) [[unlikely]] {
                bool holds;
                const int done = LargeStep(q, holds);
                if (done < 0) return false;
                if (done == 0) break;
                if (q.CallAfter) goto call;
                pc = size_t(q.Next);
                continue;
            }
            if (q.Relational) {
                if (q.While && CheckBreak(*q.At)) return false;
                PushReal(QuickRelation(a, b, q) ? 1 : 0);
                slots_[sp_ - 1].Tag = TTag::Boolean;
            } else {
                if (!RealOperate(q.Op, a, b, r)) break;
                if (q.While && CheckBreak(*q.At)) return false;
                PushReal(r);
            }
            if (q.CallAfter) goto call;
            pc = size_t(q.Next);
            continue;
        }
        case TQ::Store: {
            double a, b;
            if (!QuickOperand(q.A, a) || (q.Binary && !QuickOperand(q.B, b))) [[unlikely]] {
                bool holds;
                const int done = LargeStep(q, holds);
                if (done < 0) return false;
                if (done == 0) break;
                pc = size_t(q.Next);
                continue;
            }
            if (q.Binary && !RealOperate(q.Op, a, b, a)) break;
            if (q.ToResult) {
                SetSlotReal(act->ResultSlot, a);
            } else {
                if (!Light(*q.Target)) break;
                SetLight(*q.Target, a);
            }
            pc = size_t(q.Next);
            continue;
        }
        case TQ::CondJump: {
            double a, b = 0;
            bool holds;
            if (QuickOperand(q.A, a) && (!q.Binary || QuickOperand(q.B, b))) [[likely]] {
                if (q.Binary) {
                    holds = QuickRelation(a, b, q);
                } else {
                    holds = !(fabsl(static_cast<long double>(a)) < NullTolerance);
                }
                if (q.While && CheckBreak(*q.At)) return false;
            } else {
                const int done = LargeStep(q, holds);
                if (done < 0) return false;
                if (done == 0) break;
            }
            pc = size_t(holds ? q.Next : q.Jump);
            continue;
        }
        case TQ::BinaryTop: {
            TSlot& r = slots_[sp_ - 1];
            TSlot& l = slots_[sp_ - 2];
            if (l.Tag != TTag::Real || r.Tag != TTag::Real) break;
            if (q.Relational) {
                l = {QuickRelation(l.Real, r.Real, q) ? 1.0 : 0.0, TTag::Boolean};
            } else {
                double x;
                if (!RealOperate(q.Op, l.Real, r.Real, x)) break;
                l.Real = x;
            }
            --sp_;
            if (q.ToResult) slots_[act->ResultSlot] = slots_[--sp_];
            pc = size_t(q.Next);
            continue;
        }
        case TQ::Call:
        call:
            // (Push and Arith with CallAfter come here once their value is on the stack.)
            if (!(q.Framed ? FramedCall(q) : QuickCall(q))) return false;
            pc = size_t(Stepping() ? q.Raw : q.Next);
            continue;
        case TQ::ResultTop: {
            const TSlot& t = slots_[sp_ - 1];
            if (t.Tag == TTag::Value) break;
            slots_[act->ResultSlot] = t;
            --sp_;
            pc = size_t(q.Next);
            continue;
        }
        default: // (every kind has its case)
            __builtin_unreachable();
        }
        if (act && act->Unframed) [[unlikely]] {
            form = act->Unframed;
            Unframe(*act);
        }
        if (!Step(code, pc, act) || errors_->ErrorPending()) return false;
    }
    return true;
}

// A B op of the fast form where an operand is a high-precision number: the operation reads
// both where they lie (a variable is not copied onto the stack first). A sum, difference or
// product of two high-precision numbers into a high-precision variable is written into it in
// place; other results are computed into a scratch value and swapped into the variable that
// takes them (Store) or onto the stack (Arith); a relation deciding a jump (CondJump) gives
// holds. 1 when done, 0 when the instructions must run as compiled (nothing has happened
// then), -1 on an error.
int TProCalc::LargeStep(const TQuick& q, bool& holds) {
    if (!q.Binary || q.ToResult) return 0;
    const TNumber* a = NumberOperand(q.A);
    const TNumber* b = a ? NumberOperand(q.B) : nullptr;
    if (!b) return 0;
    TToken* target = q.Kind == TQ::Store ? q.Target : nullptr;
    if (target && (target->DebugFlags & DF::Traced)) return 0;
    if (q.While && CheckBreak(*q.At)) return -1;
    const bool larges = a->Kind == nkLarge && b->Kind == nkLarge;
    if (q.Relational) {
        if (q.Kind == TQ::CondJump && larges) {
            const int order = LargeCompare(*a, *b);
            switch (q.Op) {
            case relEqual:
                holds = order == 0;
                break;
            case relNotEqual:
                holds = order != 0;
                break;
            case relGreater:
                holds = order > 0;
                break;
            case relLess:
                holds = order < 0;
                break;
            case relGreaterEqual:
                holds = order >= 0;
                break;
            default:
                holds = order <= 0;
                break;
            }
            return 1;
        }
        if (!Relate(truth_, *a, *b, q.Op)) {
            Relocate(*q.OpAt);
            return -1;
        }
        if (q.Kind == TQ::CondJump) {
            holds = truth_.Value != 0;
        } else {
            SwapValues(PushValue(), truth_);
            Settle(sp_ - 1);
        }
        return 1;
    }
    if (target == a && q.Op == opAdd && LargeCountUp(*target, *b)) return 1;
    if (target && larges && target->Kind == nkLarge && q.Op != opDivide) {
        // Straight to the high-precision arithmetic, as Operate would go; only a failed
        // allocation stops these, before the variable is written.
        bool done;
        try {
            done = LargeOperate(*target, *a, *b, q.Op);
        } catch (const std::exception& e) {
            SetRuntimeError(e);
            done = false;
        }
        if (done) return 1;
        Relocate(*q.OpAt);
        return -1;
    }
    if (!Operate(scratch_, *a, *b, q.Op)) {
        Relocate(*q.OpAt);
        return -1;
    }
    if (scratch_.Kind == 0) {
        Raise(EE::Incompatible, *q.OpAt);
        return -1;
    }
    if (target) {
        if (scratch_.Kind == nkReal) {
            if (Light(*target))
                SetLight(*target, scratch_.Value);
            else
                target->SetReal(scratch_.Value);
        } else {
            SwapValues(*target, scratch_);
        }
    } else {
        SwapValues(PushValue(), scratch_);
        Settle(sp_ - 1);
    }
    Shed(scratch_);
    return 1;
}

bool TProCalc::RunAsCompiled(const TCode& code, size_t pc, TActivation* act) {
    while (pc < code.size())
        if (!Step(code, pc, act) || errors_->ErrorPending()) return false;
    return true;
}

// One instruction as compiled; pc moves on to the next one or to the jump's target.
bool TProCalc::Step(const TCode& code, size_t& pc, TActivation* act) {
    const TInstr& in = code[pc++];
    switch (in.Op) {
    case TOp::Lit:
        PushCopy(*in.Tok);
        return true;
    case TOp::Load:
        return Load(in);
    case TOp::Index:
        return Index(in);
    case TOp::Func:
        return Function(in);
    case TOp::Call:
        return Call(in);
    case TOp::Member:
        return LoadMember(in);
    case TOp::Binary:
        return Binary(in);
    case TOp::Neg:
        return Negate(in);
    case TOp::FieldBegin:
        builders_.emplace_back().Rows.emplace_back();
        return true;
    case TOp::Elem:
    case TOp::ElemSub:
        return Element(in, builders_.back(), in.Op == TOp::ElemSub);
    case TOp::ElemRange:
        return Range(in, builders_.back());
    case TOp::FieldRow:
        builders_.back().Rows.emplace_back();
        return true;
    case TOp::FieldEnd:
        FieldEnd(builders_.back());
        builders_.pop_back();
        return true;
    case TOp::Stmt:
        if (Stepping() && !StopHere(*in.Tok, false)) return false;
        return !(in.Arg == KW::While && CheckBreak(*in.Tok));
    case TOp::Define:
        return Define(in, *act);
    case TOp::Let:
        return Let(in);
    case TOp::Next:
        return Next(in);
    case TOp::Result:
        StoreInto(Obj(act->ResultSlot), sp_ - 1);
        Settle(act->ResultSlot);
        --sp_;
        return true;
    case TOp::JumpFalse: {
        bool isNull = false;
        if (!Condition(in, isNull)) return false;
        if (isNull) pc = size_t(in.Arg);
        return true;
    }
    case TOp::Jump:
        pc = size_t(in.Arg);
        return true;
    case TOp::Pop:
        if (slots_[sp_ - 1].Tag == TTag::Value) Shed(*objects_[sp_ - 1]);
        --sp_;
        return true;
    case TOp::Display:
        return Display(in);
    case TOp::Input:
        return Input(in);
    case TOp::MenuItem:
        menuItems_.emplace_back(ValueText(Top()), in.Tok->Target);
        --sp_;
        return true;
    case TOp::Menu:
        return Menu(in, *act);
    case TOp::Trace:
        if (debugger_) debugger_->TraceValue(*in.Tok->Target);
        return true;
    case TOp::Watch:
        if (debugger_) debugger_->WatchValue(*in.Tok->Target);
        return true;
    case TOp::Break:
        if (!debugger_ || !debugger_->IsOpen() || debugger_->BreakDisabled(*in.Tok)) return true;
        return StopHere(*in.Tok, true);
    }
    return true;
}

// ---- names ----------------------------------------------------------------------------------

bool TProCalc::ResolveIdentifier(TToken& decl, const TToken& at) {
    if (decl.Kind != 0) return true;
    if (decl.HasFlag(TF::InEvaluation)) return Raise(EE::Circular, at);
    if (decl.IsFunction())
        return Raise(decl.Code == TC::Forward && !decl.Partner ? EE::Forward : EE::WithoutSymbol,
                     at);
    if (!decl.Compiled.empty()) return EvaluateSymbol(decl);
    if (decl.Class == tcVariable || decl.Class == tcParameter) return true;
    return Raise(EE::Undeclared, at);
}

bool TProCalc::EvaluateSymbol(TToken& symbol) {
    if (symbol.HasFlag(TF::InEvaluation)) return Raise(EE::Circular, symbol);
    if (!Enter(symbol)) return false;
    symbol.Flags |= TF::InEvaluation;
    const TModule* outer = module_;
    module_ = ModuleOf(symbol);
    TValueState& values = ValueState();
    const bool table = values.TableMode;
    if (symbol.HasFlag(TF::TableDef)) values.TableMode = true;

    const size_t base = sp_;
    const bool ok = Run(symbol.Compiled, nullptr) && sp_ == base + 1;
    if (ok) StoreInto(symbol, base);
    sp_ = base;

    values.TableMode = table;
    module_ = outer;
    symbol.Flags &= ~TF::InEvaluation;
    Leave();
    return ok && !errors_->ErrorPending();
}

bool TProCalc::Load(const TInstr& in) {
    const TToken& ref = *in.Tok;
    TToken* decl = ref.Target;
    if (!decl) {
        if (ref.PageIndex < 0) return Raise(EE::UnknownSymbol, ref);
        TSimple& s = PushValue();
        if (!ReadWholePage(state_, *services_, ref.PageIndex, s)) return Relocate(ref);
        return true;
    }
    if (decl->Kind == 0 && !ResolveIdentifier(*decl, ref)) return false;
    if (decl->Kind != 0) {
        PushCopy(*decl);
        return true;
    }
    // A declared variable without a value is 0; anything else must have one.
    if (decl->Class != tcVariable && decl->Class != tcParameter) return Raise(EE::Undeclared, ref);
    PushReal(0);
    return true;
}

bool TProCalc::LoadMember(const TInstr& in) {
    const TToken& t = *in.Tok;
    if (!t.Target) {
        for (const auto& m : state_.Modules)
            if (m->PageIndex == t.PageIndex && m->Kind == TPageKind::Php) return ScriptCall(in);
        // Data sheets and tables have no members: the reference has no value.
        sp_ -= in.Count;
        PushValue().Clear();
        return true;
    }
    TToken& decl = *t.Target;
    if (in.Flags & IF::Call) return Invoke(decl, t, sp_ - in.Count, in.Count);
    if (decl.Kind == 0 && !ResolveIdentifier(decl, t)) return false;
    if (decl.Kind != 0) {
        PushCopy(decl);
        return true;
    }
    if (decl.Class != tcVariable && decl.Class != tcParameter) return Raise(EE::Undeclared, t);
    PushReal(0);
    return true;
}

bool TProCalc::ScriptCall(const TInstr& in) {
    const TToken& t = *in.Tok;
    const size_t base = sp_ - in.Count;
    std::vector<const TNumber*> args;
    for (size_t k = base; k < sp_; ++k)
        args.push_back(&Obj(k));
    const size_t dot = t.Name.find('.');
    const std::string function = dot == std::string::npos ? t.Name : t.Name.substr(dot + 1);
    TSimple result;
    if (!services_->CallScript(t.PageIndex, function, args, result)) {
        // An error the script reported on one of its lines stays in the script's page.
        for (const auto& m : state_.Modules)
            if (m->PageIndex == t.PageIndex && m->Editor && errors_->ErrorPending() &&
                errors_->Pending().Editor == m->Editor)
                return false;
        return Relocate(t);
    }
    sp_ = base;
    SwapValues(PushValue(), result);
    Settle(base);
    return true;
}

// ---- operators and functions ----------------------------------------------------------------

bool TProCalc::Binary(const TInstr& in) {
    const int code = in.Arg;
    TSlot& rs = slots_[sp_ - 1];
    TSlot& ls = slots_[sp_ - 2];
    const int op = OperationOf(code);
    const int relation = RelationOf(code);
    if (ls.Tag == TTag::Real && rs.Tag == TTag::Real) {
        if (op >= 0 && op <= opDivide) {
            double r;
            if (RealOperate(op, ls.Real, rs.Real, r)) {
                ls.Real = r;
                --sp_;
                return true;
            }
        } else if (relation >= 0) {
            ls = {RealRelation(ls.Real, rs.Real, relation) ? 1.0 : 0.0, TTag::Boolean};
            --sp_;
            return true;
        }
    }
    TSimple& l = Obj(sp_ - 2);
    TSimple& r = Obj(sp_ - 1);
    bool ok;
    if (op >= 0)
        ok = Operate(scratch_, l, r, op);
    else if (relation >= 0)
        ok = Relate(scratch_, l, r, relation);
    else if (code == TC::Amp)
        ok = LogicalAnd(scratch_, l, r);
    else if (code == TC::Bar)
        ok = LogicalOr(scratch_, l, r);
    else if (code == TC::Dot)
        ok = JoinText(scratch_, l, r);
    else if (IsFieldOperator(code))
        ok = FieldOperate(scratch_, l, r, code);
    else
        return Raise(EE::OperatorHere, *in.Tok);
    if (!ok) return Relocate(*in.Tok);
    if (scratch_.Kind == 0) return Raise(EE::Incompatible, *in.Tok);
    SwapValues(l, scratch_);
    Shed(scratch_);
    Shed(r);
    --sp_;
    Settle(sp_ - 1);
    return true;
}

bool TProCalc::Negate(const TInstr& in) {
    TSlot& s = slots_[sp_ - 1];
    if (s.Tag == TTag::Real) {
        s.Real = double(0.0L - static_cast<long double>(s.Real));
        return true;
    }
    TSimple& x = Obj(sp_ - 1);
    if (!Operate(scratch_, zero_, x, opSubtract)) return Relocate(*in.Tok);
    if (scratch_.Kind == 0) return Raise(EE::Incompatible, *in.Tok);
    SwapValues(x, scratch_);
    Shed(scratch_);
    Settle(sp_ - 1);
    return true;
}

bool TProCalc::Function(const TInstr& in) {
    TSimple& arg = Top();
    if (!ApplyFunction(scratch_, arg, in.Arg)) return Relocate(*in.Tok);
    if (scratch_.Kind == 0) return Raise(EE::Incompatible, *in.Tok);
    SwapValues(arg, scratch_);
    Shed(scratch_);
    Settle(sp_ - 1);
    return true;
}

// ---- fields ---------------------------------------------------------------------------------

bool TProCalc::Element(const TInstr& in, TBuilder& b, bool sub) {
    TSimple& v = Top();
    auto& row = b.Rows.back();
    if (v.Has(nkField)) {
        if (sub) return Raise(EE::FieldResult, *in.Tok);
        if (v.Depth() > 1) return Raise(EE::MultiDimensional, *in.Tok);
        if (v.Items.IsPacked() && (row.empty() || row.IsPacked())) {
            for (double x : v.Items.Reals())
                row.AppendReal(x);
        } else {
            for (auto& item : v.Items)
                row.push_back(std::move(item));
        }
        v.Clear();
    } else if (v.Kind == nkReal) {
        row.AppendReal(v.Value);
    } else {
        auto e = std::make_unique<TSimple>();
        SwapValues(*e, v);
        row.push_back(std::move(e));
    }
    --sp_;
    return true;
}

bool TProCalc::RangeLimit(const TNumber& v, const TToken& at, long double& x) {
    if (v.Has(nkField)) return Raise(EE::FieldHere, at);
    if (!v.ReadDouble(x)) return Relocate(at);
    return true;
}

/* range -> a ".." b [ ":" step ] ; a, a + step, ... up to b (downwards when b < a) */
bool TProCalc::Range(const TInstr& in, TBuilder& b) {
    const TToken& at = *in.Tok;
    const bool stepped = (in.Flags & IF::Step) != 0;
    const size_t first = sp_ - (stepped ? 3 : 2);
    long double from = 0, to = 0, step = 1;
    if (!RangeLimit(Obj(first), at, from) || !RangeLimit(Obj(first + 1), at, to)) return false;
    if (stepped && !RangeLimit(Obj(first + 2), at, step)) return false;
    step = fabsl(step);
    // A step of 0 would never reach the end, and limits that are not finite give no count.
    if (!(step > 0) || !std::isfinite(from) || !std::isfinite(to) || !std::isfinite(step))
        return Raise(EE::ValueRange, at);
    const long double q = fabsl(to - from) / step;
    if (!(q < MaxGeneratedElements)) return Raise(EE::OutOfMemory, at);
    // The division may land just short of a whole number of steps that reach the end exactly
    // ([0 .. 0.3 : 0.1]); the end belongs to the range then.
    int64_t count = int64_t(q);
    if (q - count > 1 - 1e-9L) ++count;
    const long double dir = from <= to ? step : -step;
    auto& row = b.Rows.back();
    row.ReserveReals(size_t(count) + 1);
    for (int64_t k = 0; k <= count; ++k) {
        if ((k & 4095) == 4095 && CheckBreak(at)) return false;
        row.AppendReal(double(from + k * dir));
    }
    sp_ = first;
    return true;
}

void TProCalc::FieldEnd(TBuilder& b) {
    TSimple& f = PushValue();
    f.SetLength(0);
    if (b.Rows.size() == 1) {
        f.Items = std::move(b.Rows.front());
        return;
    }
    size_t width = 0;
    for (const auto& row : b.Rows)
        width = std::max(width, row.size());
    for (auto& row : b.Rows) {
        while (row.size() < width)
            row.AppendReal(0);
        auto r = std::make_unique<TSimple>();
        r->SetLength(0);
        r->Items = std::move(row);
        f.Items.push_back(std::move(r));
    }
}

/* index -> base "[" i1 { "," i2 } "]" ; one index gives the element, several a field of them */
bool TProCalc::Index(const TInstr& in) {
    const TToken& at = *in.Tok;
    TSimple& idx = Top();
    TSimple& base = Obj(sp_ - 2);
    if (!base.Has(nkField)) return Raise(EE::Qualifier, at);
    std::vector<int> picks;
    picks.reserve(idx.Items.size());
    for (const auto& e : idx.Items) {
        if (e->Has(nkField)) return Raise(EE::MultiDimensional, at);
        long double x;
        if (!e->ReadDouble(x)) return Relocate(at);
        const int64_t k = TruncToInt64(x);
        if (k < 1 || k > base.Count()) return Raise(EE::IndexRange, at);
        picks.push_back(int(k - 1));
    }
    if (base.Items.IsPacked()) {
        std::vector<double> chosen;
        chosen.reserve(picks.size());
        for (int k : picks)
            chosen.push_back(base.Items.Reals()[size_t(k)]);
        if (picks.size() == 1) {
            base.SetReal(chosen[0]);
        } else {
            base.Clear();
            base.Items.SetReals(std::move(chosen));
            base.MarkField();
        }
        base.IntWidth = base.FracWidth = 0;
    } else if (picks.size() == 1) {
        // The base is a copy on the stack: its element is taken out, not copied.
        std::unique_ptr<TNumber> element = std::move(base.Items[size_t(picks[0])]);
        SwapValues(base, *element);
    } else {
        TSimple selection;
        selection.SetLength(0);
        for (int k : picks) {
            auto e = std::make_unique<TSimple>();
            e->Assign(*base.Items[size_t(k)]);
            selection.Items.push_back(std::move(e));
        }
        SwapValues(base, selection);
    }
    Shed(idx);
    --sp_;
    Settle(sp_ - 1);
    return true;
}

bool TProCalc::Condition(const TInstr& in, bool& isNull) {
    const TSlot& s = slots_[sp_ - 1];
    if (s.Tag != TTag::Value) {
        isNull = fabsl(static_cast<long double>(s.Real)) < NullTolerance;
    } else {
        TSimple& c = *objects_[sp_ - 1];
        try {
            isNull = c.IsNull();
        } catch (const std::exception& e) {
            RaiseText(std::string("Runtime error < ") + e.what() + " >", *in.Tok);
            return false;
        }
        Shed(c);
    }
    --sp_;
    return true;
}

} // namespace quorbel

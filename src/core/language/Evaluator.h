#pragma once
// The evaluator of the calculation thread: TProCalc runs the compiled code the compiler left in
// every token (Tokens.h) on a stack of values. Expressions are postfix; a function body is one
// array of statements and jumps. Variables get their values on first use (ResolveIdentifier),
// so the order of the formulas on the page does not matter; a variable met again while it is
// being computed is a circular reference (118).
//
// Errors land at the token that caused them: the evaluator records its own errors with the
// token's position, and an error a value operation records (with the position it was given
// last) is moved to the operator or function token that ran it. In a program page the page is
// named as the error source, so the report reads "Error in PAGE(LINE): ...".
//
// Everything the thread needs from the user interface goes through ICalcServices: the dialogs
// of display, input and menu, pages read whole, script calls and the debugger's hooks.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "language/ProCalc.h"

namespace quorbel {

class TDebugger;

// Error codes the evaluator records.
namespace EE {
constexpr uint16_t UnknownSymbol = 102;
constexpr uint16_t OperatorHere = 103;
constexpr uint16_t ValueRange = 113;
constexpr uint16_t UserBreak = 115;
constexpr uint16_t Circular = 118;
constexpr uint16_t Undeclared = 157;
constexpr uint16_t ArrayRange = 159;
constexpr uint16_t FieldHere = 163;
constexpr uint16_t MultiDimensional = 167;
constexpr uint16_t IncompatibleArrays = 177;
constexpr uint16_t IndexRange = 179;
constexpr uint16_t FieldResult = 191;
constexpr uint16_t Qualifier = 216;
constexpr uint16_t OutOfMemory = 401;
constexpr uint16_t FunctionName = 402;
constexpr uint16_t UnknownError = 421;
constexpr uint16_t Incompatible = 460;
constexpr uint16_t NoScript = 480;
constexpr uint16_t IncompatibleAssignment = 486;
constexpr uint16_t Forward = 472;
constexpr uint16_t WithoutSymbol = 493;
} // namespace EE

// What the calculation thread asks of the rest of the program. Every call comes from the
// calculation thread and returns when it is done; an implementation hands the dialogs to the
// user-interface thread and waits for them.
class ICalcServices {
public:
    virtual ~ICalcServices() = default;
    // display: shows a value (never a field), formatted with the result-box format when one is
    // given (hasFormat), in a dialog titled "Display Result".
    virtual void Display(const TNumber& value, const std::string& format, bool hasFormat) = 0;
    // input: asks for a text; false when the user cancelled.
    virtual bool Input(const std::string& prompt, const std::string& preset,
                       std::string& answer) = 0;
    // menu: the index of the chosen caption, -1 when the user chose none.
    virtual int Menu(const std::string& title, const std::vector<std::string>& captions) = 0;
    // A table page read whole as a field; false with an error recorded. (Data sheets are read
    // by the evaluator itself, from the text the compile took.)
    virtual bool ReadPage(int pageIndex, TNumber& value);
    // A function of a script page; false with an error recorded.
    virtual bool CallScript(int pageIndex, const std::string& function,
                            const std::vector<const TNumber*>& arguments, TNumber& result);
    // The debugger that takes trace and watch statements, breakpoints and single steps; none
    // by default, and then they do nothing.
    virtual TDebugger* Debugger() { return nullptr; }
};

// Say nothing and answer nothing: for evaluations that run without a user.
class TNoCalcServices final : public ICalcServices {
public:
    void Display(const TNumber&, const std::string&, bool) override {}
    bool Input(const std::string&, const std::string&, std::string&) override { return false; }
    int Menu(const std::string&, const std::vector<std::string>&) override { return -1; }
};

// The most nested evaluations (variables computed on first use, function calls) one
// calculation may hold at a time; the stack budget usually ends a runaway recursion first.
constexpr int MaxCallDepth = 100000;
// The text of the runtime error that ends a runaway recursion.
constexpr const char* StackOverflowText = "Runtime error < Stack overflow >";

class TProCalc {
public:
    explicit TProCalc(TLanguageState& state, ICalcServices* services = nullptr);
    ~TProCalc();
    TProCalc(const TProCalc&) = delete;
    TProCalc& operator=(const TProCalc&) = delete;

    // How much of its stack the thread may use, counted from the frame that calls
    // MarkStackBase (the thread body); deeper evaluation ends with StackOverflowText.
    void SetStackBudget(size_t bytes) { budget_ = bytes; }
    void MarkStackBase();

    // A formula or variable symbol: its code is evaluated into it, guarded against circular
    // references, with the table mode on for a table definition.
    bool EvaluateSymbol(TToken& symbol);
    // The value of an expression's code.
    bool Evaluate(const TCode& code, TNumber& result);
    // Gives the declaration a reference names its value (computing it on first use);
    // at is the reference, where errors are reported.
    bool ResolveIdentifier(TToken& declaration, const TToken& at);
    // Runs a user function (or the body of a forward declaration) with the arguments given;
    // parameters and redefined variables get their previous values back afterwards.
    bool CallFunction(TToken& function, const TToken& at, const std::vector<const TNumber*>& args,
                      TNumber& result);
    // True when the calculation must stop (the break flag was seen: error 115 at at). The
    // evaluator asks at every loop round, every call and every formula.
    bool CheckBreak(const TToken& at) {
        if (!break_->load(std::memory_order_relaxed)) [[likely]] {
            if (pollBudget_ == 0 || --pollBudget_ != 0) [[likely]]
                return false;
            break_->store(true, std::memory_order_relaxed);
        }
        return Break(at);
    }
    // For fuzzing and tests: after this many polls the calculation stops as if the user had
    // broken it, so that an endless loop ends without a second thread. 0: no limit.
    void SetPollBudget(uint64_t polls) { pollBudget_ = polls; }

    // The module a token of code belongs to (null: the worksheet); the error source.
    const TModule* ModuleOf(const TToken& symbol) const;

    // Off: every instruction runs as compiled, without the fast form (for tests that check the
    // two agree).
    void UseFastForm(bool on) { fast_ = on; }

    struct TQuick;
    using TQuickCode = std::vector<TQuick>;

private:
    // A slot of the value stack: a plain real or truth value is held as a number, any other
    // value in the slot's own value object.
    enum class TTag : uint8_t { Real, Boolean, Value };
    struct TSlot {
        double Real;
        TTag Tag;
    };
    // One run of a function body: where its value goes, where its saved values start, the
    // entries of a menu statement being collected. While the body of Function runs in its
    // framed form, Unframed is its fast form.
    struct TActivation {
        size_t ResultSlot = 0;
        size_t SaveBase = 0;
        size_t MenuBase = 0; // its menu entries in menuItems_
        const std::vector<TQuick>* Unframed = nullptr;
        TToken* Function = nullptr;
    };
    // A field constructor being read: its rows of elements.
    struct TBuilder {
        std::vector<TFieldItems> Rows;
    };
    // A value set aside while a function runs: the scalar parts of a light value, or the whole
    // value swapped into a kept object.
    struct TSaved {
        TToken* Variable;
        bool Whole;
        double Value;
        int32_t IntValue, Exponent, Capacity, HighIndex, IntWidth, FracWidth;
        bool Negative;
        TKind Kind;
    };

    // quick: the fast form of code when the caller has it at hand.
    bool Run(const TCode& code, TActivation* act, const TQuickCode* quick = nullptr);
    bool Step(const TCode& code, size_t& pc, TActivation* act);
    // The rest of code from pc, every instruction as compiled.
    bool RunAsCompiled(const TCode& code, size_t pc, TActivation* act);
    int LargeStep(const TQuick& q, bool& holds);
    const TQuickCode& QuickFor(const TCode& code);
    // The framed form of a function's body (null: it has none).
    const TQuickCode* FramedFor(const TToken& fn, const TQuickCode& quick);
    // Binds the parameters of a body running in its framed form to the framed parameters'
    // values before an instruction runs as compiled (which reads the parameters' variables);
    // the body goes on in its fast form.
    void Unframe(TActivation& act);
    bool Enter(const TToken& at) {
        if (CheckBreak(at)) return false;
        const char* here = static_cast<const char*>(__builtin_frame_address(0));
        if (++depth_ <= MaxCallDepth && stackBase_ && size_t(stackBase_ - here) <= budget_)
            [[likely]]
            return true;
        return EnterDeep(at, here);
    }
    bool EnterDeep(const TToken& at, const char* here);
    void Leave() { --depth_; }
    bool Break(const TToken& at);
    // The debugger holds the program before the statement at (Debug.cpp); false when the
    // calculation ends there.
    bool StopHere(const TToken& at, bool atBreak);
    bool Stepping() const;

    // Records code at the token in the module of the code that runs.
    bool Raise(uint16_t code, const TToken& at);
    void RaiseText(const std::string& text, const TToken& at);
    // A value operation failed: its error belongs to the token.
    bool Relocate(const TToken& at);
    void SetSource();

    bool Load(const TInstr& in);
    bool LoadMember(const TInstr& in);
    bool Index(const TInstr& in);
    bool Function(const TInstr& in);
    bool Binary(const TInstr& in);
    bool Negate(const TInstr& in);
    bool Call(const TInstr& in);
    // site: the fast form's call site, which keeps the fast and framed forms of the function's
    // body and the function it calls.
    bool Invoke(TToken& function, const TToken& at, size_t argBase, int argc,
                const TQuick* site = nullptr);
    // Framed: the body runs in its framed form (framed), every argument a plain real.
    template <bool Framed>
    [[gnu::always_inline]] bool Activate(TToken& fn, const TToken& at, size_t argBase, int argc,
                                         const TQuickCode* quick,
                                         const TQuickCode* framed = nullptr);
    bool ActivateExpression(TToken& fn, size_t argBase);
    // Out of the run loop, which keeps its registers for its own steps (loops run faster);
    // the activation is inline in it.
    [[gnu::noinline]] bool QuickCall(const TQuick& q);
    // The same for a call site whose function has a framed form.
    [[gnu::noinline]] bool FramedCall(const TQuick& q);
    bool SpreadCall(TToken& function, const TToken& at, std::vector<const TNumber*>& args,
                    TNumber& result);
    bool ScriptCall(const TInstr& in);
    bool Element(const TInstr& in, TBuilder& b, bool sub);
    bool Range(const TInstr& in, TBuilder& b);
    bool RangeLimit(const TNumber& v, const TToken& at, long double& x);
    void FieldEnd(TBuilder& b);
    bool Condition(const TInstr& in, bool& isNull);

    // Statements
    void Save(TToken& variable, TActivation& act);
    // Save of a variable not yet saved in the activation (a parameter); true when it was a
    // number alone, set aside by its fields (and still is).
    bool SaveNew(TToken& variable);
    TSaved& NewSaved();
    void SaveWhole(TToken& variable);
    void RestoreTo(size_t saveBase);
    void Restore(const TSaved& s, size_t i);
    static void SetFields(TNumber& v, const TSaved& s);
    bool Define(const TInstr& in, TActivation& act);
    bool Let(const TInstr& in);
    bool Next(const TInstr& in);
    bool Display(const TInstr& in);
    bool Input(const TInstr& in);
    bool Menu(const TInstr& in, TActivation& act);

    // The value stack.
    void Reserve(size_t n);
    void PushReal(double x) {
        if (sp_ == slots_.size()) Reserve(sp_ + 1);
        slots_[sp_++] = {x, TTag::Real};
    }
    void PushCopy(const TNumber& v);
    // A slot for a value the caller then gives in full.
    TSimple& PushValue();
    // The slot's value as a value object (a number held as such is put into it first).
    TSimple& Obj(size_t i);
    TSimple& Top() { return Obj(sp_ - 1); }
    // A value object just written: a plain real or truth value is held as a number again.
    void Settle(size_t i);
    // Moves the slot's value into a variable.
    void StoreInto(TNumber& variable, size_t i);
    void SetSlotReal(size_t i, double x) { slots_[i] = {x, TTag::Real}; }

    TLanguageState& state_;
    ICalcServices* services_;
    TNoCalcServices noServices_;
    std::atomic<bool>* break_;
    uint64_t pollBudget_ = 0;
    TErrors* errors_;
    TDebugger* debugger_;

    std::vector<TSlot> slots_;
    std::vector<std::unique_ptr<TSimple>> objects_;
    size_t sp_ = 0;
    // The parameters of the body that runs in its framed form, by place: plain reals, set by
    // their fields alone (Value changes, the rest stays as SetLight leaves it).
    static constexpr int FramedPlaces = 4;
    TToken framedParameters_[FramedPlaces];
    // The values set aside, in saved_ below savedTop_ (the vector only grows).
    std::vector<TSaved> saved_;
    size_t savedTop_ = 0;
    std::vector<std::unique_ptr<TSimple>> savedWhole_;
    // The field constructors being read, innermost last.
    std::vector<TBuilder> builders_;
    // The entries of the menu statements being collected, caption and function.
    std::vector<std::pair<std::string, TToken*>> menuItems_;

    // The fast forms of the codes run so far, with a small cache in front of the map (whose
    // elements stay where they are: calls keep pointers to them).
    std::unordered_map<const TCode*, TQuickCode> quick_;
    // The framed forms of the function bodies called so far (empty: the body has none).
    std::unordered_map<const TCode*, TQuickCode> framed_;
    struct TQuickCache {
        const TCode* Code = nullptr;
        const TQuickCode* Quick = nullptr;
    };
    TQuickCache quickCache_[64];

    TSimple scratch_;
    TSimple truth_; // relations of the fast form's high-precision steps
    TSimple zero_;
    const TModule* module_ = nullptr;
    // The local list of the function that runs; null outside one.
    const TRList* scope_ = nullptr;
    std::unordered_map<const TToken*, const TModule*> owners_;
    int depth_ = 0;
    bool fast_ = true;
    const char* stackBase_ = nullptr;
    size_t budget_ = size_t(4) << 20;
};

// Swaps two values without copying: kinds, numbers, texts, limbs and elements.
void SwapValues(TNumber& a, TNumber& b);

// A value as the text of a prompt or caption: a text as it is, a number as the text join
// writes it, a field as nothing.
std::string ValueText(const TNumber& v);

} // namespace quorbel

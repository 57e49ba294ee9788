#pragma once
// The program debugger: where a running program stops (break statements, single steps), what
// it shows while it stands (the trace, watch, local and global lists) and the commands that
// let it go on (Step Into, Step Over, Run, Ignore Break).
//
// Two threads meet here. The calculation thread stops in StopHere and waits on a condition
// variable until a command of the user-interface thread lets it go on or the user breaks the
// calculation. List lines are made on the calculation thread as finished texts: a field is
// copied whole with its line, so that expanding it later reads the copy. A line never points
// into a value of the symbol lists, which go when a function returns or the calculation ends.
// The lines reach the user-interface thread through a queue of updates; the view is told that
// updates wait and applies them to the four list models on its own thread.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "values/Numbers.h"

namespace quorbel {

class TToken;
class TRList;

// The value text of a list line: a real as its mantissa with " E" and the exponent when it has
// one, a high-precision number with the FLT places and " E" and its exponent unless that is
// "0", a text as itself, a field as "Field", anything else nothing. UTF-8.
std::string DebugValueText(const TNumber& v);

struct TDebugLine {
    uint64_t Id = 0;
    std::string Name;  // UTF-8; an element row's is " [index]"
    std::string Value; // DebugValueText
    int Level = 0;     // element rows: how deep below the line they expand
    bool ElementRow = false;
    bool Expanded = false;
    // A field's copy, which its element rows are made of; null for any other value.
    std::shared_ptr<const TNumber> Field;
};

// A line for a value: its text, and for a field a copy of it.
TDebugLine DebugLine(std::string name, const TNumber& value);

// One of the four lists, as the user-interface thread holds it.
class TValueList {
public:
    explicit TValueList(std::string title = "List Title") : Title(std::move(title)) {}

    std::string Title;

    const std::vector<TDebugLine>& Lines() const { return lines_; }
    int Count() const { return int(lines_.size()); }
    // The row of the new line.
    int AddLine(TDebugLine line);
    // The line with the same id takes the new text; an expanded field shows its new elements.
    void ReplaceLine(TDebugLine line);
    void Clear() { lines_.clear(); }
    // A click on a field line: its elements appear below it as " [0]", " [1]" ..., or go
    // again. False for a line that is no field.
    bool Toggle(int row);

private:
    void Expand(size_t row);
    void Collapse(size_t row);
    std::vector<TDebugLine> lines_;
};

enum class TDebugListId : uint8_t { Trace, Watch, Local, Global };

struct TDebugUpdate {
    enum class TKind : uint8_t { Clear, Add, Replace, Stopped };
    TKind Kind = TKind::Add;
    TDebugListId List = TDebugListId::Trace;
    TDebugLine Line;
    uint64_t Stop = 0; // Stopped: the stop's number
};

// The side that shows the debugger.
class IDebugView {
public:
    virtual ~IDebugView() = default;
    // Updates wait (ApplyUpdates); called on either thread, with the debugger's lock held:
    // it must only post a call to the user-interface thread and return.
    virtual void UpdatesWaiting() = 0;
};

// What ApplyUpdates changed.
struct TDebugApplied {
    bool Changed[4] = {false, false, false, false};
    uint64_t Stop = 0; // a stop that was reported: its number; 0 when none
};

class TDebugger final : public IValueTrace {
public:
    TDebugger();
    ~TDebugger() override;
    TDebugger(const TDebugger&) = delete;
    TDebugger& operator=(const TDebugger&) = delete;

    IDebugView* View = nullptr;

    // ---- the user-interface thread ----

    // The dock shown or hidden. Closed, the debugger neither stops nor lists anything; a
    // program it holds goes on running.
    void SetOpen(bool open);
    bool IsOpen() const { return open_.load(std::memory_order_relaxed); }
    // A program stands at a stop.
    bool Stopped() const;
    // Runs fn while the stop of that number still holds the program; false when it does not.
    bool WhileStopped(uint64_t stop, const std::function<void()>& fn);
    // The commands: they let a stopped program go on; false when none stands.
    bool StepInto() { return Command(true, false, false); }
    bool StepOver() { return Command(true, true, false); }
    bool Run() { return Command(false, false, false); }
    bool IgnoreBreak() { return Command(false, false, true); }
    bool InStepMode() const;
    bool InStepOver() const;
    // Empties the four lists and the watched values (the reset command).
    void ClearLists();
    // The updates waiting, applied to the lists.
    TDebugApplied ApplyUpdates();
    TValueList& List(TDebugListId id) { return lists_[size_t(id)]; }

    // ---- the calculation thread ----

    // Around one calculation's evaluation: what the last one traced and watched is forgotten
    // (its values are gone), the trace lines take their last values at the end.
    void BeginCalculation();
    void EndCalculation();
    // Stop before every statement.
    bool Stepping() const { return stepping_.load(std::memory_order_relaxed); }
    bool BreakDisabled(const TToken& at) const;
    void TraceValue(TToken& variable);
    void WatchValue(TToken& variable);
    void ValueChanged(const TNumber& value) override;
    // A traced variable is about to get back the value it had before a call: its line keeps
    // the value it leaves the call with.
    void Leaving(const TToken& variable);
    // Holds the program at the statement: the lists show the function's variables (locals)
    // and its parent list's (globals), the view hears of the stop, and the thread waits for a
    // command. False when the user broke the calculation meanwhile.
    bool Hold(const TToken& at, bool atBreak, const TRList* locals);

    // Step Over runs a call as one statement: stepping is off while it runs and comes back
    // after it, unless a command meanwhile chose otherwise. Every call passes here; without a
    // single step in force that costs one test.
    class TStepOverScope {
    public:
        explicit TStepOverScope(TDebugger* d) {
            if (d && d->Stepping()) [[unlikely]]
                Begin(d);
        }
        ~TStepOverScope() {
            if (debugger_) [[unlikely]]
                End();
        }
        TStepOverScope(const TStepOverScope&) = delete;
        TStepOverScope& operator=(const TStepOverScope&) = delete;

    private:
        void Begin(TDebugger* d);
        void End();

        TDebugger* debugger_ = nullptr;
        uint64_t generation_ = 0;
    };

private:
    struct TShown {
        TToken* Variable;
        uint64_t Id;
    };
    bool Command(bool stepMode, bool stepOver, bool ignoreBreak);
    void SetSteppingLocked();
    void Post(TDebugUpdate update);
    void PostLine(TDebugUpdate::TKind kind, TDebugListId list, const TToken& variable, uint64_t id);
    bool ShowOnce(std::vector<TShown>& shown, TDebugListId list,
                  std::vector<std::pair<std::string, uint64_t>>& names, TToken& variable);
    void PostList(TDebugListId list, const TRList* symbols, bool parameters);
    void RefreshTracesLocked(bool keepLast = false);
    uint64_t LineIdLocked(std::vector<std::pair<std::string, uint64_t>>& names,
                          const std::string& name, bool& known);

    mutable std::mutex mutex_;
    std::condition_variable resume_;
    std::atomic<bool> open_{false};
    std::atomic<bool> stepping_{false};
    // Under mutex_.
    bool continue_ = false;
    bool stepMode_ = false;
    bool stepOver_ = false;
    bool ignoreBreak_ = false;
    bool stopped_ = false;
    uint64_t stop_ = 0;
    uint64_t generation_ = 0;
    uint64_t nextId_ = 1;
    std::vector<TDebugUpdate> updates_;
    // The lines of trace and watch by name, so that a later calculation's variable of the same
    // name takes its line over.
    std::vector<std::pair<std::string, uint64_t>> traceNames_, watchNames_;
    // Calculation thread: what this calculation traced and watched, its disabled breakpoints.
    std::vector<TShown> traced_, watched_;
    std::set<const TToken*> disabled_;
    std::chrono::steady_clock::time_point lastRefresh_;
    // User-interface thread.
    TValueList lists_[4];
};

} // namespace quorbel

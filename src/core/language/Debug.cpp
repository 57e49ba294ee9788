/*
 * Builds list lines from values, keeps the four list models the view shows, and runs the
 * stop-and-resume handshake between the calculation thread and the user-interface thread. The
 * calculation thread only posts TDebugUpdate records into a queue under mutex_. The view later
 * drains them with ApplyUpdates and edits its TValueList models without holding the lock. Commands
 * set flags under mutex_ and wake Hold through resume_, and each command bumps generation_ so that
 * a pending TStepOverScope can tell it was overruled.
 */
#include "language/Debug.h"

#include "display/Format.h"
#include "language/Evaluator.h"
#include "values/Large.h"
#include "values/Simple.h"
#include "worksheet/CharMap.h"
#include "worksheet/State.h"

namespace quorbel {

namespace {

// While a traced value keeps changing, its line follows at most this often.
constexpr auto TraceRefresh = std::chrono::milliseconds(200);
// How often a held thread looks at the break flag.
constexpr auto BreakPoll = std::chrono::milliseconds(100);

std::string ElementName(size_t index) {
    // Index 2 gives " [2]", with a leading space.
    return " [" + std::to_string(index) + "]";
}

} // namespace

std::string DebugValueText(const TNumber& v) {
    // The checks run in the order field, text, large, real, so a value carrying several kind flags
    // is shown by the first one that matches.
    if (v.Has(nkField)) return "Field";
    if (v.Has(nkText))
        return CellsToUtf8(
            std::string_view(reinterpret_cast<const char*>(v.Chars.data()), v.Chars.size()));
    if (v.Has(nkLarge)) {
        const TLargeText t = LargeShownText(v, ValueState().Display.FltPlaces.load());
        std::string text = CellsToUtf8(t.Digits);
        // An exponent of "5" gives "digits E5"; an exponent of "0" leaves the digits alone.
        if (t.Exponent != "0") text += " E" + t.Exponent;
        return text;
    }
    if (v.Has(nkReal)) {
        const TRealText r = FormatReal(v.Value);
        std::string text = CellsToUtf8(r.Mantissa);
        if (!r.Exponent.empty()) text += " E" + CellsToUtf8(r.Exponent);
        return text;
    }
    return {};
}

TDebugLine DebugLine(std::string name, const TNumber& value) {
    TDebugLine line;
    line.Name = std::move(name);
    line.Value = DebugValueText(value);
    // Only a field is copied, so the line never points into a symbol list's value and its elements
    // can be expanded after that value is gone.
    if (value.Has(nkField)) {
        auto copy = std::make_shared<TSimple>();
        copy->Assign(value);
        line.Field = std::move(copy);
    }
    return line;
}

// ---- the list model -------------------------------------------------------------------------

int TValueList::AddLine(TDebugLine line) {
    lines_.push_back(std::move(line));
    // The line is appended, so its row is the last index.
    return Count() - 1;
}

void TValueList::ReplaceLine(TDebugLine line) {
    for (size_t row = 0; row < lines_.size(); ++row) {
        // Element rows carry their parent's Id, so only a top-level line can match, and only the
        // first match is replaced.
        if (lines_[row].Id != line.Id || lines_[row].ElementRow) continue;
        const bool expanded = lines_[row].Expanded;
        // The old element rows are removed first and the level is carried over. The line is
        // expanded again only if the new value is still a field.
        if (expanded) Collapse(row);
        line.Level = lines_[row].Level;
        lines_[row] = std::move(line);
        if (expanded && lines_[row].Field) Expand(row);
        return;
    }
}

bool TValueList::Toggle(int row) {
    // Out-of-range rows and lines without a field copy are rejected without changing anything.
    if (row < 0 || row >= Count() || !lines_[size_t(row)].Field) return false;
    if (lines_[size_t(row)].Expanded)
        Collapse(size_t(row));
    else
        Expand(size_t(row));
    return true;
}

void TValueList::Expand(size_t row) {
    const TDebugLine& parent = lines_[row];
    // An owning copy of the pointer is needed for the aliasing shared_ptr built from it below.
    const std::shared_ptr<const TNumber> field = parent.Field;
    const int level = parent.Level + 1;
    std::vector<TDebugLine> elements;
    elements.reserve(field->Items.size());
    for (size_t i = 0; i < field->Items.size(); ++i) {
        const TNumber& e = *field->Items[i];
        TDebugLine line;
        line.Id = parent.Id;
        line.Name = ElementName(i);
        line.Value = DebugValueText(e);
        line.Level = level;
        line.ElementRow = true;
        // The element lives in the parent's copy: the line keeps the whole copy alive.
        if (e.Has(nkField)) line.Field = std::shared_ptr<const TNumber>(field, &e);
        elements.push_back(std::move(line));
    }
    lines_[row].Expanded = true;
    // The elements go directly under their parent, which is what Collapse relies on when it
    // removes the deeper element rows that follow.
    lines_.insert(lines_.begin() + std::ptrdiff_t(row) + 1,
                  std::make_move_iterator(elements.begin()),
                  std::make_move_iterator(elements.end()));
}

void TValueList::Collapse(size_t row) {
    const int level = lines_[row].Level;
    size_t end = row + 1;
    // This removes every following element row deeper than this line, nested expansions included.
    // For a level-0 field whose element is expanded at level 2, all of those rows go. The loop
    // stops at the next non-element row or at a sibling of the same level.
    while (end < lines_.size() && lines_[end].ElementRow && lines_[end].Level > level)
        ++end;
    lines_.erase(lines_.begin() + std::ptrdiff_t(row) + 1, lines_.begin() + std::ptrdiff_t(end));
    lines_[row].Expanded = false;
}

// ---- the debugger ---------------------------------------------------------------------------

TDebugger::TDebugger()
    : lists_{TValueList("Trace List"), TValueList("Watch List"), TValueList("Local Variables"),
             TValueList("Global Variables")} {}

TDebugger::~TDebugger() {
    // The global trace pointer is cleared only while it still names this debugger.
    if (ValueState().Trace == this) ValueState().Trace = nullptr;
}

void TDebugger::SetSteppingLocked() {
    // stepping_ mirrors the locked state so that Stepping() can be read without the lock. It is
    // true only when step mode is on and the dock is open.
    stepping_.store(stepMode_ && open_.load(), std::memory_order_relaxed);
}

void TDebugger::SetOpen(bool open) {
    std::lock_guard lock(mutex_);
    open_ = open;
    if (!open && stopped_) {
        // Nothing shows the program any more: it runs on.
        stepMode_ = stepOver_ = ignoreBreak_ = false;
        continue_ = true;
        // Bumping generation_ keeps a pending TStepOverScope from switching stepping back on.
        ++generation_;
        resume_.notify_all();
    }
    SetSteppingLocked();
}

bool TDebugger::Stopped() const {
    std::lock_guard lock(mutex_);
    return stopped_;
}

bool TDebugger::WhileStopped(uint64_t stop, const std::function<void()>& fn) {
    std::lock_guard lock(mutex_);
    // The check fails for a stale stop number, and also once a command has been given, even though
    // stopped_ stays true until the held thread wakes.
    if (!stopped_ || continue_ || stop != stop_) return false;
    fn();
    return true;
}

bool TDebugger::Command(bool stepMode, bool stepOver, bool ignoreBreak) {
    std::lock_guard lock(mutex_);
    if (!stopped_ || continue_) return false;
    stepMode_ = stepMode;
    stepOver_ = stepOver;
    // ignoreBreak_ is only ever set here; Hold consumes it after the program resumes.
    if (ignoreBreak) ignoreBreak_ = true;
    continue_ = true;
    ++generation_;
    SetSteppingLocked();
    resume_.notify_all();
    return true;
}

bool TDebugger::InStepMode() const {
    std::lock_guard lock(mutex_);
    return stepMode_;
}

bool TDebugger::InStepOver() const {
    std::lock_guard lock(mutex_);
    return stepOver_;
}

void TDebugger::PostLine(TDebugUpdate::TKind kind, TDebugListId list, const TToken& variable,
                         uint64_t id) {
    TDebugUpdate u;
    u.Kind = kind;
    u.List = list;
    u.Line = DebugLine(NameToUtf8(variable.Name), variable);
    u.Line.Id = id;
    Post(std::move(u));
}

void TDebugger::Post(TDebugUpdate update) {
    // Callers hold mutex_. The view is told only when the queue goes from empty to non-empty, and
    // ApplyUpdates empties it again.
    const bool first = updates_.empty();
    updates_.push_back(std::move(update));
    if (first && View) View->UpdatesWaiting();
}

void TDebugger::ClearLists() {
    std::lock_guard lock(mutex_);
    for (TDebugListId id :
         {TDebugListId::Trace, TDebugListId::Watch, TDebugListId::Local, TDebugListId::Global}) {
        TDebugUpdate u;
        u.Kind = TDebugUpdate::TKind::Clear;
        u.List = id;
        Post(std::move(u));
    }
    watched_.clear();
    traceNames_.clear();
    watchNames_.clear();
}

TDebugApplied TDebugger::ApplyUpdates() {
    std::vector<TDebugUpdate> updates;
    {
        std::lock_guard lock(mutex_);
        // Only the swap runs under the lock, so applying updates to the lists never blocks the
        // calculation thread.
        updates.swap(updates_);
    }
    TDebugApplied applied;
    for (TDebugUpdate& u : updates) {
        TValueList& list = lists_[size_t(u.List)];
        switch (u.Kind) {
        case TDebugUpdate::TKind::Clear:
            list.Clear();
            break;
        case TDebugUpdate::TKind::Add:
            list.AddLine(std::move(u.Line));
            break;
        case TDebugUpdate::TKind::Replace:
            list.ReplaceLine(std::move(u.Line));
            break;
        case TDebugUpdate::TKind::Stopped:
            applied.Stop = u.Stop;
            // A Stopped record belongs to no list and marks nothing as changed; the last one in
            // the batch wins.
            continue;
        }
        applied.Changed[size_t(u.List)] = true;
    }
    return applied;
}

// ---- on the calculation thread --------------------------------------------------------------

void TDebugger::BeginCalculation() {
    std::lock_guard lock(mutex_);
    // The name-to-id tables survive, so a variable of the same name traced in this calculation
    // takes over its old line.
    traced_.clear();
    watched_.clear();
    disabled_.clear();
    continue_ = false;
    stopped_ = false;
    lastRefresh_ = std::chrono::steady_clock::now();
    ValueState().Trace = this;
}

void TDebugger::EndCalculation() {
    std::lock_guard lock(mutex_);
    // Posts the final trace values before the traced tokens are forgotten.
    RefreshTracesLocked(true);
    for (const TShown& t : traced_)
        t.Variable->DebugFlags &= uint8_t(~DF::Traced);
    traced_.clear();
    watched_.clear();
    disabled_.clear();
    if (ValueState().Trace == this) ValueState().Trace = nullptr;
}

bool TDebugger::BreakDisabled(const TToken& at) const {
    std::lock_guard lock(mutex_);
    return disabled_.count(&at) != 0;
}

uint64_t TDebugger::LineIdLocked(std::vector<std::pair<std::string, uint64_t>>& names,
                                 const std::string& name, bool& known) {
    for (const auto& [n, id] : names)
        if (n == name) {
            known = true;
            return id;
        }
    known = false;
    // An unknown name gets the next id, and the counter moves on; lookup is a linear scan by name.
    names.emplace_back(name, nextId_);
    return nextId_++;
}

// A variable on the trace or watch list once: a line of its own, or the line of the same name
// an earlier calculation left.
bool TDebugger::ShowOnce(std::vector<TShown>& shown, TDebugListId list,
                         std::vector<std::pair<std::string, uint64_t>>& names, TToken& variable) {
    // Returns false for the same token a second time, so nothing is posted again.
    for (const TShown& t : shown)
        if (t.Variable == &variable) return false;
    bool known = false;
    const uint64_t id = LineIdLocked(names, NameToUtf8(variable.Name), known);
    shown.push_back({&variable, id});
    PostLine(known ? TDebugUpdate::TKind::Replace : TDebugUpdate::TKind::Add, list, variable, id);
    return true;
}

void TDebugger::TraceValue(TToken& variable) {
    // Open is tested before the lock, so a closed debugger records nothing and sets no flag.
    if (!IsOpen()) return;
    std::lock_guard lock(mutex_);
    if (!ShowOnce(traced_, TDebugListId::Trace, traceNames_, variable)) return;
    variable.DebugFlags |= DF::Traced;
    // TraceRow is the variable's index in traced_.
    variable.TraceRow = int32_t(traced_.size() - 1);
}

void TDebugger::WatchValue(TToken& variable) {
    if (!IsOpen()) return;
    std::lock_guard lock(mutex_);
    ShowOnce(watched_, TDebugListId::Watch, watchNames_, variable);
}

void TDebugger::ValueChanged(const TNumber& value) {
    (void)value;
    if (!IsOpen()) return;
    const auto now = std::chrono::steady_clock::now();
    // A change less than 200 ms after the last refresh posts nothing; the first one after that
    // interval refreshes every trace line. Only the calculation thread touches lastRefresh_.
    if (now - lastRefresh_ < TraceRefresh) return;
    lastRefresh_ = now;
    std::lock_guard lock(mutex_);
    RefreshTracesLocked();
}

void TDebugger::Leaving(const TToken& variable) {
    std::lock_guard lock(mutex_);
    // Posts the value the variable has now, before the call's saved value is put back.
    for (const TShown& t : traced_)
        if (t.Variable == &variable)
            PostLine(TDebugUpdate::TKind::Replace, TDebugListId::Trace, variable, t.Id);
}

void TDebugger::RefreshTracesLocked(bool keepLast) {
    for (const TShown& t : traced_) {
        // Once the calculation is over, a variable of a call that has returned has no value:
        // its line keeps the one it had.
        if (keepLast && t.Variable->Kind == 0) continue;
        PostLine(TDebugUpdate::TKind::Replace, TDebugListId::Trace, *t.Variable, t.Id);
    }
}

// The variables of a symbol list: declared ones and parameters, and the named values of the
// worksheet's formulas.
void TDebugger::PostList(TDebugListId list, const TRList* symbols, bool parameters) {
    TDebugUpdate clear;
    clear.Kind = TDebugUpdate::TKind::Clear;
    clear.List = list;
    // The list is cleared even when symbols is null, so a stop without locals shows empty Local
    // and Global lists.
    Post(std::move(clear));
    if (!symbols) return;
    for (const TToken* t = symbols->First(); t; t = t->Next) {
        const bool variable = t->Class == tcVariable || (parameters && t->Class == tcParameter) ||
                              (t->Class == tcNamed && t->Code == TC::Named);
        if (!variable || t->Name.empty()) continue;
        // Each line gets a fresh id; these lists are rebuilt at every stop and never replaced line
        // by line.
        PostLine(TDebugUpdate::TKind::Add, list, *t, nextId_++);
    }
}

bool TDebugger::Hold(const TToken& at, bool atBreak, const TRList* locals) {
    // The break flag is polled while waiting rather than waking the condition variable.
    const std::atomic<bool>& broken = ProgramState().BreakRequested;
    std::unique_lock lock(mutex_);
    PostList(TDebugListId::Local, locals, true);
    PostList(TDebugListId::Global, locals ? locals->Parent : nullptr, false);
    TDebugUpdate clear;
    clear.Kind = TDebugUpdate::TKind::Clear;
    clear.List = TDebugListId::Watch;
    Post(std::move(clear));
    // The watch list is rebuilt with the ids its lines already had.
    for (const TShown& w : watched_)
        PostLine(TDebugUpdate::TKind::Add, TDebugListId::Watch, *w.Variable, w.Id);
    RefreshTracesLocked();
    stopped_ = true;
    continue_ = false;
    TDebugUpdate stopped;
    stopped.Kind = TDebugUpdate::TKind::Stopped;
    // Pre-incrementing makes the first stop number 1, so 0 stays free to mean that no stop was
    // reported.
    stopped.Stop = ++stop_;
    Post(std::move(stopped));
    // The loop absorbs spurious wake-ups. The timed wait lets a break be seen within about 100 ms
    // even when no command comes.
    while (!continue_) {
        if (broken.load(std::memory_order_relaxed)) {
            // A break returns false with continue_ still false, and the calculation ends.
            stopped_ = false;
            return false;
        }
        resume_.wait_for(lock, BreakPoll);
    }
    continue_ = false;
    stopped_ = false;
    if (ignoreBreak_) {
        // Ignore Break disables only a break-statement stop, and only until the next
        // BeginCalculation clears disabled_.
        if (atBreak) disabled_.insert(&at);
        ignoreBreak_ = false;
    }
    // Resets the throttle so that the first trace refresh after resuming waits a full interval.
    lastRefresh_ = std::chrono::steady_clock::now();
    return true;
}

void TDebugger::TStepOverScope::Begin(TDebugger* d) {
    std::lock_guard lock(d->mutex_);
    // Only a Step Over in force is suspended; stepping is off for the call, and the generation is
    // recorded so End can tell whether a command came meanwhile.
    if (!d->stepMode_ || !d->stepOver_) return;
    d->stepMode_ = d->stepOver_ = false;
    d->SetSteppingLocked();
    debugger_ = d;
    generation_ = d->generation_;
}

void TDebugger::TStepOverScope::End() {
    std::lock_guard lock(debugger_->mutex_);
    // A command given inside the call has the last word.
    if (debugger_->generation_ != generation_) return;
    // Restores Step Over exactly as it was before the call.
    debugger_->stepMode_ = debugger_->stepOver_ = true;
    debugger_->SetSteppingLocked();
}

// ---- the evaluator's stops ------------------------------------------------------------------

bool TProCalc::StopHere(const TToken& at, bool atBreak) {
    // No stop is made while an error is already pending.
    if (errors_->ErrorPending()) return false;
    // The UserBreak error stays pending while the program is held. If Hold fails it is left in
    // place, so the calculation ends with it.
    Raise(EE::UserBreak, at);
    if (!debugger_->Hold(at, atBreak, scope_)) return false;
    errors_->ClearError();
    return true;
}

} // namespace quorbel

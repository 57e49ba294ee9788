// The debugger: a program runs on a thread of its own, as a calculation does, and the test
// plays the user at every stop: it reads where the program stands and what the lists show,
// and chooses how it goes on.

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "LanguageFixture.h"
#include "language/Debug.h"
#include "language/Evaluator.h"

namespace quorbel::test {
namespace {

// Stands in for the user interface in a calculation: output is dropped, input and menus are
// refused, and only Debugger answers, with the debugger under test.
class TDebugServices final : public ICalcServices {
public:
    explicit TDebugServices(TDebugger& d) : debugger_(d) {}
    void Display(const TNumber&, const std::string&, bool) override {}
    bool Input(const std::string&, const std::string&, std::string&) override { return false; }
    int Menu(const std::string&, const std::vector<std::string>&) override { return -1; }
    TDebugger* Debugger() override { return &debugger_; }

private:
    // The debugger is held by reference and must outlive these services; in Go it is a member of
    // the run.
    TDebugger& debugger_;
};

// Joins the list's lines as "name=value", separated by "; ", so a whole list compares as one
// string.
std::string Lines(const TValueList& list) {
    std::string s;
    for (const TDebugLine& l : list.Lines())
        s += (s.empty() ? "" : "; ") + l.Name + "=" + l.Value;
    return s;
}

// One stop as the user sees it: the line the program stands at and the four lists.
struct TStop {
    // The stop's line and error code come from the error that is pending while the program is
    // held.
    int Line = 0;
    int Code = 0;
    std::string Trace, Watch, Locals, Globals;
};

using TChoice = std::function<bool(TDebugger&, const TStop&)>;

// Owns the compiled pages, the debugger, each stop seen and the final outcome of one debugged
// call.
struct TDebugRun {
    TCompileRun Run;
    TDebugger Debugger;
    std::vector<TStop> Stops;
    std::string Outcome;

    // Compiles "program m" + source, calls f() on a thread of its own and answers every stop
    // with choose, which gives a command (false: the user breaks the calculation).
    void Go(const std::string& source, const TChoice& choose, bool open = true, bool fast = true) {
        Run.Pages.Add("m", TPageKind::Program, "program m\n" + source);
        ASSERT_TRUE(Run.Compile()) << Run.ErrorText();
        TToken* f = Run.State().Modules.front()->List->FindMain("f");
        ASSERT_NE(f, nullptr);
        // The open state is set before the calculation starts; a closed debugger makes break and
        // trace do nothing.
        Debugger.SetOpen(open);
        TDebugServices services(Debugger);
        TProCalc calc(Run.State(), &services);
        calc.UseFastForm(fast);
        TSimple result;
        bool ok = false;
        std::atomic<bool> done{false};
        // The call runs on a thread of its own, which marks its own stack base before the call and
        // brackets it with BeginCalculation and EndCalculation.
        std::thread thread([&] {
            calc.MarkStackBase();
            Debugger.BeginCalculation();
            ok = calc.CallFunction(*f, *f, {}, result);
            Debugger.EndCalculation();
            done = true;
        });
        // The test thread polls for updates; a Stop of zero means nothing is held, so it waits 1
        // ms and polls again until the calculation thread sets done.
        while (!done) {
            const TDebugApplied a = Debugger.ApplyUpdates();
            if (a.Stop == 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                continue;
            }
            TStop s;
            // The pending error is read inside WhileStopped, while the program is still held at
            // that stop.
            Debugger.WhileStopped(a.Stop, [&] {
                const TError e = Run.ErrorsScope.Get().Pending();
                s.Line = e.Row;
                s.Code = e.Code;
            });
            s.Trace = Lines(Debugger.List(TDebugListId::Trace));
            s.Watch = Lines(Debugger.List(TDebugListId::Watch));
            s.Locals = Lines(Debugger.List(TDebugListId::Local));
            s.Globals = Lines(Debugger.List(TDebugListId::Global));
            Stops.push_back(s);
            // A false answer asks the program to break, which then ends the calculation with an
            // error.
            if (!choose(Debugger, s)) ProgramState().BreakRequested = true;
        }
        thread.join();
        // One more ApplyUpdates after the join takes in the updates sent at the end, so the lists
        // show the final values.
        Debugger.ApplyUpdates();
        Outcome = ok ? "value " + DebugValueText(result) : "error " + Run.ErrorText();
    }
};

const char* const Loop = R"(function f()
  define i = 0
  define s = 0
  trace s
  while i < 4 do
    let i = i + 1
    let s = s + i
    break
  end
  result = s
end
)";

const char* const Calls = R"(function g(x)
  define y = x * 2
  result = y
end
function f()
  define a = 1
  watch a
  break
  let a = g(a)
  let a = a + 1
  result = a
end
)";

// r breaks for n = 3, 2 and 1 but not for 0, and adds them up to 6.
const char* const Recursive = R"(function r(n)
  if n > 0 then
    break
    result = n + r(n - 1)
  else
    result = 0
  end
end
function f()
  result = r(3)
end
)";

using TCommandFn = bool (TDebugger::*)();

// Runs source, answering the stops with the commands in turn (the last one again once they
// run out); the lines the program stopped at.
std::vector<int> StopLines(TDebugRun& r, const std::string& source,
                           const std::vector<TCommandFn>& commands, bool fast = true) {
    size_t k = 0;
    r.Go(
        source,
        [&](TDebugger& d, const TStop&) {
            // min keeps k within the list, so once the commands run out the last one answers every
            // further stop.
            const TCommandFn c = commands[std::min(k++, commands.size() - 1)];
            // A command returns false when no program is held, which Go treats as a user break.
            return (d.*c)();
        },
        true, fast);
    std::vector<int> lines;
    for (const TStop& s : r.Stops)
        lines.push_back(s.Line);
    return lines;
}

TEST(DebuggerTest, ClosedBreakAndTraceDoNothing) {
    TDebugRun r;
    r.Go(
        Loop, [](TDebugger&, const TStop&) { return false; }, false);
    EXPECT_TRUE(r.Stops.empty());
    EXPECT_EQ(r.Outcome, "value 10");
    EXPECT_EQ(r.Debugger.List(TDebugListId::Trace).Count(), 0);
}

TEST(DebuggerTest, BreakInLoopStopsOnEveryPassUntilIgnoreBreak) {
    {
        TDebugRun r;
        EXPECT_EQ(StopLines(r, Loop, {&TDebugger::Run}), (std::vector<int>{9, 9, 9, 9}));
        EXPECT_EQ(r.Outcome, "value 10");
        // The trace line follows the variable, and at every stop the error says where.
        ASSERT_EQ(r.Stops.size(), 4u);
        EXPECT_EQ(r.Stops[0].Trace, "s=1");
        EXPECT_EQ(r.Stops[2].Trace, "s=6");
        // The stop's pending error has code 115 each time; the trace list shows s as it stood
        // then: 1 at the first stop, 6 at the third.
        EXPECT_EQ(r.Stops[0].Code, 115);
        EXPECT_EQ(r.Debugger.List(TDebugListId::Trace).Lines()[0].Value, "10");
    }
    TDebugRun r;
    // IgnoreBreak answers the second stop, so the two remaining passes through break no longer
    // stop.
    EXPECT_EQ(StopLines(r, Loop, {&TDebugger::Run, &TDebugger::IgnoreBreak, &TDebugger::Run}),
              (std::vector<int>{9, 9}));
    EXPECT_EQ(r.Outcome, "value 10");
}

// g only reads its parameter, so a call with a plain real does not bind it until a single step
// reaches g: from then on g's stops show it among the locals.
const char* const ReadOnlyParameter = R"(function h(y)
  break
  result = y
end
function g(x)
  result = h(x)
  result = x * 10
end
function f()
  result = g(4) + 1
end
)";

class Stepping : public testing::TestWithParam<bool> {};

TEST_P(Stepping, OverRunsCallsAsOneStatementIntoStopsInThem) {
    const bool fast = GetParam();
    {
        TDebugRun r;
        EXPECT_EQ(StopLines(r, Calls, {&TDebugger::StepOver}, fast),
                  (std::vector<int>{9, 10, 11, 12}));
        EXPECT_EQ(r.Outcome, "value 3");
        // The watch list shows the new value after each step.
        std::vector<std::string> watch;
        for (const TStop& s : r.Stops)
            watch.push_back(s.Watch);
        EXPECT_EQ(watch, (std::vector<std::string>{"a=1", "a=1", "a=2", "a=3"}));
    }
    TDebugRun r;
    EXPECT_EQ(StopLines(r, Calls, {&TDebugger::StepInto}, fast),
              (std::vector<int>{9, 10, 3, 4, 11, 12}));
    EXPECT_EQ(r.Outcome, "value 3");
    ASSERT_EQ(r.Stops.size(), 6u);
    EXPECT_EQ(r.Stops[2].Locals, "x=1; y=");
    EXPECT_EQ(r.Stops[3].Locals, "x=1; y=2");
    EXPECT_EQ(r.Stops[4].Locals, "a=2");
}

TEST_P(Stepping, IntoAFunctionThatOnlyReadsItsParameter) {
    TDebugRun r;
    std::vector<std::string> stops;
    for (int line : StopLines(r, ReadOnlyParameter, {&TDebugger::StepInto}, GetParam()))
        stops.push_back(std::to_string(line) + " " + r.Stops[stops.size()].Locals);
    EXPECT_EQ(stops, (std::vector<std::string>{"3 y=4", "4 y=4", "8 x=4"}));
    EXPECT_EQ(r.Outcome, "value 41");
}

// Each stepping test runs twice, once with the fast form and once as compiled.
INSTANTIATE_TEST_SUITE_P(FastAndCompiled, Stepping, testing::Bool());

TEST(DebuggerTest, StepOverInsideAStepIntoGoesBackToTheCaller) {
    TDebugRun r;
    EXPECT_EQ(
        StopLines(r, Calls, {&TDebugger::StepInto, &TDebugger::StepInto, &TDebugger::StepOver}),
        (std::vector<int>{9, 10, 3, 4, 11, 12}));
}

TEST(DebuggerTest, RecursionShowsTheLocalsOfTheCallThatStopped) {
    TDebugRun r;
    StopLines(r, Recursive, {&TDebugger::Run});
    std::vector<std::string> locals;
    for (const TStop& s : r.Stops)
        locals.push_back(s.Locals);
    // Each stop lists only the n of the call that reached the break.
    EXPECT_EQ(locals, (std::vector<std::string>{"n=3", "n=2", "n=1"}));
    EXPECT_EQ(r.Outcome, "value 6");
}

TEST(DebuggerTest, UserBreakWhileHeldEndsTheCalculation) {
    TDebugRun r;
    r.Go(Loop, [](TDebugger&, const TStop&) { return false; });
    EXPECT_EQ(r.Stops.size(), 1u);
    EXPECT_EQ(r.Outcome, "error 115 in m(9)");
    EXPECT_FALSE(r.Debugger.Stopped());
}

TEST(DebuggerTest, ClosingTheDockLetsAHeldProgramRunOn) {
    TDebugRun r;
    r.Go(Loop, [](TDebugger& d, const TStop&) {
        // Closing the dock during a stop lets the program run on: one stop, then the normal value.
        d.SetOpen(false);
        return true;
    });
    EXPECT_EQ(r.Stops.size(), 1u);
    EXPECT_EQ(r.Outcome, "value 10");
}

TEST(DebuggerTest, CommandsOnlyMoveAHeldProgram) {
    TDebugger d;
    d.SetOpen(true);
    // With no program held, every command returns false and leaves step mode off.
    EXPECT_FALSE(d.StepInto());
    EXPECT_FALSE(d.Run());
    EXPECT_FALSE(d.InStepMode());
}

// A field local stays in its line after the calculation, when its value is long gone.
TEST(DebuggerTest, FieldLinesOutliveTheirValues) {
    TDebugRun r;
    r.Go(R"(function f()
  define v = [1, 2; 3, 4]
  break
  result = 0
end
)",
         [](TDebugger& d, const TStop&) { return d.Run(); });
    // The lists are read only after the global list and all modules are gone, so the field rows
    // must hold their own copies.
    r.Run.State().Global.ReleaseAll();
    r.Run.State().Modules.clear();
    TValueList& locals = r.Debugger.List(TDebugListId::Local);
    ASSERT_EQ(Lines(locals), "v=Field");
    // Row 0 expands v into its two rows, and row 1 then expands v's first row into 1 and 2.
    ASSERT_TRUE(locals.Toggle(0));
    ASSERT_TRUE(locals.Toggle(1));
    EXPECT_EQ(Lines(locals), "v=Field;  [0]=Field;  [0]=1;  [1]=2;  [1]=Field");
    // Lines()[3] is "[1]=2", two levels below v.
    EXPECT_EQ(locals.Lines()[3].Level, 2);
}

TEST(DebuggerTest, FieldLinesExpandAndCollapse) {
    TSimple inner, outer;
    inner.SetLength(2);
    inner.Items[0]->SetReal(2);
    inner.Items[1]->SetText("b");
    outer.SetLength(2);
    outer.Items[0]->SetReal(1);
    outer.Items[1]->Assign(inner);
    TValueList list;
    TDebugLine line = DebugLine("x", outer);
    list.AddLine(std::move(line));
    list.AddLine(DebugLine("y", inner));
    struct TStep {
        int Row;
        bool Toggles;
        const char* Lines;
    };
    // Toggling a field row expands or collapses it; collapsing x also drops its expanded rows; a
    // plain value row or a row past the end (7) returns false and leaves the lines as they were.
    const TStep steps[] = {
        {0, true, "x=Field;  [0]=1;  [1]=Field; y=Field"},
        {2, true, "x=Field;  [0]=1;  [1]=Field;  [0]=2;  [1]=b; y=Field"},
        {1, false, "x=Field;  [0]=1;  [1]=Field;  [0]=2;  [1]=b; y=Field"},
        {0, true, "x=Field; y=Field"},
        {1, true, "x=Field; y=Field;  [0]=2;  [1]=b"},
        {7, false, "x=Field; y=Field;  [0]=2;  [1]=b"},
    };
    for (const TStep& s : steps) {
        EXPECT_EQ(list.Toggle(s.Row), s.Toggles) << s.Row;
        EXPECT_EQ(Lines(list), s.Lines) << s.Row;
    }
}

TEST(DebuggerTest, ValueTexts) {
    TValueStateScope values;
    TSimple v;
    struct TCase {
        std::function<void(TSimple&)> Set;
        const char* Text;
    };
    const TCase cases[] = {
        {[](TSimple& x) { x.SetReal(2.5); }, "2.5"},
        {[](TSimple& x) { x.SetReal(1.5e20); }, "150000000000000 E6"},
        {[](TSimple& x) { x.SetText("abc"); }, "abc"},
        {[](TSimple& x) { x.SetLength(1); }, "Field"},
        {[](TSimple& x) { x.Clear(); }, ""},
    };
    for (const TCase& c : cases) {
        c.Set(v);
        EXPECT_EQ(DebugValueText(v), c.Text);
    }
}

} // namespace
} // namespace quorbel::test

#pragma once
// Where the calculation driver plugs into the main window. The window starts a calculation
// from its Enter panel (and, with Auto Calc on, from the "=" key), erases results with Reset,
// shows the progress bar while the evaluation runs and takes the status line and the error
// marker when it has ended. Cancelling sets ProgramState().BreakRequested, which the
// interpreter polls.

#include <functional>
#include <string>

#include "calc/Errors.h"

namespace quorbel {

// What the status line and the page show when a calculation has ended.
struct TCalculationOutcome {
    // "  ready", the error report followed by "\r" (for a calculation the program started
    // itself too, without the error colours), or empty when the program's own calculation
    // went well.
    std::string StatusText;
    bool Error = false;  // the status line takes the error colours and the window beeps
    TErrorMarker Marker; // drawn over the page when visible
};

class ICalculation {
public:
    virtual ~ICalculation() = default;

    // One full calculation of the page; ignored while ProgramState().Busy is set. silent: the
    // program started it (the "=" key, a slider), so no status text and no error report.
    virtual void Start(bool silent) = 0;
    // Erases every result from the page and releases the values of the symbol list.
    virtual void Reset() = 0;

    // Set by the window, called by the driver on the user-interface thread.
    std::function<void()> EvaluationStarted; // compiled: the progress bar takes its place
    std::function<void(const std::string&)> ProgressText;
    std::function<void(const TCalculationOutcome&)> Finished;
};

// The progress bar: 300 steps, starting full; every second tick of the 10 ms timer moves it on
// by one, and from its maximum it starts again at 1.
class TProgressCounter {
public:
    static constexpr int Maximum = 300;

    void Start() {
        Value = Maximum;
        ticks_ = 0;
    }
    void Tick() {
        if (++ticks_ % 2 != 0) return;
        Value = Value >= Maximum ? 1 : Value + 1;
    }

    int Value = Maximum;

private:
    int ticks_ = 0;
};

} // namespace quorbel

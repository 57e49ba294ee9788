#pragma once
// The calculation driver: one trigger turns the page into results. On the user-interface
// thread every formula block is routed, the page is scanned, old results are erased and the
// program pages and the worksheet are compiled; the host then runs the evaluation (a
// TQBCalculator) on its thread; when that has ended, again on the user-interface thread, the
// results are written behind their "=" and the outcome ("  ready" or the error report) goes to
// the window.
//
// Busy guards the whole of it: a second trigger while a calculation runs is ignored. Which
// other commands wait for a running calculation is the worksheet session's rule. A quick
// failure is tried once more with the Long Term setting flipped; the retry's routing, scanning and
// compiling run on the user-interface thread as the first attempt's do, and one trigger always ends
// in one end step and one outcome.

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>

#include "boxes/ObjectBoxes.h"
#include "database/FormDBAdmin.h"
#include "engine/CalcHost.h"
#include "language/Calculator.h"
#include "language/Debug.h"
#include "pages/PhpCall.h"
#include "recognition/Router.h"
#include "recognition/Scanner.h"
#include "window/Calculation.h"
#include "worksheet/Undo.h"

namespace quorbel {

// The sliders as the driver needs them; the box list's sliders implement it.
class ICalcSliders {
public:
    virtual ~ICalcSliders() = default;
    // Before the programs are compiled: the variables the sliders drive, in the global list.
    virtual bool DeclareSliderVariables(TRList& global) = 0;
    // On the calculation thread, before any formula: the sliders' values. False with the error
    // recorded (SetErrorSlider names the slider).
    virtual bool SetSliderValues(TProCalc& calc) = 0;
    // After results were written: the sliders show the values again.
    virtual void RefreshSliders() = 0;
};

class TCalcDriver final : public ICalculation, private ICalcServices {
public:
    // pages may be null (no program pages); language null means LanguageState().
    TCalcDriver(TEditText& page, TRouter& router, TScanner& scanner, TBoxList& boxes,
                ICalcHost& host, IPageDirectory* pages = nullptr,
                TLanguageState* language = nullptr);
    ~TCalcDriver() override;
    TCalcDriver(const TCalcDriver&) = delete;
    TCalcDriver& operator=(const TCalcDriver&) = delete;

    // ICalculation: a calculation the user asked for (silent = false) or one the program
    // started (the "=" key, a slider).
    void Start(bool silent) override { Calculate(!silent); }
    void Reset() override { ResetResults(); }

    // One full calculation; sender is false when the program started it (Silent: no status
    // text, no error report, no Long Term retry). Ignored while a calculation runs.
    void Calculate(bool sender);
    // Erases every result and releases the global symbol list. Not while a calculation runs:
    // the session refuses it then.
    void ResetResults();
    // Erases the formula block under the cursor; refused with the page-lock message while the
    // page is locked. Not while a calculation runs.
    bool ClearActualBlock();
    // Partial recalculation: the right mouse button registers the block under it, any other
    // button and every key release forget the registered blocks.
    void RegisterBlock(int col, int row);
    void ForgetBlocks();

    bool Busy() const;
    // The outcome of the last calculation that ended.
    const TCalculationOutcome& Outcome() const { return outcome_; }
    // Where programs stop for the user; it does nothing until a view opens it.
    TDebugger& ProgramDebugger() { return debugger_; }

    // Suspended while a calculation runs; ClearActualBlock records its step there.
    IUndoRecorder* Undo = nullptr;
    ICalcSliders* Sliders = nullptr;
    // Where formulas read table pages; none: a table page cannot be read.
    ITableSource* Tables = nullptr;
    // Where formulas call functions of PHP pages; none: every such call fails with 480.
    IPhpGateway* Php = nullptr;
    // A block was registered: the window frames it in red.
    std::function<void(const TRect&)> BlockRegistered;
    // The typing modes were switched back to normal before compiling: the panels follow.
    std::function<void()> ModesChanged;

    // A failure within this time of the trigger is tried again with Long Term flipped.
    std::chrono::milliseconds RetryWindow{4320};
    // Break polls each evaluation may make before it stops with a user break; 0: no limit.
    // The fuzz targets and tests set it so that endless loops end on the same thread.
    uint64_t PollBudget = 0;
    // The clock of the retry window; tests replace it.
    std::function<std::chrono::steady_clock::time_point()> Clock;

private:
    enum class EPrepared { Ok, RouteFailed, Failed };

    EPrepared Prepare();
    bool Compile();
    void StartThread();
    void ThreadBody(bool blockListOn);
    void ThreadEnded();
    bool StartRetry();
    void FinishRetry();
    void EndCalculation();
    // extent: the used extent of the page when known (routing has just found it).
    void EraseResults(const TRect* extent = nullptr);
    void WriteResults();
    void CollectResultPositions();
    void Beep();

    // ICalcServices, called on the calculation thread.
    void Display(const TNumber& value, const std::string& format, bool hasFormat) override;
    bool Input(const std::string& prompt, const std::string& preset, std::string& answer) override;
    int Menu(const std::string& title, const std::vector<std::string>& captions) override;
    bool ReadPage(int pageIndex, TNumber& value) override;
    TDebugger* Debugger() override { return &debugger_; }
    bool CallScript(int pageIndex, const std::string& function,
                    const std::vector<const TNumber*>& arguments, TNumber& result) override;

    TEditText& page_;
    TRouter& router_;
    TScanner& scanner_;
    TBoxList& boxes_;
    ICalcHost& host_;
    IPageDirectory* pages_;
    TLanguageState* language_;

    std::unique_ptr<TQBCalculator> calculator_;
    bool retrying_ = false;
    bool threadRunning_ = false;
    bool undoWasSuppressed_ = false;
    bool savedLongTerm_ = false;
    std::chrono::steady_clock::time_point startTime_;
    // Where each formula that asked for its result wants it: the cell after its last "=".
    std::unordered_map<std::string, TCellPos> resultCells_;
    TCalculationOutcome outcome_;
    TDebugger debugger_;
};

// Clears what the routing leaves in the cells it links (route flags, source position, and the
// block-start marks a scan that stopped early did not consume): what is left is the page as a
// person wrote it and its results, as quorbel-calc prints it.
void ClearRoutingBytes(TEditText& page);

// The last "=" of every formula of a token stream that asks for its result (the result goes
// into the cells behind it), by the name of the variable that carries the result.
std::unordered_map<std::string, TCellPos> ResultCells(const TXChar* items, int count);

} // namespace quorbel

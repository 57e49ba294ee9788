// The calculation targets of FuzzTargets.h: a whole page calculated by the driver, and program
// pages compiled and run by the evaluator. Both give the evaluator a budget of break polls, so
// an endless loop ends as a user break (115) on the fuzzer's own thread.

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzTargets.h"
#include "boxes/ObjectBoxes.h"
#include "calc/Errors.h"
#include "display/Format.h"
#include "engine/CalcSettings.h"
#include "engine/Driver.h"
#include "language/Calculator.h"
#include "language/Evaluator.h"
#include "language/PageDirectory.h"
#include "recognition/Router.h"
#include "recognition/Scanner.h"
#include "values/ValueState.h"
#include "worksheet/PageText.h"
#include "worksheet/State.h"

namespace quorbel {

namespace {

// Enough for every fixture's loops; an endless loop costs a few milliseconds of fuzzing.
constexpr uint64_t FuzzPollBudget = 20000;

TFuzzResult Ok() {
    return {};
}
TFuzzResult Refused(std::string detail) {
    return {TFuzzOutcome::Error, std::move(detail)};
}
TFuzzResult Fault(std::string detail) {
    return {TFuzzOutcome::Fault, std::move(detail)};
}

std::string PendingText() {
    const TError e = Errors().Pending();
    return std::to_string(e.Code) + " at " + std::to_string(e.Col) + "," + std::to_string(e.Row) +
           ": " + Errors().ErrorText(e.Code);
}

// The statements' dialogs answered at once: the preset is taken, the first entry chosen.
struct TAnsweringServices final : ICalcServices {
    void Display(const TNumber&, const std::string&, bool) override { ++Shown; }
    bool Input(const std::string&, const std::string& preset, std::string& answer) override {
        answer = preset;
        return true;
    }
    int Menu(const std::string&, const std::vector<std::string>& captions) override {
        return captions.empty() ? -1 : 0;
    }
    int Shown = 0;
};

void AnswerDialogs(TCalcDialogs& dialogs) {
    dialogs.Display = [](const std::string&) {};
    dialogs.Input = [](const std::string&, const std::string& preset, std::string& answer) {
        answer = preset;
        return true;
    };
    dialogs.Menu = [](const std::string&, const std::vector<std::string>& captions) {
        return captions.empty() ? -1 : 0;
    };
}

// The states one calculation reads, fresh for every input.
struct TCalcScopes {
    TErrorsScope ErrorsScope;
    TProgramStateScope StateScope;
    TValueStateScope ValueScope;
    TLanguageStateScope LanguageScope;

    TCalcScopes() { InstallResultFormatter(ValueScope.State()); }
};

// Calculation switches shared by both targets (byte 0).
enum : uint8_t {
    csColumnSpace = 0x03, // Column Space 2 + these bits
    csLongTerm = 0x04,
    csHighPrecision = 0x08,
};

TFuzzResult ApplySettings(uint8_t switches, const TPageExtras& extras) {
    TProgramState& state = ProgramState();
    state.ColumnSpace = 2 + (switches & csColumnSpace);
    state.LongTerm = (switches & csLongTerm) != 0;
    TCalcSettings fromBits;
    fromBits.HighPrecision = (switches & csHighPrecision) != 0;
    fromBits.Apply();
    TCalcSettings settings;
    std::string problem;
    if (!settings.Read(extras.Settings, problem)) return Refused("setting " + problem);
    settings.Apply();
    return Ok();
}

// ---------------------------------------------------------------------------------------------
// The whole calculation

enum : uint8_t {
    ccSilent = 0x10,    // the program's trigger: no status text, no Long Term retry
    ccTwice = 0x20,     // calculate the page with its results once more
    ccRawCells = 0x40,  // byte 1 and on: raw cells as the recognition target reads them
    ccWriteBack = 0x80, // write the page with its results as page text and read it back
};

// One trigger of the driver: it must end (once), leave the states idle, and report an error
// exactly when one is pending.
TFuzzResult CheckTrigger(TCalcDriver& driver, int& finished, bool sender, const char* pass) {
    const std::string where = std::string(pass) + " calculation: ";
    finished = 0;
    driver.Calculate(sender);
    const TCalculationOutcome& outcome = driver.Outcome();
    if (finished != 1)
        return Fault(where + "ended " + std::to_string(finished) + " times for one trigger");
    const TProgramState& state = ProgramState();
    if (state.Busy || state.State != psIdle || state.Silent)
        return Fault(where + "the program state is not idle after the end");
    if (driver.Busy()) return Fault(where + "the driver is still busy after the end");
    if (!sender) return outcome.Error ? Fault(where + "a silent calculation reports") : Ok();
    if (outcome.Error != ErrorPending())
        return Fault(where + (outcome.Error ? "reports an error none is pending for"
                                            : "ends ready with error " + PendingText()));
    if (outcome.Error) {
        if (outcome.StatusText.rfind("Error", 0) != 0)
            return Fault(where + "error report \"" + outcome.StatusText + "\"");
        return Refused(outcome.StatusText);
    }
    if (outcome.StatusText != "  ready")
        return Fault(where + "status \"" + outcome.StatusText + "\" without an error");
    return Ok();
}

// The page with its results: the page text form writes it and reads it back unchanged.
TFuzzResult CheckResultsWrite(TEditText& page) {
    ClearRoutingBytes(page);
    const std::string written = WritePageText(page);
    TSilentFeedback feedback;
    auto again = std::make_unique<TEditText>(feedback);
    TPageTextError error;
    if (!ReadPageText(written, *again, nullptr, &error))
        return Fault("the page with its results does not read back: line " +
                     std::to_string(error.Line) + " column " + std::to_string(error.Column) + ": " +
                     error.Message);
    if (WritePageText(*again) != written)
        return Fault("the page with its results reads back to another page");
    return Ok();
}

// Byte 0 is the recognition target's switch byte, then its raw cells.
void BuildRawCalcPage(TEditText& page, const uint8_t* data, size_t size) {
    if (size == 0) return;
    BuildRawPageForFuzz(page, data[0], data + 1, size - 1);
}

TFuzzResult CalculationOnce(const uint8_t* data, size_t size) {
    if (size == 0) return Refused("no input");
    const uint8_t switches = data[0];
    TCalcScopes scopes;
    TSilentFeedback feedback;
    auto page = std::make_unique<TEditText>(feedback);
    TPageExtras extras;
    if (switches & ccRawCells) {
        BuildRawCalcPage(*page, data + 1, size - 1);
    } else {
        TPageTextError error;
        const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
        if (!ReadPageText(text, *page, &extras, &error))
            return Refused("page text line " + std::to_string(error.Line) + ": " + error.Message);
    }
    if (TFuzzResult r = ApplySettings(switches, extras); r.Outcome != TFuzzOutcome::Ok) return r;

    TRouter router(*page);
    TScanner scanner(*page, router);
    page->Blocks = &router;
    TBoxList boxes(*page);
    TTextPageDirectory pages(extras.Pages);
    TSyncCalcHost host;
    AnswerDialogs(host.Dialogs);
    int finished = 0;
    TCalcDriver driver(*page, router, scanner, boxes, host, &pages, &scopes.LanguageScope.State());
    driver.PollBudget = FuzzPollBudget;
    // A fixed clock: every quick failure is retried with Long Term flipped, whatever the speed
    // of the machine, so an input always takes the same path.
    driver.Clock = [] { return std::chrono::steady_clock::time_point{}; };
    driver.Finished = [&finished](const TCalculationOutcome&) { ++finished; };

    const bool sender = (switches & ccSilent) == 0;
    TFuzzResult first = CheckTrigger(driver, finished, sender, "first");
    if (first.Outcome == TFuzzOutcome::Fault) return first;
    if (switches & ccTwice) {
        Errors().ClearErrorAll();
        const TFuzzResult second = CheckTrigger(driver, finished, sender, "second");
        if (second.Outcome == TFuzzOutcome::Fault) return second;
    }
    // Two thirds of an input's time: only when asked for (the page_text target covers the writer).
    if (switches & ccWriteBack) {
        const TFuzzResult written = CheckResultsWrite(*page);
        if (written.Outcome == TFuzzOutcome::Fault) return written;
    }
    return first;
}

// ---------------------------------------------------------------------------------------------
// Program pages

enum : uint8_t {
    psCompare = 0x10, // run once more without the fast form: both must agree
};

// A value as text, exactly enough to tell two runs apart.
std::string ShowValue(const TNumber& v, int depth = 0) {
    if (v.Has(nkField)) {
        if (depth > 8) return "[...]";
        std::string s = "[";
        for (int i = 0; i < v.Count() && i < 64; ++i) {
            if (i) s += ",";
            s += v.Items[size_t(i)] ? ShowValue(*v.Items[size_t(i)], depth + 1) : "null";
        }
        return s + "]";
    }
    if (v.Has(nkText)) return "\"" + v.GetText() + "\"";
    if (v.Has(nkBoolean)) return v.Value != 0 ? "TRUE" : "FALSE";
    if (v.Has(nkUndefined)) return "undefined";
    if (v.Has(nkReal | nkLarge | nkInteger)) {
        const double x = double(v.AsReal());
        if (std::isnan(x)) return "nan";
        char buf[40];
        std::snprintf(buf, sizeof buf, "%.17g", x);
        return buf;
    }
    return "kind " + std::to_string(v.Kind);
}

// What a run leaves: the error code, or every global symbol's value.
std::string RunSummary(bool ok) {
    if (!ok) return "error " + std::to_string(Errors().Pending().Code);
    std::string s;
    for (TToken* t = LanguageState().Global.First(); t; t = t->Next)
        if (t->Kind != 0 && !t->IsFunction()) s += t->Name + "=" + ShowValue(*t) + " ";
    return s;
}

struct TProgramRun {
    bool Ok = false;
    std::string Summary;
};

// Route, scan, compile and evaluate, as a calculation does without the driver.
TProgramRun RunProgram(TRouter& router, TScanner& scanner, TTextPageDirectory& pages,
                       bool fastForm) {
    TLanguageState& language = LanguageState();
    language.Global.ReleaseAll();
    Errors().ClearErrorAll();
    ProgramState().BreakRequested = false;
    TProgramRun run;
    if (!router.RouteAll() || !scanner.ScanPage()) return {false, RunSummary(false)};
    if (!TCompiler(language, &pages).ParsePages(scanner.Items().data(), scanner.Count()))
        return {false, RunSummary(false)};
    TAnsweringServices services;
    TQBCalculator calculator(language, &services);
    calculator.Calc().UseFastForm(fastForm);
    calculator.Calc().SetPollBudget(FuzzPollBudget);
    calculator.Calc().SetStackBudget(size_t(2) << 20);
    run.Ok = calculator.Execute(false);
    run.Summary = RunSummary(run.Ok);
    return run;
}

bool HasRandom(std::string_view text) {
    std::string lower(text);
    for (char& c : lower)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return lower.find("rnd") != std::string::npos || lower.find("time") != std::string::npos;
}

/* program input -> switches worksheet-page-text [ 0 program-m [ 0 program-n ] ] */
TFuzzResult ProgramOnce(const uint8_t* data, size_t size) {
    if (size == 0) return Refused("no input");
    const uint8_t switches = data[0];
    const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    std::vector<std::string_view> parts;
    size_t from = 0;
    while (parts.size() < 2) {
        const size_t zero = rest.find('\0', from);
        if (zero == std::string_view::npos) break;
        parts.push_back(rest.substr(from, zero - from));
        from = zero + 1;
    }
    parts.push_back(rest.substr(from));

    TCalcScopes scopes;
    TSilentFeedback feedback;
    auto page = std::make_unique<TEditText>(feedback);
    TPageExtras extras;
    TPageTextError error;
    if (!ReadPageText(parts[0], *page, &extras, &error))
        return Refused("page text line " + std::to_string(error.Line) + ": " + error.Message);
    if (TFuzzResult r = ApplySettings(switches, extras); r.Outcome != TFuzzOutcome::Ok) return r;
    // Program pages come as the bytes of their cells; the worksheet's own sections too.
    TTextPageDirectory pages(extras.Pages);
    if (parts.size() > 1) pages.Add("m", TPageKind::Program, std::string(parts[1]));
    if (parts.size() > 2) pages.Add("n", TPageKind::Program, std::string(parts[2]));

    TRouter router(*page);
    TScanner scanner(*page, router);
    page->Blocks = &router;
    const TProgramRun fast = RunProgram(router, scanner, pages, true);
    if (fast.Ok == ErrorPending())
        return Fault(fast.Ok ? "evaluation succeeds with error " + PendingText()
                             : "evaluation fails without an error");
    const TFuzzResult outcome = fast.Ok ? Ok() : Refused(PendingText());
    if (!(switches & psCompare) || HasRandom(rest)) return outcome;
    // The fast form is an optimisation: the same page must give the same values and errors.
    // A run cut short by the poll budget may stop at another point, so those are not compared.
    const TProgramRun slow = RunProgram(router, scanner, pages, false);
    const uint16_t slowCode = Errors().Pending().Code;
    if (fast.Summary.find("error 115") == 0 || slowCode == ErrUserBreak) return outcome;
    if (fast.Summary != slow.Summary)
        return Fault("the fast form gives " + fast.Summary.substr(0, 200) + ", the plain form " +
                     slow.Summary.substr(0, 200));
    return outcome;
}

} // namespace

TFuzzResult FuzzCalculation(const uint8_t* data, size_t size) {
    return CalculationOnce(data, size);
}

TFuzzResult FuzzProgram(const uint8_t* data, size_t size) {
    return ProgramOnce(data, size);
}

} // namespace quorbel

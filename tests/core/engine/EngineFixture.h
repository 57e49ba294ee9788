#pragma once
// A worksheet page with its program pages and settings in fresh error, program, value and
// language states, calculated by the real driver on a synchronous host: the page as it reads
// afterwards and the status line are what a test compares.

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "boxes/ObjectBoxes.h"
#include "calc/Errors.h"
#include "display/Format.h"
#include "engine/CalcSettings.h"
#include "engine/Driver.h"
#include "language/Calculator.h"
#include "recognition/Router.h"
#include "recognition/Scanner.h"
#include "values/ValueState.h"
#include "worksheet/PageText.h"
#include "worksheet/State.h"

namespace quorbel::test {

class TCountingFeedback final : public IFeedback {
public:
    void Beep() override { ++Beeps; }
    void Message(const std::string& text) override { Messages += text + "\n"; }
    void CellsChanged(int, int, int, int) override {}
    int Beeps = 0;
    std::string Messages;
};

// A host that keeps the evaluation until the test lets it run, as a thread would.
class TDeferredHost final : public TSyncCalcHost {
public:
    void Run(std::function<void()> body, std::function<void()> done) override {
        Body = std::move(body);
        Done = std::move(done);
    }
    void Finish() {
        auto body = std::move(Body);
        auto done = std::move(Done);
        body();
        done();
    }
    std::function<void()> Body, Done;
};

struct TEngineRun {
    TErrorsScope ErrorsScope;
    TProgramStateScope StateScope;
    TValueStateScope ValueScope;
    TLanguageStateScope LanguageScope;
    TCountingFeedback Feedback;
    std::unique_ptr<TEditText> Page = std::make_unique<TEditText>(Feedback);
    TRouter Router{*Page};
    TScanner Scanner{*Page, Router};
    TBoxList Boxes{*Page};
    TTextPageDirectory Pages;
    TPageExtras Extras;
    TSyncCalcHost Host;
    TCalcDriver Driver{*Page, Router, Scanner, Boxes, Host, &Pages, &LanguageScope.State()};
    int Finished = 0;

    TEngineRun() {
        InstallResultFormatter(ValueScope.State());
        Driver.Finished = [this](const TCalculationOutcome&) { ++Finished; };
    }

    TLanguageState& Language() { return LanguageScope.State(); }
    TProgramState& State() { return StateScope.State(); }

    // A page in the page text form with its settings and program pages. Column Space is 2
    // unless the settings say otherwise; with programDefaults it is the program's own default,
    // as for quorbel-calc.
    bool Load(std::string_view text, bool programDefaults = false) {
        TPageTextError error;
        Extras = {};
        if (!ReadPageText(text, *Page, &Extras, &error)) {
            ADD_FAILURE() << "page text line " << error.Line << " column " << error.Column << ": "
                          << error.Message;
            return false;
        }
        if (!programDefaults) State().ColumnSpace = 2;
        TCalcSettings settings;
        std::string problem;
        if (!settings.Read(Extras.Settings, problem)) {
            ADD_FAILURE() << "setting " << problem;
            return false;
        }
        settings.Apply();
        Pages = TTextPageDirectory(Extras.Pages);
        return true;
    }

    // One calculation as the Enter panel starts it.
    const TCalculationOutcome& Calculate(bool sender = true) {
        Driver.Calculate(sender);
        return Driver.Outcome();
    }

    // The page with its results, then the status line without its "\r" (as quorbel-calc
    // prints them).
    std::string Output() {
        std::string status = Driver.Outcome().StatusText;
        if (!status.empty() && status.back() == '\r') status.pop_back();
        return PageText() + status + "\n";
    }

    // The page text without the routing's working bytes.
    std::string PageText() {
        ClearRoutingBytes(*Page);
        return WritePageText(*Page, &Extras);
    }

    // Route, scan, compile and the thread body without the driver, so that the symbols keep
    // their values for the test to read.
    bool Evaluate(ICalcServices* services = nullptr, bool fastForm = true) {
        Language().Global.ReleaseAll();
        ErrorsScope.Get().SetErrorGrid(Page.get());
        if (!Router.RouteAll() || !Scanner.ScanPage()) return false;
        if (!TCompiler(Language(), &Pages).ParsePages(Scanner.Items().data(), Scanner.Count()))
            return false;
        TQBCalculator calculator(Language(), services);
        calculator.Calc().UseFastForm(fastForm);
        return calculator.Execute(false);
    }

    // A symbol's value in a short readable form: 3, -0.5, TRUE, "text", [1, [2, 3]], none.
    std::string Value(const std::string& name) {
        const TToken* t = Language().Global.FindMain(name);
        return t ? Show(*t) : "missing";
    }

    static std::string Show(const TNumber& v) {
        if (v.Has(nkField)) {
            std::string s = "[";
            for (int i = 0; i < v.Count(); ++i) {
                if (i) s += ", ";
                s += Show(*v.Items[size_t(i)]);
            }
            return s + "]";
        }
        if (v.Has(nkText)) return "\"" + v.GetText() + "\"";
        if (v.Has(nkBoolean)) return v.Value != 0 ? "TRUE" : "FALSE";
        if (v.Has(nkUndefined)) return "undefined";
        if (v.Has(nkReal | nkLarge | nkInteger)) {
            char buf[64];
            std::snprintf(buf, sizeof buf, "%.15g", double(v.AsReal()));
            return buf;
        }
        return v.Kind == 0 ? "none" : "kind " + std::to_string(v.Kind);
    }

    // "none", "<code> at <col>,<row>", or "<code> in <page>(<line>)".
    std::string ErrorText() {
        const TError e = ErrorsScope.Get().Pending();
        if (e.Code == 0) return "none";
        if (e.Editor)
            return std::to_string(e.Code) + " in " + e.PageName + "(" +
                   std::to_string(e.Editor->PlaceCaret(e.Col)) + ")";
        return std::to_string(e.Code) + " at " + std::to_string(e.Col) + "," +
               std::to_string(e.Row);
    }
};

} // namespace quorbel::test

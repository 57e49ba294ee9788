#pragma once
// A worksheet page with its program pages, routed, scanned and compiled with the real router,
// scanner and compiler, in fresh error, program, value and language states.

#include <memory>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "FixturePage.h"
#include "calc/Errors.h"
#include "language/ProCalc.h"
#include "recognition/Router.h"
#include "recognition/Scanner.h"
#include "values/ValueState.h"
#include "worksheet/PageText.h"
#include "worksheet/State.h"

namespace quorbel::test {

struct TCompileRun {
    TErrorsScope ErrorsScope;
    TProgramStateScope StateScope;
    TValueStateScope ValueScope;
    TLanguageStateScope LanguageScope;
    TSilentFeedback Feedback;
    std::unique_ptr<TEditText> Page = std::make_unique<TEditText>(Feedback);
    TRouter Router{*Page};
    TScanner Scanner{*Page, Router};
    TTextPageDirectory Pages;

    TLanguageState& State() { return LanguageScope.State(); }

    // Loads a page in the page text form, its settings and its program sections.
    bool Load(std::string_view text) {
        TPageExtras extras;
        if (!LoadFixturePage(text, *Page, StateScope.State(), extras)) return false;
        for (const auto& [key, value] : extras.Settings)
            if (key == "High Precision") ValueScope.State().HighPrecisionMode = value == "on";
        Pages = TTextPageDirectory(extras.Pages);
        return true;
    }

    // One calculation's compile: the global list is reset first, as the driver does.
    bool Compile() {
        State().Global.ReleaseAll();
        if (!Router.RouteAll() || !Scanner.ScanPage()) {
            ADD_FAILURE() << "the page does not scan: " << ErrorText();
            return false;
        }
        return TCompiler(State(), &Pages).ParsePages(Scanner.Items().data(), Scanner.Count());
    }

    // "none", "<code> at <col>,<row>" on the worksheet, "<code> in <page>(<line>)" in a page.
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

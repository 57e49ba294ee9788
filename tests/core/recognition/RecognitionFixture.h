#pragma once
// A page with its router and scanner, loaded from the page text form, with a fresh error
// record and program state. Column Space and Long Term come from the page's settings
// section; Column Space is 2 unless the page says otherwise.

#include <memory>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "FixturePage.h"
#include "calc/Errors.h"
#include "recognition/Router.h"
#include "recognition/Scanner.h"
#include "worksheet/PageText.h"
#include "worksheet/State.h"

namespace quorbel::test {

class TCountingFeedback final : public IFeedback {
public:
    void Beep() override { ++Beeps; }
    void Message(const std::string&) override {}
    void CellsChanged(int, int, int, int) override { ++Changes; }
    int Beeps = 0;
    int Changes = 0;
};

struct TRecognition {
    TErrorsScope ErrorsScope;
    TProgramStateScope StateScope;
    TCountingFeedback Feedback;
    std::unique_ptr<TEditText> Page = std::make_unique<TEditText>(Feedback);
    TRouter Router{*Page};
    TScanner Scanner{*Page, Router};

    // Loads the page; false (with a test failure) when the text is not a valid page.
    bool Load(std::string_view text) {
        TPageExtras extras;
        return LoadFixturePage(text, *Page, StateScope.State(), extras);
    }

    // Routes and, when routing succeeds, scans.
    bool Run() { return Router.RouteAll() && Scanner.ScanPage(); }

    // "none", or "<code> at <col>,<row>".
    std::string ErrorText() {
        const TError e = ErrorsScope.Get().Pending();
        if (e.Code == 0) return "none";
        return std::to_string(e.Code) + " at " + std::to_string(e.Col) + "," +
               std::to_string(e.Row);
    }
};

} // namespace quorbel::test

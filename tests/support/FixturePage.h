#pragma once
// Loading a fixture page from the page text form into a page and the program state, as the
// recognition and language tests need it: Column Space is 2 unless the page's settings say
// otherwise, and Long Term follows them.

#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "worksheet/PageText.h"
#include "worksheet/State.h"

namespace quorbel::test {

// False (with a test failure) when the text is not a valid page.
inline bool LoadFixturePage(std::string_view text, TEditText& page, TProgramState& state,
                            TPageExtras& extras) {
    TPageTextError error;
    if (!ReadPageText(text, page, &extras, &error)) {
        ADD_FAILURE() << "page text line " << error.Line << " column " << error.Column << ": "
                      << error.Message;
        return false;
    }
    state.ColumnSpace = 2;
    for (const auto& [key, value] : extras.Settings) {
        if (key == "Column Space")
            state.ColumnSpace = std::stoi(value);
        else if (key == "Long Term")
            state.LongTerm = value == "on";
    }
    return true;
}

} // namespace quorbel::test

#pragma once
// The program panel beside a program page: one entry for every function the page's text
// declares, and where the entries go.

#include <string>
#include <string_view>
#include <vector>

namespace quorbel {

struct TFunctionEntry {
    std::string Name;
    std::string Params; // "(a, b)", or empty when no list follows the name
    // The entry's hint, and what a double click writes is Params.
    std::string Hint() const { return Name + Params; }
    friend bool operator==(const TFunctionEntry&, const TFunctionEntry&) = default;
};

// Every "FUNCTION" (any case, also inside a longer word) outside "(* *)" and "//" comments.
std::vector<TFunctionEntry> ScanFunctions(std::string_view text);

// Entry placement in pixels: entries at left 6 from top 2, stacked 6 apart, each 8 wider than
// the widest name; the panel 16 wider than the widest name.
struct TProgPanelLayout {
    static constexpr int Left = 6;
    static constexpr int Top = 2;
    static constexpr int Gap = 6;
    int EntryWidth = 0;
    int PanelWidth = 0;
    int EntryTop(int index, int entryHeight) const { return Top + index * (entryHeight + Gap); }
};
TProgPanelLayout ProgPanelLayout(int widestNameWidth);

} // namespace quorbel

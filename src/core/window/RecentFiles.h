#pragma once
// The worksheets opened or saved last, newest first, as the File menu lists them. The list is
// kept in the preferences as one text: the paths one per line.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quorbel {

class TRecentFiles {
public:
    static constexpr size_t Capacity = 8;

    // The list from its stored text; blank lines and repeated paths are dropped, and only the
    // first Capacity paths are kept.
    static TRecentFiles FromText(std::string_view text);
    std::string Text() const;

    const std::vector<std::string>& Paths() const { return paths_; }
    // Puts path first, taking it out of where it stood; the oldest falls off a full list.
    // A path with a line break in it cannot be stored and is not added.
    void Add(std::string_view path);
    void Remove(std::string_view path);

private:
    std::vector<std::string> paths_;
};

// The font size one step up (steps > 0) or down the font-size list from size; a size between
// two entries goes to the next one in that direction. The ends of the list stay where they are.
int SteppedFontSize(int size, int steps);

} // namespace quorbel

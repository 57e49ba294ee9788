/*
 * Turns the recent-file list to and from newline-separated text, keeping it free of blanks and
 * duplicates and at most Capacity long. It also steps font sizes along the ascending list from
 * Modes. Add refuses line breaks, so Text reads back through FromText as the same list.
 */
#include "window/RecentFiles.h"

#include <algorithm>

#include "window/Modes.h"

namespace quorbel {

TRecentFiles TRecentFiles::FromText(std::string_view text) {
    TRecentFiles list;
    while (!text.empty() && list.paths_.size() < Capacity) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        // Lines ending in CR LF are taken as well.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty() || std::ranges::find(list.paths_, line) != list.paths_.end()) continue;
        list.paths_.emplace_back(line);
    }
    return list;
}

std::string TRecentFiles::Text() const {
    std::string text;
    for (const std::string& path : paths_) {
        if (!text.empty()) text += '\n';
        text += path;
    }
    return text;
}

void TRecentFiles::Add(std::string_view path) {
    if (path.empty() || path.find_first_of("\r\n") != std::string_view::npos) return;
    // Removing first leaves the path only once, at the front.
    Remove(path);
    paths_.insert(paths_.begin(), std::string(path));
    if (paths_.size() > Capacity) paths_.resize(Capacity);
}

void TRecentFiles::Remove(std::string_view path) {
    std::erase(paths_, path);
}

// Only the sign of steps counts. Example: 13 gives 14 going up and 12 going down, while 254 going
// up and 8 going down stay where they are.
int SteppedFontSize(int size, int steps) {
    const auto sizes = FontSizeItems();
    if (steps > 0) {
        auto next = std::ranges::upper_bound(sizes, size);
        return next == sizes.end() ? ClampFontSize(size) : *next;
    }
    if (steps < 0) {
        auto at = std::ranges::lower_bound(sizes, size);
        return at == sizes.begin() ? ClampFontSize(size) : *(at - 1);
    }
    return ClampFontSize(size);
}

} // namespace quorbel

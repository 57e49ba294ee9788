#pragma once
// Feedback that remembers what the page told the user, and a snapshot of both planes, so that
// a test can say "one beep and the page is byte-identical to before".

#include <memory>
#include <string>
#include <vector>

#include "worksheet/Edit.h"

namespace quorbel::test {

class TCountingFeedback final : public IFeedback {
public:
    void Beep() override { ++Beeps; }
    void Message(const std::string& text) override { Messages.push_back(text); }
    void CellsChanged(int, int, int, int) override { ++Changes; }

    int Beeps = 0;
    int Changes = 0;
    std::vector<std::string> Messages;
};

struct TPlanes {
    std::vector<TXChar> Cells;
    std::vector<TXOverlay> Overlay;
    friend bool operator==(const TPlanes&, const TPlanes&) = default;
};

inline TPlanes Snapshot(const TEditText& page) {
    return {{page.Cells.begin(), page.Cells.end()}, {page.Overlay.begin(), page.Overlay.end()}};
}

inline std::unique_ptr<TEditText> NewPage(IFeedback& feedback) {
    auto page = std::make_unique<TEditText>(feedback);
    page->Reset();
    return page;
}

} // namespace quorbel::test

/*
 * Works out the geometry of the shared dialog frame: its position centred over the main window,
 * its clamp onto the screen, the bevel, and the button row laid out from right to left. Also turns
 * the text of the column-space and font-size dialogs into numbers.
 */
#include "window/DialogFrame.h"

#include <algorithm>

#include "window/Modes.h"

namespace quorbel {

namespace {
constexpr int ButtonWidth = 90;
constexpr int ButtonHeight = 24;
constexpr int ButtonTop = 170;
} // namespace

// A main window at (0, 0) of 800 x 600 gives (240, 180); a main window 300 wide gives a left of
// -10, which KeepOnScreen can pull back.
TFramePos DialogPosition(int mainLeft, int mainTop, int mainWidth, int mainHeight) {
    // Integer division rounds toward zero, also for a main window smaller than the dialog.
    return {mainLeft + (mainWidth - DialogWidth) / 2, mainTop + (mainHeight - DialogHeight) / 2};
}

TFramePos KeepOnScreen(TFramePos pos, int width, int height, const TFrameBox& screen) {
    auto fit = [](int at, int size, int first, int room) {
        // Clamping to the far edge first and to the near edge second makes the near edge win when
        // the window is larger than the room.
        at = std::min(at, first + room - size);
        return std::max(at, first);
    };
    return {fit(pos.Left, width, screen.Left, screen.Width),
            fit(pos.Top, height, screen.Top, screen.Height)};
}

TFrameBox FrameBevel(int clientWidth) {
    return {16, 16, clientWidth - 32, 140};
}

std::vector<TFrameButton> FrameButtons(uint8_t set, int clientWidth) {
    std::vector<TFrameButton> buttons;
    // With the default client width of 314, the step is 96, so buttons sit at left 208, 112 and
    // 16. The rightmost ends at 298 and the leftmost starts at 16, matching the bevel's edges.
    const int step = (clientWidth - 302) / 2 + ButtonWidth;
    int left = clientWidth - 106;
    auto add = [&](TFrameButtonKind kind, std::string_view caption, int result) {
        buttons.push_back({kind, caption, result, {left, ButtonTop, ButtonWidth, ButtonHeight}});
        left -= step;
    };
    if (set & mbCancel) add(TFrameButtonKind::Cancel, "Cancel", mrCancel);
    if (set & mbNo) add(TFrameButtonKind::No, "No", mrNo);
    if (set & mbOk)
        add(TFrameButtonKind::Positive, "Ok", mrOk);
    else if (set & mbYes)
        add(TFrameButtonKind::Positive, "Yes", mrYes);
    return buttons;
}

int ColumnSpaceFromText(std::string_view text, int current) {
    std::optional<int> n = ParseWholeNumber(text);
    return n ? std::max(*n, MinColumnSpace) : current;
}

int RequestedFontSize(std::string_view text) {
    return ParseWholeNumber(text).value_or(-1);
}

} // namespace quorbel

/*
 * Checks the dialog frame's geometry and its small answer parsers. The tests cover which buttons a
 * flag set produces and where they sit, the bevel, the dialog's position over the main window and
 * its clamping to the screen, the default message flags, the column space and font size parsers,
 * and the progress counter's cycle.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "window/Calculation.h"
#include "window/DialogFrame.h"

namespace quorbel {
namespace {

// Caption and left edge of each button, from left to right.
std::vector<std::pair<std::string, int>> LeftToRight(uint8_t set) {
    // FrameButtons lists the buttons from the right edge inward. Inserting each one at the front
    // turns the list into left-to-right order.
    std::vector<std::pair<std::string, int>> out;
    for (const TFrameButton& b : FrameButtons(set))
        out.insert(out.begin(), {std::string(b.Caption), b.Box.Left});
    return out;
}

TEST(DialogFrame, ButtonSetsFromTheRight) {
    using TRow = std::vector<std::pair<std::string, int>>;
    struct {
        uint8_t Set;
        TRow Buttons;
    } const cases[] = {
        {mbOk, {{"Ok", 208}}},
        {mbOk | mbCancel, {{"Ok", 112}, {"Cancel", 208}}},
        {mbYes | mbNo | mbCancel, {{"Yes", 16}, {"No", 112}, {"Cancel", 208}}},
        {mbOk | mbYes | mbNo, {{"Ok", 112}, {"No", 208}}}, // "Ok" wins over "Yes"
        {mbNo | mbCancel, {{"No", 112}, {"Cancel", 208}}}, // no positive button
        {mbYes | mbNo | mbCancel | mbModal, {{"Yes", 16}, {"No", 112}, {"Cancel", 208}}},
    };
    // Buttons step 96 pixels (90 wide plus a 6 gap) from 208 down to 112 and 16. mbModal adds no
    // button.
    for (const auto& c : cases)
        EXPECT_EQ(LeftToRight(c.Set), c.Buttons) << int(c.Set);
}

TEST(DialogFrame, ThreeButtonsSpanTheBevelAndAnswer) {
    TFrameBox bevel = FrameBevel();
    // The right edge of the rightmost button is the bevel's right edge, 16 + DialogClientWidth −
    // 32. With the rightmost button at 208 and 90 wide, that edge is 298.
    EXPECT_EQ(bevel, (TFrameBox{16, 16, DialogClientWidth - 32, 140}));
    std::vector<TFrameButton> b = FrameButtons(mbYes | mbNo | mbCancel);
    ASSERT_EQ(b.size(), 3u);
    EXPECT_EQ(b[2].Box.Left, bevel.Left);
    // b[0] is the rightmost button and b[2] the leftmost.
    EXPECT_EQ(b[0].Box.Left + b[0].Box.Width, bevel.Left + bevel.Width);
    for (const TFrameButton& x : b) {
        EXPECT_EQ(x.Box.Top, 170);
        EXPECT_EQ(x.Box.Width, 90);
        EXPECT_EQ(x.Box.Height, 24);
    }
    EXPECT_EQ(b[0].Result, mrCancel);
    EXPECT_EQ(b[1].Result, mrNo);
    EXPECT_EQ(b[2].Result, mrYes);
    // The result codes are fixed as numbers, not only as names.
    EXPECT_EQ(mrOk, 1);
    EXPECT_EQ(mrNo, 3);
    EXPECT_EQ(mrCancel, 4);
    // A wider client keeps the outer buttons on the bevel's edges.
    std::vector<TFrameButton> wide = FrameButtons(mbYes | mbNo | mbCancel, 400);
    EXPECT_EQ(wide[0].Box.Left, 294);
    EXPECT_EQ(wide[2].Box.Left, 16);
}

TEST(DialogFrame, CentredOverTheMainWindow) {
    // The numbers fit a 320 by 240 dialog: 100 + (900 − 320) / 2 = 390 and 50 + (740 − 240) / 2 =
    // 300.
    EXPECT_EQ(DialogPosition(100, 50, 900, 740), (TFramePos{390, 300}));
    EXPECT_EQ(DialogPosition(0, 0, 321, 241), (TFramePos{0, 0}));
    // A main window narrower than the dialog: the halves round toward zero.
    EXPECT_EQ(DialogPosition(10, 10, 315, 235), (TFramePos{8, 8}));
    EXPECT_EQ(DialogPosition(10, 10, 317, 237), (TFramePos{9, 9}));
}

TEST(DialogFrame, MessageFlagsZeroIsAnOkNotice) {
    // Only a zero becomes mbOk. Nonzero flags pass through unchanged.
    EXPECT_EQ(MessageFlags(0), mbOk);
    EXPECT_EQ(MessageFlags(0x3C), 0x3C);
}

TEST(DialogFrame, ColumnSpaceAndFontSizeAnswers) {
    struct {
        const char* Text;
        int Space;
    } const spaces[] = {{"  4", 4}, {"100", 100}, {"1", 2}, {"-5", 2}, {"abc", 7}, {"", 7}};
    for (auto c : spaces)
        EXPECT_EQ(ColumnSpaceFromText(c.Text, 7), c.Space) << c.Text;
    struct {
        const char* Text;
        int Size;
    } const sizes[] = {{"12", 12}, {"24", 24}, {" 9", 9}, {"abc", -1}, {"", -1}, {"1.5", -1}};
    for (auto c : sizes)
        EXPECT_EQ(RequestedFontSize(c.Text), c.Size) << c.Text;
}

TEST(ProgressCounter, StartsFullAndWrapsToOneEverySecondTick) {
    // Start sets the value to 300. The value then moves only on every second tick, counting 1, 2,
    // … 300 and wrapping back to 1.
    TProgressCounter p;
    p.Start();
    EXPECT_EQ(p.Value, 300);
    p.Tick();
    EXPECT_EQ(p.Value, 300);
    p.Tick();
    EXPECT_EQ(p.Value, 1);
    // 598 ticks are 299 steps from 1, which brings the value to 300. The next two ticks wrap it to
    // 1.
    for (int i = 0; i < 2 * 299; ++i)
        p.Tick();
    EXPECT_EQ(p.Value, 300);
    p.Tick();
    p.Tick();
    EXPECT_EQ(p.Value, 1);
}

// A dialog centred over a main window that reaches beyond the screen stays on the screen.
TEST(DialogFrame, DialogsStayOnTheScreen) {
    const TFrameBox screen{0, 0, 800, 500};
    // 600 + 320 = 920 passes the 800 edge, so left becomes 800 − 320 = 480. 400 + 240 = 640 passes
    // 500, so top becomes 260.
    EXPECT_EQ(KeepOnScreen({100, 100}, 320, 240, screen), (TFramePos{100, 100}));
    EXPECT_EQ(KeepOnScreen({600, 400}, 320, 240, screen), (TFramePos{480, 260}));
    // Negative coordinates are raised to the screen's origin.
    EXPECT_EQ(KeepOnScreen({-50, -20}, 320, 240, screen), (TFramePos{0, 0}));
    // A 1000-wide dialog cannot fit in 800, so its left edge is put at 0 rather than at 800 −
    // 1000.
    EXPECT_EQ(KeepOnScreen({-50, 100}, 1000, 240, screen), (TFramePos{0, 100}))
        << "a dialog wider than the screen keeps its left edge on it";
}

} // namespace
} // namespace quorbel

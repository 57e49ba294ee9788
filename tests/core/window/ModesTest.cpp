/*
 * Checks the plain helpers behind the display-mode controls: the item lists and limits of the
 * places and font-size boxes, the whole-number parser those boxes use, and how FIX and FLT places
 * are stored and clamped in a TValueState. The DisplayModes fixture gives each test a fresh state
 * through a TValueStateScope. The tests rely on that state's starting values, with FLT active and
 * FIX places at 2, and not on one another.
 */
#include <gtest/gtest.h>

#include "window/Modes.h"

namespace quorbel {
namespace {

TEST(PlacesBox, NormalAndHighPrecisionLists) {
    TPlacesChoices normal = PlacesChoices(false);
    // Normal precision lists 1 to 15, each right-aligned to three characters, so the first item
    // carries two leading blanks.
    ASSERT_EQ(normal.Items.size(), 15u);
    EXPECT_EQ(normal.Items.front(), "  1");
    EXPECT_EQ(normal.Items.back(), " 15");
    EXPECT_EQ(normal.MaxLength, 2);
    EXPECT_EQ(normal.DropDownCount, 10);
    EXPECT_EQ(normal.Maximum, 15);

    TPlacesChoices high = PlacesChoices(true);
    // High precision runs 1 to 16 one by one and then jumps: the item after " 16" is " 18", " 128"
    // sits at index 29, and there are 33 items in all.
    ASSERT_EQ(high.Items.size(), 33u);
    EXPECT_EQ(high.Items[15], " 16");
    EXPECT_EQ(high.Items[16], " 18");
    EXPECT_EQ(high.Items[29], "128");
    EXPECT_EQ(high.Items.back(), "256");
    EXPECT_EQ(high.MaxLength, 3);
    // Maximum is 255 while the last item reads 256, and SetPlaces clamps to Maximum, not to the
    // list.
    EXPECT_EQ(high.Maximum, 255);
    EXPECT_EQ(PlacesText(6), "  6");
}

TEST(FontSizeBox, ListClampAndText) {
    auto sizes = FontSizeItems();
    ASSERT_EQ(sizes.size(), 41u);
    EXPECT_EQ(sizes.front(), 8);
    EXPECT_EQ(sizes[6], 16);
    EXPECT_EQ(sizes.back(), 254);
    // Sizes below 8, negatives included, rise to 8, and sizes above 512 fall to 512. A size inside
    // that range, such as 300, passes as it is even though the list stops at 254.
    struct {
        int In, Out;
    } const clamps[] = {{7, 8}, {8, 8}, {300, 300}, {512, 512}, {513, 512}, {-4, 8}};
    for (auto c : clamps)
        EXPECT_EQ(ClampFontSize(c.In), c.Out) << c.In;
    EXPECT_EQ(FontSizeText(8), "  8");
    EXPECT_EQ(FontSizeText(16), " 16");
    EXPECT_EQ(FontSizeText(254), "254");
}

// Blanks around the number and a leading sign are accepted. Empty or blank-only text, a blank
// inside, a decimal point, trailing letters, a lone sign and a value too large for int all give no
// value.
TEST(WholeNumbers, WhatTheBoxesAccept) {
    struct {
        const char* Text;
        std::optional<int> Value;
    } const cases[] = {
        {"24", 24},  {"  4", 4},          {" 12 ", 12}, {"-3", -3}, {"+7", 7},
        {"", {}},    {"   ", {}},         {"abc", {}},  {"1x", {}}, {"1 2", {}},
        {"1.5", {}}, {"99999999999", {}}, {"-", {}},
    };
    for (auto c : cases)
        EXPECT_EQ(ParseWholeNumber(c.Text), c.Value) << '"' << c.Text << '"';
}

class DisplayModes : public ::testing::Test {
protected:
    TValueStateScope scope;
    TValueState& s = scope.State();
};

TEST_F(DisplayModes, FixAndFltKeepTheirOwnPlaces) {
    SetPlaces(s, 9); // FLT is the starting format
    EXPECT_EQ(s.Display.FltPlaces, 9);
    SelectFixMode(s, true);
    EXPECT_TRUE(FixModeOn(s));
    // FIX keeps its own stored count, 2 at the start, so switching to FIX does not carry FLT's 9
    // over.
    EXPECT_EQ(ActivePlaces(s), 2);
    SetPlaces(s, 4);
    EXPECT_EQ(s.Display.FixPlaces, 4);
    EXPECT_EQ(s.Display.FltPlaces, 9);
    SelectFixMode(s, false);
    EXPECT_EQ(ActivePlaces(s), 9);
}

TEST_F(DisplayModes, PlacesAreClampedToThePrecisionsMaximum) {
    SetHighPrecision(s, false);
    EXPECT_EQ(SetPlaces(s, 15), 15);
    EXPECT_EQ(SetPlaces(s, 16), 15);
    // A negative request clamps to 0, the lower end.
    EXPECT_EQ(SetPlaces(s, -1), 0);
    SetHighPrecision(s, true);
    EXPECT_TRUE(s.HighPrecisionMode);
    EXPECT_EQ(SetPlaces(s, 255), 255);
    EXPECT_EQ(SetPlaces(s, 300), 255);
    SelectFixMode(s, true);
    SetPlaces(s, 40);
    // Back in normal precision neither format keeps more places than its box can show.
    SetHighPrecision(s, false);
    EXPECT_FALSE(s.HighPrecisionMode);
    // FLT held 255 from the earlier request of 300, and FIX held 40. Leaving high precision lowers
    // MaxPlaces to 15 and cuts both stored counts down to it.
    EXPECT_EQ(s.Display.MaxPlaces, 15);
    EXPECT_EQ(s.Display.FixPlaces, 15);
    EXPECT_EQ(s.Display.FltPlaces, 15);
    EXPECT_EQ(ActivePlaces(s), 15);
}

TEST(PrecisionButton, Caption) {
    // In integer mode the caption shows the number passed in; in float mode the number is ignored.
    EXPECT_EQ(PrecisionCaption(true, 24), "Int 24");
    EXPECT_EQ(PrecisionCaption(false, 24), "Float");
}

} // namespace
} // namespace quorbel

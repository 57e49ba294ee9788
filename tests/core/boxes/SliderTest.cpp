// Sliders: their names, the value a slider gives its variable, and the track after a
// calculation; pictures: which loader a file name asks for and what "Paste to Box" makes.

#include <gtest/gtest.h>

#include "boxes/Picture.h"
#include "boxes/Slider.h"
#include "worksheet/Feedback.h"

namespace quorbel {
namespace {

// Boxes live in a list over a page whose feedback is silent.
struct TSliderFixture : ::testing::Test {
    TSilentFeedback feedback;
    TEditText page{feedback};
    TBoxList list{page};
};

// Makes f a field of the given reals, in order.
void Fill(TNumber& f, std::initializer_list<double> values) {
    f.SetLength(int(values.size()));
    int i = 0;
    for (double v : values)
        f.Element(i++)->SetReal(v);
}

std::vector<double> Reals(const TNumber& v) {
    std::vector<double> out;
    for (int i = 0; i < v.Count(); ++i)
        out.push_back(v.Element(i)->Value);
    return out;
}

// A name is "Slider" plus the lowest number no slider uses. After Slider1 is deleted the next
// slider takes 1 again, and the one after skips the taken 2 for 3.
TEST_F(TSliderFixture, NewNamesTakeTheFirstFreeNumber) {
    TObjBox& a = CreateSlider(list);
    TObjBox& b = CreateSlider(list);
    EXPECT_EQ(a.Slider.SliderName, "Slider1");
    EXPECT_EQ(b.Slider.SliderName, "Slider2");
    EXPECT_EQ(a.BoxKind, bkSlider);
    EXPECT_EQ(a.SyncMode, smNonSync);
    EXPECT_EQ(a.Width, SliderWidth);
    EXPECT_EQ(a.Height, SliderHeight);
    list.DeleteBox(a);
    EXPECT_EQ(CreateSlider(list).Slider.SliderName, "Slider1");
    EXPECT_EQ(CreateSlider(list).Slider.SliderName, "Slider3");
}

TEST_F(TSliderFixture, RenameIsRefusedForANameInUse) {
    TObjBox& a = CreateSlider(list);
    TObjBox& b = CreateSlider(list);
    // Renaming fails for a name another slider holds or for an empty name, and the old name stays.
    EXPECT_FALSE(ChangeSliderName(list, b, "Slider1"));
    EXPECT_FALSE(ChangeSliderName(list, b, ""));
    EXPECT_EQ(b.Slider.SliderName, "Slider2");
    EXPECT_TRUE(ChangeSliderName(list, b, "s"));
    EXPECT_TRUE(ChangeSliderName(list, a, "Slider2")); // free again
    // Slider1 was given up when a was renamed, so it is again the lowest free number.
    EXPECT_EQ(NewSliderName(list), "Slider1");
}

TEST_F(TSliderFixture, LoadedDuplicatesGetNamesOfTheirOwn) {
    TObjBox& a = CreateSlider(list, false);
    TObjBox& b = CreateSlider(list, false);
    TObjBox& c = CreateSlider(list, false);
    // The names are set by hand here, as a loaded page could hold them.
    a.Slider.SliderName = "Slider2";
    b.Slider.SliderName = "Slider2";
    c.Slider.SliderName = "";
    // The first holder of a name keeps it. The duplicate takes the lowest free number, 1, and the
    // empty name takes the next, 3. Only the two renamed boxes are returned.
    const auto renamed = RegisterSliderNames(list);
    ASSERT_EQ(renamed.size(), 2u);
    EXPECT_EQ(a.Slider.SliderName, "Slider2");
    EXPECT_EQ(b.Slider.SliderName, "Slider1");
    EXPECT_EQ(c.Slider.SliderName, "Slider3");
}

TEST_F(TSliderFixture, SelectEndBeforeTheStartSwapsThem) {
    TObjBox& s = CreateSlider(list);
    // Start is marked at 2 and end at 0; SelectEnd orders them so the selection runs 0..2.
    TrackMoved(s, 2);
    SelectStart(list, s);
    TrackMoved(s, 0);
    SelectEnd(list, s);
    EXPECT_TRUE(s.Slider.Track.SelectionActive);
    EXPECT_EQ(s.Slider.Track.SelStart, 0);
    EXPECT_EQ(s.Slider.Track.SelEnd, 2);
    // A release after a move calculates and ends the selection; one without a move does not.
    EXPECT_TRUE(TrackReleased(s));
    EXPECT_FALSE(s.Slider.Track.SelectionActive);
    EXPECT_FALSE(TrackReleased(s));
}

// x holds 10, 20 and 30, and SliderValue returns the field's size, 3, in every case.
TEST(SliderValue, TheTrackSelectsFromTheField) {
    TNumber x;
    Fill(x, {10, 20, 30});
    struct {
        const char* Name;
        TCoolTrack Track;
        std::vector<double> Field; // empty: a single number
        double Single;
    } const cases[] = {
        {"position 2", {.LastPosition = 2}, {}, 30},
        {"position 5 before the range is adapted", {.LastPosition = 5}, {}, 30},
        {"position 0", {.LastPosition = 0}, {}, 10},
        {"selection 0..2", {.SelectionActive = true, .SelStart = 0, .SelEnd = 2}, {10, 20, 30}, 0},
        {"selection 1..1", {.SelectionActive = true, .SelStart = 1, .SelEnd = 1}, {20}, 0},
        {"stale selection of a longer field",
         {.SelectionActive = true, .SelStart = 5, .SelEnd = 9},
         {30},
         0},
        {"start after end", {.SelectionActive = true, .SelStart = 2, .SelEnd = 1}, {20, 30}, 0},
    };
    // A position or selection past the end is held to the last element: position 5 gives 30 and
    // stale 5..9 gives {30}. A start after the end is swapped, so 2..1 gives {20, 30}.
    for (const auto& c : cases) {
        TNumber value;
        EXPECT_EQ(SliderValue(c.Track, x, value), 3) << c.Name;
        if (c.Field.empty()) {
            EXPECT_FALSE(value.Has(nkField)) << c.Name;
            EXPECT_EQ(value.Value, c.Single) << c.Name;
        } else {
            EXPECT_TRUE(value.Has(nkField)) << c.Name;
            EXPECT_EQ(Reals(value), c.Field) << c.Name;
        }
    }
}

TEST(SliderValue, NumbersAndEmptyFieldsAreCopied) {
    TNumber number;
    number.SetReal(7);
    TNumber value;
    // A single number is copied whatever the position, and the result is -1 instead of a size.
    EXPECT_EQ(SliderValue({.LastPosition = 3}, number, value), -1);
    EXPECT_EQ(value.Value, 7);

    TNumber empty;
    empty.SetLength(0);
    // An empty field yields an empty field and 0, for a position and for a selection alike.
    for (const TCoolTrack& t : {TCoolTrack{.LastPosition = 4},
                                TCoolTrack{.SelectionActive = true, .SelStart = 1, .SelEnd = 3}}) {
        TNumber v;
        EXPECT_EQ(SliderValue(t, empty, v), 0);
        EXPECT_TRUE(v.Has(nkField));
        EXPECT_EQ(v.Count(), 0);
    }
}

// Max is the count less one, never below 0. Tick and page size grow with the count (1 for 3, 2 for
// 17, 3 for 40), and the position is held to Max.
TEST(SliderValue, TheTrackTakesTheFieldsSize) {
    struct {
        int Count, Max, Tick, Position;
    } const cases[] = {{3, 2, 1, 2}, {17, 16, 2, 5}, {40, 39, 3, 5}, {0, 0, 1, 0}, {1, 0, 1, 0}};
    for (const auto& c : cases) {
        TCoolTrack t{.Position = 5, .LastPosition = 5};
        AdaptTrack(t, c.Count);
        EXPECT_EQ(t.Max, c.Max) << c.Count;
        EXPECT_EQ(t.TickFrequency, c.Tick) << c.Count;
        EXPECT_EQ(t.PageSize, c.Tick) << c.Count;
        EXPECT_EQ(t.Position, std::min(c.Position, c.Max)) << c.Count;
    }
    TCoolTrack t;
    // A negative count leaves the default range, whose Max is 30.
    AdaptTrack(t, -1); // no field: the range stays
    EXPECT_EQ(t.Max, 30);
}

// Case does not matter. "jpeg" ends in "peg" and is refused like "png", while ".bmp" and an empty
// name are ignored even though the first ends in "bmp".
TEST(Pictures, TheLastThreeCharactersChooseTheLoader) {
    struct {
        const char* Name;
        TImageLoader Loader;
    } const cases[] = {
        {"photo.jpg", TImageLoader::Jpeg},    {"PHOTO.JPG", TImageLoader::Jpeg},
        {"a/b/c.bmp", TImageLoader::Bitmap},  {"photo.jpeg", TImageLoader::Refused},
        {"photo.png", TImageLoader::Refused}, {".bmp", TImageLoader::Ignored},
        {"", TImageLoader::Ignored},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ImageLoaderFor(c.Name), c.Loader) << c.Name;
}

// The first argument says whether a bitmap is on the clipboard, which wins over any text. Text
// makes a text box unless it equals the third argument, and no text makes nothing.
TEST(Pictures, PasteToBoxMakesWhatTheClipboardHolds) {
    EXPECT_EQ(PasteToBoxKind(true, "", ""), TPasteToBox::Picture); // a bitmap alone
    EXPECT_EQ(PasteToBoxKind(true, "text", "text"), TPasteToBox::Picture);
    EXPECT_EQ(PasteToBoxKind(false, "text", ""), TPasteToBox::Text);
    EXPECT_EQ(PasteToBoxKind(false, " a=2", " a=2"), TPasteToBox::Nothing); // the page's own
    EXPECT_EQ(PasteToBoxKind(false, "", ""), TPasteToBox::Nothing);
}

} // namespace
} // namespace quorbel

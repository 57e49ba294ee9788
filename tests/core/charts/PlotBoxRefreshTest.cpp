/*
 * Tests that refreshing a box list redraws a plot box from the array variable "p" of a fake
 * source. The cases cover clearing, resizing, an unbound name, errors in the array and a change of
 * background. The fixture inserts the box and binds it to "p"; Array creates or rewrites that
 * variable; each test then calls RefreshBoxes and checks the box's plot operations.
 */
#include <gtest/gtest.h>

#include "../boxes/BoxTestSupport.h"

namespace quorbel::test {
namespace {

class PlotBoxRefresh : public BoxTest {
protected:
    PlotBoxRefresh() {
        box = list.InsertPlotBox();
        box->Reference = ReferenceFromText("p");
    }

    TNumber& Array(std::initializer_list<std::initializer_list<double>> rows) {
        // An existing "p" is reused, so a second call rewrites the value the box is bound to
        // instead of adding another.
        TNumber& v = source.Vars.count("p") ? *source.Vars["p"][0].Value : source.Add("p");
        SetGrid(v, rows);
        return v;
    }

    std::string Last() const { return DumpPlotOp(box->Plot.Ops.back()); }

    TFakeSource source;
    TObjBox* box = nullptr;
};

TEST_F(PlotBoxRefresh, ACalculationDrawsTheBoundArrayOverTheOldPicture) {
    Array({{PC::PlotClear}, {PC::PlotLine, 0, 0, 1, 1}});
    list.RefreshBoxes(source);
    EXPECT_EQ(box->Plot.Generation, 2u); // the new picture, then PlotClear
    // The line from (0,0) to (1,1) maps onto the 357 by 237 plot area inside the border, with y
    // growing upwards.
    EXPECT_EQ(DumpPlotOps(box->Plot.Ops), "clear size 360x240 pen 000000/1/0/4 brush FFFFFF/0\n"
                                          "frame 0,0 360,240 pen 000000/1/0/4 brush 000000/0\n"
                                          "line 0,237 357,0 pen 000000/1/0/4 brush FFFFFF/0\n");

    // Without PlotClear the next drawing adds to the picture.
    Array({{PC::PlotLine, 0, 1, 1, 0}});
    list.RefreshBoxes(source);
    EXPECT_EQ(box->Plot.Generation, 2u);
    // The three earlier operations stay, and the new frame and line follow, making five.
    EXPECT_EQ(box->Plot.Ops.size(), 5u);
    EXPECT_EQ(Last(), "line 0,0 357,237 pen 000000/1/0/4 brush FFFFFF/0");
}

TEST_F(PlotBoxRefresh, PlotSizeResizesTheBox) {
    Array({{PC::PlotSize, 200, 100}});
    list.RefreshBoxes(source);
    EXPECT_EQ(box->Width, 200);
    EXPECT_EQ(box->Height, 100);
    EXPECT_EQ(box->Bottom, box->Top + 100);
}

TEST_F(PlotBoxRefresh, AnUnknownNameIsShownInThePicture) {
    // No "p" exists yet, so the picture carries the not-applicable text.
    list.RefreshBoxes(source);
    EXPECT_EQ(Last(), "text 20,20 pen 000000/1/0/4 brush FFFFFF/1 font Courier New/10/0/FF0000 "
                      "\"Chart not applicable with assigned variable\"");
}

TEST_F(PlotBoxRefresh, ErrorsOfTheArrayReachTheErrorRecord) {
    // A PlotLine row one value short is reported through the error record.
    Array({{PC::PlotLine, 0, 0, 1}});
    list.RefreshBoxes(source);
    ASSERT_TRUE(Errors().ErrorPending());
    EXPECT_EQ(Errors().ErrorText(ErrFreeText),
              "Error in plot data field:   command: PlotLine;   index:0");
}

TEST_F(PlotBoxRefresh, BackgroundClearsThePictureAndDrawsAgain) {
    Array({{PC::PlotLine, 0, 0, 1, 1}});
    list.RefreshBoxes(source);
    // A new background starts a fresh picture, clearing in the new colour, and draws the array
    // again.
    list.SetBackground(*box, 0x00FF00);
    EXPECT_EQ(DumpPlotOp(box->Plot.Ops.front()),
              "clear size 360x240 pen 000000/1/0/4 brush 00FF00/0");
    EXPECT_EQ(Last(), "line 0,237 357,0 pen 000000/1/0/4 brush FFFFFF/0");
}

} // namespace
} // namespace quorbel::test

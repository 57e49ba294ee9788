#include "charts/Plotbox.h"

#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "calc/Errors.h"
#include "values/Simple.h"
#include "values/ValueState.h"

namespace quorbel {
namespace {

// A plot array written as rows: "PlotLine 0 0 1 1; PenColor 1 0 0". Command names are their
// codes, "_" is an element without a value, "'text'" a text.
std::unique_ptr<TSimple> Rows(const std::string& text) {
    static const std::map<std::string, double> codes = {
        {"PlotClear", PC::PlotClear},
        {"PlotSize", PC::PlotSize},
        {"MoveTo", PC::MoveTo},
        {"LineTo", PC::LineTo},
        {"PlotLine", PC::PlotLine},
        {"FillRect", PC::FillRect},
        {"PlotEllipse", PC::PlotEllipse},
        {"PenColor", PC::PenColor},
        {"PenWidth", PC::PenWidth},
        {"PenMode", PC::PenMode},
        {"BrushColor", PC::BrushColor},
        {"PlotRect", PC::PlotRect},
        {"PlotPolygon", PC::PlotPolygon},
        {"KeepPolygon", PC::KeepPolygon},
        {"RoundRect", PC::RoundRect},
        {"PlotArrow", PC::PlotArrow},
        {"PlotDblArrow", PC::PlotDblArrow},
        {"PlotText", PC::PlotText},
        {"PlotRange", PC::PlotRange},
        {"AbsPosition", PC::AbsPosition},
        {"AbsColor", PC::AbsColor},
        {"PlotBorder", PC::PlotBorder},
        {"BorderColor", PC::BorderColor},
        {"ClearColor", PC::ClearColor},
        {"FontColor", PC::FontColor},
    };
    std::vector<std::vector<std::string>> rows(1);
    std::istringstream in(text);
    std::string word;
    while (in >> word) {
        const bool ends = word.back() == ';';
        if (ends) word.pop_back();
        if (!word.empty()) rows.back().push_back(word);
        if (ends) rows.emplace_back();
    }
    if (rows.back().empty()) rows.pop_back();
    auto v = std::make_unique<TSimple>();
    v->SetLength(static_cast<int>(rows.size()));
    for (size_t r = 0; r < rows.size(); ++r) {
        TNumber& row = *v->Element(static_cast<int>(r));
        row.SetLength(static_cast<int>(rows[r].size()));
        for (size_t i = 0; i < rows[r].size(); ++i) {
            TNumber& e = *row.Element(static_cast<int>(i));
            const std::string& w = rows[r][i];
            if (w == "_")
                e.SetInvalid();
            else if (w.front() == '\'')
                e.SetText(w.substr(1, w.size() - 2));
            else if (codes.count(w))
                e.SetReal(codes.at(w));
            else
                e.SetReal(std::stod(w));
        }
    }
    return v;
}

class PlotboxTest : public ::testing::Test {
protected:
    // The operations of one drawing, the border at its start left out.
    std::string Draw(const std::string& rows) {
        const size_t from = canvas.Ops.size();
        const uint64_t generation = canvas.Generation;
        DrawPlotArray(canvas, Rows(rows).get());
        std::vector<TPlotOp> ops(canvas.Ops.begin() +
                                     (canvas.Generation == generation ? std::ptrdiff_t(from) : 0),
                                 canvas.Ops.end());
        if (!ops.empty() && ops.front().Kind == TPlotOpKind::Frame &&
            ops.front().Points[1] == TPlotPoint{canvas.Width, canvas.Height})
            ops.erase(ops.begin());
        std::string s;
        for (const TPlotOp& op : ops)
            s += Short(op) + "\n";
        return s;
    }
    // Kind and points only.
    static std::string Short(const TPlotOp& op) {
        std::string s = DumpPlotOp(op);
        return s.substr(0, s.find(" pen "));
    }
    std::string Error() {
        return Errors().ErrorPending() ? Errors().ErrorText(Errors().Pending().Code) : "";
    }

    TErrorsScope errors;
    TValueStateScope values;
    TPlotCanvas canvas; // 360 x 240, the size of a new plot box
};

struct TMapCase {
    const char* Rows;
    const char* Ops;
};

class PlotMapping : public PlotboxTest, public ::testing::WithParamInterface<TMapCase> {};

TEST_P(PlotMapping, RowsBecomeTheseOperations) {
    EXPECT_EQ(Draw(GetParam().Rows), GetParam().Ops);
    EXPECT_EQ(Error(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlotMapping,
    ::testing::Values(
        // The automatic range spans the data; with the border on the plot area is 357 x 237
        // and y grows upwards.
        TMapCase{"PlotLine 0 0 1 1", "line 0,237 357,0\n"},
        // x from -1 to 1, y in proportion: +-237/357.
        TMapCase{"PlotRange -1 1; PlotLine -1 0.6638655 1 -0.6638655", "line 0,0 357,237\n"},
        TMapCase{"PlotRange 0 10 0 100; MoveTo 10 100; LineTo 0 0", "line 357,0 0,237\n"},
        // A box taller than wide keeps one unit as long upwards as sideways.
        TMapCase{"PlotSize 240 360; PlotRange -1 1; PlotLine -1 1.5063 1 -1.5063",
                 "clear size 240x360\nframe 0,0 240,360\nline 0,0 237,357\n"},
        // Pixels as they stand; the end pixel of a line is the drawing API's business.
        TMapCase{"AbsPosition 1; PlotRect 10 20 30 40; PlotEllipse 1 2 3 4 _; FillRect 5 6 7 8",
                 "rect 10,20 30,40\nellipse 1,2 3,4\nfill 5,6 7,8\n"},
        TMapCase{"AbsPosition 1; RoundRect 0 0 100 50 10 20; PlotRange 0 100 0 100; "
                 "RoundRect 0 100 50 50 0.2 0.1",
                 "roundrect 0,0 100,50 size 10x20\nroundrect 0,0 178,118 size 36x18\n"},
        // One polygon from three rows; a pair empty on both halves is no point, one empty
        // half reads as 0.
        TMapCase{"AbsPosition 1; PlotPolygon 10 10 20 10; KeepPolygon 20 20 _ _; "
                 "KeepPolygon _ 30 5 5; PlotLine 0 0 1 1",
                 "polygon 10,10 20,10 20,20 0,30 5,5\nline 0,0 1,1\n"},
        // Heads are triangles of 5 x pen width + 5 pixels, 15 degrees each side.
        TMapCase{"AbsPosition 1; PlotArrow 100 100 50 100",
                 "polygon 100,100 90,97 90,103\nline 100,100 50,100\n"},
        TMapCase{"AbsPosition 1; PenWidth 2; PlotDblArrow 10 50 10 10",
                 "polygon 10,10 6,24 14,24\npolygon 10,50 14,36 6,36\nline 10,50 10,10\n"},
        // Nothing maps across a range of no width: such figures are left out.
        TMapCase{"MoveTo 3 4", ""}, TMapCase{"PlotLine 0 0 0 1; PlotText 0 0.5 'a'", ""},
        // Huge values stop at the coordinate limit instead of overflowing.
        TMapCase{"PlotRange 0 1 0 1; PlotLine 0 0 1e30 -1e30", "line 0,237 32767,32767\n"},
        TMapCase{"AbsPosition 1; PlotLine -1e12 0 5e9 7.9", "line -32767,0 32767,7\n"},
        TMapCase{"AbsPosition 1; PlotLine 0 0 5 nan", ""}));

TEST_F(PlotboxTest, TheBorderFramesThePictureAtTheStartOfEveryDrawing) {
    DrawPlotArray(canvas, nullptr);
    EXPECT_EQ(DumpPlotOps(canvas.Ops), "frame 0,0 360,240 pen 000000/1/0/4 brush 000000/0\n");
    Draw("PlotBorder 0; BorderColor 0 0 1; PlotBorder 1; PlotClear");
    EXPECT_EQ(DumpPlotOps(canvas.Ops), "clear size 360x240 pen 000000/1/0/4 brush FFFFFF/0\n"
                                       "frame 0,0 360,240 pen 000000/1/0/4 brush FF0000/0\n");
}

struct TColorCase {
    const char* Rows;
    uint32_t Pen;
    const char* Error; // "" for none
};

class PlotColors : public PlotboxTest, public ::testing::WithParamInterface<TColorCase> {};

TEST_P(PlotColors, GiveThePenColour) {
    Draw(GetParam().Rows);
    EXPECT_EQ(canvas.Pen.Color, GetParam().Pen);
    EXPECT_EQ(Error(), GetParam().Error);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlotColors,
    ::testing::Values(TColorCase{"PenColor 1 0 0", 0x0000FF, ""},
                      TColorCase{"PenColor 0.5 0 1", 0xFF0080, ""},
                      TColorCase{"AbsColor 1; PenColor 255 0 0", 0x0000FF, ""},
                      TColorCase{"AbsColor 1; PenColor 0 128 1", 0x018000, ""},
                      // A red of 256 or more is a whole colour value.
                      TColorCase{"AbsColor 1; PenColor 65280 0 0", 0x00FF00, ""},
                      // A fraction above 1 skips the row; the drawing goes on.
                      TColorCase{"PenColor 0 1 0; PenColor 0 0 1.5; PlotLine 0 0 1 1", 0x00FF00,
                                 "Error in plot data field:   command: PenColor;   index:1"},
                      TColorCase{"BorderColor 0 2 0; PenColor 0 0 1", 0xFF0000,
                                 "Error in plot data field:   command: BorderColor;   index:0"}));

TEST_F(PlotboxTest, PenBrushAndFontCarryOverToTheNextDrawingButTheBrushTurnsWhite) {
    Draw("PenColor 1 0 0; PenWidth 3; PenMode 14; BrushColor 0 0 1; FontColor 0 1 0");
    DrawPlotArray(canvas, Rows("AbsPosition 1; PlotRect 0 0 5 5 1; PlotText 1 2 'x'").get());
    const std::vector<TPlotOp> ops(canvas.Ops.end() - 2, canvas.Ops.end());
    EXPECT_EQ(DumpPlotOps(ops), "rect 0,0 5,5 pen 0000FF/3/0/14 brush FFFFFF/0\n"
                                "text 1,2 pen 0000FF/3/0/14 brush FFFFFF/1 font Arial/8/0/00FF00 "
                                "\"x\"\n");
}

TEST_F(PlotboxTest, OutlineOnlyFiguresLeaveTheBrushAsItWas) {
    Draw("AbsPosition 1; BrushColor 0 0 1; PlotEllipse 0 0 9 9; PlotEllipse 0 0 9 9 1; "
         "PlotRect 0 0 9 9 0; RoundRect 0 0 9 9 2 2 0");
    ASSERT_GE(canvas.Ops.size(), 4u);
    const std::vector<TPlotOp> ops(canvas.Ops.end() - 4, canvas.Ops.end());
    EXPECT_EQ(ops[0].Brush, (TPlotBrush{0xFF0000, bsClear}));
    EXPECT_EQ(ops[1].Brush, (TPlotBrush{0xFF0000, bsSolid}));
    EXPECT_EQ(ops[2].Brush.Style, bsClear);
    // A rounded rectangle is filled when its 8th element holds a value, 0 included.
    EXPECT_EQ(ops[3].Brush.Style, bsSolid);
    EXPECT_EQ(canvas.Brush, (TPlotBrush{0xFF0000, bsSolid}));
}

struct TStopCase {
    const char* Rows;
    const char* Ops;
    const char* Error;
};

class PlotErrors : public PlotboxTest, public ::testing::WithParamInterface<TStopCase> {};

TEST_P(PlotErrors, AreReportedAndTheDrawingStopsOrGoesOn) {
    EXPECT_EQ(Draw(GetParam().Rows), GetParam().Ops);
    EXPECT_EQ(Error(), GetParam().Error);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlotErrors,
    ::testing::Values(
        // A short row stops the drawing there.
        TStopCase{"AbsPosition 1; PlotLine 0 0 1; PlotLine 0 0 5 5", "",
                  "Error in plot data field:   command: PlotLine;   index:1"},
        TStopCase{"AbsPosition 1; PlotLine 0 0 5 5; PlotPolygon 1", "line 0,0 5,5\n",
                  "Error in plot data field:   command: DrawPolygon;   index:2"},
        TStopCase{"RoundRect 0 0 1 1 2", "",
                  "Error in plot data field:   command: PlotRoundRect;   index:0"},
        TStopCase{"PlotBorder", "", "Error in plot data field:   command: PlotBorder;   index:0"},
        TStopCase{"BorderColor 1 1", "",
                  "Error in plot data field:   command: BorderColor;   index:0"},
        // Padding without values counts towards the length.
        TStopCase{"AbsPosition 1; PlotLine 1 2 _ _", "line 1,2 0,0\n", ""},
        // A continuation without its polygon is reported; the drawing goes on.
        TStopCase{"AbsPosition 1; KeepPolygon 1 2; PlotLine 0 0 5 5", "line 0,0 5,5\n",
                  "Error in plot data field:   command: KeepPolygon;   index:1"},
        // A picture of no size or an absurd one is refused.
        TStopCase{"PlotSize 0 10; PlotSize 100000 10", "",
                  "Error in plot data field:   command: PlotSize;   index:0"},
        // Unknown codes are passed over.
        TStopCase{"AbsPosition 1; 42 1 2; 10000099; PlotLine 0 0 5 5", "line 0,0 5,5\n", ""}));

TEST_F(PlotboxTest, AOneDimensionalFieldIsOneRowAndADeeperOneIsNoPlotArray) {
    auto row = std::make_unique<TSimple>();
    row->SetLength(5);
    const double values[] = {PC::PlotLine, 0, 0, 1, 1};
    for (int i = 0; i < 5; ++i)
        row->Element(i)->SetReal(values[i]);
    DrawPlotArray(canvas, row.get());
    EXPECT_EQ(Short(canvas.Ops.back()), "line 0,237 357,0");

    auto deep = Rows("PlotLine 0 0 1 1");
    deep->Element(0)->Element(4)->SetLength(2);
    const size_t before = canvas.Ops.size();
    EXPECT_FALSE(DrawPlotArray(canvas, deep.get()));
    EXPECT_EQ(Errors().Pending().Code, 487);
    EXPECT_EQ(canvas.Ops.size(), before + 1); // the border only
}

TEST_F(PlotboxTest, PlotSizeResizesAndClearsAndAClearStartsTheOperationsAfresh) {
    Draw("ClearColor 0 1 0; PlotSize 100 50; AbsPosition 1; PlotLine 0 0 5 5");
    EXPECT_EQ(canvas.Width, 100);
    EXPECT_EQ(canvas.Height, 50);
    EXPECT_EQ(DumpPlotOps(canvas.Ops), "clear size 100x50 pen 000000/1/0/4 brush 00FF00/0\n"
                                       "frame 0,0 100,50 pen 000000/1/0/4 brush 000000/0\n"
                                       "line 0,0 5,5 pen 000000/1/0/4 brush FFFFFF/0\n");
    const uint64_t generation = canvas.Generation;
    Draw("AbsPosition 1; PlotLine 1 1 2 2");
    EXPECT_EQ(canvas.Generation, generation);
    EXPECT_EQ(canvas.Ops.size(), 5u);
}

} // namespace
} // namespace quorbel

#include "charts/Plotter.h"

#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace quorbel {
namespace {

constexpr uint32_t Black = 0x000000;
constexpr uint32_t Gray128 = 0x808080; // an end pixel: half the line colour on white
// The lower long edge of a dark line on white: red pulled towards the line colour, blue
// pushed past white and held at 255.
constexpr uint32_t LowerFringe = 0xBFFFFF;

// Canvas pixels [X0..X1] x [Y0..Y1] that a line must have given this pixel value.
struct TPixelRun {
    int X0, Y0, X1, Y1;
    uint32_t Pixel;
};

struct TLineCase {
    const char* Name;
    int X1, Y1, X2, Y2;
    int Width;
    uint32_t Color;                  // 0x00BBGGRR
    std::vector<TPixelRun> Expected; // every other canvas pixel stays white
};

std::string Hex(uint32_t v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%06X", v & 0xFFFFFF);
    return buf;
}

class PlotterLines : public ::testing::TestWithParam<TLineCase> {};

TEST_P(PlotterLines, DrawsExactlyTheseCanvasPixels) {
    const TLineCase& c = GetParam();
    TPixelCanvas canvas(32, 32);
    TQBPlotter plotter(&canvas);
    plotter.SetLineColor(c.Color);
    plotter.LineWidth = c.Width;
    plotter.DrawSmoothLine(c.X1, c.Y1, c.X2, c.Y2);

    std::vector<uint32_t> expected(32 * 32, PixelWhite);
    for (const TPixelRun& run : c.Expected)
        for (int y = run.Y0; y <= run.Y1; ++y)
            for (int x = run.X0; x <= run.X1; ++x)
                expected[y * 32 + x] = run.Pixel;
    int wrong = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            uint32_t got = canvas.Map.At(x, y) & 0xFFFFFF;
            if (got != expected[y * 32 + x] && ++wrong <= 8)
                ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << Hex(got) << ", expected "
                              << Hex(expected[y * 32 + x]);
        }
    EXPECT_EQ(wrong, 0);

    // The same line drawn the other way round gives the same pixels.
    TPixelCanvas reverse(32, 32);
    TQBPlotter back(&reverse);
    back.SetLineColor(c.Color);
    back.LineWidth = c.Width;
    back.DrawSmoothLine(c.X2, c.Y2, c.X1, c.Y1);
    EXPECT_EQ(reverse.Map.Pixels, canvas.Map.Pixels);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlotterLines,
    ::testing::Values(
        TLineCase{"Horizontal",
                  10,
                  10,
                  20,
                  10,
                  1,
                  Black,
                  {{10, 10, 10, 10, Gray128},
                   {20, 10, 20, 10, Gray128},
                   {11, 10, 19, 10, Black},
                   {11, 11, 19, 11, LowerFringe}}},
        TLineCase{"Vertical",
                  10,
                  10,
                  10,
                  20,
                  1,
                  Black,
                  {{10, 10, 10, 10, Gray128},
                   {10, 20, 10, 20, Gray128},
                   {10, 11, 10, 19, Black},
                   {11, 11, 11, 19, LowerFringe}}},
        TLineCase{"Diagonal",
                  10,
                  10,
                  14,
                  14,
                  1,
                  Black,
                  {{10, 10, 10, 10, Gray128},
                   {14, 14, 14, 14, Gray128},
                   {11, 11, 11, 11, Black},
                   {12, 12, 12, 12, Black},
                   {13, 13, 13, 13, Black},
                   {12, 11, 12, 11, LowerFringe},
                   {13, 12, 13, 12, LowerFringe},
                   {14, 13, 14, 13, LowerFringe}}},
        // A gentle slope: the minor position moves by a quarter pixel each step, so the two
        // edge pixels share the intensity and take opposite fringes.
        TLineCase{"QuarterSlope",
                  2,
                  2,
                  6,
                  3,
                  1,
                  Black,
                  {{2, 2, 2, 2, Gray128},
                   {6, 3, 6, 3, Gray128},
                   // t = 3/4 over white: 64, red pushed up by a quarter, blue pulled down
                   {3, 2, 3, 2, 0x504030},
                   {3, 3, 3, 3, 0x8FBFEF},
                   // t = 1/2: 128 -> red 160, blue 96 on the upper edge; mirrored below
                   {4, 2, 4, 2, 0xA08060},
                   {4, 3, 4, 3, 0x6080A0},
                   // t = 1/4 above, 3/4 below
                   {5, 2, 5, 2, 0xEFBF8F},
                   {5, 3, 5, 3, 0x304050},
                   {5, 4, 5, 4, PixelWhite}}},
        TLineCase{"ThreeWide",
                  5,
                  10,
                  15,
                  10,
                  3,
                  Black,
                  {{5, 10, 5, 10, Gray128},
                   {15, 10, 15, 10, Gray128},
                   {6, 9, 14, 11, Black},
                   {6, 12, 14, 12, LowerFringe}}},
        // Seven pixels wide: the band reaches three pixels above the axis, which must land
        // on the canvas rather than before the start of the picture.
        TLineCase{"SevenWide",
                  5,
                  10,
                  15,
                  10,
                  7,
                  Black,
                  {{5, 10, 5, 10, Gray128},
                   {15, 10, 15, 10, Gray128},
                   {6, 7, 14, 13, Black},
                   {6, 14, 14, 14, LowerFringe}}},
        TLineCase{"SixWideVertical",
                  10,
                  5,
                  10,
                  15,
                  6,
                  Black,
                  {{10, 5, 10, 5, Gray128},
                   {10, 15, 10, 15, Gray128},
                   {7, 6, 12, 14, Black},
                   {13, 6, 13, 14, LowerFringe}}},
        // Wider than the distance to the canvas's corner: the canvas clips.
        TLineCase{"WideAtCanvasCorner",
                  0,
                  0,
                  10,
                  0,
                  7,
                  Black,
                  {{0, 0, 0, 0, Gray128},
                   {10, 0, 10, 0, Gray128},
                   {1, 0, 9, 3, Black},
                   {1, 4, 9, 4, LowerFringe}}},
        TLineCase{"WideAtFarCanvasEdge",
                  31,
                  20,
                  31,
                  30,
                  5,
                  Black,
                  {{31, 20, 31, 20, Gray128}, {31, 30, 31, 30, Gray128}, {29, 21, 31, 29, Black}}},
        // From a point to itself: both ends blend into the one pixel.
        TLineCase{"ZeroLength", 7, 7, 7, 7, 1, Black, {{7, 7, 7, 7, 0x404040}}},
        TLineCase{"ZeroLengthWide", 7, 7, 7, 7, 4, Black, {{7, 7, 7, 7, 0x404040}}},
        // Pure blue: the lower fringe's red channel falls, its blue would pass 255.
        TLineCase{"BlueLine",
                  10,
                  10,
                  20,
                  10,
                  1,
                  0xFF0000,
                  {{10, 10, 10, 10, 0x8080FF},
                   {20, 10, 20, 10, 0x8080FF},
                   {11, 10, 19, 10, 0x0000FF},
                   {11, 11, 19, 11, 0xBFFFFF}}},
        // Pure red: the lower fringe leaves white white.
        TLineCase{
            "RedLine",
            10,
            10,
            20,
            10,
            1,
            0x0000FF,
            {{10, 10, 10, 10, 0xFF8080}, {20, 10, 20, 10, 0xFF8080}, {11, 10, 19, 10, 0xFF0000}}}),
    [](const ::testing::TestParamInfo<TLineCase>& info) { return std::string(info.param.Name); });

TEST(Plotter, PictureCoversTheBoundingBoxPlusWidthAndThree) {
    TPixelCanvas canvas(64, 64);
    TQBPlotter plotter(&canvas);
    plotter.LineWidth = 2;
    plotter.DrawSmoothLine(30, 12, 20, 40);
    EXPECT_EQ(plotter.PictureWidth, 10 + 2 + 3);
    EXPECT_EQ(plotter.PictureHeight, 28 + 2 + 3);
    EXPECT_EQ(plotter.Picture().Width, plotter.PictureWidth);
    EXPECT_EQ(plotter.Picture().Height, plotter.PictureHeight);
}

TEST(Plotter, TakesTheCanvasPenColourAndAndsOverWhatIsThere) {
    TPixelCanvas canvas(32, 32, 0x00FF00); // a green canvas
    canvas.Pen = 0xFF0000;                 // blue
    TQBPlotter plotter(&canvas);
    EXPECT_EQ(plotter.GetLineColor(), 0xFF0000u);
    plotter.DrawSmoothLine(10, 10, 20, 10);
    // blue AND green is black on the line; white of the picture keeps the canvas green
    EXPECT_EQ(canvas.Map.At(15, 10) & 0xFFFFFF, 0x000000u);
    EXPECT_EQ(canvas.Map.At(15, 5) & 0xFFFFFF, 0x00FF00u);
    EXPECT_EQ(canvas.Map.At(15, 11) & 0xFFFFFF, 0x00FF00u);
}

TEST(Plotter, DrawingTheSameLineTwiceChangesNothing) {
    // Roots are redrawn whenever a neighbouring cell repaints; the AND must not darken them.
    TPixelCanvas canvas(40, 40);
    TQBPlotter plotter(&canvas);
    plotter.LineWidth = 2;
    plotter.DrawSmoothLine(3, 30, 12, 4);
    std::vector<uint32_t> once = canvas.Map.Pixels;
    plotter.DrawSmoothLine(3, 30, 12, 4);
    EXPECT_EQ(canvas.Map.Pixels, once);
}

TEST(Plotter, LinesFarOutsideTheCanvasLeaveItAlone) {
    TPixelCanvas canvas(16, 16);
    TQBPlotter plotter(&canvas);
    plotter.LineWidth = 9;
    plotter.DrawSmoothLine(-100, -50, -20, -30);
    plotter.DrawSmoothLine(100, 5, 140, 5);
    plotter.DrawSmoothLine(INT32_MIN, 0, INT32_MAX, 0); // no picture that size exists
    for (uint32_t p : canvas.Map.Pixels)
        EXPECT_EQ(p, PixelWhite);
}

} // namespace
} // namespace quorbel

/*
 * Checks how plot arrays turn into pixels; each row of such an array starts with a PC command
 * code. SetRows fills a nested TNumber from such rows. The PlotPicture tests record these rows
 * onto a TPlotCanvas with DrawPlotArray, render the canvas with TPlotBox::Update on a white
 * background, and read single pixels. The PlotBoxWidget tests place a plot box on a page view
 * instead. A variable source supplies the array for the name p, TBoxLayer::Refresh draws it into
 * the box's widget, and the widget's area of the viewport is grabbed as an image.
 */
#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "app/PageView.h"
#include "app/boxes/BoxLayer.h"
#include "app/boxes/BoxWidget.h"
#include "app/charts/PlotBox.h"
#include "calc/Errors.h"
#include "values/Simple.h"
#include "values/ValueState.h"
#include "worksheet/State.h"

namespace quorbel {
namespace {

// These are opaque ARGB values in the form QImage::pixel returns.
constexpr QRgb White = 0xFFFFFFFF, Black = 0xFF000000, Red = 0xFFFF0000, Blue = 0xFF0000FF;

using TRowValues = std::vector<std::vector<double>>;

// The outer length is the number of rows, and each element becomes an inner array of that row's
// reals, so rows may differ in length. For example, {{PC::PlotBorder, 0}} gives one element of
// length 2.
void SetRows(TNumber& v, const TRowValues& rows) {
    v.SetLength(int(rows.size()));
    int i = 0;
    for (const auto& row : rows) {
        TNumber& r = *v.Element(i++);
        r.SetLength(int(row.size()));
        int j = 0;
        for (double x : row)
            r.Element(j++)->SetReal(x);
    }
}

// Rows in pixels on a cleared 100 x 80 picture without border, black pen, white brush.
const TRowValues Prologue = {
    {PC::PlotSize, 100, 80}, {PC::PlotBorder, 0}, {PC::PlotClear}, {PC::AbsPosition, 1}};

class PlotPicture : public ::testing::Test {
protected:
    // Draws the rows (after the prologue when asked) and brings the picture up to date.
    const QImage& Draw(const TRowValues& rows, bool prologue = true) {
        TSimple v;
        Build(v, rows, prologue);
        return Draw(v);
    }
    // Update renders at the canvas's own width and height. The returned reference is the box's
    // image, which changes with the next update.
    const QImage& Draw(const TNumber& v) {
        DrawPlotArray(canvas, &v);
        plot.Update(canvas, canvas.Width, canvas.Height, 0xFFFFFF);
        return plot.Image();
    }
    static void Build(TNumber& v, const TRowValues& rows, bool prologue = true) {
        // The prologue is copied in front, so every drawing that uses it starts from a cleared 100
        // x 80 picture.
        TRowValues all = prologue ? Prologue : TRowValues{};
        all.insert(all.end(), rows.begin(), rows.end());
        SetRows(v, all);
    }
    QRgb At(int x, int y) const { return plot.Image().pixel(x, y); }

    TErrorsScope errors;
    TValueStateScope values;
    TPlotCanvas canvas;
    TPlotBox plot;
};

// A line from x 10 to x 20 inks columns 10 to 19 and leaves 20 white. The vertical LineTo from y 5
// to y 15 likewise ends at 14.
TEST_F(PlotPicture, LinesStopOnePixelBeforeTheirEndPoint) {
    Draw({{PC::PlotLine, 10, 10, 20, 10}, {PC::MoveTo, 30, 5}, {PC::LineTo, 30, 15}});
    EXPECT_EQ(plot.Image().size(), QSize(100, 80));
    EXPECT_EQ(At(10, 10), Black);
    EXPECT_EQ(At(19, 10), Black);
    EXPECT_EQ(At(20, 10), White);
    EXPECT_EQ(At(9, 10), White);
    EXPECT_EQ(At(30, 5), Black);
    EXPECT_EQ(At(30, 14), Black);
    EXPECT_EQ(At(30, 15), White);
}

TEST_F(PlotPicture, RectanglesEndBeforeTheirRightAndBottomEdges) {
    // Colours are given as red, green and blue, each from 0 to 1. FillRect from 5,5 to 10,10 fills
    // columns and rows 5 to 9. PlotRect with a trailing 1 fills the inside with the brush within a
    // pen outline; without the 1, only the outline is drawn.
    Draw({{PC::BrushColor, 1, 0, 0},
          {PC::FillRect, 5, 5, 10, 10},
          {PC::BrushColor, 0, 0, 1},
          {PC::PlotRect, 20, 20, 30, 30, 1},
          {PC::PlotRect, 40, 20, 50, 30}});
    EXPECT_EQ(At(5, 5), Red);
    EXPECT_EQ(At(9, 9), Red);
    EXPECT_EQ(At(10, 9), White);
    EXPECT_EQ(At(9, 10), White);
    // Pen outline, brush inside.
    EXPECT_EQ(At(20, 20), Black);
    EXPECT_EQ(At(29, 29), Black);
    EXPECT_EQ(At(25, 25), Blue);
    EXPECT_EQ(At(30, 25), White);
    // Without the fill switch only the outline.
    EXPECT_EQ(At(40, 25), Black);
    EXPECT_EQ(At(45, 25), White);
}

TEST_F(PlotPicture, AFigureInXorModeDrawnTwiceLeavesThePictureAsItWas) {
    Draw({{PC::BrushColor, 0, 0.5, 1}, {PC::FillRect, 0, 0, 60, 40}, {PC::PenColor, 1, 1, 0}});
    // copy() makes a deep copy, so later drawing into the box's image cannot change before.
    const QImage before = plot.Image().copy();
    const TRowValues xorRows{{PC::PenMode, pmXor},         {PC::PenWidth, 3},
                             {PC::BrushColor, 1, 0, 0.5},  {PC::PlotEllipse, 10, 10, 70, 60, 1},
                             {PC::PlotLine, 0, 79, 99, 0}, {PC::PenMode, pmCopy}};
    // The rows are drawn without the prologue, so the picture is not cleared and the XOR figure
    // lands on the blue rectangle.
    Draw(xorRows, false);
    // Only the inside is compared, because the one-pixel border is redrawn either way.
    EXPECT_NE(plot.Image().copy(1, 1, 98, 78), before.copy(1, 1, 98, 78));
    Draw(xorRows, false);
    // Each drawing frames the picture with its border; inside it all is as before.
    const QRect inside(1, 1, 98, 78);
    EXPECT_EQ(plot.Image().copy(inside), before.copy(inside));
}

TEST_F(PlotPicture, PolygonsFillByTheOddEvenRule) {
    // A five-pointed star drawn in one stroke: its centre lies inside twice and stays empty.
    Draw({{PC::BrushColor, 1, 0, 0},
          {PC::PlotPolygon, 50, 2, 79, 78},
          {PC::KeepPolygon, 4, 30, 96, 30},
          {PC::KeepPolygon, 21, 78}});
    EXPECT_EQ(At(50, 45), White);
    EXPECT_EQ(At(50, 15), Red);  // the top point
    EXPECT_EQ(At(20, 32), Red);  // the left point
    EXPECT_EQ(At(5, 70), White); // outside
}

TEST_F(PlotPicture, WithoutPlotClearTheNextDrawingGoesOverTheOldPicture) {
    Draw({{PC::PlotLine, 10, 10, 20, 10}});
    // A null array is passed between the two drawings, and the first line still shows afterwards.
    DrawPlotArray(canvas, nullptr);
    TSimple next;
    // The second array has no PlotClear and no prologue, so its line is added to the picture of
    // the first.
    SetRows(next, {{PC::AbsPosition, 1}, {PC::PlotLine, 10, 20, 20, 20}});
    DrawPlotArray(canvas, &next);
    plot.Update(canvas, 100, 80, 0xFFFFFF);
    EXPECT_EQ(At(15, 10), Black);
    EXPECT_EQ(At(15, 20), Black);
    // Every drawing starts with the border.
    EXPECT_EQ(At(0, 40), Black);
    EXPECT_EQ(At(99, 79), Black);

    // A picture made later replays what was drawn since the last clear.
    TPlotBox later;
    // A new box that renders the same canvas gets the same image, so the canvas, not the box,
    // holds what is replayed.
    later.Update(canvas, 100, 80, 0xFFFFFF);
    EXPECT_EQ(later.Image(), plot.Image());
}

TEST_F(PlotPicture, TextHasItsTopLeftCornerAtThePoint) {
    TSimple rows;
    Build(rows, {{PC::FontSize, 20}, {PC::PlotText, 30, 30, 0}});
    // The row is code, x, y, 0, and element 3 is replaced with the text HH to print.
    rows.Element(rows.Count() - 1)->Element(3)->SetText("HH");
    Draw(rows);
    int ink = 0, above = 0;
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 100; ++x) {
            // The one-pixel border frame and anything lighter than grey 100 are skipped. Every
            // remaining dark pixel must lie at or right of x 30 and at or below y 30.
            if (x == 0 || y == 0 || x == 99 || y == 79 || qGray(At(x, y)) > 100) continue;
            ++ink;
            if (y < 30 || x < 30) ++above;
        }
    EXPECT_GT(ink, 20);
    EXPECT_EQ(above, 0);
}

// A red pixel in column x one row or less from y.
bool RedNear(const QImage& image, int x, int y) {
    // Callers must keep y at least one row inside the top and bottom edges, because rows y - 1 and
    // y + 1 are read.
    for (int dy = -1; dy <= 1; ++dy)
        if (image.pixel(x, y + dy) == Red) return true;
    return false;
}

// A plot box on the page: the calculation's value is drawn into the box's widget.
class PlotBoxWidget : public ::testing::Test {
protected:
    // Only the one-character name p is answered, by pointing the variable at Value. Any other name
    // is Unknown, so only a box that refers to p gets an array.
    class TVars final : public IVariableSource {
    public:
        TLookup FindVariable(const TXString& cells, TVariableRef& var) override {
            if (cells.size() != 1 || cells[0].Ch != 'p') return TLookup::Unknown;
            var.Value = &Value;
            return TLookup::Found;
        }
        TSimple Value;
    };
    class TSilent final : public IFeedback {
    public:
        void Beep() override {}
        void Message(const std::string&) override {}
        void CellsChanged(int, int, int, int) override {}
    };

    // The view fills the window without margins. The window is shown and its events processed
    // before the layer is built, so the view has its final size when the boxes get their widgets.
    PlotBoxWidget() {
        page->Reset();
        main.setGeometry(100, 80, 800, 600);
        auto* layout = new QVBoxLayout(&main);
        layout->setContentsMargins(0, 0, 0, 0);
        view = new TPageView(*page, &main);
        layout->addWidget(view);
        main.show();
        QCoreApplication::processEvents();
        layer = std::make_unique<TBoxLayer>(view, boxes, &vars);
    }
    // The layer is dropped first and the deferred deletions are then delivered. Widgets that the
    // layer scheduled for deletion are therefore destroyed while the view and the window still
    // exist.
    ~PlotBoxWidget() override {
        layer.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QImage Shot(const TObjBox& box) {
        // This grabs the part of the viewport under the box's widget, so the image is in box
        // coordinates.
        return view->viewport()->grab(layer->WidgetOf(&box)->geometry()).toImage();
    }

    TErrorsScope errors;
    TProgramStateScope state;
    TValueStateScope values;
    TSilent feedback;
    std::unique_ptr<TEditText> page = std::make_unique<TEditText>(feedback);
    QWidget main;
    TPageView* view = nullptr;
    TBoxList boxes{*page};
    TVars vars;
    std::unique_ptr<TBoxLayer> layer;
};

TEST_F(PlotBoxWidget, ARefreshDrawsThePlotArrayIntoTheBox) {
    TObjBox* box = boxes.InsertPlotBox();
    ASSERT_NE(box, nullptr);
    box->Reference = ReferenceFromText("p");
    // Without AbsPosition, the coordinates run from 0 to 1 across the box, so the line from 0,0 to
    // 1,1 is the diagonal.
    SetRows(vars.Value, {{PC::PlotClear}, {PC::PenColor, 1, 0, 0}, {PC::PlotLine, 0, 0, 1, 1}});
    layer->Refresh();
    const QImage shot = Shot(*box);
    ASSERT_EQ(shot.size(), QSize(360, 240));
    EXPECT_EQ(shot.pixel(0, 0), Black);   // the border
    // The box is 360 x 240, and its diagonal runs from (0, 237) to (357, 0). At x 100 this gives y
    // = 237 - 100 x 237 / 357, about 170.6, so RedNear checks rows 170 to 172.
    EXPECT_TRUE(RedNear(shot, 100, 171)); // on the diagonal from (0, 237) to (357, 0)
    EXPECT_EQ(shot.pixel(100, 100), White);

    // PlotSize resizes the box and its widget.
    SetRows(vars.Value, {{PC::PlotSize, 120, 90}, {PC::PlotLine, 0, 0, 1, 1}});
    layer->Refresh();
    EXPECT_EQ(layer->WidgetOf(box)->size(), QSize(120, 90));
    // With the same proportions in 120 x 90, the diagonal runs from (0, 87) to (117, 0), so x 60
    // gives about 42.4. The pen is still expected to be red, although this array sets no colour.
    EXPECT_TRUE(RedNear(Shot(*box), 60, 42));
}

} // namespace
} // namespace quorbel

/*
 * Draws plot boxes and their "not applicable" picture. DrawPlot prepares the box's TPlotCanvas,
 * hands it and the bound value to DrawPlotArray, and then gives the box the canvas's size.
 * PlotNotApplicable fills the canvas with a framed message. Both end by calling Notify and then,
 * if one is set, the Observer's BoxContentChanged.
 */
#include "boxes/ObjectBoxes.h"

#include <algorithm>

namespace quorbel {

namespace {

TPlotFont PlotFontOf(const TObjFont& font) {
    return {font.Name, font.Size, font.Style, font.Color};
}

} // namespace

void TBoxList::DrawPlot(TObjBox& box) {
    if (!box.IsPlot) return;
    TPlotCanvas& plot = box.Plot;
    // A box read from a worksheet draws on a picture of its own size, in its own font.
    if (plot.Generation == 0) {
        plot.Width = std::max(1, box.Width);
        plot.Height = std::max(1, box.Height);
        plot.Font = PlotFontOf(box.BoxFont);
        plot.Clear(box.BackColor);
    }
    // Only a value holding a field is passed on; a scalar or no value draws with null.
    const TNumber* value =
        box.BoundValue != nullptr && box.BoundValue->Has(nkField) ? box.BoundValue.get() : nullptr;
    DrawPlotArray(plot, value);
    // The drawing may have resized the canvas, so the box takes that size. Its bottom edge and
    // picture are then rebuilt to match.
    if (box.Width != plot.Width || box.Height != plot.Height) {
        box.Width = plot.Width;
        box.Height = plot.Height;
        box.Bottom = box.Top + box.Height;
        box.Picture.Reset(box.Width, box.Height);
    }
    Notify(box);
    if (Observer != nullptr) Observer->BoxContentChanged(box);
}

void TBoxList::PlotNotApplicable(TObjBox& box) {
    TPlotCanvas& plot = box.Plot;
    plot.Width = std::max(1, box.Width);
    plot.Height = std::max(1, box.Height);
    plot.Clear(ColorWhite);
    TPlotOp frame;
    frame.Kind = TPlotOpKind::Rectangle;
    // The frame ends 2 pixels inside the box, so its pen stays within the picture.
    frame.Points = {{0, 0}, {box.Width - 2, box.Height - 2}};
    frame.Pen.Color = ColorBlue;
    frame.Brush.Color = ColorWhite;
    plot.Add(frame);
    TPlotOp text;
    text.Kind = TPlotOpKind::Text;
    text.Points = {{20, 20}};
    text.Font = PlotFontOf(box.CanvasFont);
    text.Brush.Style = bsClear;
    text.Text = "Chart not applicable with assigned variable";
    plot.Add(text);
    Notify(box);
    if (Observer != nullptr) Observer->BoxContentChanged(box);
}

} // namespace quorbel

#include "charts/Plotter.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <utility>

namespace quorbel {

namespace {

// Rounding to the nearest integer, halves to even, whatever the FPU's rounding mode.
double RoundEven(double v) {
    if (std::fabs(v - std::trunc(v)) == 0.5) return 2.0 * std::round(v / 2.0);
    return std::round(v);
}

double Frac(double v) {
    return v - std::trunc(v);
}

int Channel(uint32_t pixel, int shift) {
    return int(pixel >> shift & 0xFF);
}

// The fringe can push a channel past either end; the picture keeps the nearest colour
// instead of the wrapped-around low byte.
uint32_t Clamped(double v) {
    return uint32_t(std::clamp(v, 0.0, 255.0));
}

bool FitsInt32(int64_t v) {
    return v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max();
}

} // namespace

void TPixelMap::Resize(int32_t width, int32_t height, uint32_t fill) {
    Width = std::max(width, 0);
    Height = std::max(height, 0);
    Pixels.assign(size_t(Width) * size_t(Height), fill);
}

void TPixelCanvas::AndPicture(const TPixelMap& picture, int left, int top) {
    const int x0 = std::max(left, 0),
              x1 = int(std::min<int64_t>(int64_t(left) + picture.Width, Map.Width));
    const int y0 = std::max(top, 0),
              y1 = int(std::min<int64_t>(int64_t(top) + picture.Height, Map.Height));
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            Map.At(x, y) &= picture.At(x - left, y - top) | 0xFF000000;
}

TQBPlotter::TQBPlotter(IPlotCanvas* canvas) : canvas_(canvas) {
    if (canvas_) lineColor_ = canvas_->PenColor() & 0xFFFFFF;
}

void TQBPlotter::DrawSmoothLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    const int32_t width = std::max(LineWidth, 1);
    const int64_t dx = std::llabs(int64_t(x2) - x1), dy = std::llabs(int64_t(y2) - y1);
    // A wide line reaches width div 2 pixels to the near side of its axis; its ends lie that
    // far into the picture so that side is drawn too, and the far margin still holds the rest.
    const int32_t shift = width / 2;
    const int64_t left = int64_t(std::min(x1, x2)) - 1 - shift;
    const int64_t top = int64_t(std::min(y1, y2)) - 1 - shift;
    if (!FitsInt32(dx + width + 3) || !FitsInt32(dy + width + 3) || !FitsInt32(left) ||
        !FitsInt32(top))
        return;
    PictureWidth = int32_t(dx + width + 3);
    PictureHeight = int32_t(dy + width + 3);
    pictureLeft_ = int(left);
    pictureTop_ = int(top);

    double lx1 = 1 + shift, lx2 = double(dx) + 1 + shift;
    double ly1 = 1 + shift, ly2 = double(dy) + 1 + shift;
    if (x2 < x1) std::swap(lx1, lx2);
    if (y2 < y1) std::swap(ly1, ly2);

    map_.Resize(PictureWidth, PictureHeight, PixelWhite);
    Render(lx1, ly1, lx2, ly2);
    if (canvas_) canvas_->AndPicture(map_, pictureLeft_, pictureTop_);
}

// Xiaolin Wu's line, widened: each step along the major axis sets width - 1 pixels solid and
// blends one edge pixel on either side, with opposite colour fringes on the two long edges.
void TQBPlotter::Render(double x1, double y1, double x2, double y2) {
    const bool xMajor = std::fabs(x2 - x1) > std::fabs(y2 - y1);
    double major1 = xMajor ? x1 : y1, minor1 = xMajor ? y1 : x1;
    double major2 = xMajor ? x2 : y2, minor2 = xMajor ? y2 : x2;
    if (major2 < major1) {
        std::swap(major1, major2);
        std::swap(minor1, minor2);
    }
    const double run = major2 - major1;
    // A line from a point to itself has no slope; it comes out as a dot.
    const double gradient = run == 0 ? 0.0 : (minor2 - minor1) / run;

    const double end1 = RoundEven(major1);
    const double m1 = minor1 + gradient * (end1 - major1);
    const double gap1 = 1 - Frac(major1 + 0.5);
    PlotMajorMinor(xMajor, int(end1), int(std::floor(m1)), (1 - Frac(m1)) * gap1, 0);
    PlotMajorMinor(xMajor, int(end1), int(std::floor(m1)) + 1, Frac(m1) * gap1, 0);

    const double end2 = RoundEven(major2);
    const double m2 = minor2 + gradient * (end2 - major2);
    const double gap2 = Frac(major2 + 0.5);
    PlotMajorMinor(xMajor, int(end2), int(std::floor(m2)), (1 - Frac(m2)) * gap2, 0);
    PlotMajorMinor(xMajor, int(end2), int(std::floor(m2)) + 1, Frac(m2) * gap2, 0);

    const int first = int(end1) + 1, last = int(end2) - 1;
    if (last < first) return;
    const int width = std::max(LineWidth, 1), half = width / 2;
    const uint32_t solid = ColorToPixel(lineColor_);
    double minor = m1 + gradient;
    for (int major = first; major <= last; ++major) {
        const int f = int(std::floor(minor));
        for (int i = 1; i <= width - 1; ++i) {
            const int x = xMajor ? major : f - half + i, y = xMajor ? f - half + i : major;
            if (map_.Contains(x, y)) map_.At(x, y) = solid;
        }
        PlotMajorMinor(xMajor, major, f - half, 1 - Frac(minor), 0.25);
        PlotMajorMinor(xMajor, major, f + width - half, Frac(minor), -0.25);
        minor += gradient;
    }
}

void TQBPlotter::PlotMajorMinor(bool xMajor, int major, int minor, double intensity,
                                double fringe) {
    if (xMajor)
        Plot(major, minor, intensity, fringe);
    else
        Plot(minor, major, intensity, fringe);
}

// Blends the line colour into one pixel; a positive fringe pushes red away from the line
// colour and blue towards it, a negative one the other way round.
void TQBPlotter::Plot(int x, int y, double intensity, double fringe) {
    if (!map_.Contains(x, y)) return;
    uint32_t& pixel = map_.At(x, y);
    const double t = intensity;
    const int cR = int(lineColor_ & 0xFF), cG = int(lineColor_ >> 8 & 0xFF),
              cB = int(lineColor_ >> 16 & 0xFF);
    const double r1 = RoundEven((1 - t) * Channel(pixel, 16) + t * cR);
    const double g1 = RoundEven((1 - t) * Channel(pixel, 8) + t * cG);
    const double b1 = RoundEven((1 - t) * Channel(pixel, 0) + t * cB);
    const uint32_t r = Clamped(r1 + RoundEven(fringe * (r1 - cR)));
    const uint32_t g = Clamped(g1);
    const uint32_t b = Clamped(b1 - RoundEven(fringe * (b1 - cB)));
    pixel = (pixel & 0xFF000000) | r << 16 | g << 8 | b;
}

} // namespace quorbel

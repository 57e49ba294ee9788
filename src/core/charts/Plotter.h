#pragma once
// The smooth line plotter: one anti-aliased straight line of a given width and colour at a
// time, rendered into a small 32-bit picture that covers only the line's bounding box and then
// ANDed into the canvas, so white leaves the canvas as it was and the line darkens it. The page
// drawing uses it for the slanted strokes of root signs.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quorbel {

// A 32-bit picture laid out like a device-independent bitmap: rows from the top, pixels
// 0xAARRGGBB with blue in the lowest byte.
struct TPixelMap {
    int32_t Width = 0;
    int32_t Height = 0;
    std::vector<uint32_t> Pixels;

    void Resize(int32_t width, int32_t height, uint32_t fill);
    bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < Width && y < Height; }
    uint32_t& At(int x, int y) { return Pixels[size_t(y) * size_t(Width) + size_t(x)]; }
    uint32_t At(int x, int y) const { return Pixels[size_t(y) * size_t(Width) + size_t(x)]; }
};

constexpr uint32_t PixelWhite = 0x00FFFFFF;

// A colour value 0x00BBGGRR in the pixel layout 0x00RRGGBB, and back.
constexpr uint32_t ColorToPixel(uint32_t color) {
    return (color & 0xFF) << 16 | (color & 0xFF00) | (color >> 16 & 0xFF);
}
constexpr uint32_t PixelToColor(uint32_t pixel) {
    return ColorToPixel(pixel & 0xFFFFFF);
}

// Where a plotter draws.
class IPlotCanvas {
public:
    virtual ~IPlotCanvas() = default;
    virtual uint32_t PenColor() const = 0; // 0x00BBGGRR
    // Every colour channel of the canvas under the picture becomes canvas AND picture; the
    // picture's top-left pixel lies on canvas pixel (left, top). The canvas clips.
    virtual void AndPicture(const TPixelMap& picture, int left, int top) = 0;
};

// A canvas that is a plain pixel map.
class TPixelCanvas final : public IPlotCanvas {
public:
    TPixelCanvas(int32_t width, int32_t height, uint32_t fill = PixelWhite) {
        Map.Resize(width, height, fill);
    }
    uint32_t PenColor() const override { return Pen; }
    void AndPicture(const TPixelMap& picture, int left, int top) override;

    TPixelMap Map;
    uint32_t Pen = 0; // 0x00BBGGRR
};

class TQBPlotter {
public:
    explicit TQBPlotter(IPlotCanvas* canvas);

    void SetCanvas(IPlotCanvas* canvas) { canvas_ = canvas; }
    void SetLineColor(uint32_t color) { lineColor_ = color & 0xFFFFFF; }
    uint32_t GetLineColor() const { return lineColor_; }

    // Draws one line between two canvas pixels, both ends included.
    void DrawSmoothLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2);

    // The picture of the last line and the canvas pixel its top-left corner was laid on.
    const TPixelMap& Picture() const { return map_; }
    int PictureLeft() const { return pictureLeft_; }
    int PictureTop() const { return pictureTop_; }

    int32_t PictureWidth = 0;
    int32_t PictureHeight = 0;
    int32_t LineWidth = 1; // in pixels; the caller sets it to the canvas pen width

private:
    void Render(double x1, double y1, double x2, double y2);
    void PlotMajorMinor(bool xMajor, int major, int minor, double intensity, double fringe);
    void Plot(int x, int y, double intensity, double fringe);

    uint32_t lineColor_ = 0;
    IPlotCanvas* canvas_ = nullptr;
    TPixelMap map_;
    int pictureLeft_ = 0, pictureTop_ = 0;
};

} // namespace quorbel

#pragma once
// TPlotBox: the picture of a plot box. The core leaves the operations a plot array drew in the
// box's plot canvas; this replays them with a QPainter onto a picture that keeps what was drawn
// before, the way the drawing API of a device context would: no antialiasing, pen modes as
// raster operations, odd-even polygon fill, rectangles that end one pixel before their right
// and bottom edges, lines without their end pixel.

#include <QImage>

#include <cstdint>

#include "charts/Plotbox.h"

class QPainter;

namespace quorbel {

class TPlotBox {
public:
    // Replays what the canvas drew since the last update; after a clear the picture starts
    // afresh. A canvas that never drew shows a picture of width x height in background.
    void Update(const TPlotCanvas& canvas, int width, int height, uint32_t background);
    const QImage& Image() const { return image_; }

private:
    void Replay(const TPlotOp& op);

    QImage image_;
    uint64_t generation_ = 0;
    size_t applied_ = 0;
    bool fresh_ = true;
};

// One operation onto a painter over a picture of the given size.
void PaintPlotOp(QPainter& p, const TPlotOp& op);

} // namespace quorbel

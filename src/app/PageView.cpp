#include "app/PageView.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

namespace quorbel {

namespace {
const QColor GridLineColor(0xE4, 0xE8, 0xEE);
const QColor CursorColor(0x33, 0x66, 0xCC);

QRect ToQRect(const TCellBox& b) {
    return QRect(b.Left, b.Top, b.Width(), b.Height());
}
} // namespace

TPageView::TPageView(TEditText& page, QWidget* parent) : QAbstractScrollArea(parent), page_(page) {
    grid_ = TGridGeometry::ForFontSize(size_, false);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    QPalette pal = viewport()->palette();
    pal.setColor(QPalette::Base, Qt::white);
    viewport()->setPalette(pal);
    UpdateScrollBars();
}

TGridGeometry TPageView::Geometry() const {
    TGridGeometry g = grid_;
    g.OriginX = -horizontalScrollBar()->value();
    g.OriginY = -verticalScrollBar()->value();
    return g;
}

QRect TPageView::CellRect(int col, int row) const {
    return ToQRect(Geometry().Cell(col, row));
}

void TPageView::RepaintCells(int left, int top, int right, int bottom) {
    HideReadingPath();
    // Root lines and tall signs reach into the neighbouring cells.
    const TGridGeometry g = Geometry();
    const QRect first = ToQRect(g.Cell(std::max(left - 1, 0), std::max(top - 1, 0)));
    const QRect last =
        ToQRect(g.Cell(std::min(right + 1, PageCols - 1), std::min(bottom + 1, PageRows - 1)));
    viewport()->update(first.united(last).adjusted(-2, -2, 2, 2));
}

void TPageView::PageChanged() {
    marker_ = {};
    readingPath_.clear();
    EnsureCursorVisible();
    viewport()->update();
}

int TPageView::SetFontSize(int size) {
    size_ = std::clamp(size, FontSizeMin, FontSizeMax);
    grid_ = TGridGeometry::ForFontSize(size_, grid_.GridLines);
    UpdateScrollBars();
    viewport()->update();
    return size_;
}

void TPageView::SetGridLines(bool on) {
    grid_ = TGridGeometry::ForFontSize(size_, on);
    UpdateScrollBars();
    viewport()->update();
}

void TPageView::SetPrinting(bool on) {
    printing_ = on;
    if (!on) viewport()->update();
}

void TPageView::SetDiagnostics(bool rootMasks, bool barFlags) {
    showRootMasks_ = rootMasks;
    showBarFlags_ = barFlags;
    viewport()->update();
}

void TPageView::ShowErrorMarker(const TErrorMarker& marker) {
    UpdateMarker();
    marker_ = marker;
    UpdateMarker();
}

void TPageView::HideErrorMarker() {
    UpdateMarker();
    marker_ = {};
}

void TPageView::UpdateMarker() {
    if (!marker_.Visible) return;
    const TMarkerBoxes boxes = MarkerBoxes(marker_, Geometry());
    viewport()->update(ToQRect(boxes.Frame).united(ToQRect(boxes.Letters)).adjusted(-2, -2, 2, 2));
}

void TPageView::ShowReadingPath(std::vector<std::pair<int, int>> cells) {
    readingPath_ = std::move(cells);
    viewport()->update();
}

void TPageView::HideReadingPath() {
    if (readingPath_.empty()) return;
    readingPath_.clear();
    viewport()->update();
}

void TPageView::TimerTick() {
    if (refresh_.Armed && refresh_.Countdown > 0) {
        if (--refresh_.Countdown == 5) viewport()->update();
    }
    TErrors& errors = Errors();
    if (errors.MarkerCountdown > 0) {
        --errors.MarkerCountdown;
        UpdateMarker();
    }
}

void TPageView::UpdateScrollBars() {
    QSize vs = viewport()->size();
    horizontalScrollBar()->setRange(0, std::max(0, PageCols * grid_.PitchX() - vs.width()));
    horizontalScrollBar()->setPageStep(vs.width());
    horizontalScrollBar()->setSingleStep(grid_.PitchX());
    verticalScrollBar()->setRange(0, std::max(0, PageRows * grid_.PitchY() - vs.height()));
    verticalScrollBar()->setPageStep(vs.height());
    verticalScrollBar()->setSingleStep(grid_.PitchY());
}

void TPageView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollBars();
}

void TPageView::EnsureCursorVisible() {
    // Before the window is laid out the viewport is a few pixels small; scrolling for it
    // would leave the page scrolled once the window has its size.
    if (!isVisible()) return;
    QRect r = CellRect(page_.CursorCol, page_.CursorRow);
    QRect view = viewport()->rect();
    if (r.left() < 0) horizontalScrollBar()->setValue(horizontalScrollBar()->value() + r.left());
    if (r.right() > view.right())
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() + r.right() - view.right());
    if (r.top() < 0) verticalScrollBar()->setValue(verticalScrollBar()->value() + r.top());
    if (r.bottom() > view.bottom())
        verticalScrollBar()->setValue(verticalScrollBar()->value() + r.bottom() - view.bottom());
}

void TPageView::DrawGridLines(QPainter& p, const TGridGeometry& g, int firstCol, int lastCol,
                              int firstRow, int lastRow) {
    p.setPen(QPen(GridLineColor, 1));
    const int top = g.Cell(0, firstRow).Top, bottom = g.Cell(0, lastRow).Bottom;
    const int left = g.Cell(firstCol, 0).Left, right = g.Cell(lastCol, 0).Right;
    for (int c = firstCol; c <= lastCol; ++c) {
        const int x = g.Cell(c, 0).Right;
        p.drawLine(x, top, x, bottom);
    }
    for (int r = firstRow; r <= lastRow; ++r) {
        const int y = g.Cell(0, r).Bottom;
        p.drawLine(left, y, right, y);
    }
}

void TPageView::paintEvent(QPaintEvent* event) {
    QPainter p(viewport());
    const TGridGeometry g = Geometry();
    const QRect dirty = event->rect();
    // One cell more all round: the lines of roots and tall signs there reach into the dirty
    // area, and the area was cleared.
    const int firstCol = std::clamp((dirty.left() - g.OriginX) / g.PitchX() - 1, 0, PageCols - 1);
    const int lastCol = std::clamp((dirty.right() - g.OriginX) / g.PitchX() + 1, 0, PageCols - 1);
    const int firstRow = std::clamp((dirty.top() - g.OriginY) / g.PitchY() - 1, 0, PageRows - 1);
    const int lastRow = std::clamp((dirty.bottom() - g.OriginY) / g.PitchY() + 1, 0, PageRows - 1);

    if (g.GridLines) DrawGridLines(p, g, firstCol, lastCol, firstRow, lastRow);

    TPageDrawContext ctx;
    ctx.Size = size_;
    ctx.Grid = g;
    ctx.FromGrid = true;
    ctx.Printing = printing_;
    ctx.Plotter = &plotter_;
    ctx.Refresh = &refresh_;
    ctx.ShowRootMasks = showRootMasks_;
    ctx.ShowBarFlags = showBarFlags_;
    for (int r = firstRow; r <= lastRow; ++r)
        for (int c = firstCol; c <= lastCol; ++c)
            gridDrawCell(p, page_, ctx, c, r, g.Cell(c, r));

    p.setPen(QPen(CursorColor, 2));
    p.setBrush(Qt::NoBrush);
    p.drawRect(CellRect(page_.CursorCol, page_.CursorRow).adjusted(1, 1, -1, -1));

    DrawErrorMarker(p, marker_, g);
    if (!readingPath_.empty()) DrawReadingPath(p, readingPath_, g);
}

void TPageView::mousePressEvent(QMouseEvent* event) {
    QPoint pos = event->position().toPoint();
    int col = (pos.x() + horizontalScrollBar()->value()) / grid_.PitchX();
    int row = (pos.y() + verticalScrollBar()->value()) / grid_.PitchY();
    if (col < 0 || col >= PageCols || row < 0 || row >= PageRows) return;
    HideReadingPath();
    RepaintCells(page_.CursorCol, page_.CursorRow, page_.CursorCol, page_.CursorRow);
    page_.CursorCol = col;
    page_.CursorRow = row;
    RepaintCells(col, row, col, row);
}

void TPageView::keyPressEvent(QKeyEvent* event) {
    int oldCol = page_.CursorCol, oldRow = page_.CursorRow;
    switch (event->key()) {
    case Qt::Key_Left:
        page_.CursorLeft();
        break;
    case Qt::Key_Right:
        page_.CursorRight();
        break;
    case Qt::Key_Down:
        page_.CursorDown();
        break;
    case Qt::Key_Up:
        if (page_.CursorRow > 0)
            --page_.CursorRow;
        else
            page_.Feedback().Beep();
        break;
    case Qt::Key_Home:
        page_.CursorCol = 0;
        break;
    default:
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    HideReadingPath();
    RepaintCells(oldCol, oldRow, oldCol, oldRow);
    EnsureCursorVisible();
    RepaintCells(page_.CursorCol, page_.CursorRow, page_.CursorCol, page_.CursorRow);
}

} // namespace quorbel

/*
 * TPageView is a scroll area that shows the page grid, turns mouse and key events into calls on a
 * TPageInput, and repaints what those calls change. The scroll bar values become the negative
 * origin of the grid geometry, so every canvas position here goes through Geometry(). Each input
 * handler records the cursor and selection first, calls the input, then hands the old state to
 * Follow, which repaints the changed cells, scrolls the cursor into view and emits InputHandled.
 * Mouse and key handling pass events to the base class until SetInput supplies an input, and key
 * presses also need a keyboard.
 */
#include "app/PageView.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

#include "window/Input.h"
#include "worksheet/CharMap.h"

namespace quorbel {

namespace {
const QColor GridLineColor(0xE4, 0xE8, 0xEE);
const QColor CursorColor(0x33, 0x66, 0xCC);
const QColor SymbolCursorColor(0x99, 0x33, 0xAA); // typing goes in the Symbol font
// An alpha of 48 out of 255 lets the cells painted underneath show through the selection.
const QColor SelectionColor(0x33, 0x66, 0xCC, 48);

// TCellBox keeps Right just outside the cell, so its Width() is exactly the QRect width, and the
// QRect's right() is the last pixel inside.
QRect ToQRect(const TCellBox& b) {
    return QRect(b.Left, b.Top, b.Width(), b.Height());
}
} // namespace

// The grid starts without grid lines at the default size. The viewport may not have its final size
// yet, so resizeEvent sets the scroll ranges again.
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

// With the horizontal bar at 30, cell (0, 0) starts at x = -30 in viewport coordinates.
TGridGeometry TPageView::Geometry() const {
    TGridGeometry g = grid_;
    g.OriginX = -horizontalScrollBar()->value();
    g.OriginY = -verticalScrollBar()->value();
    return g;
}

QRect TPageView::CellRect(int col, int row) const {
    return ToQRect(Geometry().Cell(col, row));
}

// One cell more on each side, clamped to the page, plus two pixels for the pen. For example,
// repainting cell (0, 0) invalidates cells (0, 0) to (1, 1).
void TPageView::RepaintCells(int left, int top, int right, int bottom) {
    HideReadingPath();
    // Root lines and tall signs reach into the neighbouring cells.
    const TGridGeometry g = Geometry();
    const QRect first = ToQRect(g.Cell(std::max(left - 1, 0), std::max(top - 1, 0)));
    const QRect last =
        ToQRect(g.Cell(std::min(right + 1, PageCols - 1), std::min(bottom + 1, PageRows - 1)));
    viewport()->update(first.united(last).adjusted(-2, -2, 2, 2));
}

// The marker and the reading path describe the old content, so they are dropped before the full
// repaint.
void TPageView::PageChanged() {
    marker_ = {};
    readingPath_.clear();
    EnsureCursorVisible();
    viewport()->update();
}

// Returns the clamped size, so a caller asking for 4 learns it got 8.
int TPageView::SetFontSize(int size) {
    size_ = std::clamp(size, FontSizeMin, FontSizeMax);
    grid_ = TGridGeometry::ForFontSize(size_, grid_.GridLines);
    UpdateScrollBars();
    viewport()->update();
    return size_;
}

// Grid lines add one pixel to every pitch, so the scroll ranges change with them.
void TPageView::SetGridLines(bool on) {
    grid_ = TGridGeometry::ForFontSize(size_, on);
    UpdateScrollBars();
    viewport()->update();
}

// Switching printing on repaints nothing. Painting passes the flag on through ctx.Printing, and
// switching it off repaints the whole view.
void TPageView::SetPrinting(bool on) {
    printing_ = on;
    if (!on) viewport()->update();
}

void TPageView::SetDiagnostics(bool rootMasks, bool barFlags) {
    showRootMasks_ = rootMasks;
    showBarFlags_ = barFlags;
    viewport()->update();
}

// Only the cursor frame depends on the canvas font, so only the cursor cell is repainted.
void TPageView::SetCanvasFont(bool symbol) {
    if (canvasSymbol_ == symbol) return;
    canvasSymbol_ = symbol;
    viewport()->update(CellRect(page_.CursorCol, page_.CursorRow).adjusted(-2, -2, 2, 2));
}

QFont TPageView::CanvasFont() const {
    return PageFont(canvasSymbol_, size_);
}

// The first update invalidates the old marker's area and the second the new one, so neither leaves
// a trace.
void TPageView::ShowErrorMarker(const TErrorMarker& marker) {
    UpdateMarker();
    marker_ = marker;
    UpdateMarker();
}

// The area is invalidated while marker_ still holds the old boxes, before it is reset.
void TPageView::HideErrorMarker() {
    UpdateMarker();
    marker_ = {};
}

// An invisible marker invalidates nothing.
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

// The refresh counters are the ones painting receives through ctx.Refresh. While armed, each tick
// counts down, and the full repaint happens once, on the tick that reaches 5. For example, 7
// becomes 6, then 5 with a repaint, then keeps falling to 0 without one. The marker's area is
// repainted on every tick while its countdown stays above zero.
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

// The range is the page's pixel size minus the viewport, never below zero. For example, 1500
// pixels of columns in a 1000-pixel viewport scroll from 0 to 500. One arrow step moves one cell.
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
    // The cursor cell is compared with the viewport edges and scrolled by the overhang. A left
    // edge at -20 moves the bar back by 20. QScrollBar keeps the value inside its range.
    QRect r = CellRect(page_.CursorCol, page_.CursorRow);
    QRect view = viewport()->rect();
    if (r.left() < 0) horizontalScrollBar()->setValue(horizontalScrollBar()->value() + r.left());
    if (r.right() > view.right())
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() + r.right() - view.right());
    if (r.top() < 0) verticalScrollBar()->setValue(verticalScrollBar()->value() + r.top());
    if (r.bottom() > view.bottom())
        verticalScrollBar()->setValue(verticalScrollBar()->value() + r.bottom() - view.bottom());
}

// Each line sits at a cell's Right or Bottom, the pixel just outside the cell, which is the extra
// pixel that grid lines add to the pitch.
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

// The drawing order matters. Grid lines go first so cells cover them, then the translucent
// selection, then the cursor frame, the error marker and the reading path on top.
void TPageView::paintEvent(QPaintEvent* event) {
    QPainter p(viewport());
    const TGridGeometry g = Geometry();
    // The dirty area is turned into cells by dividing its offset from the origin by the pitch.
    // With pitch 15 and no scroll, a dirty left edge at x = 40 gives column 2, so drawing starts
    // at column 1.
    const QRect dirty = event->rect();
    // One cell more all round: the lines of roots and tall signs there reach into the dirty
    // area, and the area was cleared.
    const int firstCol = std::clamp((dirty.left() - g.OriginX) / g.PitchX() - 1, 0, PageCols - 1);
    const int lastCol = std::clamp((dirty.right() - g.OriginX) / g.PitchX() + 1, 0, PageCols - 1);
    const int firstRow = std::clamp((dirty.top() - g.OriginY) / g.PitchY() - 1, 0, PageRows - 1);
    const int lastRow = std::clamp((dirty.bottom() - g.OriginY) / g.PitchY() + 1, 0, PageRows - 1);

    if (g.GridLines) DrawGridLines(p, g, firstCol, lastCol, firstRow, lastRow);

    // A fresh context is built for each paint. The plotter, the refresh counters and the glyph
    // cache are members, so they keep their state from one paint to the next.
    TPageDrawContext ctx;
    ctx.Size = size_;
    ctx.Grid = g;
    ctx.FromGrid = true;
    ctx.Printing = printing_;
    ctx.Plotter = &plotter_;
    ctx.Refresh = &refresh_;
    ctx.ShowRootMasks = showRootMasks_;
    ctx.ShowBarFlags = showBarFlags_;
    ctx.Cache = &glyphs_;
    DrawPageCells(p, page_, ctx, firstCol, lastCol, firstRow, lastRow);

    if (input_ && input_->BlockSelected()) {
        const TRect& s = input_->Selection;
        // The selection's corners are inclusive cells, so the union of the two corner rectangles
        // covers the whole block.
        const QRect area = CellRect(s.Left, s.Top).united(CellRect(s.Right, s.Bottom));
        p.fillRect(area, SelectionColor);
    }

    p.setFont(CanvasFont());
    p.setPen(QPen(canvasSymbol_ ? SymbolCursorColor : CursorColor, 2));
    p.setBrush(Qt::NoBrush);
    // The frame is inset by one pixel so the two-pixel pen stays inside the cursor cell.
    p.drawRect(CellRect(page_.CursorCol, page_.CursorRow).adjusted(1, 1, -1, -1));

    DrawErrorMarker(p, marker_, g);
    if (!readingPath_.empty()) DrawReadingPath(p, readingPath_, g);
}

bool TPageView::CellAt(const QPoint& pos, int& col, int& row) const {
    const TGridGeometry g = Geometry();
    const int x = pos.x() - g.OriginX, y = pos.y() - g.OriginY;
    // Negative offsets are rejected before dividing: integer division would turn -5 / 15 into 0
    // and report column 0. col and row are written even when the cell lies outside the page.
    if (x < 0 || y < 0) return false;
    col = x / g.PitchX();
    row = y / g.PitchY();
    return TEditText::InPage(col, row);
}

void TPageView::SetInput(TPageInput* input, const TKeyboard* keyboard) {
    input_ = input;
    keyboard_ = keyboard;
}

namespace {

// Orders the corners whatever the drag direction, so (5, 2) and (3, 4) give {3, 2, 5, 4}.
TRect Spanned(int c0, int r0, int c1, int r1) {
    return {std::min(c0, c1), std::min(r0, r1), std::max(c0, c1), std::max(r0, r1)};
}

bool IsArrow(uint16_t key) {
    return key == VK::Left || key == VK::Right || key == VK::Up || key == VK::Down;
}

/* typed character -> Ctrl+letter as its control code | no character with Ctrl or Alt alone |
   the key's text as a Windows-1252 byte */
bool PressedChar(const QKeyEvent* e, uint8_t shift, uint8_t& ch) {
    const bool ctrl = (shift & SS::Ctrl) != 0, alt = (shift & SS::Alt) != 0;
    const int key = e->key();
    // Ctrl with a letter types its control code, so Ctrl+C gives 'C' - 'A' + 1 = 3.
    if (ctrl && !alt) {
        if (key < Qt::Key_A || key > Qt::Key_Z) return false;
        ch = uint8_t(key - Qt::Key_A + 1);
        return true;
    }
    // Alt alone types nothing.
    if (alt && !ctrl) return false;
    const QList<uint> text = e->text().toUcs4();
    if (text.isEmpty()) return false;
    const char32_t u = text.front();
    // Ctrl+Alt is AltGr on some keyboards: only the sign it types counts, never the key's
    // own letter or digit.
    if (ctrl && ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9)))
        return false;
    // Control characters pass through as they are. Any other character becomes the page's byte
    // only if UnicodeToFontCell finds one, and otherwise nothing is typed.
    if (u < 0x20 || u == 0x7F) {
        ch = uint8_t(u);
        return true;
    }
    return UnicodeToFontCell(u, false, ch);
}

} // namespace

// The reading path is hidden only when the cursor moved. When the selection changes and no block
// remains, the far corner snaps back to the cursor, so the next Shift+arrow grows from there.
// InputHandled is emitted every time.
void TPageView::Follow(int oldCol, int oldRow, const TRect& oldSelection) {
    const bool moved = oldCol != page_.CursorCol || oldRow != page_.CursorRow;
    if (moved) HideReadingPath();
    if (input_ && !(input_->Selection == oldSelection)) {
        if (!input_->BlockSelected()) {
            farCol_ = page_.CursorCol;
            farRow_ = page_.CursorRow;
        }
        viewport()->update();
    }
    if (moved) {
        RepaintCells(oldCol, oldRow, oldCol, oldRow);
        RepaintCells(page_.CursorCol, page_.CursorRow, page_.CursorCol, page_.CursorRow);
        EnsureCursorVisible();
    }
    emit InputHandled();
}

// The far corner moves one cell, clamped to 0..MaxCol and 0..MaxRow, while the cursor corner stays
// put. Only arrow keys reach here, so the default case is Down.
void TPageView::StretchSelection(uint16_t key) {
    if (!input_->BlockSelected()) {
        farCol_ = page_.CursorCol;
        farRow_ = page_.CursorRow;
    }
    switch (key) {
    case VK::Left:
        farCol_ = std::max(farCol_ - 1, 0);
        break;
    case VK::Right:
        farCol_ = std::min(farCol_ + 1, int(page_.MaxCol));
        break;
    case VK::Up:
        farRow_ = std::max(farRow_ - 1, 0);
        break;
    default:
        farRow_ = std::min(farRow_ + 1, int(page_.MaxRow));
        break;
    }
    input_->SelectionChanged(Spanned(page_.CursorCol, page_.CursorRow, farCol_, farRow_));
}

void TPageView::mousePressEvent(QMouseEvent* event) {
    int col = 0, row = 0;
    if (!input_ || !CellAt(event->position().toPoint(), col, row)) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    const int oldCol = page_.CursorCol, oldRow = page_.CursorRow;
    const TRect oldSelection = input_->Selection;
    // The right button reports only MouseDown. The left button also selects the clicked cell and
    // starts a drag, with the far corner at that cell.
    if (event->button() == Qt::RightButton) {
        input_->MouseDown(TMouseButton::Right, col, row);
    } else {
        input_->MouseDown(event->button() == Qt::MiddleButton ? TMouseButton::Middle
                                                              : TMouseButton::Left,
                          col, row);
        if (event->button() == Qt::LeftButton) {
            // The block selected before the click is the area a root sign clicked now takes.
            input_->SelectCell(col, row, input_->Selection);
            farCol_ = col;
            farRow_ = row;
            dragging_ = true;
        }
    }
    HideReadingPath();
    Follow(oldCol, oldRow, oldSelection);
    viewport()->update();
}

void TPageView::mouseMoveEvent(QMouseEvent* event) {
    int col = 0, row = 0;
    if (!input_ || !dragging_ || !(event->buttons() & Qt::LeftButton)) return;
    const QPoint pos = event->position().toPoint();
    const QRect view = viewport()->rect();
    // Dragging past the edge scrolls the page along.
    if (!view.contains(pos)) {
        const QPoint clamped(std::clamp(pos.x(), 0, view.width() - 1),
                             std::clamp(pos.y(), 0, view.height() - 1));
        if (pos.x() < 0 || pos.x() >= view.width())
            horizontalScrollBar()->setValue(horizontalScrollBar()->value() + pos.x() - clamped.x());
        if (pos.y() < 0 || pos.y() >= view.height())
            verticalScrollBar()->setValue(verticalScrollBar()->value() + pos.y() - clamped.y());
        if (!CellAt(clamped, col, row)) return;
    } else if (!CellAt(pos, col, row)) {
        return;
    }
    // The selection is only recomputed when the far corner lands on a new cell.
    if (col == farCol_ && row == farRow_) return;
    farCol_ = col;
    farRow_ = row;
    input_->SelectionChanged(Spanned(page_.CursorCol, page_.CursorRow, col, row));
    viewport()->update();
}

void TPageView::mouseReleaseEvent(QMouseEvent* event) {
    if (!input_ || event->button() != Qt::LeftButton || !dragging_) {
        QAbstractScrollArea::mouseReleaseEvent(event);
        return;
    }
    dragging_ = false;
    const int oldCol = page_.CursorCol, oldRow = page_.CursorRow;
    const TRect oldSelection = input_->Selection;
    // MouseUp comes before Click, and Click gets the cursor as the input left it after the press,
    // not the released point.
    input_->MouseUp();
    input_->Click(page_.CursorCol, page_.CursorRow);
    Follow(oldCol, oldRow, oldSelection);
}

void TPageView::mouseDoubleClickEvent(QMouseEvent* event) {
    int col = 0, row = 0;
    if (!input_ || event->button() != Qt::LeftButton ||
        !CellAt(event->position().toPoint(), col, row)) {
        QAbstractScrollArea::mouseDoubleClickEvent(event);
        return;
    }
    const int oldCol = page_.CursorCol, oldRow = page_.CursorRow;
    const TRect oldSelection = input_->Selection;
    input_->DoubleClick(col, row);
    // Setting dragging_ lets mouseReleaseEvent run its MouseUp and Click for the double click.
    dragging_ = true; // the release that follows ends it
    Follow(oldCol, oldRow, oldSelection);
}

void TPageView::keyPressEvent(QKeyEvent* event) {
    if (!input_ || !keyboard_) {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    const int oldCol = page_.CursorCol, oldRow = page_.CursorRow;
    const TRect oldSelection = input_->Selection;
    const uint32_t modifiers = uint32_t(event->modifiers().toInt());
    // A key of 0 means the page has no code for it.
    const uint16_t key = VirtualKeyFromQt(
        uint32_t(event->key()), (modifiers & QtKey::KeypadModifier) != 0, keyboard_->Layout());
    const uint8_t shift = ShiftStateFromQt(modifiers);
    if (key != 0) {
        input_->GridKeyDown(key, shift);
        // Shift+arrow both reaches the input as a key and stretches the selection here.
        if (IsArrow(key) && (shift & SS::Shift)) StretchSelection(key);
    } else {
        // A character of a key the page has no code for still types.
        input_->LastShift = shift;
        input_->LastKey = 0;
    }
    uint8_t ch = 0;
    // A press can be both a key and a typed character, so the character is offered to the input
    // after GridKeyDown.
    if (PressedChar(event, shift, ch)) input_->GridKeyPress(ch);
    event->accept();
    Follow(oldCol, oldRow, oldSelection);
}

void TPageView::keyReleaseEvent(QKeyEvent* event) {
    if (!input_) {
        QAbstractScrollArea::keyReleaseEvent(event);
        return;
    }
    // Auto-repeated releases are skipped, so GridKeyUp runs once for each physical release.
    if (!event->isAutoRepeat()) input_->GridKeyUp();
    event->accept();
}

bool TPageView::focusNextPrevChild(bool next) {
    // Tab belongs to the page while it has an input; it must not carry the focus away.
    if (input_) return false;
    return QAbstractScrollArea::focusNextPrevChild(next);
}

} // namespace quorbel

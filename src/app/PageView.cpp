#include "app/PageView.h"

#include <QFontDatabase>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include "platform/QtText.h"

namespace quorbel {

namespace {
const QColor GridLineColor(0xE4, 0xE8, 0xEE);
const QColor TextColor(Qt::black);
const QColor ResultColor(Qt::blue);
const QColor RemarkColor(0x00, 0x80, 0x00);
const QColor CursorColor(0x33, 0x66, 0xCC);
} // namespace

TPageView::TPageView(TEditText& page, QWidget* parent) : QAbstractScrollArea(parent), page_(page) {
    font_ = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font_.setFamily(QStringLiteral("DejaVu Sans Mono"));
    font_.setPointSize(12);
    smallFont_ = font_;
    smallFont_.setPointSize(8);
    boldFont_ = font_;
    boldFont_.setBold(true);
    QFontMetrics fm(font_);
    cellWidth_ = fm.horizontalAdvance(QLatin1Char('M')) + 1;
    cellHeight_ = fm.height() + 6;
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    QPalette pal = viewport()->palette();
    pal.setColor(QPalette::Base, Qt::white);
    viewport()->setPalette(pal);
    UpdateScrollBars();
}

QRect TPageView::CellRect(int col, int row) const {
    int x = col * cellWidth_ - horizontalScrollBar()->value();
    int y = row * cellHeight_ - verticalScrollBar()->value();
    return QRect(x, y, cellWidth_, cellHeight_);
}

void TPageView::RepaintCells(int left, int top, int right, int bottom) {
    viewport()->update(CellRect(left, top).united(CellRect(right, bottom)));
}

void TPageView::PageChanged() {
    EnsureCursorVisible();
    viewport()->update();
}

void TPageView::UpdateScrollBars() {
    QSize vs = viewport()->size();
    horizontalScrollBar()->setRange(0, std::max(0, PageCols * cellWidth_ - vs.width()));
    horizontalScrollBar()->setPageStep(vs.width());
    horizontalScrollBar()->setSingleStep(cellWidth_);
    verticalScrollBar()->setRange(0, std::max(0, PageRows * cellHeight_ - vs.height()));
    verticalScrollBar()->setPageStep(vs.height());
    verticalScrollBar()->setSingleStep(cellHeight_);
}

void TPageView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollBars();
}

void TPageView::EnsureCursorVisible() {
    QRect r = CellRect(page_.CursorCol, page_.CursorRow);
    QRect view = viewport()->rect();
    if (r.left() < 0) horizontalScrollBar()->setValue(horizontalScrollBar()->value() + r.left());
    if (r.right() > view.right())
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() + r.right() - view.right());
    if (r.top() < 0) verticalScrollBar()->setValue(verticalScrollBar()->value() + r.top());
    if (r.bottom() > view.bottom())
        verticalScrollBar()->setValue(verticalScrollBar()->value() + r.bottom() - view.bottom());
}

void TPageView::DrawCell(QPainter& p, int col, int row, const QRect& r) {
    const TXChar& cell = page_.Cell(col, row);
    if (cell.Ch == 0) return;
    QColor color = cell.Has(XF::Result)   ? ResultColor
                   : cell.Has(XF::Remark) ? RemarkColor
                                          : TextColor;
    p.setPen(color);
    if (cell.Has(XF::FractionBar)) {
        int y = r.top() + r.height() / 2;
        p.drawLine(r.left(), y, r.right() + 1, y);
        return;
    }
    QRect box = r;
    if (cell.Has(XF::Superscript)) {
        p.setFont(smallFont_);
        box.setBottom(r.top() + r.height() * 2 / 3);
    } else if (cell.Has(XF::Subscript)) {
        p.setFont(smallFont_);
        box.setTop(r.top() + r.height() / 3);
    } else {
        p.setFont(cell.Has(XF::EscShown) ? boldFont_ : font_);
    }
    p.drawText(box, Qt::AlignCenter, CellText(cell));
}

void TPageView::paintEvent(QPaintEvent* event) {
    QPainter p(viewport());
    QRect dirty = event->rect();
    int x0 = horizontalScrollBar()->value(), y0 = verticalScrollBar()->value();
    int firstCol = std::max(0, (dirty.left() + x0) / cellWidth_);
    int lastCol = std::min(PageCols - 1, (dirty.right() + x0) / cellWidth_);
    int firstRow = std::max(0, (dirty.top() + y0) / cellHeight_);
    int lastRow = std::min(PageRows - 1, (dirty.bottom() + y0) / cellHeight_);

    p.setPen(GridLineColor);
    for (int c = firstCol; c <= lastCol + 1; ++c) {
        int x = c * cellWidth_ - x0;
        p.drawLine(x, dirty.top(), x, dirty.bottom());
    }
    for (int r = firstRow; r <= lastRow + 1; ++r) {
        int y = r * cellHeight_ - y0;
        p.drawLine(dirty.left(), y, dirty.right(), y);
    }
    for (int c = firstCol; c <= lastCol; ++c)
        for (int r = firstRow; r <= lastRow; ++r) DrawCell(p, c, r, CellRect(c, r));

    p.setPen(QPen(CursorColor, 2));
    p.setBrush(Qt::NoBrush);
    p.drawRect(CellRect(page_.CursorCol, page_.CursorRow).adjusted(1, 1, -1, -1));
}

void TPageView::mousePressEvent(QMouseEvent* event) {
    QPoint pos = event->position().toPoint();
    int col = (pos.x() + horizontalScrollBar()->value()) / cellWidth_;
    int row = (pos.y() + verticalScrollBar()->value()) / cellHeight_;
    if (col < 0 || col >= PageCols || row < 0 || row >= PageRows) return;
    RepaintCells(page_.CursorCol, page_.CursorRow, page_.CursorCol, page_.CursorRow);
    page_.CursorCol = col;
    page_.CursorRow = row;
    RepaintCells(col, row, col, row);
}

void TPageView::keyPressEvent(QKeyEvent* event) {
    int oldCol = page_.CursorCol, oldRow = page_.CursorRow;
    switch (event->key()) {
    case Qt::Key_Left: page_.CursorLeft(); break;
    case Qt::Key_Right: page_.CursorRight(); break;
    case Qt::Key_Down: page_.CursorDown(); break;
    case Qt::Key_Up:
        if (page_.CursorRow > 0) --page_.CursorRow;
        else page_.Feedback().Beep();
        break;
    case Qt::Key_Home: page_.CursorCol = 0; break;
    default: QAbstractScrollArea::keyPressEvent(event); return;
    }
    RepaintCells(oldCol, oldRow, oldCol, oldRow);
    EnsureCursorVisible();
    RepaintCells(page_.CursorCol, page_.CursorRow, page_.CursorCol, page_.CursorRow);
}

} // namespace quorbel

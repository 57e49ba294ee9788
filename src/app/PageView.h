#pragma once
// The page grid: 256 x 256 cells, drawn cell by cell from the worksheet planes.

#include <QAbstractScrollArea>
#include <QFont>

#include "worksheet/Edit.h"

namespace quorbel {

class TPageView : public QAbstractScrollArea {
    Q_OBJECT
public:
    TPageView(TEditText& page, QWidget* parent = nullptr);

    int CellWidth() const { return cellWidth_; }
    int CellHeight() const { return cellHeight_; }
    QRect CellRect(int col, int row) const; // in viewport coordinates
    void RepaintCells(int left, int top, int right, int bottom);
    void PageChanged(); // the whole page was replaced

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void UpdateScrollBars();
    void EnsureCursorVisible();
    void DrawCell(QPainter& p, int col, int row, const QRect& r);

    TEditText& page_;
    QFont font_, smallFont_, boldFont_;
    int cellWidth_ = 12, cellHeight_ = 20;
};

} // namespace quorbel

#pragma once
// The page grid: 256 x 256 cells, drawn cell by cell from the worksheet planes. Keys and mouse
// go to the page input controller once one is attached; the grid itself only keeps the
// selection a drag or Shift with an arrow stretches, and follows the cursor.

#include <QAbstractScrollArea>
#include <QFont>

#include <utility>
#include <vector>

#include "window/Keyboard.h"
#include "app/PageDraw.h"
#include "calc/Errors.h"
#include "charts/Plotter.h"
#include "worksheet/Edit.h"

namespace quorbel {

class TPageInput;

class TPageView : public QAbstractScrollArea {
    Q_OBJECT
public:
    TPageView(TEditText& page, QWidget* parent = nullptr);

    // Keys and mouse go to input from now on, translated on the keyboard's layout; without an
    // input the grid takes no keys.
    void SetInput(TPageInput* input, const TKeyboard* keyboard);
    // The cell under a viewport position; false outside the page.
    bool CellAt(const QPoint& pos, int& col, int& row) const;

    // Distance from one cell to the next, grid line included.
    int CellWidth() const { return grid_.PitchX(); }
    int CellHeight() const { return grid_.PitchY(); }
    QRect CellRect(int col, int row) const; // in viewport coordinates, without the grid line
    // Where the cells lie in the viewport now.
    TGridGeometry Geometry() const;
    void RepaintCells(int left, int top, int right, int bottom);
    void PageChanged(); // the whole page was replaced

    // The page font size in points, clamped to FontSizeMin..FontSizeMax; returns the size
    // taken. Cells follow: |font height| / 1.6 wide, |font height| high.
    int SetFontSize(int size);
    int FontSize() const { return size_; }
    // Grid lines take one pixel of each cell, so a cell keeps its outer size.
    void SetGridLines(bool on);
    bool GridLines() const { return grid_.GridLines; }
    // While a page is printed the view's own repaints draw no cells.
    void SetPrinting(bool on);
    void SetDiagnostics(bool rootMasks, bool barFlags);
    // The typing font, ANSI or Symbol: the canvas font, which the cursor shows.
    void SetCanvasFont(bool symbol);
    bool CanvasSymbol() const { return canvasSymbol_; }
    QFont CanvasFont() const;

    // The red frame of a worksheet error, shown until HideErrorMarker or a new page.
    void ShowErrorMarker(const TErrorMarker& marker);
    void HideErrorMarker();
    const TErrorMarker& ErrorMarker() const { return marker_; }

    // The reading order of the page as the router linked it, shown until the page changes,
    // the cursor moves or HideReadingPath.
    void ShowReadingPath(std::vector<std::pair<int, int>> cells);
    void HideReadingPath();
    bool ReadingPathShown() const { return !readingPath_.empty(); }

    // One tick of the main window's 10 ms timer: the delayed repaint and the error marker.
    void TimerTick();
    // The Refresh panel: forget a pending delayed repaint.
    void ClearDelayedRefresh() { refresh_ = {}; }
    const TDelayedRefresh& DelayedRefresh() const { return refresh_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;

signals:
    // A key or mouse event went to the input: modes, caption and commands may follow.
    void InputHandled();

private:
    void UpdateScrollBars();
    void EnsureCursorVisible();
    void DrawGridLines(QPainter& p, const TGridGeometry& g, int firstCol, int lastCol, int firstRow,
                       int lastRow);
    void UpdateMarker();
    // Shift with an arrow moves the selection's far corner; the current cell stays.
    void StretchSelection(uint16_t key);
    // After an input event: repaint what the cursor and the selection left, scroll to the
    // cursor.
    void Follow(int oldCol, int oldRow, const TRect& oldSelection);

    TEditText& page_;
    int size_ = 16;
    TGridGeometry grid_; // origin (0, 0): page coordinates
    bool printing_ = false;
    bool canvasSymbol_ = false;
    bool showRootMasks_ = false, showBarFlags_ = false;
    TQBPlotter plotter_{nullptr};
    TGlyphCache glyphs_;
    TDelayedRefresh refresh_;
    TErrorMarker marker_;
    std::vector<std::pair<int, int>> readingPath_;
    TPageInput* input_ = nullptr;
    const TKeyboard* keyboard_ = nullptr;
    int farCol_ = 0, farRow_ = 0; // the moving corner of a stretched selection
    bool dragging_ = false;
};

} // namespace quorbel

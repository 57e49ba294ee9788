#pragma once
// TBoxWidget: the control of one rendered box, a child of the page view's viewport. It paints
// the box's drawing operations and hands every mouse event to the box layer, which owns the one
// handler for moving, resizing, the context menu and the double click.

#include <QImage>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <vector>

namespace quorbel {

class TBoxLayer;
class TObjBox;
class TPlotBox;
class TChartBox;

class TBoxWidget : public QWidget {
    Q_OBJECT
public:
    TBoxWidget(TBoxLayer& layer, TObjBox& box, QWidget* viewport);
    ~TBoxWidget() override;

    TObjBox* Box() const { return box_; }
    // The box is gone; the widget only waits to be freed.
    void Forget() { box_ = nullptr; }

    // A little jump as feedback that the box was chosen as parent: top offsets one after the
    // other, then back where it was.
    void Hop(std::vector<int> offsets);
    // The layer places the widget anew: a hop under way ends where it is.
    void StopHop() { hopTimer_.stop(); }

    // A plot box's picture with everything its plot arrays drew so far.
    QImage PlotImage();
    // A chart box's chart and its picture.
    TChartBox& Chart();
    QImage ChartImage();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    TBoxLayer& layer_;
    TObjBox* box_;
    std::unique_ptr<TPlotBox> plot_;
    std::unique_ptr<TChartBox> chart_;
    QTimer hopTimer_;
    std::vector<int> hops_;
    size_t hop_ = 0;
    int hopBase_ = 0;
};

} // namespace quorbel

/*
 * Runs the window of an undocked chart box. On construction the window makes itself the ZoomHost
 * of the widget's chart, and LeaveHost takes that back, removing a zoom view laid over the window;
 * the destructor, Forget and closeEvent all call it. The window paints the widget's chart image,
 * and a user resize writes the new size into the box and draws the chart again. Once Forget clears
 * box_, painting, resizing and the context menu do nothing, and widget_ being a QPointer gives the
 * same when the widget is destroyed.
 */
#include "app/charts/ChartWindow.h"

#include <QChartView>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include <algorithm>

#include "app/boxes/BoxLayer.h"
#include "app/boxes/BoxWidget.h"
#include "app/charts/ChartBox.h"
#include "boxes/ObjectBoxes.h"

namespace quorbel {

TUndockedChart::TUndockedChart(QWidget* mainWindow, TBoxLayer& layer, TBoxList& boxes, TObjBox& box,
                               TBoxWidget& widget, int gridTop)
    : QWidget(mainWindow, Qt::Tool | Qt::WindowStaysOnTopHint), layer_(layer), boxes_(boxes),
      box_(&box), widget_(&widget) {
    setObjectName(QStringLiteral("ResultPlot"));
    // Closing destroys the window, so the destructor calls LeaveHost once more; it returns early
    // because ZoomHost is no longer this.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Result Plot"));
    // The picture covers the whole client area; nothing needs clearing beneath it.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // From here on "Chart Zoom" lays the live chart over this window instead of over the page.
    widget.Chart().ZoomHost = this;

    QScreen* screen =
        mainWindow != nullptr ? mainWindow->screen() : QGuiApplication::primaryScreen();
    // Without any screen, placement assumes a 1024 x 768 screen.
    const TSize screenSize = screen != nullptr
                                 ? TSize{screen->size().width(), screen->size().height()}
                                 : TSize{1024, 768};
    // The first resize is the box's own size: nothing to draw again yet.
    resizing_ = true;
    // Each side is at least 16 pixels, so a box of 0 x 0 opens as 16 x 16.
    resize(std::max(box.Width, 16), std::max(box.Height, 16));
    resizing_ = false;
    const QPoint main = mainWindow != nullptr ? mainWindow->pos() : QPoint();
    const TPoint at =
        UndockPlacement({main.x(), main.y()}, gridTop, box, {width(), height()}, screenSize);
    move(at.X, at.Y);
}

TUndockedChart::~TUndockedChart() {
    LeaveHost();
}

void TUndockedChart::LeaveHost() {
    if (!widget_) return;
    TChartBox& chart = widget_->Chart();
    // Another window may have become the host since; its zoom is left alone.
    if (chart.ZoomHost != this) return;
    // A live chart laid over this window goes before the window does.
    if (chart.ZoomView() != nullptr && chart.ZoomView()->parentWidget() == this) {
        chart.LeaveZoom();
        if (box_ != nullptr) box_->Zooming = false;
    }
    chart.ZoomHost = nullptr;
}

void TUndockedChart::Forget() {
    LeaveHost();
    // OnClose is cleared before close(), so closeEvent cannot dock a box that is gone.
    box_ = nullptr;
    OnClose = nullptr;
    close();
}

void TUndockedChart::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    if (box_ == nullptr || !widget_) return;
    p.drawImage(0, 0, widget_->ChartImage());
}

void TUndockedChart::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (box_ == nullptr || !widget_) return;
    // A zoom view laid over this window keeps covering all of it.
    if (QChartView* zoom = widget_->Chart().ZoomView();
        zoom != nullptr && zoom->parentWidget() == this)
        zoom->setGeometry(rect());
    // A resize that comes while the chart is being drawn again is not followed.
    if (resizing_ || (box_->Width == width() && box_->Height == height())) return;
    resizing_ = true;
    box_->Width = width();
    box_->Height = height();
    // The picture takes the new size before the chart draws into it.
    box_->Picture.Reset(box_->Width, box_->Height);
    boxes_.DrawChart(*box_);
    resizing_ = false;
}

void TUndockedChart::closeEvent(QCloseEvent* event) {
    LeaveHost();
    // The callback is moved out and cleared before it runs, so it runs at most once even if it
    // closes the window again.
    if (auto onClose = std::move(OnClose)) {
        OnClose = nullptr;
        onClose();
    }
    QWidget::closeEvent(event);
}

void TUndockedChart::contextMenuEvent(QContextMenuEvent* event) {
    // After Forget there is no menu, and the event is not accepted.
    if (box_ == nullptr || !widget_) return;
    event->accept();
    layer_.ContextMenu(*widget_, event->globalPos());
}

} // namespace quorbel

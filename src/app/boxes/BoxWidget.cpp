/*
 * The widget of one box on the page: it paints the box and passes every mouse event and the
 * context menu to the box layer. Plot and chart boxes are drawn from images made by a TPlotBox or
 * TChartBox that the widget creates on first use and keeps. Other boxes are drawn from the box's
 * picture, limited to the rectangle being repainted. A 20 ms timer walks a list of vertical
 * offsets for the hop feedback. After Forget, box_ is null and painting and the image getters do
 * nothing.
 */
#include "app/boxes/BoxWidget.h"

#include <QBitmap>
#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include "app/boxes/BoxLayer.h"
#include "app/charts/ChartBox.h"
#include "app/charts/PlotBox.h"
#include "app/dialogs/FrameDialog.h"

namespace quorbel {

TBoxWidget::TBoxWidget(TBoxLayer& layer, TObjBox& box, QWidget* viewport)
    : QWidget(viewport), layer_(layer), box_(&box) {
    setObjectName(QStringLiteral("BoxWidget"));
    // The cursor tells moving from resizing before a button is pressed.
    setMouseTracking(true);
    // Each 20 ms tick moves the widget to the next offset from hopBase_, and the tick after the
    // last offset stops the timer and puts it back at hopBase_. For example, offsets {-4, -8, -4}
    // give y-4, y-8, y-4 and then y again.
    hopTimer_.setInterval(20);
    connect(&hopTimer_, &QTimer::timeout, this, [this] {
        if (hop_ < hops_.size()) {
            move(x(), hopBase_ + hops_[hop_++]);
            return;
        }
        hopTimer_.stop();
        move(x(), hopBase_);
    });
}

TBoxWidget::~TBoxWidget() = default;

QImage TBoxWidget::PlotImage() {
    if (box_ == nullptr || !box_->IsPlot) return {};
    // The plot renderer is kept between calls and updated each time with the box's current plot,
    // size and background colour.
    if (!plot_) plot_ = std::make_unique<TPlotBox>();
    plot_->Update(box_->Plot, box_->Width, box_->Height, box_->BackColor);
    return plot_->Image();
}

TChartBox& TBoxWidget::Chart() {
    if (!chart_) chart_ = std::make_unique<TChartBox>();
    return *chart_;
}

QImage TBoxWidget::ChartImage() {
    if (box_ == nullptr || !box_->IsChart) return {};
    return Chart().Picture(*box_);
}

void TBoxWidget::Hop(std::vector<int> offsets) {
    // A hop still running is first ended at its base, so the new base is the resting y and not a
    // point partway through the old hop.
    if (hopTimer_.isActive()) move(x(), hopBase_);
    hops_ = std::move(offsets);
    hop_ = 0;
    hopBase_ = y();
    hopTimer_.start();
}

void TBoxWidget::paintEvent(QPaintEvent* event) {
    if (box_ == nullptr) return;
    QPainter p(this);
    if (box_->IsPlot || box_->IsChart) {
        const QImage image = box_->IsPlot ? PlotImage() : ChartImage();
        if (!box_->Transparent) {
            p.drawImage(0, 0, image);
            return;
        }
        // The background colour is left out, so the page shows through.
        QPixmap pixmap = QPixmap::fromImage(image);
        // A transparent chart is drawn on white.
        const uint32_t clear = box_->IsChart ? ColorWhite : box_->BackColor;
        // Every pixel equal to the clear colour is masked out, and only the remaining pixels are
        // drawn.
        pixmap.setMask(QBitmap::fromImage(
            image.createMaskFromColor(ColorFromBgr(clear).rgb(), Qt::MaskOutColor)));
        p.drawPixmap(0, 0, pixmap);
        return;
    }
    // Only the rectangle Qt asks to repaint is passed as the clip, so text outside it is skipped.
    const QRect clip = event->rect();
    PaintBoxPicture(p, box_->Picture, box_->Transparent, &clip);
}

void TBoxWidget::mousePressEvent(QMouseEvent* event) {
    layer_.MousePress(*this, event);
}

void TBoxWidget::mouseMoveEvent(QMouseEvent* event) {
    layer_.MouseMove(*this, event);
}

void TBoxWidget::mouseReleaseEvent(QMouseEvent* event) {
    layer_.MouseRelease(*this, event);
}

void TBoxWidget::mouseDoubleClickEvent(QMouseEvent* event) {
    layer_.MouseDoubleClick(*this, event);
}

// Clearing the cursor here drops any move or resize cursor the layer set while the mouse was over
// the box.
void TBoxWidget::leaveEvent(QEvent* event) {
    unsetCursor();
    QWidget::leaveEvent(event);
}

void TBoxWidget::contextMenuEvent(QContextMenuEvent* event) {
    layer_.ContextMenu(*this, event->globalPos());
}

} // namespace quorbel

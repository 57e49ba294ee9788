#include "app/boxes/BoxWidget.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include "app/boxes/BoxLayer.h"

namespace quorbel {

TBoxWidget::TBoxWidget(TBoxLayer& layer, TObjBox& box, QWidget* viewport)
    : QWidget(viewport), layer_(layer), box_(&box) {
    setObjectName(QStringLiteral("BoxWidget"));
    // The cursor tells moving from resizing before a button is pressed.
    setMouseTracking(true);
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

void TBoxWidget::Hop(std::vector<int> offsets) {
    if (hopTimer_.isActive()) move(x(), hopBase_);
    hops_ = std::move(offsets);
    hop_ = 0;
    hopBase_ = y();
    hopTimer_.start();
}

void TBoxWidget::paintEvent(QPaintEvent* event) {
    if (box_ == nullptr) return;
    QPainter p(this);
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

void TBoxWidget::leaveEvent(QEvent* event) {
    unsetCursor();
    QWidget::leaveEvent(event);
}

void TBoxWidget::contextMenuEvent(QContextMenuEvent* event) {
    layer_.ContextMenu(*this, event->globalPos());
}

} // namespace quorbel

/*
 * Draws the panel buttons by hand rather than through the style. Three pieces of state feed
 * paintEvent: active_ from SetActive, hot_ from the enter and leave events, and an optional fill_
 * from SetFill. Each change calls update(). The PanelColor values are 0x00BBGGRR and are turned
 * into colours with ColorFromBgr.
 */
#include "app/PanelButton.h"

#include <QPainter>

#include "app/dialogs/FrameDialog.h"

namespace quorbel {

TPanelButton::TPanelButton(const QString& caption, QWidget* parent) : QAbstractButton(parent) {
    setText(caption);
    setCursor(Qt::PointingHandCursor);
    // A click leaves keyboard focus where it was, so typing keeps going to the widget that had it.
    setFocusPolicy(Qt::NoFocus);
    setMinimumHeight(22);
}

void TPanelButton::SetActive(bool on) {
    // No repaint when the state is unchanged.
    if (active_ == on) return;
    active_ = on;
    update();
}

void TPanelButton::SetFill(const QColor& color) {
    fill_ = color;
    update();
}

QSize TPanelButton::sizeHint() const {
    const QFontMetrics fm(font());
    // Caption plus 8 px on each side; the height is the font height plus 4 px above and below,
    // never under 22: a 17 px font gives 25.
    return {fm.horizontalAdvance(text()) + 16, std::max(22, fm.height() + 8)};
}

void TPanelButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = ColorFromBgr(active_ || isDown() ? PanelColor::Pressed : PanelColor::Button);
    // A fill set through SetFill wins over the active and pressed colours; a disabled button is
    // then drawn 4% lighter.
    if (fill_.isValid()) fill = fill_;
    if (!isEnabled()) fill = fill.lighter(104);
    const QColor frame = ColorFromBgr(hot_ || isDown() ? PanelColor::FrameHot : PanelColor::Frame);
    p.setPen(QPen(frame, 1));
    p.setBrush(fill);
    // The half-pixel inset puts the 1 px antialiased frame on pixel centres, inside the widget.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    p.setPen(isEnabled() ? palette().color(QPalette::ButtonText) : QColor(Qt::gray));
    p.drawText(rect(), Qt::AlignCenter, text());
}

void TPanelButton::enterEvent(QEnterEvent* event) {
    hot_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void TPanelButton::leaveEvent(QEvent* event) {
    hot_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

} // namespace quorbel

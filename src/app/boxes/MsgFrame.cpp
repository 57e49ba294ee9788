/*
 * A tool window that stays on top, frees itself when closed, and has a light grey background and
 * an 8-point Tahoma font. Callers add frames, labels and buttons at fixed pixel positions. Each
 * time it is shown, it is centred on the main window and kept inside that screen's available area.
 * Closing by any route runs OnClose once. Forget clears the box and OnClose before closing, so
 * nothing touches a box that is already gone.
 */
#include "app/boxes/MsgFrame.h"

#include <QCloseEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

#include "app/dialogs/FrameDialog.h"
#include "window/DialogFrame.h"

namespace quorbel {

namespace {
// Given in the BGR order that ColorFromBgr converts.
constexpr uint32_t ToolBackground = 0xEEEEEE;
// The window border and caption take this much of the outer size.
constexpr int BorderWidth = 6, BorderHeight = 32;
} // namespace

TMsgFrame::TMsgFrame(QWidget* mainWindow, const QString& caption, int width, int height,
                     TObjBox* box)
    : QWidget(mainWindow, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint |
                              Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      main_(mainWindow), box_(box) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(caption);
    // The fixed size is the client area: an outer 320x240 gives 314x208.
    setFixedSize(width - BorderWidth, height - BorderHeight);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, ColorFromBgr(ToolBackground));
    setPalette(pal);
    setAutoFillBackground(true);
    QFont f(QStringLiteral("Tahoma"));
    f.setPointSize(8);
    setFont(f);
}

QFrame* TMsgFrame::AddFrame(int left, int top, int width, int height) {
    auto* frame = new QFrame(this);
    frame->setFrameStyle(QFrame::Box | QFrame::Sunken);
    frame->setGeometry(left, top, width, height);
    // Lowering the frame puts it behind the controls, so its sunken box does not cover labels and
    // buttons placed inside it.
    frame->lower();
    frame->show();
    return frame;
}

QLabel* TMsgFrame::AddLabel(const QString& text, int left, int top, int pointSize) {
    return AddPlainLabel(this, text, left, top, pointSize);
}

QPushButton* TMsgFrame::AddButton(const QString& caption, int left, int top, int width,
                                  int height) {
    auto* button = new QPushButton(caption, this);
    button->setGeometry(left, top, width, height);
    // With auto-default off, Enter does not press a button merely because it has focus.
    button->setAutoDefault(false);
    button->show();
    return button;
}

void TMsgFrame::Forget() {
    box_ = nullptr;
    OnClose = nullptr;
    close();
}

void TMsgFrame::showEvent(QShowEvent* event) {
    if (main_) {
        const QRect m = main_->frameGeometry();
        const QSize s = frameGeometry().size();
        const QRect a = main_->screen()->availableGeometry();
        // The first argument is the centred position: left is the main window's left plus half the
        // width difference. A 320-wide window over an 800-wide main window at x 100 gets left 340.
        // KeepOnScreen then keeps that position inside the available area.
        const TFramePos on = KeepOnScreen(
            {m.left() + (m.width() - s.width()) / 2, m.top() + (m.height() - s.height()) / 2},
            s.width(), s.height(), {a.x(), a.y(), a.width(), a.height()});
        move(on.Left, on.Top);
    }
    QWidget::showEvent(event);
}

void TMsgFrame::closeEvent(QCloseEvent* event) {
    // Taken out first: the handler may close other windows, and this one must not run twice.
    if (auto onClose = std::move(OnClose)) {
        // After a std::move, a std::function is in a valid but unspecified state, so it is cleared
        // explicitly before the handler runs.
        OnClose = nullptr;
        onClose();
    }
    QWidget::closeEvent(event);
}

void TMsgFrame::keyPressEvent(QKeyEvent* event) {
    // Escape closes the window through close, so OnClose still runs.
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace quorbel

/*
 * Builds the common window for the program's dialogs on top of QDialog. The constructor fixes the
 * font, size and caption. BuildFrame then sets the title-bar flags, adds the sunken bevel and one
 * push button for each entry FrameButtons returns, and wires each button to end the dialog with
 * its own result. When the dialog is shown, showEvent places it over the main window through
 * DialogPosition and pulls it back inside the screen's available area. paintEvent draws the
 * hatched background, and reject follows the close-box choice that BuildFrame recorded.
 */
#include "app/dialogs/FrameDialog.h"

#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>

#include <algorithm>

#include "window/DialogFrame.h"
#include "window/StartUp.h"

namespace quorbel {

namespace {
constexpr uint32_t DialogBackground = 0xEEEEEE;
} // namespace

// Red comes from the low byte, green from the next byte and blue from the third, so 0x0000FF gives
// (255, 0, 0).
QColor ColorFromBgr(uint32_t bgr) {
    return QColor(int(bgr & 0xFF), int(bgr >> 8 & 0xFF), int(bgr >> 16 & 0xFF));
}

TFrameDialog::TFrameDialog(QWidget* mainWindow) : QDialog(mainWindow), main_(mainWindow) {
    QFont f(QStringLiteral("Tahoma"));
    f.setPointSize(8);
    setFont(f);
    setFixedSize(DialogClientWidth, DialogClientHeight);
    setWindowTitle(QString::fromUtf8(ProgramTitle.data(), qsizetype(ProgramTitle.size())));
}

TFrameParts TFrameDialog::BuildFrame(uint8_t buttons, bool closeBox) {
    // Stored for reject, which lets Escape and the close box end the dialog only when this is
    // true.
    closeBox_ = closeBox;
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                            Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint;
    if (closeBox) flags |= Qt::WindowCloseButtonHint;
    // setWindowFlags hides a widget that is already visible, so the frame has to be built before
    // the dialog is shown.
    setWindowFlags(flags);
    setWindowTitle(QString::fromUtf8(ProgramTitle.data(), qsizetype(ProgramTitle.size())));

    TFrameParts parts;
    const TFrameBox bevel = FrameBevel(width());
    parts.Frame = new QFrame(this);
    parts.Frame->setObjectName(QStringLiteral("Frame"));
    parts.Frame->setFrameStyle(QFrame::Box | QFrame::Sunken);
    parts.Frame->setGeometry(bevel.Left, bevel.Top, bevel.Width, bevel.Height);
    // Lowered below the dialog's other children, so the buttons and labels added later are drawn
    // over the bevel.
    parts.Frame->lower();
    // Children created after their parent is visible are not shown automatically, hence the
    // explicit show here and for each button.
    parts.Frame->show();

    for (const TFrameButton& b : FrameButtons(buttons, width())) {
        auto* button =
            new QPushButton(QString::fromLatin1(b.Caption.data(), b.Caption.size()), this);
        button->setGeometry(b.Box.Left, b.Box.Top, b.Box.Width, b.Box.Height);
        // Without auto-default, a button that takes the focus does not become the Enter button, so
        // Enter stays with the positive button.
        button->setAutoDefault(false);
        // Copied into the lambda so that each button ends exec() with its own result code.
        const int result = b.Result;
        connect(button, &QPushButton::clicked, this, [this, result] { done(result); });
        switch (b.Kind) {
        case TFrameButtonKind::Cancel:
            button->setObjectName(QStringLiteral("CancelButton"));
            parts.CancelButton = button;
            break;
        case TFrameButtonKind::No:
            button->setObjectName(QStringLiteral("NoButton"));
            parts.NoButton = button;
            break;
        case TFrameButtonKind::Positive:
            button->setObjectName(QStringLiteral("OkButton"));
            // Enter answers the question the way the positive button does.
            button->setDefault(true);
            parts.OkButton = button;
            break;
        }
        button->show();
    }
    return parts;
}

QLabel* AddPlainLabel(QWidget* parent, const QString& text, int left, int top, int pointSize) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    QFont f = parent->font();
    f.setPointSize(pointSize);
    label->setFont(f);
    label->setText(text);
    label->move(left, top);
    label->adjustSize();
    label->show();
    return label;
}

QLabel* TFrameDialog::AddLabel(const QString& text, int left, int top, int pointSize) {
    return AddPlainLabel(this, text, left, top, pointSize);
}

void TFrameDialog::reject() {
    if (closeBox_) done(mrClosed);
}

void TFrameDialog::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    // CrossPattern paints only the hatch lines, so the white fill stays visible between them.
    p.fillRect(rect(), QBrush(ColorFromBgr(DialogBackground), Qt::CrossPattern));
}

void TFrameDialog::showEvent(QShowEvent* event) {
    // With no main window, or once it is destroyed (the QPointer then reads null), the dialog
    // keeps whatever place the window system gives it.
    if (main_) {
        const QRect m = main_->frameGeometry();
        const TFramePos pos = DialogPosition(m.left(), m.top(), m.width(), m.height());
        // A main window partly off the screen must not take its dialogs with it.
        const QRect a = main_->screen()->availableGeometry();
        // The size passed in is never less than DialogWidth by DialogHeight, so a smaller dialog
        // is kept on screen as if it had that size.
        const TFramePos on =
            KeepOnScreen(pos, std::max(width(), DialogWidth), std::max(height(), DialogHeight),
                         {a.x(), a.y(), a.width(), a.height()});
        move(on.Left, on.Top);
    }
    QDialog::showEvent(event);
}

} // namespace quorbel

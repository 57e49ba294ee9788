#pragma once
// The window every one of the program's own dialogs is built on: a fixed 320 x 240 dialog
// captioned "Quorbel", staying on top, centred over the main window when it is shown, with a
// cross-hatched light grey background. BuildFrame puts the bevel and the buttons on it.

#include <QDialog>
#include <QPointer>

#include <cstdint>

class QFrame;
class QLabel;
class QPushButton;

namespace quorbel {

// A colour given as 0x00BBGGRR.
QColor ColorFromBgr(uint32_t bgr);

// A plain-text label at a fixed place on a dialog, in the dialog's font at pointSize.
QLabel* AddPlainLabel(QWidget* parent, const QString& text, int left, int top, int pointSize);

// The bevel and buttons of one build of the frame; a button the set leaves out is null.
struct TFrameParts {
    QFrame* Frame = nullptr;
    QPushButton* OkButton = nullptr; // the positive button, "Ok" or "Yes"
    QPushButton* CancelButton = nullptr;
    QPushButton* NoButton = nullptr;
};

class TFrameDialog : public QDialog {
    Q_OBJECT
public:
    explicit TFrameDialog(QWidget* mainWindow);

    QWidget* MainWindow() const { return main_; }

    // Sets the window up (caption "Quorbel", size, title-bar buttons) and creates the bevel
    // and the buttons of the set; each button ends the dialog with its result.
    TFrameParts BuildFrame(uint8_t buttons, bool closeBox);

    // With the close box gone, Escape does nothing either; with it, both answer mrClosed.
    bool HasCloseBox() const { return closeBox_; }
    void reject() override;

    // A label of the frame's kind: plain text (a program's prompt is never markup), sized to
    // its text, at (left, top) in the given point size.
    QLabel* AddLabel(const QString& text, int left, int top, int pointSize);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QPointer<QWidget> main_;
    bool closeBox_ = true;
};

} // namespace quorbel

#pragma once
// TMsgFrame: the small tool window of the box commands (reference, angle, Object Sync). It
// stays on top of the main window, is centred on it with a light grey background, and its
// controls are made in code at the pixel places the commands give. Closing it frees it.

#include <QPointer>
#include <QWidget>

#include <functional>

class QFrame;
class QLabel;
class QPushButton;

namespace quorbel {

class TObjBox;

class TMsgFrame : public QWidget {
    Q_OBJECT
public:
    // width and height are the outer size of the window, as the commands give it.
    TMsgFrame(QWidget* mainWindow, const QString& caption, int width, int height,
              TObjBox* box = nullptr);

    // The box the window works on; the box layer closes the window when the box goes.
    TObjBox* Box() const { return box_; }

    QFrame* AddFrame(int left, int top, int width, int height);
    QLabel* AddLabel(const QString& text, int left, int top, int pointSize);
    QPushButton* AddButton(const QString& caption, int left, int top, int width = 75,
                           int height = 25);

    // Runs once when the window closes, however it closes, unless Forget was called first.
    std::function<void()> OnClose;
    // The box is gone: the window closes without touching it.
    void Forget();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QPointer<QWidget> main_;
    TObjBox* box_;
};

} // namespace quorbel

#pragma once
// Answering the program's modal dialogs from a test: the answer is queued before the call that
// shows the dialog and runs inside the dialog's own event loop once it is up.

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTimer>

#include <functional>
#include <memory>

namespace quorbel::test {

// Runs act on the next modal window as soon as there is one; gives up after about two seconds
// without one, so that a test whose dialog never comes leaves nothing behind for the next.
inline void OnNextModal(std::function<void(QWidget*)> act) {
    auto* timer = new QTimer;
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, act = std::move(act), tries] {
        QWidget* w = QApplication::activeModalWidget();
        if (!w && ++*tries < 200) return;
        timer->stop();
        if (w) act(w);
        timer->deleteLater();
    });
    timer->start(10);
}

// Clicks the named button of the next modal dialog.
inline void ClickOnNextModal(const QString& button) {
    OnNextModal([button](QWidget* w) {
        if (auto* b = w->findChild<QPushButton*>(button)) b->click();
    });
}

} // namespace quorbel::test

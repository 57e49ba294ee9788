#include "platform/CalcHost.h"

#include <QCoreApplication>
#include <QThread>

#include <utility>

#include "worksheet/State.h"

namespace quorbel {

TCalcHost::TCalcHost(QObject* parent) : QObject(parent) {}

TCalcHost::~TCalcHost() {
    Stop();
}

void TCalcHost::Stop() {
    if (!thread_) return;
    QThread* t = std::exchange(thread_, nullptr);
    disconnect(t, nullptr, this, nullptr);
    ProgramState().BreakRequested = true;
    // The thread may be waiting for a dialog on this thread: keep serving those while waiting.
    while (!t->wait(10))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    delete t;
}

void TCalcHost::Run(std::function<void()> body, std::function<void()> done) {
    QThread* t = QThread::create(std::move(body));
    t->setStackSize(uint(StackSize));
    thread_ = t;
    // Emitted on the calculation thread, delivered here on the user-interface thread.
    connect(t, &QThread::finished, this, [this, t, done = std::move(done)] {
        if (thread_ == t) thread_ = nullptr;
        // Kept until the next calculation: it is the sender of the call that runs now.
        t->wait();
        ended_.reset(t);
        done();
    });
    t->start(Priority);
}

void TCalcHost::OnUserInterface(const std::function<void()>& fn) {
    if (QThread::currentThread() == thread()) {
        fn();
        return;
    }
    QMetaObject::invokeMethod(
        this, [&fn] { fn(); }, Qt::BlockingQueuedConnection);
}

void TCalcHost::ShowDisplay(const std::string& text) {
    OnUserInterface([&] {
        if (Dialogs.Display) Dialogs.Display(text);
    });
}

bool TCalcHost::AskInput(const std::string& prompt, const std::string& preset,
                         std::string& answer) {
    bool ok = false;
    OnUserInterface([&] { ok = Dialogs.Input && Dialogs.Input(prompt, preset, answer); });
    return ok;
}

int TCalcHost::ChooseMenu(const std::string& title, const std::vector<std::string>& captions) {
    int chosen = -1;
    OnUserInterface([&] { chosen = Dialogs.Menu ? Dialogs.Menu(title, captions) : -1; });
    return chosen;
}

} // namespace quorbel

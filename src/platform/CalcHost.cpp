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
    done_ = nullptr;
    ProgramState().BreakRequested = true;
    // The thread may be waiting for a dialog on this thread: keep serving those while waiting.
    // Its end, delivered meanwhile, finds no thread and does nothing.
    while (!t->wait(10))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    { std::lock_guard lock(endMutex_); }
    delete t;
}

// The end of the body comes back to this thread as a queued call of Ended, and both pass the
// end lock: what the calculation wrote is ordered before what runs after its end by a lock
// ThreadSanitizer sees (Qt's own event queue and QThread's end use futexes it cannot see), and
// only the slot's name crosses in the event.
void TCalcHost::Run(std::function<void()> body, std::function<void()> done) {
    QThread* t = QThread::create([this, body = std::move(body)] {
        body();
        std::lock_guard lock(endMutex_);
        bodyEnded_ = true;
        QMetaObject::invokeMethod(this, "Ended", Qt::QueuedConnection);
    });
    t->setStackSize(uint(StackSize));
    {
        std::lock_guard lock(endMutex_);
        bodyEnded_ = false;
    }
    thread_ = t;
    done_ = std::move(done);
    ended_.reset();
    t->start(Priority);
}

void TCalcHost::Ended() {
    {
        std::lock_guard lock(endMutex_);
        // A stopped calculation's end, or one already handled.
        if (!thread_ || !bodyEnded_) return;
    }
    QThread* t = std::exchange(thread_, nullptr);
    // Only QThread's own last steps are left; then it may go (not here: done may run again).
    t->wait();
    ended_.reset(t);
    std::function<void()> done = std::exchange(done_, nullptr);
    if (done) done();
}

void TCalcHost::OnUserInterface(const std::function<void()>& fn) {
    if (QThread::currentThread() == thread()) {
        fn();
        return;
    }
    // The request and its answer pass under the host's own mutex, not through Qt's event: what
    // either thread wrote is then ordered by a lock ThreadSanitizer sees, and only the name of
    // the slot crosses in the event.
    std::unique_lock lock(dialogMutex_);
    dialog_ = &fn;
    QMetaObject::invokeMethod(this, "ServeDialog", Qt::QueuedConnection);
    dialogDone_.wait(lock, [this] { return dialog_ == nullptr; });
}

void TCalcHost::ServeDialog() {
    std::unique_lock lock(dialogMutex_);
    const std::function<void()>* fn = dialog_;
    if (!fn) return;
    // A dialog runs an event loop of its own: the lock is not held meanwhile.
    lock.unlock();
    (*fn)();
    lock.lock();
    dialog_ = nullptr;
    dialogDone_.notify_all();
}

void TCalcHost::ShowDisplay(const std::string& text) {
    OnUserInterface([&] { Dialogs.ShowDisplay(text); });
}

bool TCalcHost::AskInput(const std::string& prompt, const std::string& preset,
                         std::string& answer) {
    bool ok = false;
    OnUserInterface([&] { ok = Dialogs.AskInput(prompt, preset, answer); });
    return ok;
}

int TCalcHost::ChooseMenu(const std::string& title, const std::vector<std::string>& captions) {
    int chosen = -1;
    OnUserInterface([&] { chosen = Dialogs.ChooseMenu(title, captions); });
    return chosen;
}

} // namespace quorbel

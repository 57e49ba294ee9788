/*
 * Runs the calculation body on a pthread with a large stack while the main thread, in Wait or
 * Stop, loops in ServeUntilEnded answering the calls the calculation thread posts through OnMain.
 * The two threads share call_ and bodyEnded_ under mutex_ and wake each other through changed_.
 * OnMain stores a pointer to the caller's function and blocks until the main thread has run it and
 * cleared call_. Run must come before Wait. After each join Wait runs the stored end, which may
 * itself start another run.
 */
#include "ConsoleHost.h"

#include <stdexcept>
#include <utility>

#include "worksheet/State.h"

namespace quorbel {

TConsoleHost::TConsoleHost() = default;

TConsoleHost::~TConsoleHost() {
    Stop();
}

void* TConsoleHost::ThreadMain(void* host) {
    auto* self = static_cast<TConsoleHost*>(host);
    self->body_();
    // bodyEnded_ is set under the lock so the main thread's wait predicate cannot miss it between
    // its check and its sleep.
    std::lock_guard lock(self->mutex_);
    self->bodyEnded_ = true;
    self->changed_.notify_all();
    return nullptr;
}

void TConsoleHost::Run(std::function<void()> body, std::function<void()> done) {
    body_ = std::move(body);
    done_ = std::move(done);
    bodyEnded_ = false;
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, StackSize);
    // pthread_create is used because std::thread offers no way to set the stack size.
    const int failed = pthread_create(&thread_, &attributes, &ThreadMain, this);
    pthread_attr_destroy(&attributes);
    // On failure running_ stays false, so Wait and Stop then return at once.
    if (failed != 0) throw std::runtime_error("cannot start the calculation thread");
    running_ = true;
}

void TConsoleHost::ServeUntilEnded(std::unique_lock<std::mutex>& lock) {
    for (;;) {
        changed_.wait(lock, [this] { return call_ != nullptr || bodyEnded_; });
        // A pending call is served before the end is checked; a body blocked in OnMain cannot end
        // until its call is answered.
        if (call_ == nullptr) return;
        // A dialog may wait for the user: the lock is not held meanwhile.
        const std::function<void()>* call = call_;
        lock.unlock();
        (*call)();
        lock.lock();
        // Clearing call_ is what releases the OnMain waiting on the calculation thread.
        call_ = nullptr;
        changed_.notify_all();
    }
}

void TConsoleHost::Join() {
    pthread_join(thread_, nullptr);
    running_ = false;
    body_ = nullptr;
}

void TConsoleHost::Wait() {
    // An end may start the next run (a retry of the calculation): that one is waited for too.
    while (running_) {
        {
            std::unique_lock lock(mutex_);
            ServeUntilEnded(lock);
        }
        Join();
        // done_ is moved out before it runs, so a Run called inside done can store its own end
        // without destroying the function being executed.
        std::function<void()> done = std::exchange(done_, nullptr);
        if (done) done();
    }
}

void TConsoleHost::Stop() {
    if (!running_) return;
    // The stopped run's end is dropped and never run.
    done_ = nullptr;
    ProgramState().BreakRequested = true;
    // The thread may be waiting for a dialog: keep serving those until it ends.
    {
        std::unique_lock lock(mutex_);
        ServeUntilEnded(lock);
    }
    Join();
}

void TConsoleHost::OnMain(const std::function<void()>& fn) {
    // On the main thread posting would make it wait for itself, so fn runs directly.
    if (std::this_thread::get_id() == main_) {
        fn();
        return;
    }
    std::unique_lock lock(mutex_);
    // The pointer stays valid because this caller stays blocked until call_ is null again.
    call_ = &fn;
    changed_.notify_all();
    changed_.wait(lock, [this] { return call_ == nullptr; });
}

void TConsoleHost::ShowDisplay(const std::string& text) {
    OnMain([&] { Dialogs.ShowDisplay(text); });
}

bool TConsoleHost::AskInput(const std::string& prompt, const std::string& preset,
                            std::string& answer) {
    bool ok = false;
    OnMain([&] { ok = Dialogs.AskInput(prompt, preset, answer); });
    return ok;
}

int TConsoleHost::ChooseMenu(const std::string& title, const std::vector<std::string>& captions) {
    int chosen = -1;
    OnMain([&] { chosen = Dialogs.ChooseMenu(title, captions); });
    return chosen;
}

} // namespace quorbel

#pragma once
// The calculation host of quorbel-calc, without Qt: the evaluation runs on a thread of its own
// with a large stack, while the main thread waits in Wait and serves the dialogs the
// calculation thread asks for (display, input and menu on the console, and whatever else must
// run on the main thread), then runs the end of the calculation there.

#include <pthread.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "engine/CalcHost.h"

namespace quorbel {

class TConsoleHost final : public ICalcHost {
public:
    static constexpr size_t StackSize = size_t(64) << 20;

    TConsoleHost();
    // A calculation still running is asked to stop and waited for; its end is not run.
    ~TConsoleHost() override;

    void Run(std::function<void()> body, std::function<void()> done) override;
    size_t StackBudget() const override { return Budget; }
    void Stop() override;
    void ShowDisplay(const std::string& text) override;
    bool AskInput(const std::string& prompt, const std::string& preset,
                  std::string& answer) override;
    int ChooseMenu(const std::string& title, const std::vector<std::string>& captions) override;

    // On the main thread: serves the calculation thread until its body has returned, then
    // runs its end, and so on for a run its end starts. Returns at once when none runs.
    void Wait();
    // Runs fn on the main thread and waits for it; on the main thread, at once.
    void OnMain(const std::function<void()>& fn);

    TCalcDialogs Dialogs;
    // The stack the evaluation may use: the thread's less a margin for the frames around it.
    size_t Budget = StackSize - (size_t(4) << 20);

private:
    static void* ThreadMain(void* host);
    // Serves dialogs until the body has ended; with the lock held.
    void ServeUntilEnded(std::unique_lock<std::mutex>& lock);
    void Join();

    const std::thread::id main_ = std::this_thread::get_id();
    std::function<void()> body_, done_;
    pthread_t thread_{};
    bool running_ = false;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool bodyEnded_ = false; // under mutex_
    // The call the calculation thread waits for; null when none. Under mutex_.
    const std::function<void()>* call_ = nullptr;
};

} // namespace quorbel

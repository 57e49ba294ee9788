#pragma once
// The calculation host of the window and of quorbel-calc. The evaluation runs on a QThread of
// its own, at idle priority and with a large stack; the dialogs the calculation thread asks
// for run on the user-interface thread through queued calls (the thread waits for the
// answer, the user-interface thread never waits for the thread); the end of the calculation
// comes back to the user-interface thread as a queued call. The break flag is the program
// state's atomic BreakRequested, which the evaluator polls without any call across threads.

#include <QObject>
#include <QThread>

#include <condition_variable>
#include <memory>
#include <mutex>

#include "engine/CalcHost.h"

namespace quorbel {

class TCalcHost final : public QObject, public ICalcHost {
    Q_OBJECT
public:
    static constexpr size_t StackSize = size_t(64) << 20;

    explicit TCalcHost(QObject* parent = nullptr);
    // A calculation still running is asked to stop and waited for; its end is not run.
    ~TCalcHost() override;

    void Run(std::function<void()> body, std::function<void()> done) override;
    size_t StackBudget() const override { return Budget; }
    void Stop() override;
    void ShowDisplay(const std::string& text) override;
    bool AskInput(const std::string& prompt, const std::string& preset,
                  std::string& answer) override;
    int ChooseMenu(const std::string& title, const std::vector<std::string>& captions) override;

    // A calculation thread exists (its end may not have run yet).
    bool Running() const { return thread_ != nullptr; }
    // The priority of the running calculation thread.
    QThread::Priority RunningPriority() const {
        return thread_ ? thread_->priority() : QThread::InheritPriority;
    }

    // Set by the window; they run on the user-interface thread.
    TCalcDialogs Dialogs;
    // The stack the evaluation may use: the thread's less a margin for the frames around it.
    size_t Budget = StackSize - (size_t(4) << 20);
    // The calculation gives way to everything else. (On Linux the idle priority is the idle
    // scheduling class: a busy machine may hold the calculation back for long.)
    QThread::Priority Priority = QThread::IdlePriority;

private:
    // Runs fn on the thread this host lives in and waits for it.
    void OnUserInterface(const std::function<void()>& fn);
    // On the user-interface thread: runs the dialog the calculation thread waits for.
    Q_INVOKABLE void ServeDialog();
    // On the user-interface thread, once the body has returned: the end of the calculation.
    Q_INVOKABLE void Ended();

    std::function<void()> done_;
    std::mutex endMutex_;
    bool bodyEnded_ = false; // under endMutex_
    std::mutex dialogMutex_;
    std::condition_variable dialogDone_;
    // The dialog asked for and not yet answered; null when none.
    const std::function<void()>* dialog_ = nullptr;

    QThread* thread_ = nullptr;
    std::unique_ptr<QThread> ended_;
};

} // namespace quorbel

#pragma once
// Where a calculation runs. The driver hands the host the evaluation (the body) and what must
// happen when it has ended (done); the window's host runs the body on a thread of its own and
// done on the user-interface thread, the synchronous host runs both at once. While the body
// runs, the dialogs of the display, input and menu statements are asked for through the host,
// which hands them to the user-interface thread and waits for the answer.
//
// Texts between the driver and a host are UTF-8.

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace quorbel {

// The dialogs themselves, as the window (or the headless calculator) provides them. Each one
// runs on the user-interface thread and returns when the user has answered.
struct TCalcDialogs {
    // "Display Result": one value as text.
    std::function<void(const std::string& text)> Display;
    // A prompt and a preset answer; false when the user cancelled.
    std::function<bool(const std::string& prompt, const std::string& preset, std::string& answer)>
        Input;
    // A title and captions; the index chosen, -1 for none.
    std::function<int(const std::string& title, const std::vector<std::string>& captions)> Menu;

    // Each dialog as a host runs it: one that is not there shows nothing, and its answer is a
    // cancel.
    void ShowDisplay(const std::string& text) const;
    bool AskInput(const std::string& prompt, const std::string& preset, std::string& answer) const;
    int ChooseMenu(const std::string& title, const std::vector<std::string>& captions) const;
};

class ICalcHost {
public:
    virtual ~ICalcHost() = default;
    // Runs body on the calculation thread, then done on the user-interface thread. Called on
    // the user-interface thread; may return before the body has run.
    virtual void Run(std::function<void()> body, std::function<void()> done) = 0;
    // Bytes of stack the body may use before a deep recursion is refused.
    virtual size_t StackBudget() const = 0;
    // Asks a body still running to stop and waits for it; its done does not run then.
    virtual void Stop() = 0;

    // Called from the body: the dialog on the user-interface thread, waiting for it.
    virtual void ShowDisplay(const std::string& text) = 0;
    virtual bool AskInput(const std::string& prompt, const std::string& preset,
                          std::string& answer) = 0;
    virtual int ChooseMenu(const std::string& title, const std::vector<std::string>& captions) = 0;
};

// Runs the body and then done before Run returns, on the caller's thread: for tests and for
// callers that wait anyway. Its budget suits a thread with the usual 8 MiB stack.
class TSyncCalcHost : public ICalcHost {
public:
    void Run(std::function<void()> body, std::function<void()> done) override;
    size_t StackBudget() const override { return Budget; }
    void Stop() override {}
    void ShowDisplay(const std::string& text) override;
    bool AskInput(const std::string& prompt, const std::string& preset,
                  std::string& answer) override;
    int ChooseMenu(const std::string& title, const std::vector<std::string>& captions) override;

    TCalcDialogs Dialogs;
    size_t Budget = size_t(4) << 20;
};

} // namespace quorbel

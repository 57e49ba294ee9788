#pragma once
// Process-wide flags that several subsystems read: what the program is doing, the typing
// font, the calculation switches. One instance is current; tests install a fresh one with
// TProgramStateScope so nothing leaks from one test into the next.

#include <atomic>
#include <cstdint>

namespace quorbel {

enum : uint8_t {
    psIdle = 2,           // the worksheet waits for input
    psWritingResults = 6, // a calculation writes its results into the page
};

struct TProgramState {
    std::atomic<uint8_t> State{psIdle};
    std::atomic<bool> Busy{false};
    std::atomic<bool> Silent{false};
    std::atomic<bool> BreakRequested{false};
    std::atomic<bool> DrawSuspended{false};
    std::atomic<bool> LongTerm{false};
    std::atomic<int> ColumnSpace{4}; // at least 2; the preference sets it
    // The typing font: characters written now are Symbol-font characters.
    std::atomic<bool> SymbolFontActive{false};
};

TProgramState& ProgramState();

// Installs a fresh program state for its lifetime and puts the previous one back after.
class TProgramStateScope {
public:
    TProgramStateScope();
    ~TProgramStateScope();
    TProgramStateScope(const TProgramStateScope&) = delete;
    TProgramStateScope& operator=(const TProgramStateScope&) = delete;
    TProgramState& State() { return own_; }

private:
    TProgramState own_;
    TProgramState* previous_;
};

} // namespace quorbel

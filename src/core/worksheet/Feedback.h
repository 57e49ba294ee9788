#pragma once
// What the core tells the user, without knowing how: the window beeps and shows message
// boxes, the headless calculator prints, tests count.

#include <string>

namespace quorbel {

class IFeedback {
public:
    virtual ~IFeedback() = default;
    virtual void Beep() = 0;
    virtual void Message(const std::string& text) = 0;
    // Cells in the rectangle changed and must be repainted (inclusive bounds).
    virtual void CellsChanged(int left, int top, int right, int bottom) = 0;
    // A passing note for the status line ("Insert blocked : Line to long").
    virtual void Status(const std::string& text) { (void)text; }
};

// Says nothing; used where nobody listens.
class TSilentFeedback final : public IFeedback {
public:
    void Beep() override {}
    void Message(const std::string&) override {}
    void CellsChanged(int, int, int, int) override {}
};

} // namespace quorbel

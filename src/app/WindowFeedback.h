#pragma once
// What the worksheet tells the user, routed to the main window: beeps, the program's message
// boxes, repaints of changed cells and passing notes for the status line.

#include <functional>
#include <string>

#include "worksheet/Feedback.h"

namespace quorbel {

class TWindowFeedback final : public IFeedback {
public:
    void Beep() override;
    void Message(const std::string& text) override;
    void CellsChanged(int left, int top, int right, int bottom) override;
    void Status(const std::string& text) override;

    std::function<void(const std::string&)> OnMessage;
    std::function<void(int, int, int, int)> OnCellsChanged;
    std::function<void(const std::string&)> OnStatus;
};

} // namespace quorbel

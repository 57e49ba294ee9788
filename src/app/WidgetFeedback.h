#pragma once

#include <functional>

#include "worksheet/Feedback.h"

class QWidget;

namespace quorbel {

// Beeps and message boxes of the worksheet, shown by the window.
class TWidgetFeedback final : public IFeedback {
public:
    explicit TWidgetFeedback(QWidget* parent) : parent_(parent) {}
    void Beep() override;
    void Message(const std::string& text) override;
    void CellsChanged(int left, int top, int right, int bottom) override;

    std::function<void(int, int, int, int)> OnCellsChanged;

private:
    QWidget* parent_;
};

} // namespace quorbel

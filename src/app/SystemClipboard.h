#pragma once
// The worksheet clipboard's view of the system clipboard: plain text only.

#include "worksheet/Clipboard.h"

namespace quorbel {

class TSystemClipboard final : public IClipboard {
public:
    void SetText(const std::string& bytes) override;
    std::string GetText() override;
};

} // namespace quorbel

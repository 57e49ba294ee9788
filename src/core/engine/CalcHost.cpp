#include "engine/CalcHost.h"

namespace quorbel {

void TSyncCalcHost::Run(std::function<void()> body, std::function<void()> done) {
    body();
    done();
}

void TSyncCalcHost::ShowDisplay(const std::string& text) {
    if (Dialogs.Display) Dialogs.Display(text);
}

bool TSyncCalcHost::AskInput(const std::string& prompt, const std::string& preset,
                             std::string& answer) {
    return Dialogs.Input && Dialogs.Input(prompt, preset, answer);
}

int TSyncCalcHost::ChooseMenu(const std::string& title, const std::vector<std::string>& captions) {
    return Dialogs.Menu ? Dialogs.Menu(title, captions) : -1;
}

} // namespace quorbel

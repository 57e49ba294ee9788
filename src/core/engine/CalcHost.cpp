/*
 * Runs a calculation's body and then its done step on the caller's thread, and passes display,
 * input and menu requests straight to the dialog callbacks. A dialog that is not set shows
 * nothing, and input or menu then answer as a cancel (false, -1).
 */
#include "engine/CalcHost.h"

namespace quorbel {

void TSyncCalcHost::Run(std::function<void()> body, std::function<void()> done) {
    body();
    // done runs only once body has returned; an exception thrown by body skips it.
    done();
}

void TCalcDialogs::ShowDisplay(const std::string& text) const {
    if (Display) Display(text);
}

bool TCalcDialogs::AskInput(const std::string& prompt, const std::string& preset,
                            std::string& answer) const {
    return Input && Input(prompt, preset, answer);
}

int TCalcDialogs::ChooseMenu(const std::string& title,
                             const std::vector<std::string>& captions) const {
    return Menu ? Menu(title, captions) : -1;
}

void TSyncCalcHost::ShowDisplay(const std::string& text) {
    Dialogs.ShowDisplay(text);
}

bool TSyncCalcHost::AskInput(const std::string& prompt, const std::string& preset,
                             std::string& answer) {
    return Dialogs.AskInput(prompt, preset, answer);
}

int TSyncCalcHost::ChooseMenu(const std::string& title, const std::vector<std::string>& captions) {
    return Dialogs.ChooseMenu(title, captions);
}

} // namespace quorbel

// The program pages' "Font Size": the request dialog over the main window asks for the size
// of every program editor.

#include "app/MainWindow.h"
#include "app/WindowFeatures.h"
#include "app/dialogs/RequestDialogs.h"
#include "app/pages/PageListControl.h"
#include "window/DialogFrame.h"

namespace quorbel {

namespace {

// The largest size the editors take; the page's own font goes no further either.
constexpr int MaxEditorFontSize = 512;

} // namespace

void WireEditorFontSize(TMainWindow& w) {
    w.PageList()->AskFontSize = [&w](const QString& prompt, int current) -> std::optional<int> {
        TEditFontSize dialog(&w, prompt);
        dialog.SetSize(current);
        if (dialog.ShowRequest() != mrOk) return std::nullopt;
        const int size = dialog.GetSize();
        if (size < 1 || size > MaxEditorFontSize) return std::nullopt;
        return size;
    };
}

} // namespace quorbel

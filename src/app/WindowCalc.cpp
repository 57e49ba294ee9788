// The main window's calculation: the driver on the page, its thread host, and the dialogs of
// the language's display, input and menu statements.

#include <QStringList>

#include "app/MainWindow.h"
#include "app/dialogs/RequestDialogs.h"
#include "app/pages/PageListControl.h"
#include "boxes/ObjectBoxes.h"
#include "display/Format.h"
#include "engine/Driver.h"
#include "pages/PageDirectory.h"
#include "platform/CalcHost.h"
#include "recognition/Scanner.h"
#include "values/ValueState.h"

namespace quorbel {

namespace {
QString FromHost(const std::string& s) {
    return QString::fromLatin1(s.data(), qsizetype(s.size()));
}
} // namespace

void TMainWindow::BuildCalculation() {
    InstallResultFormatter(ValueState());
    scanner_ = std::make_unique<TScanner>(*page_, *router_);
    boxList_ = std::make_unique<TBoxList>(*page_);
    host_ = std::make_unique<TCalcHost>();
    host_->Dialogs.Display = [this](const std::string& text) {
        RequestDisplay(*request_, FromHost(text));
    };
    host_->Dialogs.Input = [this](const std::string& prompt, const std::string& preset,
                                  std::string& answer) {
        QString value = FromHost(preset);
        if (RequestInput(*request_, FromHost(prompt), value) != 1) return false;
        answer = value.toStdString();
        return true;
    };
    host_->Dialogs.Menu = [this](const std::string& title, const std::vector<std::string>& lines) {
        QStringList list;
        for (const std::string& line : lines)
            list << FromHost(line);
        int chosen = -1;
        if (RequestMenu(*request_, FromHost(title), list, chosen) != 1) return -1;
        return chosen;
    };
    IPageDirectory* pages = pageList_ ? &pageList_->Directory() : nullptr;
    driver_ = std::make_unique<TCalcDriver>(*page_, *router_, *scanner_, *boxList_, *host_, pages);
    SetCalculation(driver_.get());
}

} // namespace quorbel

#include <QApplication>
#include <cfenv>

#include "app/MainWindow.h"
#include "window/StartUp.h"
#include "platform/SettingsStore.h"

int main(int argc, char** argv) {
    // Floating-point exceptions stay masked: a division by zero is a value, not a signal.
    std::feclearexcept(FE_ALL_EXCEPT);
    QApplication app(argc, argv);
    QApplication::setApplicationName(
        QString::fromLatin1(quorbel::ProgramTitle.data(), qsizetype(quorbel::ProgramTitle.size())));
    quorbel::TQtSettingsStore store;
    quorbel::TStartOptions options;
    options.Arguments = QApplication::arguments().mid(1);
    options.Store = &store;
    quorbel::TMainWindow window(options);
    window.show();
    return app.exec();
}

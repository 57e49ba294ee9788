#include <QApplication>
#include <cfenv>

#include "app/MainWindow.h"

int main(int argc, char** argv) {
    // Floating-point exceptions stay masked: a division by zero is a value, not a signal.
    std::feclearexcept(FE_ALL_EXCEPT);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorbel"));
    quorbel::TMainWindow window;
    const QStringList args = QApplication::arguments();
    if (args.size() > 1) window.OpenPageText(args.at(1));
    window.show();
    return app.exec();
}

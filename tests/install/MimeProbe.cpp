// Prints the file type the shared MIME database gives a file by its content alone, the way a
// file manager tells a renamed worksheet.

#include <QCoreApplication>
#include <QMimeDatabase>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fputs("usage: mime_probe FILE\n", stderr);
        return 2;
    }
    const QMimeType type = QMimeDatabase().mimeTypeForFile(QString::fromLocal8Bit(argv[1]),
                                                           QMimeDatabase::MatchContent);
    std::printf("%s\n", type.name().toUtf8().constData());
    return 0;
}

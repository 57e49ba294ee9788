#include <QApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QTextStream>

#include <gtest/gtest.h>

#include "app/MainWindow.h"
#include "app/PageView.h"

namespace quorbel {
namespace {

QString WriteFile(QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    QString path = dir.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

// How many pixels of a cell are not white: something was drawn there.
int InkInCell(const QImage& image, const QRect& cell) {
    int ink = 0;
    for (int y = cell.top() + 2; y < cell.bottom() - 1; ++y)
        for (int x = cell.left() + 2; x < cell.right() - 1; ++x)
            if (image.pixelColor(x, y).lightness() < 200) ++ink;
    return ink;
}

TEST(MainWindow, OpensTitledAndDrawsThePage) {
    TMainWindow window;
    EXPECT_EQ(window.windowTitle(), "Quorbel");
    QTemporaryDir dir;
    QString path = WriteFile(dir, "page.txt", "\nab=\n");
    ASSERT_TRUE(window.OpenPageText(path)) << window.StatusText().toStdString();
    EXPECT_EQ(window.Page().Cell(0, 1).Ch, 'a');
    EXPECT_EQ(window.StatusText(), "  ready");

    window.resize(800, 600);
    window.show();
    window.Page().CursorCol = 10; // keep the cursor frame away from the cells looked at
    window.Page().CursorRow = 10;
    QImage image = window.View()->viewport()->grab().toImage();
    TPageView* view = window.View();
    EXPECT_GT(InkInCell(image, view->CellRect(0, 1)), 3) << "the a is drawn";
    EXPECT_GT(InkInCell(image, view->CellRect(2, 1)), 3) << "the = is drawn";
    EXPECT_EQ(InkInCell(image, view->CellRect(5, 1)), 0) << "empty cells stay blank";
    EXPECT_EQ(InkInCell(image, view->CellRect(0, 0)), 0);
}

TEST(MainWindow, ABadFileLeavesThePageAsItWas) {
    TMainWindow window;
    QTemporaryDir dir;
    ASSERT_TRUE(window.OpenPageText(WriteFile(dir, "good.txt", "x=1\n")));
    EXPECT_FALSE(window.OpenPageText(WriteFile(dir, "bad.txt", "y=2\n@@ no-such-section\n")));
    EXPECT_EQ(window.Page().Cell(0, 0).Ch, 'x');
    EXPECT_TRUE(window.StatusText().startsWith("bad.txt(2,")) << window.StatusText().toStdString();
    EXPECT_FALSE(window.OpenPageText(dir.filePath("missing.txt")));
    EXPECT_EQ(window.Page().Cell(0, 0).Ch, 'x');
}

} // namespace
} // namespace quorbel

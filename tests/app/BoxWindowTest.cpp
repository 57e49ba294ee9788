// The boxes in the main window: automatic tables after a calculation, result boxes inserted,
// saved, opened and undone, driven the way a user drives them.

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <filesystem>

#include <gtest/gtest.h>

#include "ModalHelper.h"
#include "WindowFixture.h"
#include "app/MainWindow.h"
#include "app/PageView.h"
#include "app/boxes/BoxLayer.h"
#include "app/boxes/BoxWidget.h"
#include "boxes/ObjectBoxes.h"
#include "calc/Errors.h"
#include "documents/SettingsStore.h"
#include "documents/WorksheetFile.h"
#include "language/ProCalc.h"
#include "values/ValueState.h"
#include "worksheet/State.h"

namespace quorbel {
namespace {

using test::OnNextModal;
using enum TCommandId;

class BoxWindowTest : public test::TWindowFixture {
protected:
    QString PageFile(const char* name, const char* text) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        return path;
    }

    // The box's widget, shown on the page view.
    static TBoxWidget* ShownWidget(TMainWindow& w, const TObjBox& box) {
        TBoxWidget* widget = w.BoxLayer()->WidgetOf(&box);
        if (widget == nullptr || widget->isHidden()) return nullptr;
        return widget->parentWidget() == w.View()->viewport() ? widget : nullptr;
    }

    static int ShownWidgets(TMainWindow& w) {
        int n = 0;
        for (TBoxWidget* b : w.View()->viewport()->findChildren<TBoxWidget*>())
            n += b->isHidden() ? 0 : 1;
        return n;
    }
};

TEST_F(BoxWindowTest, AFieldResultShowsAsATableUntilTheNextRowInsert) {
    auto w = Open();
    ASSERT_TRUE(w->OpenPageText(PageFile("field.txt", "v=[1 .. 3]=\ny=2=\n")));
    Calculate(*w);
    ASSERT_EQ(w->BoxList().Count(), 1);
    const TObjBox& table = *w->BoxList().At(0);
    EXPECT_TRUE(table.IsAutomatic());
    EXPECT_TRUE(table.ShowsTable);
    TBoxWidget* widget = ShownWidget(*w, table);
    ASSERT_NE(widget, nullptr);
    // Beside its formula, in the first row of the page.
    const QRect formula = w->View()->CellRect(table.AnchorCol, 0);
    EXPECT_LT(widget->geometry().top(), formula.bottom());
    EXPECT_GT(widget->width(), w->View()->CellWidth());

    // The table belongs to that calculation: the page's next insert takes it away.
    w->Page().CursorCol = 0;
    w->Page().CursorRow = 5;
    QTest::keyClick(w->View(), Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_EQ(w->BoxList().Count(), 0);
    EXPECT_EQ(ShownWidgets(*w), 0);
}

TEST_F(BoxWindowTest, ASavedResultBoxComesBackAndShowsItsValueAfterEnter) {
    const QString path = dir.filePath("box.qbc");
    {
        auto w = Open();
        ASSERT_TRUE(w->OpenPageText(PageFile("x.txt", "x=2+3=\n")));
        w->Action(InsertResultBox)->trigger();
        ASSERT_EQ(w->BoxList().Count(), 1);
        TObjBox& box = *w->BoxList().At(0);
        EXPECT_EQ(box.Text, "Result");
        EXPECT_NE(ShownWidget(*w, box), nullptr);
        box.Reference = ReferenceFromText("x");
        box.Format = "x = # V";
        Calculate(*w);
        EXPECT_EQ(box.Text, "x = 5 V");
        ASSERT_TRUE(w->SaveWorksheet(path));
    }
    // Gone with the first window's calculation.
    LanguageState().Global.ReleaseAll();

    auto w = Open();
    ASSERT_TRUE(w->OpenWorksheet(path));
    ASSERT_EQ(w->BoxList().Count(), 1);
    const TObjBox& box = *w->BoxList().At(0);
    EXPECT_TRUE(box.IsResultBox());
    EXPECT_EQ(ReferenceText(box.Reference), "x");
    EXPECT_EQ(box.Text, "x = 5 V"); // what it showed when it was saved
    EXPECT_EQ(box.BoundValue, nullptr);
    EXPECT_NE(ShownWidget(*w, box), nullptr);

    w->Page().Cell(2, 0).Ch = '4'; // x=4+3=
    Calculate(*w);
    ASSERT_NE(box.BoundValue, nullptr);
    EXPECT_EQ(box.Text, "x = 7 V");
}

TEST_F(BoxWindowTest, InsertingAResultBoxIsOneUndoStep) {
    auto w = Open();
    w->Action(InsertResultBox)->trigger();
    ASSERT_EQ(w->BoxList().Count(), 1);
    EXPECT_EQ(ShownWidgets(*w), 1);
    EXPECT_TRUE(w->Page().Modified);

    w->Action(EditUndo)->trigger();
    EXPECT_EQ(w->BoxList().Count(), 0);
    EXPECT_EQ(ShownWidgets(*w), 0);

    w->Action(EditRedo)->trigger();
    ASSERT_EQ(w->BoxList().Count(), 1);
    EXPECT_EQ(ShownWidgets(*w), 1);
    EXPECT_EQ(w->BoxList().At(0)->Text, "Result");
}

// Only the boxes over the visible part of the page are shown (painting costs every shown box a
// pass over the others); scrolling and a larger window show the rest.
TEST_F(BoxWindowTest, BoxesScrolledOutOfViewAreHidden) {
    auto w = Open();
    w->Action(InsertResultBox)->trigger();
    const TObjBox& box = *w->BoxList().At(0);
    ASSERT_NE(ShownWidget(*w, box), nullptr);
    QScrollBar* down = w->View()->verticalScrollBar();
    down->setValue(down->maximum());
    QApplication::processEvents();
    EXPECT_EQ(ShownWidget(*w, box), nullptr);
    down->setValue(0);
    QApplication::processEvents();
    EXPECT_NE(ShownWidget(*w, box), nullptr);

    // A box right of the page view shows when the window grows wide enough.
    w->show();
    const int width = w->View()->viewport()->width();
    w->BoxList().At(0)->Left = width + 100;
    w->BoxLayer()->SyncAll();
    EXPECT_EQ(ShownWidget(*w, box), nullptr);
    w->resize(w->width() + 400, w->height());
    QApplication::processEvents();
    ASSERT_GT(w->View()->viewport()->width(), width + 100);
    EXPECT_NE(ShownWidget(*w, box), nullptr);
}

// Boxes are laid out with the page's viewport hidden for a moment: in a shown window the page
// and its boxes are there again after opening, undo and redo.
TEST_F(BoxWindowTest, TheShownPageComesBackAfterItsBoxesAreReplaced) {
    const QString path = dir.filePath("one-box.qbc");
    {
        auto w = Open();
        w->Action(InsertResultBox)->trigger();
        ASSERT_TRUE(w->SaveWorksheet(path));
    }
    auto w = Open();
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    ASSERT_TRUE(w->OpenWorksheet(path));
    QWidget* area = w->View()->viewport();
    EXPECT_TRUE(area->isVisible());
    ASSERT_EQ(w->BoxList().Count(), 1);
    EXPECT_NE(ShownWidget(*w, *w->BoxList().At(0)), nullptr);
    EXPECT_TRUE(ShownWidget(*w, *w->BoxList().At(0))->isVisible());

    w->Action(InsertResultBox)->trigger();
    w->Action(EditUndo)->trigger();
    EXPECT_TRUE(area->isVisible());
    EXPECT_EQ(ShownWidgets(*w), 1);
    w->Action(EditRedo)->trigger();
    EXPECT_TRUE(area->isVisible());
    EXPECT_EQ(ShownWidgets(*w), 2);
}

TEST_F(BoxWindowTest, ALockedPageTakesNoNewBox) {
    auto w = Open();
    w->Action(ExtrasLockPage)->trigger();
    QString message;
    OnNextModal([&](QWidget* d) {
        message = d->findChild<QLabel*>("MessageLabel")->text();
        d->findChild<QPushButton*>("OkButton")->click();
    });
    w->Action(InsertResultBox)->trigger();
    EXPECT_EQ(message, "Page locked ! Remove Page Lock, then repeat");
    EXPECT_EQ(w->BoxList().Count(), 0);
}

// Every kind of box can be inserted.
TEST_F(BoxWindowTest, TheInsertMenuOffersEveryBox) {
    auto w = Open();
    for (TCommandId id : {InsertResultBox, InsertImageFile, InsertTextFile, InsertTextBox,
                          InsertChartBox, InsertPlotBox, InsertSlider, EditPasteToBox})
        EXPECT_TRUE(w->Action(id)->isVisible()) << int(id);
}

// The widgets of a whole list of boxes are stacked once, after they are all made, and in the
// order the boxes' stacking flags give: those sent to the back below, those brought to the
// front above, each in list order.
TEST_F(BoxWindowTest, OpenedBoxesStackAsTheirFlagsSay) {
    TWorksheetModel model;
    for (int i = 0; i < 6; ++i) {
        TBoxRecord b;
        b.Kind = TBoxKind::Rendered;
        b.Left = 40 + 10 * i;
        b.Top = 40 + 10 * i;
        b.Width = 80;
        b.Height = 20;
        b.Id = i + 2;
        b.Text = "box " + std::to_string(i);
        b.SentToBack = i == 1 || i == 4;
        b.BroughtToFront = !b.SentToBack;
        model.Boxes.push_back(b);
    }
    const QString path = dir.filePath("stack.qbc");
    ASSERT_TRUE(SaveWorksheetFile(path.toStdString(), model));
    auto w = Open();
    ASSERT_TRUE(w->OpenWorksheet(path));
    std::vector<const TObjBox*> shown;
    for (QObject* child : w->View()->viewport()->children())
        if (auto* widget = qobject_cast<TBoxWidget*>(child)) shown.push_back(widget->Box());
    const std::vector<TObjBox*>& order = w->BoxList().StackOrder();
    ASSERT_EQ(shown.size(), order.size());
    EXPECT_TRUE(std::equal(order.begin(), order.end(), shown.begin()));
    // The file holds the list's last box first; sent to the back: records 4, then 1.
    EXPECT_EQ(order.front()->Text, "box 1");
    EXPECT_EQ(order[1]->Text, "box 4");
}

} // namespace
} // namespace quorbel

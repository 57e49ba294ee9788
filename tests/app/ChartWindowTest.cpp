// Chart boxes in the real main window: Insert › Chart Box, bound to a field of the page and
// drawn by F8, changed through the box's menu and its settings dialogs, saved and loaded with a
// worksheet, and undocked into the "Result Plot" window.

#include <QAction>
#include <QChartView>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "ModalHelper.h"
#include "WindowFixture.h"
#include "app/MainWindow.h"
#include "app/PageView.h"
#include "app/boxes/BoxLayer.h"
#include "app/boxes/BoxWidget.h"
#include "app/charts/ChartBox.h"
#include "app/charts/ChartDialogs.h"
#include "app/charts/ChartWindow.h"
#include "boxes/ObjectBoxes.h"
#include "calc/Errors.h"
#include "documents/SettingsStore.h"
#include "language/Tokens.h"
#include "values/ValueState.h"
#include "worksheet/State.h"

namespace quorbel {
namespace {

using test::OnNextModal;
using enum TCommandId;

class ChartWindowTest : public test::TWindowFixture {
protected:
    // A page with a field of two rows and a chart box bound to it, drawn once.
    TObjBox* ChartOfField(TMainWindow& w) {
        const QString page = dir.filePath(QStringLiteral("field.txt"));
        QFile f(page);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("m=[1,4,2,5;3,1,4,2]=\n");
        f.close();
        EXPECT_TRUE(w.OpenPageText(page));
        EXPECT_TRUE(w.Action(InsertChartBox)->isVisible());
        w.Action(InsertChartBox)->trigger();
        EXPECT_EQ(w.BoxList().Count(), 1);
        if (w.BoxList().Count() != 1) return nullptr;
        TObjBox* box = w.BoxList().At(0);
        box->Reference = ReferenceFromText("m");
        return box;
    }

    static void Calculate(TMainWindow& w) {
        QTest::keyClick(w.View(), Qt::Key_F8);
        ASSERT_TRUE(QTest::qWaitFor([] { return !ProgramState().Busy; }, 20000));
        EXPECT_EQ(w.StatusText(), "  ready");
    }

    static QImage Shot(TMainWindow& w, TObjBox& box) {
        TBoxWidget* widget = w.BoxLayer()->WidgetOf(&box);
        return widget != nullptr ? widget->grab().toImage() : QImage();
    }

    // Runs the item at the end of a path of captions through the box's own menu.
    static void RunMenu(TMainWindow& w, TObjBox& box, QStringList path) {
        QMenu menu(w.BoxLayer()->WidgetOf(&box));
        w.BoxLayer()->BuildMenu(box, menu);
        QMenu* at = &menu;
        const QString last = path.takeLast();
        for (const QString& sub : path) {
            QMenu* next = nullptr;
            for (QAction* a : at->actions())
                if (a->menu() != nullptr && a->text() == sub) next = a->menu();
            ASSERT_NE(next, nullptr) << sub.toStdString();
            at = next;
        }
        for (QAction* a : at->actions())
            if (a->text() == last) {
                a->trigger();
                return;
            }
        FAIL() << "no item " << last.toStdString();
    }
};

int DifferentPixels(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return a.width() * a.height();
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            n += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
    return n;
}

TEST_F(ChartWindowTest, F8DrawsTheFieldAndTheMenuAndDialogsChangeTheChart) {
    auto w = Open();
    TObjBox* box = ChartOfField(*w);
    ASSERT_NE(box, nullptr);
    const QImage empty = Shot(*w, *box);
    ASSERT_EQ(empty.size(), QSize(360, 240));

    Calculate(*w);
    ASSERT_NE(box->BoundValue, nullptr);
    EXPECT_FALSE(box->ChartNotApplicable);
    const QImage lines = Shot(*w, *box);
    EXPECT_GT(DifferentPixels(empty, lines), 500) << "two lines, their axes and legend";

    RunMenu(*w, *box, {QStringLiteral("Chart Serie"), QStringLiteral("Bar")});
    EXPECT_EQ(box->Options & CO::KindBits, CO::Bar);
    const QImage bars = Shot(*w, *box);
    EXPECT_GT(DifferentPixels(lines, bars), 500);

    RunMenu(*w, *box, {QStringLiteral("Options"), QStringLiteral("Show Legends")});
    EXPECT_FALSE(box->Options & CO::ShowLegends);
    const QImage noLegend = Shot(*w, *box);
    EXPECT_GT(DifferentPixels(bars, noLegend), 100);

    // Axes: the horizontal axis to the top, applied by "Ok".
    OnNextModal([](QWidget* dialog) {
        for (QRadioButton* r : dialog->findChildren<QRadioButton*>())
            if (r->text() == QStringLiteral("Use Top Axis")) r->click();
        dialog->findChild<QPushButton*>(QStringLiteral("Ok"))->click();
    });
    RunMenu(*w, *box, {QStringLiteral("Settings"), QStringLiteral("Axes")});
    EXPECT_EQ(box->ChartSettings.Axis.AxisFlags & (AF::Top | AF::Bottom), int32_t(AF::Top));
    const QImage top = Shot(*w, *box);
    EXPECT_GT(DifferentPixels(noLegend, top), 100);

    // "Cancel" drops what was chosen.
    OnNextModal([](QWidget* dialog) {
        for (QRadioButton* r : dialog->findChildren<QRadioButton*>())
            if (r->text() == QStringLiteral("Use Right Axis")) r->click();
        dialog->findChild<QPushButton*>(QStringLiteral("Cancel"))->click();
    });
    RunMenu(*w, *box, {QStringLiteral("Settings"), QStringLiteral("Axes")});
    EXPECT_FALSE(box->ChartSettings.Axis.AxisFlags & AF::Right);
    EXPECT_EQ(DifferentPixels(top, Shot(*w, *box)), 0);

    // Legend: the first series gets a text of its own, the legend goes to the bottom.
    RunMenu(*w, *box, {QStringLiteral("Options"), QStringLiteral("Show Legends")});
    const QImage rightLegend = Shot(*w, *box);
    OnNextModal([](QWidget* dialog) {
        auto* form = qobject_cast<TFormChLegend*>(dialog);
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->Rows(), 16);
        QLineEdit* text = form->TextEdit(0);
        text->selectAll();
        QTest::keyClicks(text, "Alpha");
        form->Align()->setCurrentIndex(3);
        emit form->Align()->activated(3);
        form->findChild<QPushButton*>(QStringLiteral("Ok"))->click();
    });
    RunMenu(*w, *box, {QStringLiteral("Settings"), QStringLiteral("Legend")});
    EXPECT_EQ(box->ChartSettings.SeriesTexts[0], "Alpha");
    EXPECT_EQ(box->ChartSettings.LegendAlign, laBottom);
    EXPECT_GT(DifferentPixels(rightLegend, Shot(*w, *box)), 100);

    // A reference to something that is no field says so in the picture.
    box->Reference = ReferenceFromText("nothing");
    Calculate(*w);
    EXPECT_TRUE(box->ChartNotApplicable);
}

TEST_F(ChartWindowTest, AWorksheetKeepsTheChartSettings) {
    const QString path = dir.filePath(QStringLiteral("chart.qbc"));
    TChartSettings saved;
    uint32_t options = 0;
    {
        auto w = Open();
        TObjBox* box = ChartOfField(*w);
        ASSERT_NE(box, nullptr);
        Calculate(*w);
        RunMenu(*w, *box, {QStringLiteral("Chart Serie"), QStringLiteral("Area")});
        RunMenu(*w, *box, {QStringLiteral("Options"), QStringLiteral("Draw 3D")});
        TChartSettings& s = box->ChartSettings;
        s.Axis.AxisFlags = int32_t(AF::Bottom | AF::Right | AF::YPercent | AF::XLog);
        s.Axis.YAxisPercent = 37.5;
        s.Axis.XAxisReference[0].Ch = 'x';
        s.SeriesTexts[1] = "Second";
        s.SeriesColors[1] = 0x123456;
        s.LegendAlign = laTop;
        SetSeriesCount(s, 24);
        saved = s;
        options = box->Options;
        ASSERT_TRUE(w->SaveWorksheet(path));
    }
    auto w = Open();
    ASSERT_TRUE(w->OpenWorksheet(path));
    // The chart box and the result table the calculation put beside it.
    TObjBox* chart = nullptr;
    for (int i = 0; i < w->BoxList().Count(); ++i)
        if (w->BoxList().At(i)->IsChart) chart = w->BoxList().At(i);
    ASSERT_NE(chart, nullptr);
    TObjBox& box = *chart;
    EXPECT_EQ(box.Options, options);
    EXPECT_EQ(box.ChartSettings.SeriesTexts, saved.SeriesTexts);
    EXPECT_EQ(box.ChartSettings.SeriesColors, saved.SeriesColors);
    EXPECT_EQ(box.ChartSettings.LegendAlign, saved.LegendAlign);
    EXPECT_EQ(box.ChartSettings.Axis, saved.Axis);
    EXPECT_EQ(box.ChartSettings.LegendFont, saved.LegendFont);
    EXPECT_EQ(box.Reference, ReferenceFromText("m"));
    // The loaded box is drawn by the next calculation.
    TBoxWidget* widget = w->BoxLayer()->WidgetOf(&box);
    ASSERT_NE(widget, nullptr);
    const QImage before = widget->grab().toImage();
    Calculate(*w);
    EXPECT_GT(DifferentPixels(before, widget->grab().toImage()), 500);
}

TEST_F(ChartWindowTest, AnUndockedChartLivesInTheResultPlotWindow) {
    auto w = Open();
    TObjBox* box = ChartOfField(*w);
    ASSERT_NE(box, nullptr);
    Calculate(*w);
    TBoxWidget* widget = w->BoxLayer()->WidgetOf(box);

    RunMenu(*w, *box, {QStringLiteral("Undocked")});
    ASSERT_TRUE(box->Undocked);
    TUndockedChart* window = w->BoxLayer()->ChartWindow(box);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), "Result Plot");
    EXPECT_TRUE(window->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(window->size(), QSize(360, 240));
    EXPECT_TRUE(widget->isHidden());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    const QImage shown = window->grab().toImage();
    EXPECT_EQ(DifferentPixels(shown, widget->ChartImage().convertToFormat(shown.format())), 0)
        << "the window shows the box's chart";

    // A larger window is a larger box with the chart drawn again at its size.
    window->resize(500, 320);
    QTest::qWait(20);
    EXPECT_EQ(box->Width, 500);
    EXPECT_EQ(box->Height, 320);
    EXPECT_EQ(widget->ChartImage().size(), QSize(500, 320));
    EXPECT_EQ(window->grab().toImage().size(), QSize(500, 320));

    // Zoom mode lays the live chart over the window; leaving the window ends it.
    RunMenu(*w, *box, {QStringLiteral("Chart Zoom")});
    ASSERT_NE(widget->Chart().ZoomView(), nullptr);
    EXPECT_EQ(widget->Chart().ZoomView()->parentWidget(), window);

    // Closing the window docks the box at its old size.
    window->close();
    QTest::qWait(20);
    EXPECT_FALSE(box->Undocked);
    EXPECT_EQ(widget->Chart().ZoomView(), nullptr);
    EXPECT_EQ(w->BoxLayer()->ChartWindow(box), nullptr);
    EXPECT_EQ(box->Width, 360);
    EXPECT_EQ(box->Height, 240);
    EXPECT_FALSE(widget->isHidden());

    // Undocked again and deleted: the window goes with the box.
    RunMenu(*w, *box, {QStringLiteral("Undocked")});
    QPointer<TUndockedChart> again = w->BoxLayer()->ChartWindow(box);
    ASSERT_FALSE(again.isNull());
    RunMenu(*w, *box, {QStringLiteral("Delete")});
    QTest::qWait(20);
    EXPECT_TRUE(again.isNull() || !again->isVisible());
    EXPECT_FALSE(w->BoxList().Contains(box));
}

} // namespace
} // namespace quorbel

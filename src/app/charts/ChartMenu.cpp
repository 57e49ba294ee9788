/*
 * Puts a chart box's own entries into its context menu and carries out the commands behind them.
 * AddChartItems adds entries only for a chart box and for one of the five chart slots. Each action
 * is connected with the menu as its context, and each handler first asks the box list whether the
 * box is still in it before touching the box, since the box can be deleted before the action
 * fires. The commands either open a modal dialog on the stack, toggle the live zoom view, or draw
 * the picture again and print it.
 */
#include "app/charts/ChartMenu.h"

#include <QMenu>

#include "app/boxes/BoxWidget.h"
#include "app/charts/ChartBox.h"
#include "app/charts/ChartDialogs.h"

namespace quorbel {

namespace {

QString Caption(std::string_view s) {
    // Decodes the view as Latin-1 with its explicit length, so the text needs no terminating null.
    return QString::fromLatin1(s.data(), qsizetype(s.size()));
}

} // namespace

bool IsChartSlot(TMenuSlot slot) {
    return slot == miChartSerie || slot == miOptions || slot == miSettings || slot == miChartZoom ||
           slot == miPrint;
}

bool AddChartItems(TBoxList& boxes, TObjBox& box, TBoxWidget* widget, TMenuSlot slot, QMenu& menu) {
    if (!box.IsChart || !IsChartSlot(slot)) return false;
    // Dialogs are parented on the top-level window of the menu's parent, or on nothing when the
    // menu has no parent.
    QWidget* parent = menu.parentWidget() != nullptr ? menu.parentWidget()->window() : nullptr;
    // Holds the box by address; every handler calls it first, so a box that left the list is never
    // touched.
    auto live = [&boxes, b = &box] { return boxes.Contains(b); };
    switch (slot) {
    case miChartSerie: {
        QMenu* sub = menu.addMenu(QStringLiteral("Chart Serie"));
        for (int i = 0; i < int(ChartSerieCaptions.size()); ++i) {
            QAction* a = sub->addAction(Caption(ChartSerieCaptions[size_t(i)]));
            a->setCheckable(true);
            // The checked entry is the box's current serie index; an index outside the captions
            // checks none.
            a->setChecked(box.Menu.ChartSerie == i);
            // With the menu as context, the connection ends when the menu is destroyed.
            QObject::connect(a, &QAction::triggered, &menu, [&boxes, b = &box, live, i] {
                if (live()) boxes.SetChartSerie(*b, i);
            });
        }
        return true;
    }
    case miOptions: {
        QMenu* sub = menu.addMenu(QStringLiteral("Options"));
        for (int i = 0; i < int(ChartOptionCaptions.size()); ++i) {
            QAction* a = sub->addAction(Caption(ChartOptionCaptions[size_t(i)]));
            a->setCheckable(true);
            // ChartOptions is a bit mask, bit i for entry i: a value of 5 (binary 101) checks
            // entries 0 and 2.
            a->setChecked((box.Menu.ChartOptions >> i) & 1);
            QObject::connect(a, &QAction::triggered, &menu, [&boxes, b = &box, live, i] {
                if (live()) boxes.ToggleChartOption(*b, i);
            });
        }
        return true;
    }
    case miSettings: {
        QMenu* sub = menu.addMenu(QStringLiteral("Settings"));
        QAction* legend = sub->addAction(Caption(SettingsCaptions[0]));
        QAction* axes = sub->addAction(Caption(SettingsCaptions[1]));
        // parent, widget and live are copied into the handler; the box list and the box are held
        // by reference.
        QObject::connect(legend, &QAction::triggered, &menu, [=, &boxes, &box] {
            if (live()) OpenChartLegend(parent, boxes, box, widget);
        });
        QObject::connect(axes, &QAction::triggered, &menu, [=, &boxes, &box] {
            if (live()) OpenChartAxes(parent, boxes, box);
        });
        return true;
    }
    case miChartZoom: {
        menu.addSeparator();
        QAction* zoom = menu.addAction(QStringLiteral("Chart Zoom"));
        // Zoom and print both need the box's widget, so they are greyed out without one.
        zoom->setEnabled(widget != nullptr);
        QObject::connect(zoom, &QAction::triggered, &menu, [=, &boxes, &box] {
            if (live() && widget != nullptr) ToggleChartZoom(boxes, box, *widget);
        });
        menu.addSeparator();
        return true;
    }
    case miPrint: {
        QAction* print = menu.addAction(QStringLiteral("Print"));
        print->setEnabled(widget != nullptr);
        QObject::connect(print, &QAction::triggered, &menu, [=, &box] {
            if (live() && widget != nullptr) PrintChartBox(parent, box, *widget);
        });
        return true;
    }
    default:
        return false;
    }
}

void OpenChartAxes(QWidget* parent, TBoxList& boxes, TObjBox& box) {
    TFormChAxis dialog(parent, boxes, box);
    dialog.exec();
}

void OpenChartLegend(QWidget* parent, TBoxList& boxes, TObjBox& box, TBoxWidget* widget) {
    TFormChLegend dialog(parent, boxes, box, widget != nullptr ? &widget->Chart() : nullptr);
    dialog.exec();
}

void ToggleChartZoom(TBoxList& boxes, TObjBox& box, TBoxWidget& widget) {
    TChartBox& chart = widget.Chart();
    // A zoom view already showing means this call leaves zoom and draws the box's chart again.
    if (chart.ZoomView() != nullptr) {
        chart.LeaveZoom();
        box.Zooming = false;
        boxes.DrawChart(box);
        return;
    }
    // The live chart is laid over the undocked window when one is the host, otherwise over the
    // widget on the page.
    QWidget* over = chart.ZoomHost != nullptr ? chart.ZoomHost : &widget;
    // Runs when the zoom view asks to close; it checks the box is still listed before leaving
    // zoom.
    chart.EnterZoom(box, over, [&boxes, b = &box, w = &widget] {
        if (!boxes.Contains(b)) return;
        w->Chart().LeaveZoom();
        b->Zooming = false;
        boxes.DrawChart(*b);
    });
}

void PrintChartBox(QWidget* parent, TObjBox& box, TBoxWidget& widget) {
    TChartBox& chart = widget.Chart();
    // The picture is drawn again first; if that leaves no chart, nothing is printed.
    chart.Picture(box);
    if (chart.Chart() == nullptr) return;
    PrintChart(parent, *chart.Chart(), chart.Model(), box.Reference);
}

} // namespace quorbel

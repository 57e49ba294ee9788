// Plot boxes in the main window: Insert › Plot Box. The refresh after a calculation draws
// their pictures.

#include <QAction>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QToolButton>

#include "app/MainWindow.h"
#include "app/WindowFeatures.h"
#include "app/boxes/BoxLayer.h"
#include "boxes/ObjectBoxes.h"

namespace quorbel {

namespace {

// The tool bar's plot box: a framed curve, drawn as the boxes draw their frames.
QIcon PlotBoxIcon() {
    QPixmap pm(24, 24);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(QPen(Qt::blue, 1));
    p.setBrush(Qt::white);
    p.drawRect(1, 3, 21, 17);
    QPainterPath curve(QPointF(3, 12));
    curve.cubicTo(QPointF(7, 0), QPointF(11, 0), QPointF(12, 12));
    curve.cubicTo(QPointF(13, 24), QPointF(17, 24), QPointF(21, 12));
    p.setBrush(Qt::NoBrush);
    p.drawPath(curve);
    return QIcon(pm);
}

} // namespace

void WirePlots(TMainWindow& w) {
    w.Handle(TCommandId::InsertPlotBox, [&w] {
        if (w.BoxList().InsertPlotBox() == nullptr) return;
        w.BoxLayer()->SyncAll();
    });
    // Like the result box beside it, the button says what it is in its hint.
    w.Action(TCommandId::InsertPlotBox)->setIcon(PlotBoxIcon());
    if (auto* b = w.findChild<QToolButton*>(QStringLiteral("ToolPlotBox"))) {
        b->setToolButtonStyle(Qt::ToolButtonIconOnly);
        b->setToolTip(w.Action(TCommandId::InsertPlotBox)->text());
    }
    w.EnableFeature(TFeature::PlotBoxes);
}

} // namespace quorbel

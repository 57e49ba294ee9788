// Chart boxes in the main window: Insert › Chart Box. The refresh after a calculation draws
// their charts.

#include "app/MainWindow.h"
#include "app/WindowFeatures.h"
#include "app/boxes/BoxLayer.h"
#include "boxes/ObjectBoxes.h"

namespace quorbel {

void WireCharts(TMainWindow& w) {
    w.Handle(TCommandId::InsertChartBox, [&w] {
        if (w.BoxList().InsertChartBox() == nullptr) return;
        w.BoxLayer()->SyncAll();
    });
    w.EnableFeature(TFeature::ChartBoxes);
}

} // namespace quorbel

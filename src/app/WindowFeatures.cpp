/*
 * Runs each feature's wiring on the main window in a fixed order; WireDebugger wraps the session's
 * existing finish handler, so its place in the order matters.
 */
#include "app/WindowFeatures.h"

namespace quorbel {

void WireFeatures(TMainWindow& window) {
    WireBoxes(window);
    WireEditorFontSize(window);
    WireHelp(window);
    WirePlots(window);
    WireCharts(window);
    WirePrinting(window);
    WireModules(window);
    WirePhp(window);
    WireConnections(window);
    WireDebugger(window);
    WirePanel(window);
    (void)window;
}

} // namespace quorbel

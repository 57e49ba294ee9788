#include "app/WindowFeatures.h"

namespace quorbel {

void WireFeatures(TMainWindow& window) {
    WireHelp(window);
    (void)window;
}

} // namespace quorbel

#include "app/WindowFeatures.h"

namespace quorbel {

void WireFeatures(TMainWindow& window) {
    (void)window;
}

} // namespace quorbel

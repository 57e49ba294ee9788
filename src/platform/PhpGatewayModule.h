#pragma once
// The PHP gateway as a module (quorbel-php), for a program that does not link Qt: the module
// brings the gateway, the settings store with the user's "PHP" connection, and the Qt
// application object they need. Qt-free.

#include <functional>
#include <string>

#include "documents/SettingsStore.h"
#include "pages/PhpCall.h"

namespace quorbel {

struct TPhpGatewayModule {
    static constexpr int CurrentVersion = 1;
    int Version = CurrentVersion;
    // On the program's main thread, once: the gateway, whose messages go to message. Its
    // calls other than Post must come on that thread too.
    IPhpGateway* (*Open)(std::function<void(const std::string& text)> message) = nullptr;
    // The user's settings, where the "PHP" connection is stored; after Open.
    ISettingsStore* (*Settings)() = nullptr;
    // On the main thread at program end: the server started is stopped, the scripts written
    // are deleted, and what Open made goes.
    void (*Close)() = nullptr;
};

// The name of the module's entry point, an extern "C" function that returns its table.
constexpr const char* PhpGatewayEntry = "QuorbelPhpGateway";

} // namespace quorbel

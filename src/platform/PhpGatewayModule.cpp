// The quorbel-php module: the PHP gateway on Qt for quorbel-calc, which links no Qt itself.

#include "platform/PhpGatewayModule.h"

#include <QCoreApplication>

#include <memory>

#include "platform/PhpServer.h"
#include "platform/SettingsStore.h"

namespace quorbel {
namespace {

// What the module owns, kept in one function-local static that Open, Settings and Close share.
struct TOpened {
    std::unique_ptr<QCoreApplication> App;
    std::unique_ptr<TQtSettingsStore> Store;
    std::unique_ptr<TPhpGateway> Gateway;
};

TOpened& Opened() {
    static TOpened opened;
    return opened;
}

IPhpGateway* Open(std::function<void(const std::string& text)> message) {
    TOpened& o = Opened();
    // A QCoreApplication is made only when the host program has none. argc and argv are static
    // because Qt keeps references to them for the application's whole life.
    if (!QCoreApplication::instance()) {
        static int argc = 1;
        static char name[] = "quorbel-calc";
        static char* argv[] = {name, nullptr};
        o.App = std::make_unique<QCoreApplication>(argc, argv);
    }
    o.Store = std::make_unique<TQtSettingsStore>();
    o.Gateway = std::make_unique<TPhpGateway>(o.Store.get());
    o.Gateway->Message = std::move(message);
    return o.Gateway.get();
}

ISettingsStore* Settings() {
    return Opened().Store.get();
}

// Ends in the reverse order of Open: first the gateway, which uses the store, then the application
// object.
void Close() {
    TOpened& o = Opened();
    o.Gateway.reset();
    o.Store.reset();
    o.App.reset();
}

const TPhpGatewayModule Functions{TPhpGatewayModule::CurrentVersion, &Open, &Settings, &Close};

} // namespace
} // namespace quorbel

// The loader calls this and checks the table's Version before using any function.
extern "C" Q_DECL_EXPORT const quorbel::TPhpGatewayModule* QuorbelPhpGateway() {
    return &quorbel::Functions;
}

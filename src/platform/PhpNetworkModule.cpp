/*
 * Loads the network module once. Load looks up the entry point in libquorbel-net.so, calls it for
 * the function table, and refuses a null table or one of another version. PhpNetwork keeps that
 * outcome in a function-local static, so every later call from any thread gets the same table or
 * the same problem.
 */
#include "platform/Modules.h"
#include "platform/PhpNetwork.h"

namespace quorbel {

namespace {

struct TLoaded {
    const TPhpNetwork* Network = nullptr;
    std::string Problem;
};

TLoaded Load() {
    TLoaded loaded;
    using TEntry = const TPhpNetwork* (*)();
    const auto entry = reinterpret_cast<TEntry>(
        ModuleEntry("libquorbel-net.so", PhpNetworkEntry, "network", loaded.Problem));
    if (entry == nullptr) return loaded;
    loaded.Network = entry();
    if (loaded.Network == nullptr || loaded.Network->Version != TPhpNetwork::CurrentVersion) {
        loaded.Network = nullptr;
        loaded.Problem = "the network module is of another version of this program";
    }
    return loaded;
}

} // namespace

const TPhpNetwork* PhpNetwork(std::string& problem) {
    static const TLoaded loaded = Load();
    if (loaded.Network == nullptr) problem = loaded.Problem;
    return loaded.Network;
}

} // namespace quorbel

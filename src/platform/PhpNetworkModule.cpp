#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <vector>

#include "platform/PhpNetwork.h"

namespace quorbel {

namespace {

constexpr const char* ModuleFile = "libquorbel-net.so";

std::string ExecutableFolder() {
    char path[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return {};
    const std::string exe(path, size_t(n));
    return exe.substr(0, exe.rfind('/'));
}

// Where the module may stand: where the installation puts it beside the programs, and in the
// build folder for a program that still stands there (an installed program never looks into
// a build folder).
std::vector<std::string> ModulePlaces() {
    const std::string folder = ExecutableFolder();
    std::vector<std::string> places{folder + "/" QUORBEL_MODULE_FROM_PROGRAMS "/" + ModuleFile};
    const std::string build = QUORBEL_BUILD_FOLDER;
    if (folder == build || folder.starts_with(build + "/"))
        places.push_back(std::string(QUORBEL_MODULE_BUILD_FOLDER "/") + ModuleFile);
    return places;
}

struct TLoaded {
    const TPhpNetwork* Network = nullptr;
    std::string Problem;
};

TLoaded Load() {
    const std::vector<std::string> places = ModulePlaces();
    for (const std::string& place : places) {
        if (::access(place.c_str(), F_OK) != 0) continue;
        void* module = ::dlopen(place.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (module == nullptr)
            return {nullptr, std::string("cannot load the network module: ") + ::dlerror()};
        using TEntry = const TPhpNetwork* (*)();
        const auto entry = reinterpret_cast<TEntry>(::dlsym(module, PhpNetworkEntry));
        const TPhpNetwork* network = entry != nullptr ? entry() : nullptr;
        if (network == nullptr || network->Version != TPhpNetwork::CurrentVersion) {
            ::dlclose(module);
            return {nullptr, place + " is not the network module of this program"};
        }
        return {network, {}};
    }
    std::string problem = "the network module is missing (looked for";
    for (size_t i = 0; i < places.size(); ++i)
        problem += (i == 0 ? " " : " and ") + places[i];
    return {nullptr, problem + ")"};
}

} // namespace

const TPhpNetwork* PhpNetwork(std::string& problem) {
    static const TLoaded loaded = Load();
    if (loaded.Network == nullptr) problem = loaded.Problem;
    return loaded.Network;
}

} // namespace quorbel

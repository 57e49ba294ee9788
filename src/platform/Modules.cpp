#include "platform/Modules.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <vector>

namespace quorbel {

namespace {

std::string ExecutableFolder() {
    char path[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return {};
    const std::string exe(path, size_t(n));
    return exe.substr(0, exe.rfind('/'));
}

// Where a module may stand: where the installation puts it beside the programs, and in the
// build folder for a program that still stands there (an installed program never looks into
// a build folder).
std::vector<std::string> ModulePlaces(const std::string& file) {
    const std::string folder = ExecutableFolder();
    std::vector<std::string> places{folder + "/" QUORBEL_MODULE_FROM_PROGRAMS "/" + file};
    const std::string build = QUORBEL_BUILD_FOLDER;
    if (folder == build || folder.starts_with(build + "/"))
        places.push_back(std::string(QUORBEL_MODULE_BUILD_FOLDER "/") + file);
    return places;
}

} // namespace

void* ModuleEntry(const std::string& file, const char* entry, const std::string& what,
                  std::string& problem) {
    const std::vector<std::string> places = ModulePlaces(file);
    for (const std::string& place : places) {
        if (::access(place.c_str(), F_OK) != 0) continue;
        void* module = ::dlopen(place.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (module == nullptr) {
            problem = "cannot load the " + what + " module: " + ::dlerror();
            return nullptr;
        }
        if (void* function = ::dlsym(module, entry)) return function;
        ::dlclose(module);
        problem = place + " is not the " + what + " module of this program";
        return nullptr;
    }
    problem = "the " + what + " module is missing (looked for";
    for (size_t i = 0; i < places.size(); ++i)
        problem += (i == 0 ? " " : " and ") + places[i];
    problem += ")";
    return nullptr;
}

} // namespace quorbel

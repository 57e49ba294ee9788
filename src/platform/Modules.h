#pragma once
// The program's modules: shared objects loaded at their first use, found where the
// installation puts them (lib/quorbel beside the programs' folder) or, for a program that
// still stands in the build folder, in the build folder. Qt-free.

#include <string>

namespace quorbel {

// The module's entry point: the function of that name, loaded with the module and kept for
// the life of the program. Null with the reason in problem when the module is missing or
// cannot be loaded (what names the module in the reason: "network", "PHP").
void* ModuleEntry(const std::string& file, const char* entry, const std::string& what,
                  std::string& problem);

} // namespace quorbel

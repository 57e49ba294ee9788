# The settings table and the settings file, a module of its own beside the worksheet file.
# The path is joined without a slash so that the file survives a clang-format run over the folder.
cmake_path(APPEND CMAKE_CURRENT_LIST_DIR Preferences.cpp OUTPUT_VARIABLE quorbel_prefs_source)
quorbel_core_module(prefs SOURCES ${quorbel_prefs_source} DEPENDS worksheet calc)

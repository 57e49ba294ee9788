# Helpers shared by the subsystem folders.

# quorbel_core_module(<subsystem> SOURCES ... [DEPENDS <subsystem> ...])
# One static library per core subsystem: quorbel_core_<subsystem>. Core links the
# standard library and zlib only, so a Qt include here fails to compile.
function(quorbel_core_module name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
    set(target quorbel_core_${name})
    add_library(${target} STATIC ${ARG_SOURCES})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src/core)
    target_link_libraries(${target} PUBLIC ZLIB::ZLIB)
    foreach(dep IN LISTS ARG_DEPENDS)
        target_link_libraries(${target} PUBLIC quorbel_core_${dep})
    endforeach()
    set_property(GLOBAL APPEND PROPERTY QUORBEL_CORE_MODULES ${target})
endfunction()

# quorbel_test(<name> SOURCES ... LIBS ...)
# A GoogleTest executable registered with CTest, test by test.
function(quorbel_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main)
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
    target_compile_definitions(${name} PRIVATE
        QUORBEL_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data")
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
        PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()

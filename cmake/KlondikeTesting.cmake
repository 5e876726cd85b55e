# klondike_add_test(<name> SOURCES <files...> [LIBS <targets...>] [OWN_MAIN] [TIMEOUT <s>])
#
# Builds one GoogleTest executable and registers each of its tests with CTest. The label is
# the folder under tests/ that holds the calling CMakeLists.txt (engine, game, store, ui, app,
# platform, ads, dispatch, desktop, sdk, solver), so `ctest -L engine` runs the engine's tests alone.
# OWN_MAIN: the test brings its own main() (for example to start one JVM per process).
# TIMEOUT: seconds before CTest fails a test as hung (default 120, room for a sanitizer build on
# two cores).
find_package(GTest REQUIRED)
include(GoogleTest)

function(klondike_add_test name)
    cmake_parse_arguments(ARG "OWN_MAIN" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 120)
    endif()
    file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
    string(REGEX REPLACE "/.*" "" label "${rel}")
    add_executable(${name} ${ARG_SOURCES})
    # Tests include their fixtures as "tests/..."; klondike::test_support brings that root.
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} klondike::test_support GTest::gtest GTest::gmock)
    if(NOT ARG_OWN_MAIN)
        target_link_libraries(${name} PRIVATE GTest::gtest_main)
    endif()
    klondike_warnings(${name})
    gtest_discover_tests(${name}
        DISCOVERY_MODE PRE_TEST
        NO_PRETTY_VALUES
        DISCOVERY_TIMEOUT 60
        PROPERTIES
            LABELS ${label}
            TIMEOUT ${ARG_TIMEOUT}
            ENVIRONMENT "KLONDIKE_RESOURCE_DIR=${KLONDIKE_RESOURCE_DIR}")
endfunction()

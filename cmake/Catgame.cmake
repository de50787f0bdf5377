# Shared build settings: warnings, sanitizers and the test helper.

function(catgame_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wno-unused-parameter)
    if(CATGAME_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
    # GCC's flow analysis misfires inside the standard library under ASan.
    if(CATGAME_SANITIZE AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        target_compile_options(${target} PRIVATE -Wno-maybe-uninitialized)
    endif()
endfunction()

# What nearly every source includes: parsed once per build instead of once per
# source. The engine headers change rarely; editing one rebuilds everything, as
# it would anyway.
set(CATGAME_PCH_HEADERS
    <algorithm> <cmath> <cstdint> <functional> <map> <memory> <optional> <string>
    <string_view> <unordered_map> <utility> <vector>
    <engine/Object.h> <engine/Action.h> <engine/Scene.h>)

# catgame_pch(<target> [HOST] [TESTS])
# HOST builds the header for the others; the rest reuse it (same flags). TESTS
# picks the tests' header, which adds gtest.
function(catgame_pch target)
    cmake_parse_arguments(ARG "HOST;TESTS" "" "" ${ARGN})
    if(NOT CATGAME_PCH OR CATGAME_CLANG_TIDY)
        return()
    endif()
    if(ARG_TESTS)
        set(host_property CATGAME_TEST_PCH_HOST)
        set(headers ${CATGAME_PCH_HEADERS} <gtest/gtest.h>)
    else()
        set(host_property CATGAME_PCH_HOST)
        set(headers ${CATGAME_PCH_HEADERS})
    endif()
    get_property(host GLOBAL PROPERTY ${host_property})
    if(ARG_HOST OR NOT host)
        target_precompile_headers(${target} PRIVATE ${headers})
        set_property(GLOBAL PROPERTY ${host_property} ${target})
    else()
        target_precompile_headers(${target} REUSE_FROM ${host})
    endif()
    # GCC 12 loses libstdc++'s own diagnostic pragmas in a precompiled header
    # and then reports std::string's copies as out of bounds or overflowing
    # (fixed in GCC 13).
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
        target_compile_options(${target} PRIVATE -Wno-array-bounds -Wno-stringop-overflow)
    endif()
endfunction()

# catgame_add_test(<name> SOURCES ... [LIBS ...] [TIMEOUT s])
# One executable per subsystem, registered with CTest.
function(catgame_add_test name)
    cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 300)
    endif()
    add_executable(${name} ${ARG_SOURCES})
    catgame_warnings(${name})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    # The code under test keeps the libraries' -O2; the tests' own code gains
    # nothing from it and costs a fifth more to compile.
    target_compile_options(${name} PRIVATE $<$<CONFIG:RelWithDebInfo>:-O1>)
    catgame_pch(${name} TESTS)
    add_test(NAME ${name} COMMAND ${name})
    set(env "SDL_AUDIODRIVER=dummy;SDL_VIDEODRIVER=dummy")
    if(CATGAME_SANITIZE)
        # fontconfig keeps what it matched (text in SVG art) until the process ends.
        list(APPEND env "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp")
    endif()
    set_tests_properties(${name} PROPERTIES TIMEOUT ${ARG_TIMEOUT} ENVIRONMENT "${env}")
endfunction()

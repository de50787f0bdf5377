# The web build (emcmake cmake): the same game and platform sources compiled to
# WebAssembly with Debian's emscripten, linked against the libraries that
# scripts/setup-web.sh builds from Debian's source packages into
# CATGAME_WEB_DEPS. The content generators are not cross-built: their output
# comes from a native build (CATGAME_HOST_GENERATED_DIR), the same files.

set(CATGAME_WEB_DEPS "" CACHE PATH "Prefix of the libraries built for WebAssembly (scripts/setup-web.sh --prefix)")
set(CATGAME_HOST_GENERATED_DIR "" CACHE PATH "A native build's generated/ folder (demo content, sound effects)")
if(NOT CATGAME_WEB_DEPS OR NOT EXISTS "${CATGAME_WEB_DEPS}/VERSIONS")
    message(FATAL_ERROR "CATGAME_WEB_DEPS must name the prefix scripts/setup-web.sh prints")
endif()
if(NOT CATGAME_HOST_GENERATED_DIR)
    message(FATAL_ERROR "CATGAME_HOST_GENERATED_DIR must name a native build's generated/ folder")
endif()
list(APPEND CMAKE_PREFIX_PATH "${CATGAME_WEB_DEPS}")
list(APPEND CMAKE_FIND_ROOT_PATH "${CATGAME_WEB_DEPS}")
set(ENV{PKG_CONFIG_LIBDIR} "${CATGAME_WEB_DEPS}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")

# A JSON parse error is thrown and caught; without this it ends the program.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
# libc++ 13 gaps: <coroutine> from the compat folder, the rest force-included.
set(CATGAME_WEB_COMPAT_DIR ${PROJECT_SOURCE_DIR}/src/platform/backend/web/compat)
include_directories(BEFORE SYSTEM ${CATGAME_WEB_COMPAT_DIR})
add_compile_options("SHELL:-include ${CATGAME_WEB_COMPAT_DIR}/WebCompat.h")
# Its coroutines live in std::experimental, which clang 14 reports.
add_compile_options(-Wno-deprecated-experimental-coroutine)
# Debian's emscripten optimiser finds acorn only through NODE_PATH, also when
# the build is started by hand.
set_property(GLOBAL PROPERTY RULE_LAUNCH_LINK "${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs")

# The static SDL libraries under the names the desktop build links.
macro(catgame_web_find_sdl)
    # emscripten's sysroot has an SDL2 package of its own that asks for the port.
    set(SDL2_DIR "${CATGAME_WEB_DEPS}/lib/cmake/SDL2" CACHE PATH "" FORCE)
    find_package(SDL2 CONFIG REQUIRED)
    find_package(SDL2_ttf CONFIG REQUIRED)
    # Its package asks for libjpeg and libpng even when stb (built in) reads them.
    foreach(dep JPEG PNG)
        if(NOT TARGET ${dep}::${dep})
            add_library(${dep}::${dep} INTERFACE IMPORTED)
        endif()
    endforeach()
    find_package(SDL2_image CONFIG REQUIRED)
    foreach(lib SDL2_ttf SDL2_image)
        if(NOT TARGET ${lib}::${lib})
            add_library(${lib}::${lib} ALIAS ${lib}::${lib}-static)
        endif()
    endforeach()
endmacro()

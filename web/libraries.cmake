# The web build's libraries: built for WebAssembly by scripts/web-deps.sh into
# its cache (PZ_WEB_PREFIX), under the same target names the desktop build
# gets from pkg-config and CMake, so the rest of the build is the same.
set(PZ_WEB_PREFIX "$ENV{HOME}/.cache/pizzaiolo-web/prefix" CACHE PATH "Libraries built by scripts/web-deps.sh")
set(PZ_TESTS OFF CACHE BOOL "" FORCE)
set(PZ_BENCH OFF CACHE BOOL "" FORCE)

# libc++ 13 of emscripten 3.1.6 lacks parts of C++20: every source sees the stand-ins first.
add_compile_options("SHELL:-include ${CMAKE_SOURCE_DIR}/src/platform/compat.h" -fexceptions)
# Those coroutines are the experimental ones, which its clang calls deprecated
# at every routine: the one way there is here, so not worth a warning.
add_compile_options(-Wno-deprecated-experimental-coroutine)
add_link_options(-fexceptions)

foreach(lib SDL2 SDL2_image SDL2_ttf freetype SDL2_mixer box2d)
  if(NOT EXISTS "${PZ_WEB_PREFIX}/lib/lib${lib}.a")
    message(FATAL_ERROR "${PZ_WEB_PREFIX}/lib/lib${lib}.a is missing: run scripts/web-deps.sh first")
  endif()
endforeach()

add_library(PkgConfig::SDL2 INTERFACE IMPORTED)
target_include_directories(PkgConfig::SDL2 INTERFACE "${PZ_WEB_PREFIX}/include/SDL2" "${PZ_WEB_PREFIX}/include")
target_link_libraries(PkgConfig::SDL2 INTERFACE "${PZ_WEB_PREFIX}/lib/libSDL2_image.a"
  "${PZ_WEB_PREFIX}/lib/libSDL2_ttf.a" "${PZ_WEB_PREFIX}/lib/libfreetype.a" "${PZ_WEB_PREFIX}/lib/libSDL2.a")
# Linked in: a page has no loader to put SDL_mixer off to.
add_library(pz_mixer_headers INTERFACE)
target_link_libraries(pz_mixer_headers INTERFACE "${PZ_WEB_PREFIX}/lib/libSDL2_mixer.a")
add_library(box2d::box2d INTERFACE IMPORTED)
target_include_directories(box2d::box2d INTERFACE "${PZ_WEB_PREFIX}/include")
target_link_libraries(box2d::box2d INTERFACE "${PZ_WEB_PREFIX}/lib/libbox2d.a")
# nlohmann-json as Debian ships it: its headers alone, seen through a folder of
# their own so that no other host header is in reach.
if(NOT EXISTS /usr/include/nlohmann/json.hpp)
  message(FATAL_ERROR "nlohmann-json3-dev is missing")
endif()
file(MAKE_DIRECTORY "${CMAKE_BINARY_DIR}/web-include")
file(CREATE_LINK /usr/include/nlohmann "${CMAKE_BINARY_DIR}/web-include/nlohmann" SYMBOLIC)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json INTERFACE "${CMAKE_BINARY_DIR}/web-include")

# Debian's emscripten runs its JavaScript tools (acorn) with the node on PATH,
# which may not look where Debian keeps node modules.
set_property(GLOBAL PROPERTY RULE_LAUNCH_LINK "env NODE_PATH=/usr/share/nodejs")

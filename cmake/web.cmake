# The browser build (configure preset "web": emscripten's toolchain, build-web/). Its libraries are
# our own builds of Debian's sources for emscripten, made by scripts/web-deps into a cache
# (build-web/deps/), found there rather than through pkg-config. For now this configures the
# libraries and a check that they link; the engine and the game follow once their browser halves
# exist.
set(SC_WEB_DEPS "${PROJECT_SOURCE_DIR}/build-web/deps" CACHE PATH
    "The browser build's libraries, as scripts/web-deps leaves them")
set(SC_WEB_PREFIX "${SC_WEB_DEPS}/prefix")
foreach(lib zlib freetype sdl2 sdl2_ttf)
  if(NOT EXISTS "${SC_WEB_DEPS}/stamps/${lib}")
    message(FATAL_ERROR "${lib} for the browser build is not in ${SC_WEB_DEPS}; build the libraries with: scripts/web-deps")
  endif()
endforeach()
if(DEFINED ENV{EM_CACHE})
  message(WARNING "EM_CACHE is set ($ENV{EM_CACHE}): Debian's emscripten keeps its libraries in a frozen cache of its own, and fails with another")
endif()

# emscripten's toolchain looks for libraries under its own root only; ours is one more root.
list(PREPEND CMAKE_FIND_ROOT_PATH "${SC_WEB_PREFIX}")
find_package(ZLIB REQUIRED)
find_package(SDL2 CONFIG REQUIRED)
find_package(SDL2_ttf CONFIG REQUIRED)

# The libraries the engine will link in the browser: SDL (window, events, WebGL 2 context, Web
# Audio), SDL_ttf over freetype (fonts from files in the art), zlib. No libepoxy, no fontconfig.
add_library(engine3d_web_deps INTERFACE)
target_link_libraries(engine3d_web_deps INTERFACE SDL2::SDL2-static SDL2_ttf::SDL2_ttf-static ZLIB::ZLIB)

# The check that every library is found, compiles and links for the browser (and runs under node).
add_executable(web_deps_check cmake/web_deps_check.cpp)
target_link_libraries(web_deps_check PRIVATE engine3d_web_deps)
set_target_properties(web_deps_check PROPERTIES SUFFIX ".js")

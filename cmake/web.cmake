# SPDX-License-Identifier: Zlib
# The browser build (configure preset "web": emscripten's toolchain, build-web/). Its libraries are
# our own builds of Debian's sources for emscripten, made by scripts/web-deps into a cache
# (build-web/deps/), found there rather than through pkg-config. It builds engine3d and the game for
# the page, and lays out a static folder that any web server can host as it is:
#
#   build-web/index.html, page.js, page.css    the page (web/), our own
#   build-web/starcorridor.js, .wasm, .data    the program and its art (preloaded into /game, the
#                                               fonts into /fonts)
#   build-web/replaycheck.*                    the kept games played headless, for the tests
#
# The art is written by the desktop's own assetgen, built for this machine in build-web/host/.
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

# The libraries the engine links in the browser: SDL (window, events, WebGL 2 context, Web Audio,
# pads), SDL_ttf over freetype (fonts from files in the data), zlib. No libepoxy, no fontconfig.
add_library(engine3d_web_deps INTERFACE)
target_link_libraries(engine3d_web_deps INTERFACE SDL2::SDL2-static SDL2_ttf::SDL2_ttf-static ZLIB::ZLIB)

# The check that every library is found, compiles and links for the browser (and runs under node).
add_executable(web_deps_check cmake/web_deps_check.cpp)
target_link_libraries(web_deps_check PRIVATE engine3d_web_deps)
set_target_properties(web_deps_check PROPERTIES SUFFIX ".js")

# Whole-program optimisation for the page's build: the game's many small calls into the engine (an
# entity moved, turned or found by its handle) are inlined across files, which takes about a fifth
# off the world's step in the browser, where a call costs more than on the desktop. The link takes
# longer.
add_compile_options(-flto)
add_link_options(-flto)

# ---- engine3d for the page ----
file(GLOB_RECURSE ENGINE_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/engine/src/*.cpp)
add_library(engine3d STATIC ${ENGINE_SOURCES})
target_include_directories(engine3d PUBLIC ${PROJECT_SOURCE_DIR}/engine/include PRIVATE ${PROJECT_SOURCE_DIR}/engine/src)
target_link_libraries(engine3d PUBLIC engine3d_web_deps)
# What every program on it links with: WebGL 2 only, and the page's yields (ASYNCIFY): a wait in the
# engine unwinds the program's stack to the browser and rewinds it afterwards, so that the game's
# screens stay the blocking loops they are. The stack of a wait is large (the game's screens call
# into each other), hence the room for it. No threads (they would need the host to send headers
# for SharedArrayBuffer), and the memory grows as the art loads.
set(SC_WEB_PAGE_JS ${PROJECT_SOURCE_DIR}/engine/src/platform/browser_page.js)
target_link_options(engine3d INTERFACE
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
  -sASYNCIFY -sASYNCIFY_STACK_SIZE=131072 "-sASYNCIFY_IMPORTS=[engine_page_next_frame,engine_page_sleep]"
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864 -sTOTAL_STACK=1048576
  -sEXIT_RUNTIME=1 -sFORCE_FILESYSTEM=1 -lidbfs.js
  "--js-library=${SC_WEB_PAGE_JS}")
set_property(TARGET engine3d APPEND PROPERTY INTERFACE_LINK_DEPENDS ${SC_WEB_PAGE_JS})

# ---- the game ----
file(GLOB_RECURSE GAME_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/*.cpp)
list(FILTER GAME_SOURCES EXCLUDE REGEX ".*/src/main\\.cpp$")
add_library(game STATIC ${GAME_SOURCES})
target_include_directories(game PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(game PUBLIC engine3d)
set_property(SOURCE src/program/command_line.cpp src/world/replay.cpp APPEND PROPERTY COMPILE_DEFINITIONS SC_VERSION="${SC_VERSION}")

# ---- the art, from the desktop's generator, built for this machine ----
include(ExternalProject)
set(SC_HOST_DIR ${PROJECT_BINARY_DIR}/host)
ExternalProject_Add(host_art
  SOURCE_DIR ${PROJECT_SOURCE_DIR}
  BINARY_DIR ${SC_HOST_DIR}
  CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release -DSC_TESTS=OFF -DSC_BENCH=OFF -DSC_INSTALL_ENGINE=OFF
  BUILD_COMMAND ${CMAKE_COMMAND} --build ${SC_HOST_DIR} --target assets replaycheck
  INSTALL_COMMAND ""
  BUILD_ALWAYS ON
  USES_TERMINAL_BUILD ON
  BUILD_BYPRODUCTS ${SC_HOST_DIR}/run/.assets-stamp)

# What the page's program reads: the art as the game lays it out, and the fonts with their licence.
set(SC_WEB_DATA ${PROJECT_BINARY_DIR}/data)
set(SC_WEB_FONTS_FROM /usr/share/fonts/truetype/liberation2)
set(SC_WEB_FONTS LiberationSans-Regular.ttf LiberationSans-Bold.ttf LiberationSerif-Regular.ttf LiberationSerif-Bold.ttf)
set(font_copies)
foreach(f ${SC_WEB_FONTS})
  if(NOT EXISTS ${SC_WEB_FONTS_FROM}/${f})
    message(FATAL_ERROR "${SC_WEB_FONTS_FROM}/${f} is missing; install what the browser build needs with: scripts/ensure-deps web")
  endif()
  list(APPEND font_copies COMMAND ${CMAKE_COMMAND} -E copy ${SC_WEB_FONTS_FROM}/${f} ${SC_WEB_DATA}/fonts/${f})
endforeach()
add_custom_command(OUTPUT ${SC_WEB_DATA}/.stamp
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${SC_WEB_DATA}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${SC_WEB_DATA}/game ${SC_WEB_DATA}/fonts
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${SC_HOST_DIR}/run/ships ${SC_WEB_DATA}/game/ships
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${SC_HOST_DIR}/run/images ${SC_WEB_DATA}/game/images
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${SC_HOST_DIR}/run/textures ${SC_WEB_DATA}/game/textures
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${SC_HOST_DIR}/run/sounds ${SC_WEB_DATA}/game/sounds
  COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/dist/demo.replay ${SC_WEB_DATA}/game/demo.replay
  ${font_copies}
  COMMAND ${CMAKE_COMMAND} -E copy /usr/share/doc/fonts-liberation2/copyright ${SC_WEB_DATA}/fonts/LICENSE
  COMMAND ${CMAKE_COMMAND} -E touch ${SC_WEB_DATA}/.stamp
  DEPENDS ${SC_HOST_DIR}/run/.assets-stamp ${PROJECT_SOURCE_DIR}/dist/demo.replay
  COMMENT "Laying out the browser build's data")
add_custom_target(web_data DEPENDS ${SC_WEB_DATA}/.stamp)
add_dependencies(web_data host_art)

# ---- the program and its page ----
add_executable(starcorridor src/main.cpp)
target_link_libraries(starcorridor PRIVATE game)
set_target_properties(starcorridor PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}
                      LINK_DEPENDS ${SC_WEB_DATA}/.stamp)
target_link_options(starcorridor PRIVATE -sENVIRONMENT=web "-sEXPORTED_RUNTIME_METHODS=[FS,addRunDependency,removeRunDependency]"
  "--preload-file=${SC_WEB_DATA}/game@/game" "--preload-file=${SC_WEB_DATA}/fonts@/fonts")
add_dependencies(starcorridor web_data)

set(SC_WEB_PAGE index.html page.js page.css)
set(page_copies)
foreach(f ${SC_WEB_PAGE})
  list(APPEND page_copies ${PROJECT_BINARY_DIR}/${f})
  add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/${f}
    COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/web/${f} ${PROJECT_BINARY_DIR}/${f}
    DEPENDS ${PROJECT_SOURCE_DIR}/web/${f})
endforeach()
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/icon.png ${PROJECT_BINARY_DIR}/LICENSE-fonts.txt
  COMMAND ${CMAKE_COMMAND} -E copy ${SC_HOST_DIR}/run/icons/hicolor/48x48/apps/starcorridor.png ${PROJECT_BINARY_DIR}/icon.png
  COMMAND ${CMAKE_COMMAND} -E copy /usr/share/doc/fonts-liberation2/copyright ${PROJECT_BINARY_DIR}/LICENSE-fonts.txt
  DEPENDS ${SC_HOST_DIR}/run/.assets-stamp)
add_custom_target(web_page ALL DEPENDS ${page_copies} ${PROJECT_BINARY_DIR}/icon.png ${PROJECT_BINARY_DIR}/LICENSE-fonts.txt)
add_dependencies(web_page host_art)

# ---- the kept games, played headless in the page, for the tests ----
add_executable(replaycheck tools/replaycheck/main.cpp)
target_link_libraries(replaycheck PRIVATE game)
set_target_properties(replaycheck PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}
                      LINK_DEPENDS ${SC_WEB_DATA}/.stamp)
target_link_options(replaycheck PRIVATE -sENVIRONMENT=web "-sEXPORTED_RUNTIME_METHODS=[FS]"
  "--preload-file=${SC_WEB_DATA}/game@/game" "--preload-file=${SC_WEB_DATA}/fonts@/fonts"
  "--preload-file=${PROJECT_SOURCE_DIR}/tests/replay/golden_game.replay@/kept/golden_game.replay")
add_dependencies(replaycheck web_data)
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/replaycheck.html
  COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/tools/replaycheck/replaycheck.html ${PROJECT_BINARY_DIR}/replaycheck.html
  DEPENDS ${PROJECT_SOURCE_DIR}/tools/replaycheck/replaycheck.html)
add_custom_target(replaycheck_page ALL DEPENDS ${PROJECT_BINARY_DIR}/replaycheck.html)

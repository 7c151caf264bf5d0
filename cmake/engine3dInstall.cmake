# SPDX-License-Identifier: Zlib
# Where an install puts things, and engine3d as a library other projects build on.
#
# Included from the top-level CMakeLists.txt just before its install rules (or, when only the
# engine is built, once its targets are made). It sets
#   SC_INSTALL_BINDIR, SC_INSTALL_DATADIR   the game's program and art folders, relative to the prefix
#                                           (bin, share/starcorridor; Debian's games: games,
#                                           share/games/starcorridor)
# and installs engine3d when SC_INSTALL_ENGINE is on (the default in this project's own build, off
# when it is added to another project):
#   component engine3d       lib/libengine3d.so.1 (and .so.1.0.0), the shared library
#   component engine3d_dev   include/engine3d/engine3d.h and engine3d_testing.h, lib/libengine3d.a,
#                            the lib/libengine3d.so link, lib/cmake/engine3d/ (find_package(engine3d)
#                            gives engine3d::engine3d, engine3d::engine3d_shared and
#                            engine3d::engine3d_static) and lib/pkgconfig/engine3d.pc
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(SC_INSTALL_BINDIR "bin" CACHE STRING "Folder of the game's program, relative to the install prefix")
set(SC_INSTALL_DATADIR "share/starcorridor" CACHE STRING "Folder of the game's art, relative to the install prefix")
option(SC_INSTALL_ENGINE "Install engine3d's libraries, headers, CMake package and pkg-config file" ${SC_TOP_LEVEL})

if(SC_GAME)
  # The game finds its art relative to its own file, so an installed tree can still be moved (or
  # unpacked somewhere else whole) and run.
  file(RELATIVE_PATH SC_DATA_FROM_BIN "/prefix/${SC_INSTALL_BINDIR}" "/prefix/${SC_INSTALL_DATADIR}")
  set_property(SOURCE ${PROJECT_SOURCE_DIR}/src/program/art.cpp ${PROJECT_SOURCE_DIR}/src/program/command_line.cpp
               APPEND PROPERTY COMPILE_DEFINITIONS SC_DATA_FROM_BIN="${SC_DATA_FROM_BIN}")
endif()

if(SC_INSTALL_ENGINE)
  set(ENGINE3D_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/engine3d)
  set(ENGINE3D_STAGE ${CMAKE_CURRENT_BINARY_DIR}/engine3d)
  install(TARGETS engine3d engine3d_shared engine3d_deps EXPORT engine3dTargets  # the deps: found again by the config
          ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT engine3d_dev
          LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT engine3d NAMELINK_COMPONENT engine3d_dev)
  install(FILES ${PROJECT_SOURCE_DIR}/engine/include/engine3d.h ${PROJECT_SOURCE_DIR}/engine/include/engine3d_testing.h
          DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/engine3d COMPONENT engine3d_dev)
  install(EXPORT engine3dTargets NAMESPACE engine3d:: DESTINATION ${ENGINE3D_CMAKEDIR} COMPONENT engine3d_dev)
  configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/engine3dConfig.cmake.in ${ENGINE3D_STAGE}/engine3dConfig.cmake
                                INSTALL_DESTINATION ${ENGINE3D_CMAKEDIR})
  write_basic_package_version_file(${ENGINE3D_STAGE}/engine3dConfigVersion.cmake VERSION ${SC_VERSION}
                                   COMPATIBILITY SameMajorVersion)
  install(FILES ${ENGINE3D_STAGE}/engine3dConfig.cmake ${ENGINE3D_STAGE}/engine3dConfigVersion.cmake
          DESTINATION ${ENGINE3D_CMAKEDIR} COMPONENT engine3d_dev)
  # pkg-config: plain --libs links the shared library, which brings its own dependencies; --static
  # adds what linking the static one needs (its libraries, and the C++ runtime for a C program).
  # Its prefix is found from the file's own place, so the install may go anywhere (--prefix, DESTDIR).
  file(RELATIVE_PATH ENGINE3D_PC_TO_PREFIX "/prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/prefix")
  configure_file(${PROJECT_SOURCE_DIR}/engine/engine3d.pc.in ${ENGINE3D_STAGE}/engine3d.pc @ONLY)
  install(FILES ${ENGINE3D_STAGE}/engine3d.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT engine3d_dev)
endif()

# ---- the tests of the above (label package) ----
if(SC_TESTS)
  if(SC_INSTALL_ENGINE)
    # The examples, built against this build's installed engine as a project of their own, run headless.
    add_test(NAME engine3d_examples COMMAND ${PROJECT_SOURCE_DIR}/scripts/check-examples ${PROJECT_BINARY_DIR})
    set_tests_properties(engine3d_examples PROPERTIES LABELS package TIMEOUT 600)
  endif()
  # The Debian packages from a clean copy, lintian, and the packaged game installed and played. It
  # builds a Release tree of its own, so it runs only where Debian's packaging tools are.
  find_program(SC_DPKG_BUILDPACKAGE dpkg-buildpackage)
  find_program(SC_LINTIAN lintian)
  if(SC_DPKG_BUILDPACKAGE AND SC_LINTIAN)
    add_test(NAME deb_package COMMAND ${PROJECT_SOURCE_DIR}/scripts/build-deb --check --out ${PROJECT_BINARY_DIR}/deb)
    set_tests_properties(deb_package PROPERTIES LABELS package TIMEOUT 900)
  endif()
endif()

# SPDX-License-Identifier: Zlib
# Included by both consumers after engine3d is added: only the engine was configured.
foreach(target game starcorridor assetgen meshview contactsheet test_engine bench_engine_core)
  if(TARGET ${target})
    message(FATAL_ERROR "engine3d as a part of another project configured ${target}: only the engine belongs here")
  endif()
endforeach()
foreach(target engine3d::engine3d engine3d::engine3d_shared engine3d::engine3d_static)
  if(NOT TARGET ${target})
    message(FATAL_ERROR "engine3d as a part of another project gives no ${target}")
  endif()
endforeach()

# Unicorn, the x86 engine's emulator, as the imported target PkgConfig::UNICORN. By default it
# is Unicorn 2.1.1 built from Debian's source into this build tree (scripts/build-unicorn,
# run here at configure time, which returns at once when its prefix is up to date): the
# machine's own libunicorn may be older, and Debian bookworm's 2.0.1 takes every store of the
# guest through its self-modifying-code path. -DSIGMA400_SYSTEM_UNICORN=ON links the
# machine's libunicorn instead (found through pkg-config); the engine says at run time which
# one it has.
option(SIGMA400_SYSTEM_UNICORN "Link the machine's libunicorn instead of building Unicorn 2.1.1" OFF)
find_package(PkgConfig REQUIRED)
if(NOT SIGMA400_SYSTEM_UNICORN)
  # Cached, so that the library's install rules (lib/) name the same prefix.
  set(SIGMA400_UNICORN_PREFIX ${CMAKE_BINARY_DIR}/unicorn/prefix CACHE INTERNAL
    "where scripts/build-unicorn installs Unicorn")
  execute_process(COMMAND ${CMAKE_SOURCE_DIR}/scripts/build-unicorn ${CMAKE_BINARY_DIR}
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "scripts/build-unicorn could not build Unicorn (see above); "
      "-DSIGMA400_SYSTEM_UNICORN=ON links the machine's libunicorn instead")
  endif()
  # pkg-config's library paths are cached: a build tree configured before against the
  # machine's libunicorn would otherwise keep linking it.
  unset(pkgcfg_lib_UNICORN_unicorn CACHE)
  set(saved_pkg_config_path "$ENV{PKG_CONFIG_PATH}")
  set(ENV{PKG_CONFIG_PATH} "${SIGMA400_UNICORN_PREFIX}/lib/pkgconfig")
  pkg_check_modules(UNICORN REQUIRED IMPORTED_TARGET GLOBAL unicorn=2.1.1)
  set(ENV{PKG_CONFIG_PATH} "${saved_pkg_config_path}")
  # The static library's own needs, which pkg-config names only for a static link.
  find_package(Threads REQUIRED)
  set_property(TARGET PkgConfig::UNICORN APPEND PROPERTY INTERFACE_LINK_LIBRARIES Threads::Threads m)
  message(STATUS "Unicorn ${UNICORN_VERSION}: ${SIGMA400_UNICORN_PREFIX}")
else()
  pkg_check_modules(UNICORN REQUIRED IMPORTED_TARGET GLOBAL unicorn)
  message(STATUS "Unicorn ${UNICORN_VERSION}: the machine's")
endif()

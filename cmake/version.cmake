# The project's one version. The root project, the C header's version macros
# (sigma400/version.h, generated from include/sigma400/version.h.in), the shared library's
# file name and soname, the pkg-config file, the CMake package and `sigma400 --version` all
# take theirs from here; the WebAssembly module (web/, a build of its own) includes it too.
set(SIGMA400_VERSION 1.0.0)
string(REPLACE "." ";" SIGMA400_VERSION_PARTS ${SIGMA400_VERSION})
list(GET SIGMA400_VERSION_PARTS 0 SIGMA400_VERSION_MAJOR)
list(GET SIGMA400_VERSION_PARTS 1 SIGMA400_VERSION_MINOR)
list(GET SIGMA400_VERSION_PARTS 2 SIGMA400_VERSION_PATCH)
set(SIGMA400_VERSION_TEMPLATE ${CMAKE_CURRENT_LIST_DIR}/../include/sigma400/version.h.in)

# Writes sigma400/version.h under `dir`, for an include path that also has include/.
function(sigma400_version_header dir)
  configure_file(${SIGMA400_VERSION_TEMPLATE} ${dir}/sigma400/version.h @ONLY)
endfunction()

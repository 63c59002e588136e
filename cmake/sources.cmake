# The build's source lists, named once. The root build, the 16-bit image (image/, through the
# root's lists) and the WebAssembly module (web/, a build of its own) all take them from here.
# Include with SIGMA400_ROOT set to the tree's top folder.

# The driver: freestanding C++, one folder a subsystem.
set(SIGMA400_CORE_DIRS frame display lines shapes text cursor)
set(SIGMA400_CORE_GLOBS "")
foreach(dir IN LISTS SIGMA400_CORE_DIRS)
  list(APPEND SIGMA400_CORE_GLOBS ${SIGMA400_ROOT}/src/${dir}/*.cpp)
endforeach()
file(GLOB SIGMA400_CORE_SOURCES CONFIGURE_DEPENDS ${SIGMA400_CORE_GLOBS})

# The hosted machine models.
file(GLOB SIGMA400_PLATFORM_SOURCES CONFIGURE_DEPENDS ${SIGMA400_ROOT}/src/platform/*.cpp)

# The command's parts, which the library holds too (tools/sigma400): the script reader and
# runner, the engines, the outputs. main.cpp is the command's alone.
set(SIGMA400_CLI_PARTS
  call_data commands host_check literal outputs runner script
  call_file engine_native engine_image engine_replay json_lines progress run_messages script_run script_source
  standard_streams suggest temp_files
  # Built from headers that tools/sigma400/CMakeLists.txt generates: only the command uses
  # them (the demo drawing, the slot guide's text).
  demo slot_guide
  # Need libpng, libunicorn, and processes (DOSBox).
  png_writer engine_x86 engine_dosbox)
set(SIGMA400_CLI_GENERATED_PARTS demo slot_guide)
set(SIGMA400_CLI_NATIVE_PARTS png_writer engine_x86 engine_dosbox)

# The C library's own files (lib/): its handles, the screen's colours, scripts and the API.
set(SIGMA400_API_SOURCES "")
foreach(part IN ITEMS handles screen script_api sigma400)
  list(APPEND SIGMA400_API_SOURCES ${SIGMA400_ROOT}/lib/${part}.cpp)
endforeach()

# `out` = the command's parts named in `parts`, as paths.
function(sigma400_cli_sources out)
  set(paths "")
  foreach(part IN LISTS ARGN)
    list(APPEND paths ${SIGMA400_ROOT}/tools/sigma400/${part}.cpp)
  endforeach()
  set(${out} ${paths} PARENT_SCOPE)
endfunction()

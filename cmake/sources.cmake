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

# The host layer (src/host), hosted C++ under the command, the library, the fuzzers and the
# page, one room a job (docs/architecture.md): its front door (script_run), the files it
# writes, its upper-memory map, the script language, the engines, the run, the outputs and
# the host checker.
set(SIGMA400_HOST_ROOMS files memory script engines engines/x86 engines/dosbox run outputs check
  recording)
set(SIGMA400_HOST_GLOBS ${SIGMA400_ROOT}/src/host/*.cpp)
foreach(room IN LISTS SIGMA400_HOST_ROOMS)
  list(APPEND SIGMA400_HOST_GLOBS ${SIGMA400_ROOT}/src/host/${room}/*.cpp)
endforeach()
file(GLOB SIGMA400_HOST_SOURCES CONFIGURE_DEPENDS ${SIGMA400_HOST_GLOBS})
# The DXF converter of `sigma400 dxf` (src/host/dxf), a room of its own with its own library:
# it needs libdxflib and writes script text, knowing nothing of runs.
file(GLOB SIGMA400_DXF_SOURCES CONFIGURE_DEPENDS ${SIGMA400_ROOT}/src/host/dxf/*.cpp)
# The parts that need libpng, libunicorn, libcapstone and processes (DOSBox).
set(SIGMA400_HOST_NATIVE_SOURCES
  ${SIGMA400_ROOT}/src/host/outputs/png_writer.cpp
  ${SIGMA400_ROOT}/src/host/engines/x86/engine_x86.cpp
  ${SIGMA400_ROOT}/src/host/engines/x86/x86_segment_check.cpp
  ${SIGMA400_ROOT}/src/host/engines/dosbox/engine_dosbox.cpp)

# The command's own parts (tools/sigma400), main.cpp apart.
set(SIGMA400_COMMAND_SOURCES "")
foreach(part IN ITEMS commands demo dxf_command progress slot_guide standard_streams temp_files)
  list(APPEND SIGMA400_COMMAND_SOURCES ${SIGMA400_ROOT}/tools/sigma400/${part}.cpp)
endforeach()

# The C library's own files (lib/): its handles, the screen's colours, scripts, cards and the
# API.
set(SIGMA400_API_SOURCES "")
foreach(part IN ITEMS card_api handles screen script_api sigma400)
  list(APPEND SIGMA400_API_SOURCES ${SIGMA400_ROOT}/lib/${part}.cpp)
endforeach()

# The page's configuration: the component graph built with emscripten into WebAssembly,
# the module planar16.js (web/wasm/). The main build makes it as a step (web/); alone:
#   cmake -S . -B build-web --toolchain cmake/toolchains/emscripten.cmake   (or --preset web)
#
# emscripten's own toolchain file lies beside emcc's real path: Debian's
# /usr/share/emscripten, or an emsdk's upstream/emscripten.
find_program(PLANAR16_EMCC emcc REQUIRED)
file(REAL_PATH "${PLANAR16_EMCC}" PLANAR16_EMCC_FILE)
get_filename_component(PLANAR16_EMSCRIPTEN_ROOT "${PLANAR16_EMCC_FILE}" DIRECTORY)
include(${PLANAR16_EMSCRIPTEN_ROOT}/cmake/Modules/Platform/Emscripten.cmake)

# emscripten's linker runs its JavaScript tools under node, and with a node of its own
# Debian's emscripten finds their modules (acorn, ...) only when NODE_PATH names the
# folder where Debian keeps them: for the links made while configuring and building.
set(PLANAR16_NODE_PATH "" CACHE PATH "Where node finds emscripten's JavaScript modules (default: Debian's)")
set(PLANAR16_NODE_MODULES "${PLANAR16_NODE_PATH}")
foreach(dir /usr/share/nodejs /usr/lib/nodejs)
  if(NOT PLANAR16_NODE_MODULES AND EXISTS ${dir}/acorn/package.json)
    set(PLANAR16_NODE_MODULES ${dir})
  endif()
endforeach()
if(PLANAR16_NODE_MODULES)
  set(ENV{NODE_PATH} "${PLANAR16_NODE_MODULES}")
  set_property(GLOBAL PROPERTY RULE_LAUNCH_LINK "${CMAKE_COMMAND} -E env NODE_PATH=${PLANAR16_NODE_MODULES}")
endif()

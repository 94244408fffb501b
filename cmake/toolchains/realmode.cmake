# The real-mode image's configuration: the driver and the real-mode platform of the
# component graph compiled by clang as 16-bit code for a 386 or later, with link-time
# optimisation, and linked by lld (realmode/ links planar16.elf and makes planar16.drv
# of it). The main build makes it as a step (realmode/); alone:
#   cmake -S . -B build-realmode --toolchain cmake/toolchains/realmode.cmake \
#     -DPLANAR16_IMAGE_LAYOUT=build/realmode/planar16_image_layout   (or --preset realmode)
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR i386)
set(PLANAR16_REALMODE ON)

find_program(CMAKE_C_COMPILER NAMES clang clang-14 REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES clang++ clang++-14 REQUIRED)
find_program(CMAKE_LINKER NAMES ld.lld ld.lld-14 REQUIRED)
find_program(CMAKE_AR NAMES llvm-ar llvm-ar-14 REQUIRED)
find_program(CMAKE_RANLIB NAMES llvm-ranlib llvm-ranlib-14 REQUIRED)
find_program(CMAKE_OBJCOPY NAMES llvm-objcopy llvm-objcopy-14 REQUIRED)
# Nothing links a C library: the compiler checks make archives, not programs.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

# Every object of the image (the root adds them to the configuration's targets): 16-bit
# code, freestanding, no exceptions, no run-time type information, no unwind tables, no
# static constructors' guards or destructors, the smallest code, three arguments in
# registers. No system or library header is searched (-nostdinc), so the image compiles
# only the core's own headers and a library header included by anything the image
# compiles fails the build. The image has one platform, whose classes are final:
# whole-program devirtualisation (-fwhole-program-vtables at compile time, whole-program
# visibility at the link) makes every adapter and memory call a direct one. Plain
# variables, not the cached CMAKE_CXX_FLAGS, so that a change here reaches a build
# configured before it.
set(PLANAR16_IMAGE_COMPILE_OPTIONS -m16 -march=i386 -ffreestanding -nostdinc -fno-exceptions -fno-rtti
  -fno-asynchronous-unwind-tables -fno-unwind-tables -fno-pic -fno-stack-protector
  -fno-threadsafe-statics -fno-c++-static-destructors -ffunction-sections -fdata-sections
  -Oz -mregparm=3 -flto -fwhole-program-vtables)
# The build type adds nothing: these flags are the image's whatever it is.
foreach(config DEBUG RELEASE RELWITHDEBINFO MINSIZEREL)
  set(CMAKE_CXX_FLAGS_${config} "" CACHE STRING "")
endforeach()

# lld itself links: an i386 ELF file, static, without the C library's start files, the
# whole program visible.
set(CMAKE_CXX_LINK_EXECUTABLE
  "<CMAKE_LINKER> -m elf_i386 -static -nostdlib --lto-whole-program-visibility <LINK_FLAGS> <OBJECTS> -o <TARGET> <LINK_LIBRARIES>")

# The installed package: the libraries, their headers, the runner, a CMake package
# (find_package(planar16 CONFIG) with the targets planar16::driver, planar16::pc,
# planar16::host and planar16::c) and a pkg-config file for the C interface.
#
# Install components, one per library: driver (with the package files), pc, host
# (needs pc), c, runner. Headers go under include/planar16 with the folders they have
# here, and include/ is the include directory: "planar16/entry/image.hpp",
# "planar16/pc/emulated_pc.hpp", "planar16/planar16.h".
include(CMakePackageConfigHelpers)

set(PLANAR16_INSTALL_HEADERDIR ${CMAKE_INSTALL_INCLUDEDIR}/planar16)
set(PLANAR16_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/planar16)

# Include directories name folders of this tree; the installed targets name theirs.
function(planar16_installed_includes target)
  get_target_property(dirs ${target} INTERFACE_INCLUDE_DIRECTORIES)
  if(NOT dirs)
    return()  # it has its dependencies' directories only
  endif()
  set(both "")
  foreach(dir IN LISTS dirs)
    list(APPEND both "$<BUILD_INTERFACE:${dir}>")
  endforeach()
  list(APPEND both "$<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>")
  set_property(TARGET ${target} PROPERTY INTERFACE_INCLUDE_DIRECTORIES "${both}")
endfunction()

foreach(part driver pc host)
  add_library(planar16::${part} ALIAS planar16_${part})
  planar16_installed_includes(planar16_${part})
  # Position-independent, so an emulator can link them into a plug-in or shared library;
  # without interposition the code is what the executables' default PIE would be.
  set_target_properties(planar16_${part} PROPERTIES EXPORT_NAME ${part} POSITION_INDEPENDENT_CODE ON)
  target_compile_options(planar16_${part} PRIVATE $<$<CXX_COMPILER_ID:GNU,Clang>:-fno-semantic-interposition>)
endforeach()
target_compile_features(planar16_driver PUBLIC cxx_std_20)
# The platform interfaces (headers only) come with the driver; the PC needs them too.
add_library(planar16::platform ALIAS planar16_platform)
planar16_installed_includes(planar16_platform)
set_target_properties(planar16_platform PROPERTIES EXPORT_NAME platform)

install(TARGETS planar16_platform EXPORT planar16-driver COMPONENT driver)
install(TARGETS planar16_driver EXPORT planar16-driver
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT driver)
install(DIRECTORY driver/planar16/ DESTINATION ${PLANAR16_INSTALL_HEADERDIR} COMPONENT driver
  FILES_MATCHING PATTERN "*.hpp")
install(TARGETS planar16_pc EXPORT planar16-pc
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT pc)
install(DIRECTORY pc/planar16/pc/ DESTINATION ${PLANAR16_INSTALL_HEADERDIR}/pc COMPONENT pc
  FILES_MATCHING PATTERN "*.hpp")
install(TARGETS planar16_host EXPORT planar16-host
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT host)
install(DIRECTORY host/planar16/host/ DESTINATION ${PLANAR16_INSTALL_HEADERDIR}/host COMPONENT host
  FILES_MATCHING PATTERN "*.hpp")
install(TARGETS planar16_c EXPORT planar16-c
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT c NAMELINK_COMPONENT c)
install(FILES capi/planar16/planar16.h DESTINATION ${PLANAR16_INSTALL_HEADERDIR} COMPONENT c)
install(TARGETS planar16 RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runner)

foreach(part driver pc host c)
  install(EXPORT planar16-${part} NAMESPACE planar16:: FILE planar16-${part}-targets.cmake
    DESTINATION ${PLANAR16_INSTALL_CMAKEDIR} COMPONENT ${part})
endforeach()

configure_package_config_file(cmake/planar16Config.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/planar16Config.cmake
  INSTALL_DESTINATION ${PLANAR16_INSTALL_CMAKEDIR})
# Before 1.0 a minor version may change the interfaces.
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/planar16ConfigVersion.cmake
  COMPATIBILITY SameMinorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/planar16Config.cmake ${CMAKE_CURRENT_BINARY_DIR}/planar16ConfigVersion.cmake
  DESTINATION ${PLANAR16_INSTALL_CMAKEDIR} COMPONENT driver)

# The .pc file finds the prefix from where it lies, so the package can be moved.
file(RELATIVE_PATH PLANAR16_PC_TO_PREFIX "/prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/prefix")
string(REGEX REPLACE "/$" "" PLANAR16_PC_TO_PREFIX "${PLANAR16_PC_TO_PREFIX}")
configure_file(cmake/planar16.pc.in ${CMAKE_CURRENT_BINARY_DIR}/planar16.pc @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/planar16.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT c)

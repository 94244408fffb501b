# The capturing image, planar16c.drv: planar16.drv's driver, entry and platform with
# dispatch.cpp compiled with PLANAR16_CAPTURE, which hands each call to the recorder of
# planar16/realmode/capture/, linked with the capture buffer's paragraphs. In the main
# build its path is the PLANAR16_CAPTURE_IMAGE_FILE property of the target planar16_image
# (${CMAKE_BINARY_DIR}/planar16c.drv), its ELF file's PLANAR16_CAPTURE_IMAGE_ELF.
if(PLANAR16_REALMODE)
  set(capture_paragraphs 1024)  # the buffer: 16 KB above the stack
  if(capture_paragraphs GREATER 4095)
    message(FATAL_ERROR "planar16: the capture buffer must lie within one segment")
  endif()
  file(GLOB capture_sources CONFIGURE_DEPENDS planar16/realmode/capture/*.cpp)
  planar16_real_mode_image(planar16_capture_image planar16c --defsym=__capture_paragraphs=${capture_paragraphs})
  target_sources(planar16_capture_image PRIVATE ${capture_sources})
  target_compile_definitions(planar16_capture_image PRIVATE PLANAR16_CAPTURE=1)
else()
  set(capture_image_file ${CMAKE_BINARY_DIR}/planar16c.drv)
  ExternalProject_Add_Step(planar16_image capture_image
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${image_dir}/planar16c.drv ${capture_image_file}
    DEPENDEES install
    BYPRODUCTS ${capture_image_file}
    ALWAYS ON)
  set_target_properties(planar16_image PROPERTIES PLANAR16_CAPTURE_IMAGE_FILE ${capture_image_file}
    PLANAR16_CAPTURE_IMAGE_ELF ${image_dir}/planar16c.elf)
  install(FILES ${capture_image_file} DESTINATION ${CMAKE_INSTALL_DATADIR}/planar16 COMPONENT image)
endif()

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
  add_executable(planar16_capture_image ${entry_object} ${PLANAR16_REALMODE_SOURCES} ${capture_sources})
  set_target_properties(planar16_capture_image PROPERTIES OUTPUT_NAME planar16c SUFFIX .elf
    RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR} LINK_DEPENDS ${image_script})
  target_include_directories(planar16_capture_image PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  target_compile_definitions(planar16_capture_image PRIVATE PLANAR16_CAPTURE=1)
  target_link_libraries(planar16_capture_image PRIVATE planar16_driver)
  target_link_options(planar16_capture_image PRIVATE --gc-sections --no-check-sections
    --defsym=__capture_paragraphs=${capture_paragraphs} -T ${image_script} -Map ${PROJECT_BINARY_DIR}/planar16c.map)
  add_custom_command(TARGET planar16_capture_image POST_BUILD
    COMMAND ${CMAKE_OBJCOPY} -O binary $<TARGET_FILE:planar16_capture_image> ${PROJECT_BINARY_DIR}/planar16c.drv
    COMMENT "Making the capturing image planar16c.drv"
    VERBATIM)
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

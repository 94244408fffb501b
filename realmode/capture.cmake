# The capturing image, planar16c.drv: the objects of planar16.drv with dispatch.cpp
# compiled again with PLANAR16_CAPTURE, which hands each call to the recorder of
# planar16/realmode/capture/, linked with the capture buffer's paragraphs. Its path is
# ${PLANAR16_CAPTURE_IMAGE_FILE}, also the PLANAR16_IMAGE_FILE property of the target
# planar16_capture_image.
set(capture_paragraphs 1024)  # the buffer: 16 KB above the data segment
if(capture_paragraphs GREATER 4095)
  message(FATAL_ERROR "planar16: the capture buffer must lie within one segment")
endif()

file(GLOB capture_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/planar16/realmode/capture/*.cpp)
set(capture_dispatch ${CMAKE_CURRENT_SOURCE_DIR}/planar16/realmode/dispatch.cpp)
set(capture_objects "")
foreach(source IN LISTS capture_sources capture_dispatch)
  file(RELATIVE_PATH name ${PROJECT_SOURCE_DIR} ${source})
  set(object ${CMAKE_CURRENT_BINARY_DIR}/obj-capture/${name}.o)
  get_filename_component(object_dir ${object} DIRECTORY)
  file(MAKE_DIRECTORY ${object_dir})
  add_custom_command(OUTPUT ${object}
    COMMAND ${PLANAR16_CLANGXX} ${image_flags} -DPLANAR16_CAPTURE=1 -MD -MF ${object}.d -c ${source} -o ${object}
    DEPENDS ${source}
    DEPFILE ${object}.d
    COMMENT "Compiling ${name} for the capturing image"
    VERBATIM)
  list(APPEND capture_objects ${object})
endforeach()
set(shared_objects ${image_objects})
list(REMOVE_ITEM shared_objects ${CMAKE_CURRENT_BINARY_DIR}/obj/realmode/planar16/realmode/dispatch.cpp.o)

set(PLANAR16_CAPTURE_IMAGE_FILE ${CMAKE_BINARY_DIR}/planar16c.drv)
set(PLANAR16_CAPTURE_IMAGE_FILE ${PLANAR16_CAPTURE_IMAGE_FILE} PARENT_SCOPE)
set(capture_elf ${CMAKE_CURRENT_BINARY_DIR}/planar16c.elf)
add_custom_command(OUTPUT ${PLANAR16_CAPTURE_IMAGE_FILE} ${capture_elf}
  COMMAND ${PLANAR16_LLD} ${image_link_flags} --defsym=__capture_paragraphs=${capture_paragraphs}
    -T ${image_script} -Map ${CMAKE_CURRENT_BINARY_DIR}/planar16c.map -o ${capture_elf}
    ${entry_object} ${shared_objects} ${capture_objects}
  COMMAND ${PLANAR16_OBJCOPY} -O binary ${capture_elf} ${PLANAR16_CAPTURE_IMAGE_FILE}
  DEPENDS ${entry_object} ${shared_objects} ${capture_objects} ${image_script}
  COMMENT "Linking the capturing image planar16c.drv"
  VERBATIM)
add_custom_target(planar16_capture_image ALL DEPENDS ${PLANAR16_CAPTURE_IMAGE_FILE})
set_target_properties(planar16_capture_image PROPERTIES PLANAR16_IMAGE_FILE ${PLANAR16_CAPTURE_IMAGE_FILE}
  PLANAR16_IMAGE_ELF ${capture_elf})
install(FILES ${PLANAR16_CAPTURE_IMAGE_FILE} DESTINATION ${CMAKE_INSTALL_DATADIR}/planar16 COMPONENT image)

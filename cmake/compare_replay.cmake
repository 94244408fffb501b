# Replays a call script with the runner and compares the video memory it leaves with
# a planes file, byte for byte.
#   cmake -DRUNNER=planar16 -DSCRIPT=calls -DPLANES=expected.bin -P compare_replay.cmake
foreach(var RUNNER SCRIPT PLANES)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "compare_replay.cmake needs -D${var}=...")
  endif()
endforeach()
set(replayed "${PLANES}.replayed")
execute_process(COMMAND "${RUNNER}" run "${SCRIPT}" --planes "${replayed}"
  RESULT_VARIABLE status OUTPUT_VARIABLE printed ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "planar16 run ${SCRIPT} exited with ${status}:\n${errors}")
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${PLANES}" "${replayed}" RESULT_VARIABLE differ)
if(NOT differ EQUAL 0)
  message(FATAL_ERROR "the replay of ${SCRIPT} leaves other planes than ${PLANES}")
endif()
message(STATUS "${SCRIPT} replays to the planes of ${PLANES}")

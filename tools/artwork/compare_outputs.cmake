# Runs the artwork generator into OUT_DIR (emptied first) and fails unless every
# file it makes is byte-for-byte equal to the one in RES_DIR.
# Usage: cmake -DARTWORK=<exe> -DOUT_DIR=<dir> -DRES_DIR=<dir> -P compare_outputs.cmake
foreach(var ARTWORK OUT_DIR RES_DIR)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "compare_outputs.cmake needs -D${var}=...")
  endif()
endforeach()

file(REMOVE_RECURSE "${OUT_DIR}")
file(MAKE_DIRECTORY "${OUT_DIR}")
execute_process(COMMAND "${ARTWORK}" "${OUT_DIR}" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "artwork failed: ${status}")
endif()

set(differ "")
foreach(name window.png Orvanthelix.ico)
  if(NOT EXISTS "${OUT_DIR}/${name}")
    list(APPEND differ "${name} (not generated)")
    continue()
  endif()
  execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${OUT_DIR}/${name}" "${RES_DIR}/${name}"
                  RESULT_VARIABLE same)
  if(NOT same EQUAL 0)
    list(APPEND differ "${name}")
  endif()
endforeach()
if(differ)
  list(JOIN differ ", " differ)
  message(FATAL_ERROR "generated artwork differs from ${RES_DIR}: ${differ}\n"
                      "Regenerate with: artwork ${RES_DIR}")
endif()
message(STATUS "window.png and Orvanthelix.ico match the generator's output")

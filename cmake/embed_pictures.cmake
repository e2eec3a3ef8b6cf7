# Writes a form definition with its pictures embedded: every "{@FILE}" in INPUT becomes a
# binary block holding the graphic class name "TPngImage" (length-prefixed) and the bytes
# of FILE from PICTURE_DIR, as hex lines. Run with cmake -P.
#   -DINPUT=... -DOUTPUT=... -DPICTURE_DIR=...
file(READ "${INPUT}" text)
string(REGEX MATCHALL "\\{@[^}]+\\}" markers "${text}")
foreach(marker IN LISTS markers)
  string(REGEX REPLACE "^\\{@(.*)\\}$" "\\1" name "${marker}")
  if(NOT EXISTS "${PICTURE_DIR}/${name}")
    message(FATAL_ERROR "${INPUT}: picture ${name} not found in ${PICTURE_DIR}")
  endif()
  file(READ "${PICTURE_DIR}/${name}" raw HEX)
  string(TOUPPER "0954506E67496D616765${raw}" hex)
  string(REGEX REPLACE "([0-9A-F]{64})" "\\1\n      " hex "${hex}")
  string(REGEX REPLACE "\n      $" "" hex "${hex}")
  string(REPLACE "${marker}" "{\n      ${hex}}" text "${text}")
endforeach()
file(WRITE "${OUTPUT}.tmp" "${text}")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")

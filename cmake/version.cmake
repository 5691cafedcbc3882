# Run at every build (cmake -P): writes OUTPUT from TEMPLATE with the build's version, from
# `git describe --always --dirty` in SOURCE_DIR, and the commit it names. A source tree without
# git (an exported tarball) takes the first line of its VERSION file instead, else "unknown".
# The file is rewritten only when the text changes, so an unchanged tree rebuilds nothing.
set(QL_VERSION "")
set(QL_COMMIT "")
# Only the source tree's own repository counts, not one it was unpacked inside.
execute_process(COMMAND git rev-parse --show-toplevel WORKING_DIRECTORY ${SOURCE_DIR}
                OUTPUT_VARIABLE top RESULT_VARIABLE found OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
file(REAL_PATH "${SOURCE_DIR}" source)
if(found STREQUAL "0")
  file(REAL_PATH "${top}" top)
endif()
execute_process(COMMAND git describe --always --dirty WORKING_DIRECTORY ${SOURCE_DIR}
                OUTPUT_VARIABLE QL_VERSION RESULT_VARIABLE described OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
execute_process(COMMAND git rev-parse HEAD WORKING_DIRECTORY ${SOURCE_DIR}
                OUTPUT_VARIABLE QL_COMMIT RESULT_VARIABLE parsed OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
if(NOT found STREQUAL "0" OR NOT top STREQUAL source OR NOT described STREQUAL "0" OR NOT parsed STREQUAL "0"
   OR QL_VERSION STREQUAL "")
  set(QL_VERSION "unknown")
  set(QL_COMMIT "unknown")
  if(EXISTS ${SOURCE_DIR}/VERSION)
    file(STRINGS ${SOURCE_DIR}/VERSION lines LIMIT_COUNT 1)
    if(lines)
      set(QL_VERSION "${lines}")
    endif()
  endif()
endif()
# A C string and a file name: letters, digits and . _ + ~ - only.
string(REGEX REPLACE "[^A-Za-z0-9._+~-]" "" QL_VERSION "${QL_VERSION}")
if(QL_VERSION STREQUAL "")
  set(QL_VERSION "unknown")
endif()
configure_file(${TEMPLATE} ${OUTPUT} @ONLY)

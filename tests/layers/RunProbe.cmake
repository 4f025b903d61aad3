# cmake -DBUILD_DIR=... -DTARGET=... -DHEADER=... -DEXPECTED=pass|fail -P RunProbe.cmake
# Builds one layer probe. "pass" expects it to compile; "fail" expects the compiler to stop
# because HEADER is not found (any other failure is reported as such).
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target ${TARGET}
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
string(FIND "${output}" "${HEADER}" header_at)
string(REGEX MATCH "No such file or directory|file not found" not_found "${output}")
if(EXPECTED STREQUAL "pass")
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${TARGET}: ${HEADER} should be reachable from its layer:\n${output}")
  endif()
  message(STATUS "${TARGET}: ${HEADER} compiles, as it should")
elseif(result EQUAL 0)
  message(FATAL_ERROR "${TARGET}: ${HEADER} compiled, but its layer must not reach it")
elseif(header_at EQUAL -1 OR NOT not_found)
  message(FATAL_ERROR "${TARGET}: failed, but not because ${HEADER} was not found:\n${output}")
else()
  message(STATUS "${TARGET}: ${HEADER} is not found, as it should not be")
endif()

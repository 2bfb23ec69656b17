# Run by ctest, not by the build: lists the tests of one GoogleTest program
# (again only when the program was rebuilt) and adds them to ctest.
#
# Each test suite (Suite.*) is one ctest test, run in one process: starting a
# test program costs more than most of its tests. VLM_CTEST_CASES=1 in the
# environment of ctest adds every test as a ctest test of its own instead
# (`VLM_CTEST_CASES=1 ctest -R register.PgValuation.TotalRoundsHalfToEven`).
#
# Expects VLM_TEST_EXE, VLM_TEST_PREFIX, VLM_TEST_DIR and VLM_TEST_ENV.

if(NOT EXISTS "${VLM_TEST_EXE}")
  add_test("${VLM_TEST_PREFIX}.NOT_BUILT" "${VLM_TEST_EXE}")
  return()
endif()

get_filename_component(_vlm_exe_name "${VLM_TEST_EXE}" NAME)
set(_vlm_list "${VLM_TEST_DIR}/${_vlm_exe_name}_list.txt")
if(NOT EXISTS "${_vlm_list}" OR NOT "${_vlm_list}" IS_NEWER_THAN "${VLM_TEST_EXE}")
  foreach(_vlm_env IN LISTS VLM_TEST_ENV)
    string(REGEX MATCH "^[^=]*" _vlm_key "${_vlm_env}")
    string(REGEX REPLACE "^[^=]*=" "" _vlm_value "${_vlm_env}")
    set(ENV{${_vlm_key}} "${_vlm_value}")
  endforeach()
  execute_process(
    COMMAND "${VLM_TEST_EXE}" --gtest_list_tests
    WORKING_DIRECTORY "${VLM_TEST_DIR}"
    OUTPUT_VARIABLE _vlm_out
    ERROR_VARIABLE _vlm_err
    RESULT_VARIABLE _vlm_rc
    TIMEOUT 60)
  if(NOT _vlm_rc EQUAL 0)
    message(FATAL_ERROR "${VLM_TEST_EXE} --gtest_list_tests failed (${_vlm_rc}):\n${_vlm_out}\n${_vlm_err}")
  endif()
  file(WRITE "${_vlm_list}" "${_vlm_out}")
endif()

# Suites named by the prefix of their name: Pg* need a PostgreSQL server, Db*
# an SQLite database, Gui* windows (offscreen), Render* pictures; everything
# else is a plain unit test.
function(_vlm_label suite out)
  if(suite MATCHES "^Pg")
    set(${out} pg PARENT_SCOPE)
  elseif(suite MATCHES "^Db")
    set(${out} db PARENT_SCOPE)
  elseif(suite MATCHES "^Gui")
    set(${out} gui PARENT_SCOPE)
  elseif(suite MATCHES "^Render")
    set(${out} render PARENT_SCOPE)
  else()
    set(${out} unit PARENT_SCOPE)
  endif()
endfunction()

# A run where every test was skipped (a Pg* suite without a server) counts as
# skipped; one with a failure never matches, its failures come after the list
# of skipped tests.
set(_vlm_all_skipped
    "\\[  PASSED  \\] 0 tests\\.\n\\[  SKIPPED \\] [0-9]+ tests?, listed below:\n(\\[  SKIPPED \\] [^\n]*\n)*$")

function(_vlm_add name filter suite)
  _vlm_label("${suite}" _label)
  add_test("${name}" "${VLM_TEST_EXE}" "--gtest_filter=${filter}" "--gtest_also_run_disabled_tests")
  set_tests_properties("${name}" PROPERTIES WORKING_DIRECTORY "${VLM_TEST_DIR}" LABELS "${_label}"
                                            ENVIRONMENT "${VLM_TEST_ENV}" SKIP_REGULAR_EXPRESSION "${_vlm_all_skipped}")
endfunction()

file(STRINGS "${_vlm_list}" _vlm_lines)
set(_vlm_suite "")
foreach(_line IN LISTS _vlm_lines)
  # A value shown after '#' (the parameter of a parameterised test) is no part
  # of the name.
  string(REGEX REPLACE " *#.*$" "" _line "${_line}")
  if(_line STREQUAL "" OR _line MATCHES "^Running main")
    continue()
  endif()
  if(_line MATCHES "^  ")
    string(STRIP "${_line}" _case)
    if("$ENV{VLM_CTEST_CASES}" STREQUAL "" OR "$ENV{VLM_CTEST_CASES}" STREQUAL "0")
      continue()
    endif()
    _vlm_add("${VLM_TEST_PREFIX}.${_vlm_suite}.${_case}" "${_vlm_suite}.${_case}" "${_vlm_suite}")
  else()
    string(REGEX REPLACE "\\.$" "" _vlm_suite "${_line}")
    if("$ENV{VLM_CTEST_CASES}" STREQUAL "" OR "$ENV{VLM_CTEST_CASES}" STREQUAL "0")
      _vlm_add("${VLM_TEST_PREFIX}.${_vlm_suite}" "${_vlm_suite}.*" "${_vlm_suite}")
    endif()
  endif()
endforeach()

# Each suite of a GoogleTest executable (the tests whose names share what comes before the dot) is
# one CTest test: its tests run one after another in one process, as they would when the executable
# is run by hand, instead of starting the process, its application object and for some an X server
# once per test, which took longer than most tests themselves. A failing test is named in the
# suite's output. The suites are listed when CTest starts, again whenever the executable was rebuilt.
#
# The test is named <subsystem>_<kind>:<suite> (two executables may have suites of one name). Its
# time limit grows with the suite: 300 s for the first test and 60 s for each further one.
set(TP_TEST_SUITES_SCRIPT "${CMAKE_CURRENT_LIST_DIR}/ListTestSuites.cmake")

# The share of the processors a test of a kind takes, in the half processors that ./test gives
# CTest (twice the machine's): a unit, widget or socket test keeps a processor busy (two halves);
# an OpenGL or X input test mostly waits for frames and key presses, as an acceptance case waits
# for the program it drives (measured: a third to a half of a processor), so it takes one half.
function(tp_test_processors kind out)
  if(kind MATCHES "^(gl|xinput|acceptance)$")
    set(${out} 1 PARENT_SCOPE)
  else()
    set(${out} 2 PARENT_SCOPE)
  endif()
endfunction()

function(tp_add_test_suites target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "PROPERTIES")
  # The kind is the one label; it sets the processors unless they are given.
  list(FIND arg_PROPERTIES LABELS at)
  if(at GREATER -1 AND NOT "PROCESSORS" IN_LIST arg_PROPERTIES)
    math(EXPR at "${at} + 1")
    list(GET arg_PROPERTIES ${at} kind)
    tp_test_processors(${kind} processors)
    list(APPEND arg_PROPERTIES PROCESSORS ${processors})
  endif()
  string(REGEX REPLACE "^tp_(.*)_tests$" "\\1" prefix "${target}")
  set(list_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake")
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites_include.cmake")
  get_target_property(launcher ${target} CROSSCOMPILING_EMULATOR)
  if(NOT launcher)
    set(launcher "")
  endif()
  file(GENERATE OUTPUT "${include_file}" CONTENT
"set(tp_suites_executable [==[$<TARGET_FILE:${target}>]==])
set(tp_suites_file [==[${list_file}]==])
set(tp_suites_prefix [==[${prefix}]==])
set(tp_suites_launcher [==[${launcher}]==])
set(tp_suites_directory [==[${CMAKE_CURRENT_BINARY_DIR}]==])
set(tp_suites_properties [==[${arg_PROPERTIES}]==])
include([==[${TP_TEST_SUITES_SCRIPT}]==])
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()

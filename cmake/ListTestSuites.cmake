# Run by CTest as it reads the tests (see TestSuites.cmake): lists the executable's tests when it is
# newer than the last listing and adds one test per suite that has a test to run. Suites and tests
# named DISABLED_… are left out, as GoogleTest leaves them out of a filtered run.

# A test that fails with the message, in place of the suites that could not be read.
macro(tp_failing_suites_test name message)
  add_test("${tp_suites_prefix}:${name}" /bin/sh -c "echo \"$1\"; exit 1" sh "${message}")
endmacro()

if(NOT EXISTS "${tp_suites_executable}")
  # A run of only some of the executables leaves out the others.
  tp_failing_suites_test(NOT_BUILT "Not built: ${tp_suites_executable}")
  return()
endif()
if(NOT EXISTS "${tp_suites_file}" OR "${tp_suites_executable}" IS_NEWER_THAN "${tp_suites_file}")
  execute_process(COMMAND "${tp_suites_executable}" --gtest_list_tests
      WORKING_DIRECTORY "${tp_suites_directory}"
      OUTPUT_VARIABLE listing ERROR_VARIABLE listing_errors RESULT_VARIABLE status TIMEOUT 120)
  set(tests "")
  if(NOT status EQUAL 0)
    # A test that fails, so that an executable that cannot list its tests is not passed over; the
    # listing is tried again next time.
    string(REPLACE "\n" " " listing_errors "${listing_errors}")
    file(REMOVE "${tp_suites_file}")
    tp_failing_suites_test(listing "The tests could not be listed (status ${status}): ${listing_errors}")
    return()
  else()
    # The parameters printed after '#' may hold characters that CMake's lists treat specially.
    string(REGEX REPLACE "[][;\\\\]" "_" listing "${listing}")
    string(REPLACE "\n" ";" lines "${listing}")
    set(suites "")
    set(suite "")
    foreach(line IN LISTS lines)
      if(line MATCHES "^([^ #]+)\\.")
        set(suite "${CMAKE_MATCH_1}")
        if(suite MATCHES "(^|/)DISABLED_")
          set(suite "")
        endif()
      elseif(suite AND line MATCHES "^  ([^ #]+)" AND NOT CMAKE_MATCH_1 MATCHES "^DISABLED_")
        # Named after the executable too: CTest reads every executable's list in one scope, and two
        # executables may have suites of one name (the second would otherwise be taken as counted).
        set(count "count_${tp_suites_prefix}_${suite}")
        if(NOT DEFINED ${count})
          set(${count} 0)
          list(APPEND suites "${suite}")
        endif()
        math(EXPR ${count} "${${count}} + 1")
      endif()
    endforeach()
    foreach(suite IN LISTS suites)
      set(name "${tp_suites_prefix}:${suite}")
      math(EXPR timeout "300 + 60 * (${count_${tp_suites_prefix}_${suite}} - 1)")
      if(timeout GREATER 1800)
        set(timeout 1800)
      endif()
      set(command "")
      foreach(part IN LISTS tp_suites_launcher)
        string(APPEND command " [==[${part}]==]")
      endforeach()
      string(APPEND tests "add_test([==[${name}]==]${command} [==[${tp_suites_executable}]==] [==[--gtest_filter=${suite}.*]==])\n")
      set(properties "")
      foreach(part IN LISTS tp_suites_properties)
        string(APPEND properties " [==[${part}]==]")
      endforeach()
      string(APPEND tests "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY [==[${tp_suites_directory}]==] TIMEOUT ${timeout}${properties})\n")
    endforeach()
  endif()
  file(WRITE "${tp_suites_file}" "${tests}")
endif()
include("${tp_suites_file}")

# Every header of src/ compiles on its own: the check compiles, for each header, a file that includes
# it and nothing else, without the precompiled headers or the unity batches of the program's targets,
# which would lend a header what it forgets to include. A header that does not compile alone fails
# the build.
option(TP_CHECK_HEADERS "Compile every header of src/ on its own" ON)

function(tp_check_headers_alone)
  file(GLOB_RECURSE headers RELATIVE "${CMAKE_SOURCE_DIR}/src" CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/src/*.h")
  set(sources)
  foreach(header IN LISTS headers)
    string(MAKE_C_IDENTIFIER "${header}" stem)
    set(source "${CMAKE_BINARY_DIR}/header-check/${stem}.cpp")
    set(text "#include \"${header}\"\n")
    # Written only when it changes, so that a new configuration rebuilds nothing.
    set(old "")
    if(EXISTS "${source}")
      file(READ "${source}" old)
    endif()
    if(NOT old STREQUAL text)
      file(WRITE "${source}" "${text}")
    endif()
    list(APPEND sources "${source}")
  endforeach()
  add_library(tp_header_check OBJECT ${sources})
  # The usage requirements of every subsystem (include folders, definitions, the libraries' headers).
  target_link_libraries(tp_header_check PRIVATE tp_app)
  set_target_properties(tp_header_check PROPERTIES SKIP_PRECOMPILE_HEADERS ON UNITY_BUILD OFF AUTOMOC OFF)
  target_compile_options(tp_header_check PRIVATE -O0 -g0 ${TP_WARNINGS})
endfunction()

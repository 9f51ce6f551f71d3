# Every header of src/ compiles on its own: the check compiles, for each header, a file that includes
# it and nothing else, without the precompiled headers or the unity batches of the program's targets,
# which would lend a header what it forgets to include. A header that does not compile alone fails
# the build.
#
# Parsing the standard library and Qt again for every header was nearly half of a clean build's
# time, while the project's own headers are a fraction of a percent of what each check reads. So
# the check shares one precompiled header of the standard library and Qt (the headers of those two
# that any header of src/ includes), and a header's own includes of the project are still checked
# alone. Clang does the compiling: it reads a precompiled header lazily, where GCC loads all of it
# for every file, and the check needs no object code. Warnings are the program's build's business
# (with GCC), so the check shows none.
#
# The headers of one folder are checked by one command, each still as a file of its own: one process
# (cmake/check-header-alone, through libclang) checks the folder's headers one after the other,
# sparing a clang process and an opening of the shared header per header (up to a third of a
# folder's time). A touched header makes the build check again the folders whose headers read it,
# and there only the headers that read it.
option(TP_CHECK_HEADERS "Compile every header of src/ on its own" ON)

# Writes text to path only when it changes, so that a new configuration rebuilds nothing.
function(tp_write_if_changed path text)
  set(old "")
  if(EXISTS "${path}")
    file(READ "${path}" old)
  endif()
  if(NOT old STREQUAL text)
    file(WRITE "${path}" "${text}")
  endif()
endfunction()

# The standard library's and Qt's headers that headers of src/ include. Qt's OpenGL classes stay
# out: they bring the system's GL header, which must come after epoxy's where a file uses both.
function(tp_standard_and_qt_includes headers out)
  set(names)
  foreach(header IN LISTS headers)
    file(STRINGS "${CMAKE_SOURCE_DIR}/src/${header}" lines REGEX "^#include <[A-Za-z_]+>")
    foreach(line IN LISTS lines)
      string(REGEX REPLACE "^#include <([A-Za-z_]+)>.*" "\\1" name "${line}")
      if(NOT name MATCHES "^QOpenGL")
        list(APPEND names "${name}")
      endif()
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES names)
  list(SORT names)
  set(${out} "${names}" PARENT_SCOPE)
endfunction()

function(tp_check_headers_alone)
  find_program(TP_CLANGXX NAMES clang++ clang++-14 REQUIRED)
  # libclang must be the compiler's own: a precompiled header is read only by the clang that made
  # it, and both take the same builtin headers.
  execute_process(COMMAND "${TP_CLANGXX}" -print-resource-dir OUTPUT_VARIABLE resource_dir
                  OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  set(TP_CLANG_RESOURCE_DIR "${resource_dir}" CACHE INTERNAL "clang's builtin headers")
  get_filename_component(llvm_libraries "${resource_dir}/../.." ABSOLUTE)
  find_library(TP_LIBCLANG NAMES libclang.so.1 clang PATHS "${llvm_libraries}" NO_DEFAULT_PATH
               REQUIRED)
  file(GLOB_RECURSE headers RELATIVE "${CMAKE_SOURCE_DIR}/src" CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/src/*.h")
  set(folder "${CMAKE_BINARY_DIR}/header-check")

  tp_standard_and_qt_includes("${headers}" shared)
  set(text "")
  foreach(name IN LISTS shared)
    string(APPEND text "#include <${name}>\n")
  endforeach()
  set(shared_source "${folder}/shared/standard_and_qt.cpp")
  tp_write_if_changed("${shared_source}" "${text}")

  # One file per folder of src/, a line per header; the launcher compiles each line alone.
  set(groups)
  foreach(header IN LISTS headers)
    get_filename_component(group "${header}" DIRECTORY)
    string(MAKE_C_IDENTIFIER "${group}" group)
    list(APPEND groups "${group}")
    string(APPEND "lines_${group}" "#include \"${header}\"\n")
  endforeach()
  list(REMOVE_DUPLICATES groups)
  set(sources)
  foreach(group IN LISTS groups)
    set(source "${folder}/${group}.cpp")
    tp_write_if_changed("${source}" "${lines_${group}}")
    list(APPEND sources "${source}")
  endforeach()

  # The two targets must be compiled with the same definitions and options: clang refuses a
  # precompiled header made with others. Both take every subsystem's usage requirements (include
  # folders, definitions, the libraries' headers).
  set(launcher "${CMAKE_SOURCE_DIR}/cmake/check-header-alone;${TP_CLANGXX};${TP_LIBCLANG};${resource_dir}")
  set(pch "${folder}/shared/standard_and_qt.pch")
  add_library(tp_header_check_shared OBJECT "${shared_source}")
  add_library(tp_header_check OBJECT ${sources})
  foreach(target tp_header_check_shared tp_header_check)
    target_link_libraries(${target} PRIVATE tp_app)
    set_target_properties(${target} PROPERTIES SKIP_PRECOMPILE_HEADERS ON UNITY_BUILD OFF AUTOMOC OFF)
  endforeach()
  set_target_properties(tp_header_check_shared PROPERTIES
      CXX_COMPILER_LAUNCHER "${launcher};precompile;${pch}")
  set_target_properties(tp_header_check PROPERTIES
      CXX_COMPILER_LAUNCHER "${launcher};check;${pch}")
  # Every check reads the precompiled header, so it waits for it and is made again with it. The
  # dependency names the object that stands for it (where CMake's Ninja generator puts an object of
  # a file in the build folder): a target-level dependency would not order the two targets' files.
  set(shared_object "${CMAKE_BINARY_DIR}/CMakeFiles/tp_header_check_shared.dir/header-check/shared/standard_and_qt.cpp.o")
  set_source_files_properties(${sources} PROPERTIES OBJECT_DEPENDS "${shared_object}")
  set_source_files_properties("${shared_source}" PROPERTIES
      OBJECT_DEPENDS "${CMAKE_SOURCE_DIR}/cmake/check-header-alone")
endfunction()

# One library target per subsystem folder: every .cpp below the folder belongs to it, so adding a
# file needs no edit here.
set(TP_WARNINGS -Wall -Wextra)

function(tp_subsystem name)
  cmake_parse_arguments(ARG "" "" "LINKS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.c"
       "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC "${CMAKE_SOURCE_DIR}/src")
  target_compile_options(${name} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:${TP_WARNINGS}>)
  target_compile_definitions(${name} PUBLIC
      TP_VERSION="${PROJECT_VERSION}"
      TP_SOURCE_RESOURCES="${CMAKE_SOURCE_DIR}/resources"
      QT_NO_KEYWORDS)
  target_link_libraries(${name} PUBLIC ${ARG_LINKS})
  target_precompile_headers(${name} PRIVATE
      $<$<COMPILE_LANGUAGE:CXX>:<QString$<ANGLE-R>>
      $<$<COMPILE_LANGUAGE:CXX>:<QStringList$<ANGLE-R>>
      $<$<COMPILE_LANGUAGE:CXX>:<vector$<ANGLE-R>>
      $<$<COMPILE_LANGUAGE:CXX>:<memory$<ANGLE-R>>)
endfunction()

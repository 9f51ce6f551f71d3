# One library target per subsystem folder: every .cpp below the folder belongs to it, so adding a
# file needs no edit here.
set(TP_WARNINGS -Wall -Wextra)
# ./test turns a warning in our own code into an error (scripts/build); ./run does not, so that a
# warning that only a newer compiler finds never keeps a user from the program. Third-party code
# keeps its own flags.
option(TP_WARNINGS_AS_ERRORS "Make a warning in the project's own code an error" OFF)
if(TP_WARNINGS_AS_ERRORS)
  list(APPEND TP_WARNINGS -Werror)
endif()

function(tp_subsystem name)
  cmake_parse_arguments(ARG "" "" "LINKS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.c"
       "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
  # A program's or a loaded module's entry file belongs to its own target.
  list(FILTER sources EXCLUDE REGEX "/(main|module)\\.cpp$")
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC "${CMAKE_SOURCE_DIR}/src")
  target_compile_options(${name} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:${TP_WARNINGS}>)
  target_compile_definitions(${name} PUBLIC
      TP_VERSION="${PROJECT_VERSION}"
      TP_SOURCE_RESOURCES="${CMAKE_SOURCE_DIR}/resources"
      QT_NO_KEYWORDS)
  target_link_libraries(${name} PUBLIC ${ARG_LINKS})
  set(qt Core)
  if("Qt6::Widgets" IN_LIST ARG_LINKS)
    set(qt Widgets)
  elseif("Qt6::Gui" IN_LIST ARG_LINKS)
    set(qt Gui)
  endif()
  foreach(link IN LISTS ARG_LINKS)
    if(TARGET ${link} AND link MATCHES "^tp_")
      get_target_property(linked_qt ${link} TP_QT_LEVEL)
      if(linked_qt STREQUAL "Widgets" OR (linked_qt STREQUAL "Gui" AND qt STREQUAL "Core"))
        set(qt ${linked_qt})
      endif()
    endif()
  endforeach()
  set_target_properties(${name} PROPERTIES TP_QT_LEVEL ${qt})
  # The platform stands below the model and does not see its headers.
  set(project_headers ON)
  if(name STREQUAL "tp_platform")
    set(project_headers OFF)
  endif()
  tp_precompile_headers(${name} ${qt} ${project_headers})
endfunction()

# The headers most files include, parsed once per target instead of once per file: the standard
# library, the Qt classes the target can see (Core; Gui; Widgets), and the model's log and value
# model. No OpenGL header may be among them but epoxy's, which comes first where a target uses it.
set(TP_PCH_CORE <vector> <memory> <string> <algorithm> <functional> <optional> <array> <cmath>
    <QString> <QStringList> <QByteArray> <QObject> <QDir> <QFile> <QFileInfo>)
set(TP_PCH_GUI <QImage>)
set(TP_PCH_WIDGETS <QWidget> <QLabel> <QLineEdit> <QComboBox> <QPushButton> <QVBoxLayout>
    <QHBoxLayout>)
set(TP_PCH_PROJECT "${CMAKE_SOURCE_DIR}/src/model/files/Log.h"
    "${CMAKE_SOURCE_DIR}/src/model/values/PropertyList.h")

# qt is Core, Gui or Widgets; extra names further headers (as in target_precompile_headers).
function(tp_precompile_headers target qt project_headers)
  set(headers ${TP_PCH_CORE})
  # A target that draws with OpenGL sees epoxy's header first: epoxy must come before any other GL
  # header, and with files compiled together (unity builds) a file's own includes no longer come
  # first.
  get_target_property(links ${target} LINK_LIBRARIES)
  foreach(link IN LISTS links)
    if(link STREQUAL "PkgConfig::EPOXY")
      set_target_properties(${target} PROPERTIES TP_GL ON)
    elseif(TARGET ${link} AND link MATCHES "^tp_")
      get_target_property(linked_gl ${link} TP_GL)
      if(linked_gl)
        set_target_properties(${target} PROPERTIES TP_GL ON)
      endif()
    endif()
  endforeach()
  get_target_property(gl ${target} TP_GL)
  if(gl)
    list(PREPEND headers <epoxy/gl.h>)
  endif()
  if(qt STREQUAL "Gui" OR qt STREQUAL "Widgets")
    list(APPEND headers ${TP_PCH_GUI})
  endif()
  if(qt STREQUAL "Widgets")
    list(APPEND headers ${TP_PCH_WIDGETS})
  endif()
  list(APPEND headers ${ARGN})
  if(project_headers)
    list(APPEND headers ${TP_PCH_PROJECT})
  endif()
  # C sources share the target: the headers are for C++ only.
  list(TRANSFORM headers REPLACE ">" "$<ANGLE-R>")
  list(TRANSFORM headers REPLACE "^(.+)$" "$<$<COMPILE_LANGUAGE:CXX>:\\1>")
  target_precompile_headers(${target} PRIVATE ${headers})
endfunction()

# Unity builds: each target's files are compiled eight at a time in one translation unit, which
# parses the shared headers once per batch instead of once per file (a third of the build's time).
# File-local names must therefore differ between the files of a target. Two kinds of file are
# compiled alone: one that includes the X library's own headers, as X defines macros (None, Bool,
# Status, True…) that would reach the files after it, and one that Highway compiles once per
# instruction set (it includes itself again through foreach_target.h).
option(TP_UNITY_BUILD "Compile each target's files in batches (unity build)" ON)
set(TP_UNITY_BATCH_SIZE 8 CACHE STRING "Files per batch of a unity build")

function(tp_unity_build_targets directory)
  get_property(targets DIRECTORY "${directory}" PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    get_target_property(separate ${target} TP_SEPARATE_OBJECTS)
    if(NOT type MATCHES "^(STATIC_LIBRARY|EXECUTABLE)$" OR separate)
      continue()
    endif()
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${TP_UNITY_BATCH_SIZE})
    # GCC takes a file included into a batch for a header, and warns of its classes that use one of
    # its file-local types.
    target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-Wno-subobject-linkage>)
    get_target_property(sources ${target} SOURCES)
    get_target_property(source_dir ${target} SOURCE_DIR)
    foreach(source IN LISTS sources)
      if(NOT source MATCHES "\\.(cpp|c)$")
        continue()
      endif()
      get_filename_component(path "${source}" ABSOLUTE BASE_DIR "${source_dir}")
      file(STRINGS "${path}" alone_includes REGEX "^#include (<X11/|\"hwy/foreach_target\\.h\"|<hwy/foreach_target\\.h>)")
      list(FILTER alone_includes EXCLUDE REGEX "<X11/keysym\\.h>")
      if(alone_includes)
        set_source_files_properties("${path}" TARGET_DIRECTORY ${target}
            PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
      endif()
    endforeach()
  endforeach()
  get_property(subdirectories DIRECTORY "${directory}" PROPERTY SUBDIRECTORIES)
  foreach(subdirectory IN LISTS subdirectories)
    tp_unity_build_targets("${subdirectory}")
  endforeach()
endfunction()

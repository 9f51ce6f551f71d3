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
# model. No OpenGL header may be among them: epoxy must come before any of those.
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

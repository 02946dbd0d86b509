# Precompiled headers: the standard library's and Qt's headers that most of
# the tree includes are parsed once for each target instead of once for
# each object. korvid_precompile_all() gives every C++ target of the tree
# the set its link libraries allow (Qt's widgets, GUI or core headers, and
# GoogleTest's for a test program); a source includes its own headers as
# before, so each still builds alone.
option(KORVID_PRECOMPILE_HEADERS "Precompile the standard library's and Qt's headers" ON)

set(KORVID_PCH_STD
  <algorithm> <array> <atomic> <chrono> <cmath> <cstdint> <cstring>
  <functional> <map> <memory> <mutex> <optional> <set> <string> <thread>
  <tuple> <unordered_map> <utility> <vector>)
set(KORVID_PCH_QT_CORE
  <QtCore/QByteArray> <QtCore/QCoreApplication> <QtCore/QDir>
  <QtCore/QElapsedTimer> <QtCore/QFile> <QtCore/QFileInfo> <QtCore/QObject>
  <QtCore/QPointer> <QtCore/QString> <QtCore/QStringList> <QtCore/QTimer>
  <QtCore/QUrl> <QtCore/QVariant>)
set(KORVID_PCH_QT_GUI
  <QtGui/QColor> <QtGui/QFont> <QtGui/QFontMetrics> <QtGui/QGuiApplication>
  <QtGui/QImage> <QtGui/QMouseEvent> <QtGui/QPainter> <QtGui/QPainterPath>
  <QtGui/QPixmap>)
set(KORVID_PCH_QT_WIDGETS
  <QtWidgets/QApplication> <QtWidgets/QLabel> <QtWidgets/QPushButton>
  <QtWidgets/QWidget>)
set(KORVID_PCH_GTEST <gtest/gtest.h>)

# The libraries whose headers `target` sees: the ones it links and the
# public ones of those, all the way down (a static library's private ones
# give no include folders).
function(_korvid_interface target result)
  get_property(known GLOBAL PROPERTY "_KORVID_INTERFACE_${target}" SET)
  if(NOT known)
    # Marked first, so that a cycle ends.
    set_property(GLOBAL PROPERTY "_KORVID_INTERFACE_${target}" "")
    get_target_property(interface ${target} INTERFACE_LINK_LIBRARIES)
    _korvid_closure("${interface}" closure)
    set_property(GLOBAL PROPERTY "_KORVID_INTERFACE_${target}" "${closure}")
  endif()
  get_property(closure GLOBAL PROPERTY "_KORVID_INTERFACE_${target}")
  set(${result} ${closure} PARENT_SCOPE)
endfunction()

function(_korvid_closure libraries result)
  set(closure "")
  foreach(library IN LISTS libraries)
    if(NOT library OR library MATCHES "^\\$<" OR library MATCHES "^-")
      continue()
    endif()
    list(APPEND closure ${library})
    if(TARGET ${library})
      _korvid_interface(${library} below)
      list(APPEND closure ${below})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES closure)
  set(${result} ${closure} PARENT_SCOPE)
endfunction()

# The header set a target may use: the standard library's, then Qt's core,
# GUI and widgets headers and GoogleTest's as far as its link libraries
# give it their include folders.
function(_korvid_header_set target result)
  get_target_property(direct ${target} LINK_LIBRARIES)
  _korvid_closure("${direct}" seen)
  set(set std)
  if(Qt5::Widgets IN_LIST seen)
    set(set widgets)
  elseif(Qt5::Gui IN_LIST seen)
    set(set gui)
  elseif(Qt5::Core IN_LIST seen)
    set(set core)
  endif()
  if(GTest::gtest IN_LIST seen OR GTest::GTest IN_LIST seen)
    string(APPEND set "_gtest")
  endif()
  # Options the libraries pass on (-pthread defines a macro): the shared
  # header is compiled with the same ones.
  set(options "")
  foreach(library IN LISTS seen)
    if(TARGET ${library})
      get_target_property(passed ${library} INTERFACE_COMPILE_OPTIONS)
      if(passed)
        list(APPEND options ${passed})
      endif()
    endif()
  endforeach()
  list(REMOVE_DUPLICATES options)
  list(SORT options)
  if(options)
    string(MD5 digest "${options}")
    string(SUBSTRING "${digest}" 0 8 digest)
    string(APPEND set "_${digest}")
    set_property(GLOBAL PROPERTY "_KORVID_PCH_OPTIONS_${set}" "${options}")
  endif()
  set(${result} ${set} PARENT_SCOPE)
endfunction()

# The headers of a set, as target_precompile_headers takes them (C++ only).
function(_korvid_headers set result)
  set(headers ${KORVID_PCH_STD})
  if(set MATCHES "^(core|gui|widgets)")
    list(APPEND headers ${KORVID_PCH_QT_CORE})
  endif()
  if(set MATCHES "^(gui|widgets)")
    list(APPEND headers ${KORVID_PCH_QT_GUI})
  endif()
  if(set MATCHES "^widgets")
    list(APPEND headers ${KORVID_PCH_QT_WIDGETS})
  endif()
  if(set MATCHES "_gtest(_|$)")
    list(APPEND headers ${KORVID_PCH_GTEST})
  endif()
  list(TRANSFORM headers PREPEND "$<$<COMPILE_LANGUAGE:CXX>:")
  list(TRANSFORM headers APPEND ">")
  set(${result} ${headers} PARENT_SCOPE)
endfunction()

# The target that compiles the precompiled header of a set for libraries
# (position-independent code) or programs (position-independent
# executables): one for each, shared by every target of the same flags.
function(_korvid_pch_target set kind result)
  set(name "korvid_pch_${set}_${kind}")
  if(NOT TARGET ${name})
    set(source "${CMAKE_BINARY_DIR}/korvid_pch/${name}.cpp")
    if(kind STREQUAL "program")
      file(WRITE "${source}.in" "int main() { return 0; }\n")
    else()
      file(WRITE "${source}.in" "int korvid_pch_${set}_${kind}() { return 0; }\n")
    endif()
    configure_file("${source}.in" "${source}" COPYONLY)
    if(kind STREQUAL "program")
      add_executable(${name} EXCLUDE_FROM_ALL "${source}")
    else()
      add_library(${name} OBJECT EXCLUDE_FROM_ALL "${source}")
    endif()
    set(libraries Threads::Threads)
    if(set MATCHES "^widgets")
      list(APPEND libraries Qt5::Widgets)
    elseif(set MATCHES "^gui")
      list(APPEND libraries Qt5::Gui)
    elseif(set MATCHES "^core")
      list(APPEND libraries Qt5::Core)
    endif()
    if(set MATCHES "_gtest(_|$)")
      list(APPEND libraries GTest::gtest)
    endif()
    target_link_libraries(${name} PRIVATE ${libraries})
    get_property(options GLOBAL PROPERTY "_KORVID_PCH_OPTIONS_${set}")
    if(options)
      target_compile_options(${name} PRIVATE ${options})
    endif()
    _korvid_headers(${set} headers)
    target_precompile_headers(${name} PRIVATE ${headers})
  endif()
  set(${result} ${name} PARENT_SCOPE)
endfunction()

# Whether a target compiles C++ of its own.
function(_korvid_cxx_sources target result)
  get_target_property(sources ${target} SOURCES)
  set(count 0)
  foreach(source IN LISTS sources)
    if(source MATCHES "\\.(cpp|cc|cxx)$")
      math(EXPR count "${count} + 1")
    endif()
  endforeach()
  set(${result} ${count} PARENT_SCOPE)
endfunction()

# korvid_precompile(target): the precompiled headers of one target. A
# target compiled with options of its own (other optimisation or
# sanitizers) cannot take a shared header: it precompiles its own when it
# has enough sources to gain from it.
function(korvid_precompile target)
  get_target_property(type ${target} TYPE)
  if(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$"
     OR target MATCHES "^(rcc_object_|korvid_pch_)")
    return()
  endif()
  get_target_property(skip ${target} DISABLE_PRECOMPILE_HEADERS)
  get_target_property(imported ${target} IMPORTED)
  if(skip OR imported)
    return()
  endif()
  _korvid_cxx_sources(${target} count)
  if(count EQUAL 0)
    return()
  endif()
  _korvid_header_set(${target} set)
  get_target_property(options ${target} COMPILE_OPTIONS)
  # The tree's own options, which every target and shared header has.
  get_property(everywhere DIRECTORY "${CMAKE_SOURCE_DIR}" PROPERTY COMPILE_OPTIONS)
  if(options)
    list(REMOVE_ITEM options ${KORVID_WARNINGS} ${everywhere})
  endif()
  if(options)
    if(count GREATER_EQUAL 4)
      _korvid_headers(${set} headers)
      target_precompile_headers(${target} PRIVATE ${headers})
    endif()
    return()
  endif()
  if(type STREQUAL "EXECUTABLE")
    set(kind program)
  else()
    set(kind library)
  endif()
  _korvid_pch_target(${set} ${kind} shared)
  target_precompile_headers(${target} REUSE_FROM ${shared})
endfunction()

# Every target made in `dir` and below it.
function(_korvid_targets_below dir result)
  get_property(targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    _korvid_targets_below("${subdir}" below)
    list(APPEND targets ${below})
  endforeach()
  set(${result} ${targets} PARENT_SCOPE)
endfunction()

# korvid_precompile_all(): called once at the end of the top-level
# CMakeLists.txt, when every target is made.
function(korvid_precompile_all)
  if(NOT KORVID_PRECOMPILE_HEADERS)
    return()
  endif()
  _korvid_targets_below("${CMAKE_SOURCE_DIR}" targets)
  foreach(target IN LISTS targets)
    korvid_precompile(${target})
  endforeach()
endfunction()

# Some of the libraries that pkg-config finds pass on -pthread, which
# defines a macro of the C library's headers: a precompiled header holds
# only where it is defined alike, and these libraries are imported in the
# layers' own folders, out of sight of the shared headers. Every target
# compiles with it (a no-op beside the C library's own threads).
if(KORVID_PRECOMPILE_HEADERS)
  add_compile_options(-pthread)
endif()

# ccache reuses objects built with a precompiled header only when the
# header's defines and time macros are left out of its checks (set by the
# build scripts: CCACHE_SLOPPINESS) and, with clang, when the precompiled
# file carries no time stamp.
if(KORVID_PRECOMPILE_HEADERS AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  add_compile_options("$<$<COMPILE_LANGUAGE:CXX>:SHELL:-Xclang -fno-pch-timestamp>")
endif()

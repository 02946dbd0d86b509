# Shared build settings and helpers of the project.

set(KORVID_WARNINGS -Wall -Wextra -Wno-missing-field-initializers)
# GCC 12 takes members of an inlined std::optional for maybe uninitialised
# at -O2, in code that sets them on every path. Reads of uninitialised
# memory are checked at run time, by memcheck in the optimized tests.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  list(APPEND KORVID_WARNINGS -Wno-maybe-uninitialized)
endif()

if(KORVID_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# Fuzzing: every library gets libFuzzer's coverage hooks; the fuzz targets
# link libFuzzer itself (tests/fuzz).
if(KORVID_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "KORVID_FUZZ needs clang")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# korvid_warnings(target): our own code builds with warnings on.
function(korvid_warnings target)
  get_target_property(type ${target} TYPE)
  if(NOT type STREQUAL "INTERFACE_LIBRARY")
    target_compile_options(${target} PRIVATE ${KORVID_WARNINGS})
  endif()
endfunction()

# A build whose tests run under a slow checker (valgrind) scales every
# test's time limit.
set(KORVID_TEST_TIMEOUT_SCALE 1 CACHE STRING "Factor of every test's time limit")

# The sanitizers' settings are built into each binary (cmake/sanitizer_defaults.cpp).
set(KORVID_TEST_ENV
  "QT_QPA_PLATFORM=offscreen"
)

# A test waits for what it checks without a cap of its own: the runner's
# time limit is what ends a broken one, so the limit has to hold for the
# slowest run CI may meet. korvid_test_timeout(<variable> <seconds>): a
# test's time limit in this build, for a test that stays well inside
# <seconds> in the optimized build on a busy machine (one that runs at a
# third of its speed): times KORVID_TEST_TIMEOUT_SCALE, and times
# KORVID_SANITIZER_SLOWNESS with the sanitizers, whose checks alone make
# the code about three times slower. Tests that run longer than the base
# limit declare their cost (LONG_TESTS, or a lighter form in the sanitizer
# build).
set(KORVID_SANITIZER_SLOWNESS 3)
function(korvid_test_timeout variable seconds)
  math(EXPR result "${seconds} * ${KORVID_TEST_TIMEOUT_SCALE}")
  if(KORVID_SANITIZE)
    math(EXPR result "${result} * ${KORVID_SANITIZER_SLOWNESS}")
  endif()
  set(${variable} ${result} PARENT_SCOPE)
endfunction()

# korvid_add_test(NAME <name> LABEL <layer> SOURCES ... LIBS ... [OWN_MAIN]
#                 [TIMEOUT seconds] [LONG_TESTS filter LONG_TIMEOUT seconds]
#                 [ENV VAR=value ...])
# One GoogleTest binary; every test in it is registered with CTest under
# the given label. Without OWN_MAIN it links GoogleTest's own main(). The
# tests that LONG_TESTS names (a GoogleTest filter) get LONG_TIMEOUT as
# their limit, the others TIMEOUT (120 seconds by default); both pass
# through korvid_test_timeout.
function(korvid_add_test)
  cmake_parse_arguments(T "OWN_MAIN" "NAME;LABEL;TIMEOUT;LONG_TESTS;LONG_TIMEOUT"
    "SOURCES;LIBS;ENV" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  korvid_test_timeout(T_TIMEOUT ${T_TIMEOUT})
  if(T_LONG_TESTS)
    if(NOT T_LONG_TIMEOUT)
      message(FATAL_ERROR "${T_NAME}: LONG_TESTS needs LONG_TIMEOUT")
    endif()
    korvid_test_timeout(T_LONG_TIMEOUT ${T_LONG_TIMEOUT})
  endif()
  add_executable(${T_NAME} ${T_SOURCES} "${CMAKE_SOURCE_DIR}/cmake/sanitizer_defaults.cpp")
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock Threads::Threads)
  if(NOT T_OWN_MAIN)
    target_link_libraries(${T_NAME} PRIVATE GTest::gtest_main)
  endif()
  korvid_warnings(${T_NAME})
  # The tests run through a small launcher that sets their environment
  # (the ENVIRONMENT test property does not survive test discovery as a list).
  set(launcher "${CMAKE_CURRENT_BINARY_DIR}/${T_NAME}_env.sh")
  set(script "#!/bin/sh\n")
  foreach(entry IN LISTS KORVID_TEST_ENV T_ENV)
    string(APPEND script "export '${entry}'\n")
  endforeach()
  # KORVID_TEST_WRAPPER (for example a valgrind command line) runs the tests
  # themselves, not their listing at discovery time.
  string(APPEND script
    "if [ -n \"\${KORVID_TEST_WRAPPER:-}\" ]; then\n"
    "  case \" $* \" in\n"
    "    *\" --gtest_list_tests \"*) ;;\n"
    "    *) exec \${KORVID_TEST_WRAPPER} \"$@\" ;;\n"
    "  esac\n"
    "fi\n"
    "exec \"$@\"\n")
  file(WRITE "${launcher}" "${script}")
  file(CHMOD "${launcher}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
    GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  set_target_properties(${T_NAME} PROPERTIES CROSSCOMPILING_EMULATOR "${launcher}")
  if(T_LONG_TESTS)
    gtest_discover_tests(${T_NAME}
      DISCOVERY_MODE PRE_TEST
      DISCOVERY_TIMEOUT 60
      TEST_FILTER "-${T_LONG_TESTS}"
      PROPERTIES LABELS ${T_LABEL} TIMEOUT ${T_TIMEOUT})
    gtest_discover_tests(${T_NAME}
      DISCOVERY_MODE PRE_TEST
      DISCOVERY_TIMEOUT 60
      TEST_FILTER "${T_LONG_TESTS}"
      PROPERTIES LABELS ${T_LABEL} TIMEOUT ${T_LONG_TIMEOUT})
  else()
    gtest_discover_tests(${T_NAME}
      DISCOVERY_MODE PRE_TEST
      DISCOVERY_TIMEOUT 60
      PROPERTIES LABELS ${T_LABEL} TIMEOUT ${T_TIMEOUT})
  endif()
endfunction()

# korvid_add_bench(NAME <name> SOURCES ... LIBS ...): a Google Benchmark
# binary. Built by CI, never run as a timed test.
function(korvid_add_bench)
  cmake_parse_arguments(B "" "NAME" "SOURCES;LIBS" ${ARGN})
  find_package(benchmark REQUIRED)
  add_executable(${B_NAME} ${B_SOURCES} "${CMAKE_SOURCE_DIR}/cmake/sanitizer_defaults.cpp")
  target_link_libraries(${B_NAME} PRIVATE ${B_LIBS} benchmark::benchmark Threads::Threads)
  korvid_warnings(${B_NAME})
endfunction()

# korvid_subdirs(<dir>): adds every sub-folder of <dir> that has a CMakeLists.txt.
function(korvid_subdirs dir)
  file(GLOB children RELATIVE "${dir}" "${dir}/*")
  list(SORT children)
  foreach(child IN LISTS children)
    if(IS_DIRECTORY "${dir}/${child}" AND EXISTS "${dir}/${child}/CMakeLists.txt")
      add_subdirectory("${dir}/${child}")
    endif()
  endforeach()
endfunction()

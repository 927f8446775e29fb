# Helpers that keep each folder's CMakeLists.txt to a line or two.
# A folder's sources are globbed, so adding a class (one header, one source)
# needs no edit of any build file.

set(TARNEK_WARNINGS -Wall -Wextra)

if(TARNEK_SANITIZER)
  # Unoptimised, with line tables only: reports keep their stack traces, and
  # the build (which the suite waits for) takes a quarter less time than at
  # -O1; the sanitized tests run in seconds all the same.
  add_compile_options(-fsanitize=${TARNEK_SANITIZER} -fno-omit-frame-pointer -O0 -g1)
  add_link_options(-fsanitize=${TARNEK_SANITIZER})
endif()

# tarnek_library(<target> [DEPS <targets>...])
# A static library of every .cpp in the current folder. Includes are written
# from src/, e.g. #include "properties/comProperty.h".
function(tarnek_library target)
  cmake_parse_arguments(A "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${target} PUBLIC ${A_DEPS} Threads::Threads)
  target_compile_options(${target} PRIVATE ${TARNEK_WARNINGS})
endfunction()

# tarnek_test(<target> [DEPS <targets>...] [SERIAL] [LABELS <labels>...]
#             [SLOW <test patterns>...] [THREADED <sources>...])
# One GoogleTest program of every .cpp in the current test folder.
# SERIAL: its tests never run beside other SERIAL tests (fixed ports).
# SLOW: GoogleTest filter patterns (Suite.Test, * allowed) of its tests that
# wait out a real time limit; they are labelled slow, which `make check`
# leaves out.
# THREADED: the sources of the folder whose tests run threads (runs on the
# Simulator's timer thread, host updates, pauses and stops during them).
# The ThreadSanitizer run builds the program from these alone.
function(tarnek_test target)
  cmake_parse_arguments(A "SERIAL" "" "DEPS;LABELS;SLOW;THREADED" ${ARGN})
  if(A_THREADED)
    set_property(GLOBAL APPEND PROPERTY TARNEK_THREADED_TESTS ${target})
  endif()
  if(TARNEK_THREADED_TESTS_ONLY AND A_THREADED)
    list(TRANSFORM A_THREADED PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/ OUTPUT_VARIABLE sources)
  else()
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  add_executable(${target} ${sources})
  target_link_libraries(${target} PRIVATE ${A_DEPS} GTest::gtest_main GTest::gmock)
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_compile_options(${target} PRIVATE ${TARNEK_WARNINGS})
  # The code under test is optimised in its libraries; the test code itself
  # (mostly GoogleTest's assertion templates) builds faster unoptimised, and
  # the tests run as fast.
  if(NOT TARNEK_SANITIZER)
    target_compile_options(${target} PRIVATE -O0)
  endif()
  # The ThreadSanitizer run starts its programs whole, not through CTest.
  if(TARNEK_THREADED_TESTS_ONLY)
    return()
  endif()
  set(props "")
  if(A_LABELS)
    list(APPEND props LABELS "${A_LABELS}")
  endif()
  if(A_SERIAL)
    # A hung engine test would hold the claim port (and every other engine
    # test) for CTest's default 25 minutes. 180 s is several times the
    # slowest engine test on a busy two-core machine (about 25 s), and above
    # the tests' deadline for one event (60 s) with what comes before it, so
    # a missed deadline is reported before CTest ends the test.
    list(APPEND props RESOURCE_LOCK claim_port TIMEOUT 180)
  endif()
  set(discover ${target} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES)
  if(NOT A_SLOW)
    gtest_discover_tests(${discover} PROPERTIES ${props})
    return()
  endif()
  # The slow tests are found apart, and labelled once CTest has read them
  # (a list of labels does not pass through gtest_discover_tests intact).
  string(JOIN ":" slow ${A_SLOW})
  gtest_discover_tests(${discover} TEST_FILTER "-${slow}" PROPERTIES ${props})
  gtest_discover_tests(${discover} TEST_FILTER "${slow}" PROPERTIES ${props} TEST_LIST ${target}_SLOW)
  set(labels ${A_LABELS} slow)
  set(label_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_slow_labels.cmake)
  file(WRITE ${label_file}
    "if(${target}_SLOW)\n"
    "  set_tests_properties(\${${target}_SLOW} PROPERTIES LABELS \"${labels}\")\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${label_file})
endfunction()

# tarnek_building_test(<test>)
# A test that builds programs of its own before it runs them (the
# ThreadSanitizer run, the fuzz run) runs alone, and its build runs as many
# jobs as CTest would run tests (cmake/TarnekBuildJobs.cmake): nothing runs
# beside it for its compilers to starve.
function(tarnek_building_test test)
  set_tests_properties(${test} PROPERTIES RUN_SERIAL TRUE)
endfunction()

# tarnek_bench(<target> <source> [DEPS <targets>...])
function(tarnek_bench target source)
  cmake_parse_arguments(A "" "" "DEPS" ${ARGN})
  add_executable(${target} ${source})
  target_link_libraries(${target} PRIVATE ${A_DEPS} benchmark::benchmark_main)
  target_compile_options(${target} PRIVATE ${TARNEK_WARNINGS})
endfunction()

# tarnek_link_components(<target> <library>...)
# Links component libraries into an executable with all their objects:
# component classes register themselves from static objects that nothing
# refers to, which a plain static link would drop. The objects go in as the
# target's own (a whole-archive link would fail with duplicate symbols when a
# library also arrives as a dependency of another component library); the
# library itself is linked for its include folders and dependencies, and
# none of its members is taken from it again.
function(tarnek_link_components target)
  foreach(library ${ARGN})
    if(NOT TARGET ${library})
      message(FATAL_ERROR "tarnek_link_components: ${library} is not a target")
    endif()
    target_sources(${target} PRIVATE $<TARGET_OBJECTS:${library}>)
    target_link_libraries(${target} PRIVATE ${library})
  endforeach()
endfunction()

# tarnek_component_library(<target> [DEPS <other component libraries>...])
# The library of one component family folder (src/components/<family>).
# Every component library is linked into the engine and into the component
# test programs, so a new family needs nothing but its folder and this line.
function(tarnek_component_library target)
  cmake_parse_arguments(A "" "" "DEPS" ${ARGN})
  tarnek_library(${target} DEPS tarnek_framework ${A_DEPS})
  set_property(GLOBAL APPEND PROPERTY TARNEK_COMPONENT_LIBRARIES ${target})
endfunction()

# tarnek_component_test(<target> [DEPS <targets>...] [THREADED <sources>...])
# The test program of one component family folder (tests/components/<family>),
# with every component library linked in, so its circuits may hold parts of
# any family.
function(tarnek_component_test target)
  tarnek_test(${target} ${ARGN})
  get_property(libraries GLOBAL PROPERTY TARNEK_COMPONENT_LIBRARIES)
  tarnek_link_components(${target} ${libraries})
endfunction()

# tarnek_add_subfolders()
# Adds every folder beside the calling CMakeLists.txt that has a
# CMakeLists.txt of its own (the component families in src and in tests,
# the benchmark folders).
function(tarnek_add_subfolders)
  file(GLOB families LIST_DIRECTORIES true CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*)
  foreach(family ${families})
    if(EXISTS ${family}/CMakeLists.txt)
      add_subdirectory(${family})
    endif()
  endforeach()
endfunction()
